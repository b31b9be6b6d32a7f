// The property record dialog over 物件情報/db.sqlite: an empty table, saving,
// duplicating, deleting, moving, the discard questions, a delete the
// database refuses and a database it cannot read.
#include "ThingOutlineTestSupport.h"

#include "DialogTestSupport.h"
#include "platform/db/RecordSet.h"
#include "propertydata/ThingOutlineStore.h"
#include "propertydata/dlgThingOutline.h"
#include "propertydata/dlgThingOutlineDataBase.h"
#include "propertydata/dlgThingOutlineDataSet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QMouseEvent>

namespace {

// Shown both when the dialog opens on an empty table and when the last record is deleted.
const QString kNoData = QStringLiteral("物件データがありません。物件情報を入力してください。");

// A record with the name (field 2) and the station (field 4) set.
OutlineRecord Record(const QString& name, const QString& station = QString())
{
    OutlineRecord r;
    // All fields are appended first, since the assignments below need the elements to exist.
    for (int f = 0; f < kOutlineFieldCount; ++f)
        r << QString();
    r[2] = name;
    r[4] = station;
    return r;
}

// The tests press the dialog's buttons inside the RunDialog handler and look at three places: the
// list, the labels or edit boxes of the current record, and the database. The last is read through
// a store of its own, so a change that is only on screen does not pass as saved.
class RecordDialog : public ThingOutlineTest {
protected:
    void Seed(const QStringList& names)
    {
        std::vector<OutlineRecord> records;
        // The name alone is set, so records are told apart by field 2 in the list as in the store.
        for (const QString& n : names)
            records.push_back(Record(n));
        ThingOutlineStore store;
        ASSERT_TRUE(store.Add(records)) << store.LastError().toStdString();
    }
    QStringList StoredNames()
    {
        std::vector<ThingOutlineRow> rows;
        ThingOutlineStore store;
        // EXPECT, because this function returns a value and ASSERT cannot be used in it.
        EXPECT_TRUE(store.Load(rows)) << store.LastError().toStdString();
        QStringList names;
        for (const ThingOutlineRow& r : rows)
            names << r.values[2];
        return names;
    }
    static QTableWidget* List(QWidget& d) { return FindItem<QTableWidget>(d, IDC_DB_LIST); }
    // The list's column index is the field index, so column 2 is the name, as in values[2] of a
    // stored row.
    static QStringList ListedNames(QWidget& d)
    {
        QStringList names;
        for (int r = 0; r < List(d)->rowCount(); ++r)
            names << List(d)->item(r, 2)->text();
        return names;
    }
    // Each field has two widgets, a label for reading and a line edit for editing. Shown reads the
    // first and Edit gives the second.
    static QString Shown(QWidget& d, int field) { return FindItem<QLabel>(d, kOutlineFields[field].displayId)->text(); }
    static QLineEdit* Edit(QWidget& d, int field) { return FindItem<QLineEdit>(d, kOutlineFields[field].editId); }
    static void Click(QWidget& d, int id) { FindItem<QPushButton>(d, id)->click(); }
    static bool Enabled(QWidget& d, int id) { return GetDlgItem(&d, id)->isEnabled(); }
    // A mouse click on the row's first cell, as the user gives it.
    static void ClickRow(QWidget& d, int row)
    {
        QTableWidget* list = List(d);
        // visualItemRect is in viewport coordinates, so the event goes to the viewport and not to
        // the table itself.
        const QPointF at = list->visualItemRect(list->item(row, 0)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers at once and does not take the event over, so it can live on the
        // stack. Any question the click raises has been answered when this returns.
        QApplication::sendEvent(list->viewport(), &press);
    }
};

} // namespace

TEST_F(RecordDialog, AnEmptyTableOpensOnANewRecordWhoseSaveIsListed)
{
    dlgThingOutlineDataBase dialog;
    RunDialog<dlgThingOutlineDataBase>(dialog, [&](dlgThingOutlineDataBase& d) {
        // The message is already there when the handler starts, so it belongs to opening the
        // dialog and not to a click.
        EXPECT_EQ(messages, QStringList {kNoData});
        EXPECT_TRUE(d.IsEditing());
        EXPECT_TRUE(d.IsNewRecord());
        EXPECT_EQ(d.CurrentRow(), 0);
        // The unsaved record has a row of its own, which is why row 0 is current although the
        // table is empty.
        EXPECT_EQ(List(d)->rowCount(), 1);
        EXPECT_TRUE(Edit(d, 2)->isVisible());
        EXPECT_FALSE(FindItem<QLabel>(d, kOutlineFields[2].displayId)->isVisible());
        // One button with two jobs: during an edit it saves, otherwise it makes the outline from
        // the current record. Its text tells which.
        EXPECT_EQ(FindItem<QPushButton>(d, IDC_DB_CREATE_OR_SAVE)->text(), QStringLiteral("データの変更を反映する"));
        // During an edit every command that would change the current record, or read or write the
        // table, is off.
        for (int id : {IDC_DB_NEW, IDC_DB_EDIT, IDC_DB_DELETE, IDC_DB_DUPLICATE, IDC_DB_IMPORT, IDC_DB_EXPORT, IDC_DB_PREV,
                       IDC_DB_NEXT})
            EXPECT_FALSE(Enabled(d, id)) << id;

        Edit(d, 2)->setText(QStringLiteral("桜ヶ丘ハイツ"));
        Click(d, IDC_DB_CREATE_OR_SAVE);
        EXPECT_FALSE(d.IsEditing());
        EXPECT_EQ(ListedNames(d), QStringList {QStringLiteral("桜ヶ丘ハイツ")});
        EXPECT_EQ(Shown(d, 2), QStringLiteral("桜ヶ丘ハイツ"));
        EXPECT_EQ(FindItem<QPushButton>(d, IDC_DB_CREATE_OR_SAVE)->text(), QStringLiteral("このデータで【物件概要】枠を作成"));
        EXPECT_TRUE(Enabled(d, IDC_DB_NEW));
    });
    // Nothing was seeded here, so the database file comes from the dialog's own work.
    EXPECT_TRUE(QFile::exists(DataPath("物件情報/db.sqlite")));
    EXPECT_EQ(StoredNames(), QStringList {QStringLiteral("桜ヶ丘ハイツ")});
    // Still the one message from opening; saving neither asks nor reports.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(RecordDialog, SavingAddsLastAndEditingUpdatesTheRecordInPlace)
{
    Seed({"一番館", "二番館"});
    dlgThingOutlineDataBase dialog;
    RunDialog<dlgThingOutlineDataBase>(dialog, [&](dlgThingOutlineDataBase& d) {
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(d.CurrentRow(), 0);
        // Row 0 of two: there is nothing before it and one record after it.
        EXPECT_FALSE(Enabled(d, IDC_DB_PREV));
        EXPECT_TRUE(Enabled(d, IDC_DB_NEXT));

        Click(d, IDC_DB_NEW);
        Edit(d, 2)->setText(QStringLiteral("三番館"));
        Click(d, IDC_DB_CREATE_OR_SAVE);
        EXPECT_EQ(ListedNames(d), (QStringList {"一番館", "二番館", "三番館"}));
        EXPECT_EQ(d.CurrentRow(), 0) << "the list is read again and row 0 is current";
        EXPECT_EQ(Shown(d, 2), QStringLiteral("一番館"));

        Click(d, IDC_DB_NEXT);
        Click(d, IDC_DB_EDIT);
        EXPECT_TRUE(d.IsEditing());
        EXPECT_FALSE(d.IsNewRecord());
        Edit(d, 2)->setText(QStringLiteral("二番館 改"));
        Click(d, IDC_DB_CREATE_OR_SAVE);
        EXPECT_EQ(ListedNames(d), (QStringList {"一番館", "二番館 改", "三番館"}));
        // A saved edit keeps its row current, unlike a new record, after which the list goes back
        // to row 0.
        EXPECT_EQ(d.CurrentRow(), 1);
        EXPECT_EQ(Shown(d, 2), QStringLiteral("二番館 改"));
    });
    EXPECT_EQ(StoredNames(), (QStringList {"一番館", "二番館 改", "三番館"}));
}

TEST_F(RecordDialog, DuplicateDeleteAndTheArrowsMoveTheCurrentRecord)
{
    Seed({"A", "B", "C"});
    dlgThingOutlineDataBase dialog;
    RunDialog<dlgThingOutlineDataBase>(dialog, [&](dlgThingOutlineDataBase& d) {
        Click(d, IDC_DB_NEXT);
        EXPECT_EQ(d.CurrentRow(), 1);
        EXPECT_EQ(Shown(d, 2), "B");
        // From row 1 to row 2, the last of three, where the button for the next record goes off.
        Click(d, IDC_DB_NEXT);
        EXPECT_FALSE(Enabled(d, IDC_DB_NEXT)) << "on the last row";
        Click(d, IDC_DB_PREV);
        EXPECT_EQ(Shown(d, 2), "B");

        Click(d, IDC_DB_DUPLICATE);
        // The copy goes to the end and not beside its source, and as after saving a new record row
        // 0 is current.
        EXPECT_EQ(ListedNames(d), (QStringList {"A", "B", "C", "B"}));
        EXPECT_EQ(d.CurrentRow(), 0);

        // Deleting the last row makes the new last row current.
        ClickRow(d, 3);
        EXPECT_EQ(d.CurrentRow(), 3);
        Click(d, IDC_DB_DELETE);
        // Both B records have the same name, so the order matters: the copy at row 3 is gone and
        // the one at row 1 remains.
        EXPECT_EQ(ListedNames(d), (QStringList {"A", "B", "C"}));
        EXPECT_EQ(d.CurrentRow(), 2);
        EXPECT_EQ(Shown(d, 2), "C");
        // Any other row gives its place to the next one.
        ClickRow(d, 0);
        Click(d, IDC_DB_DELETE);
        EXPECT_EQ(d.CurrentRow(), 0);
        EXPECT_EQ(Shown(d, 2), "B");
        // B and C are left, so these two deletes empty the table. The dialog then behaves as if
        // opened on an empty one: the message and a new record.
        Click(d, IDC_DB_DELETE);
        Click(d, IDC_DB_DELETE);
        EXPECT_EQ(messages, QStringList {kNoData}) << "no question before a delete";
        EXPECT_TRUE(d.IsNewRecord());
        // The one row is the unsaved new record; the store itself is empty, as the check after the
        // dialog shows.
        EXPECT_EQ(List(d)->rowCount(), 1);
    });
    EXPECT_TRUE(StoredNames().isEmpty());
}

TEST_F(RecordDialog, TheDiscardQuestionsKeepOrDropTheEdit)
{
    // An edit starts on row 1 and a new record on the row after the last, so a click on row 0
    // always leaves the record being edited. No keeps the edit and the row. Yes drops it: a click
    // then lands on row 0, a cancel on row 1. With a single record, dropping a new one brings a
    // second message and closes the dialog.
    const struct {
        const char* what;
        QStringList records;
        bool newRecord;
        bool byCancel; // else a click on row 0
        int answer;
        QStringList asked;
        bool stillEditing;
        bool closed;
        // An unsaved new record is listed with an empty name: the typed text stays in the edit box
        // until it is saved.
        QStringList listed;
        int current;
    } cases[] = {
        {"edit, click, no", {"A", "B"}, false, false, IDNO, {"編集中の内容を破棄しますか"}, true, false, {"A", "B"}, 1},
        {"edit, click, yes", {"A", "B"}, false, false, IDYES, {"編集中の内容を破棄しますか"}, false, false, {"A", "B"}, 0},
        {"new, click, no", {"A", "B"}, true, false, IDNO, {"作成中の内容を破棄しますか"}, true, false, {"A", "B", ""}, 2},
        {"new, click, yes", {"A", "B"}, true, false, IDYES, {"作成中の内容を破棄しますか"}, false, false, {"A", "B"}, 0},
        {"new beside one, click, yes", {"A"}, true, false, IDYES,
         {"作成中の内容を破棄しますか", "物件データの作成を終了します"}, false, true, {"A"}, 0},
        {"edit, cancel, no", {"A", "B"}, false, true, IDNO, {"編集内容を破棄しますか"}, true, false, {"A", "B"}, 1},
        {"edit, cancel, yes", {"A", "B"}, false, true, IDYES, {"編集内容を破棄しますか"}, false, false, {"A", "B"}, 1},
        {"new, cancel, yes", {"A", "B"}, true, true, IDYES, {"編集内容を破棄しますか"}, false, false, {"A", "B"}, 1},
        {"new beside one, cancel, yes", {"A"}, true, true, IDYES,
         {"編集内容を破棄しますか", "物件データの作成を終了します"}, false, true, {"A"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own database and an empty message log, so nothing carries over
        // from the case before.
        QFile::remove(DataPath("物件情報/db.sqlite"));
        Seed(c.records);
        messages.clear();
        dlgThingOutlineDataBase dialog;
        bool closed = false;
        RunDialog<dlgThingOutlineDataBase>(dialog, [&](dlgThingOutlineDataBase& d) {
            if (c.newRecord) {
                Click(d, IDC_DB_NEW);
            } else {
                ClickRow(d, 1);
                Click(d, IDC_DB_EDIT);
            }
            Edit(d, 2)->setText(QStringLiteral("changed"));
            // Queued just before the action that asks, so the question raised by that action is
            // the one to take it.
            answers = {c.answer};
            if (c.byCancel)
                Click(d, IDCANCEL);
            else
                ClickRow(d, 0);
            // Read right after the click, while the handler still runs, to tell a dialog that
            // closed by itself from one closed later.
            closed = !d.isVisible();
            EXPECT_EQ(d.IsEditing(), c.stillEditing);
            EXPECT_EQ(ListedNames(d), c.listed);
            EXPECT_EQ(d.CurrentRow(), c.current);
            // A dialog that closed has no current edit to compare, so this holds for open ones
            // that left edit mode. The box must show the stored value again and not "changed".
            if (!closed && !c.stillEditing)
                EXPECT_EQ(Edit(d, 2)->text(), Shown(d, 2)) << "the edit is dropped";
            if (c.stillEditing)
                EXPECT_EQ(Edit(d, 2)->text(), QStringLiteral("changed"));
        });
        EXPECT_EQ(messages, c.asked);
        EXPECT_EQ(closed, c.closed);
        // Whatever the answer, the store must hold just the seeded names, for no case presses the
        // save button.
        EXPECT_EQ(StoredNames(), c.records) << "nothing is saved";
    }
}

TEST_F(RecordDialog, ADeleteTheDatabaseRefusesKeepsTheRowAndSaysWhy)
{
    Seed({"A", "B"});
    {
        db::Database database;
        ASSERT_TRUE(database.Open(DataPath("物件情報/db.sqlite"), db::Database::OpenMode::ReadWrite));
        ASSERT_TRUE(database.Exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON THING_OUTLINE "
                                                 "BEGIN SELECT RAISE(ABORT, 'records are kept'); END")));
    }
    dlgThingOutlineDataBase dialog;
    RunDialog<dlgThingOutlineDataBase>(dialog, [&](dlgThingOutlineDataBase& d) {
        Click(d, IDC_DB_DELETE);
        // The refused row must still be listed and current; the list may not run ahead of the
        // database.
        EXPECT_EQ(ListedNames(d), (QStringList {"A", "B"}));
        EXPECT_EQ(d.CurrentRow(), 0);
    });
    // ASSERT, since the message is indexed on the next line.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("records are kept")) << messages[0].toStdString();
    EXPECT_EQ(StoredNames(), (QStringList {"A", "B"}));
}

TEST_F(RecordDialog, ADatabaseItCannotReadGivesOneMessageAndAnEmptyList)
{
    const QByteArray junk("this is not a database, but the user's own file\n");
    ASSERT_TRUE(WriteBytes(DataPath("物件情報/db.sqlite"), junk));
    dlgThingOutlineDataBase dialog;
    RunDialog<dlgThingOutlineDataBase>(dialog, [&](dlgThingOutlineDataBase& d) {
        // Not the same as an empty table: there is no new record, no row and no current record, so
        // the user is not led to type into a store that cannot be read.
        EXPECT_EQ(List(d)->rowCount(), 0);
        EXPECT_EQ(d.CurrentRow(), -1);
        EXPECT_FALSE(d.IsEditing());
        // With no current row each of the three commands gives its own message and does nothing
        // else: one message from opening and three from the clicks make four.
        Click(d, IDC_DB_EDIT);
        Click(d, IDC_DB_DELETE);
        Click(d, IDC_DB_DUPLICATE);
    });
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("物件データベース"))) << messages[0].toStdString();
    EXPECT_EQ(messages.mid(1), (QStringList {"編集対象を選択してください。", "削除対象を選択してください。",
                                             "複製対象を選択してください。"}));
    EXPECT_EQ(ReadBytes(DataPath("物件情報/db.sqlite")), junk) << "the file is left alone";
}

