#include "ViewTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoText.h"
#include "platform/text/CString.h"
#include "platform/textdraw/TextDrawParams.h"

#include <QImage>

namespace {

QRgb At(const QImage& image, CPoint p)
{
    return image.pixel(p.x, p.y) & 0xFFFFFF;
}

constexpr QRgb kBlack = 0x000000, kWhite = 0xFFFFFF, kBlue = 0x0000FF, kShadow = 0xA0A0A0;

} // namespace

class ViewPaint : public ViewFixture {
protected:
    CPoint Device(int x, int y)
    {
        POINT p{x, y};
        CPoint out;
        return *view->LogicalToDevice(&out, &p);
    }
};

TEST_F(ViewPaint, A3LandscapeAtZoom100IsCentredWithBorderAndTenMillimetreGrid)
{
    Show(1800, 1300, 4200, 2970);
    doc->GetCanvas()->SetGridColor(RGB(0, 0, 255));
    view->SetZoom(100);
    const QImage image = view->viewport()->grab().toImage();
    const QSize client = view->viewport()->size();
    ASSERT_EQ(image.size(), client);

    // 0.4 pixel per 0.1 mm: 1680 x 1188 pixels, in the middle of the window.
    const CPoint tl = Device(0, 0), br = Device(4200, 2970);
    EXPECT_EQ(br.x - tl.x, 1680);
    EXPECT_EQ(br.y - tl.y, 1188);
    EXPECT_NEAR(tl.x, (client.width() - 1680) / 2, 1);
    EXPECT_NEAR(tl.y, (client.height() - 1188) / 2, 1);

    const int midY = (tl.y + br.y) / 2 + 20, midX = (tl.x + br.x) / 2 + 20;
    // The border, one black pixel, and the grey around the page.
    EXPECT_EQ(At(image, CPoint(tl.x, midY)), kBlack);
    EXPECT_EQ(At(image, CPoint(midX, tl.y)), kBlack);
    EXPECT_EQ(At(image, CPoint(tl.x - 3, midY)), kShadow);
    EXPECT_EQ(At(image, CPoint(midX, tl.y - 3)), kShadow);
    EXPECT_EQ(At(image, CPoint(br.x + 3, midY)), kShadow);
    EXPECT_EQ(At(image, CPoint(midX, br.y + 3)), kShadow);

    // Grid lines every 100 logical units (10 mm, 40 pixels), white between.
    for (int k = 1; k <= 5; ++k) {
        const CPoint line = Device(100 * k, 100 * k);
        const CPoint between = Device(100 * k - 50, 100 * k - 50);
        EXPECT_EQ(line.x - tl.x, 40 * k);
        EXPECT_EQ(At(image, CPoint(line.x, between.y)), kBlue) << k;
        EXPECT_EQ(At(image, CPoint(between.x, line.y)), kBlue) << k;
        EXPECT_EQ(At(image, between), kWhite) << k;
    }
}

TEST_F(ViewPaint, ToolFeedbackIsDrawnOnTheBackBufferAtEveryPaint)
{
    Show(400, 300, 2100, 2970);
    auto* tool = new RecordingTool(view.get());
    view->SetCurrentTool(tool);
    view->viewport()->grab();
    const int before = tool->feedbackDraws;
    EXPECT_GE(before, 1);
    view->Redraw();
    EXPECT_EQ(tool->feedbackDraws, before + 1);
}

TEST_F(ViewPaint, ClientDrawingBetweenPaintsIsShownWithoutRepaintingThePage)
{
    Show(400, 300, 2100, 2970);
    view->GetClientImage();
    auto* tool = new RecordingTool(view.get());
    view->SetCurrentTool(tool);
    const int before = tool->feedbackDraws;
    {
        CClientDC dc(view->GetViewport()->m_pOwner);
        dc.SetPixelV(5, 5, RGB(255, 0, 0));
    }
    const QImage image = view->viewport()->grab().toImage();
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(tool->feedbackDraws, before);
}

TEST_F(ViewPaint, AWindowLargerThanTheDisplayIsPaintedWhole)
{
    Show(1500, 1200, 2100, 2970); // taller than the display's 1024 pixels
    kvoCanvas* canvas = doc->GetCanvas();
    canvas->SetFlags(canvas->GetFlags() & ~KVO_CANVAS_GRID);
    view->SetZoom(10);
    const QImage image = view->viewport()->grab().toImage();
    const QSize client = view->viewport()->size();
    ASSERT_GT(client.height(), 1024);
    EXPECT_EQ(At(image, CPoint(5, client.height() - 5)), kShadow);
    EXPECT_EQ(At(image, CPoint(client.width() - 5, client.height() - 5)), kShadow);
}

