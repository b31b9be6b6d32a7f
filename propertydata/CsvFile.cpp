/*
 * Loads a CSV file into one memory block and turns its records into rows that point into that
 * block. CsvFileLoad reads and normalises the bytes, then splitRows walks them record by record:
 * CsvSplitLine notes where each field starts and how long it is, and makeRow ends, unquotes and
 * converts the fields in place. Rows and field texts therefore live only until the same CCsvFile
 * is loaded again or freed. Independent helpers for messages, quoting, hexadecimal text, file
 * checks and time-stamped names follow the loader.
 */
#include "propertydata/CsvFile.h"

#include "platform/io/CFile.h"
#include "platform/text/Cp932.h"
#include "platform/text/Utf8Text.h"
#include "propertydata/DynArray.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

// Five tries have four waits between them, so a file that stays locked blocks the calling thread
// for about 8 seconds before the load gives up.
constexpr int kOpenTries = 5;
constexpr unsigned long kOpenRetryMs = 2000;

// The range leaves out the quote (22h), the comma (2Ch), blanks and line breaks, so a two-byte
// step can never jump over a character the splitter looks for. That holds for UTF-8 text too,
// which is split before it is converted.
inline bool isTrailByte(BYTE b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// A lead byte takes the byte after it only when that is a real trail byte: a
// stray lead byte in a damaged file must not swallow a quote, a comma or a
// line break and run the rest of the file into one field.
inline int charLen(const char* p, int i, int len)
{
    // A lead byte at the very end has no partner and counts as one byte, which keeps the step
    // inside the text.
    return (IsDBCSLeadByte(BYTE(p[i])) && i + 1 < len && isTrailByte(BYTE(p[i + 1]))) ? 2 : 1;
}

// 1Ah ends the fields of a record just as a line break does; CsvSplitLine then skips whatever
// follows it up to the next line feed.
inline bool endsLine(char c) { return c == '\r' || c == '\n' || c == '\x1A'; }

// NUL is among the refused bytes: fields are handed out as NUL-terminated strings, and one inside
// a field would cut it short.
inline bool isBadControl(BYTE b)
{
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != 0x1A && b != 0x1B;
}

// Slots made for earlier lines are used again, and the array grows only when a line has more
// fields than any before it. Up to 257 entries are stored, one more than a row may have; a line of
// 300 fields leaves found at 300 with 257 entries. False means out of memory.
bool addField(CsvFieldList* list, const char* start, int length)
{
    // Fields past the most a row may have are only counted: a line of a
    // million commas is a row with too many fields, not a million entries.
    if (list->found > CSV_MAX_FIELDS) {
        ++list->found;
        return true;
    }
    const CsvFieldEntry entry{start, length};
    if (list->found < list->allocated) {
        DynArrayWrite(list->entries, list->found, 1, &entry);
    } else {
        // `allocated` equals the array's element count, so inserting at that index appends.
        if (!DynArrayInsert(list->entries, list->allocated, 1, &entry))
            return false;
        ++list->allocated;
    }
    ++list->found;
    return true;
}

void report(const CsvProgress* progress, int percent)
{
    if (progress && progress->callback)
        progress->callback(percent, progress->context);
}

// A row and its field pointers are one block, so one free per row is enough. The texts belong to
// the file buffer and are not freed here.
void freeRows(CCsvFile* f)
{
    if (f->rows) {
        for (int i = 0; i < f->rows->count; ++i) {
            CsvRow* row = nullptr;
            DynArrayRead(f->rows, i, 1, &row);
            std::free(row);
        }
        DynArrayDestroy(f->rows);
    }
    f->rows = nullptr;
    f->rowCount = 0;
    f->utf8 = false;
    f->replacedRow = f->replacedColumn = -1;
}

// Pointers are reset after the release, so a second call finds nothing left to free.
void freeAll(CCsvFile* f)
{
    freeRows(f);
    std::free(f->buffer);
    f->buffer = nullptr;
    f->size = 0;
}

// On success the buffer has no byte-order mark, ends in a line feed and is followed by a NUL. An
// empty file, or one holding only the mark, also succeeds but leaves the buffer null, which
// CsvFileLoad takes as a list without rows.
int readWhole(CCsvFile* f)
{
    const QString path = QString::fromStdString(OsPath(CString(f->path)));
    // A missing file is an error: loading it as an empty list would look
    // like a list without properties.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return CSV_ERR_OPEN;
    QFile file(path);
    for (int attempt = 1; !file.open(QIODevice::ReadOnly); ++attempt) {
        if (attempt == kOpenTries)
            return CSV_ERR_OPEN;
        QThread::msleep(kOpenRetryMs);
    }
    const qint64 size = file.size();
    if (size < 0)
        return CSV_ERR_READ;
    if (size == 0)
        return CSV_ERR_NONE;
    // The limit also keeps every later position within an int, which splitRows and CsvSplitLine
    // count in.
    if (size > qint64(CSV_MAX_BYTES))
        return CSV_ERR_SIZE;
    // The three extra bytes are for the CR, LF and NUL that may be added below: "abc" needs 3 + 3
    // = 6 bytes.
    auto* buf = static_cast<char*>(std::malloc(size_t(size) + 3));
    if (!buf)
        return CSV_ERR_MEMORY;
    qint64 total = 0;
    // One read may deliver less than was asked for, so reading goes on until the size is reached.
    // A file that shrank meanwhile ends the loop early and is caught by the comparison after it.
    while (total < size) {
        const qint64 got = file.read(buf + total, size - total);
        if (got <= 0)
            break;
        total += got;
    }
    if (total != size) {
        std::free(buf);
        return CSV_ERR_READ;
    }
    uint32_t n = uint32_t(size);
    const bool mark = n >= 3 && std::memcmp(buf, "\xEF\xBB\xBF", 3) == 0;
    if (mark) {
        n -= 3;
        std::memmove(buf, buf + 3, n);
    }
    // Pure ASCII without a mark is left as it is, since its bytes are the same in both encodings
    // and converting each field would change nothing.
    f->utf8 = mark || (!IsAscii(std::string_view(buf, n)) && IsValidUtf8(std::string_view(buf, n)));
    if (n == 0) {
        std::free(buf);
        return CSV_ERR_NONE;
    }
    if (buf[n - 1] == '\x1A')
        --n;
    if (n == 0 || buf[n - 1] != '\n') {
        buf[n++] = '\r';
        buf[n++] = '\n';
    }
    // A quote that is never closed makes its field run to the end of the buffer, and makeRow then
    // puts the terminator on this very byte.
    buf[n] = '\0';
    f->buffer = buf;
    f->size = n;
    return CSV_ERR_NONE;
}

// A UTF-8 field in place in code page 932, which never takes more bytes.
// The first field that loses a character is remembered for the note.
void toCp932(CCsvFile* f, char* text, int row, int column)
{
    const std::string_view utf8(text);
    std::string cp932;
    if (!Utf8ToCp932Exact(utf8, cp932)) {
        cp932 = Utf8ToCp932(utf8);
        // Only the first loss is kept; freeRows sets the pair back to -1 before the next load.
        if (f->replacedRow < 0) {
            f->replacedRow = row;
            f->replacedColumn = column;
        }
    }
    // The cap keeps the copy within the bytes the field already has. Two kanji of 3 bytes each in
    // UTF-8 become 4 bytes here, and the terminator goes to index 4.
    const size_t n = size_t(Cp932SafeCut(cp932, int(std::min(cp932.size(), utf8.size()))));
    std::memcpy(text, cp932.data(), n);
    text[n] = '\0';
}

int makeRow(CCsvFile* f, const CsvFieldList* list)
{
    if (f->rowCount >= uint32_t(CSV_MAX_ROWS))
        return CSV_ERR_ROWS;
    const int count = list->found;
    // The pointer table sits directly behind the row header in the same block: with 8-byte
    // pointers, three fields take 16 + 3 * 8 = 40 bytes. calloc leaves the slots null, so the
    // empty fields skipped below need no further work.
    auto* row = static_cast<CsvRow*>(std::calloc(1, sizeof(CsvRow) + size_t(count) * sizeof(char*)));
    if (!row)
        return CSV_ERR_MEMORY;
    // Numbers start at 0 and count stored rows, so blank lines in the file do not advance them.
    row->rowNumber = int(f->rowCount);
    row->fieldCount = count;
    row->fields = reinterpret_cast<char**>(row + 1);
    for (int k = 0; k < list->found; ++k) {
        const char* start = nullptr;
        int length = 0;
        CsvGetField(list, k, &start, &length);
        if (!start)
            continue;
        // Taking the offset from the buffer gives a writable pointer to the same byte that `start`
        // shows as const.
        char* text = f->buffer + (start - f->buffer);
        // The terminator overwrites the byte behind the field, such as a comma, a closing quote or
        // a CR. That is possible only because CsvSplitLine has already passed over the whole
        // record.
        text[length] = '\0';
        // Only a quoted field has quotes to undo; a plain field keeps its
        // quote marks (12" stays 12").
        if (text > f->buffer && text[-1] == '"')
            CsvUnquoteField(text);
        // Conversion comes after unquoting because both work in place and each may shorten the
        // text.
        if (f->utf8)
            toCp932(f, text, row->rowNumber, k);
        row->fields[k] = text;
    }
    // Until the insert succeeds the list does not know the row, so a failure has to free it here.
    if (!DynArrayInsert(f->rows, f->rows->count, 1, &row)) {
        std::free(row);
        return CSV_ERR_MEMORY;
    }
    ++f->rowCount;
    return CSV_ERR_NONE;
}

int splitRows(CCsvFile* f, const CsvProgress* progress)
{
    CsvFieldList* list = CsvFieldListCreate();
    if (!list)
        return CSV_ERR_MEMORY;
    report(progress, 0);
    int err = CSV_ERR_NONE;
    const int size = int(f->size);
    int pos = 0;
    for (int line = 0; pos < size && err == CSV_ERR_NONE; ++line) {
        // The product needs 64 bits: near the end of a 32 MB file, position times 100 is about 3.3
        // billion, more than an int holds.
        if (line > 0 && line % 100 == 0)
            report(progress, int(int64_t(pos) * 100 / size));
        int recordLength = 0;
        const int n = CsvSplitLine(list, f->buffer + pos, size - pos, &recordLength);
        // This check has to run before makeRow, which writes NUL bytes into the same stretch of
        // the buffer; they would be taken for bad control characters.
        for (int k = pos; k < pos + recordLength; ++k)
            if (isBadControl(BYTE(f->buffer[k])))
                err = CSV_ERR_CONTROL;
        if (err != CSV_ERR_NONE)
            break;
        // 256 fields pass and 257 are refused. A count of 0 is a blank line, which makes no row
        // and is no error.
        if (n < 0)
            err = CSV_ERR_MEMORY;
        else if (n > CSV_MAX_FIELDS)
            err = CSV_ERR_FIELDS;
        else if (n > 0)
            err = makeRow(f, list);
        pos += recordLength;
    }
    if (err == CSV_ERR_NONE)
        report(progress, 100);
    CsvFieldListDestroy(list);
    return err;
}

} // namespace

