// The group flows and their dialogs against the scripted component, in this
// process: what the user types, which calls reach the component, which
// boxes come up and what ends in the shared ini.
#include "CloudTestSupport.h"
#include "GroupDialogScript.h"

#include "cloudsync/CNimbrelDlg.h"
#include "standin/ScriptedSynchronizer.h"
#include "cloudsync/SyncLog.h"
#include "cloudsync/SynchronizerMaker.h"
#include "resources/NimbrelDialogIds.h"
#include "resources/NimbrelMessages.h"
#include "platform/system/Profile.h"
#include "platform/ui/ShellOpen.h"

#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drops both requests, so nothing in these tests is driven by a timer. Whether the dialog would
// allow one is read from TimerMayStart instead.
class NullTimer : public INimbrelTimer {
public:
    void SetTimer(UINT, UINT) override {}
    void KillTimer(UINT) override {}
};

// Keeps the message and its wParam in sending order. The target number and the lParam are dropped,
// so a test cannot check them here.
class RecordingLink : public IMainWindowLink {
public:
    std::vector<std::pair<UINT, WPARAM>> sent;
    void Post(DWORD, UINT message, WPARAM wParam, LPARAM) override { sent.push_back({message, wParam}); }
};

// A key of the shared ini as crudini reads it; empty when missing.
std::string IniValue(const char* key)
{
    // The flag is not looked at. A missing key and a key with an empty value look the same to the
    // caller, so a test that expects "" accepts both.
    bool ok = false;
    return RunTool("crudini", {"--get", GetSharedIniPath().ToQString(), "Cloud", key}, &ok).toStdString();
}

// The box shown after the component has refused a login. It has a "、" before the line break; the
// text the login dialog shows for a badly formed ID, in the bad input test below, has none. The
// two are compared in full and cannot be merged.
const char* const kLoginFailed =
    "ログインに失敗しました。グループID、パスワードに誤りがあるか、\nグループIDの登録がありません。";

class GroupFlowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared ini lies in this folder. Removing it makes the values start out missing,
        // which the tests that expect "" for an untouched key rely on.
        QDir(GetShareFolder().ToQString()).removeRecursively();
        m_fake = std::make_shared<ScriptedSynchronizer>();
        // Hands out the same object the test holds, so that what a test scripts is what the dialog
        // gets. It has to be in place before the dialog can ask for its component.
        SetSynchronizerMaker([this] { return m_fake; });
        GetSyncLog().SetEnabled(1);
        QDir().mkpath(UserFolder() + "/Brinkelt");
        // The dialog gets plain pointers to the timer and the link. Both are members declared
        // before m_dlg, so they outlive it.
        m_dlg = std::make_unique<CNimbrelDlg>(NimbrelServices {&m_timer, &m_link, nullptr});
    }

    void TearDown() override
    {
        m_dlg.reset();
        // The maker holds this fixture's address, so it must not stay behind once the fixture is
        // gone.
        SetSynchronizerMaker(nullptr);
        FreeSyncLog();
        // The suites after this one start from a computer that never shared.
        QDir(UserFolder()).removeRecursively();
        QDir(GetShareFolder().ToQString()).removeRecursively();
    }

    void start(bool loggedIn)
    {
        m_fake->SetLoggedIn(loggedIn);
        ASSERT_TRUE(m_dlg->OnInitDialog());
        m_dlg->WindowProc(WM_NIMBREL_SETPARENT, 0, 4242);
    }

    void settle()
    {
        // A fixed number of rounds, not a wait for a condition. A flow with more steps between the
        // two threads than this needs a larger number, or a WaitFor after it as some tests below
        // have.
        for (int round = 0; round < 8; ++round) {
            m_fake->Drain();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The calls of interest: without the logged-in questions and the sink.
    std::vector<std::string> calls() const
    {
        // Leaves the two names out by exact match, so tests can compare whole lists without
        // depending on how often the dialog asks for the state.
        std::vector<std::string> out;
        for (const std::string& c : m_fake->Calls())
            if (c != "IsLoggedIn" && c != "AdviseSink")
                out.push_back(c);
        return out;
    }

    // Shared with the maker's callers. The test's own reference keeps the record readable whatever
    // the dialog lets go of.
    std::shared_ptr<ScriptedSynchronizer> m_fake;
    NullTimer m_timer;
    RecordingLink m_link;
    std::unique_ptr<CNimbrelDlg> m_dlg;
};

using S = GroupDialogScript;

TEST(GroupTextRules, GroupIdsAndPasswords)
{
    // The rows fix the length at 7 to 80 characters: "abc-12_" has 7 and passes, "abc-12" has 6
    // and fails, 80 pass and 81 fail. Capitals, blanks, dots and full-width letters are refused
    // even when the length fits.
    const struct {
        std::u16string text;
        bool valid;
    } cases[] = {
        {u"abc-12_", true},
        {u"abc-12", false},
        {std::u16string(40, u'a'), true},
        {std::u16string(41, u'#'), true},
        {std::u16string(80, u'@'), true},
        {std::u16string(81, u'z'), false},
        {u"Office-group", false},
        {u"office group", false},
        {u"office.group", false},
        {u"ｏｆｆｉｃｅｇｒｏｕｐ", false},
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidGroupText(CStringW(c.text)), c.valid) << CStringW(c.text).ToUtf8();
}

TEST(GroupTextRules, MailAddresses)
{
    // One "@" with text before it, and a dot in the domain that is not its first character.
    // "agent@e." passes because nothing has to follow the dot, while "agent@.example" fails.
    // Blanks are refused at either end and inside, the ideographic one included.
    const struct {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"agent@example.jp", true},
        {u"a.b+c@mail.example.co.jp", true},
        {u"@example.jp", false},
        {u"agent@", false},
        {u"agent@@example.jp", false},
        {u"a@b@example.jp", false},
        {u"agent@.example", false},
        {u"agent@example", false},
        {u"agent@e.", true},
        {u" agent@example.jp", false},
        {u"agent@exa mple.jp", false},
        {u"agent@example.jp　", false},
        {u"ｱｲ@example.jp", false},
        {u"あ@example.jp", false},
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidMailAddress(CStringW(c.text)), c.valid) << CStringW(c.text).ToUtf8();
}

