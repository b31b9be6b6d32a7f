// .xlsx: the workbook part named by the package relationships, its sheet
// list and workbook view (the active tab), the shared strings, the styles
// (to tell dates from numbers) and the active sheet's cells. Every part's
// unpacked size is checked against the limits before it is read.
#include "platform/sheet/SheetReader.h"

#include "platform/system/FileSystem.h"

#include <minizip/unzip.h>
#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

struct ZipCloser {
    void operator()(void* z) const { unzClose(z); }
};

// Owns the open zip and reads one part at a time. The totals run over all parts read through the
// same object, so many middling parts meet the limits just as one large part does.
class Package {
public:
    Package(unzFile zip, const SheetLimits& limits) : m_zip(zip), m_limits(limits) {}

    // false with the reason when the part is missing, too large or damaged.
    bool Read(const std::string& name, std::string& bytes, SheetError& error)
    {
        bytes.clear();
        // The 2 makes minizip ignore case in part names. The empty name that resolve gives for a
        // target outside the package ends here as NoSheet.
        if (name.empty() || unzLocateFile(m_zip.get(), name.c_str(), 2) != UNZ_OK) {
            error = SheetError::NoSheet;
            return false;
        }
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(m_zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = SheetError::CannotOpen;
            return false;
        }
        // Checked before the buffer is allocated. With the default limits two parts of 256 MiB fit
        // and any further part that is not empty is refused.
        if (info.uncompressed_size > m_limits.partBytes ||
            m_total + info.uncompressed_size > m_limits.totalBytes) {
            error = SheetError::TooLarge;
            return false;
        }
        if (unzOpenCurrentFile(m_zip.get()) != UNZ_OK) {
            error = SheetError::CannotOpen;
            return false;
        }
        // The declared size bounds the read too: a part that unpacks to more
        // than its directory entry says is damaged.
        bytes.resize(size_t(info.uncompressed_size));
        size_t got = 0;
        bool ok = true;
        while (got < bytes.size()) {
            // minizip takes the length as unsigned and returns the count as int, so a large part
            // is read in pieces of at most 1 MiB.
            const unsigned chunk = unsigned(std::min<size_t>(bytes.size() - got, 1u << 20));
            const int n = unzReadCurrentFile(m_zip.get(), bytes.data() + got, chunk);
            // Zero counts as failure too: the data ended before the declared size was reached.
            if (n <= 0) {
                ok = false;
                break;
            }
            got += size_t(n);
        }
        char extra;
        if (ok && unzReadCurrentFile(m_zip.get(), &extra, 1) != 0)
            ok = false;
        // Closing must be checked as well, since minizip reports a wrong checksum only here, once
        // the part was read to its end.
        if (unzCloseCurrentFile(m_zip.get()) != UNZ_OK)
            ok = false;
        if (!ok) {
            error = SheetError::CannotOpen;
            return false;
        }
        m_total += info.uncompressed_size;
        return true;
    }

    // The damaged argument is the reason given when the part was read but is no XML, so the caller
    // decides whether that spoils the workbook or just the sheet. Reasons from Read and the markup
    // limit are passed on as they are.
    bool ReadXml(const std::string& name, pugi::xml_document& doc, SheetError& error, SheetError damaged)
    {
        std::string bytes;
        if (!Read(name, bytes, error))
            return false;
        // Each tag, attribute and text costs the parsed tree tens of bytes,
        // whatever few bytes it takes in the file: their count is bounded
        // before the tree is built.
        m_markup += static_cast<unsigned long long>(std::count(bytes.begin(), bytes.end(), '<') +
                                                    std::count(bytes.begin(), bytes.end(), '='));
        if (m_markup > m_limits.markup) {
            error = SheetError::TooLarge;
            return false;
        }
        // Without parse_ws_pcdata pugixml drops texts made of blanks only, and a string cell
        // holding a single space would come out empty.
        if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata) ||
            !doc.document_element()) {
            error = damaged;
            return false;
        }
        return true;
    }

private:
    std::unique_ptr<void, ZipCloser> m_zip;
    SheetLimits m_limits;
    unsigned long long m_total = 0;
    unsigned long long m_markup = 0;
};

// Element names without their namespace prefix.
std::string_view localName(const pugi::xml_node& n)
{
    // "x:row" gives "row". The view points into the document's memory, so it must not outlive the
    // document.
    std::string_view name = n.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns a null node when nothing matches. pugixml accepts null nodes, so calls can be nested
// without checks: a missing parent gives a missing child and in the end an empty text.
pugi::xml_node child(const pugi::xml_node& parent, std::string_view name)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && localName(n) == name)
            return n;
    return pugi::xml_node();
}

