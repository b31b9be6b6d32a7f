// Relation rules: the file as laid out and read back equal, the rule list
// over a folder shared with the reading rules, and the value replacement.
#include "PropertyDataTestSupport.h"

#include "propertydata/ReadingRule.h"
#include "propertydata/RelationRuleSet.h"

#include <gtest/gtest.h>

namespace {

// Drives RelationRuleSet against real XML files in the 表示ルール folder below m_root. Rules go out
// through WriteFile, xmllint and XPath queries check the file, and a second set reads it back
// through ScanFolder and Select, so that nothing can come from memory. Reading rules are written
// into the same folder to check that the two kinds stay apart. Translate works on items in memory
// alone, so its test does without this fixture.
class RelationRules : public CommonDataFolderTest {
protected:
    // The name carries its extension; an empty one gives the folder itself, which the failing-save
    // test uses to create it.
    QString ruleFile(const QString& name) const { return m_root.filePath("表示ルール/" + name); }
    // ASSERT_TRUE returns from this helper alone, so a failed write is recorded but the calling
    // test carries on.
    void writeFile(const QString& name, const QByteArray& xml) { ASSERT_TRUE(WriteBytes(ruleFile(name), xml)); }
};

QString XPath(const QString& file, const QString& expression)
{
    // Counts come back as text, hence comparisons with "122" and the like. The trimming drops the
    // tool's line end, and also hides outer spaces of a value, so those are covered by the
    // read-back comparison.
    return QString::fromUtf8(RunTool("xmllint", {"--xpath", expression, file})).trimmed();
}

// Every item named, related and with pairs, no two alike.
void FillAll(RelationRuleItems& items)
{
    for (int k = 0; k < kRelationItemCount; ++k) {
        RelationRuleItem& item = items[size_t(k)];
        // The characters <&> have to be escaped by the writer, or xmllint would refuse the file.
        item.name = CStringFromUtf8(QStringLiteral("項目%1 <&>").arg(k).toStdString());
        // Items 0, 7, 14 and so on get -1, the value of an untied item; item 1 gets 4 and item 2
        // gets 8.
        item.column = k % 7 == 0 ? -1 : k * 4;
        for (int j = 0; j < kRelationPairCount; ++j) {
            ReplaceRulePair& pair = item.pairs[size_t(j)];
            pair.A = CStringFromUtf8(QStringLiteral("値%1-%2").arg(k).arg(j).toStdString());
            // Pair 3 keeps an empty B and the others have a space at both ends, so a reader that
            // trims or skips empty texts fails the comparison.
            pair.B = j == 3 ? CString() : CStringFromUtf8(QStringLiteral(" 置換 %1 ").arg(j).toStdString());
            // Neighbouring pairs alternate: item 1 has pair 0 on (1 + 0 is odd) and pair 1 off (1
            // + 1 is even).
            pair.active = (k + j) % 2;
        }
    }
}

} // namespace

