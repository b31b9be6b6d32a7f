#pragma once

// Loads a whole Shift-JIS CSV file into memory and splits it into rows of at
// most 256 fields. The loader reports an error code and leaves the message to
// the calling command.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <cstdint>

struct DynArray;

constexpr int CSV_MAX_FIELDS = 256;

enum CsvError {
    CSV_ERR_NONE = 0,
    CSV_ERR_OPEN = 1,    // missing, not a file, or could not be opened after 5 tries
    CSV_ERR_READ = 3,    // size unreadable, read failed or came up short
    CSV_ERR_CONTROL = 5, // a control character other than TAB, LF, CR, 1Ah, 1Bh
    CSV_ERR_FIELDS = 6,  // a row of more than 256 fields
    CSV_ERR_MEMORY = 10,
};

// One non-empty record. Field i points into the file buffer at its text,
// NUL-terminated and unquoted; null when the field is empty or missing.
struct CsvRow {
    int rowNumber;
    char* fields[CSV_MAX_FIELDS];
};

struct CsvProgress {
    void (*callback)(int percent, void* context);
    void* context;
};

struct CCsvFile {
    CString path;
    char* buffer = nullptr;
    uint32_t size = 0;
    DynArray* rows = nullptr; // of CsvRow*
    uint32_t rowCount = 0;
};

// Fields of one record while it is split: start and length in the line.
struct CsvFieldEntry {
    const char* start;
    int length;
};

struct CsvFieldList {
    DynArray* entries = nullptr; // of CsvFieldEntry
    int found = 0;
    int allocated = 0;
};

BOOL CsvFileLoad(CCsvFile* file, const char* path, int* error, const CsvProgress* progress);
BOOL CsvFileLoad(CCsvFile* file, const char* path, int* error);
int CsvFileFree(CCsvFile* file, int* error, const CsvProgress* progress);
int CsvFileFree(CCsvFile* file, int* error);

// Row i of a loaded file, or null.
const CsvRow* CsvFileGetRow(const CCsvFile* file, int i);

CsvFieldList* CsvFieldListCreate();
void CsvFieldListDestroy(CsvFieldList* list);

// Splits the record at the start of `line`: the number of fields, or -1 when
// the list cannot grow. A line break inside a quoted field belongs to the
// field; `recordLength`, when given, receives the bytes up to and including
// the line break that ends the record.
int CsvSplitLine(CsvFieldList* list, const char* line, int length, int* recordLength = nullptr);
int CsvGetField(const CsvFieldList* list, int index, const char** start, int* length);

// In place: a doubled quote becomes one, a single quote goes. The new length.
int CsvUnquoteField(char* text);
void CsvQuoteField(const char* text, CString& out);

BOOL CsvPathExists(const char* path);
// False for nothing, a folder or anything else that is not a plain file, and
// for a size that does not fit 32 bits.
BOOL CsvGetFileSize(const char* path, uint32_t* size);
