// A reading-rule file as the rule set reads it from the rule folder.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "propertydata/ReadingRule.h"

namespace fuzz {

int ReadingRuleFile(const uint8_t* data, size_t size)
{
    CPairWordRuleEx rules;
    rules.ReadRuleFile(WriteScratch("rule.xml", data, size).c_str());
    if (!rules.GetRules().empty())
        Reached();
    size_t sum = 0;
    for (const auto& [key, rule] : rules.GetRules())
        for (const RuleItem& item : rule.items)
            sum += size_t(item.name.GetLength() + item.columns[0].pairs[0].A.GetLength());
    return sum == size_t(-1);
}

} // namespace fuzz
