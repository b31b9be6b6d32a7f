/*
 * Reads, writes and manages the reading rules, one XML file each, that turn property-list columns
 * into outline items. LoadRules lists the rule folder and has ReadRuleFile parse each file through
 * a DescendantIndex into m_rules, a map from running number to rule; look-ups, saving and deletion
 * then go by rule name. WriteRuleFile produces the element names and nesting that ReadRuleFile and
 * readColumn look for, so a change to one side needs the same change on the other. m_current is a
 * copy of the selected rule, not a reference into the map.
 */
#include "propertydata/ReadingRule.h"

#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/xml/XmlDocument.h"
#include "propertydata/PropertyDataRecords.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A rule the program writes has at most one item per column of a property
// list, some 8 KB each; a file past these is no rule and is skipped.
constexpr int kMaxRuleItems = 256;
// 8 MiB, four times what 256 items of 8 KB come to (2 MiB).
constexpr long long kMaxRuleFileBytes = 8LL << 20;

// The first descendant of a name, found in logarithmic time: a rule file
// looks up some three hundred names per item, each of which would otherwise
// walk the whole tree. The texts read are bounded too: a file whose elements
// nest into each other would make each of them cost the rest of the file.
class DescendantIndex {
public:
    // Walks the tree in a loop instead of by recursion, so deep nesting cannot exhaust the call
    // stack. Example: a root (0) with children A (1), which holds B (2), and C (3) gets the ends
    // 3, 2, 2, 3.
    explicit DescendantIndex(XmlNode root)
    {
        // Pre-order numbers; each node's subtree is the numbers up to its end.
        std::vector<XmlNode> stack;
        XmlNode cur = root;
        while (cur) {
            const int at = int(m_end.size());
            m_at[cur.internal_object()] = at;
            m_end.push_back(at);
            m_nodes.push_back(cur);
            if (cur.type() == pugi::node_element)
                m_byName[cur.name()].push_back(at);
            if (cur.first_child()) {
                cur = cur.first_child();
                continue;
            }
            // Climbing out of a last child closes its parent's range: the parent ends at the
            // highest number handed out so far.
            while (cur && cur != root && !cur.next_sibling()) {
                cur = cur.parent();
                m_end[size_t(m_at[cur.internal_object()])] = int(m_end.size()) - 1;
            }
            cur = cur && cur != root ? cur.next_sibling() : XmlNode();
        }
        m_end[0] = int(m_end.size()) - 1;
        // Elements that lie side by side charge each node at most once and stay within half of
        // this; only overlapping ones can use it up. A file of 100 nodes gets 1224.
        m_budget = 2 * m_end.size() + 1024;
    }

    // The first number of that name after the node's own is a descendant exactly when it does not
    // pass the node's end. For a node spanning 5 to 12 and a name at 3, 9 and 20, the search gives
    // 9; for a node spanning 13 to 15 it gives 20, which lies outside, so nothing is found. The
    // node itself never matches.
    XmlElement Find(XmlNode node, const CString& tag) const
    {
        const auto at = m_at.find(node.internal_object());
        const auto named = m_byName.find(tag.str());
        if (!node || at == m_at.end() || named == m_byName.end())
            return XmlElement();
        const auto next = std::upper_bound(named->second.begin(), named->second.end(), at->second);
        return next != named->second.end() && *next <= m_end[size_t(at->second)] ? m_nodes[size_t(*next)]
                                                                                  : XmlElement();
    }

    // The text of an element, charged by the nodes it spans; empty once the
    // file has spent its budget.
    CString Text(XmlElement element)
    {
        // The element must come from this index's tree; at() throws for a foreign one.
        const size_t at = size_t(m_at.at(element.internal_object()));
        const size_t cost = size_t(m_end[at]) - at + 1;
        if (cost > m_budget) {
            // With the budget at zero every later text fails too, since an element costs at least
            // 1.
            m_budget = 0;
            m_spent = true;
            return CString();
        }
        m_budget -= cost;
        return GetNodeText(element);
    }