TEST_F(GroupFlowsTest, CheckSyncResultTurnsEachCodeIntoItsReaction)
{
    // The sign of the code does not decide. 0x80070057 and 0xA0011009 have the top bit set and are
    // accepted, while 0x0A001104 has it clear, so SUCCEEDED would be true for it, and is still
    // refused. A plain SUCCEEDED test cannot replace CheckSyncResult.
    const struct {
        // Unsigned, because values from 0x80000000 up do not fit a signed 32-bit HRESULT and would
        // be a narrowing error in the braces. The cast is made at the call.
        uint32_t hr;
        bool accepted;
        const char* box;      // the start of the message, or "" for none
        bool interrupted;     // the sharing-interrupted dialog comes up
    } cases[] = {
        {0, true, "", false},
        {1, true, "", false},
        {0x80070057, true, "", false},
        {0xA0011009, true, "", false},
        {0xA0011010, true, "", false},
        {0xA0010001, false, "", false},
        {0xA0011005, false, "", false},
        {0x0A001104, false, "", false}, // no such group: a quiet failure
        {0xA0011002, false, "グループIDの登録に失敗しました。", false},
        {0xA0011011, false, "南町.rpzのファイルが大きいためアップロード\n出来ません。", false},
        {0xA0011012, false, "共有可能な間取り図の件数(100件)を越えました。", false},
        {0xA0011016, false, "グループIDの作成、グループIDやパスワードの変更は、", false},
        {0xA0011004, false, "", true},
        {0x80004005, false, "", true},
        {0x8000FFFF, false, "", true},
    };
    for (const auto& c : cases) {
        // A new script for each row, so that boxes and seen hold what this one code brought up.
        GroupDialogScript script;
        if (c.interrupted)
            script.On(IDD_UNEXPECTED, [](QWidget& d) { S::Click(d, IDOK); });
        const bool accepted = CheckSyncResult(nullptr, nullptr, nullptr, HRESULT(c.hr), CStringW(u"南町.rpz"));
        EXPECT_EQ(accepted, c.accepted) << std::hex << c.hr;
        // Checked in both directions: the dialog has to come up for the rows that name it and must
        // stay away for the others.
        EXPECT_EQ(!script.seen.empty(), c.interrupted) << std::hex << c.hr;
        if (*c.box) {
            ASSERT_EQ(script.boxes.size(), 1u) << std::hex << c.hr;
            // rfind with position 0 can match at the start alone, so this tests a prefix. The
            // table holds just the beginning of the longer messages.
            EXPECT_EQ(script.boxes[0].text.rfind(c.box, 0), 0u) << script.boxes[0].text;
            EXPECT_EQ(script.boxes[0].caption, "エラー");
        } else {
            EXPECT_TRUE(script.boxes.empty()) << std::hex << c.hr;
        }
    }
}

