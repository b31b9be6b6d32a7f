/*
 * Exercises db::Database, db::Statement and db::Transaction against real SQLite files kept in
 * temporary folders. The usual path is to open a handle, build tables with Exec, prepare and bind
 * a statement, step it, then read its columns or its error text. ASSERT guards steps that the rest
 * of a test depends on, while EXPECT lets the test go on and report more. Where rows must have
 * reached the file, a second handle opens the same path and reads them back.
 */
#include "platform/db/RecordSet.h"

#include "platform/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <cstdint>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Two statements run by one Exec. UNIQUE on name is what the failure and rollback tests lean on,
// and qty and big may be NULL.
const char* kSchema = "CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, qty INTEGER, big INTEGER);"
                      "CREATE INDEX item_qty ON item(qty);";

struct OpenCase {
    const char* what;
    db::Database::OpenMode mode;
    const char* fileContent; // nullptr: the file is not there
    const char* inFolder;    // a folder under the temp root, not created
    const char* expectInError;
};

} // namespace

TEST(RecordSet, OpenFailuresNameTheFileAndTheCause)
{
    // The Japanese fragment says that the file does not exist; the English ones are SQLite's own
    // wording.
    const OpenCase cases[] = {
        {"missing, read-only", db::Database::OpenMode::ReadOnly, nullptr, "", "ファイルがありません"},
        {"missing, read-write", db::Database::OpenMode::ReadWrite, nullptr, "", "ファイルがありません"},
        {"not a database", db::Database::OpenMode::ReadOnly, "this is a text file, not a database at all.\n", "",
         "file is not a database"},
        {"not a database, create mode", db::Database::OpenMode::Create,
         "SQLite format 2\nsomething else entirely, long enough to be read as a header page", "",
         "file is not a database"},
        {"folder missing", db::Database::OpenMode::Create, nullptr, "no/such/folder/", "unable to open"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no file left by an earlier row can satisfy or spoil a
        // later one.
        TempDir tmp;
        const QString path = Q(tmp.path(std::string(c.inFolder) + "t.sqlite"));
        if (c.fileContent) {
            // The QFile closes at the end of this block, which flushes the bytes to disk before
            // Open reads them.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.fileContent);
        }
        db::Database d;
        EXPECT_FALSE(d.Open(path, c.mode));
        EXPECT_FALSE(d.IsOpen());
        EXPECT_TRUE(d.LastError().contains(path)) << d.LastError().toStdString();
        EXPECT_TRUE(d.LastError().contains(QString::fromUtf8(c.expectInError))) << d.LastError().toStdString();
        // Nothing was made in place of a missing file by a failed open.
        if (!c.fileContent && c.mode != db::Database::OpenMode::Create) {
            EXPECT_FALSE(QFile::exists(path));
        }
        // Using the closed database reports rather than crashes.
        EXPECT_FALSE(d.Exec("SELECT 1"));
        // Prepare on a closed database still hands back a Statement; it is invalid and carries an
        // error.
        db::Statement st = d.Prepare("SELECT 1");
        EXPECT_FALSE(st.IsValid());
        EXPECT_FALSE(st.Step());
        EXPECT_FALSE(st.Error().isEmpty());
    }
    db::Database d;
    // SQLite takes an empty file name as a request for a private temporary database, so Open has
    // to refuse it itself.
    EXPECT_FALSE(d.Open(QString()));
    EXPECT_FALSE(d.LastError().isEmpty());
}

TEST(RecordSet, RowsRoundTripEveryBoundKindByIndexAndName)
{
    TempDir tmp;
    const QString path = Q(tmp.path("rows.sqlite"));
    {
        // This scope ends the writing handle: the statements, declared after d, are destroyed
        // before it.
        db::Database d;
        ASSERT_TRUE(d.Open(path)) << d.LastError().toStdString();
        ASSERT_TRUE(d.Exec(kSchema)) << d.LastError().toStdString();
        EXPECT_TRUE(d.HasTable("item"));
        EXPECT_FALSE(d.HasTable("nothing"));

        db::Statement ins = d.Prepare("INSERT INTO item(name, qty, big) VALUES(?1, ?2, ?3)");
        ASSERT_TRUE(ins.IsValid()) << ins.Error().toStdString();
        // 2 to the 40th does not fit in 32 bits, so a value narrowed on its way in or out would
        // show.
        const std::int64_t big = std::int64_t(1) << 40;
        // Parameters count from 1, as in SQLite, while the result columns read further down count
        // from 0.
        ins.Bind(1, QStringLiteral("桜ヶ丘駅")).Bind(2, 7).Bind(3, big);
        ASSERT_TRUE(ins.Run()) << ins.Error().toStdString();
        EXPECT_EQ(d.LastInsertId(), 1);
        EXPECT_EQ(d.Changes(), 1);
        // The same statement again with other values, one of them NULL.
        ins.Reset();
        ins.Bind(1, QStringLiteral("second")).BindNull(2).Bind(3, std::int64_t(-5));
        ASSERT_TRUE(ins.Run()) << ins.Error().toStdString();
        EXPECT_EQ(d.LastInsertId(), 2);

        // One Bind fills both uses of :q. The first row matches by 7 < 100 and the second by its
        // NULL, hence two changes.
        db::Statement upd = d.Prepare("UPDATE item SET qty = :q WHERE qty IS NULL OR qty < :q");
        upd.Bind(":q", 100);
        ASSERT_TRUE(upd.Run()) << upd.Error().toStdString();
        EXPECT_EQ(d.Changes(), 2);
    }
    // Read back from a fresh handle: the rows really reached the file.
    db::Database d;
    ASSERT_TRUE(d.Open(path, db::Database::OpenMode::ReadOnly)) << d.LastError().toStdString();
    // The alias checks that lookup goes by the result's column name, and blank gives a column that
    // is NULL in each row.
    db::Statement sel = d.Prepare("SELECT id, name AS Station, qty, big, NULL AS blank FROM item ORDER BY id");
    ASSERT_TRUE(sel.IsValid()) << sel.Error().toStdString();
    EXPECT_EQ(sel.ColumnCount(), 5);
    EXPECT_EQ(sel.ColumnName(1), "Station");
    // Names are matched without regard to case, and an unknown one gives -1.
    EXPECT_EQ(sel.ColumnIndex("station"), 1);
    EXPECT_EQ(sel.ColumnIndex("absent"), -1);
    ASSERT_TRUE(sel.Step());
    EXPECT_EQ(sel.Int(0), 1);
    EXPECT_EQ(sel.Text("Station"), QStringLiteral("桜ヶ丘駅"));
    EXPECT_EQ(sel.Int("qty"), 100);
    EXPECT_EQ(sel.Int64("big"), std::int64_t(1) << 40);
    EXPECT_TRUE(sel.IsNull("blank"));
    EXPECT_TRUE(sel.Text("blank").isNull());
    // Reading a column that does not exist counts as NULL and leaves no error behind, as the empty
    // Error() after the last row confirms.
    EXPECT_TRUE(sel.IsNull("absent"));
    ASSERT_TRUE(sel.Step());
    EXPECT_EQ(sel.Text(1), "second");
    EXPECT_EQ(sel.Int64(3), -5);
    // Step returns false both at the end and on failure; only Error() tells the two apart.
    EXPECT_FALSE(sel.Step());
    EXPECT_TRUE(sel.Error().isEmpty());
    // After the last row nothing stale is read.
    EXPECT_TRUE(sel.Text(1).isNull());
}

TEST(RecordSet, BoundTextIsDataNeverSql)
{
    TempDir tmp;
    db::Database d;
    ASSERT_TRUE(d.Open(Q(tmp.path("inj.sqlite"))));
    ASSERT_TRUE(d.Exec(kSchema));
    // Pasted between quotes in the INSERT, this text would close the literal and drop the table.
    // Bound, it must come back character for character.
    const QString hostile = QStringLiteral("x'); DROP TABLE item; --");
    db::Statement ins = d.Prepare("INSERT INTO item(name) VALUES(?)");
    ins.Bind(1, hostile);
    ASSERT_TRUE(ins.Run()) << ins.Error().toStdString();
    db::Statement sel = d.Prepare("SELECT name FROM item WHERE name = ?");
    sel.Bind(1, hostile);
    ASSERT_TRUE(sel.Step());
    EXPECT_EQ(sel.Text(0), hostile);
    EXPECT_TRUE(d.HasTable("item"));
}

TEST(RecordSet, FailuresCarryTheDatabaseMessage)
{
    TempDir tmp;
    const QString path = Q(tmp.path("err.sqlite"));
    db::Database d;
    ASSERT_TRUE(d.Open(path));
    ASSERT_TRUE(d.Exec(kSchema));

    EXPECT_FALSE(d.Exec("CREATE TABLE item(x)"));
    EXPECT_TRUE(d.LastError().contains("already exists")) << d.LastError().toStdString();

    db::Statement bad = d.Prepare("SELECT nosuch FROM item");
    EXPECT_FALSE(bad.IsValid());
    EXPECT_TRUE(bad.Error().contains("no such column")) << bad.Error().toStdString();
    // A failed Prepare leaves the same message on the statement and on the database.
    EXPECT_EQ(bad.Error(), d.LastError());

    // Only the first of two statements would run: refused instead.
    EXPECT_FALSE(d.Prepare("SELECT 1; DELETE FROM item").IsValid());
    // Trailing blanks and a semicolon are fine.
    EXPECT_TRUE(d.Prepare("SELECT 1;  \n").IsValid());

    db::Statement ins = d.Prepare("INSERT INTO item(name) VALUES(?1)");
    ins.Bind(1, QStringLiteral("dup"));
    ASSERT_TRUE(ins.Run());
    // Reset keeps the bound values, so the next Run inserts "dup" a second time and meets the
    // UNIQUE rule.
    ins.Reset();
    EXPECT_FALSE(ins.Run());
    EXPECT_TRUE(ins.Error().contains("UNIQUE constraint failed")) << ins.Error().toStdString();
    // Reset clears the step's failure; the statement works again.
    ins.Reset();
    EXPECT_TRUE(ins.Error().isEmpty());
    ins.Bind(1, QStringLiteral("other"));
    EXPECT_TRUE(ins.Run()) << ins.Error().toStdString();

    // A bind that missed keeps the statement from running with a gap.
    db::Statement named = d.Prepare("INSERT INTO item(name, qty) VALUES(:n, 1)");
    named.Bind(":wrong", QStringLiteral("z"));
    EXPECT_FALSE(named.Run());
    EXPECT_TRUE(named.Error().contains(":wrong")) << named.Error().toStdString();
    // Reset alone does not make the statement fit to run: :n still has no value, and name is NOT
    // NULL.
    named.Reset();
    EXPECT_FALSE(named.Run());
    db::Statement outOfRange = d.Prepare("SELECT ?1");
    // The statement has a single parameter, so index 2 is out of range.
    outOfRange.Bind(2, 5);
    EXPECT_FALSE(outOfRange.Step());
    EXPECT_TRUE(outOfRange.Error().contains("range")) << outOfRange.Error().toStdString();
    // ClearBindings also forgets the missed bind, so a correct one lets the statement step.
    outOfRange.ClearBindings();
    outOfRange.Bind(1, 5);
    ASSERT_TRUE(outOfRange.Step()) << outOfRange.Error().toStdString();
    EXPECT_EQ(outOfRange.Int(0), 5);

    // A read-only open refuses to write, saying so.
    db::Database ro;
    ASSERT_TRUE(ro.Open(path, db::Database::OpenMode::ReadOnly));
    db::Statement w = ro.Prepare("DELETE FROM item");
    EXPECT_FALSE(w.Run());
    EXPECT_TRUE(w.Error().contains("readonly")) << w.Error().toStdString();
}

TEST(RecordSet, TransactionsCommitOrLeaveNothing)
{
    TempDir tmp;
    const QString path = Q(tmp.path("tx.sqlite"));
    db::Database d;
    ASSERT_TRUE(d.Open(path));
    ASSERT_TRUE(d.Exec(kSchema));
    // A failed query gives -1, so it cannot pass for an empty table.
    auto count = [&d] {
        db::Statement c = d.Prepare("SELECT count(*) FROM item");
        return c.Step() ? c.Int(0) : -1;
    };
    auto insert = [&d](const char* name) {
        db::Statement ins = d.Prepare("INSERT INTO item(name) VALUES(?)");
        ins.Bind(1, name);
        return ins.Run();
    };
    {
        db::Transaction tx(d);
        ASSERT_TRUE(tx.IsActive());
        EXPECT_TRUE(d.InTransaction());
        ASSERT_TRUE(insert("a"));
        ASSERT_TRUE(insert("b"));
        // Scope left without Commit: an early return.
    }
    EXPECT_FALSE(d.InTransaction());
    EXPECT_EQ(count(), 0);
    {
        db::Transaction tx(d);
        // The same names go in again: had the abandoned transaction left its rows, UNIQUE would
        // refuse them.
        ASSERT_TRUE(insert("a"));
        ASSERT_TRUE(insert("b"));
        EXPECT_TRUE(tx.Commit());
        // The first Commit ended the transaction, so a second has nothing to commit and returns
        // false.
        EXPECT_FALSE(tx.Commit());
    }
    EXPECT_EQ(count(), 2);
    // Explicit calls, and a nested BEGIN refused with the database's reason.
    ASSERT_TRUE(d.Begin());
    // SQLite does not nest BEGIN. The refused call leaves the outer transaction open, so the
    // insert and Rollback below still belong to it.
    EXPECT_FALSE(d.Begin());
    EXPECT_TRUE(d.LastError().contains("within a transaction")) << d.LastError().toStdString();
    ASSERT_TRUE(insert("c"));
    ASSERT_TRUE(d.Rollback());
    EXPECT_EQ(count(), 2);

    d.Close();
    db::Database again;
    ASSERT_TRUE(again.Open(path, db::Database::OpenMode::ReadOnly));
    // The inner query sorts the names before they are joined, so the expected text does not depend
    // on storage order. "c" is absent because it was rolled back.
    db::Statement c = again.Prepare("SELECT group_concat(name, ',') FROM (SELECT name FROM item ORDER BY name)");
    ASSERT_TRUE(c.Step());
    EXPECT_EQ(c.Text(0), "a,b");
}

TEST(RecordSet, StatementOutlivingItsDatabaseIsHarmless)
{
    TempDir tmp;
    // Declared outside the block so that it outlives both handles, yet after tmp so that it is
    // finalised before the folder object goes.
    db::Statement st;
    {
        db::Database d;
        ASSERT_TRUE(d.Open(Q(tmp.path("life.sqlite"))));
        st = d.Prepare("SELECT 42");
        // The move takes the connection over and leaves d closed; st, prepared through d, must
        // keep working.
        db::Database moved = std::move(d);
        EXPECT_FALSE(d.IsOpen());
        EXPECT_TRUE(moved.IsOpen());
    }
    // The handle's close waited for the statement; finalising it now is fine.
    EXPECT_TRUE(st.IsValid());
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 42);
}