// Whatever `f` held is released first, so its pointers must be null or come from an earlier load.
// After a failure the object is empty, path included, and `error` tells why; `error` may be null.
BOOL CsvFileLoad(CCsvFile* f, const char* path, int* error, const CsvProgress* progress)
{
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = CSV_ERR_NONE;
    if (!f)
        return FALSE;
    freeAll(f);
    f->path = path ? path : "";
    // The row array is made before the file is read, so a loaded empty file has an empty list
    // rather than none.
    f->rows = DynArrayCreate(int(sizeof(CsvRow*)), 0, 16);
    int err = f->rows ? readWhole(f) : CSV_ERR_MEMORY;
    if (err == CSV_ERR_NONE && f->buffer)
        err = splitRows(f, progress);
    if (err != CSV_ERR_NONE) {
        freeAll(f);
        f->path.Empty();
        *error = err;
        return FALSE;
    }
    return TRUE;
}

BOOL CsvFileLoad(CCsvFile* f, const char* path, int* error)
{
    return CsvFileLoad(f, path, error, nullptr);
}

// Reports 100 percent, accepts a null file and returns 1 in every case. The path is left in place.
int CsvFileFree(CCsvFile* f, int* error, const CsvProgress* progress)
{
    report(progress, 100);
    if (f)
        freeAll(f);
    if (error)
        *error = CSV_ERR_NONE;
    return 1;
}

