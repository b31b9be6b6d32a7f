// The start screen's blank page offscreen: which paper it shows for the new
// document, and what its OK does to the page, the view and the changed flag.
#include "StartScreenFixture.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoView.h"
#include "library/dlgMainMenu.h"
#include "library/dlgMainMenuPictures.h"
#include "library/dlgMainmenuTab2.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ResourceLookup.h"
#include "propbars/qelFillSelectCtrl.h"
#include "resources/StartScreenIds.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <memory>

using namespace startfixture;

namespace {

// A COLORREF holds blue in the high byte and red in the low one, so this is red 180, green 190,
// blue 200. The host and the view both start with it, which lets a test see a colour change in
// either.
constexpr COLORREF kOutside = 0xC8BEB4;

// The application with its new document in an editing view.
class BlankHost : public RecordingHost {
public:
    // Not owned. NewDocument points it at its own view, which is declared before the host and so
    // outlives it.
    kvoView* view = nullptr;
    COLORREF outside = kOutside;
    kvoView* GetActiveView() override { return view; }
    COLORREF GetOutsideColor() override { return outside; }
    void SetOutsideColor(COLORREF c) override { outside = c; }
};

// Puts one document, its view, the host, the screen and the blank page together, wired as a
// running application would have them. The page comes last, because the tests read its controls
// straight after construction, with no further call to fill them.
struct NewDocument {
    // Sizes are in tenths of a millimetre: 2100 by 2970 is 210mm by 297mm, A4 upright.
    NewDocument(int width, int height, kvoFillDraw* fill, bool printBack)
    {
        // The screen draws its pictures when it opens; the page alone needs them too.
        if (!HasBitmapResource(IDB_MAINMENU_BACKGROUND))
            RegisterStartScreenPictures();
        // Page() goes through the document's canvas to its current page, so the new document has
        // to exist first.
        doc.OnNewDocument();
        kvoPaper* page = Page();
        const RECT r{0, 0, width, height};
        page->SetPaperRect(&r);
        page->SetFillDraw(fill);
        // Bit 0x200 is the one behind the print-back check box. Only that bit is set or cleared;
        // the page's other flags stay as the new document left them.
        page->SetFlags(printBack ? page->GetFlags() | 0x200 : page->GetFlags() & ~DWORD(0x200));
        view.resize(600, 400);
        view.SetDocument(&doc);
        // The same colour as the host's, so a page that is opened and confirmed untouched has no
        // outside colour to report as changed.
        view.SetBackgroundColor(kOutside);
        host.view = &view;
        screen.m_pApp = &host;
        blank = std::make_unique<dlgMainmenuTab2>(&screen, &host);
    }
    // The blank page goes first, while the screen, host and view it was given still exist. The
    // view then lets go of the document before either is destroyed.
    ~NewDocument()
    {
        blank.reset();
        view.SetDocument(nullptr);
    }
    kvoPaper* Page() { return doc.GetCanvas()->GetCurrentPage(); }
    QComboBox* List() { return qobject_cast<QComboBox*>(GetDlgItem(blank.get(), IDC_BLANKPAGE_SIZE_LIST)); }
    QString Label() { return qobject_cast<QLabel*>(GetDlgItem(blank.get(), IDC_BLANKPAGE_SIZE_LABEL))->text(); }
    qelFillSelectCtrl* Swatch()
    {
        return qobject_cast<qelFillSelectCtrl*>(GetDlgItem(blank.get(), IDC_BLANKPAGE_FILL));
    }
    QCheckBox* PrintBack() { return qobject_cast<QCheckBox*>(GetDlgItem(blank.get(), IDC_BLANKPAGE_PRINT_BACK)); }
    kvoColorPicker* Picker()
    {
        return qobject_cast<kvoColorPicker*>(GetDlgItem(blank.get(), IDC_BLANKPAGE_OUTSIDE_COLOR));
    }
    // Calls the size handler directly, because setting the index from code does not emit
    // QComboBox's activated signal, which is for choices made by the user.
    void Choose(int row)
    {
        List()->setCurrentIndex(row);
        blank->OnPaperSizeChanged();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // document outlives the view that shows it and the host outlives the screen that points to it.
    kvoDocument doc;
    kvoView view;
    BlankHost host;
    dlgMainMenu screen;
    std::unique_ptr<dlgMainmenuTab2> blank;
};

// Each call makes a new brush, so no two documents in a test share one.
kvoBrushDraw* White()
{
    return new kvoBrushDraw(COLORREF(0xFFFFFF));
}

} // namespace

// Opens the blank page on five paper sizes and checks what it shows before anything is touched. A
// standard size selects its row, while other sizes leave the list without a choice and show their
// measure in the label alone.
TEST(BlankPage, ShowsThePaperOfTheNewDocument)
{
    struct Case {
        int width, height;
        int selected; // list row, -1 for none
        const char* name;
        const char* label;
    };
    // Labels are in whole millimetres, cut and not rounded: 1455 tenths is 145.5mm and shows as
    // 145mm. The 2970 by 2971 sheet shares a side with A4 and must still match no row.
    const Case cases[] = {
        {2100, 2970, 4, "A4(縦)", "210mm × 297mm"},
        {5940, 4200, 1, "A2(横)", "594mm × 420mm"},
        {2570, 1820, 11, "B5(横)", "257mm × 182mm"},
        // Not a standard size: nothing chosen, the size shown truncated.
        {1000, 1455, -1, "", "100mm × 145mm"},
        {2970, 2971, -1, "", "297mm × 297mm"},
    };
    for (const Case& c : cases) {
        NewDocument d(c.width, c.height, White(), true);
        // The list has the same twelve rows for a size that matches none of them; no row is added
        // for it.
        EXPECT_EQ(d.List()->count(), 12);
        EXPECT_EQ(d.List()->currentIndex(), c.selected) << c.width << "x" << c.height;
        EXPECT_EQ(d.List()->currentText(), QString::fromUtf8(c.name));
        EXPECT_EQ(d.Label(), QString::fromUtf8(c.label));
        EXPECT_TRUE(d.PrintBack()->isChecked());
        EXPECT_EQ(d.Picker()->GetColor(), kOutside);
    }
}

// Each case makes at most one change, confirms with OK, and then checks the paper, the fill, the
// print flag, the outside colour and the changed result together. A choice that leaks into another
// setting therefore shows up too.
TEST(BlankPage, OkAppliesTheChoicesAndSaysWhetherAnythingChanged)
{
    struct Case {
        const char* what;
        int width, height;
        int row;             // list row chosen, -1 to keep
        bool clearFill;      // swatch set to no fill
        bool togglePrint;
        COLORREF outside;    // picker colour
        int paperW, paperH;  // page after OK
        int changed;
    };
    // An odd size survives OK exactly: 1000 by 1455 stays 1455 high even though its label reads
    // 145mm. Choosing the row that is already selected counts as no change, because the size is
    // what is compared.
    const Case cases[] = {
        {"nothing touched", 2100, 2970, -1, false, false, kOutside, 2100, 2970, 0},
        {"B4 landscape chosen", 2100, 2970, 9, false, false, kOutside, 3640, 2570, 1},
        {"odd size kept", 1000, 1455, -1, false, false, kOutside, 1000, 1455, 0},
        {"the same size chosen again", 2100, 2970, 4, false, false, kOutside, 2100, 2970, 0},
        {"no fill becomes white", 2100, 2970, -1, true, false, kOutside, 2100, 2970, 1},
        {"print flag", 2100, 2970, -1, false, true, kOutside, 2100, 2970, 1},
        {"outside colour", 2100, 2970, -1, false, false, 0x00FF00, 2100, 2970, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocument d(c.width, c.height, White(), false);
        // Row -1 skips the choice altogether, so the size handler does not run and the page keeps
        // the paper it opened with.
        if (c.row >= 0)
            d.Choose(c.row);
        // An empty swatch ends as a white brush on the page. The result is still 1, although the
        // page was white before, since no fill and white do not compare as the same.
        if (c.clearFill)
            d.Swatch()->SetFill(nullptr);
        if (c.togglePrint)
            d.PrintBack()->setChecked(true);
        // Set in every case. With kOutside the picker receives the colour it already has, which
        // must not count as a change.
        d.Picker()->SetColor(c.outside);
        d.blank->OnOK();

        const CSize size = d.Page()->GetPaperSize();
        EXPECT_EQ(size.cx, c.paperW);
        EXPECT_EQ(size.cy, c.paperH);
        EXPECT_EQ(d.blank->GetChanged(), c.changed);
        // The result is held twice, on the blank page and on the screen, and the two must agree.
        EXPECT_EQ(d.screen.m_nPaperChanged, c.changed) << "what the application reads";
        EXPECT_EQ(d.screen.m_nResult, MAINMENU_RESULT_BLANK);
        // The view follows the paper with its margin.
        EXPECT_EQ(d.view.GetViewport()->m_pageCx, c.paperW);
        // The margin is five quarters of the paper in integer arithmetic: 2100 gives 2625, and
        // 2970 gives 3712 with the half dropped.
        EXPECT_EQ(d.view.GetViewport()->m_minMarginX, c.paperW * 5 / 4);
        EXPECT_EQ(d.view.GetViewport()->m_minMarginY, c.paperH * 5 / 4);
        // A page always keeps a fill.
        auto* fill = dynamic_cast<kvoBrushDraw*>(d.Page()->GetFillDraw());
        // The cast gives null for a missing fill as well as for another kind of fill, so this one
        // check covers both before the colour is read.
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->GetColor(), COLORREF(0xFFFFFF));
        // The document starts with the bit cleared, so after OK it is set just where the box was
        // ticked.
        EXPECT_EQ((d.Page()->GetFlags() & 0x200) != 0, c.togglePrint);
        // OK hands the colour to the application and to the view; checking one would not show that
        // the other followed.
        EXPECT_EQ(d.host.outside, c.outside);
        EXPECT_EQ(d.view.GetBackgroundColor(), c.outside);
    }
}

// Follows one choice through its two stages: the label changes as soon as the row is chosen, the
// paper and the view when OK is pressed.
TEST(BlankPage, B4LandscapeLabelsItsSizeAndWidensTheView)
{
    NewDocument d(2100, 2970, White(), false);
    d.Choose(9);
    EXPECT_EQ(d.Label(), QString::fromUtf8("364mm × 257mm"));
    EXPECT_EQ(d.Page()->GetPaperSize().cx, 2100) << "nothing changes before OK";
    // Also the screenshot of the page when BRINKELT_SHOTS_DIR names a folder.
    if (const QByteArray shots = qgetenv("BRINKELT_SHOTS_DIR"); !shots.isEmpty())
        d.blank->grab().save(QString::fromLocal8Bit(shots) + "/blank_page.png");
    d.blank->OnOK();
    // 3640 * 5 / 4 is 4550 exactly, while 2570 * 5 / 4 is 3212.5 and is cut to 3212.
    EXPECT_EQ(d.view.GetViewport()->m_minMarginX, 4550);
    EXPECT_EQ(d.view.GetViewport()->m_minMarginY, 3212);
}

// IsSameFill compares the kind of fill and its colours. The index of a pattern is left out, so two
// patterns that look different can still be equal.
TEST(BlankPage, FillsAgreeOnlyInWhatThePageLetsTheUserSet)
{
    kvoBrushDraw white(COLORREF(0xFFFFFF)), black(COLORREF(0));
    kvoPatternDraw a, b;
    a.SetIndex(1);
    b.SetIndex(2);
    EXPECT_TRUE(IsSameFill(&white, &white));
    EXPECT_FALSE(IsSameFill(&white, &black));
    EXPECT_FALSE(IsSameFill(&white, nullptr));
    // Two missing fills do not count as the same, so a page without a fill is reported as changed
    // even when the swatch is empty too.
    EXPECT_FALSE(IsSameFill(nullptr, nullptr));
    EXPECT_FALSE(IsSameFill(&white, &a));
    EXPECT_TRUE(IsSameFill(&a, &b)) << "patterns with the same colours count as equal";
}