TEST_F(GroupFlowsTest, RegisterLoginLogoutInformationChangeAndLeave)
{
    start(false);
    GroupDialogScript script;
    script.On(IDD_SHEREINFO, [](QWidget& d) { S::Click(d, IDC_SHARE_NEXT); });
    // The login dialog is scripted twice and the handlers are used in turn. This first one goes on
    // to the registration; the second meets the dialog that comes back afterwards.
    script.On(IDD_LOGIN, [](QWidget& d) { S::Follow(d, IDC_LOGIN_REGIST); });
    script.On(IDD_REGISTGROUP, [](QWidget& d) {
        S::Type(d, IDC_REGIST_MAIL, "agent@example.jp");
        S::Type(d, IDC_GROUP_GROUPID, "office-group");
        S::Type(d, IDC_GROUP_PASSWORD, "office-pass");
        S::Click(d, IDC_REGIST_REGIST);
    });
    QString filledId, filledPassword;
    script.On(IDD_LOGIN, [&](QWidget& d) {
        // Read before anything is typed: the values must have been carried over from the
        // registration dialog. They are kept outside the handler and compared once the flow is
        // over.
        filledId = S::Text(d, IDC_LOGIN_GROUPID);
        filledPassword = S::Text(d, IDC_GROUP_PASSWORD);
        qobject_cast<QCheckBox*>(GetDlgItem(&d, IDC_GROUP_AUTOLOGIN))->setChecked(true);
        S::Click(d, IDC_LOGIN_LOGIN);
    });
    // With wParam 1 the dialogs come up although no server is set in the ini. Tests that play the
    // program's start send 0.
    m_dlg->WindowProc(WM_NIMBREL_LOGIN, 1, 0);
    settle();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(filledId, "office-group");
    EXPECT_EQ(filledPassword, "office-pass");
    EXPECT_FALSE(m_dlg->IsBusy());
    EXPECT_TRUE(m_dlg->TimerMayStart());
    const std::vector<std::string> joined = calls();
    // Guards the fixed positions below, which reach up to begin() + 9. Calls after the ninth are
    // not checked.
    ASSERT_GE(joined.size(), 9u);
    EXPECT_EQ(joined[0], "AddGroup office-group agent@example.jp");
    EXPECT_EQ(joined[1], "Login office-group");
    // The rest of the line is a folder path that depends on the computer, so only the operation
    // and the folder number are compared.
    EXPECT_EQ(joined[2].rfind("OpenFolder 1 ", 0), 0u);
    EXPECT_EQ(joined[3].rfind("OpenFolder 2 ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(joined.begin() + 4, joined.begin() + 9),
              (std::vector<std::string> {"UndoFile 1 _DEFAULT_", "UndoFile 2 参考ルール1（売買戸建）.xml",
                                         "UndoFile 2 参考ルール2（売買マンション）.xml",
                                         "UndoFile 2 参考ルール3（売買土地）.xml", "UndoFile 2 自動作成.xml"}));
    EXPECT_EQ(IniValue("GroupID"), "office-group");
    EXPECT_EQ(IniValue("AutoLogin"), "1");
    EXPECT_EQ(IniValue("OpenFolder"), "1");
    const std::string sealed = IniValue("Password");
    // Needed beside the next check, since an empty value would also not contain the password.
    EXPECT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find("office-pass"), std::string::npos);

    // Logged in: the logout dialog and the ones it leads to.
    const size_t before = m_fake->Calls().size();
    m_fake->Script("UpdateGroup", {S_OK, S_OK});
    // The logout dialog is scripted three times, because it comes back after the information and
    // after the change. The third showing logs out.
    script.On(IDD_LOGOUT, [](QWidget& d) { S::Follow(d, IDC_LOGOUT_SHOWINFO); });
    QString info, copied;
    script.On(IDD_GROUPINFO, [&](QWidget& d) {
        info = qobject_cast<QPlainTextEdit*>(GetDlgItem(&d, IDC_GROUPINFO_TEXT))->toPlainText();
        S::Click(d, IDC_GROUPINFO_COPY);
        // Read while the dialog is still open, right after the copy button, so the text is what
        // that click put there.
        copied = QGuiApplication::clipboard()->text();
        S::Click(d, IDC_GROUPINFO_CLOSE);
    });
    script.On(IDD_LOGOUT, [](QWidget& d) { S::Follow(d, IDC_LOGOUT_CHANGE); });
    script.On(IDD_CHANGEGROUP, [](QWidget& d) {
        // ID and password arrive filled in from the stored settings. The present mail address does
        // not, and has to be typed.
        EXPECT_EQ(S::Text(d, IDC_CHANGE_ID), "office-group");
        EXPECT_EQ(S::Text(d, IDC_CHANGE_PASSWORD), "office-pass");
        S::Type(d, IDC_CHANGE_MAIL, "agent@example.jp");
        // The new ID and password equal the old ones, so this change is about the mail address.
        // The recorded call still carries the ID twice, as old and as new.
        S::Type(d, IDC_CHANGE_NEWID, "office-group");
        S::Type(d, IDC_CHANGE_NEWMAIL, "desk@example.jp");
        S::Type(d, IDC_CHANGE_NEWPASSWORD, "office-pass");
        S::Click(d, IDC_CHANGE_CHANGE);
    });
    script.On(IDD_LOGOUT, [](QWidget& d) { S::Click(d, IDC_LOGOUT_LOGOUT); });
    // Forgets what the first login sent, so that the comparison below covers this round alone.
    m_link.sent.clear();
    m_dlg->WindowProc(WM_NIMBREL_LOGIN, 1, 0);
    settle();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.unscripted.empty());
    // The text in the window has bare line feeds, the copied text has carriage returns as well.
    // That is why the same two lines look different in the two checks.
    EXPECT_TRUE(info.contains("グループID：office-group\nパスワード：office-pass"));
    EXPECT_EQ(copied.toStdString(),
              "\r\nブリンケルトデザイナー３　データ共有\r\n\r\n"
              "同じグループID・パスワードでログインしたユーザー間でデータを\r\n共有できます。\r\n\r\n"
              "グループID：office-group\r\nパスワード：office-pass\r\n");
    // Takes the raw list and not calls(), because the remembered position counts the unfiltered
    // entries. It would point too far into the filtered list.
    const std::vector<std::string> all = m_fake->Calls();
    std::vector<std::string> accountCalls;
    for (const std::string& c : std::vector<std::string>(all.begin() + long(before), all.end()))
        if (c != "IsLoggedIn")
            accountCalls.push_back(c);
    EXPECT_EQ(accountCalls,
              (std::vector<std::string> {"UpdateGroup office-group agent@example.jp office-group desk@example.jp", "Logout"}));
    // Also keeps size() - 2 from wrapping around when there are fewer boxes. The last two are
    // taken because the registration may have left boxes of its own before them.
    ASSERT_GE(script.boxes.size(), 2u);
    EXPECT_EQ(script.boxes[script.boxes.size() - 2].text, "登録内容を変更しますか？\n");
    EXPECT_EQ(script.boxes.back().text, "登録内容を変更しました。");
    EXPECT_EQ(m_link.sent, (std::vector<std::pair<UINT, WPARAM>> {{WM_NIMBREL_UPDATEBUTTON, 1}}));
    EXPECT_TRUE(m_dlg->TimerMayStart());

    // Leaving the group.
    script.On(IDD_INITGROUPALERT, [](QWidget& d) { S::Click(d, IDOK); });
    m_dlg->WindowProc(WM_NIMBREL_LEAVEGROUP, 0, 0);
    settle();
    EXPECT_TRUE(script.Done());
    const std::vector<std::string> left = calls();
    ASSERT_GE(left.size(), 3u);
    // The order matters here: the component leaves the group first and the two folders are closed
    // after that.
    EXPECT_EQ(std::vector<std::string>(left.end() - 3, left.end()),
              (std::vector<std::string> {"LeaveGroup", "CloseFolder 1", "CloseFolder 2"}));
    EXPECT_EQ(IniValue("GroupID"), "");
    EXPECT_EQ(IniValue("Password"), "");
    // The flags come back as a written "0" and not as "", so leaving has to store them. For the ID
    // and the password an empty or missing value will do.
    EXPECT_EQ(IniValue("AutoLogin"), "0");
    EXPECT_EQ(IniValue("OpenFolder"), "0");

    const QString log = LogText();
    // Looked at last, when registration, login, change and leaving have all had their chance to
    // write the password to the log.
    EXPECT_FALSE(log.contains("office-pass")) << log.toStdString();
    EXPECT_TRUE(log.contains("AddGroup <--- hr=0"));
}

