// The document's thumbnail is page 1 as it prints, whatever the view shows.
#include "DocumentTestHelpers.h"

#include "drawing/model/kvoDocument_ThumbnailDrawing.h"
#include "drawing/model/kvoDocument_ThumbnailIdle.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "platform/image/CDib.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>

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

namespace {

kvoDocument* MakeA4WithBody(kvoDocument& doc, kvoRect*& body)
{
    const RECT a4{0, 0, 2100, 2970};
    doc.Initialize();
    doc.GetCanvas()->GetPage(0)->SetPaperRect(&a4);
    body = AddFilled(doc.GetCanvas()->GetPage(0), RECT{300, 300, 1800, 1500});
    return &doc;
}

// The page as a thumbnail drawn now would show it.
QImage DrawnNow(kvoDocument& doc)
{
    std::unique_ptr<CDib> drawn(
        kvoDocument::MakePrintedThumbnail(doc.GetCanvas()->GetPage(0), kvoDocument::kThumbnailSize,
                                          kvoDocument::kThumbnailSize));
    return drawn ? Pixels(*drawn) : QImage();
}

void Move(kvoRect* body, int dx)
{
    const SIZE by{dx, 0};
    body->MoveBy(&by);
}

} // namespace

// A save writes the thumbnail already drawn while the page stays as it was
// drawn; any change after it (here each kind of edit: moved, recoloured,
// deleted, added) gets one drawn anew by the save, and the files are those
// a save drawing its own thumbnail writes.
TEST(DocumentThumbnail, ASaveWritesTheOneMadeBeforeOnlyWhileThePageIsAsItShows)
{
    kvoRect* body = nullptr;
    kvoDocument doc;
    MakeA4WithBody(doc, body);
    doc.PrepareThumbnail();
    const CDib* made = doc.GetThumbnail();
    ASSERT_TRUE(made);
    const std::string path = TempPath("prepared.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(doc.GetThumbnail(), made) << "the save drew none";
    // Preparing again with nothing changed draws nothing either.
    doc.PrepareThumbnail();
    EXPECT_EQ(doc.GetThumbnail(), made);

    kvoDocument twin;
    kvoRect* twinBody = nullptr;
    MakeA4WithBody(twin, twinBody);
    const std::string twinPath = TempPath("drawn-by-the-save.kzb");
    ASSERT_TRUE(twin.OnSaveDocument(twinPath.c_str()));
    EXPECT_EQ(ReadContents(path), ReadContents(twinPath));

    const std::vector<std::function<void()>> edits = {
        [&] { Move(body, 200); },
        [&] { body->SetFillDraw(new kvoBrushDraw(RGB(200, 30, 30))); },
        [&] { doc.GetCanvas()->GetPage(0)->RemoveChild(body, TRUE); },
        [&] { body = AddFilled(doc.GetCanvas()->GetPage(0), RECT{100, 2000, 900, 2600}); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        doc.PrepareThumbnail();
        const QImage before = Pixels(*doc.GetThumbnail());
        edits[i]();
        const QImage wanted = DrawnNow(doc);
        ASSERT_FALSE(wanted == before) << "edit " << i << " shows";
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str())) << i;
        ASSERT_TRUE(doc.GetThumbnail());
        EXPECT_TRUE(Pixels(*doc.GetThumbnail()) == wanted) << "edit " << i;
        kvoDocument opened;
        ASSERT_TRUE(opened.OnOpenDocument(path.c_str()));
        EXPECT_TRUE(Pixels(*opened.GetThumbnail()) == wanted) << "edit " << i;
    }
}

