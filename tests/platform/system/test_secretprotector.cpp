// Sealed secrets: what a settings file holds is never the secret, opens only
// under its own key, and the key files have the reach their scope promises.
#include "platform/system/SecretProtector.h"

#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

CString folder(const char* name)
{
    return BrinkeltDataRoot() + "/" + name;
}

mode_t modeOf(const CString& path)
{
    struct stat st {};
    return stat(NativePath(path).c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(SecretProtector, SealsAndUnsealsInBothScopes)
{
    const SecretProtector scopes[] = {SecretProtector::ForMachine(folder("share")), SecretProtector::ForUser(false)};
    const std::string secrets[] = {"", "x", "pass word with blanks", "パスワード", std::string(3000, 'k')};
    for (const SecretProtector& p : scopes) {
        for (const std::string& s : secrets) {
            const std::string sealed = p.Seal(s);
            ASSERT_FALSE(sealed.empty());
            EXPECT_TRUE(s.size() < 4 || sealed.find(s) == std::string::npos);
            // A fresh nonce every time: equal secrets do not look equal.
            EXPECT_NE(sealed, p.Seal(s));
            std::string back = "untouched";
            ASSERT_TRUE(p.Unseal(sealed, back)) << s;
            EXPECT_EQ(back, s);
        }
    }
}

TEST(SecretProtector, RefusesWhatIsNotOursAndLeavesTheOutputAlone)
{
    const SecretProtector mine = SecretProtector::ForMachine(folder("a"));
    const SecretProtector other = SecretProtector::ForMachine(folder("b"));
    const std::string sealed = mine.Seal("secret");
    std::string tampered = sealed;
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    const std::string notOurs[] = {"", "plainpass", "cGxhaW5wYXNz", sealed.substr(0, sealed.size() - 4), tampered};
    for (const std::string& text : notOurs) {
        std::string out = "untouched";
        EXPECT_FALSE(mine.Unseal(text, out)) << text;
        EXPECT_EQ(out, "untouched");
    }
    other.Seal("make its key");
    std::string out;
    EXPECT_FALSE(other.Unseal(sealed, out));
}

TEST(SecretProtector, KeyFilesHaveTheReachOfTheirScope)
{
    const SecretProtector machine = SecretProtector::ForMachine(folder("share"));
    machine.Seal("a");
    // Every user of the computer reads the machine's key, nobody else writes it.
    EXPECT_EQ(modeOf(machine.KeyFile()), 0644u);

    const SecretProtector user = SecretProtector::ForUser(false);
    const std::string sealed = user.Seal("b");
    EXPECT_EQ(modeOf(user.KeyFile()), 0600u);
    // A user key that others can read is not trusted.
    chmod(NativePath(user.KeyFile()).c_str(), 0644);
    std::string out;
    EXPECT_FALSE(user.Unseal(sealed, out));
    EXPECT_TRUE(user.Seal("c").empty());
}

} // namespace
