// Pictures of the controls for review, written only when BRINKELT_SHOT_DIR
// names a folder (run under Xvfb on the xcb platform).
#include "ControlTestSupport.h"

#include "controls/CDibToolBar.h"
#include "controls/CDibToolBarButton.h"
#include "controls/CProgressWnd.h"
#include "controls/CDialogBMPPreviewCtrl.h"
#include "controls/CDialogHeaderCtrl.h"
#include "controls/CURLLNKButton.h"
#include "controls/CResizeButton.h"
#include "platform/ui/ResourceLookup.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

// Each test asks here for the output folder and skips when the answer is empty, which covers an
// unset variable and an empty one alike, so an ordinary run writes nothing. Otherwise it creates
// the folder, builds real controls, brings them into a state through setters or hand-made mouse
// events, lets the event loop run so that they paint, and saves a grab as PNG. The expectations
// cover the saving and, for the progress window, its title; how the controls look is left to
// whoever opens the files.
QString ShotDir()
{
    const char* dir = std::getenv("BRINKELT_SHOT_DIR");
    return dir ? QString::fromLocal8Bit(dir) : QString();
}

// A letter on a magenta ground, magenta being the transparent colour.
QImage Letter(const QString& letter, QColor ink)
{
    // RGB32 has no alpha channel, so only the ground colour can mark a pixel as transparent.
    QImage img(18, 18, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(14);
    f.setBold(letter == "B");
    f.setItalic(letter == "I");
    f.setUnderline(letter == "U");
    // Hard edges: a blended edge pixel would not match the transparent colour.
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(img.rect(), Qt::AlignCenter, letter);
    return img;
}

} // namespace

TEST(Screens, FolderFrameAndBitmapButtons)
{
    const QString dir = ShotDir();
    if (dir.isEmpty())
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    QDir().mkpath(dir);

    auto doc = MakeDocument(5);
    FrameFixture f(doc.get(), 720, 480);
    f.frame->FillPageTabs(0, 5, 0);
    f.frame->ShowBars(-1);
    CFolderTabCtrl* tabs = f.frame->GetTabCtrl();
    const CRect third = tabs->GetTab(2)->m_rect;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(third.left + third.Width() / 2, 6));
    CResizeButton* s = f.frame->GetSplitter();
    // x is in the coordinates of the splitter's parent and becomes a local one by subtracting the
    // splitter's present place. Callers pass s->x() plus an offset, so the local x is 2 or 90
    // wherever the drag has moved the splitter. b is the button that changed and bs the ones held,
    // so a move has only bs and the release only b.
    auto send = [&](QEvent::Type type, int x, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(type, QPointF(x - s->x(), 7), s->mapToGlobal(QPointF(x - s->x(), 7)), b, bs, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    };
    send(QEvent::MouseButtonPress, s->x() + 2, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, s->x() + 90, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, s->x() + 90, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, s->x() + 2, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    QTest::qWait(200);
    EXPECT_TRUE(Grab(f.parent.get()).save(dir + "/folder-frame.png"));

    const char* letters[] = {"B", "I", "U", "S"};
    CDibToolBar bar;
    bar.resize(4 * 28 + 8, 32);
    // Each button takes three consecutive ids, 7200 to 7202 for the first and 7209 to 7211 for the
    // last, and its pictures are registered before SetBitmapIDs names them. At 28 pixels a step
    // the last button spans x 88 to 112 of the 120 wide bar.
    for (int i = 0; i < 4; ++i) {
        const UINT base = 7200 + 3 * UINT(i);
        RegisterBitmapResource(base, Letter(letters[i], Qt::black));
        RegisterBitmapResource(base + 1, Letter(letters[i], QColor(0, 70, 200)));
        RegisterBitmapResource(base + 2, Letter(letters[i], QColor(150, 150, 150)));
        auto* b = new CDibToolBarButton(&bar, 300 + i);
        b->setGeometry(4 + 28 * i, 4, 24, 24);
        b->SetBitmapIDs(base, base + 1, base + 2);
    }
    bar.SetButtonCheck(300, TRUE);
    bar.findChildren<CDibToolBarButton*>()[3]->setEnabled(false);
    bar.show();
    auto* hovered = bar.findChildren<CDibToolBarButton*>()[1];
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), hovered->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(hovered, &move);
    QTest::qWait(30);
    QImage shot = Grab(&bar);
    EXPECT_TRUE(shot.scaled(shot.size() * 4).save(dir + "/bitmap-buttons.png"));
}

TEST(Screens, DialogWithHeaderBandLinkAndPreview)
{
    const QString dir = ShotDir();
    if (dir.isEmpty())
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    QDir().mkpath(dir);
    QWidget dialog;
    dialog.setWindowTitle(QStringLiteral("EPS出力"));
    dialog.resize(440, 480);
    auto* header = new CDialogHeaderCtrl(&dialog);
    header->setGeometry(0, 0, 440, 72);
    header->SetIcon(IDI_INFORMATION);
    header->SetTitle("EPSファイルの出力"_sj);
    header->SetText("ページの画像をEPSファイルに書き出します。"_sj);
    header->SetLink(&dialog, "製品情報のページ"_sj, ""_sj, "https://example.invalid/product"_sj);

    QImage page(400, 566, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The enclosing block ends the painter before the page is saved.
        QPainter p(&page);
        p.fillRect(20, 20, 360, 120, QColor(30, 90, 200));
        p.fillRect(20, 160, 170, 200, QColor(220, 120, 40));
        p.fillRect(210, 160, 170, 200, QColor(60, 160, 80));
        p.setPen(Qt::black);
        for (int y = 380; y < 540; y += 16)
            p.drawLine(20, y, 380, y);
    }
    QTemporaryDir tmp;
    const QString bmp = tmp.filePath(QStringLiteral("page.png"));
    page.save(bmp);
    auto* preview = new CDialogBMPPreviewCtrl(&dialog);
    preview->setGeometry(95, 100, 250, 354);
    preview->SetPreviewFile(FromQString(bmp));
    preview->SetCropMarks(TRUE);
    dialog.show();
    QTest::qWait(200);
    EXPECT_TRUE(Grab(&dialog).save(dir + "/header-band-preview.png"));
}

TEST(Screens, ProgressWindowAt42Percent)
{
    const QString dir = ShotDir();
    if (dir.isEmpty())
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    QDir().mkpath(dir);
    CProgressWnd progress(nullptr, "透視図を抽出しています"_sj);
    progress.SetPersistentPosition(FALSE);
    progress.SetRange(0, 100);
    // The text is formatted in printf style, so %s needs the plain char pointer from GetString,
    // not the string object.
    progress.SetText("%s", "透視図 3 / 7 を描いています..."_sj.GetString());
    progress.SetPos(42);
    QTest::qWait(200);
    progress.PeekAndPump(FALSE);
    // 42 in the range 0 to 100 gives 42%, shown in brackets after the caption from the
    // constructor.
    EXPECT_EQ(progress.GetWindow()->windowTitle(), QStringLiteral("透視図を抽出しています [42%]"));
    EXPECT_TRUE(Grab(progress.GetWindow()).save(dir + "/progress-42.png"));
}
