/*
 * Exercises the fill tab and its colour, gradient, pattern, texture and file pages. Fills go in
 * through SetFill, which only shows them, or come out when a page is clicked, which changes the
 * tab's held fill and emits fillPicked. The tests therefore check the held fill for what was
 * chosen and the signal count for whether anything was handed over. The dialog hooks and the
 * pattern and texture lists are shared by the whole process, so they must be set before the pages
 * use them and cleared afterwards.
 */
#include "FillTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoTextureDraw.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelFillColorPage.h"
#include "propbars/qelFillFilePage.h"
#include "propbars/qelFillGradientPage.h"
#include "propbars/qelFillPreviewPages.h"
#include "propbars/qelFillTab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A tab of the second kind as the palette holds it, showing no fill.
class FillTabTest : public ::testing::Test {
protected:
    // The id and size are in place before Initialize builds the tab. The spy comes last, so
    // nothing emitted during the set-up is counted and each test starts from zero.
    void SetUp() override
    {
        SetDlgCtrlID(&tab, 727);
        tab.resize(size);
        tab.Initialize();
        tab.show();
        tab.SetFill(nullptr);
        picked = std::make_unique<QSignalSpy>(&tab, &qelFillTab::fillPicked);
    }
    // The hooks capture locals of the test body by reference, and the lists belong to that body
    // too. Both are gone by now, so the shared pointers must be dropped before another test can
    // reach them.
    void TearDown() override
    {
        SetColorDialogHook({});
        SetFileDialogHook({});
        kvoPatternDraw::SetPatternList(nullptr);
        kvoTextureDraw::SetTextureList(nullptr);
    }
    // Switches to the page as a click on its tab would. The cast is unchecked, so Page must be the
    // class that really sits at `index`; a null check on the result does not catch a wrong type.
    template <class Page>
    Page* Open(int index)
    {
        tab.GetTabBar()->setCurrentIndex(index);
        return static_cast<Page*>(tab.GetPage(index));
    }
    qelColorPage* Colours() { return static_cast<qelColorPage*>(tab.GetPage(qelFillTab::kColorPage)); }
    // COLORREF(-1) stands for no fill or a fill that is not a brush. It is 0xFFFFFFFF, which no
    // 24-bit colour equals, so a comparison with a real colour fails cleanly.
    COLORREF HeldColour()
    {
        kvoFillDraw* f = tab.GetHeldFill();
        return f && (f->GetKind() & KVO_FILL_BRUSH) ? static_cast<kvoBrushDraw*>(f)->GetColor() : COLORREF(-1);
    }
    void Click(QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }

    // Also used for the extra tabs that some tests build, so their pages get the same room as this
    // one.
    QSize size{270, 250};
    qelFillTab2 tab;
    std::unique_ptr<QSignalSpy> picked;
    QTemporaryDir dir;
};

} // namespace

TEST_F(FillTabTest, ColourCellsAndButtonsSitWhereTheLayoutPutsThem)
{
    for (const QSize pageSize : {QSize(250, 200), QSize(320, 260)}) {
        qelColorPage* page = Colours();
        page->resize(pageSize);
        page->ResetSelection();
        const int W = pageSize.width(), H = pageSize.height();
        // The button height depends on the font, so it is read from the page and checked against
        // the font metrics before the row gap is worked out from it.
        const int h = page->GetOtherButtonRect().height();
        EXPECT_EQ(h, std::max(24, page->fontMetrics().height() + 4));
        // Eight cells of 20 take 160 of the width and five take 100 of the height; the rest is
        // shared out as gaps. For 250 by 200 with h = 24, g is 90 / 9 - 1 = 9 and v is 72 / 7 =
        // 10.
        const int g = (W - 160) / 9 - 1, v = ((H - 4 - h) - 100) / 7;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 8; ++c) {
                // Columns from the fourth on are moved 6 further right. With g = 9 and v = 10, row
                // 1, column 3 starts at x = 36 + 60 + 6 = 102 and y = 20 + 20 = 40.
                const QRect cell((c + 1) * g + 20 * c + (c > 2 ? 6 : 0), (r + 1) * v + 20 * r, 20, 20);
                ASSERT_EQ(page->GetCellRect(r, c), cell) << r << "," << c;
                // QRect's bottomRight is the last pixel still inside the cell, so this click tests
                // the far edge of the hit area.
                Click(page, cell.bottomRight());
                EXPECT_EQ(HeldColour(), qelFillGridColors[r * 8 + c]) << r << "," << c;
                EXPECT_EQ(page->GetSelectedRect(), cell);
            }
        }
        // The button is centred on a quarter of the width and stands one row gap above the lower
        // edge; the second button has the same size and touches it on the right.
        const QRect other = page->GetOtherButtonRect();
        EXPECT_EQ(other.left(), W / 4 - other.width() / 2);
        EXPECT_EQ(other.top(), H - h - v);
        EXPECT_EQ(page->GetNoneButtonRect(), other.translated(other.width(), 0));
        // Between two cells nothing is picked.
        const int before = int(picked->count());
        // One pixel up and left of a cell's corner falls into the gap, as both gaps are wider than
        // that at these sizes.
        Click(page, page->GetCellRect(2, 1).topLeft() - QPoint(1, 1));
        EXPECT_EQ(picked->count(), before);
    }
}

