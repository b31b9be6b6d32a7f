/*
 * Drives the colour pickers and their popups with simulated keys and mouse events, and checks
 * which notices reach a listener, in what order, and what fill the picker holds afterwards. The
 * fixture owns the parent widget and one recording listener that its pickers share, so tests clear
 * the record before the step they measure. A usual test makes a picker, sets its colour, opens the
 * popup, acts on it and compares the notices. Closed popups are deleted later by a posted event,
 * which the fixture delivers itself because no event loop runs.
 */
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/view/kvoColorPicker.h"
#include "platform/ui/ColorDialog.h"
#include "resources/view/ViewIds.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A notice as the listener saw it: the value is gone after the call.
struct Notice {
    UINT code;
    bool hasFill;
    COLORREF colour; // of a solid brush, or the COLORREF of 2026
    UINT id;
    bool operator==(const Notice& o) const
    {
        return code == o.code && hasFill == o.hasFill && colour == o.colour && id == o.id;
    }
};

std::ostream& operator<<(std::ostream& os, const Notice& n)
{
    return os << "{" << n.code << (n.hasFill ? " fill " : " null ") << std::hex << n.colour << std::dec << " id "
              << n.id << "}";
}

constexpr UINT kId = 1234;
// The colour reported while the custom cell is highlighted and no real colour has been picked for
// it yet.
constexpr COLORREF kCustom = 0xFF000000;

Notice Fill(UINT code, COLORREF c) { return Notice{code, true, c, kId}; }
Notice Null(UINT code) { return Notice{code, false, 0, kId}; }

// What a listener hears when a choice ends the popup: no fill for NULL.
std::vector<Notice> Chosen(std::optional<COLORREF> c)
{
    // A choice gives three notices in this order, all with the same colour; an empty optional
    // stands for a null fill in each.
    std::vector<Notice> out;
    for (UINT code : {KVO_NOTIFY_POPUP_CLOSE, KVO_NOTIFY_COLOR_CHOOSE, KVO_NOTIFY_COLOR_CHANGE})
        out.push_back(c ? Fill(code, *c) : Null(code));
    return out;
}

// Turns notices into data that can be compared after the call. The addresses in values are for
// comparison only and must not be followed later.
class RecordingListener : public kvoEventNotify {
public:
    std::vector<Notice> notices;
    std::vector<const void*> values;
    int Notify(UINT code, intptr_t value, UINT id) override
    {
        // This notice carries a colour in value itself, so it has to be handled before value is
        // cast to a pointer. It adds nothing to values, so the two lists share indexes only if
        // both are cleared once the popup is open.
        if (code == KVO_NOTIFY_POPUP_OPEN) {
            notices.push_back(Notice{code, false, COLORREF(value), id});
            return 0;
        }
        auto* fill = reinterpret_cast<kvoFillDraw*>(value);
        COLORREF c = 0;
        // The kind is tested before the cast to a brush. Fills without this bit are recorded with
        // colour 0.
        if (fill && (fill->GetKind() & 0x20000))
            c = static_cast<kvoBrushDraw*>(fill)->GetColor();
        notices.push_back(Notice{code, fill != nullptr, c, id});
        values.push_back(fill);
        return 0;
    }
};

class PickerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // No test waits for a person at a real dialog.
        SetColorDialogHook([](const ColorDialogCall&, COLORREF*) { return FALSE; });
        parent = std::make_unique<QWidget>();
        parent->resize(300, 200);
        parent->show();
    }
    void TearDown() override
    {
        // A test's hook may hold references to its locals, which are gone by now, so it is removed
        // before the widgets are torn down.
        SetColorDialogHook({});
        // Widgets go before the listener they point to. Left to the destructor, listener would be
        // destroyed first, as members go in reverse order.
        parent.reset();
        // Popups delete themselves once their end has been posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class Picker>
    Picker* MakePicker()
    {
        auto* p = new Picker;
        EXPECT_TRUE(p->Create(0, RECT{10, 10, 90, 30}, parent.get(), kId));
        p->SetListener(&listener);
        return p;
    }
    // Opens the popup and forgets the 2026 notice.
    kvoColorPopup* Open(kvoColorPicker* picker)
    {
        // Opening must send exactly one notice. Both lists are emptied after it, so that their
        // indexes match and later counts start at zero.
        listener.notices.clear();
        picker->OnClicked();
        kvoColorPopup* popup = picker->GetPopup();
        EXPECT_NE(popup, nullptr);
        EXPECT_EQ(listener.notices.size(), 1u);
        listener.notices.clear();
        listener.values.clear();
        return popup;
    }
    // Takes a QPointer because it turns null when the popup is destroyed, where a raw pointer
    // would dangle.
    void ExpectGone(QPointer<kvoColorPopup> popup)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popup.isNull());
    }

    std::unique_ptr<QWidget> parent;
    RecordingListener listener;
};

} // namespace

