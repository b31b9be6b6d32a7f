#include "ViewTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDrawLineEnd.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoText.h"
#include "platform/image/CDibImage.h"
#include "platform/text/CString.h"
#include "platform/textdraw/TextDrawParams.h"

#include <QImage>
#include <QScrollBar>

#include <string>
#include <vector>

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

namespace {

// Wide dashed lines, plain, hatched and gradient fills, a star polygon and a
// vertical text, overlapping; returns the four framed shapes.
std::vector<kvoGraphicObject*> AddOverlappingShapes(kvoPaper* page)
{
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    const RECT frames[] = {{100, 100, 700, 500}, {650, 150, 1100, 600}, {300, 450, 900, 800}, {820, 520, 1300, 900}};
    const DWORD kinds[] = {KVO_KIND_RECT, 0x803, 0x1003, KVO_KIND_RECT};
    std::vector<kvoGraphicObject*> shapes;
    for (int i = 0; i < 4; ++i) {
        kvoGraphicObject* o = factory->CreateObject(kinds[i], &frames[i]);
        if (!o)
            return {};
        o->GetLineDraw()->SetWidth(20 + 10 * i);
        o->GetLineDraw()->SetStyle(i % 2 ? PS_DASH : PS_SOLID);
        o->GetLineDraw()->SetColor(RGB(40 * i, 0, 200));
        if (i == 2) {
            auto* g = new kvoGradientDraw;
            g->SetColor1(RGB(255, 0, 0));
            g->SetColor2(RGB(0, 0, 255));
            o->SetFillDraw(g);
        } else if (i == 3) {
            o->SetFillDraw(new kvoBrushDraw(BS_HATCHED, RGB(0, 90, 0), HS_DIAGCROSS));
        } else {
            o->SetFillDraw(new kvoBrushDraw(RGB(200, 200 - 40 * i, 60)));
        }
        page->AddChild(o);
        shapes.push_back(o);
    }
    const POINT star[] = {{500, 900}, {650, 1300}, {300, 1050}, {700, 1050}, {350, 1300}};
    kvoGraphicObject* polygon = factory->CreateObject(KVO_KIND_POLYGON, &frames[0]);
    if (!polygon)
        return {};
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
    // Every kind of gradient, in ellipses across the others.
    for (int type = 0; type <= 8; ++type) {
        const RECT r{150 + 120 * type, 200 + 90 * type, 450 + 120 * type, 420 + 90 * type};
        kvoGraphicObject* o = factory->CreateObject(0x1003, &r);
        if (!o)
            return {};
        auto* g = new kvoGradientDraw;
        g->SetColor1(RGB(250, 30 * type, 0));
        g->SetColor2(RGB(0, 255 - 25 * type, 240));
        g->SetGradientType(type);
        o->SetFillDraw(g);
        page->AddChild(o);
    }
    return shapes;
}

// What a repaint of a small part cuts through: a group (a filled
// rectangle, an open polyline with an arrow head, and an inner group), a
// rectangle of diagonal bands, whose one-pixel band outlines fall elsewhere
// when a rectangular clip cuts them, and a picture scaled up into a
// rectangle, which comes out otherwise when scaled in part.
bool AddShapesAcrossThePart(kvoDocument* doc)
{
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    kvoPaper* page = doc->GetCanvas()->GetCurrentPage();
    const RECT bandBox{200, 120, 1500, 650};
    kvoGraphicObject* bands = factory->CreateObject(KVO_KIND_RECT, &bandBox);
    const RECT pictureBox{560, 420, 1400, 900};
    kvoGraphicObject* picture = factory->CreateObject(KVO_KIND_RECT, &pictureBox);
    const RECT barBox{400, 380, 1300, 470}, dotBox{900, 500, 1250, 760};
    kvoGraphicObject* bar = factory->CreateObject(KVO_KIND_RECT, &barBox);
    kvoGraphicObject* dot = factory->CreateObject(0x1003, &dotBox);
    kvoGraphicObject* line = factory->CreateObject(KVO_KIND_POLYGON, &barBox);
    if (!bands || !picture || !bar || !dot || !line)
        return false;
    auto* g = new kvoGradientDraw;
    g->SetColor1(RGB(20, 200, 40));
    g->SetColor2(RGB(230, 40, 250));
    g->SetGradientType(7);
    bands->SetFillDraw(g);
    page->AddChild(bands);

    QImage ramp(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    auto* image = new CDibImage;
    image->GetDib()->CreateFromImage(ramp, 24);
    auto* fill = new kvoImageDraw;
    if (!fill->SetImage(image, doc->GetImagePool()))
        return false;
    picture->SetFillDraw(fill);
    page->AddChild(picture);

    bar->SetFillDraw(new kvoBrushDraw(RGB(250, 200, 0)));
    const POINT path[] = {{450, 700}, {800, 520}, {1250, 560}};
    line->SetPoints(path, 3, factory->GetOwnerViewport(), 0x151);
    line->GetLineDraw()->SetWidth(15);
    static_cast<kvoPolygon*>(line)->GetLastLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(5)));
    dot->SetFillDraw(new kvoBrushDraw(RGB(0, 120, 255)));
    auto* inner = new kvoGroup;
    inner->AddChild(dot);
    auto* group = new kvoGroup;
    group->AddChild(bar);
    group->AddChild(line);
    group->AddChild(inner);
    page->AddChild(group);
    return true;
}

} // namespace