// A file read under bounds stops at the first one it passes, with a text
// that says which: rows of a table, bytes of its values, and time spent on
// a view of endless rows (sorted, so no row ever comes out) or scanned for
// a row it never holds. Within the bounds every row comes.
TEST(RecordSet, ReadBoundsStopRowsBytesAndTime)
{
    TempDir tmp;
    const QString path = Q(tmp.path("bounded.sqlite"));
    {
        db::Database d;
        ASSERT_TRUE(d.Open(path));
        // Fills t with n from 1 to 50 and 100 characters in each s, 5000 bytes of text in all. The
        // view has no end condition.
        ASSERT_TRUE(d.Exec("CREATE TABLE t(n INTEGER, s TEXT);"
                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 50)"
                           " INSERT INTO t SELECT i, printf('%.*c', 100, 'x') FROM c;"
                           "CREATE VIEW endless AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c)"
                           " SELECT i AS n FROM c;"));
    }
    struct Case {
        const char* what;
        // In order: rows, bytes, milliseconds; 0 leaves that bound off. The first case sits
        // exactly at 50 rows and 5000 bytes, so reaching a bound is allowed and only passing it
        // stops the read.
        db::ReadBounds bounds;
        const char* sql;
        int rows;             // rows seen before the end
        const char* expected; // in the error; nullptr: none
    } const cases[] = {
        {"all rows within the bounds", {50, 5000, 2000}, "SELECT n, s FROM t", 50, nullptr},
        {"more rows than the bound", {10, 0, 0}, "SELECT n, s FROM t", 10, "行が 10 を超えました"},
        {"more bytes than the bound", {0, 1000, 0}, "SELECT n, s FROM t", 10, "1000 バイトを超えました"},
        {"a value longer than the bound", {0, 1000, 0}, "SELECT zeroblob(5000)", 0, "too big"},
        {"endless rows sorted", {0, 0, 300}, "SELECT n FROM endless ORDER BY n DESC", 0, "300 ミリ秒で終わりませんでした"},
        {"endless rows scanned", {0, 0, 300}, "SELECT n FROM endless WHERE n < 0", 0, "300 ミリ秒で終わりませんでした"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh handle for each case, so bounds and errors do not carry over.
        db::Database d;
        ASSERT_TRUE(d.Open(path, db::Database::OpenMode::ReadOnly));
        d.SetReadBounds(c.bounds);
        db::Statement st = d.Prepare(Q(c.sql));
        ASSERT_TRUE(st.IsValid()) << d.LastError().toStdString();
        QElapsedTimer clock;
        clock.start();
        int rows = 0;
        // For the endless queries the first Step never gets a row to return, so the time bound has
        // to break in while SQLite is still working.
        while (st.Step())
            ++rows;
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(rows, c.rows);
        if (c.expected)
            EXPECT_TRUE(st.Error().contains(QString::fromUtf8(c.expected))) << st.Error().toStdString();
        else
            EXPECT_TRUE(st.Error().isEmpty()) << st.Error().toStdString();
    }
}

