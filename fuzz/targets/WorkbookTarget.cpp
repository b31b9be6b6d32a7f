// Workbooks of a property list (.xlsx read in this process, .xls in a child
// of its own), found by content as the property list finds them, with the
// reader's own limits.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/sheet/SheetReader.h"

namespace fuzz {

int Workbook(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("input.book", data, size);
    SheetTable table;
    SheetError error = SheetError::None;
    if (!ReadActiveSheet(CString(path.c_str()), table, error))
        return 0;
    Reached();
    size_t sum = 0;
    for (const SheetCell& cell : table.cells)
        sum += cell.text.size();
    return sum == size_t(-1);
}

} // namespace fuzz
