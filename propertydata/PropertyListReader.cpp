#include "propertydata/PropertyListReader.h"

#include "platform/sheet/SheetReader.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CsvFile.h"

namespace {

const char* const kExcelNoMemory =
    "Excelファイルを開く準備ができません。\r\nメモリ不足などが考えられますので、他のプログラムを閉じてから再度お試しください。";
const char* const kExcelCannotOpen = "ファイルを開けません。\r\n他のプログラムで開いていないかご確認ください。";
const char* const kExcelNoSheet =
    "Excelのシートを開けません。\r\nメモリ不足などが考えられますので、他のプログラムを閉じてから再度お試しください。";

void excelMessage(const char* utf8)
{
    MessageBox(nullptr, CStringFromUtf8(utf8), "", MB_ICONQUESTION);
}

CString numberText(double value, bool area)
{
    CString s;
    s.Format(area ? "%.2f" : "%.0f", value);
    return s;
}

} // namespace

BOOL CPropertyListReader::ReadCsvFile()
{
    CCsvFile file;
    int error = 0;
    if (!CsvFileLoad(&file, m_strFilePath, &error)) {
        // No icon: the class library's box would add one.
        MessageBox(nullptr, CsvLoadMessage(error), AfxGetAppTitle(), MB_OK);
        return FALSE;
    }
    // Each row as wide as its line: cells past it read as empty wherever the
    // table is used, and a list of short lines stays small.
    m_records.reserve(m_records.size() + file.rowCount);
    for (int i = 0;; ++i) {
        const CsvRow* row = CsvFileGetRow(&file, i);
        if (!row)
            break;
        std::vector<CString> cells(size_t(row->fieldCount));
        for (int k = 0; k < row->fieldCount; ++k)
            if (const char* field = CsvRowField(row, k))
                cells[size_t(k)] = field;
        m_records.push_back(std::move(cells));
    }
    const CString replaced = CsvReplacedMessage(file);
    int freeError = 0;
    CsvFileFree(&file, &freeError);
    if (!replaced.IsEmpty())
        MessageBox(nullptr, replaced, AfxGetAppTitle(), MB_OK);
    return TRUE;
}

BOOL CPropertyListReader::ReadExcelFile()
{
    m_records.clear();
    SheetTable table;
    SheetError error = SheetError::None;
    if (!ReadActiveSheet(m_strFilePath, table, error)) {
        excelMessage(error == SheetError::TooLarge ? kExcelNoMemory
                     : error == SheetError::NoSheet ? kExcelNoSheet
                                                    : kExcelCannotOpen);
        return FALSE;
    }
    const CString area = "面積"_sj;
    for (int r = 0; r < table.rows; ++r) {
        std::vector<CString> cells(size_t(table.columns));
        for (int c = 0; c < table.columns; ++c) {
            const SheetCell& cell = table.At(r, c);
            if (cell.kind == SheetCell::Text) {
                cells[size_t(c)] = CString(Utf8ToCp932(cell.text));
            } else if (cell.kind == SheetCell::Number) {
                // The heading row is still being built while its own numbers
                // are formatted, so they never count as areas.
                const bool underArea = !m_records.empty() && m_records[0][size_t(c)].Find(area) >= 0;
                cells[size_t(c)] = numberText(cell.number, underArea);
            }
        }
        m_records.push_back(std::move(cells));
    }
    return TRUE;
}