// What a name stands for in the file: a store refuses a view or a module's
// table in the place of the table it made.
TEST(RecordSet, ObjectKindTellsTablesFromViewsAndTheRest)
{
    TempDir tmp;
    db::Database d;
    ASSERT_TRUE(d.Open(Q(tmp.path("kinds.sqlite"))));
    // The virtual table needs an SQLite with FTS5; without it this Exec fails and the test ends
    // here.
    ASSERT_TRUE(d.Exec("CREATE TABLE plain(x); CREATE VIEW seen AS SELECT 1; CREATE INDEX plain_x ON plain(x);"
                       "CREATE TRIGGER plain_t AFTER INSERT ON plain BEGIN SELECT 1; END;"
                       "CREATE VIRTUAL TABLE words USING fts5(w);"));
    EXPECT_EQ(d.ObjectKind("plain"), "table");
    EXPECT_EQ(d.ObjectKind("PLAIN"), "table");
    EXPECT_EQ(d.ObjectKind("seen"), "view");
    EXPECT_EQ(d.ObjectKind("plain_x"), "index");
    EXPECT_EQ(d.ObjectKind("plain_t"), "trigger");
    // SQLite's schema lists a virtual table with type "table", so that column alone cannot give
    // this answer.
    EXPECT_EQ(d.ObjectKind("words"), "virtual table");
    EXPECT_EQ(d.ObjectKind("missing"), "");
    EXPECT_EQ(db::KindText("view"), "ビュー");
}