    bool Spent() const { return m_spent; }

private:
    std::unordered_map<const void*, int> m_at;
    // Numbers are appended during the pre-order walk and so ascend, which the binary search in
    // Find depends on.
    std::unordered_map<std::string, std::vector<int>> m_byName;
    // The highest number within each node's subtree, indexed by the node's own number.
    std::vector<int> m_end;
    std::vector<XmlNode> m_nodes;
    size_t m_budget = 0;
    bool m_spent = false;
};

CString numbered(const char* format, int n)
{
    CString s;
    s.Format(format, n);
    return s;
}

// The usual reading of a leading, optionally signed decimal number.
int leadingNumber(const CString& text)
{
    // An empty text reads as 0, so a pair without an Active element stays switched off.
    return std::atoi(text.GetString());
}

// The text an element starts with: its first child when that is text.
CString leadingText(XmlNode element)
{
    // Item and slot elements hold their own text ahead of child elements; reading the whole
    // element could mix in the children's texts.
    const XmlNode first = element.first_child();
    if (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)
        return GetNodeText(first);
    return CString();
}

CString elementText(DescendantIndex& index, XmlNode parent, const CString& tag)
{
    const XmlElement e = index.Find(parent, tag);
    return e ? index.Text(e) : CString();
}

// A rule name that names a file of the rule folder and nothing else.
bool isPlainFileName(const CString& name)
{
    return !name.IsEmpty() && name != "." && name != ".." && name.Find('/') < 0 && name.Find('\\') < 0;
}

// Cuts the folder and the last extension only: "a/Rule.v2.xml" gives "Rule.v2". Without a slash
// ReverseFind gives -1, and Mid(0) keeps the whole text.
CString ruleNameOfPath(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    CString name = path.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    return name;
}

// k is the slot's number counted from 1, needed because the unit's element name repeats it: Unit3
// inside ColumnIndex3. A missing or childless slot stays as Reset leaves it.
void readColumn(DescendantIndex& index, XmlElement slot, int k, RuleColumn& column)
{
    column.Reset();
    if (!slot || !slot.first_child())
        return;
    const CString text = leadingText(slot);
    if (IsNumberText(text)) {
        column.column = leadingNumber(text);
    } else {
        column.column = kRuleHeaderColumns;
        column.headerText = text;
        // Line feeds and tabs from the file's layout would keep the text from being found in a
        // column heading.
        column.headerText.Remove('\n');
        column.headerText.Remove('\t');
    }
    for (int j = 1; j <= kRulePairCount; ++j) {
        ReplacePair& pair = column.pairs[size_t(j - 1)];
        pair.A = elementText(index, slot, numbered("PairA-%d", j));
        pair.B = elementText(index, slot, numbered("PairB-%d", j));
        pair.active = leadingNumber(elementText(index, slot, numbered("Active-%d", j)));
    }
    column.unit = elementText(index, slot, numbered("Unit%d", k));
}

} // namespace

CString GetRuleFolder()
{
    return GetCommonDataFolder() + "表示ルール/"_sj;
}

// A file that does not parse counts as Other, not None; of the kinds, WriteRuleFile refuses only
// Relation.
RuleFileKind GetRuleFileKind(const char* path)
{
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
        return RuleFileKind::None;
    XmlDocumentPtr document;
    if (!LoadXmlDocument(document, path))
        return RuleFileKind::Other;
    const CString root = GetNodeName(document->document_element());
    return root == "Rule" ? RuleFileKind::Reading : root == "ReplaceRule" ? RuleFileKind::Relation : RuleFileKind::Other;
}

// Checks characters, not their order: "3-1" passes, and so does an empty text. The test for '\0'
// is needed because strchr also finds the terminator of its own list.
bool IsNumberText(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (!std::strchr("-0123456789", text[i]) || text[i] == '\0')
            return false;
    return true;
}