TEST_F(RecordDialog, TheStartChoiceHandsBackTheComposedOutline)
{
    ThingOutlineStore store;
    ASSERT_TRUE(store.Add({Record(QStringLiteral("桜ヶ丘ハイツ"), QStringLiteral("桜ヶ丘駅 徒歩5分"))}));
    // Entry 1 becomes the first line of the outline. Entry 2 is the pattern of a field's line: the
    // first ～ gives way to the field's name and the second to its value, so 名称 gives 【名称】桜ヶ丘ハイツ.
    ASSERT_TRUE(WriteBytes(DataPath("物件情報/db.tdb"), Sjis("[special]\r\n1=概要\r\n2=【～】～\r\n3=1\r\n4=1\r\n")));
    QStringList offered;
    // The handlers are nested in the order the dialogs open, each set before the click that needs
    // it: the start choice opens the record dialog, whose button opens the field choice.
    OnNextModal<dlgThingOutlineDataBase>([&](dlgThingOutlineDataBase& d) {
        OnNextModal<dlgThingOutlineDataSet>([&](dlgThingOutlineDataSet& s) {
            auto* fields = FindItem<QListWidget>(s, IDC_SET_FIELDS);
            // The offered fields are noted before the button that adds them all is pressed, so the
            // list is seen as it was first filled.
            for (int i = 0; i < fields->count(); ++i)
                offered << fields->item(i)->text();
            FindItem<QPushButton>(s, IDC_SET_ADD_ALL)->click();
            FindItem<QPushButton>(s, IDOK)->click();
        });
        // The dialog is not in an edit here, so the button makes the outline instead of saving.
        Click(d, IDC_DB_CREATE_OR_SAVE);
    });
    dlgThingOutline dialog;
    const int answer = RunDialog<dlgThingOutline>(dialog, [](dlgThingOutline& d) {
        FindItem<QPushButton>(d, IDC_OUTLINE_BY_DATABASE)->click();
    });
    // The OK of the innermost dialog closes the record dialog and the start choice as well.
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(offered, (QStringList {"名称", "交通"})) << "only filled fields, never No";
    EXPECT_EQ(ToQString(dialog.GetResult()), QStringLiteral("概要\r\n【名称】桜ヶ丘ハイツ\r\n【交通】桜ヶ丘駅 徒歩5分"));
}

