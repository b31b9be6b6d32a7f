// The outline composition dialog and its db.tdb: the lists and defaults it
// reads, what 追加 and すべて追加 write with each line-break box, moving a
// field, and 標準に設定 read back by crudini.
#include "ThingOutlineTestSupport.h"

#include "DialogTestSupport.h"
#include "propertydata/ThingOutlineStore.h"
#include "propertydata/dlgThingOutlineDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryFile>

namespace {

class Compose : public ThingOutlineTest {
protected:
    // Writes db.tdb in Shift-JIS, the encoding the program reads. Call it before the dialog is
    // made, so that the dialog finds the file.
    void Settings(const char* utf8) { ASSERT_TRUE(WriteBytes(DataPath("物件情報/db.tdb"), Sjis(utf8))); }
    // The two lists belong together by position: the value at an index is that of the name at the
    // same index.
    static void Prepare(dlgThingOutlineDataSet& d)
    {
        d.m_names = {"名称", "交通", "間取り"};
        d.m_values = {"桜ヶ丘ハイツ", "桜ヶ丘駅 徒歩5分", "3LDK"};
    }
    static QComboBox* Box(QWidget& d, int id) { return FindItem<QComboBox>(d, id); }
    static QCheckBox* Check(QWidget& d, int id) { return FindItem<QCheckBox>(d, id); }
    static QString Text(QWidget& d) { return FindItem<QPlainTextEdit>(d, IDC_SET_TEXT)->toPlainText(); }
    static void Click(QWidget& d, int id) { FindItem<QPushButton>(d, id)->click(); }
};

QStringList Entries(QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

} // namespace

TEST_F(Compose, TheSettingsFillTheBoxesAndTheFieldListStartsOnTheFirst)
{
    // In [title] and [join], n is the number of entries and the keys count from 1. In [special], 1
    // and 2 are the title and separator shown at first, 3 is the break after the title and 4 the
    // break between items.
    Settings("[title]\r\nn=2\r\n1=物件概要\r\n2=概要\r\n[join]\r\nn=1\r\n1=【～：～\r\n"
             "[special]\r\n1=特選物件\r\n2=・～ ～\r\n3=1\r\n4=0\r\n");
    dlgThingOutlineDataSet dialog;
    Prepare(dialog);
    RunDialog<dlgThingOutlineDataSet>(dialog, [&](dlgThingOutlineDataSet& d) {
        EXPECT_EQ(Entries(Box(d, IDC_SET_TITLE)), (QStringList {"物件概要", "概要"}));
        EXPECT_EQ(Entries(Box(d, IDC_SET_JOIN)), QStringList {"【～：～"});
        // 特選物件 is not among the listed titles: the default is shown as free text and is not added
        // to the list.
        EXPECT_EQ(Box(d, IDC_SET_TITLE)->currentText(), "特選物件");
        EXPECT_EQ(Box(d, IDC_SET_JOIN)->currentText(), "・～ ～");
        EXPECT_TRUE(Check(d, IDC_SET_TITLE_BREAK)->isChecked());
        EXPECT_FALSE(Check(d, IDC_SET_ITEM_BREAK)->isChecked());
        EXPECT_EQ(FindItem<QListWidget>(d, IDC_SET_FIELDS)->currentRow(), 0);
        EXPECT_FALSE(GetDlgItem(&d, IDC_SET_UP)->isEnabled());
        EXPECT_TRUE(GetDlgItem(&d, IDC_SET_DOWN)->isEnabled());
        EXPECT_FALSE(GetDlgItem(&d, IDC_SET_REMOVE_ALL)->isEnabled()) << "a button without an operation";
    });
}

TEST_F(Compose, AddingWritesTitleAndItemsWithTheChosenBreaks)
{
    // The separator is cut at its ～ marks: the text before the first goes before the name, the
    // text between the two goes between name and value. "【～：～" gives 【名称：桜ヶ丘ハイツ. Without a mark
    // the separator is not used at all. The wave dash U+301C counts as a mark too. The title is
    // written once, so a second 追加 appends just the item, while a second すべて追加 builds the text
    // anew instead of doubling it.
    const struct {
        const char* join;
        bool titleBreak;
        bool itemBreak;
        int button;
        int presses;
        const char* expected;
    } cases[] = {
        {"【～：～", false, false, IDC_SET_ADD, 1, "概要【名称：桜ヶ丘ハイツ"},
        {"【～：～", true, false, IDC_SET_ADD, 1, "概要\n【名称：桜ヶ丘ハイツ"},
        {"【～：～", true, true, IDC_SET_ADD, 2, "概要\n【名称：桜ヶ丘ハイツ\n【名称：桜ヶ丘ハイツ"},
        {"【～：～", false, false, IDC_SET_ADD, 2, "概要【名称：桜ヶ丘ハイツ【名称：桜ヶ丘ハイツ"},
        {"【～：～", false, false, IDC_SET_ADD_ALL, 1, "概要【名称：桜ヶ丘ハイツ【交通：桜ヶ丘駅 徒歩5分【間取り：3LDK"},
        {"【～：～", true, true, IDC_SET_ADD_ALL, 2, "概要\n【名称：桜ヶ丘ハイツ\n【交通：桜ヶ丘駅 徒歩5分\n【間取り：3LDK"},
        // Text after a second ～ is not used; without one nothing goes between.
        {"■～：～後", false, true, IDC_SET_ADD_ALL, 1, "概要■名称：桜ヶ丘ハイツ\n■交通：桜ヶ丘駅 徒歩5分\n■間取り：3LDK"},
        {"■～", false, false, IDC_SET_ADD, 1, "概要■名称桜ヶ丘ハイツ"},
        {"■\u301C：\u301C", false, false, IDC_SET_ADD, 1, "概要■名称：桜ヶ丘ハイツ"},
        {"区切りなし", false, false, IDC_SET_ADD, 1, "概要名称桜ヶ丘ハイツ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.join) + (c.titleBreak ? " title-break" : "") + (c.itemBreak ? " item-break" : ""));
        dlgThingOutlineDataSet dialog;
        Prepare(dialog);
        const int answer = RunDialog<dlgThingOutlineDataSet>(dialog, [&](dlgThingOutlineDataSet& d) {
            Box(d, IDC_SET_TITLE)->setEditText("概要");
            Box(d, IDC_SET_JOIN)->setEditText(QString::fromUtf8(c.join));
            Check(d, IDC_SET_TITLE_BREAK)->setChecked(c.titleBreak);
            Check(d, IDC_SET_ITEM_BREAK)->setChecked(c.itemBreak);
            for (int i = 0; i < c.presses; ++i)
                Click(d, c.button);
            EXPECT_EQ(Text(d), QString::fromUtf8(c.expected));
            Click(d, IDOK);
        });
        EXPECT_EQ(answer, IDOK);
        // The edit holds plain LF, but the result handed to the caller has CR LF.
        EXPECT_EQ(ToQString(dialog.GetResult()), QString::fromUtf8(c.expected).replace("\n", "\r\n"));
    }
}

TEST_F(Compose, MovingAFieldTakesItsValueAlongAndAddUsesTheSelection)
{
    dlgThingOutlineDataSet dialog;
    Prepare(dialog);
    RunDialog<dlgThingOutlineDataSet>(dialog, [&](dlgThingOutlineDataSet& d) {
        auto* fields = FindItem<QListWidget>(d, IDC_SET_FIELDS);
        // Two presses carry 名称 from row 0 to row 2, and the selection moves with it. The button is
        // then grey, so the third click below does nothing and the order must stay.
        Click(d, IDC_SET_DOWN);
        Click(d, IDC_SET_DOWN);
        EXPECT_EQ(fields->currentRow(), 2);
        EXPECT_FALSE(GetDlgItem(&d, IDC_SET_DOWN)->isEnabled());
        Click(d, IDC_SET_DOWN);
        EXPECT_EQ(d.m_names, (QStringList {"交通", "間取り", "名称"}));
        EXPECT_EQ(d.m_values, (QStringList {"桜ヶ丘駅 徒歩5分", "3LDK", "桜ヶ丘ハイツ"}));
        // Row 1 is now 間取り. Moving it up gives 間取り, 交通, 名称.
        fields->setCurrentRow(1);
        Click(d, IDC_SET_UP);
        EXPECT_EQ(fields->item(0)->text(), "間取り");
        EXPECT_FALSE(GetDlgItem(&d, IDC_SET_UP)->isEnabled());
        Click(d, IDC_SET_ADD);
        // すべて追加 replaces what 追加 just wrote, so 間取り appears once in the text and not twice.
        Click(d, IDC_SET_ADD_ALL);
        EXPECT_EQ(Text(d), "間取り3LDK交通桜ヶ丘駅 徒歩5分名称桜ヶ丘ハイツ") << "missing db.tdb: no title or separator";
    });
}

TEST_F(Compose, AMissingFileStartsEmptyAndSetAsDefaultWritesTheSpecialSection)
{
    dlgThingOutlineDataSet dialog;
    RunDialog<dlgThingOutlineDataSet>(dialog, [&](dlgThingOutlineDataSet& d) {
        EXPECT_EQ(Box(d, IDC_SET_TITLE)->count(), 0);
        EXPECT_EQ(Box(d, IDC_SET_JOIN)->currentText(), "");
        EXPECT_FALSE(Check(d, IDC_SET_TITLE_BREAK)->isChecked());
        EXPECT_FALSE(Check(d, IDC_SET_ITEM_BREAK)->isChecked());
        Click(d, IDC_SET_ADD); // no fields: nothing
        EXPECT_EQ(Text(d), "");
        // Far over the limit on purpose: the title takes 12 bytes and the 200 characters take 400,
        // so the stored value has to be cut.
        Box(d, IDC_SET_TITLE)->setEditText("◆物件概要◆" + QString(200, u'長'));
        Box(d, IDC_SET_JOIN)->setEditText("【～】～");
        Check(d, IDC_SET_ITEM_BREAK)->setChecked(true);
        Click(d, IDC_SET_DEFAULT);
    });
    EXPECT_TRUE(messages.isEmpty());
    const QString file = DataPath("物件情報/db.tdb");
    QTemporaryFile utf8;
    ASSERT_TRUE(utf8.open());
    // The file is in CP932, so it is converted first and crudini gets UTF-8. An empty result would
    // mean that the file is missing or could not be converted.
    const QByteArray converted = RunTool("iconv", {"-f", "CP932", "-t", "UTF-8", file});
    ASSERT_FALSE(converted.isEmpty());
    utf8.write(converted);
    // crudini runs as a process of its own and sees just what has left this program's buffer.
    utf8.flush();
    auto get = [&](const char* key) {
        return QString::fromUtf8(RunTool("crudini", {"--get", utf8.fileName(), "special", key})).trimmed();
    };
    // A value keeps at most 256 bytes: 12 + 244 bytes of double-byte characters here.
    EXPECT_EQ(get("1"), "◆物件概要◆" + QString(122, u'長'));
    EXPECT_EQ(get("2"), "【～】～");
    EXPECT_EQ(get("3"), "0");
    EXPECT_EQ(get("4"), "1");

    // The next dialog opens on what was set.
    dlgThingOutlineDataSet again;
    RunDialog<dlgThingOutlineDataSet>(again, [&](dlgThingOutlineDataSet& d) {
        EXPECT_EQ(Box(d, IDC_SET_JOIN)->currentText(), "【～】～");
        EXPECT_TRUE(Check(d, IDC_SET_ITEM_BREAK)->isChecked());
    });
}

TEST_F(Compose, ANewDatabaseComesWithOurTitlesAndSeparators)
{
    std::vector<ThingOutlineRow> rows;
    ThingOutlineStore store;
    // With no database in the folder, Load makes one and puts a db.tdb beside it. The rows are not
    // looked at here; the dialog shows whether the settings arrived.
    ASSERT_TRUE(store.Load(rows));
    dlgThingOutlineDataSet dialog;
    RunDialog<dlgThingOutlineDataSet>(dialog, [&](dlgThingOutlineDataSet& d) {
        EXPECT_GE(Box(d, IDC_SET_TITLE)->count(), 1);
        EXPECT_GE(Box(d, IDC_SET_JOIN)->count(), 1);
        EXPECT_TRUE(Box(d, IDC_SET_JOIN)->currentText().contains(u'～'));
    });
    // A user's own file is never replaced.
    ASSERT_TRUE(WriteBytes(DataPath("物件情報/db.tdb"), "[title]\r\nn=0\r\n"));
    // Load has to make the database again, which is the moment it could also write a new db.tdb.
    // With the old database still there, that step would not be tested.
    QFile::remove(DataPath("物件情報/db.sqlite"));
    ASSERT_TRUE(store.Load(rows));
    EXPECT_EQ(ReadBytes(DataPath("物件情報/db.tdb")), "[title]\r\nn=0\r\n");
}