int CsvFileFree(CCsvFile* f, int* error)
{
    return CsvFileFree(f, error, nullptr);
}

const CsvRow* CsvFileGetRow(const CCsvFile* f, int i)
{
    if (!f || !f->rows)
        return nullptr;
    // The array checks the index; what it returns is the address of the slot, which in turn holds
    // the row pointer.
    auto* slot = static_cast<CsvRow**>(DynArrayGetPtr(f->rows, i));
    return slot ? *slot : nullptr;
}

const char* CsvRowField(const CsvRow* row, int k)
{
    return row && k >= 0 && k < row->fieldCount ? row->fields[k] : nullptr;
}

CString CsvLimitMessage(int error)
{
    CString text;
    if (error == CSV_ERR_ROWS)
        text.Format("読み込める行数は最大%d行です。CSVを修正してください。"_sj, CSV_MAX_ROWS);
    else if (error == CSV_ERR_SIZE)
        text.Format("読み込めるCSVの大きさは最大%uMBです。CSVを修正してください。"_sj, CSV_MAX_BYTES / (1024 * 1024));
    return text;
}

CString CsvLoadMessage(int error)
{
    switch (error) {
    case CSV_ERR_OPEN: return "他のアプリケーションでCSVが開いています。閉じてから再度読み込んでください。"_sj;
    // The 256 is typed into the text, so a change to CSV_MAX_FIELDS has to be repeated here; the
    // row and size messages take their numbers from the constants.
    case CSV_ERR_FIELDS: return "読み込める項目数は最大256項目です。CSVを修正してください。"_sj;
    case CSV_ERR_ROWS:
    case CSV_ERR_SIZE: return CsvLimitMessage(error);
    default: return "ファイルの読み込みに失敗しました。"_sj;
    }
}

