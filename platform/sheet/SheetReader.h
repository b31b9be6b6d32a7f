#pragma once

// The used range of a workbook's active sheet, in place of a spreadsheet
// program: .xlsx read from its zip parts, .xls through FreeXL. Cells come as
// texts (UTF-8), numbers, or other values (dates, truth values, errors),
// which the callers leave empty.

#include "platform/text/CString.h"

#include <string>
#include <vector>

struct SheetCell {
    enum Kind { Empty, Text, Number, Other };
    Kind kind = Empty;
    std::string text;   // UTF-8, for Text
    double number = 0;  // for Number
};

// The used range: from the first used row and column to the last ones.
struct SheetTable {
    int rows = 0;
    int columns = 0;
    std::vector<SheetCell> cells;   // row after row
    const SheetCell& At(int row, int column) const { return cells[size_t(row) * size_t(columns) + size_t(column)]; }
};

enum class SheetError {
    None,
    TooLarge,     // the file or a part of it unpacks past the limits
    CannotOpen,   // missing, no workbook, damaged, or protected by a password
    NoSheet,      // no active sheet, or its part is missing or damaged
};

// Limits past which nothing is unpacked: a workbook part, all parts together,
// the tags, attributes and texts of all parts (each costs its parsed tree
// tens of bytes), the cells of the used range and its columns (a property
// list has no more than 256).
struct SheetLimits {
    unsigned long long partBytes = 256ULL << 20;
    unsigned long long totalBytes = 512ULL << 20;
    unsigned long long markup = 6ULL << 20;
    unsigned long long cells = 4ULL << 20;
    unsigned long long columns = 256;
};

// Reads by the file's content, not its name: a zip is an .xlsx workbook, a
// compound file an .xls one.
bool ReadActiveSheet(const CString& path, SheetTable& table, SheetError& error, const SheetLimits& limits = {});
bool ReadXlsxActiveSheet(const CString& path, SheetTable& table, SheetError& error, const SheetLimits& limits = {});
bool ReadXlsActiveSheet(const CString& path, SheetTable& table, SheetError& error, const SheetLimits& limits = {});

// Whether an .xlsx number format shows dates or times.
bool IsDateNumberFormat(int numFmtId, const std::string& formatCode);
