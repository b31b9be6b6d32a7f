// The proxy settings: the scrambled, sealed store, the communication
// settings dialog against the scripted component, and nimbrel's start
// handing the stored proxy on.
#include "CloudTestSupport.h"
#include "GroupDialogScript.h"

#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/ProxyDialogs.h"
#include "cloudsync/ProxySetting.h"
#include "standin/ScriptedSynchronizer.h"
#include "cloudsync/SyncLog.h"
#include "cloudsync/SynchronizerMaker.h"
#include "resources/NimbrelDialogIds.h"
#include "resources/NimbrelMessages.h"
#include "platform/ui/ShellOpen.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using S = GroupDialogScript;

// Checks the proxy record from its scrambled line on disk up to the calls that reach the
// component. The scrambler is tested alone first. After that a scripted synchronizer stands behind
// a real CNimbrelDlg, and CProxyDlg is worked by steps scripted per dialog id. Results are read
// from the fake's call list, the store file and the log text. A record that nimbrel's start should
// find has to be saved before start() or restart().
const char* const kStoredLine = "Ik9UeNgIhoLsSK6Y2cmlYg51enQkbgOeUVPYUt_hXf1_RuSa3DofJQqX0afAs-kXKfwc";

// A store that cannot be opened reads as an empty string, the same as an empty store. A check that
// some text is absent therefore means something only after a successful Save().
std::string readStore()
{
    QFile f(CProxySetting::StorePath().ToQString());
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Masks the file type away and keeps the nine permission bits, so the result can be compared with
// 0600 directly. A failed stat gives 0, which cannot pass for the expected mode.
unsigned storeMode()
{
    struct stat st {};
    return stat(CProxySetting::StorePath().ToUtf8().c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// Builds a record in memory without touching the store. Tests that must show the scheme port is
// really kept pass 80, because the default 443 could also come from a fresh record.
CProxySetting record(int use, const char16_t* server, const char16_t* port, const char16_t* user,
                     const char16_t* password, int schemePort = 443)
{
    CProxySetting s;
    s.m_nUseProxy = use;
    s.m_strServer = server;
    s.m_strPort = port;
    s.m_strUser = user;
    s.m_strPassword = password;
    s.m_nSchemePort = schemePort;
    return s;
}

// Equality here means what IsProxySettingChanged compares, so the tests use the same measure the
// function gives its callers. On failure both records are printed through Format().
void expectSame(const CProxySetting& a, const CProxySetting& b)
{
    EXPECT_FALSE(IsProxySettingChanged(a, b)) << a.Format().ToUtf8() << " / " << b.Format().ToUtf8();
}

// Encodes each text twice and expects two different lines that decode to the same text. Comparing
// two encoded lines therefore says nothing about whether their contents are equal; they have to be
// decoded first.
TEST(ProxyScrambler, TextsComeBackAndShortOnesAreHidden)
{
    // The texts of 19 and 20 bytes sit on either side of the length below which a minimum line
    // size is checked. The Japanese line goes through ToCString and brings multi-byte text with an
    // escaped comma.
    const std::string cases[] = {
        "a",
        "1,proxy.example,8080,,,443",
        std::string(19, 'x'),
        std::string(20, 'y'),
        CStringW(u"1,社内プロキシ,3128,営業部,ﾊﾟｽﾜｰﾄﾞ\\,x,80").ToCString().GetString(),
        std::string(300, 'z'),
    };
    for (const std::string& plain : cases) {
        std::string first, second, back;
        ASSERT_EQ(nqRegEx::Encode(plain.c_str(), first), 0) << plain;
        ASSERT_EQ(nqRegEx::Encode(plain.c_str(), second), 0) << plain;
        EXPECT_NE(first, second) << "two encodings of " << plain;
        // A single letter turns up in any line by chance; a word does not.
        if (plain.size() >= 4) {
            EXPECT_EQ(first.find(plain), std::string::npos) << plain;
        }
        // Even the one-letter text must give a line of at least 32 characters, so the length of
        // the line does not tell how short the text was.
        if (plain.size() < 20) {
            EXPECT_GE(first.size(), 32u) << plain;
        }
        // Decode is expected to refuse 520 characters with -4, so what Encode writes has to stay
        // below that, also for the 300-byte text.
        EXPECT_LT(first.size(), 520u);
        ASSERT_EQ(nqRegEx::Decode(first.c_str(), back), 0);
        EXPECT_EQ(back, plain);
        ASSERT_EQ(nqRegEx::Decode(second.c_str(), back), 0);
        EXPECT_EQ(back, plain);
    }
}

TEST(ProxyScrambler, RefusesWhatItCannotTake)
{
    // Both directions share their codes: -2 for null, -3 for empty and -4 for too long. Decode
    // also answers -2 for a character outside its alphabet, so that code alone does not tell a
    // null pointer from a bad line.
    std::string out;
    EXPECT_EQ(nqRegEx::Encode(nullptr, out), -2);
    EXPECT_EQ(nqRegEx::Encode("", out), -3);
    // The round trip above accepts 300 bytes and this refuses 400, so the longest text Encode
    // takes lies between the two.
    EXPECT_EQ(nqRegEx::Encode(std::string(400, 'p').c_str(), out), -4);
    EXPECT_EQ(nqRegEx::Decode(nullptr, out), -2);
    EXPECT_EQ(nqRegEx::Decode("", out), -3);
    EXPECT_EQ(nqRegEx::Decode("abc,def", out), -2); // "," is not in the alphabet
    EXPECT_EQ(nqRegEx::Decode(std::string(520, 'A').c_str(), out), -4);
}

TEST(ProxyScrambler, ALineWrittenByAnEarlierBuildStillReads)
{
    // Written once by this scrambler: its key, seeds, alphabet and
    // generator must never change, or every user's store is lost.
    const char* const stored = kStoredLine;
    std::string back;
    ASSERT_EQ(nqRegEx::Decode(stored, back), 0);
    // Decode gives the record line back with its escape still in place. The fields are use,
    // server, port, user, password and scheme port; the backslash marks a comma that belongs to
    // the password and does not separate fields.
    EXPECT_EQ(back, "1,proxy.example,3128,agent,se\\,cret,443");
}

// The window is built in SetUp but not started, which leaves a test room to prepare the store
// first. The scripted component is shared between the window and the test, so the test can script
// answers and read calls while the window uses it.
class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fake = std::make_shared<ScriptedSynchronizer>();
        // The lambda looks m_fake up at the time it is called. restart() can therefore swap in a
        // new fake without setting the maker again.
        SetSynchronizerMaker([this] { return m_fake; });
        GetSyncLog().SetEnabled(1);
        QDir().mkpath(UserFolder() + "/Brinkelt");
        m_dlg = std::make_unique<CNimbrelDlg>(NimbrelServices {&m_timer, &m_link, nullptr});
    }

    void TearDown() override
    {
        // The window goes first, while the maker and the log it worked with are still in place.
        m_dlg.reset();
        SetSynchronizerMaker(nullptr);
        FreeSyncLog();
    }

    // An ASSERT in a helper ends the helper, not the test that called it. After a failed start the
    // test records the failure and runs on.
    void start() { ASSERT_TRUE(m_dlg->OnInitDialog()); }

    // A new component and hidden window, for a case of its own.
    void restart()
    {
        // The old window is released before its component is replaced. The new fake begins with an
        // empty call list, but the log is not freed, so its text adds up over several restarts;
        // the last test counts on that.
        m_dlg.reset();
        m_fake = std::make_shared<ScriptedSynchronizer>();
        GetSyncLog().SetEnabled(1);
        m_dlg = std::make_unique<CNimbrelDlg>(NimbrelServices {&m_timer, &m_link, nullptr});
        start();
    }

    // Drops the login questions and the sink registration, which are not what these tests look at.
    // Order and duplicates of the remaining calls are kept.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> out;
        for (const std::string& c : m_fake->Calls())
            if (c != "IsLoggedIn" && c != "AdviseSink")
                out.push_back(c);
        return out;
    }

    // Runs the dialog with the step; the script closes it when it stays up.
    void runDialog(GroupDialogScript& script, const std::function<void(QWidget&)>& step)
    {
        // The step runs inside the modal loop of DoModal. An accepted Apply closes the dialog by
        // itself within the short wait; after a refusal it stays up, and without the Cancel here
        // DoModal would not return.
        script.On(IDD_PROXY, [&, step](QWidget& d) {
            step(d);
            m_fake->Drain();
            WaitFor([&] { return !d.isVisible(); }, 300);
            if (d.isVisible())
                S::Click(d, IDCANCEL);
        });
        CProxyDlg dlg(nullptr, m_dlg->Engine(), m_dlg->Sink());
        dlg.DoModal();
        EXPECT_TRUE(script.Done());
    }

    // setChecked states the wanted result, where a click would toggle. Asking for the state the
    // box already has changes nothing.
    static void Check(QWidget& d, bool on) { qobject_cast<QCheckBox*>(GetDlgItem(&d, IDC_PROXY_USE))->setChecked(on); }

    // Swallows the window's timer requests, so no timer tick can add calls in the middle of a
    // test.
    class NullTimer : public INimbrelTimer {
    public:
        void SetTimer(UINT, UINT) override {}
        void KillTimer(UINT) override {}
    } m_timer;
    // Drops what the window posts to the main program; no test in this fixture looks at it.
    class NullLink : public IMainWindowLink {
    public:
        void Post(DWORD, UINT, WPARAM, LPARAM) override {}
    } m_link;
    std::shared_ptr<ScriptedSynchronizer> m_fake;
    // Declared after m_timer and m_link, whose addresses the window was given. Members are
    // destroyed in reverse order, so both outlive the window.
    std::unique_ptr<CNimbrelDlg> m_dlg;
};

