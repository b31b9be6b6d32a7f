// The document's thumbnail is page 1 as it prints, whatever the view shows.
#include "DocumentTestHelpers.h"

#include "drawing/model/kvoPaper.h"
#include "platform/image/CDib.h"

using namespace docfiles;

namespace {

constexpr COLORREF kFill = RGB(20, 120, 220);
constexpr COLORREF kGrid = RGB(250, 0, 250);

kvoRect* AddFilled(kvoPaper* page, const RECT& r)
{
    auto* rect = new kvoRect(&r, nullptr, 0x311);
    rect->SetFillDraw(new kvoBrushDraw(kFill));
    page->AddChild(rect);
    return rect;
}

QImage Pixels(const CDib& dib)
{
    return dib.ToImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(DocumentThumbnail, IsPageOneAsItPrintsWhateverTheViewShows)
{
    const RECT a4{0, 0, 2100, 2970};
    const RECT body{300, 300, 1800, 1500};

    // What the printer gets of page 1: its object alone, on its own.
    kvoDocument plain;
    plain.Initialize();
    plain.GetCanvas()->GetPage(0)->SetPaperRect(&a4);
    AddFilled(plain.GetCanvas()->GetPage(0), body);
    std::unique_ptr<CDib> expected(kvoDocument::MakePrintedThumbnail(plain.GetCanvas()->GetPage(0), 377, 377));
    ASSERT_TRUE(expected);

    // The same page 1 in a document of three pages, shown as the user left
    // it: page 3 current, the grid on, the object selected, grey pictures.
    kvoDocument doc;
    doc.Initialize();
    kvoCanvas* canvas = doc.GetCanvas();
    canvas->GetPage(0)->SetPaperRect(&a4);
    kvoRect* selected = AddFilled(canvas->GetPage(0), body);
    selected->SetFlags(selected->GetFlags() | KVO_SELECTED);
    doc.InsertPage(0);
    doc.InsertPage(0);
    for (int i = 1; i < canvas->GetPageCount(); ++i)
        canvas->GetPage(i)->SetPaperRect(&a4);
    ASSERT_EQ(canvas->GetCurrentPageIndex(), 2);
    canvas->SetGridColor(kGrid);
    canvas->SetGridPitch(50);
    canvas->SetFlags(canvas->GetFlags() | KVO_CANVAS_GRID | KVO_CANVAS_PRINTABLE_AREA);
    SetImageDisplayMode(2);
    const std::string path = TempPath("three-pages.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    SetImageDisplayMode(0);

    kvoDocument opened;
    ASSERT_TRUE(opened.OnOpenDocument(path.c_str()));
    ASSERT_TRUE(opened.GetThumbnail());
    const QImage stored = Pixels(*opened.GetThumbnail());
    const QImage wanted = Pixels(*expected);
    ASSERT_EQ(stored.size(), QSize(377, 377));
    EXPECT_TRUE(stored == wanted) << "pixel for pixel the page as printed";
    // And that rendering is the object on white, centred: no grid, no frame.
    const int cx = 377 / 2, cy = int(900 * 377.0 / 2970);
    EXPECT_EQ(wanted.pixel(cx, cy) & 0xFFFFFF, qRgb(GetRValue(kFill), GetGValue(kFill), GetBValue(kFill)) & 0xFFFFFF);
    EXPECT_EQ(wanted.pixel(cx, 370) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(wanted.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
}
