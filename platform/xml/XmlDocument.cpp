/*
 * Loads, builds, searches and saves XML trees with pugixml, converting between code page 932 and
 * UTF-8 wherever text passes in or out. A new document starts with CreateXmlDocument, grows
 * through AppendChildElement, SetNodeText and SetAttributeValue, and goes to SaveXmlDocument.
 * Empty handles are accepted throughout, so a failed append or search can be passed on and the
 * later call does nothing or returns empty. Text collection and element search share one walk,
 * nextBelow.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/text/Utf8Text.h"

#include <sys/stat.h>

#include <sstream>
#include <string_view>

namespace {

// Tab, LF and CR are the only control characters an XML 1.0 document holds.
bool xmlCarries(unsigned char c)
{
    return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
}

CString toProgram(const char* utf8)
{
    return CString(Utf8ToCp932(utf8 ? utf8 : ""));
}

// The node after cur in document order below top, or an empty node: a walk
// with a cursor instead of recursion, so that a deeply nested file cannot run
// the stack out.
XmlNode nextBelow(XmlNode cur, XmlNode top)
{
    if (cur.first_child())
        return cur.first_child();
    // Climbs until some ancestor has a next sibling. Stopping at top keeps the walk from running
    // on into top's own siblings.
    while (cur && cur != top && !cur.next_sibling())
        cur = cur.parent();
    if (!cur || cur == top)
        return XmlNode();
    return cur.next_sibling();
}

} // namespace

XmlDocWriter::~XmlDocWriter()
{
    // The handle points into the document, so it is cleared before the writer gives up its share.
    root = XmlElement();
    document.reset();
}

// Names to search for pass through here just like names being written, so both sides of a
// comparison are filtered and converted alike.
std::string XmlTextFromCp932(const CString& text)
{
    std::string kept;
    kept.reserve(size_t(text.GetLength()));
    const std::string& s = text.str();
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // A trail byte is never below 0x40, so a byte below 0x20 is a
        // character of its own wherever it stands.
        if (xmlCarries(c))
            kept += char(c);
    }
    return Cp932ToUtf8(kept);
}

bool LoadXmlDocument(XmlDocumentPtr& document, const char* path)
{
    // Drops the caller's old document even if loading then fails; handles into it die with the
    // last reference.
    document.reset();
    if (!path)
        return false;
    struct stat st;
    const std::string native = NativePath(CString(path));
    // Refusing anything but a regular file keeps a pipe from blocking the read, and the size is
    // known before any memory is spent on it.
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kXmlMaxFileBytes)
        return false;
    std::string bytes;
    // The size is tested again because the file can grow between the two steps.
    if (!ReadWholeFile(CString(path), bytes) || bytes.size() > size_t(kXmlMaxFileBytes))
        return false;
    // A file that is no UTF-8 (nor UTF-16, which starts with a mark or a
    // NUL byte) was written in code page 932, as older programs write XML.
    if (bytes.find('\0') == std::string::npos && !IsValidUtf8(bytes))
        bytes = Cp932ToUtf8(bytes);
    auto doc = std::make_shared<pugi::xml_document>();
    // parse_ws_pcdata keeps text nodes that are all white space, which pugixml drops by default.
    // Declarations, doctypes and processing instructions are not kept in the tree.
    const pugi::xml_parse_result parsed =
        doc->load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments,
                         pugi::encoding_auto);
    if (!parsed || !doc->document_element())
        return false;
    // One root element and nothing but white space, comments and processing
    // instructions beside it, as an XML document has it.
    int roots = 0;
    for (XmlNode n = doc->first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element)
            ++roots;
        else if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) &&
                 std::string_view(n.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
            return false;
    }
    // pugixml itself accepts several elements side by side at the top, so this count is what
    // refuses them.
    if (roots != 1)
        return false;
    document = std::move(doc);
    return true;
}

BOOL SaveXmlDocument(const XmlDocumentPtr& document, const char* path)
{
    if (!document || !path)
        return FALSE;
    // The whole text is built in memory before the file is touched.
    std::ostringstream out;
    document->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return WriteFileAtomically(CString(path), out.str()) ? TRUE : FALSE;
}

CString GetNodeName(XmlNode node)
{
    switch (node.type()) {
    case pugi::node_element: return toProgram(node.name());
    case pugi::node_pcdata: return CString("#text");
    case pugi::node_cdata: return CString("#cdata-section");
    case pugi::node_comment: return CString("#comment");
    case pugi::node_document: return CString("#document");
    default: return CString();
    }
}

// Element content "x", a child holding "y", then "z" gives "xyz"; comments add nothing. The pieces
// are joined as UTF-8 and converted once at the end.
CString GetNodeText(XmlNode node)
{
    if (!node)
        return CString();
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
        return toProgram(node.value());
    std::string utf8;
    for (XmlNode cur = node.first_child(); cur; cur = nextBelow(cur, node))
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata)
            utf8 += cur.value();
    return toProgram(utf8.c_str());
}

void CreateXmlDocument(XmlDocWriter& writer, XmlElement& root, const char* rootName)
{
    // Cleared first, because replacing the document may free the tree this handle points into.
    writer.root = XmlElement();
    writer.document = std::make_shared<pugi::xml_document>();
    writer.root = writer.document->append_child(XmlTextFromCp932(CString(rootName)).c_str());
    root = writer.root;
}

// parent is a copy, so the same variable may be passed as both parent and element to go one level
// deeper. element is empty after a failure.
void AppendChildElement(XmlDocWriter& writer, XmlElement& element, XmlElement parent, const char* name)
{
    element = XmlElement();
    if (!writer.document || !parent)
        return;
    element = parent.append_child(XmlTextFromCp932(CString(name)).c_str());
}

void SetNodeText(XmlElement element, const char* text)
{
    if (!element)
        return;
    // Child elements and comments go as well as text; attributes stay. An empty text leaves the
    // element with no children.
    while (element.first_child())
        element.remove_child(element.first_child());
    const std::string utf8 = XmlTextFromCp932(CString(text));
    if (!utf8.empty())
        element.append_child(pugi::node_pcdata).set_value(utf8.c_str());
}

// The node itself is not a candidate. Document order goes into depth first, so a match nested in
// the first child comes before a direct child further on.
XmlElement FindDescendantElement(XmlNode node, const char* tag)
{
    if (!node || !tag)
        return XmlElement();
    const std::string want = XmlTextFromCp932(CString(tag));
    for (XmlNode cur = node.first_child(); cur; cur = nextBelow(cur, node))
        if (cur.type() == pugi::node_element && want == cur.name())
            return cur;
    return XmlElement();
}

// Searches every level below the element, not just its direct children. An empty result can mean a
// missing element or one without text.
CString GetChildElementText(XmlElement element, const char* tag)
{
    const XmlElement found = FindDescendantElement(element, tag);
    return found ? GetNodeText(found) : CString();
}

CString GetAttributeValue(XmlNode node, const char* name)
{
    if (!node || !name)
        return CString();
    const std::string want = XmlTextFromCp932(CString(name));
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (want == a.name())
            return toProgram(a.value());
    return CString();
}

void SetAttributeValue(XmlElement element, const char* name, const char* value)
{
    if (!element || !name)
        return;
    const std::string key = XmlTextFromCp932(CString(name));
    // An existing attribute gets the new value in place, so setting a name twice does not create a
    // duplicate.
    pugi::xml_attribute a = element.attribute(key.c_str());
    if (!a)
        a = element.append_attribute(key.c_str());
    a.set_value(XmlTextFromCp932(CString(value)).c_str());
}