// A store that would hold the dialog: THING_OUTLINE a view of endless rows
// or a module's table in place of the table we make, or a table of more
// records than an office keeps. Each ends in one message within two
// seconds, saying what was wrong; the list stays empty, the file as it was.
TEST_F(RecordDialog, AStoreThatWouldHoldTheDialogEndsInAMessage)
{
    // Column definitions and values for the third case. NULL for an INTEGER PRIMARY KEY lets
    // SQLite number the rows, and with a column for each field the table is wrong in its size
    // alone.
    QStringList columns{"ID INTEGER PRIMARY KEY"}, values{"NULL"};
    for (const OutlineField& f : kOutlineFields)
        columns << QStringLiteral("\"%1\" TEXT").arg(QString::fromUtf8(f.name)), values << "'x'";
    // The first recursion has no end condition, so reading the view to its end would never return.
    // The third stops at i = 10001, one row past the limit of 10000 that the message names.
    const struct {
        const char* what;
        QString schema;
        // Used as a regular expression, so the bar in the third case allows either of two
        // messages.
        const char* expected; // a pattern
    } cases[] = {
        {"a view of endless rows",
         "CREATE VIEW THING_OUTLINE AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) "
         "SELECT i AS ID FROM c",
         "THING_OUTLINE が表ではなくビューです"},
        {"a module's table", "CREATE VIRTUAL TABLE THING_OUTLINE USING fts5(No)", "THING_OUTLINE が表ではなく仮想表です"},
        {"more records than an office keeps",
         QStringLiteral("CREATE TABLE THING_OUTLINE (%1); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                        "WHERE i < 10001) INSERT INTO THING_OUTLINE SELECT %2 FROM c")
             .arg(columns.join(','), values.join(',')),
         // A loaded machine running the sanitizer build may reach the time
         // bound first.
         "行が 10000 を超えました|1500 ミリ秒で終わりませんでした"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = DataPath("物件情報/db.sqlite");
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            // Opening creates the file that was just removed. The braces close it again, so the
            // bytes taken below are those of a finished database.
            db::Database database;
            ASSERT_TRUE(database.Open(path));
            ASSERT_TRUE(database.Exec(c.schema)) << database.LastError().toStdString();
        }
        const QByteArray before = ReadBytes(path);
        messages.clear();
        // Started before the dialog is constructed, so the time counts wherever the dialog does
        // its loading.
        QElapsedTimer clock;
        clock.start();
        dlgThingOutlineDataBase dialog;
        RunDialog<dlgThingOutlineDataBase>(dialog, [&](dlgThingOutlineDataBase& d) {
            EXPECT_EQ(List(d)->rowCount(), 0);
            // No current row and no new record, just as with a file that is not a database.
            EXPECT_EQ(d.CurrentRow(), -1);
        });
        EXPECT_LT(clock.elapsed(), 2000);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QRegularExpression(QString::fromUtf8(c.expected)))) << messages[0].toStdString();
        // Turning the store down must not write to it either, not even to add the table it
        // expected.
        EXPECT_EQ(ReadBytes(path), before);
    }
}
