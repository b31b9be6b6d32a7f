// Reading rules: the rule file as laid out, read back equal, and the rule
// set over the rule folder.
#include "PropertyDataTestSupport.h"

#include "propertydata/ReadingRule.h"

#include <gtest/gtest.h>

namespace {

// The rule that rule_golden.xml holds, used for writing, reading back and importing. A change here
// needs the same change in that file.
ReadingRule GoldenRule()
{
    ReadingRule rule;
    rule.name = "テスト"_sj;
    RuleItem price;
    price.name = "価格"_sj;
    price.columns[0].column = 3;
    // A pair holds its active flag, the text to search for and the replacement, in this order.
    price.columns[0].pairs[0] = {1, "0", "応相談"_sj};
    price.columns[0].unit = "万円"_sj;
    price.columns[1].column = kRuleHeaderColumns;
    price.columns[1].headerText = "土地面積"_sj;
    price.columns[1].unit = "㎡"_sj;
    RuleItem place;
    // The ampersand makes the writer escape the name in the XML.
    place.name = "所在地&駅"_sj;
    place.order = 5;
    place.columns[0].column = 1;
    // An inactive pair behind an unused one; both its place and its texts must survive the round
    // trip.
    place.columns[0].pairs[1] = {0, "x", "y"};
    // The last slot reads by header but names no text, and has to read back the same way.
    place.columns[6].column = kRuleHeaderColumns;
    rule.items = {price, place};
    return rule;
}

class ReadingRuleTest : public CommonDataFolderTest {
protected:
    QString ruleFile(const QString& name) const { return m_root.filePath("表示ルール/" + name); }
    void writeRule(const QString& name, const QByteArray& xml) { ASSERT_TRUE(WriteBytes(ruleFile(name), xml)); }
};

// A node that does not exist gives an empty string, so the comparison fails instead of the helper.
QString XPath(const QString& file, const QString& expression)
{
    return QString::fromUtf8(RunTool("xmllint", {"--xpath", expression, file})).trimmed();
}

} // namespace

TEST_F(ReadingRuleTest, ARuleIsWrittenAsLaidOutAndReadsBackEqual)
{
    ReadingRule rule = GoldenRule();
    // With TRUE the path is formed from the rule folder and the rule's name and stored in the
    // rule, as the next checks show.
    ASSERT_TRUE(WriteRuleFile(rule, TRUE));
    const QString path = ruleFile("テスト.xml");
    EXPECT_EQ(rule.path, FromQString(path));
    EXPECT_EQ(ReadBytes(path), ReadBytes(BRINKELT_TEST_DATA_DIR "/rule_golden.xml"));
    EXPECT_TRUE(XmllintAccepts(path));
    // XPath counts from 1. RuleName comes first, so ItemName2 is the third child of the rule;
    // ItemOrder comes first in an item, so ColumnIndex7 is its eighth.
    EXPECT_EQ(XPath(path, "name(/Rule/*[1])"), "RuleName");
    EXPECT_EQ(XPath(path, "name(/Rule/*[3])"), "ItemName2");
    EXPECT_EQ(XPath(path, "name(/Rule/ItemName1/*[1])"), "ItemOrder");
    EXPECT_EQ(XPath(path, "name(/Rule/ItemName1/*[8])"), "ColumnIndex7");
    // This slot has no pair set, yet Active-1 is there and 39 elements come before its unit:
    // unused pairs are written too.
    EXPECT_EQ(XPath(path, "name(/Rule/ItemName1/ColumnIndex2/*[3])"), "Active-1");
    EXPECT_EQ(XPath(path, "name(/Rule/ItemName1/ColumnIndex2/*[40])"), "Unit2");
    // The header text is the element's own text, in the place where other slots have their column
    // number.
    EXPECT_EQ(XPath(path, "string(/Rule/ItemName1/ColumnIndex2/text())"), "土地面積");

    CPairWordRuleEx set;
    set.LoadRules();
    ReadingRule back;
    ASSERT_TRUE(set.GetRule("テスト"_sj, back));
    EXPECT_TRUE(back == rule);
}