TEST_F(GroupFlowsTest, AutomaticLoginWithAWrongPasswordShowsOneBoxAndTheDialogs)
{
    WriteGroupSettings(CStringW(u"office-group"), CStringW(u"wrong-pass"), 1);
    // The call itself is accepted and the failure comes later as its outcome. This is how a wrong
    // password looks from the component.
    m_fake->Script("Login", {S_OK, E_FAIL});
    start(false);
    GroupDialogScript script;
    script.On(IDD_SHEREINFO, [](QWidget& d) { S::Click(d, IDC_GROUP_CLOSE); });
    m_dlg->WindowProc(WM_NIMBREL_LOGIN, 0, 0);
    settle();
    // The invitation may appear only after the failed answer has been handled, so this waits for
    // it beyond the rounds of settle.
    ASSERT_TRUE(WaitFor([&] { return script.Done(); }));
    settle();
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, kLoginFailed);
    EXPECT_EQ(script.boxes[0].caption, "エラー");
    // Automatic login is switched off, so the next start does not repeat the failing attempt. The
    // group ID is kept.
    EXPECT_EQ(IniValue("AutoLogin"), "0");
    EXPECT_EQ(IniValue("GroupID"), "office-group");
    // One attempt and nothing after it: with E_FAIL there is no connection check and no folder is
    // opened, unlike the E_UNEXPECTED cases further down.
    EXPECT_EQ(calls(), std::vector<std::string> {"Login office-group"});
    EXPECT_FALSE(m_dlg->IsBusy());
    EXPECT_FALSE(LogText().contains("wrong-pass"));
}

