#include "propertydata/ReadingRule.h"

#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/xml/XmlDocument.h"
#include "propertydata/PropertyDataRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

CString numbered(const char* format, int n)
{
    CString s;
    s.Format(format, n);
    return s;
}

// The usual reading of a leading, optionally signed decimal number.
int leadingNumber(const CString& text)
{
    return std::atoi(text.GetString());
}

// The text an element starts with: its first child when that is text.
CString leadingText(XmlNode element)
{
    const XmlNode first = element.first_child();
    if (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)
        return GetNodeText(first);
    return CString();
}

CString elementText(XmlNode parent, const CString& tag)
{
    const XmlElement e = FindDescendantElement(parent, tag);
    return e ? GetNodeText(e) : CString();
}

// A rule name that names a file of the rule folder and nothing else.
bool isPlainFileName(const CString& name)
{
    return !name.IsEmpty() && name != "." && name != ".." && name.Find('/') < 0 && name.Find('\\') < 0;
}

CString ruleNameOfPath(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    CString name = path.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    return name;
}

void readColumn(XmlElement slot, int k, RuleColumn& column)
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
        column.headerText.Remove('\n');
        column.headerText.Remove('\t');
    }
    for (int j = 1; j <= kRulePairCount; ++j) {
        ReplacePair& pair = column.pairs[size_t(j - 1)];
        pair.A = elementText(slot, numbered("PairA-%d", j));
        pair.B = elementText(slot, numbered("PairB-%d", j));
        pair.active = leadingNumber(elementText(slot, numbered("Active-%d", j)));
    }
    column.unit = elementText(slot, numbered("Unit%d", k));
}

} // namespace

CString GetRuleFolder()
{
    return GetCommonDataFolder() + "表示ルール/"_sj;
}

bool IsNumberText(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (!std::strchr("-0123456789", text[i]) || text[i] == '\0')
            return false;
    return true;
}

BOOL WriteRuleFile(ReadingRule& rule, BOOL inRuleFolder)
{
    if (inRuleFolder) {
        if (!isPlainFileName(rule.name))
            return FALSE;
        CreateFolderTree(GetRuleFolder());
        rule.path = GetRuleFolder() + rule.name + ".xml";
    }
    XmlDocWriter writer;
    XmlElement root, element;
    CreateXmlDocument(writer, root, "Rule");
    AppendChildElement(writer, element, root, "RuleName");
    SetNodeText(element, rule.name);
    int i = 0;
    for (const RuleItem& item : rule.items) {
        XmlElement itemElement;
        AppendChildElement(writer, itemElement, root, numbered("ItemName%d", ++i));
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

void CPairWordRuleEx::LoadRules()
{
    m_rules.clear();
    m_nCurrent = 0;
    const CString folder = GetRuleFolder();
    std::vector<CString> names = ListFolderFiles(folder);
    // Name order, so that keys come out the same on every machine.
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.str() < b.str(); });
    for (const CString& name : names) {
        CString ext = name.Right(4);
        ext.MakeLower();
        if (name.GetLength() > 4 && ext == ".xml")
            ReadRuleFile(folder + name);
    }
}

void CPairWordRuleEx::ReadRuleFile(const char* path)
{
    ReadingRule rule;
    rule.path = path;
    rule.name = ruleNameOfPath(rule.path);
    XmlDocumentPtr document;
    if (!LoadXmlDocument(document, path))
        return;
    const XmlElement root = document->document_element();
    if (GetNodeName(root) != "Rule" || !FindDescendantElement(root, "RuleName"))
        return;
    for (int n = 1;; ++n) {
        const XmlElement itemElement = FindDescendantElement(root, numbered("ItemName%d", n));
        if (!itemElement)
            break;
        RuleItem item;
        item.name = leadingText(itemElement);
        const XmlElement order = FindDescendantElement(itemElement, "ItemOrder");
        const CString orderText = order ? GetNodeText(order) : CString();
        item.order = orderText.IsEmpty() ? -1 : leadingNumber(orderText);
        for (int k = 1; k <= kRuleColumnCount; ++k)
            readColumn(FindDescendantElement(itemElement, numbered("ColumnIndex%d", k)), k,
                       item.columns[size_t(k - 1)]);
        rule.items.push_back(std::move(item));
    }
    const int key = m_rules.empty() ? 0 : m_rules.rbegin()->first + 1;
    m_rules.emplace(key, std::move(rule));
}

std::map<int, ReadingRule>::iterator CPairWordRuleEx::find(const char* name)
{
    return std::find_if(m_rules.begin(), m_rules.end(), [&](const auto& e) { return e.second.name == name; });
}

std::map<int, ReadingRule>::const_iterator CPairWordRuleEx::find(const char* name) const
{
    return std::find_if(m_rules.begin(), m_rules.end(), [&](const auto& e) { return e.second.name == name; });
}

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

CString CPairWordRuleEx::DeleteRule(const char* name)
{
    const auto it = find(name);
    if (it == m_rules.end())
        return CString();
    // A file that stays keeps its rule, so that nothing is told of a deletion that did not happen.
    if (!DeleteFile(it->second.path) && GetFileAttributes(it->second.path) != INVALID_FILE_ATTRIBUTES)
        return CString();
    auto next = std::next(it);
    const CString shown = next != m_rules.end() ? next->second.name : m_rules.begin()->second.name;
    m_rules.erase(it);
    return shown;
}