// Column 25 gives Z. Column 26 gives AA, because 26 / 26 - 1 is 0, and 255 gives IV from 9 - 1 = 8
// and 255 % 26 = 21. Two letters last up to column 701, ZZ.
CString ColumnLetters(int column)
{
    CString s;
    if (column >= 26)
        s += char('A' + column / 26 - 1);
    s += char('A' + column % 26);
    return s;
}

CString CsvReplacedMessage(const CCsvFile& file)
{
    CString text;
    if (file.replacedRow < 0)
        return text;
    text.Format("%d行目の%s列に、読み込めない文字がありました。その文字は「?」に置き換えて読み込みます。"_sj,
                file.replacedRow + 1, ColumnLetters(file.replacedColumn).GetString());
    return text;
}

CsvFieldList* CsvFieldListCreate()
{
    auto* list = new (std::nothrow) CsvFieldList;
    if (!list)
        return nullptr;
    list->entries = DynArrayCreate(int(sizeof(CsvFieldEntry)), 0, 8);
    if (!list->entries) {
        delete list;
        return nullptr;
    }
    return list;
}

void CsvFieldListDestroy(CsvFieldList* list)
{
    if (!list)
        return;
    DynArrayDestroy(list->entries);
    delete list;
}

// On a return of -1 `recordLength` is not written, so the caller has to preset it.
int CsvSplitLine(CsvFieldList* list, const char* p, int len, int* recordLength)
{
    if (!list || !list->entries)
        return -1;
    const CsvFieldEntry none{nullptr, 0};
    // Slots are wiped first so that none still points into the previous record.
    for (int k = 0; k < list->allocated; ++k)
        DynArrayWrite(list->entries, k, 1, &none);
    list->found = 0;
    if (!p || len < 0)
        len = 0;

    int i = 0;
    for (;;) {
        while (i < len && (p[i] == ' ' || p[i] == '\t'))
            ++i;
        // The line end is tested before a field is added, so a trailing comma opens no further
        // field: "a,b," has two fields, and a line with only blanks has none.
        if (i >= len || endsLine(p[i]))
            break;
        const char* start;
        int textLength;
        if (p[i] == '"') {
            // Commas and line breaks belong to a quoted field; a doubled
            // quote stays doubled here for CsvUnquoteField to undo.
            start = p + ++i;
            int close = len;
            while (i < len) {
                if (p[i] == '"') {
                    if (i + 1 < len && p[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    close = i++;
                    break;
                }
                i += charLen(p, i, len);
            }
            textLength = close - int(start - p);
            // Text between the closing quote and the next comma is dropped.
            while (i < len && p[i] != ',' && !endsLine(p[i]))
                i += charLen(p, i, len);
        } else {
            // A plain field runs to the comma; inner spaces are text, the
            // trailing ones are not.
            start = p + i;
            while (i < len && p[i] != ',' && !endsLine(p[i]))
                i += charLen(p, i, len);
            // Trimming byte by byte cannot split a two-byte character, since neither blank nor TAB
            // is a trail byte.
            textLength = i - int(start - p);
            while (textLength > 0 && (start[textLength - 1] == ' ' || start[textLength - 1] == '\t'))
                --textLength;
        }
        if (!addField(list, textLength > 0 ? start : nullptr, textLength))
            return -1;
        if (i < len && p[i] == ',') {
            ++i;
            continue;
        }
        break;
    }
    while (i < len && p[i] != '\n')
        ++i;
    // With any input left this is at least 1, which is what lets the loop in splitRows come to an
    // end.
    if (recordLength)
        *recordLength = i < len ? i + 1 : len;
    return list->found;
}

int CsvGetField(const CsvFieldList* list, int index, const char** start, int* length)
{
    if (!list || !list->entries || index < 0 || index >= list->found)
        return -2;
    // Fields that were counted but not stored read as empty; -2 is kept for a bad list or index.
    if (index >= list->allocated) {
        if (start)
            *start = nullptr;
        if (length)
            *length = 0;
        return 0;
    }
    CsvFieldEntry entry{nullptr, 0};
    DynArrayRead(list->entries, index, 1, &entry);
    if (start)
        *start = entry.start;
    if (length)
        *length = entry.length;
    return 0;
}

// `out` never overtakes `in`, so the text can be rewritten in place: say ""hi"" becomes say "hi".
// Going byte by byte is enough because 22h is never a trail byte.
int CsvUnquoteField(char* text)
{
    if (!text)
        return 0;
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (*in == '"') {
            if (in[1] != '"')
                continue;
            ++in;
        }
        *out++ = *in;
    }
    *out = '\0';
    return int(out - text);
}

// Doubles each quote, so 12" becomes 12"", but does not add the enclosing quotes. `out` is emptied
// before `text` is read, so the two must not share storage.
void CsvQuoteField(const char* text, CString& out)
{
    out.Empty();
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"')
            out += '"';
        out += *p;
    }
}

