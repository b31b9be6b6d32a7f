#pragma once

// Loads a whole CSV file into memory and splits it into rows of at most 256
// fields. A file in UTF-8 (with a byte-order mark, or valid UTF-8 holding
// other than ASCII) is turned into code page 932 field by field; any other
// file is read as code page 932. The loader reports an error code and leaves
// the message to the calling command.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <cstdint>

struct DynArray;

constexpr int CSV_MAX_FIELDS = 256;
// What one list may hold: the import keeps every cell of every row, so a
// file of millions of short lines must stop at the loader.
constexpr int CSV_MAX_ROWS = 30000;
constexpr uint32_t CSV_MAX_BYTES = 32u * 1024 * 1024;

enum CsvError {
    CSV_ERR_NONE = 0,
    CSV_ERR_OPEN = 1,    // missing, not a file, or could not be opened after 5 tries
    CSV_ERR_READ = 3,    // size unreadable, read failed or came up short
    CSV_ERR_CONTROL = 5, // a control character other than TAB, LF, CR, 1Ah, 1Bh
    CSV_ERR_FIELDS = 6,  // a row of more than 256 fields
    CSV_ERR_ROWS = 7,    // more than CSV_MAX_ROWS rows
    CSV_ERR_SIZE = 8,    // a file larger than CSV_MAX_BYTES
    CSV_ERR_MEMORY = 10,
};

// One non-empty record, as many field slots as its line has fields (one
// block with the row). Field i points into the file buffer at its text,
// NUL-terminated and unquoted; null when the field is empty. Read fields
// through CsvRowField, which also answers past the line's last field.
struct CsvRow {
    int rowNumber;
    int fieldCount;
    char** fields;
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
    bool utf8 = false;
    // The first field holding a character code page 932 lacks (it became
    // '?'): its row number and column, or -1.
    int replacedRow = -1;
    int replacedColumn = -1;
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
// Field k of a row, or null when it is empty or the line has no field k.
const char* CsvRowField(const CsvRow* row, int k);

// The spreadsheet letters of a 0-based column: A … Z, AA …, up to IV.
CString ColumnLetters(int column);

// The message for a list over one of the limits (CSV_ERR_ROWS, CSV_ERR_SIZE),
// naming the limit; empty for any other code.
CString CsvLimitMessage(int error);
// What a property list's reader says for a failed load: the file held open
// elsewhere, too many fields, a limit, or that it could not be read.
CString CsvLoadMessage(int error);
// The note for a loaded file in which characters were replaced, naming the
// row and column of the first; empty when nothing was.
CString CsvReplacedMessage(const CCsvFile& file);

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

// Two upper-case hexadecimal digits per byte, in memory order; n < 1 gives
// an empty text.
void CsvHexEncode(const BYTE* bytes, CString& out, int n);
// Pairs of upper-case hexadecimal digits into bytes, up to the first byte
// that is not one; the first two bytes then change places, so a pair written
// by CsvHexEncode reads back in the other byte order. The number of bytes.
int CsvHexDecode(const char* text, BYTE* out, int capacity);
// folder + "/" + format filled with the local year, month, day, hour,
// minute, second and millisecond (in that order, as printf arguments). A
// name that exists is tried again 10 ms later, up to 99 more times; FALSE
// when every one was taken.
BOOL CsvMakeTimeStampedPath(const char* folder, const char* format, CString& out);

BOOL CsvPathExists(const char* path);
// False for nothing, a folder or anything else that is not a plain file, and
// for a size that does not fit 32 bits.
BOOL CsvGetFileSize(const char* path, uint32_t* size);
