#include "FakePrinter.h"

#include <gtest/gtest.h>

kvoPrinterServices* NoPrinter()
{
    static FakePrinter none = [] {
        FakePrinter p;
        p.exists = false;
        return p;
    }();
    return &none;
}

namespace {

// No test of this suite may reach the machine's print system.
class NoPrinterEnvironment : public testing::Environment {
public:
    void SetUp() override { SetPrinterServices(NoPrinter()); }
};

[[maybe_unused]] testing::Environment* const g_noPrinter = testing::AddGlobalTestEnvironment(new NoPrinterEnvironment);

} // namespace