TEST_F(FillTabTest, OtherColoursFromTheDialog)
{
    qelColorPage* page = Colours();
    std::vector<COLORREF> initials;
    COLORREF answer = 0;
    bool ok = true;
    // The hook writes its colour even when it reports a cancel. The third case thus shows that the
    // page goes by the returned value and ignores 0x123456.
    SetColorDialogHook([&](const ColorDialogCall& call, COLORREF* chosen) {
        initials.push_back(call.initial);
        EXPECT_EQ(call.flags, CC_FULLOPEN | CC_ANYCOLOR);
        *chosen = answer;
        return BOOL(ok);
    });
    const struct {
        COLORREF answer;
        bool ok;
        bool inGrid;
    } cases[] = {
        {qelFillGridColors[13], true, true},  // a grid colour selects its cell
        {0xFFFFFF, true, false},              // pure white is not the grid's near-white
        {0x123456, false, false},             // cancelled: the white stays
    };
    for (const auto& c : cases) {
        answer = c.answer;
        ok = c.ok;
        const int before = int(picked->count());
        Click(page, page->GetOtherButtonRect().center());
        EXPECT_EQ(picked->count(), before + (c.ok ? 1 : 0));
        if (!c.ok) {
            EXPECT_EQ(HeldColour(), 0xFFFFFFu);
            continue;
        }
        EXPECT_EQ(HeldColour(), c.answer);
        // Grid index 13 is row 1, column 5, since 1 * 8 + 5 = 13. A colour outside the grid marks
        // the button that opened the dialog instead.
        EXPECT_EQ(page->GetSelectedRect(), c.inGrid ? page->GetCellRect(1, 5) : page->GetOtherButtonRect());
    }
    // Opened for no fill the dialog starts at white, then at what was chosen.
    EXPECT_EQ(initials, (std::vector<COLORREF>{0xFFFFFF, qelFillGridColors[13], 0xFFFFFF}));
    // The pressed button shows white in its small square, not the face colour.
    const QRect b = page->GetOtherButtonRect();
    const QImage shot = page->grab().toImage();
    EXPECT_EQ(shot.pixel(b.left() + 6, b.top() + 6), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(b.right() - 6, b.top() + 6), qRgb(240, 240, 240));

    // "透明" drops the brush; a cell makes a new one, and the dialog starts there.
    Click(page, page->GetNoneButtonRect().center());
    EXPECT_EQ(page->GetBrush(), nullptr);
    EXPECT_EQ(tab.GetHeldFill(), nullptr);
    Click(page, page->GetCellRect(0, 0).center());
    ASSERT_NE(page->GetBrush(), nullptr);
    EXPECT_EQ(HeldColour(), qelFillGridColors[0]);
    // A cancelled dialog is enough here: only its starting colour is of interest, and the held
    // brush stays as it is.
    ok = false;
    Click(page, page->GetOtherButtonRect().center());
    EXPECT_EQ(initials.back(), qelFillGridColors[0]);
}

