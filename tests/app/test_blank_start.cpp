// The "b" start of the program as its own process: a template in the
// page's size and a picture centred on the page, the document left
// untitled and marked changed, read back from the file the user saves it
// to when closing.
#include "AppTestSupport.h"
#include "GuiApp.h"
#include "PictureFiles.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "platform/system/MessageChannel.h"
#include "platform/system/SharedMemory.h"
#include "platform/ui/Messages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>

namespace {

const char* const kBlockName = "_TolbreckWemblorDesignerVer3.0_";
constexpr int kTimeoutMs = 60000;
constexpr DWORD kPictureKind = 0x103;

class BlankStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiApp();
        SeedString(HKEY_LOCAL_MACHINE, "Directories", "CommonDataDir", m_root.path() + "/common");
    }
    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        NamedSharedMemory cleanup;
        cleanup.OpenExisting(kBlockName, 524);
    }

    QString root() const { return ToQString(m_root.path()); }
    QString boxes() const
    {
        QFile f(root() + "/boxes.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Runs the program with args until its start-up is done, closes it as
    // the window manager would, answering the save question with answer
    // and the file prompt with saveAs; its exit code.
    int runAndClose(const QStringList& args, const char* answer, const QString& saveAs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRINKELT_ROOT", root());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("BRINKELT_MESSAGEBOX_RECORD", root() + "/boxes.txt");
        env.insert("BRINKELT_MESSAGEBOX_ANSWERS", answer);
        env.insert("BRINKELT_FILEDIALOG_ANSWERS", saveAs);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(BRINKELT_BINARY, args);
        if (!m_process.waitForStarted(kTimeoutMs))
            return -1;
        QElapsedTimer timer;
        timer.start();
        bool started = false;
        while (!started && timer.elapsed() < kTimeoutMs && m_process.state() == QProcess::Running) {
            NamedSharedMemory block;
            started = block.OpenExisting(kBlockName, 524) && block.ReadFirstWord() != 0;
            if (!started)
                QThread::msleep(50);
        }
        if (!started)
            return -1;
        CString channel;
        channel.Format("qelwnd-%lld", static_cast<long long>(m_process.processId()));
        EXPECT_TRUE(SendChannelMessages(channel, {{WM_CLOSE, 0, 0, {}}}));
        if (!m_process.waitForFinished(kTimeoutMs))
            return -1;
        return m_process.exitCode();
    }

    // The objects of the first page of a saved file, as the dump tool reads it.
    static QJsonArray PageObjects(const QString& path)
    {
        QProcess tool;
        tool.start(KZBTOOL_PATH, {"dump", path});
        EXPECT_TRUE(tool.waitForFinished(kTimeoutMs));
        const QJsonObject dump = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
        const QJsonArray pages = dump["tree"].toObject()["children"].toArray();
        return pages.isEmpty() ? QJsonArray() : pages[0].toObject()["children"].toArray();
    }
    static QRect Box(const QJsonObject& o)
    {
        int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
        for (const QJsonValue& v : o["points"].toArray()) {
            const int x = v.toArray()[0].toInt(), y = v.toArray()[1].toInt();
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        }
        return QRect(QPoint(l, t), QPoint(r, b));
    }

    FreshDataRoot m_root;
    QProcess m_process;
};

TEST_F(BlankStart, TheTemplateAndPictureMakeAnUntitledChangedPage)
{
    const QString photo = root() + "/photo.png";
    ASSERT_TRUE(WritePictureFile(photo, 1200, 800, "PNG", QColor(220, 30, 30)));
    // A template of a half-size page with a rectangle in its top-left quarter.
    const QString kmv = root() + "/offer.kmv";
    {
        kvoDocument doc;
        doc.Initialize();
        const RECT half{0, 0, 1050, 1485}, quarter{0, 0, 525, 742};
        doc.GetCanvas()->GetPage(0)->SetPaperRect(&half);
        auto* rect = new kvoRect(&quarter, nullptr, 0x311);
        rect->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 200)));
        doc.GetCanvas()->GetPage(0)->AddChild(rect);
        ASSERT_TRUE(doc.OnSaveDocument(FromQString(kmv)));
    }
    const QString saved = root() + "/saved.kzb";
    ASSERT_EQ(runAndClose({"-b", "-" + photo, "-" + kmv}, "6", saved), 0);
    EXPECT_TRUE(boxes().contains(QString::fromUtf8("への変更を保存しますか"))) << boxes().toStdString();
    EXPECT_TRUE(QFile::exists(kmv));

    const QJsonArray objects = PageObjects(saved);
    ASSERT_EQ(objects.size(), 2) << "the template's rectangle and the picture";
    // The template was laid out on the blank A4 page.
    const QRect scaled = Box(objects[0].toObject());
    EXPECT_NEAR(scaled.width(), 1050, 2);
    EXPECT_NEAR(scaled.height(), 1485, 2);
    const QJsonObject picture = objects[1].toObject();
    EXPECT_EQ(picture["kind"].toString(), QString("0x%1").arg(kPictureKind, 0, 16));
    const QRect box = Box(picture);
    EXPECT_NEAR(box.center().x(), 1050, 3);
    EXPECT_NEAR(box.center().y(), 1485, 3);
}

// An empty or unreadable picture inserts nothing and leaves the blank page
// unchanged; a second parameter that is no template is ignored.
TEST_F(BlankStart, NoPictureLeavesTheBlankPageUnchanged)
{
    ASSERT_TRUE(WriteFileBytes(root() + "/broken.png", QByteArray(200, 'x')));
    const QStringList runs[] = {
        {"-b"},
        {"-b", "-" + root() + "/broken.png"},
        {"-b", "-" + root() + "/gone.png", "-" + root() + "/broken.png"},
    };
    for (const QStringList& args : runs) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QFile::remove(root() + "/boxes.txt");
        ASSERT_EQ(runAndClose(args, "7", QString()), 0);
        EXPECT_FALSE(boxes().contains(QString::fromUtf8("への変更を保存しますか"))) << boxes().toStdString();
    }
}

} // namespace