// The grid has eight columns, so Up and Down move by 8: 21 goes to 13 or 29. Leaving the grid
// leads to the text cells: 5 - 8 is below 0 and gives -3, while 35 + 8 is past 39 and gives -3, or
// -2 in the popup that has it. Right walks a ring of 39, then -2 if present, then -3, then 0, and
// Left walks it backwards. From -1, Down and Right go to the first text cell, Up and Left to the
// custom cell.
TEST_F(PickerFixture, ArrowKeysFromEveryKindOfStartCell)
{
    // Cells: 0..39 colours, -3 custom colour, -2 "透明", -1 none.
    struct Case {
        int start;
        Qt::Key key;
        int plain;       // in the popup without "透明"
        int transparent; // in the popup with it
    } cases[] = {
        {-1, Qt::Key_Down, -3, -2},  {-1, Qt::Key_Up, -3, -3},    {-1, Qt::Key_Right, -3, -2},
        {-1, Qt::Key_Left, -3, -3},  {-3, Qt::Key_Down, 0, 0},    {-3, Qt::Key_Up, 39, -2},
        {-3, Qt::Key_Right, 0, 0},   {-3, Qt::Key_Left, 39, -2},  {-2, Qt::Key_Down, -3, -3},
        {-2, Qt::Key_Up, 39, 39},    {-2, Qt::Key_Right, -3, -3}, {-2, Qt::Key_Left, 39, 39},
        {0, Qt::Key_Down, 8, 8},     {0, Qt::Key_Up, -3, -3},     {0, Qt::Key_Right, 1, 1},
        {0, Qt::Key_Left, -3, -3},   {7, Qt::Key_Right, 8, 8},    {8, Qt::Key_Left, 7, 7},
        {5, Qt::Key_Up, -3, -3},     {21, Qt::Key_Up, 13, 13},    {21, Qt::Key_Down, 29, 29},
        {35, Qt::Key_Down, -3, -2},  {39, Qt::Key_Right, -3, -2}, {39, Qt::Key_Down, -3, -2},
        {32, Qt::Key_Left, 31, 31},
    };
    for (bool withTransparent : {false, true}) {
        kvoColorPicker* picker = withTransparent ? MakePicker<kvoColorPicker2>() : MakePicker<kvoColorPicker>();
        QPointer<kvoColorPopup> popup = Open(picker);
        for (const Case& c : cases) {
            if (!withTransparent && c.start == -2)
                continue;
            popup->ChangeSelection(c.start);
            // Drops anything sent by setting the start cell, so the one notice expected below
            // comes from the key.
            listener.notices.clear();
            QTest::keyClick(popup.data(), c.key);
            const int want = withTransparent ? c.transparent : c.plain;
            EXPECT_EQ(popup->GetCurrentCell(), want) << c.start << " key " << c.key << " transparent " << withTransparent;
            ASSERT_EQ(listener.notices.size(), 1u);
            const Notice expected = want == -2   ? Null(KVO_NOTIFY_COLOR_CHANGE)
                                    : want == -3 ? Fill(KVO_NOTIFY_COLOR_CHANGE, kCustom)
                                                 : Fill(KVO_NOTIFY_COLOR_CHANGE, kvoColorTable[want]);
            EXPECT_EQ(listener.notices[0], expected);
        }
        QTest::keyClick(popup.data(), Qt::Key_Escape);
        ExpectGone(popup);
    }
}