TEST_F(GroupFlowsTest, TheStartInvitesOnlyWhereASharingServerIsSet)
{
    start(false);
    {
        GroupDialogScript script;
        m_dlg->WindowProc(WM_NIMBREL_LOGIN, 0, 0);
        settle();
        // Both lists are needed: seen would not show a dialog that came up without a handler.
        EXPECT_TRUE(script.seen.empty());
        EXPECT_TRUE(script.unscripted.empty());
        EXPECT_FALSE(m_dlg->IsBusy());
    }
    // SetUp removed this folder, so it has to be made again before the ini can be written into it.
    QDir().mkpath(GetShareFolder().ToQString());
    WritePrivateProfileString("Cloud", "ServerURL", "https://share.example.jp", GetSharedIniPath().ToCString());
    GroupDialogScript script;
    script.On(IDD_SHEREINFO, [](QWidget& d) { S::Click(d, IDC_GROUP_CLOSE); });
    m_dlg->WindowProc(WM_NIMBREL_LOGIN, 0, 0);
    settle();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(calls(), std::vector<std::string> {});
}

TEST_F(GroupFlowsTest, ClosingTheLoginDialogKeepsTheStoredPassword)
{
    // The good password is stored beforehand, with automatic login off, to see whether a failed
    // attempt with another one replaces it.
    WriteGroupSettings(CStringW(u"office-group"), CStringW(u"good-pass"), 0);
    m_fake->Script("Login", {S_OK, E_FAIL});
    start(false);
    GroupDialogScript script;
    script.On(IDD_SHEREINFO, [](QWidget& d) { S::Click(d, IDC_SHARE_NEXT); });
    script.On(IDD_LOGIN, [](QWidget& d) {
        S::Type(d, IDC_GROUP_PASSWORD, "mistyped-pass");
        S::Click(d, IDC_LOGIN_LOGIN);
    });
    // Shown again after the failed answer; then closed.
    script.On(IDD_LOGIN, [](QWidget& d) { S::Click(d, IDC_GROUP_CLOSE); });
    m_dlg->WindowProc(WM_NIMBREL_LOGIN, 1, 0);
    settle();
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, kLoginFailed);
    CStringW id, password;
    int autoLogin = 0;
    // The ini holds the password sealed, so it is read back through the settings function and not
    // with IniValue.
    ReadGroupSettings(id, password, autoLogin);
    EXPECT_EQ(password.ToUtf8(), "good-pass");
    // Missing and not "0": a login that failed leaves the flag untouched.
    EXPECT_EQ(IniValue("OpenFolder"), "");
    EXPECT_FALSE(LogText().contains("mistyped-pass"));
}

