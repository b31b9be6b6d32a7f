// What this computer knows of the group, in its state file: a file of an
// earlier version opens with its waiting changes, a change announced after
// one was taken up is never cleared with it, and the temporary files noted
// are not the group's to forget.
#include "platform/cloud/SyncState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

TEST(SyncState, AnEarlierStateFileKeepsItsWaitingChanges)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("state.db").toStdString();
    {
        // The tables as the version before numbered no changes.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
                               "CREATE TABLE known(type INTEGER, name TEXT, etag TEXT, hash TEXT, revision INTEGER,"
                               " PRIMARY KEY(type, name));"
                               "CREATE TABLE pending(type INTEGER, name TEXT, op INTEGER, PRIMARY KEY(type, name));"
                               "INSERT INTO pending VALUES(2, 'a.xml', 1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    SyncState state;
    ASSERT_TRUE(state.Open(path));
    EXPECT_EQ(state.PendingOf(2, "a.xml"), PendingOp::Save);
    const long long old = state.PendingSerial(2, "a.xml");

    // Saved again while it was being sent: that save stays.
    state.SetPending(2, "a.xml", PendingOp::Save);
    EXPECT_GT(state.PendingSerial(2, "a.xml"), old);
    state.SettlePending(2, "a.xml", old);
    EXPECT_EQ(state.PendingOf(2, "a.xml"), PendingOp::Save);
    state.SettlePending(2, "a.xml", state.PendingSerial(2, "a.xml"));
    EXPECT_EQ(state.PendingOf(2, "a.xml"), PendingOp::None);

    // The temporary files noted outlive the group's rows.
    state.NoteTemporary("/somewhere/.nimbrel-download-0011223344556677");
    state.Clear();
    SyncState again;
    ASSERT_TRUE(again.Open(path));
    again.SetPending(2, "c.xml", PendingOp::Save);
    EXPECT_GT(again.PendingSerial(2, "c.xml"), 0);
    EXPECT_EQ(again.Temporaries(), std::vector<std::string> {"/somewhere/.nimbrel-download-0011223344556677"});
}
