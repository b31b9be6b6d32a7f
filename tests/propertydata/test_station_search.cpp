// The company wizard's station and postal-code search: LineName.sqlite made
// from the program's table text, the dialog's lists and outputs, and page 1
// taking the outputs back.
#include "PropertyDataTestSupport.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/LineNameDb.h"
#include "propertydata/dlgUserInputLineName.h"
#include "propertydata/dlgUserInputPages.h"
#include "resources/PropertyDataIds.h"
#include "resources/StationSearchIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Gives the entries in list order, so comparing the result with an expected list pins the order
// and the count as well as the texts.
QStringList Entries(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Runs with the base class's data folder under m_root. Every message box is answered with OK and
// kept as "caption|text", so a test can check both the wording and how many boxes appeared, and no
// box waits for a user.
class StationSearchTest : public CommonDataFolderTest {
protected:
    void SetUp() override
    {
        CommonDataFolderTest::SetUp();
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            m_boxes << ToQString(call.caption) + "|" + ToQString(call.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook holds this fixture's pointer. It has to go before the fixture does, or a
        // message box in a later test would write into a destroyed m_boxes.
        SetMessageBoxHook({});
        CommonDataFolderTest::TearDown();
    }

    // Gives the path without creating anything, so a test can check that the file is absent or put
    // its own content there first.
    QString dbPath() const { return m_root.filePath("自社情報/LineName.sqlite"); }

    template <typename W>
    static W* item(QWidget& dialog, unsigned id)
    {
        // A control of another class ends as null just like a missing one, so the check below
        // covers both. It is EXPECT_NE because the ASSERT_ macros need a function that returns
        // void.
        auto* w = qobject_cast<W*>(GetDlgItem(&dialog, int(id)));
        EXPECT_NE(w, nullptr) << "control " << id;
        return w;
    }
    static QComboBox* pref(QWidget& d) { return item<QComboBox>(d, IDC_LN_PREF); }
    static QComboBox* line(QWidget& d) { return item<QComboBox>(d, IDC_LN_LINE); }
    static QComboBox* station(QWidget& d) { return item<QComboBox>(d, IDC_LN_STATION); }
    static QLineEdit* edit(QWidget& d, unsigned id) { return item<QLineEdit>(d, id); }

    // As the user picks an entry: the selection, then the combo's own signal.
    static void choose(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        // A failed ASSERT_ leaves this helper but not the test that called it. The message
        // therefore lists the entries that were there, which explains the failures that follow.
        ASSERT_GE(index, 0) << text.toStdString() << " not in " << Entries(combo).join(',').toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
        // Without this line, code connected to that signal would not run and the dependent lists
        // would stay as they were.
        emit combo->activated(index);
    }
    // Takes the code in its two halves, as the dialog shows them. The click runs the look-up
    // before it returns, so the caller can check the lists on the next line.
    static void lookup(dlgUserInputLineName& d, const QString& upper, const QString& lower)
    {
        edit(d, IDC_LN_ZIP_UPPER)->setText(upper);
        edit(d, IDC_LN_ZIP_LOWER)->setText(lower);
        item<QPushButton>(d, IDC_LN_ZIP_LOOKUP)->click();
    }

    QStringList m_boxes;
};

// The lines of 東京都 in the order they are listed. その他 closes the list and, unlike the others, has
// no stations behind it.
const QStringList kTokyoLines = {"桜ヶ丘電鉄本線", "桜ヶ丘電鉄支線", "北辰急行線", "その他"};
// The stations of 桜ヶ丘電鉄本線, the first of the lines above. A look-up that finds 東京都 selects that
// line and the first station by itself, so these appear without any choice by the user.
const QStringList kMainLineStations = {"桜ヶ丘駅", "桜町駅", "緑ヶ丘公園駅", "桜ヶ丘車庫前駅"};

} // namespace

TEST(StationSearchZip, PassedCodeIsSplitIntoThreeAndFourDigits)
{
    // Full-width digits become plain ones and the dashes go before the digits are counted. The
    // first three form the upper part and up to four more the lower: "123-45678" becomes 12345678,
    // then 123 and 4567, and the 8 is dropped. A short code fills what it can, so "12" gives 12
    // and an empty lower part. Text that starts with another character, such as 〒, gives two empty
    // parts.
    const struct {
        const char* in;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"１２３－４５６７", "123", "4567"},
        {"123-4567", "123", "4567"},
        {"1234567", "123", "4567"},
        // Every dash people type, each removed wherever it stands.
        {"123ー4567", "123", "4567"},
        {"123―4567", "123", "4567"},
        {"123‐45-67", "123", "4567"},
        // Only the leading run of digits counts.
        {"123-4567 桜町", "123", "4567"},
        {"123 4567", "123", ""},
        {"〒123-4567", "", ""},
        {"123-45678", "123", "4567"},
        {"12", "12", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        QString upper, lower;
        dlgUserInputLineName::SplitZip(QString::fromUtf8(c.in), upper, lower);
        EXPECT_EQ(upper, QString::fromUtf8(c.upper)) << c.in;
        EXPECT_EQ(lower, QString::fromUtf8(c.lower)) << c.in;
    }
}

TEST_F(StationSearchTest, OpeningBuildsTheDatabaseThatSqliteReads)
{
    // Without this check a file left in the folder would pass for one that OnInitDialog made.
    ASSERT_FALSE(QFile::exists(dbPath()));
    dlgUserInputLineName d;
    d.m_strZip = "１２３－４５６７"_sj;
    d.OnInitDialog();
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(dbPath()));
    // Nothing of the making is left beside it.
    EXPECT_EQ(QDir(m_root.filePath("自社情報")).entryList(QDir::Files), QStringList{"LineName.sqlite"});

    EXPECT_EQ(edit(d, IDC_LN_ZIP_UPPER)->text(), "123");
    EXPECT_EQ(edit(d, IDC_LN_ZIP_LOWER)->text(), "4567");
    const QStringList prefs = Entries(pref(d));
    // The heading plus 47 prefectures. With the heading at index 0, a prefecture's number is also
    // its index: 東京都 is 13.
    ASSERT_EQ(prefs.size(), 48);
    EXPECT_EQ(prefs.first(), "↓ 選択 ↓");
    EXPECT_EQ(prefs[1], "北海道");
    EXPECT_EQ(prefs[13], "東京都");
    EXPECT_EQ(prefs.last(), "沖縄県");
    EXPECT_EQ(pref(d)->currentIndex(), 0);
    // Passing a code in fills the two edits but does not look it up. Until the button is pressed
    // or a prefecture is chosen, the line and station lists have nothing to offer and stay grey.
    EXPECT_FALSE(line(d)->isEnabled());
    EXPECT_FALSE(station(d)->isEnabled());

    // Starts at -1 so that an exit status that was never set cannot be taken for success.
    int code = -1;
    // The file is read with the sqlite3 command-line tool and not through LineNameDb, so the
    // program's own reader does not vouch for what its writer made.
    const QString schema = QString::fromUtf8(RunTool("sqlite3", {dbPath(), ".schema"}, &code));
    ASSERT_EQ(code, 0);
    for (const char* table : {"CREATE TABLE MT_RAIL_PREF", "CREATE TABLE MT_RAIL_STATION", "CREATE TABLE MT_ZIP_ALL"})
        EXPECT_TRUE(schema.contains(QString::fromUtf8(table))) << table << "\n" << schema.toStdString();
    const QString count =
        QString::fromUtf8(RunTool("sqlite3", {dbPath(), "SELECT count(*) FROM MT_RAIL_PREF WHERE pref_cd BETWEEN 1 AND 47"}));
    EXPECT_EQ(count.trimmed(), "47");
}