TEST_F(PickerFixture, DownAtOnceHighlightsTheFirstTextCell)
{
    kvoColorPicker* plain = MakePicker<kvoColorPicker>();
    QPointer<kvoColorPopup> popup = Open(plain);
    QTest::keyClick(popup.data(), Qt::Key_Down);
    EXPECT_EQ(listener.notices, std::vector<Notice>{Fill(KVO_NOTIFY_COLOR_CHANGE, kCustom)});
    QTest::keyClick(popup.data(), Qt::Key_Escape);
    ExpectGone(popup);

    listener.notices.clear();
    kvoColorPicker* transparent = MakePicker<kvoColorPicker2>();
    popup = Open(transparent);
    QTest::keyClick(popup.data(), Qt::Key_Down);
    EXPECT_EQ(listener.notices, std::vector<Notice>{Null(KVO_NOTIFY_COLOR_CHANGE)});
    QTest::keyClick(popup.data(), Qt::Key_Escape);
    ExpectGone(popup);
}

TEST_F(PickerFixture, OpeningSendsTheCurrentColour)
{
    kvoColorPicker* picker = MakePicker<kvoColorPicker>();
    picker->SetColor(0x123456);
    // Clicked directly, since Open would discard the notice under test. The colour arrives as a
    // plain number, hence no fill in the expected notice.
    picker->OnClicked();
    EXPECT_EQ(listener.notices, (std::vector<Notice>{{KVO_NOTIFY_POPUP_OPEN, false, 0x123456, kId}}));
    EXPECT_TRUE(picker->IsPopupOpen());
    picker->GetPopup()->EndSelection(KVO_NOTIFY_COLOR_CANCEL);
}

TEST_F(PickerFixture, HoveringSendsTheCellsColourAndLeavesTheSwatchUnlessLive)
{
    for (BOOL live : {FALSE, TRUE}) {
        listener.notices.clear();
        kvoColorPicker* picker = MakePicker<kvoColorPicker>();
        picker->SetColor(0x00FF00);
        picker->SetLiveUpdate(live);
        QPointer<kvoColorPopup> popup = Open(picker);
        QTest::mouseMove(popup.data(), popup->GetCellRect(5).center());
        EXPECT_EQ(listener.notices, std::vector<Notice>{Fill(KVO_NOTIFY_COLOR_CHANGE, 0x1455EA)});
        EXPECT_EQ(picker->GetColor(), live ? 0x1455EAu : 0x00FF00u);
        // The gap after the third column changes nothing.
        const QRect third = popup->GetCellRect(2);
        QTest::mouseMove(popup.data(), QPoint(third.right() + 3, third.center().y()));
        EXPECT_EQ(listener.notices.size(), 1u);
        EXPECT_EQ(popup->GetCurrentCell(), 5);
        popup->EndSelection(KVO_NOTIFY_COLOR_CANCEL);
        ExpectGone(popup);
    }
}

TEST_F(PickerFixture, AChosenCellGivesCloseChooseAndChange)
{
    kvoColorPicker* picker = MakePicker<kvoColorPicker>();
    QPointer<kvoColorPopup> popup = Open(picker);
    const QPoint at = popup->GetCellRect(13).center();
    QTest::mouseMove(popup.data(), at);
    listener.notices.clear();
    QTest::mouseRelease(popup.data(), Qt::LeftButton, {}, at);
    const COLORREF c = kvoColorTable[13];
    EXPECT_EQ(listener.notices, Chosen(c));
    EXPECT_EQ(picker->GetColor(), c);
    EXPECT_FALSE(picker->IsPopupOpen());
    ExpectGone(popup);
}

TEST_F(PickerFixture, EnterAtOnceSendsACopyOfThePickersFill)
{
    kvoColorPicker* picker = MakePicker<kvoColorPicker>();
    picker->SetColor(0xABCDEF);
    QPointer<kvoColorPopup> popup = Open(picker);
    QTest::keyClick(popup.data(), Qt::Key_Return);
    ASSERT_EQ(listener.notices.size(), 3u);
    EXPECT_EQ(listener.notices[1], Fill(KVO_NOTIFY_COLOR_CHOOSE, 0xABCDEF));
    // values[1] belongs to the choose notice. Its address differs from the picker's own fill, so a
    // listener must not keep it as if it were the picker's.
    EXPECT_NE(listener.values[1], static_cast<const void*>(picker->GetFill()));
    ExpectGone(popup);

    listener.notices.clear();
    // With no colour set, this picker holds no fill, so taking it over unchanged sends null three
    // times. Space acts like Return.
    kvoColorPicker* empty = MakePicker<kvoColorPicker2>();
    popup = Open(empty);
    QTest::keyClick(popup.data(), Qt::Key_Space);
    EXPECT_EQ(listener.notices, Chosen(std::nullopt));
    EXPECT_EQ(empty->GetFill(), nullptr);
    ExpectGone(popup);
}

