/*
 * Keeps a list of the relation rule files with their names, and the items of one rule in memory.
 * ScanFolder builds the list, Select looks a name up there and has ReadFile load its file into
 * m_items, WriteFile saves m_items under a name, and Translate applies them to a value. ReadFile
 * overwrites what the file gives and leaves the rest, so call Reset before Select for a clean
 * load.
 */
#include "propertydata/RelationRuleSet.h"

#include "platform/system/FileSystem.h"
#include "platform/xml/XmlDocument.h"
#include "propertydata/ReadingRule.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

// A rule of 61 items with ten pairs each stays far below this even with
// long texts; a larger file is no rule of ours and is not read.
constexpr long long kMaxRelationFileBytes = 8LL << 20;

CString numbered(const char* format, int n)
{
    CString s;
    s.Format(format, n);
    return s;
}

int leadingNumber(const CString& text)
{
    // Text without a leading number gives 0, and what follows the digits is ignored: 12x is 12.
    return std::atoi(text.GetString());
}

bool isPlainFileName(const CString& name)
{
    return !name.IsEmpty() && name != "." && name != ".." && name.Find('/') < 0 && name.Find('\\') < 0;
}

bool loadSmall(XmlDocumentPtr& document, const char* path)
{
    // The size is tested before parsing, so an oversized file is never loaded. Exactly 8,388,608
    // bytes still pass; a missing file fails.
    struct stat st;
    if (::stat(NativePath(path).c_str(), &st) != 0 || st.st_size > kMaxRelationFileBytes)
        return false;
    return LoadXmlDocument(document, path);
}

// The pair number after the prefix is taken out of the node name; 0 when
// none follows.
int pairNumber(CString nodeName, const char* prefix)
{
    // Works on its own copy of the name. PairA-7 becomes 7; PairA7 lacks the prefix, stays whole
    // and gives 0, which ReadFile skips.
    nodeName.Replace(prefix, "");
    return leadingNumber(nodeName);
}

} // namespace

CString RelationRuleSet::PathOf(const CString& name)
{
    return GetRuleFolder() + name + ".xml";
}

void RelationRuleSet::ScanFolder()
{
    m_files.clear();
    for (const CString& path : ListRuleFiles(GetRuleFolder()))
        AddRuleFile(path);
}

// The listed name is the text inside the file, not the file name. Two files may carry the same
// one; both are listed, and Select and Delete take the first.
void RelationRuleSet::AddRuleFile(const char* path)
{
    XmlDocumentPtr document;
    if (!loadSmall(document, path))
        return;
    const XmlNode root = document->document_element();
    // Reading rules start with "RuleName" too; their root tells them apart.
    if (GetNodeName(root) != "ReplaceRule")
        return;
    const XmlNode first = root.first_child();
    if (first.type() != pugi::node_element || GetNodeName(first) != "RuleName" || !first.first_child())
        return;
    // The items are nested inside RuleName as well, so the name is taken from its first child, the
    // text WriteFile puts there before them.
    const CString name = GetNodeText(first.first_child());
    if (name.IsEmpty())
        return;
    m_files.push_back({CString(path), name});
}

void RelationRuleSet::GetNames(std::vector<CString>& names) const
{
    names.clear();
    for (const RelationRuleFile& file : m_files)
        names.push_back(file.name);
}

bool RelationRuleSet::Exists(const CString& name) const
{
    return std::any_of(m_files.begin(), m_files.end(), [&](const RelationRuleFile& f) { return f.name == name; });
}

// An unknown name changes nothing. For a listed one, path and name are set even if ReadFile cannot
// load the file and the items stay as they were.
void RelationRuleSet::Select(const CString& name)
{
    const auto it = std::find_if(m_files.begin(), m_files.end(), [&](const RelationRuleFile& f) { return f.name == name; });
    if (it == m_files.end())
        return;
    m_strPath = it->path;
    m_strName = it->name;
    ReadFile(m_strPath);
}