TEST_F(StationSearchTest, ChoicesFillTheListsAndOkGivesTheFourTexts)
{
    // One row is one run: a new dialog, the user's actions, the lists as they stand before OK, and
    // the four texts after it.
    struct Step {
        const char* what;
        std::function<void(dlgUserInputLineName&)> act;
        QStringList lines;    // expected line entries afterwards
        QStringList stations; // expected station entries afterwards
        // The code is joined from the two edits with a dash between them even when both are empty,
        // which is why untouched edits give "-".
        bool stationEnabled;
        // OK's outputs; the passed-in values are "入力済み住所", "入力済み路線", "入力済み駅".
        const char* zip;
        const char* address;
        const char* lineOut;
        const char* stationOut;
    };
    // What OK writes depends on the prefecture. While it stands on the heading, address, line and
    // station keep their passed-in values and only the code is rewritten. Once one is chosen, the
    // address is its name followed by both address parts: 埼玉県 + 北辰市星野 + 1-2-3. With empty parts it
    // is the name alone, as for 沖縄県.
    const Step steps[] = {
        {"nothing chosen, empty codes", [](dlgUserInputLineName&) {}, {}, {}, false, "-", "入力済み住所", "入力済み路線",
         "入力済み駅"},
        {"a sample code selects its prefecture and fills the address",
         [](dlgUserInputLineName& d) { lookup(d, "123", "4567"); }, kTokyoLines, kMainLineStations, true, "123-4567",
         "東京都桜ヶ丘市桜町", "桜ヶ丘電鉄本線", "桜ヶ丘駅"},
        {"the last row of a code wins",
         [](dlgUserInputLineName& d) { lookup(d, "123", "4500"); }, kTokyoLines, kMainLineStations, true, "123-4500",
         "東京都桜ヶ丘市桜ヶ丘二丁目", "桜ヶ丘電鉄本線", "桜ヶ丘駅"},
        {"an unknown code changes nothing",
         [](dlgUserInputLineName& d) {
             // Typed in before a look-up that finds nothing. No prefecture gets selected, so OK
             // has to give the passed-in address and not this text.
             edit(d, IDC_LN_ADDRESS1)->setText("手入力");
             lookup(d, "999", "9999");
         },
         {}, {}, false, "999-9999", "入力済み住所", "入力済み路線", "入力済み駅"},
        {"prefecture, line and station picked, the second address part added",
         [](dlgUserInputLineName& d) {
             // The order matters: each choice fills the next list, and choose fails on an entry
             // that is not listed yet.
             choose(pref(d), "埼玉県");
             choose(line(d), "北辰急行線");
             choose(station(d), "星野駅");
             edit(d, IDC_LN_ADDRESS1)->setText("北辰市星野");
             edit(d, IDC_LN_ADDRESS2)->setText("1-2-3");
         },
         {"北辰急行線", "その他"}, {"北辰中央駅", "星見橋駅", "星野駅", "北辰ニュータウン駅"}, true, "-",
         "埼玉県北辰市星野1-2-3", "北辰急行線", "星野駅"},
        {"その他 gives an empty station",
         [](dlgUserInputLineName& d) {
             choose(pref(d), "東京都");
             choose(line(d), "その他");
         },
         kTokyoLines, {}, false, "-", "東京都", "その他", ""},
        {"a prefecture without stations lists only その他",
         [](dlgUserInputLineName& d) { choose(pref(d), "沖縄県"); }, {"その他"}, {}, false, "-", "沖縄県", "その他", ""},
        {"back to ↓ 選択 ↓ empties and greys both lists",
         [](dlgUserInputLineName& d) {
             // Fills the lists first. Going straight to the heading would leave them as empty as
             // they were on opening and prove nothing.
             choose(pref(d), "東京都");
             choose(pref(d), "↓ 選択 ↓");
         },
         {}, {}, false, "-", "入力済み住所", "入力済み路線", "入力済み駅"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        m_boxes.clear();
        dlgUserInputLineName d;
        // These three texts differ from all table data used here, so a value that was kept can be
        // told from one that was written.
        d.m_strAddress = "入力済み住所"_sj;
        d.m_strLine = "入力済み路線"_sj;
        d.m_strStation = "入力済み駅"_sj;
        d.OnInitDialog();
        s.act(d);
        // Read before OK is pressed, while the lists still show the effect of the actions.
        EXPECT_EQ(Entries(line(d)), s.lines);
        EXPECT_EQ(line(d)->isEnabled(), !s.lines.isEmpty());
        EXPECT_EQ(Entries(station(d)), s.stations);
        EXPECT_EQ(station(d)->isEnabled(), s.stationEnabled);
        // The dialog was opened through OnInitDialog and not exec, so there is no modal loop to
        // leave. The button still sets the result that is checked next.
        item<QPushButton>(d, IDOK)->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(ToQString(d.m_strZip), QString::fromUtf8(s.zip));
        EXPECT_EQ(ToQString(d.m_strAddress), QString::fromUtf8(s.address));
        EXPECT_EQ(ToQString(d.m_strLine), QString::fromUtf8(s.lineOut));
        EXPECT_EQ(ToQString(d.m_strStation), QString::fromUtf8(s.stationOut));
        EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
    }
}

TEST_F(StationSearchTest, AnUnreadableDatabaseIsToldOnceAndLeftAlone)
{
    // Plain text that SQLite rejects as a database. It stands for a file of the office's own,
    // which must not be overwritten by a new database.
    const QByteArray junk = "not a database, but the office's own file\n";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* expectInMessage;
        bool untouched; // the file is the junk and stays so
    };
    // The three fail at different points. Junk in the file's place fails when SQLite reads it. A
    // plain file named 自社情報 blocks the folder, so no database can be made. The third is a real
    // database with an unrelated table, and its missing tables are reported rather than added.
    const Case cases[] = {
        {"a file that is no database", [&] { ASSERT_TRUE(WriteBytes(dbPath(), junk)); }, "file is not a database", true},
        {"the folder cannot be made",
         [&] { ASSERT_TRUE(WriteBytes(m_root.filePath("自社情報"), junk)); }, "作成できません", false},
        {"a database without the tables",
         [&] {
             QDir().mkpath(m_root.filePath("自社情報"));
             RunTool("sqlite3", {dbPath(), "CREATE TABLE other(x)"});
             ASSERT_TRUE(QFile::exists(dbPath()));
         },
         "no such table: MT_RAIL_PREF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a bare folder: the second leaves a plain file named 自社情報 exactly where
        // the third has to make a directory.
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
        m_boxes.clear();
        c.prepare();
        dlgUserInputLineName d;
        d.m_strZip = "123-4567"_sj;
        d.OnInitDialog();
        ASSERT_EQ(m_boxes.size(), 1) << m_boxes.join('\n').toStdString();
        EXPECT_TRUE(m_boxes[0].startsWith("自社情報の登録 - 駅名検索|")) << m_boxes[0].toStdString();
        EXPECT_TRUE(m_boxes[0].contains(QString::fromUtf8(c.expectInMessage))) << m_boxes[0].toStdString();
        EXPECT_EQ(Entries(pref(d)), QStringList{"↓ 選択 ↓"});
        // The look-up fails the same way, without a second box.
        lookup(d, "123", "4567");
        EXPECT_EQ(m_boxes.size(), 1);
        EXPECT_EQ(pref(d)->currentIndex(), 0);
        // OK still works without a database. The code comes from the edits, and the address stays
        // empty because none was passed in and no prefecture could be selected.
        item<QPushButton>(d, IDOK)->click();
        EXPECT_EQ(ToQString(d.m_strZip), "123-4567");
        EXPECT_TRUE(d.m_strAddress.IsEmpty());
        if (c.untouched)
            EXPECT_EQ(ReadBytes(dbPath()), junk);
    }
}

// A station file whose table is a view of endless rows would hold the
// dialog: the prefectures read on opening, or the postal codes looked up,
// end in one message within two seconds that names the table, and the
// lists stay empty.
TEST_F(StationSearchTest, TablesOfEndlessRowsEndInAMessage)
{
    // The recursion has no end condition, so reading this to its last row does not finish. As a
    // view it can carry the name and the columns of the table the program expects.
    const QString endless = "AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT ";
    const QString prefView = "CREATE VIEW MT_RAIL_PREF " + endless + "i AS pref_cd, 'p' AS pref_name FROM c;";
    const QString prefTable = "CREATE TABLE MT_RAIL_PREF(pref_cd INTEGER, pref_name TEXT);";
    // Each row carries the very code that is looked up below, so selecting by code does not
    // shorten the result.
    const QString zipView = "CREATE VIEW MT_ZIP_ALL " + endless + "'1234567' AS zip_code, 'p' AS pref, 'c' AS city, "
                                                                   "'t' AS town FROM c;";
    const QString zipTable = "CREATE TABLE MT_ZIP_ALL(zip_code TEXT, pref TEXT, city TEXT, town TEXT);";
    // One of the two is endless and the other a plain empty table, so the message can be traced to
    // the step that met the view. In the second case opening has to pass quietly and the look-up
    // brings the box. In the first, opening brings it and the look-up must not add another.
    const struct {
        const char* what;
        QString schema;
        const char* table;
    } cases[] = {
        {"prefectures, read on opening", prefView + zipTable, "MT_RAIL_PREF"},
        {"postal codes, looked up", prefTable + zipView, "MT_ZIP_ALL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.filePath("自社情報"));
        m_boxes.clear();
        int code = -1;
        RunTool("sqlite3", {dbPath(), c.schema}, &code);
        ASSERT_EQ(code, 0);
        // Taken after the tool has closed the file, so a difference at the end could only come
        // from the dialog.
        const QByteArray before = ReadBytes(dbPath());
        // One clock covers both opening and look-up, so their times together have to stay below
        // the limit.
        QElapsedTimer clock;
        clock.start();
        dlgUserInputLineName d;
        d.OnInitDialog();
        lookup(d, "123", "4567");
        EXPECT_LT(clock.elapsed(), 2000);
        ASSERT_EQ(m_boxes.size(), 1);
        EXPECT_TRUE(m_boxes[0].contains(QStringLiteral("%1 が表ではなくビューです").arg(c.table))) << m_boxes[0].toStdString();
        EXPECT_EQ(Entries(pref(d)), QStringList{"↓ 選択 ↓"});
        EXPECT_EQ(ReadBytes(dbPath()), before);
    }
}

TEST_F(StationSearchTest, AnOfficesOwnDataLoadedWithSqliteIsListed)
{
    // As the README tells an office: the file made once, then its own rows
    // imported from CSV files with a heading row.
    LineNameDb db;
    // Makes the file without a dialog. db stays in scope during the imports, which would fail if
    // it still held a lock on the file.
    ASSERT_TRUE(db.EnsureExists()) << db.LastError().toStdString();
    const QString stations = m_root.filePath("stations.csv");
    const QString zips = m_root.filePath("zips.csv");
    // Importing into an existing table goes by position, so the columns must stand in the table's
    // order. The quoted name contains a comma and must arrive as one field. Prefecture 14 is 神奈川県.
    ASSERT_TRUE(WriteBytes(stations, "station_cd,station_name,line_cd,line_name,pref_cd\r\n"
                                     "7000001,港北口駅,70000,事務所線,14\r\n"
                                     "7000002,\"丘の上,東口駅\",70000,事務所線,14\r\n"));
    // The code starts with zeros and must stay text: as a number it would become 12345 and the
    // look-up of 001 and 2345 would miss it. This file ends its lines with LF and the other with
    // CRLF, so both are covered.
    ASSERT_TRUE(WriteBytes(zips, "zip_code,pref,city,town\n0012345,神奈川県,港北市,丘の上\n"));
    int code = -1;
    RunTool("sqlite3", {dbPath(), ".import --csv --skip 1 " + stations + " MT_RAIL_STATION"}, &code);
    ASSERT_EQ(code, 0);
    RunTool("sqlite3", {dbPath(), ".import --csv --skip 1 " + zips + " MT_ZIP_ALL"}, &code);
    ASSERT_EQ(code, 0);

    dlgUserInputLineName d;
    d.OnInitDialog();
    lookup(d, "001", "2345");
    EXPECT_EQ(pref(d)->currentText(), "神奈川県");
    EXPECT_EQ(edit(d, IDC_LN_ADDRESS1)->text(), "港北市丘の上");
    // The imported line joins みなと臨海線, which the new database already had for this prefecture, and
    // その他 still comes last.
    EXPECT_EQ(Entries(line(d)), (QStringList{"事務所線", "みなと臨海線", "その他"}));
    choose(line(d), "事務所線");
    EXPECT_EQ(Entries(station(d)), (QStringList{"港北口駅", "丘の上,東口駅"}));
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}

TEST_F(StationSearchTest, PageOneTakesTheSearchResultBack)
{
    dlgUserInputPage1 page(nullptr);
    // Not offered to users.
    QPushButton* search = page.Button(IDC_UI_ZIP_SEARCH);
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(search->isEnabled());
    // isHidden tells that the button itself was hidden. isVisible would be false for any control
    // here, since the page is not shown.
    EXPECT_TRUE(search->isHidden());

    // The page is shared by all cases, so the four fields are set again before each one. The 前の
    // texts show afterwards which fields were left alone.
    auto fill = [&page] {
        page.SetText(IDC_UI_ZIP, "１２３－４５６７"_sj);
        page.SetText(IDC_UI_LOCATION, "前の所在地"_sj);
        page.SetText(IDC_UI_LINE, "前の路線"_sj);
        page.SetText(IDC_UI_STATION, "前の駅"_sj);
    };
    auto run = [&](const std::function<void(dlgUserInputLineName&)>& act, int button) {
        // OnZipSearch does not return until the dialog closes, so the actions are queued first and
        // run from the dialog's own event loop. Holding act by reference works because run is
        // still waiting in OnZipSearch at that time.
        QTimer::singleShot(0, [&act, button] {
            auto* d = qobject_cast<dlgUserInputLineName*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "自社情報の登録 - 駅名検索");
            act(*d);
            // Closes the dialog, which lets OnZipSearch go on and take over the results or drop
            // them.
            item<QPushButton>(*d, unsigned(button))->click();
        });
        page.OnZipSearch();
    };
    // OK and Cancel differ even when nothing was chosen: OK turns the full-width code into
    // 123-4567, while Cancel leaves it as typed. The cancelled case looks the code up first, so
    // the dialog holds an address, a line and a station that must not reach the page.
    const struct {
        const char* what;
        std::function<void(dlgUserInputLineName&)> act;
        int button;
        QStringList expected; // 1088, 1090, 1091, 1092
    } cases[] = {
        {"looked up and a station picked",
         [](dlgUserInputLineName& d) {
             // Checked before the look-up: the page's full-width code has to arrive already split
             // into the two edits.
             EXPECT_EQ(edit(d, IDC_LN_ZIP_UPPER)->text(), "123");
             EXPECT_EQ(edit(d, IDC_LN_ZIP_LOWER)->text(), "4567");
             item<QPushButton>(d, IDC_LN_ZIP_LOOKUP)->click();
             choose(station(d), "桜町駅");
         },
         IDOK,
         {"123-4567", "東京都桜ヶ丘市桜町", "桜ヶ丘電鉄本線", "桜町駅"}},
        {"OK without a choice keeps what the page had",
         [](dlgUserInputLineName&) {}, IDOK, {"123-4567", "前の所在地", "前の路線", "前の駅"}},
        {"cancelled",
         [](dlgUserInputLineName& d) { item<QPushButton>(d, IDC_LN_ZIP_LOOKUP)->click(); }, IDCANCEL,
         {"１２３－４５６７", "前の所在地", "前の路線", "前の駅"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill();
        run(c.act, c.button);
        const QStringList got = {ToQString(page.GetText(IDC_UI_ZIP)), ToQString(page.GetText(IDC_UI_LOCATION)),
                                 ToQString(page.GetText(IDC_UI_LINE)), ToQString(page.GetText(IDC_UI_STATION))};
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}
