// The property-outline text as one table: units, items without value with
// and without the option, the first active pair only, a header-text slot
// over the list's first line, and the first-line-holds-names option.
#include "PropertyDataTestSupport.h"

#include "platform/text/Cp932.h"

#include "propertydata/OutlineText.h"

#include <gtest/gtest.h>

namespace {

const char* const kSpace = "　";

CString S(const char* utf8)
{
    return CStringFromUtf8(utf8);
}

std::vector<CString> Row(std::initializer_list<const char*> cells)
{
    std::vector<CString> row;
    for (const char* c : cells)
        row.push_back(S(c));
    return row;
}

// Fills the column slots from the first one on, in list order. Slots past the list keep their
// default state. k is not checked, so the list must not hold more entries than an item has slots.
RuleItem Item(const char* name, std::initializer_list<std::pair<int, const char*>> units)
{
    RuleItem item;
    item.name = S(name);
    size_t k = 0;
    for (const auto& [column, unit] : units) {
        item.columns[k].column = column;
        item.columns[k].unit = S(unit);
        ++k;
    }
    return item;
}

// One full-width space stands between neighbouring slots, filled or not, so the seven slots of an
// item give six. A value in slot 0 alone is followed by six; values in slots 0 and 2 get two
// between them and four after.
std::string Spaces(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += kSpace;
    return s;
}

} // namespace

TEST(OutlineText, OneTableOfRulesRecordsAndOptions)
{
    // Both 最寄駅 and 駅徒歩 contain 駅, so one header slot picks up two columns. The last record already
    // carries 万円 and 駅 in its cells, for the cases about doubled units.
    const PropertyRecordTable table = {
        Row({"種別", "名称", "価格", "設備", "最寄駅", "駅徒歩"}),
        Row({"戸建", "A邸", "3500", "1", "港南台", "8分"}),
        Row({"土地", "B地", "", "10", "", "15分"}),
        Row({"戸建", "表", "3500万円", "", "港南台駅", "8"}),
    };
    const RuleItem price = Item("◆価格／", {{2, "万円"}});
    RuleItem kit = Item("◆設備／", {{3, "式"}});
    // All three pairs search for "1", but this one is switched off, so a cell of "1" becomes 有
    // through the second and the third has no effect. The cell "10" keeps its text, as the search
    // must equal the whole cell.
    kit.columns[0].pairs[0] = {0, "1", S("無効")};
    kit.columns[0].pairs[1] = {1, "1", S("有")};
    kit.columns[0].pairs[2] = {1, "1", S("二番目")};
    const RuleItem two = Item("◆名称／", {{1, ""}, {-1, "x"}, {0, ""}});
    RuleItem station = Item("◆駅／", {});
    station.columns[0].column = kRuleHeaderColumns;
    station.columns[0].headerText = S("駅");
    station.columns[0].unit = S("★");
    RuleItem stationUnits = station;
    // In the last record 港南台駅 already ends in this unit and 8 does not, so one slot meets both
    // outcomes.
    stationUnits.columns[0].unit = S("駅");
    // 表 ends in the byte of a backslash: a unit "\" is no part of it.
    const RuleItem name = Item("◆名称／", {{1, "\\"}});

    const struct {
        const char* name;
        std::vector<RuleItem> items;
        // Counts records from zero: with names in row 0, list row 1 is table row 2; without names
        // it is table row 1.
        int listRow;
        // In order, the flags say that row 0 holds names, that an item ends in a line break
        // instead of one space, and that an item without value is still written.
        OutlineOptions options;
        std::string expected;
    } cases[] = {
        {"unit after a value, six spaces, line break", {price}, 0, {true, true, false},
         "◆価格／3500万円" + Spaces(6) + "\r\n"},
        {"one space instead of the break", {price}, 0, {true, false, false}, "◆価格／3500万円" + Spaces(6) + " "},
        {"empty value left out", {price}, 1, {true, true, false}, ""},
        {"empty value shown with its unit", {price}, 1, {true, true, true}, "◆価格／万円" + Spaces(6) + "\r\n"},
        {"first active pair only", {kit}, 0, {true, true, false}, "◆設備／有式" + Spaces(6) + "\r\n"},
        {"a cell that is no whole match stays", {kit}, 1, {true, true, false}, "◆設備／10式" + Spaces(6) + "\r\n"},
        {"two values around a slot without column", {two}, 0, {true, true, false},
         "◆名称／A邸" + Spaces(2) + "戸建" + Spaces(4) + "\r\n"},
        {"the slot without column shows its unit with the option", {two}, 0, {true, true, true},
         "◆名称／A邸" + Spaces(1) + "x" + Spaces(1) + "戸建" + Spaces(4) + "\r\n"},
        {"header slot joins every column naming it", {station}, 0, {true, true, false},
         "◆駅／港南台★8分★" + Spaces(6) + "\r\n"},
        {"empty cells of a header slot get no unit", {station}, 1, {true, true, false},
         "◆駅／15分★" + Spaces(6) + "\r\n"},
        {"header slot reads row 0 even when it is a record", {station}, 1, {false, true, false},
         "◆駅／港南台★8分★" + Spaces(6) + "\r\n"},
        {"without names list row 0 is table row 0", {price}, 0, {false, true, false},
         "◆価格／価格万円" + Spaces(6) + "\r\n"},
        {"a value that ends in its unit keeps it once", {price}, 2, {true, true, false},
         "◆価格／3500万円" + Spaces(6) + "\r\n"},
        {"so does each cell of a header slot", {stationUnits}, 2, {true, true, false},
         "◆駅／港南台駅8駅" + Spaces(6) + "\r\n"},
        {"a unit that matches only the trail byte is added", {name}, 2, {true, true, false},
         "◆名称／表\\" + Spaces(6) + "\r\n"},
        {"items in list order", {price, kit}, 0, {true, false, false},
         "◆価格／3500万円" + Spaces(6) + " ◆設備／有式" + Spaces(6) + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingRule rule;
        rule.items = c.items;
        // Old content must be replaced, not appended to, even where the expected text is empty.
        CString text = "old";
        ASSERT_EQ(BuildOutlineText(rule, table, c.listRow, c.options, text), OutlineResult::Text);
        EXPECT_EQ(Cp932ToUtf8(text.str()), c.expected);
    }
}

TEST(OutlineText, NoRowAndAMissingRecordAreToldApart)
{
    ReadingRule rule;
    rule.items = {Item("◆価格／", {{0, "円"}})};
    const PropertyRecordTable table = {Row({"価格"}), Row({"1"})};
    CString text = "kept";
    EXPECT_EQ(BuildOutlineText(rule, table, -1, {}, text), OutlineResult::NoSelection);
    // With names in row 0, list row 1 means table row 2, and this table ends at row 1.
    EXPECT_EQ(BuildOutlineText(rule, table, 1, {true, true, false}, text), OutlineResult::NoRecord);
    // Neither refusal may touch the caller's text.
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(BuildOutlineText(rule, {}, 0, {false, true, false}, text), OutlineResult::NoRecord);
    // A rule column past the end of the record reads as an empty cell.
    rule.items = {Item("◆x／", {{40, "円"}})};
    // The unit stands alone because the third flag asks for items without value; with it off the
    // item would be left out.
    ASSERT_EQ(BuildOutlineText(rule, table, 0, {true, true, true}, text), OutlineResult::Text);
    EXPECT_EQ(Cp932ToUtf8(text.str()), "◆x／円" + Spaces(6) + "\r\n");
}