TEST_F(ProxyTest, StoreKeepsEveryFieldSealedAndForItsUserOnly)
{
    // User and password contain the separator and the password also the escape character itself,
    // so a field split at the wrong place would show up in the comparison below.
    const CProxySetting saved = record(1, u"proxy.example", u"3128", u"営業,部", u"se,cr\\et", 80);
    ASSERT_TRUE(saved.Save());
    EXPECT_EQ(storeMode(), 0600u);
    const std::string line = readStore();
    EXPECT_EQ(line.find("proxy.example"), std::string::npos);
    EXPECT_EQ(line.find("se,cr"), std::string::npos);
    std::string scrambled;
    // The line end is not part of the seal and has to be cut off first. Without a line end find()
    // gives npos and substr() takes the whole text.
    EXPECT_TRUE(CProxySetting::Protector().Unseal(line.substr(0, line.find('\n')), scrambled));

    CProxySetting loaded;
    loaded.Load();
    expectSame(loaded, saved);

    // A store someone else could read is narrowed by the next save.
    chmod(CProxySetting::StorePath().ToUtf8().c_str(), 0644);
    // Here loaded still holds the first record. Comparing it with the defaults after the next Load
    // shows that an all-default record is written and read like another one, and that the old
    // values are replaced.
    ASSERT_TRUE(CProxySetting().Save());
    EXPECT_EQ(storeMode(), 0600u);
    loaded.Load();
    expectSame(loaded, CProxySetting());
}