TEST_F(ReadingRuleTest, TheRuleSetReadsItsFolderInNameOrderAndToleratesGaps)
{
    // Written before a.xml, so the order of the names below cannot come from the order of writing.
    writeRule("b.xml", "<Rule><RuleName>other name</RuleName></Rule>");
    writeRule("a.xml",
              "<Rule><RuleName>a</RuleName>"
              "<ItemName1>one<ColumnIndex1>2<Unit1>u</Unit1><Active-1>1x</Active-1></ColumnIndex1>"
              "<ColumnIndex2>x\n\ty</ColumnIndex2><ColumnIndex3/><ColumnIndex4>-</ColumnIndex4>"
              "<ColumnIndex5>1-2</ColumnIndex5></ItemName1>"
              "<ItemName2><ItemOrder>7</ItemOrder></ItemName2>"
              "<ItemName4>four</ItemName4></Rule>");
    // The extension is matched without regard to case, so this file is read.
    writeRule("c.XML", "<Rule><RuleName>c</RuleName><ItemName1>x<ItemOrder></ItemOrder></ItemName1></Rule>");
    // Three refusals follow, for a wrong root element, a missing RuleName and XML that is not well
    // formed; g.txt then fails by its extension.
    writeRule("d.xml", "<Other><RuleName>d</RuleName></Other>");
    writeRule("e.xml", "<Rule><Name>e</Name></Rule>");
    writeRule("f.xml", "<Rule><RuleName>f</Rule>");
    writeRule("g.txt", "<Rule><RuleName>g</RuleName></Rule>");

    CPairWordRuleEx set;
    set.LoadRules();
    std::vector<CString> names;
    for (const auto& [key, rule] : set.GetRules())
        names.push_back(rule.name);
    EXPECT_EQ(names, (std::vector<CString>{"a", "b", "c"})) << "refused files are skipped, the file name is the name";
    EXPECT_EQ(set.GetRulePathAt(1), FromQString(ruleFile("b.xml")));

    ReadingRule a;
    ASSERT_TRUE(set.GetRule("a", a));
    ASSERT_EQ(a.items.size(), 2u) << "the gap at 3 ends the list";
    const RuleItem& one = a.items[0];
    EXPECT_EQ(one.name, "one");
    EXPECT_EQ(one.order, -1) << "no ItemOrder";
    const struct {
        int slot, column;
        // The texts 2, "-" and 1-2 pass as numbers and read as 2, 0 and 1. The text with a line
        // break and a tab is no number, so it becomes a header text without that white space. The
        // empty element and the absent sixth slot both give -1.
        const char* header;
    } expected[] = {{0, 2, ""}, {1, -2, "xy"}, {2, -1, ""}, {3, 0, ""}, {4, 1, ""}, {5, -1, ""}};
    for (const auto& s : expected) {
        EXPECT_EQ(one.columns[size_t(s.slot)].column, s.column) << s.slot;
        EXPECT_EQ(one.columns[size_t(s.slot)].headerText, s.header) << s.slot;
    }
    EXPECT_EQ(one.columns[0].unit, "u");
    // The file has "1x" here; the leading digit is enough.
    EXPECT_EQ(one.columns[0].pairs[0].active, 1);
    EXPECT_EQ(a.items[1].name, "") << "an item without a name does not take its order's text";
    EXPECT_EQ(a.items[1].order, 7);
    ReadingRule c;
    ASSERT_TRUE(set.GetRule("c", c));
    EXPECT_EQ(c.items[0].order, -1) << "an empty ItemOrder";
}

TEST_F(ReadingRuleTest, SelectingSavingAndDeletingRules)
{
    for (const char* name : {"r1", "r2", "r3"}) {
        ReadingRule rule;
        rule.name = name;
        ASSERT_TRUE(WriteRuleFile(rule, TRUE));
    }
    CPairWordRuleEx set;
    set.LoadRules();
    EXPECT_EQ(set.GetCurrentIndex(), 0);
    EXPECT_EQ(set.SelectRule("r2"), 1);
    EXPECT_EQ(set.GetCurrentRule().name, "r2");
    // An unknown name leaves the selection where it was.
    EXPECT_EQ(set.SelectRule("none"), 1);
    EXPECT_TRUE(set.RuleExists("r3"));
    EXPECT_EQ(set.GetRulePath("none"), "");

    // DeleteRule returns the name of the following rule, going round from the last to the first,
    // and an empty name if nothing was deleted. Each step works on what the one before has left.
    const struct {
        const char* deleted;
        const char* next;
        std::vector<CString> left;
    } steps[] = {
        {"r3", "r1", {"r1", "r2"}},   // the last rule names the first
        {"none", "", {"r1", "r2"}},
        {"r1", "r2", {"r2"}},
        {"r2", "r2", {}},             // the only rule names itself
    };
    for (const auto& s : steps) {
        EXPECT_EQ(set.DeleteRule(s.deleted), s.next) << s.deleted;
        std::vector<CString> left;
        for (const auto& [key, rule] : set.GetRules())
            left.push_back(rule.name);
        EXPECT_EQ(left, s.left) << s.deleted;
        // Deleting a rule removes its file too, not just the entry in the set.
        EXPECT_FALSE(QFileInfo::exists(ruleFile(QString(s.deleted) + ".xml"))) << s.deleted;
    }

    ReadingRule again;
    again.name = "again";
    ASSERT_TRUE(WriteRuleFile(again, TRUE));
    set.LoadRules();
    // Reading the file again adds a second entry of the same name. The deletion takes one entry
    // and the file, and the missing file adds nothing, so one entry is left before the last read.
    set.ReadRuleFile(FromQString(ruleFile("again.xml")));
    set.DeleteRule("again");
    set.ReadRuleFile(FromQString(ruleFile("missing.xml")));
    // The deletion above removed the file, so it is written anew for the last read.
    ASSERT_TRUE(WriteRuleFile(again, TRUE));
    set.ReadRuleFile(FromQString(ruleFile("again.xml")));
    ASSERT_EQ(set.GetRules().size(), 2u);
    // Keys 0 and 1 were given out before, so the new rule gets 2. The number of rules, 1 at that
    // moment, would not do as a key, since it may still be in use.
    EXPECT_EQ(set.GetRules().rbegin()->first, 2) << "a rule read after a deletion takes a key nobody holds";
    EXPECT_TRUE(set.SaveAllRules());
    EXPECT_TRUE(set.SaveRule("again"));
    EXPECT_FALSE(set.SaveRule("none"));
}

