/*
 * Checks the line end shapes and the controls that apply them to drawn objects. Plain tests cover
 * the index-to-id mapping and the painters, the latter by rendering into small images. The
 * BarSession tests select objects, move a list and call its handler or emit a signal, then read
 * the result back through the selection and count undo steps. With nothing selected the edit lands
 * in the factory's shared prototype instead.
 */
#include "PropBarsTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoLineComboBox.h"
#include "propbars/qelLineEndPainters.h"
#include "propbars/qelLineToolBar.h"
#include "propbars/qelLineWnd.h"
#include "propbars/qelNumberComboBox.h"
#include "propbars/qelShapeToolBars.h"

namespace {

// Draws a black line end at mid-height on white. Size and format must match the blank image in the
// painter test, because QImage comparison covers those as well as the pixels.
QImage Render(LineEndDrawFunc painter)
{
    QImage image(60, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&image);
    painter(&dc, 20, 12, 55, 12, 0x000000);
    dc.Flush();
    return image;
}

kvoPolygon* AddPolyline(kvoView* view, int y)
{
    kvoPaper* page = view->GetCurrentPage();
    auto* p = new kvoPolygon(view->GetViewport());
    const POINT pts[] = {{100, y}, {300, y + 100}, {500, y}};
    p->SetPoints(pts, 3, view->GetViewport(), KVO_VISIBLE | KVO_LIVE | KVO_OPEN);
    page->AddChild(p);
    return p;
}

} // namespace

TEST(LineEnds, IndexAndIdMapBothWays)
{
    // Id 9 sits at index 2, so from there on the ids trail the index by one: index 3 is id 2,
    // index 9 is id 8.
    const int ids[] = {0, 1, 9, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(LineEndIdOfIndex(i), ids[i]);
        EXPECT_EQ(LineEndIndexOfId(ids[i]), i);
    }
    EXPECT_EQ(LineEndIndexOfId(10), -1);
    EXPECT_EQ(LineEndIndexOfId(-1), -1);
    // A bad index gives 0, which is also the id at index 0, while a bad id gives -1, which no
    // valid id does.
    EXPECT_EQ(LineEndIdOfIndex(-1), 0);
    EXPECT_EQ(LineEndIdOfIndex(10), 0);
}

TEST(LineEnds, TenPaintersDrawAndDifferPairwise)
{
    const QImage blank = [] {
        QImage i(60, 24, QImage::Format_RGB32);
        i.fill(Qt::white);
        return i;
    }();
    std::vector<QImage> images;
    for (int i = 0; i < QEL_LINE_END_ITEMS; ++i) {
        images.push_back(Render(GetLineEndPainter(i)));
        EXPECT_NE(images.back(), blank) << i;
    }
    for (int i = 0; i < QEL_LINE_END_ITEMS; ++i)
        for (int j = i + 1; j < QEL_LINE_END_ITEMS; ++j)
            EXPECT_NE(images[size_t(i)], images[size_t(j)]) << i << " " << j;
    EXPECT_EQ(GetLineEndPainter(10), nullptr);
}

TEST_F(BarSession, ShapeListsShowIdsAndSetBothPolylinesInOneStep)
{
    kvoPolygon* a = AddPolyline(view.get(), 100);
    kvoPolygon* b = AddPolyline(view.get(), 600);
    // Ids 9 and 3 belong to indexes 2 and 4, so the 0 expected for both together is neither
    // object's own entry.
    a->GetFirstLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(9)));
    b->GetFirstLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(3)));
    Select({a});
    auto* bar = dynamic_cast<qelLineToolBar*>(Bar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetStartList()->currentIndex(), 2);
    Select({a, b});
    ASSERT_EQ(Bar(), bar);
    EXPECT_EQ(bar->GetStartList()->currentIndex(), 0);
    bar->GetStartList()->setCurrentIndex(2);
    bar->OnShapeChanged();
    EXPECT_EQ(static_cast<kvoPolygon*>(Selected(0))->GetFirstLineEnd()->nId, 9);
    EXPECT_EQ(static_cast<kvoPolygon*>(Selected(1))->GetFirstLineEnd()->nId, 9);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(BarSession, WithNothingSelectedAShapeChangesOnlyThePolygonPrototype)
{
    Pick('L');
    auto* bar = dynamic_cast<qelLineToolBar*>(Bar());
    ASSERT_NE(bar, nullptr);
    kvoPolygon* proto = static_cast<kvoPolygon*>(kvoObjectFactory::GetInstance()->FindPrototype(0x5));
    ASSERT_NE(proto, nullptr);
    // Kept so that the last line can restore the shared prototype; the asserts above return before
    // anything is changed.
    const int old = proto->GetLastLineEnd()->nId;
    bar->GetEndList()->setCurrentIndex(3);
    bar->OnShapeChanged();
    EXPECT_EQ(proto->GetLastLineEnd()->nId, 2);
    EXPECT_EQ(UndoSteps(), 0);
    proto->GetLastLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(old)));
}

// The line window edits the targets of the bar that holds it, until the
// leader-line text bar hosts it; a rectangle bar stands in here.
TEST_F(BarSession, TheLineWindowEditsTheLeaderLineTextsOfItsBar)
{
    auto* text = new kvoLineText;
    const POINT pts[] = {{100, 100}, {400, 300}};
    text->SetPoints(pts, 2, view->GetViewport(), KVO_VISIBLE | KVO_LIVE);
    text->SetFlags(text->GetFlags() | KVO_VISIBLE | KVO_LIVE);
    Page()->AddChild(text);
    kvoGraphicObject* rect = Add(0x3, RECT{700, 100, 900, 300});
    // The rectangle is selected too, to show which edits pass it by: the width leaves it alone,
    // the colour reaches it.
    Select({text, rect});
    auto* bar = dynamic_cast<qelDrawToolBar*>(Bar());
    ASSERT_NE(bar, nullptr);
    auto* panel = new QWidget(bar);
    auto* wnd = new qelLineWnd(panel);
    wnd->CreateControls();
    const int rectWidth = rect->GetLineDraw()->GetWidth();

    emit wnd->GetWidthBox()->committed(1063, CString("1.5"));
    // Widths are in tenths of a millimetre, so 1.5 becomes 15. The object is fetched through the
    // selection again after an edit instead of reusing the earlier pointer.
    auto* edited = static_cast<kvoLineText*>(Selected(0));
    EXPECT_EQ(edited->GetLineDraw()->GetWidth(), 15);
    EXPECT_EQ(Selected(1)->GetLineDraw()->GetWidth(), rectWidth);

    wnd->GetStartList()->setCurrentIndex(2);
    wnd->OnStartShapeChanged();
    edited = static_cast<kvoLineText*>(Selected(0));
    EXPECT_EQ(edited->GetLine()->GetFirstLineEnd()->nId, 9);

    // COLORREF keeps red in the lowest byte, so 0x0000FF is red.
    kvoBrushDraw red(COLORREF(0x0000FF));
    wnd->GetColorWell()->OnPopupChoose(&red);
    edited = static_cast<kvoLineText*>(Selected(0));
    EXPECT_EQ(edited->GetLine()->GetLineDraw()->GetColor(), 0x0000FFu);
    EXPECT_EQ(Selected(1)->GetLineDraw()->GetColor(), 0x0000FFu);
    EXPECT_EQ(UndoSteps(), 3);
}