TEST_F(FillTabTest, ShowingAndHoveringHandNothingOver)
{
    qelColorPage* page = Colours();
    // This colour is not in the grid, so the selection has to fall on the button for other
    // colours.
    kvoBrushDraw odd(0x010203);
    tab.SetFill(&odd);
    EXPECT_EQ(page->GetSelectedRect(), page->GetOtherButtonRect());
    EXPECT_TRUE(page->IsSelected());
    QTest::mouseMove(page, page->GetCellRect(3, 3).center());
    QTest::mouseMove(page, page->GetNoneButtonRect().center());
    page->grab();
    EXPECT_EQ(picked->count(), 0);
    // Another page's fill leaves the colour page unselected.
    kvoGradientDraw gradient;
    tab.SetFill(&gradient);
    EXPECT_FALSE(page->IsSelected());
    EXPECT_EQ(picked->count(), 0);
}

TEST_F(FillTabTest, GradientColoursAndTypesGoOverSeparately)
{
    auto* page = Open<qelGradienTabPage>(qelFillTab::kGradientPage);
    ASSERT_NE(page, nullptr);
    kvoColorPicker* first = page->GetPicker(qelGradienTabPage::kFirstColorId);
    kvoColorPicker* second = page->GetPicker(qelGradienTabPage::kSecondColorId);
    ASSERT_TRUE(first && second);
    // COLORREF keeps red in the lowest byte, so 0xFF0000 is blue and 0x0000FF, used further down,
    // is red.
    EXPECT_EQ(first->GetColor(), 0xFFFFFFu);
    EXPECT_EQ(second->GetColor(), 0xFF0000u);
    EXPECT_EQ(page->GetTypeList()->currentIndex(), -1);
    EXPECT_EQ(page->GetTypeList()->count(), 9);
    // Without a type only the frame shows.
    const QRect square = page->GetPreviewRect();
    // Four pixels left of the square lies outside the black frame, which is one pixel left of it.
    // This gives the plain page colour to compare the square's centre with.
    const QPoint beside(square.left() - 4, square.center().y());
    QImage shot = page->grab().toImage();
    EXPECT_EQ(shot.pixel(square.center()), shot.pixel(beside));
    EXPECT_EQ(shot.pixel(square.left() - 1, square.center().y()), qRgb(0, 0, 0));

    // Asks the tab again at each call, so the checks don't depend on a pick keeping the same fill
    // object.
    auto held = [this] { return static_cast<kvoGradientDraw*>(tab.GetHeldFill()); };
    kvoBrushDraw green(0x00FF00);
    // Calls the picker's handler directly in place of using its popup. With no type chosen yet,
    // the first colour also settles the type: the list goes from -1 to entry 0.
    first->OnPopupChoose(&green);
    ASSERT_NE(tab.GetHeldFill(), nullptr);
    ASSERT_EQ(tab.GetHeldFill()->GetKind(), KVO_FILL_GRADIENT);
    EXPECT_EQ(held()->GetColor1(), 0x00FF00u);
    EXPECT_EQ(held()->GetColor2(), 0xFF0000u);
    EXPECT_EQ(held()->GetGradientType(), 0);
    EXPECT_EQ(page->GetTypeList()->currentText(), QStringLiteral("横１"));

    const struct { int index; const char* text; } types[] = {{6, "中心"}, {8, "右下対角線"}, {3, "縦２"}};
    for (const auto& t : types) {
        page->GetTypeList()->setCurrentIndex(t.index);
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand to reach the page.
        emit page->GetTypeList()->activated(t.index);
        EXPECT_EQ(held()->GetGradientType(), t.index) << t.text;
        EXPECT_EQ(page->GetTypeList()->itemText(t.index), QString::fromUtf8(t.text));
        EXPECT_EQ(held()->GetColor1(), 0x00FF00u);
    }
    kvoBrushDraw red(0x0000FF);
    second->OnPopupChoose(&red);
    // 3 is the last type chosen in the loop. Changing a colour must keep it, just as changing the
    // type kept the first colour.
    EXPECT_EQ(held()->GetGradientType(), 3);
    EXPECT_EQ(held()->GetColor2(), 0x0000FFu);
    // One for the first colour, three for the types and one for the second colour.
    EXPECT_EQ(picked->count(), 5);
    // With a type the preview shows the gradient.
    shot = page->grab().toImage();
    EXPECT_NE(shot.pixel(square.center()), shot.pixel(beside));
}

