// Known folders under the data root and under XDG, temporary names and the
// replaceable clock.
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <set>
#include <sys/stat.h>

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is saved before the new one is set, and the destructor brings it back, so
    // guards created later in a scope are undone first.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The text getenv points at may change once setenv runs, so it is copied into m_old before
        // the variable is touched.
        const char* old = getenv(name);
        // Being unset is remembered apart from the text, because an unset variable and one set to
        // an empty string both leave m_old empty.
        m_had = old != nullptr;
        if (old)
            m_old = old;
        // A null value removes the variable for the scope, which is how the XDG test turns
        // BRINKELT_ROOT off.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive the object. The string literals passed in
    // this test do.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(KnownFolders, AllMoveUnderTheDataRoot)
{
    CString root = BrinkeltDataRoot();
    // With an empty root the expected paths below would start at "/", so the test stops here.
    ASSERT_FALSE(root.IsEmpty());
    struct {
        int id;
        const char* sub;
    } cases[] = {
        {CSIDL_PERSONAL, "/documents"},     {CSIDL_APPDATA, "/data"},         {CSIDL_LOCAL_APPDATA, "/local"},
        {CSIDL_COMMON_APPDATA, "/common"}, {CSIDL_MYPICTURES, "/pictures"},
    };
    for (const auto& c : cases) {
        CString path;
        // The create flag is OR-ed into the folder id, so the path that comes back must also exist
        // as a folder, which the attribute check confirms. CSIDL_APPDATA, for example, gives the
        // root plus "/data".
        ASSERT_TRUE(SHGetFolderPath(c.id | CSIDL_FLAG_CREATE, path));
        EXPECT_EQ(path, root + c.sub);
        EXPECT_EQ(GetFileAttributes(path), FILE_ATTRIBUTE_DIRECTORY);
    }
    EXPECT_EQ(GetConfigFolder(), root + "/config/brinkelt");
    CString none;
    // An unknown id fails and leaves the output path empty.
    EXPECT_FALSE(SHGetFolderPath(0x7777, none));
    EXPECT_TRUE(none.IsEmpty());

    // The temporary folder is below the root and closed to others.
    CString temp = GetTempPath();
    // The temporary path ends in a slash, so a file name can be appended to it directly.
    EXPECT_EQ(temp, root + "/tmp/");
    struct stat st;
    ASSERT_EQ(stat(NativePath(temp).c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions; 0700 gives access to the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(KnownFolders, WithoutRootTheXdgFoldersAreUsed)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::string base = home.path().toStdString();
    // The root goes first in the lookup, so it has to be absent before the XDG variables count.
    // The guards restore all three variables even when an ASSERT returns early.
    ScopedEnv root("BRINKELT_ROOT", nullptr);
    // setenv copies its value, so the temporary string may end with this statement.
    ScopedEnv config("XDG_CONFIG_HOME", (base + "/cfg").c_str());
    ScopedEnv data("XDG_DATA_HOME", (base + "/share").c_str());
    CString path;
    ASSERT_TRUE(SHGetFolderPath(CSIDL_LOCAL_APPDATA, path));
    EXPECT_EQ(path, PathFromNative(base + "/share"));
    // Local and roaming data both resolve to the same XDG data folder here, while under a data
    // root they are "/local" and "/data".
    ASSERT_TRUE(SHGetFolderPath(CSIDL_APPDATA, path));
    EXPECT_EQ(path, PathFromNative(base + "/share"));
    EXPECT_EQ(GetConfigFolder(), PathFromNative(base + "/cfg/brinkelt"));
    // The common data is written by the palettes: a folder of the user's.
    ASSERT_TRUE(SHGetFolderPath(CSIDL_COMMON_APPDATA, path));
    EXPECT_EQ(path, PathFromNative(base + "/share/brinkelt/common"));
}

TEST(TempFiles, NamesAreNewAndPrivate)
{
    CString folder = GetTempPath();
    std::set<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        CString name;
        // Number 0 asks for a generated name. The call then also creates the file, which is why
        // stat finds it below, and returns a nonzero number.
        UINT n = GetTempFileName(folder, "qelopen", 0, name);
        ASSERT_NE(n, 0u);
        // insert reports false in second for a name already in the set, so a repeated name fails
        // here.
        EXPECT_TRUE(seen.insert(name.str()).second);
        // The 7 is the length of "qelopen": the whole prefix must follow the folder, with the
        // generated part after it.
        EXPECT_EQ(name.Left(folder.GetLength() + 7), folder + "qelopen");
        EXPECT_EQ(name.Right(4), CString(".tmp"));
        struct stat st;
        ASSERT_EQ(stat(NativePath(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The data root outlives the test, so the five files are removed again.
    for (const std::string& s : seen)
        EXPECT_TRUE(DeleteFile(s.c_str()));

    CString name;
    // A prefix with path separators could lead out of the folder. It is refused with 0 and an
    // empty name.
    EXPECT_EQ(GetTempFileName(folder, "../../escape", 0, name), 0u);
    EXPECT_TRUE(name.IsEmpty());
    // A nonzero number is used as given, written in hexadecimal and returned: "x" and 0x1A2B make
    // "x1A2B.tmp". No file is created in this case, as the attribute check shows.
    EXPECT_EQ(GetTempFileName(folder, "x", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(name, folder + "x1A2B.tmp");
    EXPECT_EQ(GetFileAttributes(name), INVALID_FILE_ATTRIBUTES);
}

TEST(FileCalls, FolderListingAndAttributes)
{
    QTemporaryDir dir;
    CString base = FromQString(dir.path());
    CString sub = base + "/" + "お気に入り"_sj;
    EXPECT_TRUE(CreateDirectory(sub));
    // A folder that already exists makes the call fail, and so does a missing parent in the next
    // line; CreateFolderTree creates the missing parents itself.
    EXPECT_FALSE(CreateDirectory(sub));
    EXPECT_FALSE(CreateDirectory(base + "/a/b"));
    EXPECT_TRUE(CreateFolderTree(base + "/a/b/c"));
    // The program's code-page-932 name is a UTF-8 name on disk.
    EXPECT_TRUE(QDir(dir.path()).exists(QString::fromUtf8("お気に入り")));

    CString file = sub + "/f.txt";
    ASSERT_TRUE(WriteFileAtomically(file, "x"));
    EXPECT_EQ(GetFileAttributes(file), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes(sub), FILE_ATTRIBUTE_DIRECTORY);
    // At this point base holds the folder sub and the folder a, and neither may appear in a list
    // of files.
    std::vector<CString> names = ListFolderFiles(base);
    EXPECT_TRUE(names.empty()); // only folders there
    names = ListFolderFiles(sub);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], CString("f.txt"));
    // DeleteFile refuses a folder. The file inside has to go before RemoveDirectory can succeed.
    EXPECT_FALSE(DeleteFile(sub));
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_TRUE(RemoveDirectory(sub));
}

// Returns whatever the test stored in its two public fields, so time stands still until the test
// changes them.
class FixedClock : public ISystemClock {
public:
    DWORD tick = 0;
    SYSTEMTIME now;
    DWORD TickCount() const override { return tick; }
    SYSTEMTIME LocalTime() const override { return now; }
};

TEST(Clock, CanBeReplaced)
{
    FixedClock fake;
    fake.tick = 123456;
    fake.now.wYear = 2024;
    fake.now.wMonth = 2;
    fake.now.wDay = 29;
    // The clock is registered by address, so it must be taken out again before fake goes out of
    // scope.
    SetSystemClock(&fake);
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_EQ(GetTickCount(), 123456u);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wDay, 29);
    // Null brings the real clock back; later tests in this process would otherwise use a destroyed
    // object.
    SetSystemClock(nullptr);
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);
    DWORD a = GetTickCount();
    EXPECT_GE(GetTickCount() - a, 0u);
}

} // namespace