TEST_F(ViewPaint, RepaintingWhatAnEditTouchedLeavesTheSamePixelsAsAFullRepaint)
{
    // The moved shape overlaps the others: the part repainted after the move
    // must match a repaint of the whole window, whatever the zoom.
    Show(640, 480, 2100, 2970);
    const std::vector<kvoGraphicObject*> shapes = AddOverlappingShapes(doc->GetCanvas()->GetCurrentPage());
    ASSERT_EQ(shapes.size(), 4u);
    ASSERT_TRUE(AddShapesAcrossThePart(doc.get()));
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
        EXPECT_EQ(Difference(part, view->GetClientImage()), "same") << "zoom " << zoom;
        const SIZE back{120, -90};
        moved->MoveBy(&back);
    }
}

TEST_F(ViewPaint, AScrolledViewEqualsAFreshPaintAtTheSamePosition)
{
    // Scrolling keeps what was drawn and draws only what comes into view:
    // hatches, gradients, dashes, text and selection handles must land where
    // a repaint of the whole window puts them, in steps of every size and
    // direction, an edit and drawing on the window between steps included.
    Show(500, 400, 2100, 2970);
    kvoPaper* page = doc->GetCanvas()->GetCurrentPage();
    const std::vector<kvoGraphicObject*> shapes = AddOverlappingShapes(page);
    ASSERT_EQ(shapes.size(), 4u);
    view->SelectObject(shapes[0], FALSE);
    view->SelectObject(shapes[3], FALSE);
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    struct Step {
        int dx, dy;
    };
    const Step steps[] = {{0, 37}, {0, -5}, {13, 0}, {-29, 41}, {3, -3}, {0, 350}, {-900, 0}, {7, 1}};
    for (int zoom : {25, 100, 400}) {
        view->SetZoom(zoom);
        // From near the page's top left corner, so that steps bring it in.
        h->setValue(h->maximum() / 3);
        v->setValue(v->maximum() / 3);
        view->Redraw();
        int n = 0;
        for (const Step& s : steps) {
            h->setValue(h->value() + s.dx);
            v->setValue(v->value() + s.dy);
            if (n == 2) {
                // Drawn on the window between paints, as tools draw feedback:
                // never part of what scrolling keeps.
                view->GetClientImage();
                CClientDC dc(view->GetViewport()->m_pOwner);
                const RECT scribble{100, 100, 140, 130};
                dc.FillSolidRect(&scribble, RGB(255, 0, 0));
                h->setValue(h->value() + 2);
            }
            if (n++ == 4) {
                // Moved between two steps: the edit repaints its part only.
                view->InvalidateObjects({shapes[1]});
                const SIZE d{60, 40};
                shapes[1]->MoveBy(&d);
                view->InvalidateObjects({shapes[1]});
            }
            const QImage scrolled = view->GetClientImage().copy();
            view->Redraw();
            EXPECT_EQ(Difference(scrolled, view->GetClientImage()), "same")
                << "zoom " << zoom << ", step " << s.dx << "," << s.dy << " to " << h->value() << "," << v->value();
        }
    }
}