TEST_F(GroupFlowsTest, BadInputIsRefusedBeforeAnyCall)
{
    start(false);
    // A login without a password gets the same text as one without an ID. The capitals in
    // "Office-Group" and the six letters of "office" break the group text rules, and "a@example"
    // has no dot in its domain.
    const struct {
        int dialog;
        const char* mail;
        const char* id;
        const char* password;
        const char* box;
    } cases[] = {
        {IDD_LOGIN, "", "", "office-pass", "グループIDを入力してください。"},
        {IDD_LOGIN, "", "office-group", "", "グループIDを入力してください。"},
        {IDD_LOGIN, "", "Office-Group", "office-pass",
         "ログインに失敗しました。グループID、パスワードに誤りがあるか\nグループIDの登録がありません。"},
        {IDD_REGISTGROUP, "", "office-group", "office-pass", "メールアドレスを入力してください。"},
        {IDD_REGISTGROUP, "a@example.jp", "", "office-pass", "グループIDを入力してください。"},
        {IDD_REGISTGROUP, "a@example.jp", "office-group", "", "パスワードを入力してください。"},
        {IDD_REGISTGROUP, "a@example", "office-group", "office-pass",
         "グループID、メールアドレス、パスワードを正しく入力してください。"},
        {IDD_REGISTGROUP, "a@example.jp", "office", "office-pass",
         "グループID、メールアドレス、パスワードを正しく入力してください。"},
    };
    for (const auto& c : cases) {
        GroupDialogScript script;
        std::unique_ptr<CGroupDialog> dlg;
        if (c.dialog == IDD_LOGIN)
            dlg = std::make_unique<CLoginDlg>(nullptr, m_dlg->Engine(), m_dlg->Sink());
        else
            dlg = std::make_unique<CRegistGroupDlg>(nullptr, m_dlg->Engine(), m_dlg->Sink());
        const int button = c.dialog == IDD_LOGIN ? IDC_LOGIN_LOGIN : IDC_REGIST_REGIST;
        script.On(c.dialog, [&](QWidget& d) {
            if (c.dialog == IDD_REGISTGROUP)
                S::Type(d, IDC_REGIST_MAIL, c.mail);
            S::Type(d, c.dialog == IDD_LOGIN ? IDC_LOGIN_GROUPID : IDC_GROUP_GROUPID, c.id);
            S::Type(d, IDC_GROUP_PASSWORD, c.password);
            S::Click(d, button);
            // The refused click leaves the dialog open. Without this second click DoModal would
            // not return.
            S::Click(d, IDC_GROUP_CLOSE);
        });
        dlg->DoModal();
        ASSERT_EQ(script.boxes.size(), 1u) << c.box;
        EXPECT_EQ(script.boxes[0].text, c.box);
    }
    EXPECT_EQ(calls(), std::vector<std::string> {});
}

TEST_F(GroupFlowsTest, ForgottenPasswordOnlyOnAComputerThatShared)
{
    start(false);
    {
        // Whether the link can be used shows as soon as the dialog is built, so this one has to
        // come before the settings are written and the other after them.
        CLoginDlg dlg(nullptr, m_dlg->Engine(), m_dlg->Sink());
        EXPECT_FALSE(GetDlgItem(&dlg, IDC_LOGIN_FORGOT)->isEnabled());
    }
    WriteOpenFolderFlag(1);
    WriteGroupSettings(CStringW(u"office-group"), CStringW(u"office-pass"), 0);
    m_fake->Script("ResetPassword", {S_OK, S_OK});
    GroupDialogScript script;
    CLoginDlg dlg(nullptr, m_dlg->Engine(), m_dlg->Sink());
    EXPECT_TRUE(GetDlgItem(&dlg, IDC_LOGIN_FORGOT)->isEnabled());
    script.On(IDD_LOGIN, [&](QWidget& d) {
        S::Follow(d, IDC_LOGIN_FORGOT);
        // The answer must arrive while the dialog is still open. Box one is the question, box two
        // the confirmation, and closing waits for both.
        m_fake->Drain();
        WaitFor([&] { return script.boxes.size() == 2; }, 5000);
        S::Click(d, IDC_GROUP_CLOSE);
    });
    dlg.DoModal();
    // No ID was typed in this test, so the one in the call comes from the stored settings.
    EXPECT_EQ(calls(), std::vector<std::string> {"ResetPassword office-group"});
    ASSERT_EQ(script.boxes.size(), 2u);
    EXPECT_EQ(script.boxes[0].caption, "パスワードを忘れた");
    EXPECT_EQ(script.boxes[1].caption, "送信完了");
}