void RelationRuleSet::ReadFile(const char* path)
{
    XmlDocumentPtr document;
    if (!loadSmall(document, path))
        return;
    const XmlNode root = document->document_element();
    // One walk collects the elements by name in document order, so that the
    // 183 look-ups do not walk the tree each.
    std::unordered_map<std::string, std::vector<XmlNode>> byName;
    // Goes down to a first child, else up to the nearest node with a next sibling. After the text
    // of Active-10 in item 1 it climbs through PairRule1 to PairItem1 and goes on at Rule2.
    // Climbing back to the root ends the walk.
    for (XmlNode node = root.first_child(); node;) {
        if (node.type() == pugi::node_element)
            byName[node.name()].push_back(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != root && !node.next_sibling())
            node = node.parent();
        node = node && node != root ? node.next_sibling() : XmlNode();
    }
    const auto elements = [&](const CString& name) -> const std::vector<XmlNode>* {
        const auto it = byName.find(name.str());
        return it == byName.end() ? nullptr : &it->second;
    };
    for (int i = 1; i <= kRelationItemCount; ++i) {
        RelationRuleItem& item = m_items[size_t(i - 1)];
        if (const auto* rule = elements(numbered("Rule%d", i)); rule && rule->front().first_child())
            item.name = GetNodeText(rule->front().first_child());
        // A missing element keeps the column, an empty one sets -1.
        if (const auto* column = elements(numbered("PairItem%d", i))) {
            const XmlNode first = column->front().first_child();
            item.column = first ? leadingNumber(GetNodeText(first)) : -1;
        }
        const auto* groups = elements(numbered("PairRule%d", i));
        if (!groups)
            continue;
        for (const XmlNode group : *groups) {
            for (XmlNode child = group.first_child(); child; child = child.next_sibling()) {
                const CString name = GetNodeName(child);
                int j = 0;
                int field = 0;
                if (name.Find("PairA") >= 0) {
                    j = pairNumber(name, "PairA-");
                    field = 1;
                } else if (name.Find("PairB") >= 0) {
                    j = pairNumber(name, "PairB-");
                    field = 2;
                } else if (name.Find("Active") >= 0) {
                    j = pairNumber(name, "Active-");
                    field = 3;
                }
                // A number outside the ten pairs names none of them.
                if (!field || j < 1 || j > kRelationPairCount)
                    continue;
                // PairB-4 arrives with j = 4 and field = 2 and sets B of pairs[3].
                ReplaceRulePair& pair = item.pairs[size_t(j - 1)];
                const CString text = GetNodeText(child);
                if (field == 1)
                    pair.A = text;
                else if (field == 2)
                    pair.B = text;
                else
                    pair.active = leadingNumber(text);
            }
        }
    }
}

// Saves m_items; m_strPath and m_strName stay as they are. FALSE means an unusable name, a reading
// rule at that path or a failed save.
BOOL RelationRuleSet::WriteFile(const CString& name)
{
    if (!isPlainFileName(name))
        return FALSE;
    const CString path = PathOf(name);
    // A reading rule of the same name stays: saving one kind never destroys the other.
    if (GetRuleFileKind(path) == RuleFileKind::Reading)
        return FALSE;
    CreateFolderTree(GetRuleFolder());
    XmlDocWriter writer;
    XmlElement root, ruleName, element;
    CreateXmlDocument(writer, root, "ReplaceRule");
    AppendChildElement(writer, ruleName, root, "RuleName");
    // Text goes in before the child elements, here and for PairItem below, because reading takes
    // the first child as the text.
    SetNodeText(ruleName, name);
    // Empty items and pairs are written too: 3 + 10 × 3 = 33 elements an item, 2013 for 61 items.
    for (int i = 1; i <= kRelationItemCount; ++i) {
        const RelationRuleItem& item = m_items[size_t(i - 1)];
        AppendChildElement(writer, element, ruleName, numbered("Rule%d", i));
        SetNodeText(element, item.name);
        XmlElement pairItem, pairRule;
        AppendChildElement(writer, pairItem, ruleName, numbered("PairItem%d", i));
        SetNodeText(pairItem, numbered("%d", item.column));
        AppendChildElement(writer, pairRule, pairItem, numbered("PairRule%d", i));
        for (int j = 1; j <= kRelationPairCount; ++j) {
            const ReplaceRulePair& pair = item.pairs[size_t(j - 1)];
            AppendChildElement(writer, element, pairRule, numbered("PairA-%d", j));
            SetNodeText(element, pair.A);
            AppendChildElement(writer, element, pairRule, numbered("PairB-%d", j));
            SetNodeText(element, pair.B);
            AppendChildElement(writer, element, pairRule, numbered("Active-%d", j));
            SetNodeText(element, numbered("%d", pair.active));
        }
    }
    if (!SaveXmlDocument(writer.document, path))
        return FALSE;
    // The list changes only after a successful save, and a listed name gets no second entry.
    if (!Exists(name))
        m_files.push_back({path, name});
    return TRUE;
}

void RelationRuleSet::Delete(const CString& name)
{
    const auto it = std::find_if(m_files.begin(), m_files.end(), [&](const RelationRuleFile& f) { return f.name == name; });
    if (it == m_files.end())
        return;
    // The file goes first because erase makes it->path invalid. The loaded items stay in memory.
    DeleteFile(it->path);
    m_files.erase(it);
}

// Pairs are compared with the original value, so replacements do not chain: with 1 to 売主 and 売主 to
// 貸主, 1 gives 売主. Within an item the first matching pair wins; among items of the same name, the
// last one with a match. Without a match the value comes back unchanged.
CString RelationRuleSet::Translate(const CString& itemName, const CString& value) const
{
    CString result = value;
    for (const RelationRuleItem& item : m_items) {
        if (item.name != itemName)
            continue;
        // A pair whose box is off is kept but replaces nothing, as the editor shows.
        const auto hit = std::find_if(item.pairs.begin(), item.pairs.end(),
                                      [&](const ReplaceRulePair& p) { return p.active && p.A == value; });
        if (hit != item.pairs.end())
            result = hit->B;
    }
    return result;
}

// Clears the loaded rule but keeps m_files, so names can still be selected without a new scan.
void RelationRuleSet::Reset()
{
    m_items = RelationRuleItems();
    m_strPath.Empty();
    m_strName.Empty();
}
