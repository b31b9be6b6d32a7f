// Two computers of one group synchronise through a real Apache WebDAV
// server set up by the office's kit.
#include "ComputerFixture.h"

#include <algorithm>

namespace {

const char* const kGroup = "office-7@a#b";
const char* const kPassword = "pass-word#1";
const char* const kRules = "%E8%A1%A8%E7%A4%BA%E3%83%AB%E3%83%BC%E3%83%AB";
const char* const kPlans = "%E9%96%93%E5%8F%96%E3%82%8A%E5%9B%B3";

class GroupSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.AddGroup(kGroup, kPassword));
        ASSERT_TRUE(m_server.Start());
        m_a = std::make_unique<Computer>("a", m_server.url());
        m_b = std::make_unique<Computer>("b", m_server.url());
        // The administrator made the account; the program registers the group.
        ASSERT_EQ(m_a->sync().AddGroup(CStringW::FromUtf8(kGroup), CStringW::FromUtf8(kPassword), CStringW(u"a@example.jp")), S_OK);
        ASSERT_EQ(m_a->sink().Next(), S_OK);
        ASSERT_EQ(m_a->Login(kGroup, kPassword), S_OK);
        ASSERT_EQ(m_b->Login(kGroup, kPassword), S_OK);
    }

    // Whether the server's copy, fetched by curl, equals the local file (cmp).
    bool sameOnServer(const char* folder, const std::string& file, const std::string& local)
    {
        const QString copy = QString::fromStdString(BrinkeltDataRoot().str() + "/server-copy");
        QFile::remove(copy);
        const std::string url = m_server.url() + "/office-7%40a%23b/" + folder + "/" + file;
        if (RunProgram("curl", {"-s", "-f", "-u", QString(kGroup) + ":" + kPassword, "-g", "-o", copy,
                                QString::fromStdString(url)})
            != 0)
            return false;
        return RunProgram("cmp", {copy, QString::fromStdString(local)}) == 0;
    }

    FreshComputerRoot m_root;
    DavServer m_server;
    std::unique_ptr<Computer> m_a;
    std::unique_ptr<Computer> m_b;
};

TEST_F(GroupSync, RuleAndPlanTravelFromOneComputerToTheOther)
{
    const std::string rule = "<rule>南町</rule>\n";
    std::string plan(300000, '\0');
    for (size_t i = 0; i < plan.size(); ++i)
        plan[i] = char(i * 131 % 251);
    m_a->Save(2, "南町.xml", rule);
    m_a->Save(1, "間取りA", plan);
    std::vector<FileResult> files;
    ASSERT_EQ(m_a->Synchronize(2, &files), S_OK);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].state, SYNC_STATE_SENT);
    ASSERT_EQ(m_a->Synchronize(1), S_OK);

    EXPECT_TRUE(sameOnServer(kRules, "%E5%8D%97%E7%94%BA.xml", m_a->path(2, "南町.xml")));
    EXPECT_TRUE(sameOnServer(kPlans, "%E9%96%93%E5%8F%96%E3%82%8AA.rpz", m_a->path(1, "間取りA")));

    ASSERT_EQ(m_b->Synchronize(2, &files), S_OK);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "南町.xml");
    EXPECT_EQ(files[0].state, SYNC_STATE_FETCHED);
    EXPECT_EQ(m_b->Synchronize(1), S_OK);
    EXPECT_EQ(m_b->Read(2, "南町.xml"), rule);
    EXPECT_EQ(m_b->Read(1, "間取りA"), plan);
    // Nothing new the second time.
    EXPECT_EQ(m_b->Synchronize(2), S_FALSE);
    EXPECT_EQ(m_a->Synchronize(2), S_FALSE);
}

