#include "FuzzEntryPoints.h"

#include "PropertyDataTestSupport.h"

#include "platform/system/FileSystem.h"

#include <cstring>

#include "platform/sheet/SheetReader.h"
#include "platform/xml/XmlDocument.h"
#include "propertydata/ReadingRule.h"

#include <minizip/zip.h>
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"

namespace {

// The fuzz input as a file of its own folder, kept for the process.
CString inputFile(const char* name, const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    WriteBytes(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return FromQString(path);
}

volatile size_t g_sink;

void use(const CString& s)
{
    size_t sum = 0;
    for (int i = 0; i < s.GetLength(); ++i)
        sum += static_cast<unsigned char>(s[i]);
    g_sink = sum;
}

} // namespace

void FuzzXmlDocument(const uint8_t* data, size_t size)
{
    XmlDocumentPtr doc;
    if (!LoadXmlDocument(doc, inputFile("doc.xml", data, size)))
        return;
    const XmlNode root = doc->document_element();
    use(GetNodeName(root));
    use(GetNodeText(root));
    use(GetChildElementText(root, "SET"));
    use(GetAttributeValue(root, "a"));
}

void FuzzUserInfo(const uint8_t* data, size_t size)
{
    const CString before = GetCommonDataFolder();
    const CString file = inputFile("自社情報/User.xdb", data, size);
    SetCommonDataFolder(file.Left(file.GetLength() - CString("自社情報/User.xdb"_sj).GetLength()));
    CUserInfo info;
    info.Load();
    for (int i = 0; i < CUserInfo::kFieldCount; ++i)
        use(info.Field(i));
    use(info.ResolvePlaceholder("%%免許番号%%"_sj));
    use(info.BuildFileText());
    SetCommonDataFolder(before);
}

void FuzzLinkFile(const uint8_t* data, size_t size)
{
    CLinkFileData link;
    // Save paths of the input would make folders: only the record is fuzzed.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bytes.replace("SAVE_FILE", "SAVE_FILX");
    link.Load(inputFile("link.txt", reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    for (const auto& [key, value] : link.GetPlaceholders()) {
        use(link.ResolvePlaceholder(key, TRUE));
        use(link.ResolvePlaceholder(key.Left(key.GetLength() - 2) + "[d]%%", FALSE));
    }
    for (const auto& [label, folder] : link.GetImageFolders())
        use(label + folder);
}

void FuzzReadingRule(const uint8_t* data, size_t size)
{
    CPairWordRuleEx set;
    set.ReadRuleFile(inputFile("rule.xml", data, size));
    for (const auto& [key, rule] : set.GetRules())
        for (const RuleItem& item : rule.items) {
            use(item.name);
            for (const RuleColumn& column : item.columns)
                use(column.headerText + column.unit + column.pairs[12].B);
        }
}

namespace {

void useTable(const CString& path)
{
    SheetTable table;
    SheetError error = SheetError::None;
    SheetLimits limits;
    limits.partBytes = 4u << 20;
    limits.totalBytes = 8u << 20;
    limits.cells = 1u << 20;
    if (!ReadActiveSheet(path, table, error, limits))
        return;
    size_t sum = 0;
    for (const SheetCell& cell : table.cells)
        sum += cell.text.size() + size_t(cell.kind);
    g_sink = sum;
}

} // namespace

void FuzzWorkbook(const uint8_t* data, size_t size)
{
    useTable(inputFile("book", data, size));
}

void FuzzXlsxSheetPart(const uint8_t* data, size_t size)
{
    static const char* const kParts[][2] = {
        {"_rels/.rels",
         "<Relationships><Relationship Id=\"r1\" Type=\"x/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\" r:id=\"s1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"s1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"s2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"s3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", "<sst><si><t>a</t></si><si><r><t>b</t></r><rPh><t>c</t></rPh></si></sst>"},
        {"xl/styles.xml", "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yy\"/></numFmts>"
                          "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
    };
    const CString path = inputFile("sheet.xlsx", nullptr, 0);
    zipFile zip = zipOpen64(NativePath(path).c_str(), 0);
    if (!zip)
        return;
    const auto add = [&](const char* name, const void* bytes, size_t length) {
        zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0);
        zipWriteInFileInZip(zip, bytes, unsigned(length));
        zipCloseFileInZip(zip);
    };
    for (const auto& part : kParts)
        add(part[0], part[1], std::strlen(part[1]));
    add("xl/worksheets/sheet1.xml", data, size);
    zipClose(zip, nullptr);
    useTable(path);
}
