// The program as a user starts it, run as its own process under the
// offscreen platform: the services it installs, the settings it applies and
// saves, and a document named on its command line.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoImageList.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoTextureDraw.h"
#include "platform/image/CDib.h"
#include "platform/system/MessageChannel.h"
#include "platform/system/SharedMemory.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The shared block by which a running program makes its window known; start() waits for its first
// word to become non-zero.
const char* const kBlockName = "_TolbreckWemblorDesignerVer3.0_";
// Used both for the wait until the window is there and for the wait until the process has ended.
constexpr int kStartTimeoutMs = 60000;
// Relative to the test's data root, so the settings of the user who runs the tests are not
// touched.
const char* const kIni = "/local/Tolbreck Brinkelt 3/Brinkelt/Tolbreck Brinkelt3.ini";

// Drives the real program from outside: the environment and the seeded settings go in before the
// start, commands go through the window's message channel, and the results are read from files
// below the data root. A test calls start(), may send commands, then calls close(), and looks at
// most results only after that.
class StartedProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiApp();
        // Both values are seeded before any start. The log lines are read back by logText(), and
        // the common folder is the one common() builds its paths on.
        SeedDword(HKEY_CURRENT_USER, "Environment", "Logging", 1);
        SeedString(HKEY_LOCAL_MACHINE, "Directories", "CommonDataDir", m_root.path() + "/common");
    }
    void TearDown() override
    {
        // A test that stops early never reaches close(), so its program is ended here.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        // Opened and let go once the process is gone. A block left behind with a non-zero first
        // word would make the next start() report a window before there is one.
        NamedSharedMemory cleanup;
        cleanup.OpenExisting(kBlockName, 524);
    }

    QString root() const { return ToQString(m_root.path()); }
    QString common() const { return root() + "/common/Brinkelt/"; }
    // Only the stem of the path: the texts are read from it with ".txt" added, the picture of the
    // view with ".png".
    QString record() const { return root() + "/window"; }

    // Starts the program and waits until its window is registered; the
    // window's channel is named by the program's process.
    bool start(const QStringList& args, const QProcessEnvironment& extra = {})
    {
        // The order matters, since a later insert replaces an earlier one: the system's values
        // come first, then the test's extras, and the fixture's own entries last, so no test can
        // redirect the data root by accident.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        env.insert("BRINKELT_ROOT", root());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Message boxes are written to this file, which boxes() reads back, as nobody can answer
        // them on the offscreen platform.
        env.insert("BRINKELT_MESSAGEBOX_RECORD", root() + "/messageboxes.txt");
        env.insert("BRINKELT_WINDOW_RECORD", record());
        m_process.setProcessEnvironment(env);
        // The program's error output shows up among the test's own, which helps when a start
        // fails.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(BRINKELT_BINARY, args);
        if (!m_process.waitForStarted(kStartTimeoutMs))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kStartTimeoutMs && m_process.state() == QProcess::Running) {
            // Opened anew in each round and released before the sleep. The block alone is not
            // enough: it can exist while its first word is still zero, before the window is
            // registered.
            NamedSharedMemory block;
            if (block.OpenExisting(kBlockName, 524) && block.ReadFirstWord() != 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Sends the window a command, as its menu or accelerator would.
    void command(UINT id, UINT message = WM_COMMAND)
    {
        EXPECT_TRUE(SendChannelMessages(channel(), {{message, id, 0, {}}}));
    }

    // Asks the window to close, as the window manager would, and waits for the end.
    int close()
    {
        EXPECT_TRUE(SendChannelMessages(channel(), {{WM_CLOSE, 0, 0, {}}}));
        if (!m_process.waitForFinished(kStartTimeoutMs))
            return -1;
        return m_process.exitCode();
    }

    // Built from the process id on each call, as every start has a new one. It is of use only
    // while the program runs, because QProcess gives 0 as the id afterwards.
    CString channel() const
    {
        CString name;
        name.Format("qelwnd-%lld", static_cast<long long>(m_process.processId()));
        return name;
    }

    // Each line of the record is a key, a tab and the value. A missing file or key gives a null
    // string, which equals no expected title.
    QString recorded(const char* key) const
    {
        QFile f(record() + ".txt");
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
            if (line.startsWith(QString(key) + "\t"))
                return line.mid(int(strlen(key)) + 1);
        return QString();
    }

    QString logText() const
    {
        // Joins all the log files in the folder, so a count over the result covers every start
        // made by the test.
        QDir dir(root() + "/local/Tolbreck Brinkelt 3");
        QString all;
        for (const QString& name : dir.entryList({"hwj_*.log"}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                all += ToQString(CString(f.readAll().constData()));
        }
        return all;
    }

    // A file that is not there reads as empty, so isEmpty() means that no box was recorded.
    QString boxes() const
    {
        QFile f(root() + "/messageboxes.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString crudini(const char* section, const char* key) const { return CrudiniGet(root() + kIni, section, key); }

    // Declared before the process and so destroyed after it: the folder outlasts the program that
    // works in it.
    FreshDataRoot m_root;
    QProcess m_process;
};

// Saved through the drawing code's own CDib as a 24-bit bitmap.
void WritePicture(const QString& path, QRgb colour)
{
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(colour);
    CDib dib;
    ASSERT_TRUE(dib.CreateFromImage(tile, 24));
    ASSERT_TRUE(dib.SaveBMP(path));
}

// An index line holds the entry's name, a slash and the file name. It is converted from UTF-8
// first, so the file gets the bytes of a CString and not those of the literal.
void WriteIndex(const QString& folder, const char* index, const char* line)
{
    QDir().mkpath(folder);
    QFile f(folder + "/" + index);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CStringFromUtf8(line).GetString());
}

// Counts pixels whose three channels each lie within 23 of the colour. For the green of 192 that
// means 169 to 215, so small changes from painting do not matter.
int CountNear(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 24 && std::abs(qGreen(p) - qGreen(colour)) < 24 &&
                std::abs(qBlue(p) - qBlue(colour)) < 24)
                ++n;
        }
    return n;
}

TEST_F(StartedProgram, OpensTheNamedDocumentWithItsListFillsAndTitlesTheWindow)
{
    // The common data's own lists: an all-black pattern (painted in the
    // pattern's foreground) and a green texture.
    WriteIndex(common() + "パターン", "PINDEX.DAT", "黒/black.bmp\r\n");
    WritePicture(common() + "パターン/black.bmp", 0xFF000000);
    WriteIndex(common() + "テクスチャ", "TINDEX.DAT", "緑/green.bmp\r\n");
    WritePicture(common() + "テクスチャ/green.bmp", 0xFF00C000);

    // A document whose upper half carries the pattern in red, its lower half
    // the texture; both refer to their lists by index only.
    const QString docPath = root() + "/見本.kzb";
    {
        kvoImageList patterns;
        // The first entry, which the fill below refers to as index 0.
        patterns.Add(new _kvoImageListItem(1, "black", FromQString(common() + "パターン/black.bmp")));
        kvoDocument doc;
        doc.Initialize();
        // Lengths are in 0.1 mm, so 2100 x 2970 is upright A4.
        kvoPaper* page = doc.GetCanvas()->GetPage(0);
        const RECT a4{0, 0, 2100, 2970};
        page->SetPaperRect(&a4);
        // A strip from 1400 to 1500 stays free between the two, so neither fill covers the other.
        const RECT upper{0, 0, 2100, 1400}, lower{0, 1500, 2100, 2970};
        auto* patterned = new kvoRect(&upper, nullptr, 0x311);
        // The tile is black and the foreground red, so red in the saved view shows that the
        // pattern was found and that the fill's own colour was used.
        patterned->SetFillDraw(new kvoPatternDraw(&patterns, 0, RGB(255, 255, 255), RGB(255, 0, 0)));
        page->AddChild(patterned);
        auto* textured = new kvoRect(&lower, nullptr, 0x311);
        auto* texture = new kvoTextureDraw;
        // Only the number is set. The program has to find the picture through the index file
        // written above.
        texture->SetIndex(0);
        textured->SetFillDraw(texture);
        page->AddChild(textured);
        ASSERT_TRUE(doc.OnSaveDocument(FromQString(docPath)));
        // The pattern list is a local of this block, so the pointer shared by the class is cleared
        // before the list goes.
        kvoPatternDraw::SetPatternList(nullptr);
    }

    ASSERT_TRUE(start({docPath}));
    // The title, the picture and the log are looked at after the end of the process, when nothing
    // is being written any more.
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(recorded("title"), QString::fromUtf8("見本.kzb - ブリンケルトデザイナー3"));
    EXPECT_NE(recorded("cursor"), "none") << "the tools' cursors are loaded";
    QImage view(record() + ".png");
    ASSERT_FALSE(view.isNull());
    // The limit asks for a painted area, not for a few stray pixels of a similar colour.
    EXPECT_GT(CountNear(view, qRgb(255, 0, 0)), 2000) << "the pattern is painted";
    EXPECT_GT(CountNear(view, qRgb(0, 192, 0)), 2000) << "the texture is painted";
    EXPECT_TRUE(boxes().isEmpty()) << boxes().toStdString();
    EXPECT_TRUE(logText().contains("no printer found")) << "this machine has no printer";
    EXPECT_EQ(logText().count("CCoolMenuManager::CCoolMenuManager 0 : ("), 2) << "the main frame's menu manager";
}

TEST_F(StartedProgram, WithoutAPrinterThePrintCommandPrintsToAPdfFile)
{
    // Two landscape A4 pages, each with a black box of its own place (0.1 mm).
    const QString docPath = root() + "/二枚.kzb";
    {
        kvoDocument doc;
        doc.Initialize();
        const RECT a4{0, 0, 2970, 2100};
        const RECT boxes[] = {{300, 300, 800, 600}, {1000, 1200, 1500, 1600}};
        for (int i = 0; i < 2; ++i) {
            if (i > 0)
                doc.InsertPage(0);
            // The page just inserted has become the current one, so the second box goes onto the
            // second page.
            kvoPaper* page = doc.GetCanvas()->GetCurrentPage();
            page->SetPaperRect(&a4);
            auto* box = new kvoRect(&boxes[i], nullptr, 0x311);
            box->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 0)));
            page->AddChild(box);
        }
        doc.GetCanvas()->SetCurrentPage(0);
        ASSERT_TRUE(doc.OnSaveDocument(FromQString(docPath)));
    }
    const QString pdf = root() + "/印刷.pdf";
    // Passed to start() as an extra: it names the file to print to, so no dialog has to be
    // answered.
    QProcessEnvironment dialog;
    dialog.insert("BRINKELT_PRINT_TO_FILE", pdf);
    ASSERT_TRUE(start({docPath}, dialog));
    // Sent before the close message, and the PDF is opened only after the program has ended, when
    // it is complete.
    command(57607);
    EXPECT_EQ(close(), 0);
    EXPECT_TRUE(logText().contains("no printer found")) << logText().toStdString();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().toStdString();

    // A missing tool fails the test with its name, instead of letting the page checks be passed
    // over.
    const QString tool = QStandardPaths::findExecutable("pdftoppm");
    ASSERT_FALSE(tool.isEmpty()) << "pdftoppm (poppler-utils) is needed";
    QProcess p;
    // At 50 dpi a length in 0.1 mm becomes pixels by the factor 50 / 254. The tool adds the page
    // number to the given stem, as in "printed-1.png".
    p.start(tool, {"-r", "50", "-png", pdf, root() + "/printed"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Both pages on landscape A4 paper (297 x 210 mm at 50 dpi), each box at
    // its place: the dark pixels' left and top, within the printer's rounding.
    const struct {
        const char* file;
        int left, top;
    } pages[] = {{"/printed-1.png", 300, 300}, {"/printed-2.png", 1000, 1200}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        const QImage image(root() + page.file);
        ASSERT_FALSE(image.isNull());
        // 297 mm are 297 * 50 / 25.4 = 584.6 pixels and 210 mm are 413.4, which gives 585 and 413
        // with 2 to spare.
        EXPECT_NEAR(image.width(), 585, 2);
        EXPECT_NEAR(image.height(), 413, 2);
        // Starts at the far edges, so a page without dark pixels keeps 585 and 413 and fails the
        // check of the place.
        int left = image.width(), top = image.height();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        // In whole numbers the first box is expected at 59, 59 and the second at 196, 236. The
        // boxes lie far enough apart that swapped pages would fail.
        EXPECT_NEAR(left, page.left * 50 / 254, 3);
        EXPECT_NEAR(top, page.top * 50 / 254, 3);
    }
    // The document has two pages, so a third picture would mean a page too many.
    EXPECT_FALSE(QFile::exists(root() + "/printed-3.png"));
}

TEST_F(StartedProgram, ADamagedDocumentGivesItsMessageAndABlankDocument)
{
    const QString docPath = root() + "/壊れた.kzb";
    {
        // The inner block closes the file, so its bytes are on disk before the program opens it.
        QFile f(docPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vrel and not much more");
    }
    ASSERT_TRUE(start({docPath}));
    // A document that cannot be read does not end the program: it runs on with a blank one and
    // closes with 0.
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(recorded("title"), QString::fromUtf8("新規ファイル - ブリンケルトデザイナー3"));
    EXPECT_TRUE(boxes().contains(QString::fromUtf8("ファイル"))) << boxes().toStdString();
    EXPECT_TRUE(logText().contains("document refused")) << logText().toStdString();
}

TEST_F(StartedProgram, ANameCodePage932CannotHoldIsRefusedWithAMessage)
{
    // U+2000B has no code in code page 932.
    const QString docPath = root() + QString::fromUtf8("/\xF0\xA0\x80\x8B.kzb");
    // The file is really created, so the refusal cannot come from its being missing.
    QFile f(docPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Started directly and not through start(), which waits for a window: here the program is
    // expected to end by itself before it has one.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRINKELT_ROOT", root());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BRINKELT_MESSAGEBOX_RECORD", root() + "/messageboxes.txt");
    p.setProcessEnvironment(env);
    p.start(BRINKELT_BINARY, {docPath});
    ASSERT_TRUE(p.waitForFinished(kStartTimeoutMs));
    // Tells this refusal from a normal end, which gives 0.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(boxes().contains(QString::fromUtf8("扱えない文字"))) << boxes().toStdString();
}

TEST_F(StartedProgram, LoadedSettingsReachTheirOwnersAndAreSavedAtClosing)
{
    // Values other than the defaults: each comes back only through the
    // window, view or page that shows it.
    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    const Key keys[] = {
        // The offscreen screen is 800 x 800: a normal window that fits it.
        {"Window", "Status", "1"},       {"Window", "left", "4"},       {"Window", "top", "6"},
        {"Window", "right", "784"},      {"Window", "bottom", "626"},   {"Window", "Color", "12345"},
        {"Window", "bShowRuler", "0"},
        {"Print", "OffsetX", "7"},       {"Print", "OffsetY", "-3"},    {"Print", "DrawArea", "4096"},
        {"Grid", "Color", "255"},        {"Grid", "Interval", "40"},    {"Grid", "bFitGrid", "8"},
        {"Grid", "bVisible", "0"},       {"Grid", "Type", "1"},
    };
    // The folder is made first, as the program has not run yet and crudini has to create the file
    // in it.
    QDir().mkpath(QFileInfo(root() + kIni).path());
    for (const Key& k : keys) {
        QProcess p;
        p.start("crudini", {"--set", root() + kIni, k.section, k.key, k.value});
        ASSERT_TRUE(p.waitForFinished(10000));
        // Checked for each key, so that a failed write is not mistaken later for a value the
        // program has lost.
        ASSERT_EQ(p.exitCode(), 0);
    }
    ASSERT_TRUE(start({"-b"}));
    EXPECT_EQ(close(), 0);
    for (const Key& k : keys)
        EXPECT_EQ(crudini(k.section, k.key), QString(k.value)) << k.section << " " << k.key;
    // Every document starts on its whole page, which is stored as zoom 0.
    EXPECT_EQ(crudini("Window", "Zoom"), "0");
}

TEST_F(StartedProgram, ASecondStartShowsThePlacementTheFirstSavedAtClosing)
{
    // The first start changes its window through the window menu's command;
    // the second shows what the first saved: show state and outer rectangle.
    const struct {
        const char* name;
        bool seedNormal;
        WPARAM change;
        const char* status;
    } cases[] = {
        {"a normal window maximised", true, SC_MAXIMIZE, "3"},
        {"the first start's maximised window restored", false, SC_RESTORE, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins without the settings the case before has saved. Without the seed below,
        // the first start falls back on its own defaults.
        QFile::remove(root() + kIni);
        if (c.seedNormal) {
            QDir().mkpath(QFileInfo(root() + kIni).path());
            // A normal window of 700 x 500, small enough for the 800 x 800 screen.
            const char* const seed[][2] = {{"Status", "1"}, {"left", "4"}, {"top", "6"}, {"right", "704"}, {"bottom", "506"}};
            for (const auto& kv : seed) {
                QProcess p;
                p.start("crudini", {"--set", root() + kIni, "Window", kv[0], kv[1]});
                ASSERT_TRUE(p.waitForFinished(10000));
            }
        }
        ASSERT_TRUE(start({"-b"}));
        // Sent before the close message, so the changed window state is the one that gets saved.
        command(UINT(c.change), WM_SYSCOMMAND);
        EXPECT_EQ(close(), 0);
        // Filled in the order of the keys: the show state at index 0, then left, top, right and
        // bottom at 1 to 4, as used below.
        QStringList saved;
        for (const char* key : {"Status", "left", "top", "right", "bottom"})
            saved << crudini("Window", key);
        EXPECT_EQ(saved.front(), c.status);

        // Nothing is sent to the window this time, so the placement it shows can come only from
        // the saved settings.
        ASSERT_TRUE(start({"-b"}));
        EXPECT_EQ(close(), 0);
        // A rectangle larger than the 800 x 800 screen comes back fitted into it.
        const CRect shown = FitPlacementToArea(
            CRect(saved[1].toInt(), saved[2].toInt(), saved[3].toInt(), saved[4].toInt()), RECT{0, 0, 800, 800});
        // The record holds the show state and the four edges in one line, separated by spaces, for
        // example "1 4 6 704 506".
        EXPECT_EQ(recorded("placement"), QString("%1 %2 %3 %4 %5")
                                             .arg(saved[0])
                                             .arg(shown.left)
                                             .arg(shown.top)
                                             .arg(shown.right)
                                             .arg(shown.bottom));
        // The zoom is saved, but every document starts on its whole page.
        EXPECT_EQ(crudini("Window", "Zoom"), "0");
    }
}

} // namespace
