// .xls through FreeXL: the first worksheet (FreeXL does not tell which tab
// was active), its used range trimmed to the first used row and column.
// FreeXL is not safe against crafted files (a fuzzed file makes it write
// outside its buffers), so it runs in a child process of its own: whatever
// a file does to it there, this process only ever sees a table or a failure.
#include "platform/sheet/SheetReader.h"

#include "platform/io/CompoundFile.h"
#include "platform/system/FileSystem.h"

#include <freexl.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

namespace {

// Closes the workbook on whichever return readInProcess takes; a handle still null is left alone.
struct XlsHandle {
    const void* handle = nullptr;
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

// A cell that cannot be read, or whose type is not listed, comes back Empty, and readInProcess
// then leaves it out of the used range. Dates and times become Other, without a value.
SheetCell cellAt(const void* handle, unsigned row, unsigned short column)
{
    SheetCell cell;
    FreeXL_CellValue value;
    if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
        return cell;
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = SheetCell::Number;
        cell.number = value.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = SheetCell::Number;
        cell.number = value.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = SheetCell::Text;
        // A std::string must not be built from a null pointer, so a missing text becomes an empty
        // one.
        cell.text = value.value.text_value ? value.value.text_value : "";
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        cell.kind = SheetCell::Other;
        break;
    default:
        break;
    }
    return cell;
}

// FreeXL gives truth values and errors as numbers: their cells in the first
// worksheet, from its BOOLERR records, so that they stay empty.
std::set<std::pair<unsigned, unsigned>> truthAndErrorCells(const CString& path)
{
    std::set<std::pair<unsigned, unsigned>> cells;
    std::unique_ptr<CRootStorage> root;
    if (FAILED(StgOpenStorage(path, STGM_READ, root)) || !root)
        return cells;
    // Excel 97 and later name the stream "Workbook", Excel 5 and 95 "Book".
    std::unique_ptr<CFile> stream = root->OpenStream("Workbook");
    if (!stream)
        stream = root->OpenStream("Book");
    if (!stream)
        return cells;
    std::vector<unsigned char> bytes(size_t(stream->GetLength()));
    if (bytes.empty() || stream->Read(bytes.data(), UINT(bytes.size())) != bytes.size())
        return cells;
    bool inWorksheet = false;
    // Each record is a two-byte type and a two-byte length, low byte first, then the data. The
    // bytes 05 02 08 00 give type 0x0205 and length 8, so the next record starts 12 bytes further
    // on.
    for (size_t at = 0; at + 4 <= bytes.size();) {
        const unsigned type = bytes[at] | bytes[at + 1] << 8;
        const size_t length = bytes[at + 2] | bytes[at + 3] << 8;
        const unsigned char* data = bytes.data() + at + 4;
        // A record that runs past the end stops the scan; the cells found so far are kept.
        if (at + 4 + length > bytes.size())
            break;
        if (type == 0x0809 && length >= 4) {
            const unsigned kind = data[2] | data[3] << 8;
            // The workbook's own block comes before the sheets and has an end record too. The flag
            // lets that one pass, so the scan goes on to the first worksheet and ends there.
            if (kind == 0x0010)
                inWorksheet = true;
        } else if (type == 0x000A && inWorksheet) {
            break;
        } else if (type == 0x0205 && inWorksheet && length >= 8) {
            // Row and column are zero-based, as in the loops of readInProcess that look them up.
            cells.insert({unsigned(data[0] | data[1] << 8), unsigned(data[2] | data[3] << 8)});
        }
        at += 4 + length;
    }
    return cells;
}

} // namespace

namespace {

// Runs in the child only. The table stays empty unless the result is true, and true with an empty
// table means a sheet without used cells.
bool readInProcess(const CString& path, SheetTable& table, SheetError& error, const SheetLimits& limits)
{
    table = SheetTable();
    error = SheetError::None;
    const std::string native = NativePath(path);
    struct stat st;
    // Only a regular file has a size that can be held against the limit before FreeXL opens it.
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = SheetError::CannotOpen;
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > limits.totalBytes) {
        error = SheetError::TooLarge;
        return false;
    }
    XlsHandle xls;
    if (freexl_open(native.c_str(), &xls.handle) != FREEXL_OK) {
        error = SheetError::CannotOpen;
        return false;
    }
    unsigned info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info != FREEXL_BIFF_PLAIN) {
        error = SheetError::CannotOpen;
        return false;
    }
    unsigned sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK) {
        error = SheetError::NoSheet;
        return false;
    }
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        error = SheetError::NoSheet;
        return false;
    }
    // The sheet's full dimensions count here, before trimming, because the array below is
    // allocated for all of them. With the default limit of 4,194,304 cells, 65,536 rows by 64
    // columns still pass and 65 columns do not.
    if (static_cast<unsigned long long>(rows) * columns > limits.cells) {
        error = SheetError::TooLarge;
        return false;
    }
    const std::set<std::pair<unsigned, unsigned>> notNumbers = truthAndErrorCells(path);
    // The minima start at the largest value, so minRow still being UINT_MAX after the loops means
    // that no cell was used.
    unsigned minRow = UINT_MAX, maxRow = 0, minCol = UINT_MAX, maxCol = 0;
    std::vector<SheetCell> all(size_t(rows) * columns);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            SheetCell cell = cellAt(xls.handle, r, c);
            if (cell.kind == SheetCell::Empty)
                continue;
            // The cell loses its number but still counts towards the used range, since it is Other
            // and not Empty.
            if (cell.kind == SheetCell::Number && notNumbers.count({r, c}))
                cell = SheetCell{SheetCell::Other, {}, 0};
            minRow = std::min(minRow, r);
            maxRow = std::max(maxRow, r);
            minCol = std::min<unsigned>(minCol, c);
            maxCol = std::max<unsigned>(maxCol, c);
            all[size_t(r) * columns + c] = std::move(cell);
        }
    if (minRow == UINT_MAX)
        return true;
    table.rows = int(maxRow - minRow + 1);
    table.columns = int(maxCol - minCol + 1);
    table.cells.reserve(size_t(table.rows) * size_t(table.columns));
    // If the used cells span B3 to D4, minRow is 2, maxRow 3, minCol 1 and maxCol 3: six cells are
    // moved out, and B3 becomes row 0, column 0 of the table.
    for (unsigned r = minRow; r <= maxRow; ++r)
        for (unsigned c = minCol; c <= maxCol; ++c)
            table.cells.push_back(std::move(all[size_t(r) * columns + c]));
    return true;
}

