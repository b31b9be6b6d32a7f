// The two-colour mode's bars and output choices against a recording view:
// each mode keeps its ink, the page bar clamps what is typed, and the
// choice dialogs hand back the plate the user picked.
#include "GuiApp.h"

#include "app/CdlgSelectOutput.h"
#include "app/CdlgTwoColorBars.h"
#include "app/IStencilView.h"
#include "controls/CImageButtonEx.h"
#include "output/CTwoColorSeparator.h"
#include "drawing/model/kvoCanvas.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceLookup.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Keeps the calls in order, not just the last value, so a test can also see that nothing was sent
// or that something was sent twice.
struct Recorder : IStencilView {
    struct Colours {
        int output, mode, ink;
    };
    std::vector<Colours> colours;
    std::vector<int> pages;
    void SetSeparationColors(int output, int mode, int ink) override { colours.push_back({output, mode, ink}); }
    void SetPage(int page) override { pages.push_back(page); }
};

// The count is a plain field read at call time, so a test can change the number of pages after the
// bar has been built.
class PagedCanvas : public kvoCanvas {
public:
    int count = 1;
    int GetPageCount() override { return count; }
};

// Searches nested children too and skips a control with the right ID but another type. The result
// is null when nothing matches, so callers check it before using it.
template <typename W>
W* ById(QWidget* parent, int id)
{
    for (W* w : parent->findChildren<W*>())
        if (GetDlgCtrlID(w) == id)
            return w;
    return nullptr;
}

// Under Xvfb (BRINKELT_SHOTS names a folder) the windows' pictures are kept
// for review.
void Keep(const QImage& picture, const char* name)
{
    const QByteArray shots = qgetenv("BRINKELT_SHOTS");
    if (!shots.isEmpty())
        picture.save(QString::fromUtf8(shots) + QLatin1Char('/') + QString::fromUtf8(name));
}

void Keep(QWidget* window, const char* name)
{
    Keep(window->grab().toImage(), name);
}

class StencilBars : public testing::Test {
protected:
    // The lambdas hand out pointers to the fixture's own members. A test's frame and bar are
    // locals of the test body, so they are gone before the view and the canvas are.
    void SetUp() override
    {
        GuiApp();
        targets.view = [this]() -> IStencilView* { return &view; };
        targets.canvas = [this]() -> kvoCanvas* { return &canvas; };
    }
    // The presenters set below capture locals of their test by reference, so one left in place
    // would refer to dead variables when the next dialog opens.
    void TearDown() override { SetOutputChoicePresenter(nullptr); }
    // Radio buttons take clicks on their mark and text only: near the left.
    void Click(QWidget* w)
    {
        const int x = qobject_cast<QRadioButton*>(w) ? 8 : w->width() / 2;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x, w->height() / 2));
    }
    Recorder view;
    PagedCanvas canvas;
    StencilTargets targets;
};

