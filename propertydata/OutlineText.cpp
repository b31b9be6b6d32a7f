#include "propertydata/OutlineText.h"

#include "platform/text/Cp932.h"

namespace {

CString cellOf(const std::vector<CString>& record, int column)
{
    return column >= 0 && size_t(column) < record.size() ? record[size_t(column)] : CString();
}

// Only the first active pair whose A is the whole text applies.
CString replaced(const RuleColumn& slot, const CString& value)
{
    for (const ReplacePair& pair : slot.pairs)
        if (pair.active == 1 && pair.A == value)
            return pair.B;
    return value;
}

// The value with the slot's unit after it. A list that writes its units
// into the values ("4280万円") keeps them once: the unit is not put after a
// value that already ends in it.
CString withUnit(const CString& value, const CString& unit)
{
    const int n = value.GetLength(), u = unit.GetLength();
    if (u > 0 && n >= u && value.Right(u) == unit && Cp932CharStart(value.str(), n - u) == n - u)
        return value;
    return value + unit;
}

CString slotValue(const RuleColumn& slot, const PropertyRecordTable& table, const std::vector<CString>& record,
                  bool showEmpty)
{
    if (slot.column >= 0) {
        const CString v = replaced(slot, cellOf(record, slot.column));
        return !v.IsEmpty() || showEmpty ? withUnit(v, slot.unit) : v;
    }
    if (slot.column == kRuleHeaderColumns) {
        // The header texts are always those of the list's first line.
        CString v;
        if (table.empty())
            return v;
        const std::vector<CString>& header = table[0];
        for (size_t j = 0; j < header.size(); ++j) {
            if (header[j].Find(slot.headerText) < 0)
                continue;
            const CString part = replaced(slot, cellOf(record, int(j)));
            if (!part.IsEmpty())
                v += withUnit(part, slot.unit);
        }
        return v;
    }
    return showEmpty ? slot.unit : CString();
}

} // namespace

CString OutlineItemValues(const RuleItem& item, const PropertyRecordTable& table, const std::vector<CString>& record,
                          bool showEmpty)
{
    const CString space = "　"_sj;
    CString line;
    for (const RuleColumn& slot : item.columns) {
        const CString v = slotValue(slot, table, record, showEmpty);
        // An empty value after a non-empty line still takes its space.
        if (line.IsEmpty())
            line = v;
        else
            line += space + v;
    }
    return line;
}

CString OutlineNoRecordMessage()
{
    return "物件情報の取得に失敗しました。"_sj;
}

OutlineResult BuildOutlineText(const ReadingRule& rule, const PropertyRecordTable& table, int listRow,
                               const OutlineOptions& options, CString& text)
{
    if (listRow < 0)
        return OutlineResult::NoSelection;
    const size_t row = size_t(listRow) + (options.firstLineNames ? 1 : 0);
    if (row >= table.size())
        return OutlineResult::NoRecord;
    const std::vector<CString>& record = table[row];
    CString out;
    for (const RuleItem& item : rule.items) {
        const CString line = OutlineItemValues(item, table, record, options.showEmpty);
        if (options.showEmpty || !line.IsEmpty()) {
            out += item.name + line;
            out += options.lineBreak ? "\r\n" : " ";
        }
    }
    text = out;
    return OutlineResult::Text;
}