TEST_F(ProxyTest, AnOlderUnsealedLineIsReadAndSealedAtTheNextSave)
{
    std::string scrambled;
    ASSERT_EQ(nqRegEx::Encode("1,proxy.example,8080,agent,secret,443", scrambled), 0);
    {
        // The inner block closes the file before Load opens it, so the bytes are on disk by then.
        // The line ends with CR LF, which the reader must not take as part of the scrambled text.
        QFile f(CProxySetting::StorePath().ToQString());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(scrambled + "\r\n"));
    }
    CProxySetting loaded;
    loaded.Load();
    expectSame(loaded, record(1, u"proxy.example", u"8080", u"agent", u"secret"));
    ASSERT_TRUE(loaded.Save());
    const std::string line = readStore();
    std::string unsealed;
    // The file was unsealed before, so a successful Unseal shows that Save wrote it in the new
    // form although nothing in the record had changed.
    EXPECT_TRUE(CProxySetting::Protector().Unseal(line.substr(0, line.find('\n')), unsealed));
}

TEST_F(ProxyTest, ALineThatDoesNotDecodeLeavesTheRecord)
{
    std::string notARecord;
    ASSERT_EQ(nqRegEx::Encode("just some words", notARecord), 0);
    // The lines fail at different depths: nothing at all, foreign text, letters of the alphabet
    // that form no record, a proper encoding of something that has no fields, and a proper seal
    // around text that is not scrambled.
    const std::string lines[] = {"", "not ours at all!", std::string(60, 'A'), notARecord,
                                 CProxySetting::Protector().Seal("%%%")};
    for (const std::string& line : lines) {
        QFile f(CProxySetting::StorePath().ToQString());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(line + "\n"));
        // f is still in scope when Load runs, so it has to be closed by hand for the line to reach
        // the disk.
        f.close();
        CProxySetting loaded;
        loaded.Load();
        expectSame(loaded, CProxySetting());
    }
    QFile::remove(CProxySetting::StorePath().ToQString());
    // Starts from values that differ from the defaults. Otherwise a Load that resets the record
    // when the file is missing would look the same as one that leaves it alone.
    CProxySetting kept = record(1, u"kept", u"1", u"", u"");
    kept.Load();
    expectSame(kept, record(1, u"kept", u"1", u"", u""));
}

