#pragma once

// Reading rules: how one record of a property list becomes the text of a
// property outline. Each rule lives in its own XML file, named after the
// rule, in the folder 表示ルール of the common data folder.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <array>
#include <map>
#include <vector>

// One value replacement of a column slot.
struct ReplacePair {
    int active = 0;   // takes part only when 1
    CString A;        // the whole cell text to look for
    CString B;        // what takes its place
    bool operator==(const ReplacePair&) const = default;
};

constexpr int kRulePairCount = 13;
constexpr int kRuleColumnCount = 7;
// Column values besides 0-based columns.
constexpr int kRuleNoColumn = -1;
constexpr int kRuleHeaderColumns = -2;   // every column whose header holds the header text

// One column slot of an item.
struct RuleColumn {
    int column = kRuleNoColumn;
    CString headerText;
    std::array<ReplacePair, kRulePairCount> pairs;
    CString unit;
    void Reset() { *this = RuleColumn(); }
    bool operator==(const RuleColumn&) const = default;
};

// One item of the outline.
struct RuleItem {
    CString name;
    int order = 0;   // kept with the item; -1 when a file gives none
    std::array<RuleColumn, kRuleColumnCount> columns;
    void Reset() { *this = RuleItem(); }
    bool operator==(const RuleItem&) const = default;
};

struct ReadingRule {
    CString path;
    CString name;
    std::vector<RuleItem> items;
    bool operator==(const ReadingRule&) const = default;
};

// The folder of the rule files, with a trailing '/'.
CString GetRuleFolder();
// The paths of the folder's *.xml files (any case) in name order, so that
// every machine lists and keys its rules alike.
std::vector<CString> ListRuleFiles(const CString& folder);

// Reading rules and relation rules share the rule folder; what a path holds
// decides whether a writer may replace it.
enum class RuleFileKind {
    None,       // no file there
    Reading,    // root "Rule"
    Relation,   // root "ReplaceRule"
    Other,      // anything else, unreadable included
};
RuleFileKind GetRuleFileKind(const char* path);

// Writes the rule. inRuleFolder: to its name + ".xml" in the rule folder
// (the rule's path is set to it); else to the rule's path. The old file is
// replaced only by a complete new one. FALSE when it was not saved, also for
// a name that is no plain file name and for a path that holds a relation rule.
BOOL WriteRuleFile(ReadingRule& rule, BOOL inRuleFolder);

// Every byte one of "-0123456789"; an empty text counts.
bool IsNumberText(const CString& text);

// The user's rules by key, in the order they were read.
class CPairWordRuleEx {
public:
    CPairWordRuleEx() = default;
    virtual ~CPairWordRuleEx() = default;

    // Every "*.xml" of the rule folder, in name order.
    void LoadRules();
    // Adds the rule of one file under the next free key; a file that is no
    // rule changes nothing.
    void ReadRuleFile(const char* path);
    // Makes the first rule of that name current; its key, or the current
    // index when there is none.
    int SelectRule(const char* name);
    bool GetRule(const char* name, ReadingRule& out) const;
    bool RuleExists(const char* name) const;
    CString GetRulePath(const char* name) const;
    CString GetRulePathAt(int key) const;
    bool SaveRule(const char* name);
    bool SaveAllRules();
    // Deletes the rule's file and the rule; the name of the rule to show
    // next, or empty when there was no such rule or its file stayed.
    CString DeleteRule(const char* name);

    const std::map<int, ReadingRule>& GetRules() const { return m_rules; }
    std::map<int, ReadingRule>& GetRules() { return m_rules; }
    int GetCurrentIndex() const { return m_nCurrent; }
    const ReadingRule& GetCurrentRule() const { return m_current; }

private:
    std::map<int, ReadingRule>::iterator find(const char* name);
    std::map<int, ReadingRule>::const_iterator find(const char* name) const;

    std::map<int, ReadingRule> m_rules;
    int m_nCurrent = 0;
    ReadingRule m_current;
};
