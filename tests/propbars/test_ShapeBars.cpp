/*
 * Tests the shape bars, the bar shown when nothing is selected, and the button bars of certain
 * tools. The bar follows the selection first and the current tool second, so a test selects an
 * object or picks a tool and then looks at the bar's class, controls, colours or names. Edits are
 * typed into the real controls and read back from the selected objects. Button clicks are checked
 * by the command numbers the host records.
 */
#include "PropBarsTestSupport.h"

#include "controls/CCustomEdit.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoRoundRect.h"
#include "propbars/qelNumberComboBox.h"
#include "propbars/qelSelectToolBar.h"
#include "propbars/qelShapeToolBars.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The cast is unchecked; the object must be a rounded rectangle.
int CornerOf(kvoGraphicObject* o) { return static_cast<kvoRoundRect*>(o)->GetCornerWidth(); }

bool HasWhite(const QImage& image, const QRect& r)
{
    // QRect's bottom and right still belong to the rectangle, hence <=. Only pure white counts, so
    // softened edge pixels of the letters do not.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                return true;
    return false;
}

} // namespace

TEST_F(BarSession, CornerSizeShowsWholeMillimetresAndTakesThem)
{
    kvoGraphicObject* r = Add(0x10803);
    // 57 is 5.7 mm and shows as 5: the fraction is cut off, not rounded.
    static_cast<kvoRoundRect*>(r)->SetCornerRadius(57);
    Select({r});
    auto* bar = dynamic_cast<qelRoundRectToolBar*>(Bar());
    ASSERT_NE(bar, nullptr);
    CCustomEdit* edit = bar->GetCornerEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    edit->setFocus();
    edit->selectAll();
    // The same digit is typed over itself. Enter must still apply it, which turns 57 into 50 and
    // makes one undo step.
    QTest::keyClicks(edit, QStringLiteral("5"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(CornerOf(Selected(0)), 50);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(BarSession, CornerSizeOfTwoDiffersEmptyAndLeavingItChangesNothing)
{
    kvoGraphicObject* a = Add(0x10803);
    kvoGraphicObject* b = Add(0x10803, RECT{700, 100, 1000, 400});
    static_cast<kvoRoundRect*>(a)->SetCornerRadius(20);
    static_cast<kvoRoundRect*>(b)->SetCornerRadius(40);
    Select({a, b});
    auto* bar = dynamic_cast<qelRoundRectToolBar*>(Bar());
    ASSERT_NE(bar, nullptr);
    CCustomEdit* edit = bar->GetCornerEdit();
    // Radii 20 and 40 have no common value to show, so the field is empty.
    EXPECT_TRUE(edit->text().isEmpty());
    // Regression: the focus passing through squared every corner.
    edit->setFocus();
    edit->clearFocus();
    EXPECT_EQ(CornerOf(Selected(0)), 20);
    EXPECT_EQ(CornerOf(Selected(1)), 40);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("3"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(CornerOf(Selected(0)), 30);
    EXPECT_EQ(CornerOf(Selected(1)), 30);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(BarSession, CornerSizeOfTheDefaultsIsEmptyAndDisabled)
{
    // Nothing is selected here, so the bar stands for the defaults of the next shape.
    Pick('O');
    auto* bar = dynamic_cast<qelRoundRectToolBar*>(Bar());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->GetCornerEdit()->text().isEmpty());
    EXPECT_FALSE(bar->GetCornerEdit()->isEnabled());
}

TEST_F(BarSession, DrawingBarsAreDarkGreyWithWhiteLabelsButNotTheOleBar)
{
    Pick('R');
    QImage rect = Bar()->grab().toImage();
    EXPECT_EQ(rect.pixel(2, 2), qRgb(0x40, 0x40, 0x40));
    QLabel* label = Bar()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->accessibleName(), QStringLiteral("線色"));
    // The label's geometry is relative to its parent, so it fits the grabbed picture as long as
    // the label sits directly on the bar.
    EXPECT_TRUE(HasWhite(rect, label->geometry()));

    kvoGraphicObject* ole = Add(0x3);
    // An ordinary object is given the OLE kind before it is selected, because the kind decides
    // which bar appears.
    ole->SetKind(0xA3);
    Select({ole});
    ASSERT_EQ(BarClass(), "qelOleToolBar");
    const QImage oleImage = Bar()->grab().toImage();
    EXPECT_NE(oleImage.pixel(2, 2), qRgb(0x40, 0x40, 0x40));
}

TEST_F(BarSession, ControlsCarryTheirJapaneseNames)
{
    Pick('R');
    for (const char* name : {"線色", "線種", "線太さ", "塗りつぶし"}) {
        bool found = false;
        // Labels are left out because they bear the same names; otherwise a label would count for
        // a control that has none.
        for (QWidget* w : Bar()->findChildren<QWidget*>())
            found |= !qobject_cast<QLabel*>(w) && w->accessibleName() == QString::fromUtf8(name);
        EXPECT_TRUE(found) << name;
    }
}

TEST(SelectToolBarTexts, PaperNamesAndHeaderLines)
{
    struct Case {
        int w, h;
        const char* property;
        const char* owner;
        const char* text;
    };
    // Sizes are in tenths of a millimetre and must match exactly: 2100 by 2970 is upright A4,
    // swapped it is A4 sideways, and 2969 already counts as user-defined. An empty name and a null
    // one both leave out their line.
    const Case cases[] = {
        {2100, 2970, "", "", "用紙サイズ：A4(縦)\r\n"},
        {2970, 2100, "緑町の家", nullptr, "用紙サイズ：A4(横)\r\n物件名：緑町の家\r\n"},
        {2100, 2969, "緑町の家", "山田", "用紙サイズ：ユーザー定義\r\n物件名：緑町の家\r\n施主名：山田\r\n"},
    };
    for (const Case& c : cases) {
        // These strings must outlive the call below, which gets pointers into them.
        const CString property = c.property ? CStringFromUtf8(c.property) : CString();
        const CString owner = c.owner ? CStringFromUtf8(c.owner) : CString();
        EXPECT_EQ(qelSelectToolBar::InfoText(c.w, c.h, c.property ? property.GetString() : nullptr,
                                             c.owner ? owner.GetString() : nullptr),
                  CStringFromUtf8(c.text))
            << c.text;
    }
}

TEST_F(BarSession, SelectBarKeepsItsBoxAndButtonAboveTheBottomAfterAResize)
{
    ASSERT_EQ(BarClass(), "qelSelectToolBar");
    auto* bar = static_cast<qelSelectToolBar*>(Bar());
    for (int height : {700, 520}) {
        host.area.resize(160, height);
        // The host's area was resized directly, so the owner is told by hand.
        owner->OnFrameResized();
        const QRect box = bar->GetInfoBox()->geometry();
        EXPECT_EQ(bar->height(), height - 20);
        // QRect's bottom is the last row inside, so one is added to get the edge. For a height of
        // 700 the bar is 680 high and the box ends at 660.
        EXPECT_EQ(bar->height() - (box.bottom() + 1), 20);
        EXPECT_EQ(box.top() - bar->GetPageListButton()->geometry().top(), 40);
    }
    doc->GetFileHeader()->SetValue("物件名"_sj, "緑町の家"_sj);
    bar->UpdateDocumentInfo();
    // The line breaks of the text, \r\n in InfoText, appear as \n in the accessible name.
    EXPECT_EQ(bar->GetInfoBox()->accessibleName(), QStringLiteral("用紙サイズ：A4(縦)\n物件名：緑町の家\n"));
}

TEST_F(BarSession, PageListAndCommandButtonsSendTheirCommands)
{
    auto* button = qobject_cast<QPushButton*>(static_cast<qelSelectToolBar*>(Bar())->GetPageListButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("ページ一覧"));
    button->click();
    // Comparing the whole list also proves that the click posted nothing else.
    EXPECT_EQ(host.posted, std::vector<UINT>{1188});
}

namespace {

// A tool of any id, as the palette-insertion tools are.
class IdTool : public kvoMouseTool {
public:
    IdTool(kvoView* view, int id) : kvoMouseTool(view)
    {
        m_nToolId = id;
        // Asks for the drawing bars' controls to be disabled while this tool is current; the end
        // of the next test relies on it.
        m_bBarControlsOff = TRUE;
    }
};

} // namespace

TEST_F(BarSession, ButtonBarsSendTheirCommandsAndGiveWayToASelection)
{
    struct Case {
        int toolId;
        const char* barClass;
        const char* caption;
        UINT command;
    };
    const Case cases[] = {
        {KVO_TOOL_NEW_DOC, "qelNewDocToolBar", "白紙から作成", 32972},
        {KVO_TOOL_NEW_DOC, "qelNewDocToolBar", "テンプレートから作成", 692},
        {KVO_TOOL_INSERT_IMAGE, "qelInsertImageToolBar", "似　顔　絵", 1216},
        {KVO_TOOL_INSERT_IMAGE, "qelInsertImageToolBar", "QR　コード", 693},
    };
    for (const Case& c : cases) {
        // A selection would take precedence over the tool's bar, so it is dropped before the tool
        // is set.
        view->DeselectAll();
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(new IdTool(view.get(), c.toolId));
        ShowBar();
        ASSERT_EQ(BarClass(), c.barClass);
        QPushButton* button = nullptr;
        for (QPushButton* b : Bar()->findChildren<QPushButton*>())
            if (b->accessibleName() == QString::fromUtf8(c.caption))
                button = b;
        ASSERT_NE(button, nullptr) << c.caption;
        // Emptied so that the comparison sees this click alone.
        host.posted.clear();
        button->click();
        EXPECT_EQ(host.posted, std::vector<UINT>{c.command}) << c.caption;
    }
    // The last case's tool is still current, so this shows the selection winning over it.
    kvoGraphicObject* r = Add(0x3);
    Select({r});
    EXPECT_EQ(BarClass(), "qelRectToolBar");
    // Refreshed under a palette-insertion tool, the drawing bar's controls are off.
    ShowBar();
    EXPECT_FALSE(DrawBar()->GetWidthBox()->isEnabled());
}