TEST_F(ProxyTest, ApplyChecksAddressAndPort)
{
    start();
    const struct {
        bool use;
        const char* server;
        const char* port;
        const char* box; // "" when accepted
        // The expected text is scheme port, server, port, a flag for credentials and the user.
        // Without a user the flag is 0 and the text ends in a blank, which belongs to the
        // comparison.
        const char* setProxy;
    } cases[] = {
        {true, "proxy.example", "65536", "ポート番号は0-65535の間で設定ください。", ""},
        {true, "proxy.example", "80a", "ポート番号は0-65535の間で設定ください。", ""},
        {true, "", "3128", "プロキシ設定を入力してください。", ""},
        {true, "proxy.example", "", "プロキシ設定を入力してください。", ""},
        {true, "proxy.example", "0", "", "SetProxyInfo 443 proxy.example 0 0 "},
        {true, "proxy.example", "65535", "", "SetProxyInfo 443 proxy.example 65535 0 "},
        {false, "", "", "", ""},
    };
    for (const auto& c : cases) {
        // Each row must be compared with an empty store. Otherwise the last row, with no proxy,
        // would follow the saved record with port 65535, and removing that proxy would add a
        // RemoveProxyInfo call.
        QFile::remove(CProxySetting::StorePath().ToQString());
        // The fake keeps its calls since it was made, so the count before the dialog marks where
        // this row's calls begin.
        const size_t before = m_fake->Calls().size();
        GroupDialogScript script;
        runDialog(script, [&](QWidget& d) {
            Check(d, c.use);
            S::Type(d, IDC_PROXY_SERVER, c.server);
            S::Type(d, IDC_PROXY_PORT, c.port);
            S::Click(d, IDC_PROXY_APPLY);
        });
        const std::vector<std::string> all = m_fake->Calls();
        const std::vector<std::string> made(all.begin() + long(before), all.end());
        if (*c.box) {
            ASSERT_EQ(script.boxes.size(), 1u) << c.port;
            EXPECT_EQ(script.boxes[0].text, c.box);
            EXPECT_EQ(script.boxes[0].caption, "プロキシ設定");
            // The streamed part is evaluated only when the check fails, so front() is not reached
            // on an empty list.
            EXPECT_TRUE(made.empty()) << made.front();
        } else {
            EXPECT_TRUE(script.boxes.empty()) << c.port << " " << script.boxes[0].text;
            std::vector<std::string> expected;
            if (*c.setProxy)
                expected.push_back(c.setProxy);
            // The connection is checked after each accepted Apply, also in the last row, where no
            // proxy call comes before it.
            expected.push_back("CheckConnection");
            EXPECT_EQ(made, expected) << c.port;
        }
    }
}