TEST_F(ReadingRuleTest, AFailedSaveKeepsTheOldRuleAndNamesStayInTheFolder)
{
    ReadingRule rule = GoldenRule();
    ASSERT_TRUE(WriteRuleFile(rule, TRUE));
    const QByteArray old = ReadBytes(ruleFile("テスト.xml"));
    // One more item makes the new file larger than the old one, so a limit of the old size stops
    // the write before its end.
    rule.items.push_back(RuleItem());
    {
        // The limit lasts until the end of this block, so the later writes are not affected.
        FileSizeLimit full(old.size());
        EXPECT_FALSE(WriteRuleFile(rule, TRUE));
    }
    EXPECT_EQ(ReadBytes(ruleFile("テスト.xml")), old);
    // No partly written file may stay behind in the folder, where the next load could find it.
    EXPECT_EQ(QDir(m_root.filePath("表示ルール")).entryList(QDir::Files), QStringList{"テスト.xml"});

    // Separators of both kinds, the parent folder and the empty name are refused, because with
    // TRUE the name becomes part of the path.
    for (const char* name : {"../escape", "a/b", "a\\b", "..", ""}) {
        ReadingRule bad;
        bad.name = name;
        EXPECT_FALSE(WriteRuleFile(bad, TRUE)) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath("escape.xml")));

    // An export goes to the path the caller set.
    ReadingRule exported = GoldenRule();
    exported.path = FromQString(m_root.filePath("export.xml"));
    ASSERT_TRUE(WriteRuleFile(exported, FALSE));
    // The export has the same bytes as the rule saved in the folder; the flag changes the place
    // alone.
    EXPECT_EQ(ReadBytes(m_root.filePath("export.xml")), old);
}

TEST(IsNumberText, DigitsAndMinusSignsOnly)
{
    // The test is on characters, not on value: an empty text and "1-2" pass, while a plus sign, a
    // space, a point or a full-width digit does not.
    const struct {
        const char* text;
        bool number;
    } cases[] = {{"", true}, {"12", true}, {"-3", true}, {"-", true}, {"1-2", true}, {"+1", false},
                 {" 1", false}, {"1.5", false}, {"１", false}, {"a", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNumberText(CStringFromUtf8(c.text)), c.number) << c.text;
}

// A rule file from elsewhere, in UTF-8 with or without a byte-order mark or
// in code page 932 under its declaration, imports as the same rule.
TEST_F(ReadingRuleTest, ARuleFileImportsTheSameInUtf8AndCodePage932)
{
    const QByteArray utf8 = ReadBytes(BRINKELT_TEST_DATA_DIR "/rule_golden.xml");
    const QByteArray forms[] = {
        utf8,
        QByteArray("\xEF\xBB\xBF") + utf8,
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + Sjis(utf8.constData()),
    };
    int n = 0;
    for (const QByteArray& bytes : forms) {
        SCOPED_TRACE(n);
        const QString path = m_root.filePath(QString("import%1.xml").arg(n++));
        ASSERT_TRUE(WriteBytes(path, bytes));
        // A new set for each form, so exactly one rule is expected each time.
        CPairWordRuleEx imported;
        imported.ReadRuleFile(FromQString(path));
        ASSERT_EQ(imported.GetRules().size(), 1u);
        const ReadingRule& rule = imported.GetRules().begin()->second;
        // Compares the items alone, because a rule takes its name from the file, here import0 to
        // import2.
        EXPECT_TRUE(rule.items == GoldenRule().items);
        ASSERT_FALSE(rule.items.empty());
        EXPECT_EQ(rule.items[0].name, "価格"_sj);
    }
}