TEST_F(ViewPaint, FitToWindowShowsTheWholePageAndNeverZoomsBelowOne)
{
    Show(600, 500, 2100, 2970);
    ASSERT_TRUE(view->GetFitToWindow());
    // The page's height in pixels of the screen's vertical scale (1024 pixels
    // over 240 mm) fits into the window less 10 pixels.
    const int ch = view->viewport()->height();
    EXPECT_EQ(view->GetZoom(), double(MulDiv(100, ch - 10, MulDiv(2970, 1024, 2400))));
    view->resize(12, 12);
    EXPECT_GE(view->GetZoom(), 1.0);
}

// A view that let go of its document shows its plain face, never the canvas
// of the document that is gone.
TEST_F(ViewPaint, AViewWithoutItsDocumentPaintsNoStaleCanvas)
{
    Show(400, 300, 2100, 2970);
    view->SetDocument(nullptr);
    doc.reset();
    const QImage image = view->viewport()->grab().toImage();
    EXPECT_EQ(At(image, CPoint(200, 150)), 0xF0F0F0u);
}

TEST_F(ViewPaint, RepaintingWhatAnEditTouchedLeavesTheSamePixelsAsAFullRepaint)
{
    // Wide dashed lines, fills, a vertical text and a moved shape that
    // overlaps the others: the part repainted after the move must match a
    // repaint of the whole window, whatever the zoom.
    Show(640, 480, 2100, 2970);
    kvoPaper* page = doc->GetCanvas()->GetCurrentPage();
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    const RECT frames[] = {{100, 100, 700, 500}, {650, 150, 1100, 600}, {300, 450, 900, 800}, {820, 520, 1300, 900}};
    const DWORD kinds[] = {KVO_KIND_RECT, 0x803, 0x1003, KVO_KIND_RECT};
    std::vector<kvoGraphicObject*> shapes;
    for (int i = 0; i < 4; ++i) {
        kvoGraphicObject* o = factory->CreateObject(kinds[i], &frames[i]);
        ASSERT_NE(o, nullptr);
        o->GetLineDraw()->SetWidth(20 + 10 * i);
        o->GetLineDraw()->SetStyle(i % 2 ? PS_DASH : PS_SOLID);
        o->GetLineDraw()->SetColor(RGB(40 * i, 0, 200));
        if (i == 2) {
            auto* g = new kvoGradientDraw;
            g->SetColor1(RGB(255, 0, 0));
            g->SetColor2(RGB(0, 0, 255));
            o->SetFillDraw(g);
        } else {
            o->SetFillDraw(new kvoBrushDraw(RGB(200, 200 - 40 * i, 60)));
        }
        page->AddChild(o);
        shapes.push_back(o);
    }
    const POINT star[] = {{500, 900}, {650, 1300}, {300, 1050}, {700, 1050}, {350, 1300}};
    kvoGraphicObject* polygon = factory->CreateObject(KVO_KIND_POLYGON, &frames[0]);
    ASSERT_NE(polygon, nullptr);
    polygon->SetPoints(star, 5, factory->GetOwnerViewport(), 0x311);
    polygon->GetLineDraw()->SetWidth(40);
    polygon->SetFillDraw(new kvoBrushDraw(RGB(0, 160, 80)));
    page->AddChild(polygon);
    const CString face = "ＭＳ 明朝"_sj, text = "駅から徒歩5分"_sj;
    TextDrawParams params;
    params.face = face.GetString();
    params.charWidth = params.charHeight = 120;
    params.direction = textdraw::kDirectionVertical;
    params.lineBreak = 1;
    params.text = text.GetString();
    const RECT column{1000, 300, 1200, 1300};
    page->AddChild(new kvoText(&column, factory->GetOwnerViewport(), &params, 0x311));

    for (int zoom : {25, 100, 400}) {
        view->SetZoom(zoom);
        view->Redraw();
        kvoGraphicObject* moved = shapes[1];
        view->InvalidateObjects({moved});
        const SIZE d{-120, 90};
        moved->MoveBy(&d);
        view->InvalidateObjects({moved});
        const QImage part = view->GetClientImage().copy();
        view->Redraw();
        EXPECT_EQ(part, view->GetClientImage()) << "zoom " << zoom;
        const SIZE back{120, -90};
        moved->MoveBy(&back);
    }
}