TEST_F(RelationRules, AFullRuleIsWrittenInOrderAndReadsBackEqual)
{
    RelationRuleSet set;
    FillAll(set.Items());
    ASSERT_TRUE(set.WriteFile("売買用"_sj));
    const QString path = ruleFile("売買用.xml");
    EXPECT_TRUE(XmllintAccepts(path));
    EXPECT_TRUE(ReadBytes(path).startsWith(QStringLiteral("<ReplaceRule><RuleName>売買用<Rule1>").toUtf8()))
        << "no declaration and no layout";
    // XPath turns a node set into the text of its first node, so this reads the name without the
    // texts of the items nested after it.
    EXPECT_EQ(XPath(path, "string(/ReplaceRule/RuleName/text())"), "売買用");
    EXPECT_EQ(XPath(path, "count(/ReplaceRule/*)"), "1");
    // 61 items with two elements each, RuleN followed by PairItemN, make 122.
    EXPECT_EQ(XPath(path, "count(/ReplaceRule/RuleName/*)"), "122");
    EXPECT_EQ(XPath(path, "name(/ReplaceRule/RuleName/*[1])"), "Rule1");
    EXPECT_EQ(XPath(path, "name(/ReplaceRule/RuleName/*[2])"), "PairItem1");
    EXPECT_EQ(XPath(path, "name(/ReplaceRule/RuleName/*[121])"), "Rule61");
    EXPECT_EQ(XPath(path, "name(/ReplaceRule/RuleName/*[122])"), "PairItem61");
    // Elements count from 1 and the array from 0, so PairItem2 is items[1], whose column is 1 * 4
    // = 4.
    EXPECT_EQ(XPath(path, "string(/ReplaceRule/RuleName/PairItem2/text())"), "4");
    EXPECT_EQ(XPath(path, "name(/ReplaceRule/RuleName/PairItem2/*[1])"), "PairRule2");
    EXPECT_EQ(XPath(path, "count(/ReplaceRule/RuleName/PairItem2/*)"), "1");
    const QString pairs = "/ReplaceRule/RuleName/PairItem2/PairRule2/";
    // Ten pairs with three elements each: A, B and the active flag.
    EXPECT_EQ(XPath(path, "count(" + pairs + "*)"), "30");
    EXPECT_EQ(XPath(path, "name(" + pairs + "*[1])"), "PairA-1");
    EXPECT_EQ(XPath(path, "name(" + pairs + "*[2])"), "PairB-1");
    EXPECT_EQ(XPath(path, "name(" + pairs + "*[3])"), "Active-1");
    EXPECT_EQ(XPath(path, "name(" + pairs + "*[30])"), "Active-10");
    // PairA-2 is pairs[1] of items[1], filled as 値1-1; its flag below is (1 + 1) % 2 = 0.
    EXPECT_EQ(XPath(path, "string(" + pairs + "PairA-2)"), "値1-1");
    EXPECT_EQ(XPath(path, "string(" + pairs + "Active-2)"), "0");

    // A fresh set knows the rule from the folder alone: ScanFolder lists it, and Select then loads
    // its items.
    RelationRuleSet again;
    again.ScanFolder();
    ASSERT_TRUE(again.Exists("売買用"_sj));
    again.Select("売買用"_sj);
    EXPECT_EQ(again.GetCurrentPath(), FromQString(path));
    // Comparing whole items covers the escaped names, the outer spaces and the empty B texts that
    // the XPath checks leave out.
    for (int k = 0; k < kRelationItemCount; ++k)
        EXPECT_EQ(again.Items()[size_t(k)], set.Items()[size_t(k)]) << "item " << k;
}

TEST_F(RelationRules, AnEmptyRuleStillWritesAllItemsAndSavingTwiceListsItOnce)
{
    RelationRuleSet set;
    ASSERT_TRUE(set.WriteFile("空"_sj));
    const QString path = ruleFile("空.xml");
    EXPECT_TRUE(XmllintAccepts(path));
    // not(node()) demands an element without any content, so even white space inside it would
    // lower the count.
    EXPECT_EQ(XPath(path, "count(/ReplaceRule/RuleName/*[starts-with(name(),'Rule')][not(node())])"), "61");
    EXPECT_EQ(XPath(path, "count(/ReplaceRule/RuleName/*[starts-with(name(),'PairItem')][text()='-1'])"), "61");
    EXPECT_EQ(XPath(path, "count(//*[starts-with(name(),'PairRule')])"), "61");
    // 61 items * 10 pairs * 2 texts = 1220 empty elements; the flags below come once a pair, so
    // 610.
    EXPECT_EQ(XPath(path, "count(//*[starts-with(name(),'PairA-') or starts-with(name(),'PairB-')][not(node())])"),
              "1220");
    EXPECT_EQ(XPath(path, "count(//*[starts-with(name(),'Active-')][text()='0'])"), "610");

    // The second save must replace the file's content yet find its entry already in the list.
    set.Items()[0].column = 5;
    ASSERT_TRUE(set.WriteFile("空"_sj));
    std::vector<CString> names;
    set.GetNames(names);
    EXPECT_EQ(names, std::vector<CString>{"空"_sj});
    EXPECT_EQ(XPath(path, "string(/ReplaceRule/RuleName/PairItem1/text())"), "5");
}