// A document opened and saved with its pages unchanged writes the thumbnail
// it was read with and the same bytes; after an edit the save draws one.
TEST(DocumentThumbnail, AnOpenedDocumentKeepsItsThumbnailUntilItsPageChanges)
{
    kvoRect* body = nullptr;
    kvoDocument doc;
    MakeA4WithBody(doc, body);
    const std::string path = TempPath("kept.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));

    kvoDocument opened;
    ASSERT_TRUE(opened.OnOpenDocument(path.c_str()));
    const CDib* read = opened.GetThumbnail();
    ASSERT_TRUE(read);
    const std::string again = TempPath("kept-again.kzb");
    ASSERT_TRUE(opened.OnSaveDocument(again.c_str()));
    EXPECT_EQ(opened.GetThumbnail(), read) << "the one read is written";
    EXPECT_EQ(ReadContents(again), ReadContents(path));

    auto* first = static_cast<kvoRect*>(opened.GetCanvas()->GetPage(0)->GetChild(0));
    Move(first, -250);
    ASSERT_TRUE(opened.OnSaveDocument(again.c_str()));
    EXPECT_NE(opened.GetThumbnail(), read);
    EXPECT_TRUE(Pixels(*opened.GetThumbnail()) == DrawnNow(opened));
}

// The program's idle hook draws the thumbnail once the loop has been quiet
// for its time after an edit, and not while edits keep coming or without one.
TEST(DocumentThumbnail, TheIdleHookDrawsItAfterAQuietTimeFollowingAnEdit)
{
    kvoRect* body = nullptr;
    kvoDocument doc;
    MakeA4WithBody(doc, body);
    doc.PrepareThumbnail();
    kvoThumbnailOnIdle hook([&]() -> kvoDocument* { return &doc; }, 50);
    // The event loop as the program runs it, idle when nothing comes.
    auto spin = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    const CDib* before = doc.GetThumbnail();
    spin(150);
    EXPECT_EQ(doc.GetThumbnail(), before) << "no edit, no drawing";

    // Edits every 20 ms: never quiet for 50.
    for (int i = 0; i < 8; ++i) {
        Move(body, 30);
        doc.SetModifiedFlag();
        spin(20);
    }
    EXPECT_EQ(doc.GetThumbnail(), before) << "drawn while edits came";
    spin(200);
    ASSERT_NE(doc.GetThumbnail(), before);
    EXPECT_TRUE(Pixels(*doc.GetThumbnail()) == DrawnNow(doc));
    const CDib* drawn = doc.GetThumbnail();
    const std::string path = TempPath("after-idle.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(doc.GetThumbnail(), drawn);
}

namespace {

// Overlapping rectangles of many colours over the whole page, so that any
// object drawn out of turn or left out shows.
void AddOverlapping(kvoPaper* page, int count)
{
    for (int i = 0; i < count; ++i) {
        const int x = (i * 37) % 1900, y = (i * 53) % 2800;
        const RECT r{x, y, x + 150 + i % 90, y + 120 + i % 70};
        auto* rect = new kvoRect(&r, nullptr, 0x311);
        rect->SetFillDraw(new kvoBrushDraw(RGB((i * 40) % 256, (i * 90) % 256, (i * 150) % 256)));
        page->AddChild(rect);
    }
}

} // namespace

// Drawn in parts between the window's events, the thumbnail has the pixels
// of one drawing. A page changed between two parts starts the drawing over,
// and a save in the middle finishes it and writes the file a save drawing
// its own thumbnail writes.
TEST(DocumentThumbnail, DrawnInPartsItHasThePixelsOfOneDrawing)
{
    const RECT a4{0, 0, 2100, 2970};
    auto make = [&](kvoDocument& doc) {
        doc.Initialize();
        doc.GetCanvas()->GetPage(0)->SetPaperRect(&a4);
        AddOverlapping(doc.GetCanvas()->GetPage(0), 600);
    };
    kvoDocument doc;
    make(doc);
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    {
        kvoThumbnailDrawing drawing(page, kvoDocument::kThumbnailSize, kvoDocument::kThumbnailSize);
        int parts = 1;
        while (!drawing.Continue(0))
            ++parts;
        EXPECT_GE(parts, 3);
        std::unique_ptr<CDib> made(drawing.Take());
        ASSERT_TRUE(made);
        EXPECT_TRUE(Pixels(*made) == DrawnNow(doc));
    }

    // The first object, drawn in the first part, moved before the next.
    EXPECT_FALSE(doc.PrepareThumbnail(0));
    EXPECT_TRUE(doc.IsThumbnailUnderway());
    Move(static_cast<kvoRect*>(page->GetChild(0)), 400);
    while (!doc.PrepareThumbnail(0))
        ASSERT_TRUE(doc.IsThumbnailUnderway());
    EXPECT_TRUE(Pixels(*doc.GetThumbnail()) == DrawnNow(doc)) << "the object where it is now";
    // Moved back by two edits, marked as edits are, the second between two parts.
    Move(static_cast<kvoRect*>(page->GetChild(0)), -200);
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.PrepareThumbnail(0));
    Move(static_cast<kvoRect*>(page->GetChild(0)), -200);
    doc.SetModifiedFlag();
    while (!doc.PrepareThumbnail(0))
        ASSERT_TRUE(doc.IsThumbnailUnderway());
    EXPECT_TRUE(Pixels(*doc.GetThumbnail()) == DrawnNow(doc)) << "the object moved back";

    kvoDocument fresh, twin;
    make(fresh);
    make(twin);
    EXPECT_FALSE(fresh.PrepareThumbnail(0));
    EXPECT_FALSE(fresh.PrepareThumbnail(0));
    const std::string path = TempPath("finished-by-the-save.kzb"), twinPath = TempPath("drawn-whole.kzb");
    ASSERT_TRUE(fresh.OnSaveDocument(path.c_str()));
    EXPECT_FALSE(fresh.IsThumbnailUnderway());
    ASSERT_TRUE(twin.OnSaveDocument(twinPath.c_str()));
    EXPECT_EQ(ReadContents(path), ReadContents(twinPath));
}

namespace {

kvoPaper* BlankA4(kvoDocument& doc)
{
    const RECT a4{0, 0, 2100, 2970};
    doc.Initialize();
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    page->SetPaperRect(&a4);
    return page;
}

// object filled with a gradient of type between two colours.
template <typename Object>
Object* WithGradient(Object* object, int type, COLORREF from, COLORREF to)
{
    auto gradient = std::make_unique<kvoGradientDraw>();
    gradient->SetGradientType(type);
    gradient->SetColor1(from);
    gradient->SetColor2(to);
    object->SetFillDraw(gradient.release());
    return object;
}

} // namespace

// Texts made and never drawn get their drawn frame and turn from their first
// paint, so the record changes under the drawing itself: that drawing still
// counts, and the save writes it with the record a save drawing its own
// writes. A text moved between two parts is still drawn again.
TEST(DocumentThumbnail, WhatPaintingSetsInTextsStartsNoDrawingOver)
{
    const TextDrawParams params = SampleTextParams();
    auto make = [&](kvoDocument& doc) {
        kvoPaper* page = BlankA4(doc);
        AddOverlapping(page, 100);
        for (int i = 0; i < 8; ++i) {
            const RECT r{100 + 200 * i, 200 + 300 * i, 900 + 200 * i, 500 + 300 * i};
            page->AddChild(new kvoText(&r, nullptr, &params, 0x311));
        }
    };
    kvoDocument doc, twin;
    make(doc);
    make(twin);
    EXPECT_TRUE(doc.PrepareThumbnail(3600)) << "done in one drawing";
    const CDib* drawn = doc.GetThumbnail();
    ASSERT_TRUE(drawn);
    const std::string path = TempPath("texts-drawn-idle.kzb"), twinPath = TempPath("texts-drawn-by-the-save.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(doc.GetThumbnail(), drawn) << "the save drew none";
    ASSERT_TRUE(twin.OnSaveDocument(twinPath.c_str()));
    EXPECT_EQ(ReadContents(path), ReadContents(twinPath));

    kvoDocument moved;
    make(moved);
    kvoPaper* page = moved.GetCanvas()->GetPage(0);
    EXPECT_FALSE(moved.PrepareThumbnail(0));
    Move(static_cast<kvoRect*>(page->GetChild(page->GetChildCount() - 1)), -300);
    while (!moved.PrepareThumbnail(0))
        ASSERT_TRUE(moved.IsThumbnailUnderway());
    EXPECT_TRUE(Pixels(*moved.GetThumbnail()) == DrawnNow(moved)) << "the text where it is now";
}

// Objects wholly under opaque rectangles drawn after them are left out of
// the drawing in parts, as the view leaves them out: the pixels are those of
// drawing every object, and so is the record (the texts under them, turned
// or not, still take the frame they would be drawn in).
TEST(DocumentThumbnail, ObjectsPaintedOverAreLeftOutWithThePixelsAndRecordOfOneDrawing)
{
    const TextDrawParams params = SampleTextParams();
    auto make = [&](kvoDocument& doc) {
        kvoPaper* page = BlankA4(doc);
        // Every kind twice: once to be painted over, once beside.
        for (const int x : {200, 1200}) {
            const RECT r{x, 300, x + 600, 700};
            page->AddChild(WithGradient(new kvoRoundRect(&r, nullptr, 0x311), 7, RGB(250, 10, 10), RGB(10, 10, 250)));
            auto* ellipse = new kvoEllipse(&r, nullptr, 0x311);
            ellipse->SetFillDraw(new kvoPatternDraw(nullptr, 4, RGB(255, 255, 0), RGB(0, 0, 128)));
            page->AddChild(ellipse);
            auto* polygon = new kvoPolygon(nullptr);
            const POINT pts[4] = {{x, 800}, {x + 500, 850}, {x + 400, 1200}, {x + 20, 1100}};
            polygon->SetPoints(pts, 4, nullptr, 0x311);
            polygon->SetFillDraw(new kvoBrushDraw(RGB(0, 160, 0)));
            page->AddChild(polygon);
            const RECT t{x, 1300, x + 700, 1600};
            page->AddChild(new kvoText(&t, nullptr, &params, 0x311));
            const RECT small{x + 100, 1380, x + 400, 1530};
            auto* turned = new kvoText(&small, nullptr, &params, 0x311);
            turned->GetLineDraw()->SetWidth(12);
            turned->Rotate(30);
            page->AddChild(turned);
            auto* framed = new kvoRect(&t, nullptr, 0x311);
            framed->SetFillDraw(new kvoTextDraw(&params));
            page->AddChild(framed);
        }
        // Opaque over the left column, one with a gradient, then more on top.
        AddFilled(page, RECT{0, 0, 1100, 1000});
        const RECT lower{0, 1000, 1100, 1900};
        page->AddChild(WithGradient(new kvoRect(&lower, nullptr, 0x311), 2, RGB(200, 200, 0), RGB(0, 200, 200)));
        AddOverlapping(page, 60);
    };
    kvoDocument doc, twin;
    make(doc);
    make(twin);
    while (!doc.PrepareThumbnail(0))
        ASSERT_TRUE(doc.IsThumbnailUnderway());
    const QImage sliced = Pixels(*doc.GetThumbnail());
    EXPECT_TRUE(sliced == DrawnNow(twin)) << "the pixels of every object drawn";
    const std::string path = TempPath("painted-over-sliced.kzb"), twinPath = TempPath("painted-over-whole.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    ASSERT_TRUE(twin.OnSaveDocument(twinPath.c_str()));
    EXPECT_EQ(ReadContents(path), ReadContents(twinPath));
}

namespace {

// A rectangle that counts how often it is drawn.
class CountedRect : public kvoRect {
public:
    CountedRect(const RECT& r, int* drawn) : kvoRect(&r, nullptr, 0x311), m_drawn(drawn) {}
    void OnDrawContent(CDC* dc) override
    {
        ++*m_drawn;
        kvoRect::OnDrawContent(dc);
    }

private:
    int* m_drawn;
};

// A page of every kind over one another, with the objects the edits below
// take in its upper half, and on top in the lower right corner a rectangle
// far from all of them that counts its drawings.
struct Mixed {
    kvoPaper* page = nullptr;
    kvoRect* box = nullptr;
    kvoText* text = nullptr;
    kvoRoundRect* rounded = nullptr;
    kvoPolygon* line = nullptr;
};

Mixed MakeMixed(kvoDocument& doc, int* drawnFar)
{
    const TextDrawParams params = SampleTextParams();
    Mixed m;
    m.page = BlankA4(doc);
    AddOverlapping(m.page, 300);
    const RECT box{300, 400, 700, 700};
    m.box = AddFilled(m.page, box);
    const RECT t{250, 600, 1150, 900};
    m.text = new kvoText(&t, nullptr, &params, 0x311);
    m.page->AddChild(m.text);
    const RECT rounded{800, 300, 1400, 800};
    m.rounded = WithGradient(new kvoRoundRect(&rounded, nullptr, 0x311), 7, RGB(250, 10, 10), RGB(10, 10, 250));
    m.page->AddChild(m.rounded);
    m.line = new kvoPolygon(nullptr);
    const POINT pts[3] = {{200, 200}, {900, 500}, {1500, 250}};
    m.line->SetPoints(pts, 3, nullptr, 0x151);
    m.line->GetLineDraw()->SetStyle(PS_DASH);
    m.line->GetLineDraw()->SetWidth(8);
    m.page->AddChild(m.line);
    // Dashed hairlines across where the edits are, drawn whole: cut at the
    // edge of what is drawn again, their dashes would count from the cut.
    for (int i = 0; i < 6; ++i) {
        auto* hairline = new kvoPolygon(nullptr);
        const POINT ends[2] = {{30 + 7 * i, 90 + 113 * i}, {1990 - 11 * i, 1300 + 37 * i}};
        hairline->SetPoints(ends, 2, nullptr, 0x151);
        hairline->GetLineDraw()->SetStyle(i % 2 ? PS_DOT : PS_DASHDOT);
        hairline->GetLineDraw()->SetWidth(i % 3);
        m.page->AddChild(hairline);
    }
    auto* far = new CountedRect(RECT{1750, 2650, 2050, 2920}, drawnFar);
    far->SetFillDraw(new kvoBrushDraw(RGB(90, 30, 160)));
    m.page->AddChild(far);
    return m;
}

struct Edit {
    const char* name;
    std::function<void(Mixed&)> apply;
};

const std::vector<Edit>& Edits()
{
    static const std::vector<Edit> edits = {
        {"a rectangle moved", [](Mixed& m) { Move(m.box, 150); }},
        {"a rectangle selected and moved",
         [](Mixed& m) {
             m.box->SetFlags(m.box->GetFlags() | KVO_SELECTED);
             Move(m.box, -120);
         }},
        {"a fill recoloured",
         [](Mixed& m) { static_cast<kvoBrushDraw*>(m.box->GetFillDraw())->SetColor(RGB(1, 2, 3)); }},
        {"a pen widened", [](Mixed& m) { m.rounded->GetLineDraw()->SetWidth(25); }},
        {"a rectangle deleted", [](Mixed& m) { m.page->RemoveChild(m.box, 1); }},
        {"a rectangle added on top", [](Mixed& m) { AddFilled(m.page, RECT{900, 900, 1300, 1100}); }},
        {"a shape brought to the front",
         [](Mixed& m) {
             m.page->RemoveChild(m.rounded, 0);
             m.page->AddChild(m.rounded);
         }},
        {"a text sent to the back",
         [](Mixed& m) {
             m.page->RemoveChild(m.text, 0);
             m.page->InsertChild(-1, m.text);
         }},
        {"a text moved", [](Mixed& m) { Move(m.text, 200); }},
        {"a dashed line moved",
         [](Mixed& m) {
             const SIZE by{40, 90};
             m.line->MoveBy(&by);
         }},
    };
    return edits;
}

} // namespace

// After an edit, a thumbnail drawn before is drawn again only where the edit
// reaches: the far rectangle is not drawn again, and the file is the one a
// save drawing the whole thumbnail writes, for each kind of edit.
TEST(DocumentThumbnail, AfterAnEditOnlyWhatItReachesIsDrawnAgain)
{
    for (const Edit& edit : Edits()) {
        SCOPED_TRACE(edit.name);
        int drawnFar = 0, twinFar = 0;
        kvoDocument doc, twin;
        Mixed m = MakeMixed(doc, &drawnFar);
        doc.PrepareThumbnail();
        ASSERT_EQ(drawnFar, 1);
        edit.apply(m);
        doc.SetModifiedFlag();
        const std::string path = TempPath("patched.kzb"), twinPath = TempPath("drawn-whole.kzb");
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
        EXPECT_EQ(drawnFar, 1) << "drawn again far from the edit";

        Mixed t = MakeMixed(twin, &twinFar);
        edit.apply(t);
        ASSERT_TRUE(twin.OnSaveDocument(twinPath.c_str()));
        EXPECT_EQ(twinFar, 1);
        EXPECT_EQ(ReadContents(path), ReadContents(twinPath));
    }
}

// The same from the thumbnail a document was opened with, an edit at a time
// and in parts between the window's events.
TEST(DocumentThumbnail, AnOpenedDocumentsThumbnailIsDrawnAgainOnlyWhereEditsReach)
{
    int drawn = 0;
    kvoDocument made;
    MakeMixed(made, &drawn);
    const std::string path = TempPath("mixed.kzb");
    ASSERT_TRUE(made.OnSaveDocument(path.c_str()));

    kvoDocument doc, twin;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_TRUE(twin.OnOpenDocument(path.c_str()));
    // The opened document's objects, found as MakeMixed placed them.
    auto mixedOf = [](kvoDocument& d) {
        kvoPaper* page = d.GetCanvas()->GetPage(0);
        const int n = page->GetChildCount();
        Mixed m;
        m.page = page;
        m.box = static_cast<kvoRect*>(page->GetChild(n - 11));
        m.text = static_cast<kvoText*>(page->GetChild(n - 10));
        m.rounded = static_cast<kvoRoundRect*>(page->GetChild(n - 9));
        m.line = static_cast<kvoPolygon*>(page->GetChild(n - 8));
        return m;
    };
    Mixed m = mixedOf(doc), t = mixedOf(twin);
    int step = 0;
    for (const Edit& edit : Edits()) {
        SCOPED_TRACE(edit.name);
        edit.apply(m);
        edit.apply(t);
        doc.SetModifiedFlag();
        // Every other edit drawn in parts before the save.
        if (++step % 2 == 0)
            while (!doc.PrepareThumbnail(0))
                ASSERT_TRUE(doc.IsThumbnailUnderway());
        const std::string saved = TempPath("opened-patched.kzb");
        ASSERT_TRUE(doc.OnSaveDocument(saved.c_str()));
        EXPECT_TRUE(Pixels(*doc.GetThumbnail()) == DrawnNow(twin)) << "the pixels of a drawing of the whole page";
    }
    // The twin, saved once after all the edits, writes the same file.
    const std::string saved = TempPath("opened-patched.kzb"), twinPath = TempPath("opened-edited-at-once.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(saved.c_str()));
    ASSERT_TRUE(twin.OnSaveDocument(twinPath.c_str()));
    EXPECT_EQ(ReadContents(saved), ReadContents(twinPath));
}