TEST_F(ProxyTest, UnchangedSettingsOnlyCheckTheConnection)
{
    ASSERT_TRUE(record(1, u"proxy.example", u"3128", u"agent", u"secret").Save());
    start();
    // Taken after start(), because the start itself hands the stored proxy on and that
    // SetProxyInfo must not count as one made by the dialog.
    const size_t before = m_fake->Calls().size();
    GroupDialogScript script;
    bool closed = false;
    // Scripted directly instead of through runDialog, which would cancel a dialog that stays open.
    // Here the dialog has to close by itself, and closed records that.
    script.On(IDD_PROXY, [&](QWidget& d) {
        EXPECT_TRUE(qobject_cast<QCheckBox*>(GetDlgItem(&d, IDC_PROXY_USE))->isChecked());
        EXPECT_EQ(S::Text(d, IDC_PROXY_SERVER), "proxy.example");
        EXPECT_EQ(S::Text(d, IDC_PROXY_PORT), "3128");
        EXPECT_TRUE(GetDlgItem(&d, IDC_PROXY_CREDENTIALS)->isEnabled());
        S::Click(d, IDC_PROXY_APPLY);
        m_fake->Drain();
        closed = WaitFor([&] { return !d.isVisible(); }, 5000);
    });
    CProxyDlg(nullptr, m_dlg->Engine(), m_dlg->Sink()).DoModal();
    EXPECT_TRUE(closed);
    const std::vector<std::string> all = m_fake->Calls();
    EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), std::vector<std::string> {"CheckConnection"});
}

TEST_F(ProxyTest, ClearingTheBoxStoresTheDefaultsAndRemovesTheProxy)
{
    // Scheme port 80 differs from the default, so the comparison at the end also shows that
    // clearing the box puts this field back, not just the visible ones.
    ASSERT_TRUE(record(1, u"proxy.example", u"3128", u"agent", u"secret", 80).Save());
    start();
    const size_t before = m_fake->Calls().size();
    GroupDialogScript script;
    runDialog(script, [&](QWidget& d) {
        Check(d, false);
        EXPECT_FALSE(GetDlgItem(&d, IDC_PROXY_SERVER)->isEnabled());
        EXPECT_FALSE(GetDlgItem(&d, IDC_PROXY_CREDENTIALS)->isEnabled());
        S::Click(d, IDC_PROXY_APPLY);
    });
    const std::vector<std::string> all = m_fake->Calls();
    EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()),
              (std::vector<std::string> {"RemoveProxyInfo", "CheckConnection"}));
    // Filled with values that differ from the defaults, so the defaults found afterwards must have
    // come from the store.
    CProxySetting loaded = record(1, u"x", u"1", u"u", u"p", 80);
    loaded.Load();
    expectSame(loaded, CProxySetting());
    EXPECT_TRUE(LogText().contains("RemoveProxyInfo --->  hr=0 "));
}

TEST_F(ProxyTest, CredentialsGoToTheComponentAndTheStoreButNotTheLog)
{
    start();
    const size_t before = m_fake->Calls().size();
    GroupDialogScript script;
    // The settings dialog has two steps, before and after the credentials dialog. Apply belongs in
    // the second, since the user and password are not known to the settings before the inner
    // dialog was closed with OK.
    script.On(IDD_PROXY, [&](QWidget& d) {
        Check(d, true);
        S::Type(d, IDC_PROXY_SERVER, "proxy.example");
        S::Type(d, IDC_PROXY_PORT, "3128");
        S::Click(d, IDC_PROXY_CREDENTIALS);
    });
    script.On(IDD_PROXYUSER, [](QWidget& d) {
        S::Type(d, IDC_PROXYUSER_USER, "agent");
        S::Type(d, IDC_PROXYUSER_PASSWORD, "pa,ss-word");
        S::Click(d, IDOK);
    });
    bool closed = false;
    script.On(IDD_PROXY, [&](QWidget& d) {
        S::Click(d, IDC_PROXY_APPLY);
        m_fake->Drain();
        closed = WaitFor([&] { return !d.isVisible(); }, 5000);
    });
    CProxyDlg(nullptr, m_dlg->Engine(), m_dlg->Sink()).DoModal();
    EXPECT_TRUE(closed);
    const std::vector<std::string> all = m_fake->Calls();
    // The recorded call shows the credentials flag and the user but not the password. That the
    // password arrived whole, comma included, is shown by the stored record below.
    EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()),
              (std::vector<std::string> {"SetProxyInfo 443 proxy.example 3128 1 agent", "CheckConnection"}));
    CProxySetting loaded;
    loaded.Load();
    expectSame(loaded, record(1, u"proxy.example", u"3128", u"agent", u"pa,ss-word"));
    const QString log = LogText();
    // Comes before the check for the password: it proves that the call was logged, so the absence
    // below is not just that of an empty log.
    EXPECT_TRUE(log.contains("SetProxyInfo --->  hr=0 "));
    EXPECT_FALSE(log.contains("pa,ss-word"));
}