TEST_F(StencilBars, EachModeKeepsItsInk)
{
    QMainWindow frame;
    // The frame is the parent and deletes the bar, so the test holds a plain pointer and must not
    // delete it.
    auto* bar = new CdlgbarTowColorCtrl(&frame, targets);
    EXPECT_TRUE(bar->Create()) << "the ink pictures are rendered beside the program";
    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    frame.resize(400, 420);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto* two = ById<QRadioButton>(bar->Body(), IDC_STENCIL_TWOCOLOR);
    auto* one = ById<QRadioButton>(bar->Body(), IDC_STENCIL_SINGLE);
    ASSERT_TRUE(two && one);
    // Two-colour mode is the starting state, with red and blue checked together. The single-colour
    // group already has its own checked button, black, although it is disabled.
    EXPECT_TRUE(two->isChecked());
    EXPECT_TRUE(bar->Button(IDC_STENCIL_TWO_RED)->m_bChecked);
    EXPECT_TRUE(bar->Button(IDC_STENCIL_TWO_BLUE)->m_bChecked);
    EXPECT_TRUE(bar->Button(IDC_STENCIL_ONE_BLACK)->m_bChecked);
    EXPECT_TRUE(bar->Button(IDC_STENCIL_TWO_BLUE)->isEnabled());
    EXPECT_FALSE(bar->Button(IDC_STENCIL_ONE_BLUE)->isEnabled());
    EXPECT_EQ(bar->Button(IDC_STENCIL_TWO_BLUE)->accessibleName(), QString::fromUtf8("青"));
    Keep(&frame, "colour_bar_two.png");

    // (what is clicked, the mode and ink handed to the view, or none)
    struct Step {
        QWidget* what;
        bool applies;
        int mode, ink;
    };
    // The rows form one sequence: each starts from the state the previous one left. Mode 1 is
    // two-colour and mode 0 is single. Black in two-colour mode sends (1, 0), switching to single
    // sends (0, 0), red sends (0, 2), and going back sends (1, 0) again because that mode
    // remembered black.
    const Step steps[] = {
        {bar->Button(IDC_STENCIL_TWO_BLUE), false, 0, 0},   // blue already
        {bar->Button(IDC_STENCIL_TWO_BLACK), true, 1, 0},
        {one, true, 0, 0},                                  // single starts black
        {bar->Button(IDC_STENCIL_ONE_RED), true, 0, 2},
        {two, true, 1, 0},                                  // two-colour kept black
        {bar->Button(IDC_STENCIL_TWO_BLUE), true, 1, 1},
        {one, true, 0, 2},                                  // single kept red
        {bar->Button(IDC_STENCIL_TWO_BLACK), false, 0, 0},  // greyed in single mode
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what->accessibleName().toStdString());
        // Cleared per step so that the size below counts the calls of this click alone.
        view.colours.clear();
        Click(s.what);
        // Has to stop the test on a mismatch, because colours[0] is read next. A click that
        // changes nothing must send nothing, and a change must be sent exactly once.
        ASSERT_EQ(view.colours.size(), s.applies ? 1u : 0u);
        if (s.applies) {
            EXPECT_EQ(view.colours[0].output, 0);
            EXPECT_EQ(view.colours[0].mode, s.mode);
            EXPECT_EQ(view.colours[0].ink, s.ink);
        }
    }
    // The last click went to a disabled button, so the state is still that of the step before:
    // single mode with its remembered red.
    EXPECT_TRUE(bar->Button(IDC_STENCIL_ONE_RED)->m_bChecked);
    EXPECT_FALSE(bar->Button(IDC_STENCIL_ONE_BLACK)->m_bChecked);
    EXPECT_TRUE(bar->Button(IDC_STENCIL_ONE_RED)->isEnabled());
    EXPECT_FALSE(bar->Button(IDC_STENCIL_TWO_BLUE)->isEnabled());
    Keep(&frame, "colour_bar_single.png");
}

TEST_F(StencilBars, ThePageBarClampsAndSteps)
{
    QMainWindow frame;
    auto* bar = new CdlgTowColorPageCtrl(&frame, targets);
    frame.addDockWidget(Qt::BottomDockWidgetArea, bar);
    frame.setCentralWidget(new QWidget(&frame));
    frame.resize(640, 200);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Raised after the bar was built; the bar picks the new count up in SetPage().
    canvas.count = 5;
    bar->SetPage(1);
    auto* edit = ById<QLineEdit>(bar->Body(), IDC_STENCIL_PAGE_EDIT);
    auto* prev = ById<QPushButton>(bar->Body(), IDC_STENCIL_PAGE_PREV);
    auto* next = ById<QPushButton>(bar->Body(), IDC_STENCIL_PAGE_NEXT);
    auto* count = ById<QWidget>(bar->Body(), IDC_STENCIL_PAGE_COUNT);
    ASSERT_TRUE(edit && prev && next && count);
    EXPECT_EQ(count->accessibleName(), QStringLiteral("/ 5"));
    // Pages are counted from 0 inside and from 1 on screen, so SetPage(1) shows "2" and hands 1 to
    // the view. The exact comparison on the next line also shows that building and showing the bar
    // sent no page.
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    EXPECT_EQ(view.pages, std::vector<int>{1});
    Keep(&frame, "page_bar.png");

    // Typed pages: (text, page after, whether the view is told)
    struct Typed {
        const char* text;
        int page;
        bool told;
        const char* shown;
    };
    // The rows run in order from page 1. "4" becomes page 3, "0" is raised to page 0 and shown as
    // "1", and "99" is lowered to page 4 and shown as "5". "7" also gives page 4, which is current
    // by then, so the view hears nothing but the text must still be corrected to "5".
    const Typed typed[] = {
        {"2", 1, false, "2"},  // the current page: nothing
        {"4", 3, true, "4"},
        {"0", 0, true, "1"},   // below the first: the first
        {"99", 4, true, "5"},  // beyond the last: the last
        {"7", 4, false, "5"},  // beyond again from the last: written back
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        view.pages.clear();
        // The selection makes the first key replace the old text instead of adding to it. No Enter
        // follows, so the bar has to act while the text changes.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(t.text));
        EXPECT_EQ(bar->m_nPage, t.page);
        EXPECT_EQ(edit->text(), QString::fromUtf8(t.shown));
        EXPECT_EQ(!view.pages.empty(), t.told);
        if (t.told) {
            // With "99" the first 9 is already past the last page, so the view may be told before
            // the second key arrives. That is why the last page counts here and not the number of
            // calls.
            EXPECT_EQ(view.pages.back(), t.page);
        }
    }
    // The loop ended on page 4 of 0 to 4, so there is nothing to go forward to.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(prev->isEnabled());
    Click(prev);
    EXPECT_EQ(bar->m_nPage, 3);
    bar->FirstPage();
    EXPECT_FALSE(prev->isEnabled());
    // Qt ignores a click on a disabled button, so the page stays at 0 and does not drop to -1.
    Click(prev);
    EXPECT_EQ(bar->m_nPage, 0);
    bar->LastPage();
    EXPECT_EQ(bar->m_nPage, 4);

    // The controls stay centred on the bar's middle.
    const int half = bar->Body()->width() / 2;
    // The offsets are from the middle to the left edge of each control: in a body 640 wide the
    // middle is 320, the edit box starts at 200 and the next button at 435.
    EXPECT_EQ(edit->x(), half - 120);
    EXPECT_EQ(next->x(), half + 115);
    frame.resize(900, 200);
    // The new layout arrives through the event loop, so the positions are read after a short wait
    // and against the new width, not the old half.
    QTest::qWait(50);
    EXPECT_EQ(edit->x(), bar->Body()->width() / 2 - 120);

    // One page: neither button.
    canvas.count = 1;
    bar->SetPage(0);
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_FALSE(next->isEnabled());
}