TEST_F(FillTabTest, PatternPagesScrollPickAndRecolour)
{
    // Sixteen entries fill two pages of eight, which makes 0 and 1 the only scroll positions. The
    // list has to be set before the page is opened.
    auto list = MakeFillList(dir, 16);
    kvoPatternDraw::SetPatternList(list.get());
    auto* page = Open<qelPatternTabPage>(qelFillTab::kPatternPage);
    ASSERT_NE(page, nullptr);
    QScrollBar* bar = page->GetScrollBar();
    ASSERT_TRUE(bar->isVisibleTo(page));
    EXPECT_EQ(bar->maximum(), 1);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(page->GetPreview(k)->toolTip(), QString::fromUtf8("柄%1").arg(k + 1));

    // A recolour with nothing pressed changes the previews, hands nothing over.
    kvoColorPicker* fore = page->GetPicker(qelPatternTabPage::kForeId);
    kvoColorPicker* back = page->GetPicker(qelPatternTabPage::kBackId);
    ASSERT_TRUE(fore && back);
    EXPECT_EQ(fore->GetColor(), 0u);
    EXPECT_EQ(back->GetColor(), 0xFFFFFFu);
    kvoBrushDraw red(0x0000FF);
    fore->OnPopupChoose(&red);
    EXPECT_EQ(picked->count(), 0);

    // Scrolling: down twice stays on the last page, up from the first stays.
    const struct { int code; int page; } steps[] = {
        {SB_LINEDOWN, 1}, {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 1}, {SB_LINEUP, 0}, {SB_PAGEUP, 0}, {SB_THUMBPOSITION, 0}};
    for (const auto& s : steps) {
        // The position argument counts only for SB_THUMBPOSITION; the line and page codes move one
        // page from where the grid stands and stop at either end.
        page->OnVScroll(s.code, 0);
        EXPECT_EQ(page->GetScrollPos(), s.page) << s.code;
    }
    page->OnVScroll(SB_THUMBPOSITION, 1);
    // Preview 2 on the second page is entry 1 * 8 + 2 = 10. The tooltips count from one, hence 11,
    // while GetIndex below gives 10.
    EXPECT_EQ(page->GetPreview(2)->toolTip(), QString::fromUtf8("柄11"));

    QTest::mouseClick(page->GetPreview(2), Qt::LeftButton);
    ASSERT_EQ(picked->count(), 1);
    ASSERT_EQ(tab.GetHeldFill()->GetKind(), KVO_FILL_PATTERN);
    auto* held = static_cast<kvoPatternDraw*>(tab.GetHeldFill());
    EXPECT_EQ(held->GetIndex(), 10);
    // The red chosen while nothing was pressed was kept by the page and goes out with this first
    // pick.
    EXPECT_EQ(held->GetForeColor(), 0x0000FFu);
    EXPECT_EQ(held->GetBackColor(), 0xFFFFFFu);
    EXPECT_TRUE(page->GetPreview(2)->IsPressed());

    // With one pressed a recolour hands the pattern over again.
    kvoBrushDraw yellow(0x00FFFF);
    back->OnPopupChoose(&yellow);
    ASSERT_EQ(picked->count(), 2);
    // Fetched again, because the second pick may have put another object in the tab and the old
    // pointer must not be relied on.
    held = static_cast<kvoPatternDraw*>(tab.GetHeldFill());
    EXPECT_EQ(held->GetIndex(), 10);
    EXPECT_EQ(held->GetBackColor(), 0x00FFFFu);
}

TEST_F(FillTabTest, APatternOnTheSecondPageOpensThere)
{
    auto list = MakeFillList(dir, 16);
    kvoPatternDraw::SetPatternList(list.get());
    // The constructor takes the background before the foreground: the picker checks below expect
    // 0x00FF00 as back and 0xFF0000 as fore. Entry 13 is 1 * 8 + 5, so it sits on the second page
    // at preview 5.
    kvoPatternDraw pattern(list.get(), 13, 0x00FF00, 0xFF0000);
    tab.SetFill(&pattern);
    EXPECT_EQ(tab.GetCurSel(), int(qelFillTab::kPatternPage));
    auto* page = static_cast<qelPatternTabPage*>(tab.GetPage(qelFillTab::kPatternPage));
    EXPECT_EQ(page->GetScrollPos(), 1);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(page->GetPreview(k)->IsPressed(), k == 5) << k;
    EXPECT_EQ(page->GetPicker(qelPatternTabPage::kForeId)->GetColor(), 0xFF0000u);
    EXPECT_EQ(page->GetPicker(qelPatternTabPage::kBackId)->GetColor(), 0x00FF00u);
    EXPECT_EQ(picked->count(), 0);
}

