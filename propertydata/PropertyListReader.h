#pragma once

// Reading a property list (a CSV file or a workbook's active sheet) into the
// record table of the property-list import: rows of cell texts in code page
// 932. Each reader shows its own failure message and then returns FALSE.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <vector>

using PropertyRecordTable = std::vector<std::vector<CString>>;

class CPropertyListReader {
public:
    // The file to read; set by the caller first.
    CString m_strFilePath;
    PropertyRecordTable m_records;

    // Rows appended, each as wide as its line (cells past a row's end are
    // empty); TRUE also for a file without lines. A UTF-8 list is turned
    // into code page 932, and characters it lacks are reported once.
    BOOL ReadCsvFile();
    // The table emptied, then the used range of the active sheet: rows as
    // wide as the range, numbers as "%.0f" ("%.2f" under a heading holding
    // 面積), dates, truth values and errors empty. TRUE also for an empty sheet.
    BOOL ReadExcelFile();
};