TEST_F(GroupFlowsTest, LeavingKeepsTheGroupWhenTheComponentRefuses)
{
    WriteGroupSettings(CStringW(u"office-group"), CStringW(u"office-pass"), 1);
    WriteOpenFolderFlag(1);
    start(true);
    // The two ways to be refused: an accepted call whose outcome fails, and a call turned down at
    // once, for which no notification follows. The user gets the same message and the three
    // settings have to stay.
    for (HRESULT refusal : {HRESULT(E_FAIL), HRESULT(SYNC_E_BUSY)}) {
        m_fake->Script("LeaveGroup", refusal == E_FAIL ? ScriptedSynchronizer::Answer {S_OK, E_FAIL}
                                                       : ScriptedSynchronizer::Answer {SYNC_E_BUSY, S_OK});
        GroupDialogScript script;
        script.On(IDD_INITGROUPALERT, [](QWidget& d) { S::Click(d, IDOK); });
        m_dlg->WindowProc(WM_NIMBREL_LEAVEGROUP, 0, 0);
        settle();
        EXPECT_TRUE(script.Done());
        ASSERT_EQ(script.boxes.size(), 1u) << std::hex << refusal;
        EXPECT_EQ(script.boxes[0].text.rfind("共有設定を初期化できませんでした。", 0), 0u);
        EXPECT_EQ(IniValue("GroupID"), "office-group");
        EXPECT_EQ(IniValue("AutoLogin"), "1");
        EXPECT_EQ(IniValue("OpenFolder"), "1");
    }
    // No is no.
    GroupDialogScript script;
    script.On(IDD_INITGROUPALERT, [](QWidget& d) { S::Click(d, IDCANCEL); });
    // Counts the unfiltered calls, so after a No not even the logged-in question may be asked.
    const size_t before = m_fake->Calls().size();
    m_dlg->WindowProc(WM_NIMBREL_LEAVEGROUP, 0, 0);
    settle();
    EXPECT_EQ(m_fake->Calls().size(), before);
}

TEST_F(GroupFlowsTest, InterruptedSharingLogsOutWhenStillLoggedIn)
{
    start(true);
    GroupDialogScript script;
    script.On(IDD_UNEXPECTED, [](QWidget& d) { S::Click(d, IDOK); });
    m_dlg->Flows().ShowSharingInterrupted(*m_dlg);
    EXPECT_TRUE(script.Done());
    std::vector<std::string> c = calls();
    EXPECT_EQ(c, std::vector<std::string> {"Logout"});
    // Logged out already: nothing more to do.
    script.On(IDD_UNEXPECTED, [](QWidget& d) { S::Click(d, IDOK); });
    m_dlg->Flows().ShowSharingInterrupted(*m_dlg);
    // Compared with the earlier list, so a second Logout would show up as an extra entry.
    EXPECT_EQ(calls(), c);
}

TEST_F(GroupFlowsTest, PageLinksOpenTheOfficesPagesOrStayGreyed)
{
    std::vector<std::string> opened;
    // Stands in for opening a page and reports success. It refers to a local of this test and is
    // therefore taken out again before the test ends.
    SetShellOpenHook([&](const CString& target) {
        opened.push_back(CStringW(target).ToUtf8());
        return TRUE;
    });
    {
        CUnexpectedDlg unexpected(nullptr, nullptr, nullptr);
        CInitgroupAlertDlg alert;
        EXPECT_FALSE(GetDlgItem(&unexpected, IDC_UNEXPECTED_SUPPORT)->isEnabled());
        EXPECT_FALSE(GetDlgItem(&alert, IDC_INITGROUP_BACKUP)->isEnabled());
        // Follows the greyed link on purpose. The final comparison expects exactly the two later
        // addresses, so anything opened here would fail it.
        S::Follow(unexpected, IDC_UNEXPECTED_SUPPORT);
    }
    QDir().mkpath(GetShareFolder().ToQString());
    WritePrivateProfileString("Cloud", "SupportURL", "https://share.example.jp/support", GetSharedIniPath().ToCString());
    WritePrivateProfileString("Cloud", "BackupURL", "https://share.example.jp/backup", GetSharedIniPath().ToCString());
    // New dialogs, since the first two were built before the addresses were in the ini.
    CUnexpectedDlg unexpected(nullptr, nullptr, nullptr);
    CInitgroupAlertDlg alert;
    S::Follow(unexpected, IDC_UNEXPECTED_SUPPORT);
    S::Follow(alert, IDC_INITGROUP_BACKUP);
    SetShellOpenHook({});
    EXPECT_EQ(opened, (std::vector<std::string> {"https://share.example.jp/support", "https://share.example.jp/backup"}));
}

TEST_F(GroupFlowsTest, FailedConnectionCheckAfterALoginShowsNoEmptyBox)
{
    WriteGroupSettings(CStringW(u"office-group"), CStringW(u"office-pass"), 1);
    m_fake->Script("Login", {S_OK, E_UNEXPECTED});
    // Here the check is refused at the call itself. The interrupted dialog takes the place of a
    // box, and the invitation follows it.
    m_fake->Script("CheckConnection", {E_UNEXPECTED, S_OK});
    start(false);
    GroupDialogScript script;
    script.On(IDD_UNEXPECTED, [](QWidget& d) { S::Click(d, IDOK); });
    script.On(IDD_SHEREINFO, [](QWidget& d) { S::Click(d, IDC_GROUP_CLOSE); });
    m_dlg->WindowProc(WM_NIMBREL_LOGIN, 0, 0);
    settle();
    ASSERT_TRUE(WaitFor([&] { return script.Done(); })) << script.seen.size() << " " << script.unscripted.size() << LogText().toStdString();
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(IniValue("AutoLogin"), "0");
}