// A plate picture of a colour, 40 x 60.
std::unique_ptr<CBitmap> Plate(QRgb colour)
{
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(colour);
    auto bitmap = std::make_unique<CBitmap>();
    bitmap->CreateFromImage(image);
    return bitmap;
}

TEST_F(StencilBars, TheChoicesGiveThePickedPlate)
{
    // Only the preview is red; the bitmap called red is a dark grey. This lets the pixel check
    // below tell the preview from the plates. The dialogs get plain pointers, so these three have
    // to outlive them.
    auto preview = Plate(qRgb(255, 0, 0)), red = Plate(qRgb(90, 90, 90)), base = Plate(qRgb(200, 200, 200));
    struct Case {
        int radio;
        bool ok;
        int answer, select;
    };
    // The selection does not follow the order of the buttons: as is gives 0, the red plate 2 and
    // the base plate 1. The cancelled row still expects 1, so m_nSelect means something only when
    // DoModal() answered IDOK.
    const Case stencil[] = {
        {IDC_STENCIL_AS_IS, true, IDOK, 0},
        {IDC_STENCIL_RED_PLATE, true, IDOK, 2},
        {IDC_STENCIL_BASE_PLATE, true, IDOK, 1},
        {IDC_STENCIL_BASE_PLATE, false, IDCANCEL, 1},
    };
    bool shot = false;
    for (const Case& c : stencil) {
        SCOPED_TRACE(c.radio);
        CdlgSelectOutputStencil d;
        d.m_pPreview = preview.get();
        d.m_pRedPlate = red.get();
        d.m_pBasePlate = base.get();
        // Runs in place of the modal loop, and what it returns becomes the answer of DoModal(). It
        // must show the dialog itself, since the clicks need a window on screen.
        SetOutputChoicePresenter([&](QDialog& dialog) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            EXPECT_TRUE(ById<QRadioButton>(&dialog, IDC_STENCIL_AS_IS)->isChecked());
            Click(ById<QRadioButton>(&dialog, c.radio));
            if (!shot) {
                // The thumbnails: fitted with their aspect inside their frames.
                const QImage seen = dialog.grab().toImage();
                // geometry() is in the parent's coordinates, so these points match the grabbed
                // picture because the thumbnail sits directly in the dialog.
                QWidget* thumb = ById<QWidget>(&dialog, IDC_STENCIL_THUMB_PREVIEW);
                const QPoint centre = thumb->geometry().center();
                EXPECT_EQ(seen.pixel(centre), qRgb(255, 0, 0));
                // Two pixels in from the left edge lies in the gap beside the narrow picture. Red
                // here would mean it had been stretched to the frame.
                EXPECT_NE(seen.pixel(thumb->geometry().left() + 2, centre.y()), qRgb(255, 0, 0));
                Keep(seen, "choice_two_colour.png");
                shot = true;
            }
            Click(ById<QPushButton>(&dialog, c.ok ? IDOK : IDCANCEL));
            // Translated because the two sets of numbers differ: QDialog has 1 for accepted and 0
            // for rejected, while IDCANCEL is 2.
            return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
        EXPECT_EQ(d.DoModal(), c.answer);
        EXPECT_EQ(d.m_nSelect, c.select);
    }

    const Case single[] = {{IDC_SINGLE_AS_IS, true, IDOK, 0}, {IDC_SINGLE_PLATE, true, IDOK, 1}};
    for (const Case& c : single) {
        CdlgSelectOutputSingle d;
        d.m_pPreview = preview.get();
        d.m_pMonochrome = red.get();
        SetOutputChoicePresenter([&](QDialog& dialog) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            EXPECT_EQ(dialog.size(), QSize(320, 300));
            EXPECT_EQ(ById<QWidget>(&dialog, IDC_SINGLE_THUMB_PLATE)->geometry(), QRect(168, 80, 135, 100));
            Click(ById<QRadioButton>(&dialog, c.radio));
            if (c.select == 1)
                Keep(&dialog, "choice_single.png");
            Click(ById<QPushButton>(&dialog, IDOK));
            return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
        EXPECT_EQ(d.DoModal(), c.answer);
        EXPECT_EQ(d.m_nSelect, c.select);
    }
}

TEST_F(StencilBars, TheAskedOutputGoesToTheEngine)
{
    struct Case {
        const char* what;
        int mode, ink;
        int radio;  // 0: the dialog must not show
        bool ok;
        int answer, output, inkAfter;
    };
    // Cancelling leaves output 0 and the ink as they were. Black in single mode is not asked about
    // at all. For blue in single mode, choosing the plate gives output 1 and also turns the ink
    // from 1 to 0, while the two-colour rows keep their ink.
    const Case cases[] = {
        {"two colours, colour 1 master", 1, 1, IDC_STENCIL_RED_PLATE, true, IDOK, 2, 1},
        {"two colours, colour 2 master", 1, 0, IDC_STENCIL_BASE_PLATE, true, IDOK, 1, 0},
        {"two colours, cancelled", 1, 1, IDC_STENCIL_RED_PLATE, false, IDCANCEL, 0, 1},
        {"black ink, not asked", 0, 0, 0, true, IDOK, 0, 0},
        {"blue ink as printed", 0, 1, IDC_SINGLE_AS_IS, true, IDOK, 0, 1},
        {"blue ink, its master in black", 0, 1, IDC_SINGLE_PLATE, true, IDOK, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTwoColorSeparator engine;
        engine.m_nMode = c.mode;
        engine.m_nInk = c.ink;
        // release() gives the bitmap up, so from here on the test no longer frees it.
        ASSERT_TRUE(engine.SetPageImage(Plate(qRgb(255, 0, 0)).release()));
        bool asked = false;
        SetOutputChoicePresenter([&](QDialog& dialog) {
            asked = true;
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            if (auto* radio = ById<QRadioButton>(&dialog, c.radio))
                Click(radio);
            Click(ById<QPushButton>(&dialog, c.ok ? IDOK : IDCANCEL));
            return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
        EXPECT_EQ(AskStencilOutput(nullptr, engine), c.answer);
        // Catches both a dialog that should have stayed away and one that did not come.
        EXPECT_EQ(asked, c.radio != 0);
        EXPECT_EQ(engine.m_nOutput, c.output);
        EXPECT_EQ(engine.m_nInk, c.inkAfter);
    }
}

TEST(StencilThumbnail, FitsWithItsAspectCentred)
{
    struct Case {
        CSize picture;
        CRect frame, want;
    };
    // First row: the height limits, so the width is 40 * 100 / 60 = 66 and the left edge (135 -
    // 66) / 2 = 34, both rounded down. Second row: the width limits, the height is 100 * 135 / 300
    // = 45 and the top is 10 + (100 - 45) / 2 = 37. A picture without width gives an empty
    // rectangle at the frame's top left corner.
    const Case cases[] = {
        {CSize(40, 60), CRect(0, 0, 135, 100), CRect(34, 0, 100, 100)},
        {CSize(300, 100), CRect(10, 10, 145, 110), CRect(10, 37, 145, 82)},
        {CSize(135, 100), CRect(0, 0, 135, 100), CRect(0, 0, 135, 100)},
        {CSize(0, 10), CRect(5, 5, 50, 50), CRect(5, 5, 5, 5)},
    };
    for (const Case& c : cases) {
        const CRect r = FitThumbnail(c.picture, c.frame);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

TEST(StencilHelp, ShowsItsPictureModeless)
{
    GuiApp();
    QMainWindow frame;
    auto* help = new CdlgStencilHelp(&frame);
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->size(), QSize(638, 540));
    EXPECT_TRUE(HasBitmapResource(2171));
    help->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    Keep(help, "stencil_help.png");
    QTest::mouseClick(ById<QPushButton>(help, IDCANCEL), Qt::LeftButton);
    // The dialog is still read after its button was clicked, so closing has to hide it and not
    // delete it at once. The frame deletes it as its parent.
    EXPECT_FALSE(help->isVisible());
}

} // namespace