// The table as the child hands it over: the error, the size, then per cell
// its kind, number and text.
void put(std::string& out, const void* data, size_t size)
{
    out.append(static_cast<const char*>(data), size);
}

// Needs at <= in.size(), or the subtraction would wrap round. It holds as at starts at 0 and moves
// on only after the remaining bytes were checked.
bool take(const std::string& in, size_t& at, void* data, size_t size)
{
    if (in.size() - at < size)
        return false;
    std::memcpy(data, in.data() + at, size);
    at += size;
    return true;
}

// Numbers go out in the machine's own byte order and sizes, which suits a child forked from the
// same program. The head takes 16 bytes and a cell 16 plus its text, so a table with the single
// text "AB" makes 34 bytes. deserialize must read the same fields in the same order.
std::string serialize(bool ok, SheetError error, const SheetTable& table)
{
    std::string out;
    const int32_t head[4] = {ok ? 1 : 0, int32_t(error), table.rows, table.columns};
    put(out, head, sizeof head);
    for (const SheetCell& cell : table.cells) {
        const int32_t kind = cell.kind;
        const uint32_t length = uint32_t(cell.text.size());
        put(out, &kind, sizeof kind);
        put(out, &cell.number, sizeof cell.number);
        put(out, &length, sizeof length);
        put(out, cell.text.data(), cell.text.size());
    }
    return out;
}

// Takes nothing in the child's bytes for granted: each size is checked before it is used.
bool deserialize(const std::string& in, SheetTable& table, SheetError& error, const SheetLimits& limits)
{
    size_t at = 0;
    int32_t head[4];
    // The cell count is checked before the resize, so a wrong head cannot ask for more memory than
    // the limit allows.
    if (!take(in, at, head, sizeof head) || head[2] < 0 || head[3] < 0 ||
        (unsigned long long)head[2] * (unsigned long long)head[3] > limits.cells) {
        error = SheetError::CannotOpen;
        return false;
    }
    error = SheetError(head[1]);
    // A failed read has no cells to follow; the child's own reason is passed on to the caller.
    if (!head[0])
        return false;
    table.rows = head[2];
    table.columns = head[3];
    table.cells.resize(size_t(head[2]) * size_t(head[3]));
    for (SheetCell& cell : table.cells) {
        int32_t kind = 0;
        uint32_t length = 0;
        // The text length is compared with what is left before the text is copied, and the kind
        // must lie within the enum before the cast. One bad cell discards the whole table.
        if (!take(in, at, &kind, sizeof kind) || !take(in, at, &cell.number, sizeof cell.number) ||
            !take(in, at, &length, sizeof length) || in.size() - at < length || kind < SheetCell::Empty ||
            kind > SheetCell::Other) {
            table = SheetTable();
            error = SheetError::CannotOpen;
            return false;
        }
        cell.kind = SheetCell::Kind(kind);
        cell.text.assign(in.data() + at, length);
        at += length;
    }
    return true;
}

} // namespace

// The child reads the sheet and sends the result through a pipe; the parent collects the bytes up
// to the end, waits for the child and only then decodes them. The order matters: a pipe holds
// little, so a parent that waited first would block for good with a child still writing.
bool ReadXlsActiveSheet(const CString& path, SheetTable& table, SheetError& error, const SheetLimits& limits)
{
    table = SheetTable();
    // Stands for the early returns, when no pipe or no child can be had.
    error = SheetError::CannotOpen;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        SheetTable read;
        SheetError readError = SheetError::None;
        const bool ok = readInProcess(path, read, readError, limits);
        const std::string out = serialize(ok, readError, read);
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // _exit leaves out the exit handlers and the flushing of stdio buffers that the child
            // inherited, which would otherwise run in both processes.
            if (n <= 0)
                _exit(1);
            done += size_t(n);
        }
        _exit(0);
    }
    // The parent must give up its copy of the writing end, or read would not report the end of the
    // data after the child has gone.
    close(fds[1]);
    std::string in;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        in.append(buffer, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    // Reaps the child, so that no zombie is left; a signal that interrupts the wait only repeats
    // it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal did not exit normally, and one that could not write everything
    // exits with 1. What arrived from either is dropped undecoded.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = SheetError::CannotOpen;
        return false;
    }
    return deserialize(in, table, error, limits);
}