TEST_F(GroupFlowsTest, ProxyAnswersOfTheConnectionCheckBringTheLoginBack)
{
    WriteGroupSettings(CStringW(u"office-group"), CStringW(u"office-pass"), 1);
    m_fake->Script("Login", {S_OK, E_UNEXPECTED});
    // Accepted this time, with the need for a proxy arriving as the outcome. It brings a box of
    // its own and not the interrupted dialog.
    m_fake->Script("CheckConnection", {S_OK, SYNC_E_PROXY_NEEDED});
    start(false);
    GroupDialogScript script;
    script.On(IDD_SHEREINFO, [](QWidget& d) { S::Click(d, IDC_GROUP_CLOSE); });
    m_dlg->WindowProc(WM_NIMBREL_LOGIN, 0, 0);
    settle();
    ASSERT_TRUE(WaitFor([&] { return script.Done(); }));
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "プロキシの設定を行ってください。");
    EXPECT_EQ(script.boxes[0].caption, "プロキシ設定");
}

} // namespace

namespace {

// Pictures of the eight dialogs for a person to look at: run under an X
// server with NIMBREL_DIALOG_SHOTS naming the folder for them.
TEST(GroupDialogShots, EachDialogOnTheScreen)
{
    // Not set and empty count alike: the test is skipped before it writes any settings.
    const char* dir = std::getenv("NIMBREL_DIALOG_SHOTS");
    if (!dir || !*dir)
        GTEST_SKIP() << "NIMBREL_DIALOG_SHOTS names no folder";
    WriteGroupSettings(CStringW(u"office-group"), CStringW(u"office-pass"), 1);
    WriteOpenFolderFlag(1);
    ScriptedSynchronizer engine;
    std::shared_ptr<CSynchronizerNotify> sink;
    const auto shoot = [dir](QWidget& d) {
        // The condition never holds, so this waits the full 700 ms, time for the window to be
        // drawn before the picture is taken.
        WaitFor([] { return false; }, 700);
        const QString file = QString("%1/%2.png").arg(dir).arg(GetDlgCtrlID(&d));
        bool ok = false;
        // Takes the whole screen and not just the dialog, hence the need for a display of its own.
        // The file is named after the dialog's number.
        RunTool("import", {"-window", "root", file}, &ok);
        EXPECT_TRUE(ok) << file.toStdString();
        // Ends the modal loop, so the DoModal call below returns and the next dialog can come.
        static_cast<QDialog&>(d).reject();
    };
    GroupDialogScript script;
    for (int id : {IDD_SHEREINFO, IDD_LOGIN, IDD_REGISTGROUP, IDD_LOGOUT, IDD_GROUPINFO, IDD_CHANGEGROUP,
                   IDD_INITGROUPALERT, IDD_UNEXPECTED})
        script.On(id, [&, id](QWidget& d) {
            // Filled in for the picture alone. No button is clicked, so nothing typed here leads
            // to a call.
            if (id == IDD_REGISTGROUP) {
                S::Type(d, IDC_REGIST_MAIL, "agent@example.jp");
                S::Type(d, IDC_GROUP_GROUPID, "office-group");
                S::Type(d, IDC_GROUP_PASSWORD, "office-pass");
            } else if (id == IDD_CHANGEGROUP) {
                S::Type(d, IDC_CHANGE_MAIL, "agent@example.jp");
                S::Type(d, IDC_CHANGE_NEWID, "office-group");
                S::Type(d, IDC_CHANGE_NEWMAIL, "desk@example.jp");
            }
            shoot(d);
        });
    CShereInfoDlg().DoModal();
    CLoginDlg(nullptr, &engine, sink).DoModal();
    CRegistGroupDlg(nullptr, &engine, sink).DoModal();
    CLogoutDlg(nullptr, &engine, sink).DoModal();
    CGroupInfoDlg().DoModal();
    CChangeGroupDlg(nullptr, &engine, sink).DoModal();
    CInitgroupAlertDlg().DoModal();
    CUnexpectedDlg(nullptr, &engine, sink).DoModal();
    EXPECT_TRUE(script.Done());
}

} // namespace
