/*
 * Loads prepared outline texts from an XML file for a selection list. LoadOutlineSamples walks the
 * SET elements under the root and passes each Body through OutlineSampleBody, which tidies its
 * line breaks.
 */
#include "propertydata/OutlineSamples.h"

#include "platform/text/Cp932.h"
#include "platform/xml/XmlDocument.h"
#include "propertydata/PropertyDataRecords.h"

CString OutlineSamplesPath()
{
    return GetCommonDataFolder() + "物件情報/db.xdb"_sj;
}

CString OutlineSampleBody(const CString& stored)
{
    // Working byte by byte is sound in code page 932, as no second byte of a character equals a
    // line feed or tab.
    std::string s;
    for (char c : stored.str()) {
        if (c == '\n' && (s.empty() || s.back() != '\r'))
            s += '\r';
        s += c;
    }
    size_t end = s.size();
    // Tabs go only together with a line break before them: "\r\nAB\r\n\t\t" becomes "AB", while
    // "AB\t" keeps its tab.
    while (end > 0 && s[end - 1] == '\t')
        --end;
    if (end >= 2 && s.compare(end - 2, 2, "\r\n") == 0)
        s.erase(end - 2);
    if (s.rfind("\r\n", 0) == 0)
        s.erase(0, 2);
    return CString(s);
}

std::vector<OutlineSample> LoadOutlineSamples(const CString& path)
{
    std::vector<OutlineSample> samples{{"  選択 ↓  "_sj, CString()}};
    XmlDocumentPtr document;
    if (!LoadXmlDocument(document, path))
        return samples;
    for (XmlNode set : document->document_element().children()) {
        if (set.type() != pugi::node_element || GetNodeName(set) != "SET")
            continue;
        XmlNode title, body;
        for (XmlNode child : set.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const CString name = GetNodeName(child);
            if (name == "Title" && !title)
                title = child;
            else if (name == "Body" && !body)
                body = child;
        }
        if (!title)
            continue;
        samples.push_back({GetNodeText(title), body ? OutlineSampleBody(GetNodeText(body)) : CString()});
    }
    return samples;
}
