// The drawing paths: which path a device and the flags choose, the scaling
// from the target's resolution to the display's, the two-mask path over a
// page, the folder text and its retry after a failed preparation.
#include "imagedraw/DrawPaths.h"

#include "CacheFixture.h"

#include "RunTool.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstring>

using namespace ostrel_test;

namespace {

// Holds one reference to a handle and gives it back at the end of the scope, also when a failed
// ASSERT leaves the test early. It must not be copied, as each copy would release the same
// reference again.
struct Held {
    HENHMETAFILE h;
    explicit Held(HENHMETAFILE handle) : h(handle) {}
    ~Held() { OSTREL_DeleteEnhMetaFile(h); }
};

} // namespace

// Each coordinate is multiplied by the display's resolution and divided by the target's: 600 * 96
// / 600 = 96. The division drops the fraction, so 599 gives 95 from 95.84. Width and height are
// scaled by themselves and added to the scaled corner: 95 + 600 * 96 / 600 = 191.
TEST(OstrelScaling, RectanglesTurnFromTheTargetsResolutionToTheDisplays)
{
    struct Case {
        OSTREL_RECT in;
        int target;
        RECT out;
    } cases[] = {
        {{600, 1200, 1800, 2400}, 600, {96, 192, 288, 384}},
        {{10, 20, 110, 70}, 96, {10, 20, 110, 70}},
        {{599, 599, 1199, 1199}, 600, {95, 95, 191, 191}}, // truncated, size taken apart
        {{-600, -600, 600, 600}, 600, {-96, -96, 96, 96}},
        {{1, 2, 3, 4}, 0, {96, 192, 288, 384}},             // no resolution counts as 1
    };
    for (const Case& c : cases) {
        RECT r = ostrel::ScaleToDisplay(c.in, 96, 96, c.target, c.target);
        // The four sides are compared as one list, so that a failure prints the whole rectangle.
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{c.out.left, c.out.top, c.out.right, c.out.bottom}))
            << c.in.left << "," << c.in.top << " at " << c.target;
    }
}

TEST_F(OstrelCache, AScreenOf600DotsGetsTheRectangleScaledToTheDisplay)
{
    Held emf(Get("solid", SolidEmf(kRed)));
    PixelTarget screen(500, 500, kWhite, 600);
    // Unscaled, this rectangle would lie wholly outside the 500-pixel buffer. Scaled by 96 / 600
    // its corner is at 96, 192 and its 1200-dot sides become 192 pixels, which fits.
    OSTREL_RECT r = Rect(600, 1200, 1800, 2400);
    int drawn = FALSE;
    ASSERT_TRUE(OSTREL_DrawImage_CacheByFileName(emf.h, &screen.dc, &r, FALSE, &drawn));
    EXPECT_TRUE(drawn);
    // QRect takes a corner and a size, not two corners. The metafile fills its frame to the edges,
    // so the painted box is exactly the scaled rectangle.
    EXPECT_EQ(screen.Painted(kWhite), QRect(96, 192, 192, 192));
    EXPECT_EQ(screen.image.pixel(190, 290), QColor(220, 30, 30).rgb());
}