TEST_F(FillTabTest, ShortMissingOrEmptyListsShowWhatTheyHave)
{
    // (entries, scroll bar shown, previews with a picture on the first page)
    const struct { int count; bool list; bool scroll; int shown; } cases[] = {
        {0, false, false, 0}, {0, true, false, 0}, {5, true, false, 5}, {8, true, false, 8}, {9, true, true, 8}};
    for (const auto& c : cases) {
        // Declared before the tab, so the tab is destroyed first and its pages never outlast the
        // list. A null list and an empty one have to look the same.
        auto list = c.list ? MakeFillList(dir, c.count) : nullptr;
        kvoPatternDraw::SetPatternList(list.get());
        kvoTextureDraw::SetTextureList(list.get());
        qelFillTab fresh;
        SetDlgCtrlID(&fresh, 727);
        fresh.resize(size);
        fresh.Initialize();
        QSignalSpy got(&fresh, &qelFillTab::fillPicked);
        for (int index : {int(qelFillTab::kPatternPage), int(qelFillTab::kTexturePage)}) {
            fresh.GetTabBar()->setCurrentIndex(index);
            auto* page = static_cast<qelFillPreviewGridPage*>(fresh.GetPage(index));
            // This tab is never shown, so isVisible would be false throughout. isVisibleTo tells
            // whether the bar would appear along with its page.
            EXPECT_EQ(page->GetScrollBar()->isVisibleTo(page), c.scroll) << c.count;
            int shown = 0;
            for (int k = 0; k < 8; ++k)
                shown += page->GetPreview(k)->HasPicture() ? 1 : 0;
            EXPECT_EQ(shown, c.shown) << c.count << " page " << index;
            // The last preview has a picture only when the first page is full. With five entries
            // the click lands on an empty preview and must emit nothing; with eight or nine it
            // picks.
            QTest::mouseClick(page->GetPreview(7), Qt::LeftButton);
            EXPECT_EQ(got.count(), c.shown == 8 ? 1 : 0) << c.count;
            got.clear();
        }
    }
}

TEST_F(FillTabTest, TexturePagesAndTheirEmptyPreviews)
{
    // The last argument names the entries left without a picture, here index 3.
    auto list = MakeFillList(dir, 10, {3});
    kvoTextureDraw::SetTextureList(list.get());
    auto* page = Open<qelTextureTabPage>(qelFillTab::kTexturePage);
    ASSERT_NE(page, nullptr);
    // An entry without its picture shows an empty preview that takes no click.
    EXPECT_FALSE(page->GetPreview(3)->HasPicture());
    QTest::mouseClick(page->GetPreview(3), Qt::LeftButton);
    EXPECT_EQ(picked->count(), 0);

    page->OnVScroll(SB_PAGEDOWN);
    ASSERT_EQ(page->GetScrollPos(), 1);
    // Ten entries leave two for the second page, 8 and 9, so only previews 0 and 1 are filled and
    // preview 5 takes no click.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(page->GetPreview(k)->HasPicture(), k < 2) << k;
    QTest::mouseClick(page->GetPreview(5), Qt::LeftButton);
    EXPECT_EQ(picked->count(), 0);
    QTest::mouseClick(page->GetPreview(1), Qt::LeftButton);
    ASSERT_EQ(picked->count(), 1);
    ASSERT_EQ(tab.GetHeldFill()->GetKind(), KVO_FILL_TEXTURE);
    // Second page, preview 1: 1 * 8 + 1 = 9.
    EXPECT_EQ(static_cast<kvoTextureDraw*>(tab.GetHeldFill())->GetIndex(), 9);
    EXPECT_EQ(page->GetPreview(1)->toolTip(), QString::fromUtf8("柄10"));

    // A texture from a file has no index: the first page, nothing pressed.
    qelFillTab first;
    SetDlgCtrlID(&first, 727);
    first.resize(size);
    first.Initialize();
    kvoTextureDraw fromFile(dir.filePath("p0.bmp").toLocal8Bit().constData());
    first.SetFill(&fromFile);
    ASSERT_EQ(first.GetCurSel(), int(qelFillTab::kTexturePage));
    auto* shown = static_cast<qelTextureTabPage*>(first.GetPage(qelFillTab::kTexturePage));
    EXPECT_EQ(shown->GetScrollPos(), 0);
    for (int k = 0; k < 8; ++k)
        EXPECT_FALSE(shown->GetPreview(k)->IsPressed()) << k;
}