// Takes the first attribute that matches with or without a prefix: "id" finds r:id but not
// sheetId. Namespace declarations are passed over, or xmlns:r would be taken for a cell's r. A
// missing attribute and an empty one look the same to the caller.
std::string attribute(const pugi::xml_node& n, std::string_view name)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        std::string_view an = a.name();
        if (an == name)
            return a.value();
        const size_t colon = an.find(':');
        if (colon != std::string_view::npos && an.substr(colon + 1) == name && an.substr(0, colon) != "xmlns")
            return a.value();
    }
    return std::string();
}

// A relationship target resolved against the folder of the part that names it;
// empty (a name no part has) for a target that climbs out of the package.
std::string resolve(const std::string& base, const std::string& target)
{
    // Part names in the zip have no leading slash, so a target from the package root just loses
    // its own.
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    // From "xl/workbook.xml" the folder is "xl/". The target "../a/b.xml" takes it back to the
    // root and gives "a/b.xml"; a second "../" finds the folder empty and gives up. A base without
    // a slash has an empty folder, as rfind's npos plus 1 is 0.
    std::string folder = base.substr(0, base.rfind('/') + 1);
    std::string rest = target;
    while (rest.compare(0, 3, "../") == 0) {
        if (folder.empty())
            return std::string();
        rest = rest.substr(3);
        folder.pop_back();
        folder = folder.substr(0, folder.rfind('/') + 1);
    }
    return folder + rest;
}

// The relationships of a part: id -> (type, target).
std::map<std::string, std::pair<std::string, std::string>> relationships(Package& pkg, const std::string& part,
                                                                         SheetError& error, bool& ok)
{
    std::map<std::string, std::pair<std::string, std::string>> rels;
    // The relationships of "xl/workbook.xml" stand in "xl/_rels/workbook.xml.rels".
    const size_t slash = part.rfind('/');
    const std::string relsName = (slash == std::string::npos ? std::string() : part.substr(0, slash + 1)) +
                                 "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
    pugi::xml_document doc;
    ok = pkg.ReadXml(relsName, doc, error, SheetError::CannotOpen);
    if (!ok)
        return rels;
    // Targets are resolved here, so callers can pass them straight to Read. When an Id occurs
    // twice, the later entry wins.
    for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling())
        if (localName(r) == "Relationship")
            rels[attribute(r, "Id")] = {attribute(r, "Type"), resolve(part, attribute(r, "Target"))};
    return rels;
}

// Relationship types are compared by their ending because the transitional and the strict form of
// the standard begin them differently.
bool endsWith(const std::string& s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The text of a shared or inline string: its runs, without phonetic guides.
std::string stringItemText(const pugi::xml_node& si)
{
    // Only t and r elements are followed, which is what leaves the phonetic guides out. The runs
    // "Ab" and "c" give "Abc".
    std::string text;
    for (pugi::xml_node n = si.first_child(); n; n = n.next_sibling()) {
        if (localName(n) == "t")
            text += n.text().get();
        else if (localName(n) == "r")
            text += child(n, "t").text().get();
    }
    return text;
}

// "B3" -> row 2, column 1; false for anything else.
bool cellPosition(const std::string& ref, long long& row, long long& column)
{
    // Letters count as digits of base 26 without a zero: AA is 27, and XFD is 24 * 676 + 6 * 26 +
    // 4 = 16384, the last column. Both loops stop once past their limit, so a long reference
    // cannot overflow; "AAAA" reaches 18279 and is refused below.
    size_t i = 0;
    column = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && column <= 16384)
        column = column * 26 + (ref[i++] - 'A' + 1);
    row = 0;
    const size_t digits = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && row <= 1048576)
        row = row * 10 + (ref[i++] - '0');
    // At least one letter and one digit are needed and nothing may follow, so "B", "3", "$B$3" and
    // "b3" all fail.
    if (digits == 0 || i != ref.size() || i == digits || column < 1 || column > 16384 || row < 1 || row > 1048576)
        return false;
    --row;
    --column;
    return true;
}

} // namespace