// With inRuleFolder the path is derived from the name and stored in the rule, even if writing then
// fails; otherwise the caller must have set rule.path. The name must be a plain file name so that
// the result stays inside the rule folder.
BOOL WriteRuleFile(ReadingRule& rule, BOOL inRuleFolder)
{
    if (inRuleFolder) {
        if (!isPlainFileName(rule.name))
            return FALSE;
        CreateFolderTree(GetRuleFolder());
        rule.path = GetRuleFolder() + rule.name + ".xml";
    }
    // A relation rule of the same name stays: saving one kind never destroys the other.
    if (GetRuleFileKind(rule.path) == RuleFileKind::Relation)
        return FALSE;
    XmlDocWriter writer;
    XmlElement root, element;
    CreateXmlDocument(writer, root, "Rule");
    AppendChildElement(writer, element, root, "RuleName");
    SetNodeText(element, rule.name);
    int i = 0;
    for (const RuleItem& item : rule.items) {
        XmlElement itemElement;
        // Items are numbered from 1 without gaps, because ReadRuleFile stops at the first missing
        // ItemName number.
        AppendChildElement(writer, itemElement, root, numbered("ItemName%d", ++i));
        // The text is set before any child element is added, as leadingText takes it from the
        // first child alone.
        SetNodeText(itemElement, item.name);
        AppendChildElement(writer, element, itemElement, "ItemOrder");
        SetNodeText(element, numbered("%d", item.order));
        for (int k = 1; k <= kRuleColumnCount; ++k) {
            const RuleColumn& column = item.columns[size_t(k - 1)];
            XmlElement slot;
            AppendChildElement(writer, slot, itemElement, numbered("ColumnIndex%d", k));
            // A header slot keeps its header text, so that it reads back the same.
            if (column.column == kRuleHeaderColumns && !column.headerText.IsEmpty())
                SetNodeText(slot, column.headerText);
            else
                SetNodeText(slot, numbered("%d", column.column));
            for (int j = 1; j <= kRulePairCount; ++j) {
                const ReplacePair& pair = column.pairs[size_t(j - 1)];
                AppendChildElement(writer, element, slot, numbered("PairA-%d", j));
                SetNodeText(element, pair.A);
                AppendChildElement(writer, element, slot, numbered("PairB-%d", j));
                SetNodeText(element, pair.B);
                AppendChildElement(writer, element, slot, numbered("Active-%d", j));
                SetNodeText(element, numbered("%d", pair.active));
            }
            AppendChildElement(writer, element, slot, numbered("Unit%d", k));
            SetNodeText(element, column.unit);
        }
    }
    // The new file replaces the old one only once it is complete.
    return SaveXmlDocument(writer.document, rule.path);
}

// Numbers restart at 0 in file order. m_current is not touched and keeps its last copy until
// SelectRule replaces it.
void CPairWordRuleEx::LoadRules()
{
    m_rules.clear();
    m_nCurrent = 0;
    for (const CString& path : ListRuleFiles(GetRuleFolder()))
        ReadRuleFile(path);
}

// Sorting by bytes makes the rule numbers independent of the order in which the folder lists its
// files. The folder must end in a slash, as names are appended directly.
std::vector<CString> ListRuleFiles(const CString& folder)
{
    std::vector<CString> names = ListFolderFiles(folder);
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.str() < b.str(); });
    std::vector<CString> paths;
    for (const CString& name : names) {
        CString ext = name.Right(4);
        ext.MakeLower();
        if (name.GetLength() > 4 && ext == ".xml")
            paths.push_back(folder + name);
    }
    return paths;
}

