// What the readers make of the stored hostile inputs, beyond not crashing:
// each is refused with the reason its reader gives for it.

#include "platform/sheet/SheetReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Regression(const char* target, const char* name)
{
    return std::string(BRINKELT_FUZZ_REGRESSIONS_DIR "/") + target + "/" + name;
}

} // namespace

TEST(HostileInputs, WorkbooksThatLeaveThePackageOrOutgrowAListAreRefused)
{
    const struct {
        const char* file;
        SheetError error;
    } cases[] = {
        {"xlsx-target-above-the-package.xlsx", SheetError::CannotOpen},
        {"xlsx-sheet-above-the-package.xlsx", SheetError::NoSheet},
        {"xlsx-row-number-past-any-integer.xlsx", SheetError::NoSheet},
        {"xlsx-one-row-of-endless-cells.xlsx", SheetError::TooLarge},
        {"xlsx-row-wider-than-a-list.xlsx", SheetError::TooLarge},
    };
    for (const auto& c : cases) {
        SheetTable table;
        SheetError error = SheetError::None;
        EXPECT_FALSE(ReadActiveSheet(CString(Regression("workbook", c.file).c_str()), table, error)) << c.file;
        EXPECT_EQ(error, c.error) << c.file;
        EXPECT_TRUE(table.cells.empty()) << c.file;
    }
    // The same sheet within bounds still reads.
    SheetTable table;
    SheetError error = SheetError::None;
    ASSERT_TRUE(ReadActiveSheet(CString(BRINKELT_FUZZ_CORPUS_DIR "/workbook/two-cells.xlsx"), table, error));
    EXPECT_EQ(table.rows, 1);
    EXPECT_EQ(table.columns, 2);
    EXPECT_EQ(table.At(0, 0).text, "a");
    EXPECT_EQ(table.At(0, 1).number, 3.0);
}