TEST_F(RelationRules, EachKindListsOnlyItsOwnFilesAndNeitherWriterReplacesTheOther)
{
    ReadingRule reading;
    reading.name = "共通"_sj;
    reading.items.resize(1);
    reading.items[0].name = "価格"_sj;
    // Both writers put their files into the same folder, so the kind can be told by content alone.
    ASSERT_TRUE(WriteRuleFile(reading, TRUE));
    RelationRuleSet relation;
    relation.Items()[3].column = 2;
    ASSERT_TRUE(relation.WriteFile("関連"_sj));

    RelationRuleSet listed;
    listed.ScanFolder();
    std::vector<CString> names;
    listed.GetNames(names);
    EXPECT_EQ(names, std::vector<CString>{"関連"_sj}) << "the reading rule starts with RuleName too";
    CPairWordRuleEx readingRules;
    readingRules.LoadRules();
    ASSERT_EQ(readingRules.GetRules().size(), 1u);
    EXPECT_EQ(readingRules.GetRules().begin()->second.name, "共通"_sj);

    // Saving either kind under the other's name leaves both files as they were.
    const QByteArray readingBytes = ReadBytes(ruleFile("共通.xml"));
    // Both files are read before the clashing saves, so that a partial write would show as well as
    // a full one.
    const QByteArray relationBytes = ReadBytes(ruleFile("関連.xml"));
    EXPECT_FALSE(listed.WriteFile("共通"_sj));
    EXPECT_FALSE(listed.Exists("共通"_sj)) << "an unsaved rule joins no list";
    ReadingRule clash;
    clash.name = "関連"_sj;
    EXPECT_FALSE(WriteRuleFile(clash, TRUE));
    EXPECT_EQ(ReadBytes(ruleFile("共通.xml")), readingBytes);
    EXPECT_EQ(ReadBytes(ruleFile("関連.xml")), relationBytes);
    EXPECT_EQ(GetRuleFileKind(FromQString(ruleFile("共通.xml"))), RuleFileKind::Reading);
    EXPECT_EQ(GetRuleFileKind(FromQString(ruleFile("関連.xml"))), RuleFileKind::Relation);
    EXPECT_EQ(GetRuleFileKind(FromQString(ruleFile("無い.xml"))), RuleFileKind::None);
}

TEST_F(RelationRules, AFailedOrRefusedSaveAddsNoEntry)
{
    RelationRuleSet set;
    // An empty name and names that would lead out of the folder or into a subfolder are refused
    // before a file appears.
    for (const char* name : {"", "..", "a/b", "../outside"})
        EXPECT_FALSE(set.WriteFile(CString(name))) << name;
    EXPECT_FALSE(QFile::exists(m_root.filePath("outside.xml")));
    // The folder is made beforehand so that the save below can fail on the write itself and not on
    // a missing folder.
    QDir().mkpath(ruleFile(""));
    {
        // Even a rule without content writes 61 items and so needs far more than 64 bytes. The
        // block ends the limit before the checks.
        FileSizeLimit limit(64);
        EXPECT_FALSE(set.WriteFile("大きい"_sj));
    }
    EXPECT_TRUE(set.Files().empty());
    EXPECT_FALSE(QFile::exists(ruleFile("大きい.xml")));
}

TEST_F(RelationRules, TheListPassesOverFilesThatAreNoNamedRelationRule)
{
    // One flaw a file: cut off, no name text, RuleName not the first child, another root, another
    // extension. The last file is good, and its upper-case extension must not matter.
    writeFile("壊れ.xml", "<ReplaceRule><RuleName>x");
    writeFile("無名.xml", "<ReplaceRule><RuleName/></ReplaceRule>");
    writeFile("後.xml", "<ReplaceRule><Other/><RuleName>後</RuleName></ReplaceRule>");
    writeFile("別.xml", "<Something><RuleName>別</RuleName></Something>");
    writeFile("名.txt", "<ReplaceRule><RuleName>名</RuleName></ReplaceRule>");
    writeFile("良.XML", "<ReplaceRule><RuleName>良い名</RuleName></ReplaceRule>");
    RelationRuleSet set;
    set.ScanFolder();
    std::vector<CString> names;
    set.GetNames(names);
    EXPECT_EQ(names, std::vector<CString>{"良い名"_sj}) << "the name is the RuleName text, not the file's";
}