TEST_F(ProxyTest, AnswersOfTheCheckAndRefusalsOfTheComponent)
{
    // setProxy is the result of SetProxyInfo itself, while checkOutcome is the answer
    // CheckConnection delivers after the call has returned S_OK. The accepted row uses 1, a
    // success code that is not S_OK: as an HRESULT it is not negative, unlike 0x80070057, so a
    // test for equality with 0 would wrongly refuse it.
    const struct {
        const char* what;
        uint32_t setProxy;
        uint32_t checkOutcome;
        const char* box; // "" for none
        bool interrupted;
        bool closes;
    } cases[] = {
        {"proxy wants credentials", 0, 0xA0011015, "プロキシサーバーの認証情報が必要です。", false, false},
        {"no connection", 0, 0xA0011013, "通信に失敗しました。インターネットの接続またはプロキシの設定を確認ください。", false,
         false},
        {"proxy needed", 0, 0xA0011014, "プロキシの設定を行ってください。", false, false},
        {"component refuses the proxy", 0x80070057, 0, "プロキシ設定を入力してください。", false, false},
        {"unknown answer", 0, 0xA0011000, "", true, false},
        {"accepted", 1, 0, "", false, true},
    };
    for (const auto& c : cases) {
        // Removed before the restart, so the start finds no proxy and the address typed below
        // counts as a change. Without a change SetProxyInfo would not be called and its scripted
        // answer would go unused.
        QFile::remove(CProxySetting::StorePath().ToQString());
        restart();
        // Has to follow restart(), which replaces the fake and with it the scripted answers.
        m_fake->Script("SetProxyInfo", {HRESULT(c.setProxy)});
        m_fake->Script("CheckConnection", {S_OK, HRESULT(c.checkOutcome)});
        GroupDialogScript script;
        bool closed = false, interrupted = false;
        script.On(IDD_PROXY, [&](QWidget& d) {
            Check(d, true);
            S::Type(d, IDC_PROXY_SERVER, "proxy.example");
            S::Type(d, IDC_PROXY_PORT, "3128");
            S::Click(d, IDC_PROXY_APPLY);
            m_fake->Drain();
            // The wait ends on whichever comes first: the dialog closed, a message box was shown,
            // or the unexpected-error dialog appeared. The second condition then keeps closed true
            // for the first of these alone.
            closed = WaitFor([&] { return !d.isVisible() || !script.boxes.empty() || interrupted; }, 3000)
                     && !d.isVisible();
            if (d.isVisible())
                S::Click(d, IDCANCEL);
        });
        // The step is added just for the row that expects this dialog, so its appearance in
        // another row is not answered as if it were normal.
        if (c.interrupted)
            script.On(IDD_UNEXPECTED, [&](QWidget& d) {
                interrupted = true;
                S::Click(d, IDOK);
            });
        CProxyDlg(nullptr, m_dlg->Engine(), m_dlg->Sink()).DoModal();
        EXPECT_EQ(closed, c.closes) << c.what;
        EXPECT_EQ(interrupted, c.interrupted) << c.what;
        if (*c.box) {
            ASSERT_EQ(script.boxes.size(), 1u) << c.what;
            EXPECT_EQ(script.boxes[0].text, c.box) << c.what;
            EXPECT_EQ(script.boxes[0].caption, "プロキシ設定");
        } else {
            EXPECT_TRUE(script.boxes.empty()) << c.what;
        }
    }
}