TEST_F(FillTabTest, APictureFileBecomesATextureOfItsOwn)
{
    auto* page = Open<qelFileNamePage>(qelFillTab::kFilePage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetNameField()->text(), QStringLiteral("ファイルは指定されていません"));
    EXPECT_TRUE(page->GetNameField()->isReadOnly());
    // Called for the picture it writes into the directory, p0.bmp; the list it returns is not
    // used.
    MakeFillList(dir, 1);
    const QString good = dir.filePath("p0.bmp");
    const QString broken = dir.filePath("none.png");

    std::vector<FileDialogCall> calls;
    QString answer;
    // An empty answer plays the cancel, since the return value tells the page whether a file was
    // chosen.
    SetFileDialogHook([&](const FileDialogCall& call, CString& chosen) {
        calls.push_back(call);
        chosen = FromQString(answer);
        return !answer.isEmpty();
    });
    // (answer, handed over) in turn: cancel, a picture, one that cannot be read.
    const struct { QString answer; bool handed; } cases[] = {{"", false}, {good, true}, {broken, true}};
    for (const auto& c : cases) {
        answer = c.answer;
        const int before = int(picked->count());
        QTest::mouseClick(page->GetBrowseButton(), Qt::LeftButton);
        EXPECT_EQ(picked->count(), before + (c.handed ? 1 : 0));
        if (!c.handed)
            continue;
        ASSERT_EQ(tab.GetHeldFill()->GetKind(), KVO_FILL_TEXTURE);
        // The unreadable file is handed over as well: the texture keeps the name as chosen,
        // whether or not there is a picture behind it.
        EXPECT_EQ(ToQString(static_cast<kvoTextureDraw*>(tab.GetHeldFill())->GetFileName()), c.answer);
        EXPECT_EQ(page->GetNameField()->text(), c.answer);
    }
    EXPECT_EQ(page->GetNameField()->text(), broken);
    ASSERT_EQ(calls.size(), 3u);
    const FileDialogCall& call = calls.front();
    EXPECT_TRUE(call.open);
    EXPECT_EQ(call.flags & OFN_ENABLESIZING, 0u);
    ASSERT_EQ(call.filters.size(), 5u);
    EXPECT_EQ(call.filters[0].second, CString("*.BMP;*.WMF;*.JPG;*.TIF;*.PNG"));
    // The structured binding refers to the pairs in place, so comparing addresses singles out the
    // first filter. WMF must appear there and in none of the others; bound by value, the addresses
    // would never match.
    for (const auto& [name, patterns] : call.filters)
        EXPECT_EQ(ToQString(patterns).contains("WMF"), &name == &call.filters[0].first);

    // Shown again, the file's name comes back on this page.
    kvoTextureDraw again(good.toLocal8Bit().constData());
    // A texture from a file opened the texture page on the new tab of the test above. Here the
    // file page is already current, and the tab has to stay on it.
    tab.SetFill(&again);
    EXPECT_EQ(tab.GetCurSel(), int(qelFillTab::kFilePage));
    EXPECT_EQ(page->GetNameField()->text(), good);
}

TEST(FixedSizeFileDialog, TheSizingFlagIsTakenOutAndTheRestKept)
{
    std::vector<DWORD> seen;
    bool answer = true;
    SetFileDialogHook([&](const FileDialogCall& call, CString& chosen) {
        seen.push_back(call.flags);
        chosen = "/tmp/a.png";
        return answer;
    });
    const struct { DWORD flags; bool ok; int result; } cases[] = {
        {OFN_ENABLESIZING | 0x1000, true, IDOK}, {0x1000, false, IDCANCEL}, {OFN_ENABLESIZING, true, IDOK}};
    for (const auto& c : cases) {
        FileDialogCall call;
        call.flags = c.flags;
        // The flag is checked in two places: in the dialog's own data and in the call that reaches
        // the hook. The other value, 0x1000, must pass through both unchanged.
        CViewFileDialog dialog(call);
        answer = c.ok;
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetOFN().flags, c.flags & ~OFN_ENABLESIZING);
        EXPECT_EQ(seen.back(), c.flags & ~OFN_ENABLESIZING);
    }
    // A plain TEST has no TearDown, so the hook is removed here; it refers to `seen` and `answer`,
    // which end with this body.
    SetFileDialogHook({});
}