// An edit that never reached the component (made while nimbrel was
// stopped, a lost message): an unchanged server copy receives it, a change
// or a delete by the group meets it as a conflict; it is never lost.
TEST_F(GroupSync, AnEditTheComponentWasNotToldOfIsNeverLost)
{
    enum class Group { Nothing, Changes, Deletes };
    const struct {
        const char* name;
        Group group;
        int state;
        HRESULT result;
        int conflict;
    } cases[] = {
        {"quiet1.xml", Group::Nothing, SYNC_STATE_SENT, S_OK, SYNC_CONFLICT_NONE},
        {"quiet2.xml", Group::Changes, SYNC_STATE_UNCHANGED, SYNC_E_CONFLICT, SYNC_CONFLICT_KEEP_LOCAL_COPY},
        {"quiet3.xml", Group::Deletes, SYNC_STATE_UNCHANGED, SYNC_E_CONFLICT, SYNC_CONFLICT_COMMIT},
    };
    for (const auto& c : cases) {
        m_a->Save(2, c.name, "first");
        ASSERT_EQ(m_a->Synchronize(2), S_OK);
        ASSERT_EQ(m_b->Synchronize(2), S_OK);
        if (c.group == Group::Changes)
            m_a->Save(2, c.name, "changed by the group");
        if (c.group == Group::Deletes)
            m_a->Delete(2, c.name);
        if (c.group != Group::Nothing) {
            ASSERT_EQ(m_a->Synchronize(2), S_OK);
        }
        std::ofstream(m_b->path(2, c.name), std::ios::binary) << "edited quietly";
        std::vector<FileResult> files;
        EXPECT_EQ(m_b->Synchronize(2, &files), S_OK) << c.name;
        // The earlier cases' conflicts stay listed until they are settled.
        const auto mine = std::find_if(files.begin(), files.end(), [&](const FileResult& f) { return f.name == c.name; });
        ASSERT_NE(mine, files.end()) << c.name;
        EXPECT_EQ(mine->state, c.state) << c.name;
        EXPECT_EQ(uint32_t(mine->result), uint32_t(c.result)) << c.name;
        EXPECT_EQ(mine->conflict, c.conflict) << c.name;
        EXPECT_EQ(m_b->Read(2, c.name), "edited quietly") << c.name;
        if (c.group == Group::Nothing) {
            ASSERT_EQ(m_a->Synchronize(2), S_OK);
            EXPECT_EQ(m_a->Read(2, c.name), "edited quietly");
        }
    }
}