// Goes from the package relationships to the workbook, its relationships, the active sheet's id,
// and then the shared strings and styles, which must be loaded before the cells because cells
// refer to them by index. The table is filled only at the very end, so it is empty on every
// failure.
bool ReadXlsxActiveSheet(const CString& path, SheetTable& table, SheetError& error, const SheetLimits& limits)
{
    table = SheetTable();
    error = SheetError::None;
    unzFile zip = unzOpen64(NativePath(path).c_str());
    if (!zip) {
        error = SheetError::CannotOpen;
        return false;
    }
    // From here on the zip belongs to pkg and is closed on each return.
    Package pkg(zip, limits);

    bool ok = false;
    // Used when the package relationships name no office document.
    std::string workbookPart = "xl/workbook.xml";
    {
        pugi::xml_document rels;
        if (!pkg.ReadXml("_rels/.rels", rels, error, SheetError::CannotOpen)) {
            // Read calls a missing part NoSheet, but a package without this part is no workbook at
            // all, so any reason but TooLarge becomes CannotOpen. The workbook part and its
            // relationships are treated alike below.
            error = error == SheetError::TooLarge ? error : SheetError::CannotOpen;
            return false;
        }
        for (pugi::xml_node r = rels.document_element().first_child(); r; r = r.next_sibling())
            if (localName(r) == "Relationship" && endsWith(attribute(r, "Type"), "/officeDocument"))
                workbookPart = resolve("", attribute(r, "Target"));
    }
    pugi::xml_document workbook;
    if (!pkg.ReadXml(workbookPart, workbook, error, SheetError::CannotOpen)) {
        error = error == SheetError::TooLarge ? error : SheetError::CannotOpen;
        return false;
    }
    const auto rels = relationships(pkg, workbookPart, error, ok);
    if (!ok) {
        error = error == SheetError::TooLarge ? error : SheetError::CannotOpen;
        return false;
    }

    // The active tab of the first workbook view names the sheet, by position.
    const pugi::xml_node wb = workbook.document_element();
    // A missing view or attribute gives an empty text, which strtol reads as 0, the first sheet.
    const long active = std::strtol(attribute(child(child(wb, "bookViews"), "workbookView"), "activeTab").c_str(),
                                    nullptr, 10);
    // A sheet without an id is still added, as an empty string, so that places in the list keep
    // matching the tab number.
    std::vector<std::string> sheetIds;
    for (pugi::xml_node s = child(wb, "sheets").first_child(); s; s = s.next_sibling())
        if (localName(s) == "sheet")
            sheetIds.push_back(attribute(s, "id"));
    if (sheetIds.empty()) {
        error = SheetError::NoSheet;
        return false;
    }
    // A tab number outside the list falls back to the first sheet.
    const std::string& sheetId = sheetIds[size_t(active >= 0 && size_t(active) < sheetIds.size() ? active : 0)];
    const auto sheetRel = rels.find(sheetId);
    if (sheetRel == rels.end()) {
        error = SheetError::NoSheet;
        return false;
    }

    std::vector<std::string> shared;
    std::vector<bool> dateStyles;
    // Both parts are optional: without their relationships the lists stay empty. A relationship
    // whose part cannot be read fails the whole call.
    for (const auto& [id, rel] : rels) {
        if (endsWith(rel.first, "/sharedStrings")) {
            pugi::xml_document doc;
            if (!pkg.ReadXml(rel.second, doc, error, SheetError::CannotOpen))
                return false;
            for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling())
                if (localName(si) == "si")
                    shared.push_back(stringItemText(si));
        } else if (endsWith(rel.first, "/styles")) {
            pugi::xml_document doc;
            if (!pkg.ReadXml(rel.second, doc, error, SheetError::CannotOpen))
                return false;
            std::map<int, std::string> formats;
            for (pugi::xml_node f = child(doc.document_element(), "numFmts").first_child(); f; f = f.next_sibling())
                formats[std::atoi(attribute(f, "numFmtId").c_str())] = attribute(f, "formatCode");
            for (pugi::xml_node xf = child(doc.document_element(), "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
                const int id = std::atoi(attribute(xf, "numFmtId").c_str());
                // A built-in format usually has no entry in numFmts; formats[id] then adds an
                // empty code and the id alone decides, so 14 is a date. For 164 and above the code
                // decides: 176 with "yyyy/m/d" is a date, with "0.00" it is not.
                dateStyles.push_back(IsDateNumberFormat(id, formats[id]));
            }
        }
    }

    pugi::xml_document sheet;
    if (!pkg.ReadXml(sheetRel->second.second, sheet, error, SheetError::NoSheet))
        return false;

    // Cells wait here with their zero-based place in the sheet, since the table's size and origin
    // are known only after the last one.
    struct Placed {
        long long row, column;
        SheetCell cell;
    };
    std::vector<Placed> placed;
    long long minRow = LLONG_MAX, minCol = LLONG_MAX, maxRow = -1, maxCol = -1;
    const pugi::xml_node data = child(sheet.document_element(), "sheetData");
    // A row without a number follows the one before it, and so does a cell without a reference.
    long long nextRow = 0;
    for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling()) {
        if (localName(r) != "row")
            continue;
        const std::string rowRef = attribute(r, "r");
        long long rowIndex = nextRow;
        if (!rowRef.empty()) {
            // Digits only, stopped past the last row: no overflow, however long.
            rowIndex = 0;
            // Any other character sets -2, which ends the loop and fails the range check below.
            // "12" gives index 11, while "0" gives -1 and is refused.
            for (size_t i = 0; i < rowRef.size() && rowIndex >= 0 && rowIndex <= 1048576; ++i)
                rowIndex = rowRef[i] >= '0' && rowRef[i] <= '9' ? rowIndex * 10 + (rowRef[i] - '0') : -2;
            --rowIndex;
        }
        if (rowIndex < 0 || rowIndex >= 1048576) {
            error = SheetError::NoSheet;
            return false;
        }
        nextRow = rowIndex + 1;
        long long nextCol = 0;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (localName(c) != "c")
                continue;
            long long row = rowIndex, column = nextCol;
            const std::string ref = attribute(c, "r");
            // The cell's own reference decides its place, even when its row differs from that of
            // the row element around it.
            if (!ref.empty() && !cellPosition(ref, row, column)) {
                error = SheetError::NoSheet;
                return false;
            }
            nextCol = column + 1;
            SheetCell cell;
            const std::string type = attribute(c, "t");
            const pugi::xml_node v = child(c, "v");
            if (type == "s") {
                const long idx = std::strtol(v.text().get(), nullptr, 10);
                // Without a v element the text is empty and would read as index 0, so v is tested
                // too. An index outside the list leaves the cell Empty.
                if (v && idx >= 0 && size_t(idx) < shared.size()) {
                    cell.kind = SheetCell::Text;
                    cell.text = shared[size_t(idx)];
                }
            } else if (type == "inlineStr") {
                cell.kind = SheetCell::Text;
                cell.text = stringItemText(child(c, "is"));
            } else if (type == "str") {
                cell.kind = SheetCell::Text;
                cell.text = v.text().get();
            } else if (type.empty() || type == "n") {
                // A cell without a value stays Empty but is still placed below, so a cell that is
                // only formatted widens the used range.
                if (v) {
                    const std::string style = attribute(c, "s");
                    // A cell without a style number uses style 0. A number past the end of the
                    // list counts as no date.
                    const size_t s = style.empty() ? 0 : size_t(std::strtoul(style.c_str(), nullptr, 10));
                    if (s < dateStyles.size() && dateStyles[s]) {
                        cell.kind = SheetCell::Other;
                    } else {
                        char* end = nullptr;
                        const char* text = v.text().get();
                        cell.number = std::strtod(text, &end);
                        // strtod leaves end at the start when it finds no number, and such a cell
                        // is Other rather than a false zero.
                        cell.kind = end != text ? SheetCell::Number : SheetCell::Other;
                    }
                }
            } else {
                cell.kind = SheetCell::Other;   // truth values, errors, ISO dates
            }
            // Concerns cells without a reference, counted on from the one before: after XFD the
            // next would be column 16384. Columns from a reference were checked in cellPosition.
            if (column >= 16384) {
                error = SheetError::NoSheet;
                return false;
            }
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
            minCol = std::min(minCol, column);
            maxCol = std::max(maxCol, column);
            // The used range is checked as it grows, before it costs anything.
            if (placed.size() >= limits.cells || (unsigned long long)(maxCol - minCol + 1) > limits.columns ||
                (unsigned long long)(maxRow - minRow + 1) * (unsigned long long)(maxCol - minCol + 1) > limits.cells) {
                error = SheetError::TooLarge;
                return false;
            }
            placed.push_back({row, column, std::move(cell)});
        }
    }
    // A sheet without cells is a success with an empty table, not an error.
    if (placed.empty())
        return true;
    const unsigned long long count = (unsigned long long)(maxRow - minRow + 1) * (unsigned long long)(maxCol - minCol + 1);
    if (count > limits.cells) {
        error = SheetError::TooLarge;
        return false;
    }
    table.rows = int(maxRow - minRow + 1);
    table.columns = int(maxCol - minCol + 1);
    // Places that no cell fills stay Empty, and of two cells with one reference the later wins.
    // With the range starting at B3 and three columns wide, C5 goes to (4 - 2) * 3 + (2 - 1) = 7.
    table.cells.assign(size_t(count), SheetCell());
    for (Placed& p : placed)
        table.cells[size_t(p.row - minRow) * size_t(table.columns) + size_t(p.column - minCol)] = std::move(p.cell);
    return true;
}