// The direct flag wins over the smooth flag, and on a two-colour printer the direct path paints
// nothing for a cached handle. The cached form reports that as TRUE with the drawn flag FALSE,
// while DrawImageEx returns FALSE for the same handle. A handle without an entry is drawn there
// all the same.
TEST_F(OstrelCache, TheDeviceAndTheFlagsChooseThePath)
{
    // Cached uses the call with the drawn flag. Plain and Direct both go through DrawImageEx,
    // Plain with a handle that has no cache entry and Direct with one that has.
    enum Via { Cached, Plain, Direct };
    struct Case {
        const char* what;
        Via via;
        bool printing;
        int colors;
        BOOL smooth, direct;
        BOOL result;
        BOOL drawn; // cached forms: the drawn flag; otherwise whether pixels changed
    } cases[] = {
        {"screen, cached", Cached, false, -1, FALSE, FALSE, TRUE, TRUE},
        {"two-colour printer, direct flag, cached", Cached, true, 2, FALSE, TRUE, TRUE, FALSE},
        {"two-colour printer, both flags take the direct path", Cached, true, 2, TRUE, TRUE, TRUE, FALSE},
        {"two-colour printer, smooth flag", Cached, true, 2, TRUE, FALSE, TRUE, TRUE},
        {"two-colour printer, neither flag: two masks", Cached, true, 2, FALSE, FALSE, TRUE, TRUE},
        {"colour printer, direct flag", Cached, true, -1, FALSE, TRUE, TRUE, TRUE},
        {"two-colour printer, direct flag, through DrawImage", Direct, true, 2, FALSE, TRUE, FALSE, FALSE},
        {"two-colour printer, uncached handle, through DrawImage", Plain, true, 2, FALSE, TRUE, TRUE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Capacity 0 lasts only while the handle is made, which is how Plain gets one without an
        // entry. It has to be back at 16 before the draw, because the cached form refuses to draw
        // while the cache is off.
        OSTREL_START_CacheByFileName(c.via == Plain ? 0 : 16);
        Held emf(Get(c.via == Plain ? nullptr : "shapes"));
        OSTREL_START_CacheByFileName(16);
        // At 600 dpi the screen case shrinks its rectangle from 100 to 16 pixels, which still
        // changes some of the grey. The printer cases are not scaled down this way.
        PixelTarget page(100, 100, kGrey, 600, c.printing, c.colors);
        OSTREL_RECT r = Rect(0, 0, 100, 100);
        if (c.via == Cached) {
            // A value that is neither TRUE nor FALSE shows that the call set the flag.
            int drawn = -1;
            EXPECT_EQ(OSTREL_DrawImage_CacheByFileNameEx(emf.h, &page.dc, &r, c.smooth, c.direct, &drawn), c.result);
            EXPECT_EQ(drawn, c.drawn);
        } else {
            EXPECT_EQ(OSTREL_DrawImageEx(emf.h, &page.dc, &r, c.smooth, c.direct), c.result);
        }
        // The pixels have to agree with the table as well, so a draw that claims success without
        // painting fails here.
        EXPECT_EQ(!page.Painted(kGrey).isEmpty(), bool(c.drawn));
    }
}

TEST_F(OstrelCache, TwoMasksKeepThePageWhereTheMetafilePaintsNothing)
{
    Held emf(Get("shapes"));
    // A printer with neither flag set takes the two-mask path.
    PixelTarget page(100, 100, kGrey, 600, true);
    OSTREL_RECT r = Rect(0, 0, 100, 100);
    int drawn = FALSE;
    ASSERT_TRUE(OSTREL_DrawImage_CacheByFileName(emf.h, &page.dc, &r, FALSE, &drawn));
    ASSERT_TRUE(drawn);
    // The frame is 100 units wide and so is the page, so the probes can be read as metafile
    // coordinates. The point 40, 90 lies in the triangle's bounding box but beyond its slanted
    // side, where (x - 5) + (y - 55) = 40: here the sum is 70. It must stay grey, while 12, 70
    // with a sum of 22 is green.
    struct Probe {
        int x, y;
        QRgb want;
    } probes[] = {
        {25, 25, QColor(220, 30, 30).rgb()}, {75, 25, QColor(30, 40, 210).rgb()}, {12, 70, QColor(30, 170, 60).rgb()},
        {50, 50, kGrey}, {75, 90, kGrey}, {2, 2, kGrey}, {40, 90, kGrey},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(page.image.pixel(p.x, p.y), p.want) << p.x << "," << p.y;

    // A painter without raster operations gets one picture with
    // transparency, with the same result.
    QImage viaPicture(100, 100, QImage::Format_RGB32);
    viaPicture.fill(kGrey);
    QImage onBlack(100, 100, QImage::Format_RGB32), onWhite(100, 100, QImage::Format_RGB32);
    onBlack.fill(0xFF000000);
    onWhite.fill(kWhite);
    // The same metafile is played over black and over white. A pixel that comes out alike on both
    // was painted; one that still differs shows the background and has to become transparent in
    // the picture.
    PixelTarget black(100, 100, 0xFF000000, 600), white(100, 100, kWhite, 600);
    ostrel::DrawTarget(black.dc).Play(*ostrel::FindMetafile(emf.h), RECT{0, 0, 100, 100}, false);
    ostrel::DrawTarget(white.dc).Play(*ostrel::FindMetafile(emf.h), RECT{0, 0, 100, 100}, false);
    QPainter p(&viaPicture);
    p.drawImage(0, 0, ostrel::MaskPicture(white.image, black.image));
    // The painter has to finish with the image before it is compared.
    p.end();
    // The comparison covers the whole image, so both ways must agree at each pixel, edges
    // included.
    EXPECT_EQ(viaPicture, page.image);
}

// A PDF has no raster operations: the two masks become one picture with
// transparency, and the page under it still shows where nothing is painted.
TEST_F(OstrelCache, TwoMasksOnAPdfPainterKeepThePageToo)
{
    Held emf(Get("shapes"));
    QTemporaryDir dir;
    QString pdf = dir.filePath("masks.pdf");
    {
        // The painter and then the writer are destroyed at the end of this block. The PDF has to
        // be complete before pdftoppm opens it.
        QPdfWriter writer(pdf);
        // One hundred units to the inch on a page of one inch, rendered at 100 dpi, makes one unit
        // one pixel. The probes can then use the same coordinates as on the pixel page.
        writer.setResolution(100);
        writer.setPageSize(QPageSize(QSizeF(1, 1), QPageSize::Inch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // The grey goes down first as the page that must show through wherever the metafile paints
        // nothing.
        painter.fillRect(QRect(0, 0, 100, 100), QColor(kGrey));
        OSTREL_DC dc{};
        dc.target = OSTREL_TARGET_PAINTER;
        dc.painter = &painter;
        dc.printing = TRUE;
        dc.dpiX = dc.dpiY = 100;
        OSTREL_RECT r = Rect(0, 0, 100, 100);
        int drawn = FALSE;
        ASSERT_TRUE(OSTREL_DrawImage_CacheByFileName(emf.h, &dc, &r, FALSE, &drawn));
        EXPECT_TRUE(drawn);
    }
    bool ok = false;
    QString out = RunTool("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, dir.filePath("masks")}, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    QImage page(dir.filePath("masks.png"));
    ASSERT_EQ(page.size(), QSize(100, 100));
    // Each channel may be off by up to 11, since the colours pass through the PDF and its renderer
    // before they are read back.
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
               std::abs(qBlue(a) - qBlue(b)) < 12;
    };
    EXPECT_TRUE(near(page.pixel(25, 25), QColor(220, 30, 30).rgb()));
    EXPECT_TRUE(near(page.pixel(75, 25), QColor(30, 40, 210).rgb()));
    for (QPoint p : {QPoint(50, 50), QPoint(2, 2), QPoint(75, 90)})
        EXPECT_TRUE(near(page.pixel(p), kGrey)) << p.x() << "," << p.y() << " " << std::hex << page.pixel(p);
}

// Only the first comment counts. If it is empty or too long the text stays empty, even when a
// usable comment follows. A comment of 259 bytes is still kept whole, and one of 300 is dropped
// rather than cut.
TEST_F(OstrelCache, TheFolderTextIsTheFirstCommentOnceDrawnOnAScreen)
{
    Bytes long300(300, 'x');
    Bytes exact259(259, 'y');
    struct Case {
        const char* what;
        Bytes emf;
        std::string folder;
    } cases[] = {
        {"short comment", ShapesEmf({Text("Data\\Maps")}), "Data\\Maps"},
        {"up to the first zero", ShapesEmf({Bytes{'a', 'b', 0, 'c', 'd'}}), "ab"},
        {"259 bytes", ShapesEmf({exact259}), std::string(259, 'y')},
        {"300 bytes first, a short one after", ShapesEmf({long300, Text("Later")}), ""},
        {"an empty comment", ShapesEmf({Bytes{}, Text("Later")}), ""},
        {"no comment", ShapesEmf(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The description serves as the cache name, so each case gets an entry of its own that has
        // never been drawn.
        Held emf(Get(c.what, c.emf));
        char folder[300];
        // The filler shows that GetFolder writes a terminator even when there is no text yet.
        std::memset(folder, '?', sizeof folder);
        OSTREL_RECT r = Rect(0, 0, 50, 50);
        int drawn = FALSE;
        PixelTarget printer(50, 50, kWhite, 600, true);
        OSTREL_DrawImage_CacheByFileName(emf.h, &printer.dc, &r, TRUE, &drawn);
        ASSERT_TRUE(OSTREL_GetFolder(emf.h, folder, sizeof folder));
        EXPECT_EQ(folder[0], 0) << "printing reads no comment";
        // This must come after the printer draw: the same entry first answers with empty text and
        // then, once a screen has drawn it, with its comment.
        PixelTarget screen(50, 50, kWhite);
        OSTREL_DrawImage_CacheByFileName(emf.h, &screen.dc, &r, FALSE, &drawn);
        ASSERT_TRUE(OSTREL_GetFolder(emf.h, folder, sizeof folder));
        EXPECT_EQ(std::string(folder), c.folder);
    }
}

// The length includes the terminating zero. "Folder" has six letters and fits in 7 bytes; with 6
// or fewer the buffer is filled with zeros instead of a shortened text, and the call still returns
// TRUE.
TEST_F(OstrelCache, GetFolderFillsTheBufferOnlyWhenTheTextFits)
{
    Held emf(Get("plan", ShapesEmf({Text("Folder")})));
    PixelTarget screen(50, 50, kWhite);
    OSTREL_RECT r = Rect(0, 0, 50, 50);
    // The text is only there after a screen draw, so this has to succeed before the lengths are
    // tried.
    ASSERT_TRUE(OSTREL_DrawImage(emf.h, &screen.dc, &r, FALSE));
    struct Case {
        int length;
        std::string want; // the whole buffer
    } cases[] = {
        {7, std::string("Folder\0", 7)},
        {6, std::string(6, '\0')},
        {1, std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        std::string buffer(size_t(c.length), '?');
        EXPECT_TRUE(OSTREL_GetFolder(emf.h, buffer.data(), c.length));
        EXPECT_EQ(buffer, c.want) << c.length;
    }
    // The last element is zero so that the array can be compared as a string. A refused call must
    // leave the buffer as it was.
    char untouched[4] = {'?', '?', '?', 0};
    EXPECT_FALSE(OSTREL_GetFolder(reinterpret_cast<HENHMETAFILE>(8), untouched, 4));
    EXPECT_STREQ(untouched, "???");
    EXPECT_FALSE(OSTREL_GetFolder(emf.h, nullptr, 4));
    EXPECT_FALSE(OSTREL_GetFolder(emf.h, untouched, 0));
    EXPECT_FALSE(OSTREL_GetFolder(nullptr, untouched, 4));
}

// Once a screen draw could not prepare a metafile, later draws try again.
TEST_F(OstrelCache, AFailedPreparationIsTriedAgainOnTheNextScreenDraw)
{
    Held emf(Get("plan", ShapesEmf({Text("Folder")})));
    OSTREL_RECT r = Rect(0, 0, 100, 100);
    QPainter idle; // never begun: nothing can be drawn through it
    OSTREL_DC inactive{};
    inactive.target = OSTREL_TARGET_PAINTER;
    inactive.painter = &idle;
    inactive.dpiX = inactive.dpiY = 96;
    int drawn = -1;
    // The cached form answers TRUE because the handle and arguments are good, and reports the
    // failure through the drawn flag. DrawImage has no such flag and returns FALSE for the same
    // failure.
    EXPECT_TRUE(OSTREL_DrawImage_CacheByFileName(emf.h, &inactive, &r, FALSE, &drawn));
    EXPECT_FALSE(drawn);
    EXPECT_FALSE(OSTREL_DrawImage(emf.h, &inactive, &r, FALSE));

    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    // The copy differs from the failed context only in its painter, so the success below comes
    // from trying again and not from other settings.
    OSTREL_DC active = inactive;
    active.painter = &painter;
    EXPECT_TRUE(OSTREL_DrawImage(emf.h, &active, &r, FALSE));
    painter.end();
    EXPECT_EQ(image.pixel(25, 25), QColor(220, 30, 30).rgb());
    char folder[16];
    // The comment is read by the attempt that succeeds, so the earlier failure has not left the
    // folder text empty.
    ASSERT_TRUE(OSTREL_GetFolder(emf.h, folder, sizeof folder));
    EXPECT_STREQ(folder, "Folder");
}

TEST_F(OstrelCache, MissingArgumentsGiveFalse)
{
    Held emf(Get("plan"));
    PixelTarget screen(10, 10, kWhite);
    OSTREL_RECT r = Rect(0, 0, 10, 10);
    // Starts as neither TRUE nor FALSE, so the check after the first call shows that a refused
    // draw clears the flag.
    int drawn = -1;
    EXPECT_FALSE(OSTREL_DrawImage_CacheByFileName(reinterpret_cast<HENHMETAFILE>(8), &screen.dc, &r, FALSE, &drawn));
    EXPECT_FALSE(drawn) << "a handle the cache does not hold";
    EXPECT_FALSE(OSTREL_DrawImage_CacheByFileName(emf.h, nullptr, &r, FALSE, &drawn));
    EXPECT_FALSE(OSTREL_DrawImage_CacheByFileName(emf.h, &screen.dc, nullptr, FALSE, &drawn));
    EXPECT_FALSE(OSTREL_DrawImage_CacheByFileName(emf.h, &screen.dc, &r, FALSE, nullptr));
    EXPECT_FALSE(OSTREL_DrawImage(nullptr, &screen.dc, &r, FALSE));
    EXPECT_FALSE(OSTREL_DrawImage(emf.h, nullptr, &r, FALSE));
    EXPECT_FALSE(OSTREL_DrawImageEx(emf.h, &screen.dc, nullptr, FALSE, FALSE));
    // None of the refused calls may have painted anything, including those that were given a valid
    // screen.
    EXPECT_TRUE(screen.Painted(kWhite).isEmpty());
}
