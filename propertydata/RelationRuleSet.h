#pragma once

// Relation rules of the first CSV outline import: each of the 61 outline
// items of a relation page tied to one CSV column, with ten value
// replacements per item. A rule is one XML file with the root "ReplaceRule"
// in the rule folder, beside the reading rules.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <array>
#include <vector>

constexpr int kRelationItemCount = 61;
constexpr int kRelationPairCount = 10;

struct ReplaceRulePair {
    CString A;        // the whole value looked for
    CString B;        // the text put in its place
    int active = 0;   // replaces only when set
    bool operator==(const ReplaceRulePair&) const = default;
};

struct RelationRuleItem {
    CString name;      // the item name as the relation page lists it
    int column = -1;   // 0-based CSV column; -1 for none
    std::array<ReplaceRulePair, kRelationPairCount> pairs;
    bool operator==(const RelationRuleItem&) const = default;
};

using RelationRuleItems = std::array<RelationRuleItem, kRelationItemCount>;

struct RelationRuleFile {
    CString path;
    CString name;
};

class RelationRuleSet {
public:
    // The list of every relation-rule file of the rule folder, in name order.
    void ScanFolder();
    // Lists the file when it is a relation rule whose "RuleName" has text.
    void AddRuleFile(const char* path);
    void GetNames(std::vector<CString>& names) const;
    bool Exists(const CString& name) const;
    // Reads the first rule of that name over the items (callers reset first).
    void Select(const CString& name);
    // Reads what the file names into the items; the rest keeps its values.
    void ReadFile(const char* path);
    // Writes all 61 items under the name; the name joins the list only when
    // the file was written. FALSE for a name that is no plain file name, for
    // a reading rule of that name (which stays as it is) and a failed save.
    BOOL WriteFile(const CString& name);
    // Deletes the file of the first rule of that name and its entry.
    void Delete(const CString& name);
    // The value as the active pairs of the items of that name replace it;
    // when several items carry the name the last match wins.
    CString Translate(const CString& itemName, const CString& value) const;
    // Items, current path and name back to empty; the list stays.
    void Reset();

    // The path a rule of that name is written to.
    static CString PathOf(const CString& name);

    RelationRuleItems& Items() { return m_items; }
    const RelationRuleItems& Items() const { return m_items; }
    const std::vector<RelationRuleFile>& Files() const { return m_files; }
    const CString& GetCurrentPath() const { return m_strPath; }
    const CString& GetCurrentName() const { return m_strName; }

private:
    std::vector<RelationRuleFile> m_files;
    RelationRuleItems m_items;
    CString m_strPath;
    CString m_strName;
};