TEST_F(PickerFixture, EscapeAClickOutsideOrAnotherApplicationCancel)
{
    enum How { Escape, ClickOutside, OtherApplication };
    for (How how : {Escape, ClickOutside, OtherApplication}) {
        for (BOOL live : {FALSE, TRUE}) {
            listener.notices.clear();
            kvoColorPicker* picker = MakePicker<kvoColorPicker>();
            picker->SetColor(0x00FF00);
            picker->SetLiveUpdate(live);
            QPointer<kvoColorPopup> popup = Open(picker);
            popup->ChangeSelection(0);
            listener.notices.clear();
            if (how == Escape)
                QTest::keyClick(popup.data(), Qt::Key_Escape);
            else if (how == ClickOutside)
                QTest::mouseRelease(popup.data(), Qt::LeftButton, {}, QPoint(-20, -20));
            else
                popup->OnActivateApp(FALSE);
            // Both notices carry the highlighted cell's colour, not the one the picker started
            // with.
            EXPECT_EQ(listener.notices, (std::vector<Notice>{Fill(KVO_NOTIFY_POPUP_CLOSE, kvoColorTable[0]),
                                                             Fill(KVO_NOTIFY_COLOR_CANCEL, kvoColorTable[0])}))
                << how;
            // Cancelling does not undo a live update: with live on the picker keeps cell 0's
            // colour, with it off the starting 0x00FF00.
            EXPECT_EQ(picker->GetColor(), live ? kvoColorTable[0] : 0x00FF00u) << how;
            EXPECT_FALSE(picker->IsPopupOpen());
            ExpectGone(popup);
        }
    }
}

TEST_F(PickerFixture, TheCustomCellAsksTheColourDialog)
{
    struct Case {
        bool transparentKind;
        BOOL answer;
        std::vector<Notice> expected;
    } cases[] = {
        {false, FALSE, {Fill(KVO_NOTIFY_POPUP_CLOSE, kCustom), Fill(KVO_NOTIFY_COLOR_CANCEL, kCustom)}},
        {false, TRUE, Chosen(0x102030)},
        {true, FALSE, {Fill(KVO_NOTIFY_POPUP_CLOSE, kCustom), Fill(KVO_NOTIFY_COLOR_CANCEL, kCustom)}},
    };
    for (const Case& c : cases) {
        std::optional<ColorDialogCall> asked;
        // The hook writes a colour even when it answers FALSE, yet the expected cancel notices
        // hold kCustom: the answer decides, not the written value. It refers to locals of this
        // pass and is replaced in the next.
        SetColorDialogHook([&](const ColorDialogCall& call, COLORREF* chosen) {
            asked = call;
            *chosen = 0x102030;
            return c.answer;
        });
        listener.notices.clear();
        kvoColorPicker* picker = c.transparentKind ? MakePicker<kvoColorPicker2>() : MakePicker<kvoColorPicker>();
        picker->SetColor(0x445566);
        QPointer<kvoColorPopup> popup = Open(picker);
        popup->ChangeSelection(kvoColorPopup::kCustomCell);
        listener.notices.clear();
        QTest::keyClick(popup.data(), Qt::Key_Return);
        ASSERT_TRUE(asked.has_value());
        // The dialog starts from the picker's colour, not from the value that the custom cell
        // sends.
        EXPECT_EQ(asked->initial, 0x445566u);
        EXPECT_EQ(asked->flags, CC_FULLOPEN | CC_ANYCOLOR);
        EXPECT_EQ(listener.notices, c.expected);
        ExpectGone(popup);
    }
}

TEST_F(PickerFixture, ChoosingTransparentEmptiesTheSecondPicker)
{
    kvoColorPicker* picker = MakePicker<kvoColorPicker2>();
    picker->SetColor(0x445566);
    QPointer<kvoColorPopup> popup = Open(picker);
    EXPECT_EQ(popup->GetChosenCell(), kvoColorPopup::kCustomCell);
    popup->ChangeSelection(kvoColorPopup::kSecondCell);
    listener.notices.clear();
    QTest::keyClick(popup.data(), Qt::Key_Return);
    EXPECT_EQ(listener.notices, Chosen(std::nullopt));
    EXPECT_EQ(picker->GetFill(), nullptr);
    ExpectGone(popup);
}

