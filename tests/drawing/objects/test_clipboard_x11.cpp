// The clipboard between processes on a real X display. The offscreen
// platform keeps its clipboard inside the process, so the test runs its
// X11 half again under Xvfb on the xcb platform, where xclip in another
// process reads what was copied and offers what is pasted.

#include "ObjectTestSupport.h"
#include "XvfbRerun.h"

#include "drawing/model/kvoClipboard.h"
#include "platform/base/qelOwnedPtrArray.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

using namespace objtest;

namespace {

// Runs a program while this process goes on serving its clipboard.
QByteArray RunServing(const QString& program, const QStringList& args, int* exitCode)
{
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    p.start(program, args);
    loop.exec();
    *exitCode = p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
    }
    return p.readAllStandardOutput();
}

} // namespace

TEST(ClipboardOnX11, AnotherProcessReadsTheCopiedRecordsAndOffersRecordsToPaste)
{
    if (!OnX11())
        GTEST_SKIP() << "runs under Xvfb from ClipboardAcrossProcesses";
    FactoryScope scope;
    kvoDocument doc;
    doc.Initialize();
    const RECT rc{100, 100, 700, 500};
    qelOwnedPtrArray<kvoGraphicObject> objects(TRUE);
    objects.Add(new kvoEllipse(&rc, &scope.viewport, 0x311));
    auto* picture = new kvoImage(doc.GetImagePool(), nullptr, &scope.viewport);
    picture->SetImage(doc.GetImagePool(), MakePicture(24, 16), FALSE);
    objects.Add(picture);
    doc.CopyToClipboard(objects);
    const QByteArray copied = QGuiApplication::clipboard()->mimeData()->data(KVO_CLIPBOARD_MIME);
    ASSERT_FALSE(copied.isEmpty());

    int code = 0;
    const QByteArray read =
        RunServing("xclip", {"-selection", "clipboard", "-t", KVO_CLIPBOARD_MIME, "-o"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read, copied) << "the records, byte for byte, in another process";
    const QByteArray png = RunServing("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(24, 16)) << "the picture beside them";

    // Records of a pie given by xclip paste here.
    kvoPie round(&rc, &scope.viewport, 0x311, 0, 90);
    Bytes records{1, 0, 0, 0};
    const Bytes record = ClipboardRecord(&round, doc.GetFileHeader());
    records.insert(records.end(), record.begin(), record.end());
    {
        auto* mine = new QMimeData;
        mine->setData(KVO_CLIPBOARD_MIME, QByteArray(reinterpret_cast<const char*>(records.data()), qsizetype(records.size())));
        QGuiApplication::clipboard()->setMimeData(mine);
        MessageCatcher probe;
        qelOwnedPtrArray<kvoGraphicObject> own(TRUE);
        doc.PasteFromClipboard(own);
        EXPECT_EQ(own.GetCount(), 1) << "the records from this process";
        EXPECT_TRUE(probe.texts.empty());
    }
    const QString file = QString::fromStdString(TempPath("records.bin"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(records.data()), qint64(records.size()));
    }
    // xclip stays to serve the selection until the display ends.
    ASSERT_TRUE(QProcess::startDetached("xclip", {"-selection", "clipboard", "-t", KVO_CLIPBOARD_MIME, "-i", file}));
    for (int tries = 0; tries < 100; ++tries) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
        if (offered && offered->data(KVO_CLIPBOARD_MIME) == QByteArray(reinterpret_cast<const char*>(records.data()),
                                                                       qsizetype(records.size())))
            break;
    }
    // A box would wait for a click that never comes.
    MessageCatcher messages;
    qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
    doc.PasteFromClipboard(pasted);
    for (const CString& text : messages.texts)
        ADD_FAILURE() << ToQString(text).toStdString();
    ASSERT_EQ(pasted.GetCount(), 1);
    EXPECT_EQ(pasted[0]->GetKind(), 0x14003u);
    EXPECT_EQ(ClipboardRecord(pasted[0], doc.GetFileHeader()), record);
}

TEST(ClipboardAcrossProcesses, UnderXvfb)
{
    if (OnX11())
        GTEST_SKIP();
    RerunUnderXvfb("ClipboardOnX11.*", 1);
}