TEST_F(RelationRules, ReadingTakesWhatTheFileNamesAndKeepsTheRest)
{
    RelationRuleSet set;
    // Values set beforehand show which members the file overwrites and which it leaves.
    set.Items()[0].name = "前"_sj;
    set.Items()[0].column = 9;
    set.Items()[1].column = 4;
    set.Items()[2].column = 8;
    set.Items()[2].pairs[0] = {"a", "b", 1};
    set.Items()[2].pairs[1] = {"c", "d", 1};
    // Rule3 stands after PairItem3, so elements are found by their number and not by position. The
    // text 12abc gives 12, and pair numbers 0, 11 and z lie outside the range.
    writeFile("部分.xml", QStringLiteral("<ReplaceRule><RuleName>部分"
                                         "<PairItem2/>"
                                         "<PairItem3>12abc<PairRule3>"
                                         "<PairA-1>x</PairA-1><Active-1>0</Active-1>"
                                         "<PairA-0>zero</PairA-0><PairB-11>eleven</PairB-11><PairA-z>z</PairA-z>"
                                         "<Other>o</Other></PairRule3></PairItem3>"
                                         "<Rule3>所在地1</Rule3>"
                                         "</RuleName></ReplaceRule>")
                                  .toUtf8());
    set.ScanFolder();
    set.Select("部分"_sj);
    const RelationRuleItems& items = set.Items();
    EXPECT_EQ(items[0].name, "前"_sj) << "an item the file does not name stays";
    EXPECT_EQ(items[0].column, 9);
    EXPECT_EQ(items[1].column, -1) << "an empty PairItem relates nothing";
    EXPECT_EQ(items[2].column, 12);
    EXPECT_EQ(items[2].name, "所在地1"_sj);
    // The file names A and the flag of pair 1 but no B, so "b" stays from before.
    EXPECT_EQ(items[2].pairs[0], (ReplaceRulePair{"x", "b", 0}));
    EXPECT_EQ(items[2].pairs[1], (ReplaceRulePair{"c", "d", 1})) << "numbers outside 1 to 10 name no pair";

    // A reading rule and a damaged file change nothing.
    const RelationRuleItems before = set.Items();
    ReadingRule reading;
    reading.name = "読込"_sj;
    reading.items.resize(2);
    ASSERT_TRUE(WriteRuleFile(reading, TRUE));
    // A file of the other kind, one cut off and one that does not exist are read in turn; a partly
    // applied read would show in the comparison.
    set.ReadFile(FromQString(ruleFile("読込.xml")));
    writeFile("壊れ.xml", "<ReplaceRule><RuleName>壊れ<Rule1>x");
    set.ReadFile(FromQString(ruleFile("壊れ.xml")));
    set.ReadFile(FromQString(ruleFile("無い.xml")));
    EXPECT_EQ(set.Items(), before);
}

TEST_F(RelationRules, DeleteTakesTheFileAndTheEntryResetKeepsTheList)
{
    RelationRuleSet set;
    set.Items()[5].column = 3;
    ASSERT_TRUE(set.WriteFile("消す"_sj));
    ASSERT_TRUE(set.WriteFile("残す"_sj));
    set.Select("消す"_sj);
    // Reset empties the items and the current name but must leave both files listed.
    set.Reset();
    EXPECT_EQ(set.Items()[5].column, -1);
    EXPECT_TRUE(set.GetCurrentName().IsEmpty());
    EXPECT_EQ(set.Files().size(), 2u);
    set.Delete("消す"_sj);
    // Deleting a name that is not listed must leave the remaining entry alone.
    set.Delete("無い"_sj);
    EXPECT_FALSE(QFile::exists(ruleFile("消す.xml")));
    EXPECT_TRUE(QFile::exists(ruleFile("残す.xml")));
    std::vector<CString> names;
    set.GetNames(names);
    EXPECT_EQ(names, std::vector<CString>{"残す"_sj});
}

TEST(RelationTranslate, ActivePairsOfEveryItemOfTheNameReplaceAndTheLastMatchWins)
{
    RelationRuleSet set;
    RelationRuleItems& items = set.Items();
    items[0].name = "取引態様"_sj;
    items[0].pairs[0] = {"1", "売主"_sj, 1};
    items[0].pairs[1] = {"2", "代理"_sj, 0};
    items[0].pairs[2] = {"3", "仲介"_sj, 1};
    // Items 0 and 4 share a name. For "3", item 0 gives 仲介, then item 4 overrides it with 媒介; 専任
    // comes second within item 4 and is not reached.
    items[4].name = "取引態様"_sj;
    items[4].pairs[5] = {"3", "媒介"_sj, 1};
    items[4].pairs[6] = {"3", "専任"_sj, 1};
    // This item also has a pair for "1", so a lookup that ignored the item name would give 東京都 for
    // 取引態様.
    items[9].name = "所在地1"_sj;
    items[9].pairs[0] = {"1", "東京都"_sj, 1};
    const struct {
        const char* item;
        const char* value;
        const char* expected;
    } cases[] = {
        {"取引態様", "1", "売主"},
        {"取引態様", "2", "2"},     // its box is off
        {"取引態様", "3", "媒介"},  // a later item wins, its first matching pair
        {"取引態様", "4", "4"},     // no pair has it
        {"取引態様", "", ""},
        {"取引態様", "1 ", "1 "},   // the whole value, as it stands
        {"価格", "1", "1"},         // no item of that name
        {"所在地1", "1", "東京都"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set.Translate(CStringFromUtf8(c.item), CStringFromUtf8(c.value)), CStringFromUtf8(c.expected))
            << c.item << " / " << c.value;
}
