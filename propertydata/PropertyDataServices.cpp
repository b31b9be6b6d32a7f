#include "propertydata/PropertyDataServices.h"

#include "propertydata/CStringHandler.h"

namespace {

class HandlerTextHolder : public kvoTextHolder {
public:
    explicit HandlerTextHolder(const char* text) : m_handler(text) {}
    int ExpandTabs(int width) override { return m_handler.ExpandTabs(width); }
    const char* GetAt(int i) const override { return m_handler.GetAt(i); }

private:
    CStringHandler m_handler;
};

} // namespace

kvoTextHolder* CPropertyDataServices::NewTextHolder(const char* text)
{
    return new HandlerTextHolder(text);
}