BOOL CsvPathExists(const char* path)
{
    return path && *path && QFileInfo::exists(QString::fromStdString(OsPath(CString(path))));
}

BOOL CsvGetFileSize(const char* path, uint32_t* size)
{
    if (!path || !*path)
        return FALSE;
    const QFileInfo info(QString::fromStdString(OsPath(CString(path))));
    if (!info.exists() || !info.isFile() || info.size() > qint64(UINT32_MAX))
        return FALSE;
    if (size)
        *size = uint32_t(info.size());
    return TRUE;
}

void CsvHexEncode(const BYTE* bytes, CString& out, int n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; bytes && i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 0x0F];
    }
    out = CString(std::move(s));
}

int CsvHexDecode(const char* text, BYTE* out, int capacity)
{
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    int n = 0;
    for (const char* p = text; p && out && n < capacity; p += 2) {
        const int high = digit(p[0]);
        // The second digit is read only after a valid first one, so the terminating NUL stops the
        // loop before anything behind it is touched.
        const int low = high < 0 ? -1 : digit(p[1]);
        if (low < 0)
            break;
        out[n++] = BYTE(high << 4 | low);
    }
    // "12345678" decodes to 12 34 56 78 and is returned as 34 12 56 78; bytes from the third on
    // keep their places.
    if (n >= 2)
        std::swap(out[0], out[1]);
    return n;
}

namespace {

// The format with the seven time fields, each conversion an integer one;
// anything else (a text or pointer conversion, an eighth field) refuses it.
bool fillTimeFormat(const char* format, const int (&fields)[7], std::string& out)
{
    out.clear();
    int used = 0;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        // Neither * nor a length modifier is accepted, so each conversion takes exactly one int,
        // which is what is passed below. The test for the end comes first because strchr also
        // finds the terminating NUL.
        while (*p && std::strchr("-+ #0123456789.", *p))
            ++p;
        if (!*p || !std::strchr("diuxXo", *p) || used == 7)
            return false;
        const std::string conversion(start, size_t(p - start + 1));
        ++p;
        char piece[64];
        if (std::snprintf(piece, sizeof piece, conversion.c_str(), fields[used++]) < 0)
            return false;
        out += piece;
    }
    return true;
}

} // namespace

// Nothing is created here; the path was merely unused when it was checked. A format that is
// refused ends the search at once, as another try would fail the same way.
BOOL CsvMakeTimeStampedPath(const char* folder, const char* format, CString& out)
{
    if (!folder || !format)
        return FALSE;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0)
            QThread::msleep(10);
        // The clock is read once per try, so date and time fields belong to the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        const int fields[7] = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
        std::string name;
        if (!fillTimeFormat(format, fields, name))
            return FALSE;
        out = CString(folder) + "/" + CString(name);
        if (!CsvPathExists(out))
            return TRUE;
    }
    return FALSE;
}