TEST_F(PickerFixture, ThePopupMarksTheCellOfThePickersFill)
{
    kvoGradientDraw gradient;
    struct Case {
        kvoFillDraw* fill;
        int plain, transparent;
    };
    kvoBrushDraw tableColour(kvoColorTable[17]);
    kvoBrushDraw otherColour(0x010203);
    // A brush gives its cell in the table, here 17, or the custom cell if its colour is not there.
    // For the gradient the plain popup marks nothing and the second kind marks transparent, -2.
    const Case cases[] = {{&tableColour, 17, 17}, {&otherColour, -3, -3}, {&gradient, -1, -2}};
    for (const Case& c : cases) {
        for (bool withTransparent : {false, true}) {
            kvoColorPicker* picker = withTransparent ? MakePicker<kvoColorPicker2>() : MakePicker<kvoColorPicker>();
            picker->SetFill(c.fill);
            QPointer<kvoColorPopup> popup = Open(picker);
            EXPECT_EQ(popup->GetChosenCell(), withTransparent ? c.transparent : c.plain);
            // The marked cell and the highlight are separate: after opening, nothing is
            // highlighted until a key or the mouse moves it.
            EXPECT_EQ(popup->GetCurrentCell(), -1);
            popup->EndSelection(KVO_NOTIFY_COLOR_CANCEL);
            ExpectGone(popup);
        }
    }
}

TEST_F(PickerFixture, APickerDeletedWhileItsPopupIsOpenIsNotTouched)
{
    kvoColorPicker* picker = MakePicker<kvoColorPicker>();
    QPointer<kvoColorPopup> popup = Open(picker);
    // The popup outlives its picker here. Keys must still close it, but without a notice, although
    // the listener itself is alive.
    delete picker;
    QTest::keyClick(popup.data(), Qt::Key_Down);
    QTest::keyClick(popup.data(), Qt::Key_Return);
    EXPECT_TRUE(listener.notices.empty());
    ExpectGone(popup);
}

// A popup past its monitor's right edge moves left to end there: the second monitor ends at 1920 +
// 1280 = 3200, and 3200 - 209 = 2991. A window whose corner is on no monitor goes to the nearest
// one's right edge, even from the far left: 1920 - 209 = 1711. y stays as given, so a bottom of
// 950 + 170 = 1120 may pass 1080.
TEST(kvoPlacePopup, ShiftsToTheNearestMonitorsRightEdge)
{
    const std::vector<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect window;
        QPoint at;
    } cases[] = {
        {QRect(100, 100, 209, 170), QPoint(100, 100)},    // fits
        {QRect(1800, 200, 209, 170), QPoint(1800, 200)},  // corner on the second monitor
        {QRect(3100, 300, 209, 170), QPoint(2991, 300)},  // off the second's right edge
        {QRect(1800, 950, 209, 170), QPoint(1711, 950)},  // below the second's bottom: nearest is the first
        {QRect(-300, 100, 209, 170), QPoint(1711, 100)},  // corner left of every monitor
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvoPlacePopup(c.window, two), c.at) << c.window.x() << "," << c.window.y();
}

TEST_F(PickerFixture, AnEmptySecondPickerShowsTransparentOnWhite)
{
    kvoColorPicker* picker = MakePicker<kvoColorPicker2>();
    picker->resize(90, 21);
    picker->SetWindowSize();
    const QImage image = picker->grab().toImage();
    const RECT a = picker->GetArrowRect();
    // White swatch near its corner, dark text pixels in its middle.
    EXPECT_EQ(image.pixel(4, 4) & 0xFFFFFF, 0xFFFFFFu);
    int dark = 0;
    // The scan stops at the arrow so that the button is not counted as text. Counting dark pixels
    // instead of comparing glyphs avoids depending on a font.
    for (int x = 2; x < a.left; ++x)
        for (int y = 2; y < image.height() - 2; ++y)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 10);
    // A plain picker of a colour shows that colour.
    kvoColorPicker* plain = MakePicker<kvoColorPicker>();
    plain->SetColor(0x0000FF);
    // COLORREF keeps red in the low byte and QRgb in the third, so 0x0000FF shows up as 0xFF0000.
    EXPECT_EQ(plain->grab().toImage().pixel(4, 4) & 0xFFFFFF, 0xFF0000u);
}