TEST_F(ProxyTest, SystemSettingsOpenTheDesktopsToolOrSayWhereTheyAre)
{
    QTemporaryDir bin;
    const QByteArray oldPath = qgetenv("PATH");
    std::vector<std::string> started;
    // Takes the place of starting a program: it notes the program with its first argument and
    // reports success, so no settings window opens on the desktop that runs the test.
    SetStartProgramHook([&](const CString& program, const std::vector<CString>& args) {
        started.push_back(std::string(program.GetString()) + (args.empty() ? "" : " " + std::string(args[0].GetString())));
        return TRUE;
    });
    const struct {
        const char* tool; // nullptr: none installed
        const char* started;
    } cases[] = {{"systemsettings", "kcm_proxy"}, {"gnome-control-center", "network"}, {nullptr, ""}};
    // The folder is not emptied between the first two rows. In the second both tools are present
    // and gnome-control-center is expected, and the last row removes both, so the order of the
    // rows matters.
    for (const auto& c : cases) {
        started.clear();
        qputenv("PATH", bin.path().toUtf8());
        if (c.tool) {
            QFile tool(bin.filePath(c.tool));
            ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
            tool.write("#!/bin/sh\nexit 0\n");
            tool.close();
            // A search along PATH looks for executable files, so the tool needs the execute
            // permission to be found.
            tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            for (const QString& f : QDir(bin.path()).entryList(QDir::Files))
                QFile::remove(bin.filePath(f));
        }
        GroupDialogScript script;
        runDialog(script, [](QWidget& d) { S::Click(d, IDC_PROXY_SYSTEM_SETTINGS); });
        // Put back before the checks, because a failing ASSERT leaves the test at once and later
        // tests run tools found through PATH.
        qputenv("PATH", oldPath);
        if (c.tool) {
            ASSERT_EQ(started.size(), 1u) << c.tool;
            // The program may be given with its folder, so the name and argument are searched for
            // and not compared with the whole text.
            EXPECT_NE(started[0].find(std::string(c.tool) + " " + c.started), std::string::npos) << started[0];
            EXPECT_TRUE(script.boxes.empty());
        } else {
            EXPECT_TRUE(started.empty());
            ASSERT_EQ(script.boxes.size(), 1u);
            EXPECT_NE(script.boxes[0].text.find("ネットワークプロキシ"), std::string::npos);
        }
    }
    SetStartProgramHook({});
}

TEST_F(ProxyTest, TheLoginLinkOpensTheSettingsAndComesBackToTheLogin)
{
    start();
    GroupDialogScript script;
    script.On(IDD_SHEREINFO, [](QWidget& d) { S::Click(d, IDC_SHARE_NEXT); });
    // The login dialog is scripted twice. The second step is reached only if closing the proxy
    // settings brings the login back.
    script.On(IDD_LOGIN, [](QWidget& d) {
        EXPECT_TRUE(GetDlgItem(&d, IDC_LOGIN_PROXY)->isEnabled());
        S::Follow(d, IDC_LOGIN_PROXY);
    });
    script.On(IDD_PROXY, [](QWidget& d) { S::Click(d, IDCANCEL); });
    script.On(IDD_LOGIN, [](QWidget& d) { S::Click(d, IDC_GROUP_CLOSE); });
    m_dlg->WindowProc(WM_NIMBREL_LOGIN, 1, 0);
    EXPECT_TRUE(WaitFor([&] { return script.Done(); }));
    EXPECT_TRUE(script.unscripted.empty());
}

TEST_F(ProxyTest, NimbrelsStartHandsTheStoredProxyOn)
{
    // The last row holds a complete address and credentials with the use flag at 0: the flag
    // decides, not whether an address is there.
    const struct {
        CProxySetting stored;
        const char* call; // "" for none
    } cases[] = {
        {record(1, u"proxy.example", u"3128", u"agent", u"secret", 80), "SetProxyInfo 80 proxy.example 3128 1 agent"},
        {record(1, u"proxy.example", u"8080", u"", u""), "SetProxyInfo 443 proxy.example 8080 0 "},
        {record(0, u"proxy.example", u"8080", u"agent", u"secret"), ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.stored.Save());
        restart();
        std::vector<std::string> proxyCalls;
        for (const std::string& call : calls())
            if (call.rfind("SetProxyInfo", 0) == 0)
                proxyCalls.push_back(call);
        if (*c.call)
            EXPECT_EQ(proxyCalls, std::vector<std::string> {c.call});
        else
            EXPECT_TRUE(proxyCalls.empty());
    }
    const QString log = LogText();
    // The log has run on through all three restarts, so the count of two stands for the first two
    // rows; the third start added none.
    EXPECT_EQ(log.count("SetProxyInfo --->  hr=0 "), 2);
    EXPECT_FALSE(log.contains("secret"));
}

} // namespace
