#include "propertydata/CsvFile.h"

#include "platform/io/CFile.h"
#include "platform/text/Cp932.h"
#include "propertydata/DynArray.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kOpenTries = 5;
constexpr unsigned long kOpenRetryMs = 2000;

inline bool isTrailByte(BYTE b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// A lead byte takes the byte after it only when that is a real trail byte: a
// stray lead byte in a damaged file must not swallow a quote, a comma or a
// line break and run the rest of the file into one field.
inline int charLen(const char* p, int i, int len)
{
    return (IsDBCSLeadByte(BYTE(p[i])) && i + 1 < len && isTrailByte(BYTE(p[i + 1]))) ? 2 : 1;
}

inline bool endsLine(char c) { return c == '\r' || c == '\n' || c == '\x1A'; }

inline bool isBadControl(BYTE b)
{
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != 0x1A && b != 0x1B;
}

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
}

void freeAll(CCsvFile* f)
{
    freeRows(f);
    std::free(f->buffer);
    f->buffer = nullptr;
    f->size = 0;
}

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
    // Room for an appended CR LF and the NUL after the last field.
    if (size > qint64(INT_MAX) - 3)
        return CSV_ERR_MEMORY;
    auto* buf = static_cast<char*>(std::malloc(size_t(size) + 3));
    if (!buf)
        return CSV_ERR_MEMORY;
    qint64 total = 0;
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
    if (buf[n - 1] == '\x1A')
        --n;
    if (n == 0 || buf[n - 1] != '\n') {
        buf[n++] = '\r';
        buf[n++] = '\n';
    }
    buf[n] = '\0';
    f->buffer = buf;
    f->size = n;
    return CSV_ERR_NONE;
}

int makeRow(CCsvFile* f, const CsvFieldList* list)
{
    auto* row = static_cast<CsvRow*>(std::calloc(1, sizeof(CsvRow)));
    if (!row)
        return CSV_ERR_MEMORY;
    row->rowNumber = int(f->rowCount);
    for (int k = 0; k < list->found; ++k) {
        const char* start = nullptr;
        int length = 0;
        CsvGetField(list, k, &start, &length);
        if (!start)
            continue;
        char* text = f->buffer + (start - f->buffer);
        text[length] = '\0';
        // Only a quoted field has quotes to undo; a plain field keeps its
        // quote marks (12" stays 12").
        if (text > f->buffer && text[-1] == '"')
            CsvUnquoteField(text);
        row->fields[k] = text;
    }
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
        if (line > 0 && line % 100 == 0)
            report(progress, int(int64_t(pos) * 100 / size));
        int recordLength = 0;
        const int n = CsvSplitLine(list, f->buffer + pos, size - pos, &recordLength);
        for (int k = pos; k < pos + recordLength; ++k)
            if (isBadControl(BYTE(f->buffer[k])))
                err = CSV_ERR_CONTROL;
        if (err != CSV_ERR_NONE)
            break;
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
    auto* slot = static_cast<CsvRow**>(DynArrayGetPtr(f->rows, i));
    return slot ? *slot : nullptr;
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

int CsvSplitLine(CsvFieldList* list, const char* p, int len, int* recordLength)
{
    if (!list || !list->entries)
        return -1;
    const CsvFieldEntry none{nullptr, 0};
    for (int k = 0; k < list->allocated; ++k)
        DynArrayWrite(list->entries, k, 1, &none);
    list->found = 0;
    if (!p || len < 0)
        len = 0;

    int i = 0;
    for (;;) {
        while (i < len && (p[i] == ' ' || p[i] == '\t'))
            ++i;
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
            while (i < len && p[i] != ',' && !endsLine(p[i]))
                i += charLen(p, i, len);
        } else {
            // A plain field runs to the comma; inner spaces are text, the
            // trailing ones are not.
            start = p + i;
            while (i < len && p[i] != ',' && !endsLine(p[i]))
                i += charLen(p, i, len);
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
    if (recordLength)
        *recordLength = i < len ? i + 1 : len;
    return list->found;
}

int CsvGetField(const CsvFieldList* list, int index, const char** start, int* length)
{
    if (!list || !list->entries || index < 0 || index >= list->found)
        return -2;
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