TEST_F(GroupSync, BothComputersChangingAreToldApart)
{
    enum class Step { Change, Delete, Undo, Nothing };
    struct Case {
        const char* what;
        Step onA;          // done and synchronised first
        const char* aText;
        Step onB;
        const char* bText;
        HRESULT result;    // B's answer for the file
        int conflict;
        const char* bAfter; // B's local file after its run
    };
    const Case cases[] = {
        {"changed on both", Step::Change, "from a", Step::Change, "from b", SYNC_E_CONFLICT, 1, "from b"},
        {"deleted there, changed here", Step::Delete, "", Step::Change, "from b", SYNC_E_CONFLICT, 2, "from b"},
        {"the same change on both", Step::Change, "same", Step::Change, "same", S_OK, 0, "same"},
        {"deleted there, nothing here", Step::Delete, "", Step::Nothing, "", S_OK, 0, "<none>"},
        {"an undo drops the pending save", Step::Change, "from a", Step::Undo, "undone", S_OK, 0, "from a"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "rule" + std::to_string(n++) + ".xml";
        m_a->Save(2, name, "first");
        ASSERT_EQ(m_a->Synchronize(2), S_OK) << c.what;
        ASSERT_EQ(m_b->Synchronize(2), S_OK) << c.what;
        ASSERT_EQ(m_b->Read(2, name), "first");

        if (c.onA == Step::Change)
            m_a->Save(2, name, c.aText);
        else
            m_a->Delete(2, name);
        ASSERT_EQ(m_a->Synchronize(2), S_OK) << c.what;

        if (c.onB == Step::Change) {
            m_b->Save(2, name, c.bText);
        } else if (c.onB == Step::Undo) {
            m_b->Save(2, name, c.bText);
            // The main program reverts the file and takes the save back.
            m_b->Save(2, name, "first");
            EXPECT_EQ(m_b->sync().UndoFile(2, CStringW::FromUtf8(name)), S_OK);
        }
        std::vector<FileResult> files;
        m_b->Synchronize(2, &files);
        HRESULT result = S_OK;
        int conflict = 0;
        for (const FileResult& f : files) {
            if (f.name == name) {
                result = f.result;
                conflict = f.conflict;
            }
        }
        EXPECT_EQ(uint32_t(result), uint32_t(c.result)) << c.what;
        EXPECT_EQ(conflict, c.conflict) << c.what;
        EXPECT_EQ(m_b->Read(2, name), c.bAfter) << c.what;
    }
}

TEST_F(GroupSync, ConflictsAreSettledByFetchingOrCommitting)
{
    m_a->Save(2, "k.xml", "first");
    m_a->Save(2, "gone.xml", "x");
    ASSERT_EQ(m_a->Synchronize(2), S_OK);
    ASSERT_EQ(m_b->Synchronize(2), S_OK);
    m_a->Save(2, "k.xml", "from a");
    m_a->Delete(2, "gone.xml");
    ASSERT_EQ(m_a->Synchronize(2), S_OK);

    m_b->Save(2, "k.xml", "from b");
    m_b->Save(2, "gone.xml", "kept by b");
    std::vector<FileResult> files;
    ASSERT_EQ(m_b->Synchronize(2, &files), S_OK);
    ASSERT_EQ(files.size(), 2u);
    // Kind 1: fetch the group's copy; kind 2: ours goes up.
    ASSERT_EQ(m_b->sync().UpdateFiles(2, {CStringW(u"k.xml")}, 1), S_OK);
    EXPECT_EQ(m_b->sink().Next(), S_OK);
    EXPECT_EQ(m_b->Read(2, "k.xml"), "from a");
    ASSERT_EQ(m_b->sync().CommitFiles(2, {CStringW(u"gone.xml")}, 1), S_OK);
    EXPECT_EQ(m_b->sink().Next(), S_OK);
    EXPECT_TRUE(sameOnServer(kRules, "gone.xml", m_b->path(2, "gone.xml")));
    EXPECT_EQ(m_b->Read(2, "gone.xml"), "kept by b");
    EXPECT_EQ(m_b->Synchronize(2), S_FALSE);
}

TEST_F(GroupSync, QueriesTellWhetherTheGroupHasNews)
{
    EXPECT_EQ(m_b->sync().QueryUpdate(2), S_OK);
    EXPECT_EQ(m_b->sink().Next(), S_FALSE);
    m_a->Save(2, "n.xml", "news");
    ASSERT_EQ(m_a->Synchronize(2), S_OK);
    EXPECT_EQ(m_b->sync().QueryUpdate(2), S_OK);
    EXPECT_EQ(m_b->sink().Next(), S_OK);
    // A change waiting here is news for the run, not for the group.
    ASSERT_EQ(m_b->Synchronize(2), S_OK);
    m_b->Save(2, "mine.xml", "x");
    EXPECT_EQ(m_b->sync().QueryUpdate(2), S_OK);
    EXPECT_EQ(m_b->sink().Next(), S_FALSE);
    EXPECT_EQ(m_b->sync().QuerySynchronize(2), S_OK);
    EXPECT_EQ(m_b->sink().Next(), S_OK);
}

// A download killed half way leaves its temporary file beside the target,
// noted in the state before the file was made; the next run takes such files
// away and nothing else, not even the user's own files that look alike.
TEST_F(GroupSync, TemporaryFilesOfAKilledDownloadGoAtTheNextRun)
{
    m_a->Save(1, "間取りA", "plan");
    m_a->Save(2, "r.xml", "rule");
    ASSERT_EQ(m_a->Synchronize(1), S_OK);
    ASSERT_EQ(m_a->Synchronize(2), S_OK);
    const std::vector<std::string> stale {m_b->folder(2) + "/.nimbrel-download-0123456789abcdef",
                                          m_b->folder(1) + "/間取りA/.nimbrel-download-fedcba9876543210"};
    const std::vector<std::string> kept {
        m_b->folder(2) + "/.nimbrel-backup", m_b->folder(2) + "/.nimbrel-202612",
        m_b->folder(2) + "/.nimbrel-download-00000000000000ff", m_b->folder(2) + "/x.nimbrel-a1B2c3",
        m_b->folder(1) + "/間取りA/.nimbrel-Zz9yX8", m_b->folder(1) + "/間取りA/方位.qvt"};
    {
        // What the killed run had noted before it made its files.
        SyncState killed;
        ASSERT_TRUE(killed.Open(m_b->stateFile()));
        for (const std::string& path : stale)
            killed.NoteTemporary(path);
    }
    for (const auto* group : {&stale, &kept})
        for (const std::string& path : *group) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path) << "half";
        }
    ASSERT_EQ(m_b->Synchronize(1), S_OK);
    ASSERT_EQ(m_b->Synchronize(2), S_OK);
    EXPECT_EQ(m_b->Read(1, "間取りA"), "plan");
    for (const std::string& path : stale)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    // The downloads of the run left nothing of theirs behind, noted or not.
    SyncState after;
    ASSERT_TRUE(after.Open(m_b->stateFile()));
    EXPECT_TRUE(after.Temporaries().empty());
}

} // namespace
