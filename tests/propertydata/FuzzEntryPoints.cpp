#include "FuzzEntryPoints.h"

#include "PropertyDataTestSupport.h"

#include "platform/xml/XmlDocument.h"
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