// The rule is built aside and enters the map only at the end, so a rejected file leaves no partial
// entry. Its name comes from the file name; the RuleName element merely has to exist.
void CPairWordRuleEx::ReadRuleFile(const char* path)
{
    ReadingRule rule;
    rule.path = path;
    rule.name = ruleNameOfPath(rule.path);
    struct stat st;
    // The size is checked before parsing, so an oversized file is never loaded into memory.
    if (::stat(NativePath(rule.path).c_str(), &st) != 0 || st.st_size > kMaxRuleFileBytes)
        return;
    XmlDocumentPtr document;
    if (!LoadXmlDocument(document, path))
        return;
    const XmlElement root = document->document_element();
    DescendantIndex index(root);
    if (GetNodeName(root) != "Rule" || !index.Find(root, "RuleName"))
        return;
    for (int n = 1;; ++n) {
        const XmlElement itemElement = index.Find(root, numbered("ItemName%d", n));
        if (!itemElement)
            break;
        // Item 257 rejects the whole rule instead of cutting it short.
        if (n > kMaxRuleItems)
            return;
        RuleItem item;
        item.name = leadingText(itemElement);
        const XmlElement order = index.Find(itemElement, "ItemOrder");
        const CString orderText = order ? index.Text(order) : CString();
        item.order = orderText.IsEmpty() ? -1 : leadingNumber(orderText);
        for (int k = 1; k <= kRuleColumnCount; ++k)
            readColumn(index, index.Find(itemElement, numbered("ColumnIndex%d", k)), k, item.columns[size_t(k - 1)]);
        // Once the budget is spent, texts come back empty, so the rule is dropped rather than kept
        // with gaps.
        if (index.Spent())
            return;
        rule.items.push_back(std::move(item));
    }
    // One past the highest key, so no existing entry is hit: after 0, 1 and 4 comes 5.
    const int key = m_rules.empty() ? 0 : m_rules.rbegin()->first + 1;
    m_rules.emplace(key, std::move(rule));
}

// The map is keyed by number, so a name is searched from the lowest key up and the first match
// wins.
std::map<int, ReadingRule>::iterator CPairWordRuleEx::find(const char* name)
{
    return std::find_if(m_rules.begin(), m_rules.end(), [&](const auto& e) { return e.second.name == name; });
}

std::map<int, ReadingRule>::const_iterator CPairWordRuleEx::find(const char* name) const
{
    return std::find_if(m_rules.begin(), m_rules.end(), [&](const auto& e) { return e.second.name == name; });
}

// An unknown name leaves the selection alone and returns the number already current.
int CPairWordRuleEx::SelectRule(const char* name)
{
    const auto it = find(name);
    if (it == m_rules.end())
        return m_nCurrent;
    m_current = it->second;
    m_nCurrent = it->first;
    return m_nCurrent;
}

bool CPairWordRuleEx::GetRule(const char* name, ReadingRule& out) const
{
    const auto it = find(name);
    if (it == m_rules.end())
        return false;
    out = it->second;
    return true;
}

bool CPairWordRuleEx::RuleExists(const char* name) const
{
    return find(name) != m_rules.end();
}

CString CPairWordRuleEx::GetRulePath(const char* name) const
{
    const auto it = find(name);
    return it != m_rules.end() ? it->second.path : CString();
}

CString CPairWordRuleEx::GetRulePathAt(int key) const
{
    const auto it = m_rules.find(key);
    return it != m_rules.end() ? it->second.path : CString();
}

bool CPairWordRuleEx::SaveRule(const char* name)
{
    const auto it = find(name);
    return it != m_rules.end() && WriteRuleFile(it->second, TRUE);
}

// A failing rule does not stop the others; the result is true only if each one was written.
bool CPairWordRuleEx::SaveAllRules()
{
    bool all = true;
    for (auto& [key, rule] : m_rules) {
        if (!WriteRuleFile(rule, TRUE)) {
            std::fprintf(stderr, "%s 出力エラー\r\n", Cp932ToUtf8(rule.name.str()).c_str());
            all = false;
        }
    }
    return all;
}

// Returns the name of the rule to show next. An empty text means that the name is unknown or the
// file could not be removed.
CString CPairWordRuleEx::DeleteRule(const char* name)
{
    const auto it = find(name);
    if (it == m_rules.end())
        return CString();
    // A file that stays keeps its rule, so that nothing is told of a deletion that did not happen.
    if (!DeleteFile(it->second.path) && GetFileAttributes(it->second.path) != INVALID_FILE_ATTRIBUTES)
        return CString();
    // The neighbour's name is copied before the erase. With keys 0, 1 and 2, deleting 1 shows rule
    // 2, and deleting 2 wraps round to rule 0.
    auto next = std::next(it);
    const CString shown = next != m_rules.end() ? next->second.name : m_rules.begin()->second.name;
    m_rules.erase(it);
    return shown;
}
