// Enhanced metafiles: the fixtures are written record by record (EmfWriter.h);
// the player draws them through a DC and the pixels are probed.
#include "platform/gdi/CDC.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/io/CMemFile.h"

#include "EmfWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Any two of these differ by far more than the tolerance of Near in at least one channel, so a
// probe cannot take one for another.
constexpr COLORREF kRed = RGB(230, 20, 20), kBlue = RGB(20, 30, 220), kGreen = RGB(20, 180, 40);

// The default target is twice the 100 by 100 pixels that the writer's standard frame gives. Probes
// in these tests are therefore at double the coordinates in the records: a square drawn around
// (25, 25) is probed at (50, 50).
QImage Play(const Bytes& emf, QSize size = QSize(200, 200))
{
    CMetafileImage image;
    EXPECT_TRUE(image.CreateFromBytes(emf.data(), emf.size()));
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    image.Draw(&dc, CPoint(0, 0), CSize(size.width(), size.height()));
    dc.Flush();
    return target;
}

// Qt keeps red in the high byte of a pixel and COLORREF keeps it in the low one, so pixels are
// converted before they are compared with the RGB constants.
COLORREF At(const QImage& img, int x, int y)
{
    return FromQRgb(img.pixel(x, y));
}

std::string Hex(COLORREF c)
{
    char s[16];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return s;
}

// The tolerance holds for each channel separately and includes its limit: 230 and 222 still match,
// 230 and 221 do not.
bool Near(COLORREF a, COLORREF b, int tolerance = 8)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The arguments are evaluated more than once, for the check and again for the message, so they
// must have no side effects. As a macro it reports the line of the failing probe, not that of a
// helper.
#define EXPECT_PIXEL(img, x, y, want) EXPECT_TRUE(Near(At(img, x, y), want)) << "(" << x << ", " << y << ") is " << Hex(At(img, x, y)) << ", not " << Hex(want)

// The shapes fixture: one shape per quarter, a line between them.
Bytes Shapes()
{
    EmfWriter w;
    // The order of the object records matters. Slot 1 is deleted only once brush 2 is selected,
    // and is then filled again with the green brush, so the fixture also covers the reuse of a
    // slot. The null pen keeps outlines off the filled shapes until pen 3 draws the dividing line.
    w.Stock(NULL_PEN)
        .Brush(1, kRed)
        .Select(1)
        .Rect(5, 5, 45, 45)
        .Brush(2, kBlue)
        .Select(2)
        .Rec(Emf::DELETEOBJECT, {1})
        .Rec(Emf::ELLIPSE, {55, 5, 95, 45})
        .Brush(1, kGreen)
        .Select(1)
        .Poly16(Emf::POLYGON16, {{5, 55}, {45, 55}, {5, 95}})
        .StretchDib(55, 55, 40, 40, 2, 2, {RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255), RGB(0, 0, 0)})
        .Pen(3, PS_SOLID, 2, RGB(0, 0, 0))
        .Select(3)
        .Poly32(Emf::POLYLINE, {{0, 50}, {100, 50}});
    return w.Finish();
}

TEST(Metafile, ShapesBitmapsAndLinesLandInTheFrame)
{
    Bytes emf = Shapes();
    CMetafileImage image;
    ASSERT_TRUE(image.CreateFromBytes(emf.data(), emf.size()));
    // A metafile has no bitmap of its own to hand out, so both raster accessors must answer with
    // null.
    EXPECT_EQ(image.GetBI(), nullptr);
    EXPECT_EQ(image.GetDib(), nullptr);
    EXPECT_EQ(image.GetDimensions(), CSize(100, 100)) << "25 mm at 4 pixels per millimetre";
    EXPECT_TRUE(image.IsKindOf(CMetafileImage::GetThisClass()));
    EXPECT_FALSE(image.IsKindOf(CDibImage::GetThisClass()));

    QImage img = Play(emf); // twice the picture's size
    EXPECT_PIXEL(img, 50, 50, kRed);
    EXPECT_PIXEL(img, 5, 5, RGB(255, 255, 255));
    EXPECT_PIXEL(img, 150, 50, kBlue);
    // The ellipse is centred on (150, 50) with a radius of 40 pixels. This probe is 36 away in
    // both directions, about 51 in all.
    EXPECT_PIXEL(img, 114, 14, RGB(255, 255, 255)); // outside the ellipse, inside its box
    // The triangle's long side runs from (90, 110) to (10, 190), where x + y is 200. This probe
    // has the sum 140 and lies inside; the white one below has 260.
    EXPECT_PIXEL(img, 20, 120, kGreen);
    EXPECT_PIXEL(img, 80, 180, RGB(255, 255, 255)); // beyond the triangle's long side
    // The two by two bitmap covers pixels 110 to 190, so each of its pixels becomes a block of 40,
    // and each probe lies well within one block.
    EXPECT_PIXEL(img, 120, 120, RGB(255, 255, 0));  // the bitmap's top row on top
    EXPECT_PIXEL(img, 180, 120, RGB(255, 0, 255));
    EXPECT_PIXEL(img, 120, 180, RGB(0, 255, 255));
    EXPECT_PIXEL(img, 180, 180, RGB(0, 0, 0));
    EXPECT_PIXEL(img, 100, 100, RGB(0, 0, 0)); // the line between the shapes
    // The line is two units thick, so it covers about four pixels around row 100; six pixels above
    // it the paper shows again.
    EXPECT_PIXEL(img, 100, 94, RGB(255, 255, 255));
}

TEST(Metafile, BitmapsReachingPastTheSurfaceShowTheirVisiblePart)
{
    const std::vector<COLORREF> colours = {RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255), RGB(0, 0, 0)};
    EmfWriter w;
    // On the target the first bitmap covers 100 to 300 in both directions, so only its top left
    // colour is visible. The second starts at pixel 100 and runs left to -100; being mirrored, its
    // first column lies between 0 and 100, the top colour above row 50 and the lower one beneath.
    w.StretchDib(50, 50, 100, 100, 2, 2, colours) // half of it beyond the right and bottom edges
        .StretchDib(50, 0, -100, 50, 2, 2, colours); // mirrored, half beyond the left edge
    QImage img = Play(w.Finish());
    EXPECT_PIXEL(img, 150, 150, RGB(255, 255, 0));
    EXPECT_PIXEL(img, 50, 20, RGB(255, 255, 0));
    EXPECT_PIXEL(img, 50, 80, RGB(0, 255, 255));
    EXPECT_PIXEL(img, 50, 150, RGB(255, 255, 255));
}

// Each case reaches the same square by another mapping, so a single set of probes serves them all.
// Some results are off by a unit from rounding, which the distance of the probes from the edges
// absorbs.
TEST(Metafile, MappingRecordsPlaceTheSameSquare)
{
    // Each case draws a square that lands on reference pixels 25..75.
    struct Case {
        const char* what;
        // The function receives a writer that already has the null pen and the red brush selected,
        // and adds only the mapping and the rectangle.
        std::function<void(EmfWriter&)> records;
    };
    // In the metric case 63 tenths of a millimetre at 4 pixels per millimetre give 25.2, and 188
    // give 75.2. The y values are negative because that mode counts upwards from the top edge.
    const Case cases[] = {
        {"window origin", [](EmfWriter& w) { w.Rec(Emf::SETWINDOWORGEX, {100, 100}).Rect(125, 125, 175, 175); }},
        {"anisotropic extents",
         [](EmfWriter& w) {
             // A window of 1000 units over a viewport of 100 divides by ten: 250 lands on 25 and
             // 750 on 75.
             w.Rec(Emf::SETMAPMODE, {MM_ANISOTROPIC})
                 .Rec(Emf::SETWINDOWEXTEX, {1000, 1000})
                 .Rec(Emf::SETVIEWPORTEXTEX, {100, 100})
                 .Rect(250, 250, 750, 750);
         }},
        {"viewport origin and scaled extents",
         [](EmfWriter& w) {
             // Scaling by 2/1 turns the viewport extent of 10 into 20, two device units for each
             // logical one. With the origin at 50 the edges land on 50 - 26 = 24 and 50 + 26 = 76.
             w.Rec(Emf::SETMAPMODE, {MM_ANISOTROPIC})
                 .Rec(Emf::SETWINDOWEXTEX, {10, 10})
                 .Rec(Emf::SETVIEWPORTEXTEX, {10, 10})
                 .Rec(Emf::SCALEVIEWPORTEXTEX, {2, 1, 2, 1})
                 .Rec(Emf::SETVIEWPORTORGEX, {50, 50})
                 .Rect(-13, -13, 13, 13);
         }},
        {"isotropic takes the smaller scale",
         [](EmfWriter& w) {
             // The extents ask for a scale of 1 across and 4 down. Isotropic mapping must use 1
             // for both; a vertical scale of 4 would stretch the square from 100 to 300.
             w.Rec(Emf::SETMAPMODE, {7})
                 .Rec(Emf::SETWINDOWEXTEX, {100, 100})
                 .Rec(Emf::SETVIEWPORTEXTEX, {100, 400})
                 .Rect(25, 25, 75, 75);
         }},
        {"tenths of a millimetre, upwards",
         [](EmfWriter& w) { w.Rec(Emf::SETMAPMODE, {MM_LOMETRIC}).Rect(63, -63, 188, -188); }},
        {"world translation", [](EmfWriter& w) { w.Transform(Emf::SETWORLDTRANSFORM, 1, 0, 0, 1, 20, 20).Rect(5, 5, 55, 55); }},
        {"world scale, multiplied on",
         [](EmfWriter& w) {
             // The first record sets the matrix and the second multiplies onto it from the left,
             // so its shift applies before the scaling: 12 becomes (12 + 1) * 2 = 26 and 37
             // becomes 76. Had the second replaced the first, the square would end at 38.
             w.Transform(Emf::MODIFYWORLDTRANSFORM, 2, 0, 0, 2, 0, 0, 4)
                 .Transform(Emf::MODIFYWORLDTRANSFORM, 1, 0, 0, 1, 1, 1, 2)
                 .Rect(12, 12, 37, 37);
         }},
        {"saved and restored mapping",
         [](EmfWriter& w) {
             // If the restore did not bring back the window origin, the square would start at 525
             // and miss the picture altogether.
             w.Rec(Emf::SAVEDC, {})
                 .Rec(Emf::SETWINDOWORGEX, {-500, -500})
                 .Rec(Emf::RESTOREDC, {-1})
                 .Rect(25, 25, 75, 75);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmfWriter w;
        w.Stock(NULL_PEN).Brush(1, kRed).Select(1);
        c.records(w);
        QImage img = Play(w.Finish());
        // The edges lie at about pixels 50 and 150. The probes stand six pixels inside and outside
        // them, so an error of a unit in rounding, two pixels here, does not matter.
        EXPECT_PIXEL(img, 100, 100, kRed);
        EXPECT_PIXEL(img, 56, 56, kRed);
        EXPECT_PIXEL(img, 144, 144, kRed);
        EXPECT_PIXEL(img, 44, 44, RGB(255, 255, 255));
        EXPECT_PIXEL(img, 156, 156, RGB(255, 255, 255));
    }
}

// The matrix maps x to 100 - y and y to x. The bar from (25, 40) to (75, 60) thus covers 40 to 60
// across and 25 to 75 down, which is 80 to 120 and 50 to 150 on the target. The white probe at
// (60, 100) would be blue if the bar had not been turned.
TEST(Metafile, TurnedWorldTurnsShapes)
{
    // A quarter turn about (50, 50): a wide bar becomes a tall one.
    EmfWriter w;
    w.Stock(NULL_PEN)
        .Brush(1, kBlue)
        .Select(1)
        .Transform(Emf::SETWORLDTRANSFORM, 0, 1, -1, 0, 100, 0)
        .Rect(25, 40, 75, 60);
    QImage img = Play(w.Finish());
    EXPECT_PIXEL(img, 100, 60, kBlue);
    EXPECT_PIXEL(img, 100, 140, kBlue);
    EXPECT_PIXEL(img, 60, 100, RGB(255, 255, 255));
}

TEST(Metafile, ClippingAndSavedStates)
{
    EmfWriter w;
    Bytes region(32, 0); // header of one rectangle: size, type, count, bytes, bounds
    // The header gives its own length of 32 bytes, type 1 for a list of rectangles, and a count of
    // one. The count must agree with the single rectangle appended below.
    EmfWriter::Put32(region, 0, 32), EmfWriter::Put32(region, 4, 1), EmfWriter::Put32(region, 8, 1);
    for (int v : {50, 50, 100, 100})
        EmfWriter::Append(region, uint32_t(v));
    Bytes select;
    // The record's data begins with the length of the region in bytes and the way to combine it,
    // and only then follows the region itself. RGN_COPY replaces the present clip instead of
    // combining with it.
    EmfWriter::Append(select, uint32_t(region.size()));
    EmfWriter::Append(select, RGN_COPY);
    select.insert(select.end(), region.begin(), region.end());
    // Each rectangle is larger than the clip in force or lies outside the clip before it, so the
    // probes show the clip and not the shape. The restore lifts the first clip before the region
    // is selected. The last clip record has a length of zero, which removes clipping; without it
    // the green square would lie outside the region and vanish.
    w.Stock(NULL_PEN)
        .Brush(1, kRed)
        .Brush(2, kBlue)
        .Brush(3, kGreen)
        .Rec(Emf::SAVEDC, {})
        .Rec(Emf::INTERSECTCLIPRECT, {0, 0, 50, 50})
        .Rec(Emf::EXCLUDECLIPRECT, {0, 0, 10, 10})
        .Select(1)
        .Rect(0, 0, 100, 50) // left top only, less its corner
        .Rec(Emf::RESTOREDC, {-1})
        .Raw(Emf::EXTSELECTCLIPRGN, select)
        .Select(2)
        .Rect(0, 50, 100, 100) // right bottom only
        .Rec(Emf::EXTSELECTCLIPRGN, {0, RGN_COPY})
        .Select(3)
        .Rect(0, 90, 10, 100); // clip gone again
    QImage img = Play(w.Finish());
    EXPECT_PIXEL(img, 50, 50, kRed);
    // This is (5, 5) in the records: inside the intersected rectangle but within the corner cut
    // out of it again.
    EXPECT_PIXEL(img, 10, 10, RGB(255, 255, 255));
    EXPECT_PIXEL(img, 150, 50, RGB(255, 255, 255));
    EXPECT_PIXEL(img, 150, 150, kBlue);
    EXPECT_PIXEL(img, 50, 150, RGB(255, 255, 255));
    EXPECT_PIXEL(img, 10, 190, kGreen);
}

// The metafile resets the clip and selects its own pen and brush while it plays. All of that has
// to be undone or confined when Draw returns, since the caller goes on using the same DC.
TEST(Metafile, PlayingKeepsTheCallersClipAndState)
{
    // The caller clips to the left half and maps 0.1 units per pixel.
    EmfWriter w;
    w.Stock(NULL_PEN).Brush(1, kRed).Select(1).Rec(Emf::EXTSELECTCLIPRGN, {0, RGN_COPY}).Rect(0, 0, 100, 100);
    Bytes emf = w.Finish();
    CMetafileImage image;
    ASSERT_TRUE(image.CreateFromBytes(emf.data(), emf.size()));
    QImage target(200, 200, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    dc.SetMapMode(MM_ANISOTROPIC);
    // Ten logical units make one pixel, so the destination rectangle of 500 to 1500 lands on
    // pixels 50 to 150.
    dc.SetWindowExt(10, 10);
    dc.SetViewportExt(1, 1);
    CRgn clip;
    // Clip regions are given in device pixels and are not touched by the mapping, so this is the
    // left half of the target.
    clip.CreateRectRgn(0, 0, 100, 200);
    dc.SelectClipRgn(&clip);
    CPen pen(PS_SOLID, 0, RGB(0, 0, 255));
    CPen* before = dc.SelectObject(&pen);
    ASSERT_TRUE(image.Draw(&dc, CRect(500, 500, 1500, 1500)));
    EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(dc.GetWindowExt(), CSize(10, 10));
    EXPECT_EQ(dc.GetCurrentPen(), &pen);
    CRgn after;
    // The return value 1 means that a clip region is in force and has been copied; 0 would mean
    // that there is none.
    ASSERT_EQ(dc.GetClipRgn(&after), 1);
    EXPECT_TRUE(after.EqualRgn(&clip));
    // The pen is declared after the DC and so is destroyed before it. The earlier pen has to be
    // selected again while both still exist.
    dc.SelectObject(before);
    dc.Flush();
    // Column 75 lies in both the picture and the clip, 125 in the picture but beyond the clip, and
    // 45 in the clip but left of the picture.
    EXPECT_PIXEL(target, 75, 100, kRed);
    EXPECT_PIXEL(target, 125, 100, RGB(255, 255, 255)); // the metafile cannot clear the caller's clip
    EXPECT_PIXEL(target, 45, 100, RGB(255, 255, 255));
}

TEST(Metafile, PathsArcsAndBlocks)
{
    EmfWriter w;
    // The lines between BEGINPATH and ENDPATH are only collected; FILLPATH then paints them with
    // the brush selected at that moment. The pie lies in the box from (0, 50) to (50, 100),
    // centred on (25, 75), and its last four numbers are the points that give the start and end
    // directions.
    w.Stock(NULL_PEN)
        .Brush(1, kGreen)
        .Select(1)
        .Rec(Emf::BEGINPATH, {})
        .Rec(Emf::MOVETOEX, {10, 10})
        .Rec(Emf::LINETO, {90, 10})
        .Rec(Emf::LINETO, {50, 45})
        .Rec(Emf::CLOSEFIGURE, {})
        .Rec(Emf::ENDPATH, {})
        .Rec(Emf::FILLPATH, {0, 0, 0, 0})
        .Brush(2, kBlue)
        .Select(2)
        // Counter-clockwise from three o'clock to twelve: the upper right quarter.
        .Rec(Emf::PIE, {0, 50, 50, 100, 50, 75, 25, 50})
        .Brush(3, kRed)
        .Select(3);
    // A block transfer without a source bitmap paints with the brush.
    Bytes blt(92, 0); // bounds, x, y, width, height, operation, ..., no bitmap
    // Offsets here count from the record's data, without the eight bytes of type and size. The
    // bounds fill the first 16 bytes, then come x, y, width and height, and the operation at 32.
    // The red square covers 60 to 90, or 120 to 180 on the target.
    EmfWriter::Put32(blt, 16, 60), EmfWriter::Put32(blt, 20, 60), EmfWriter::Put32(blt, 24, 30);
    EmfWriter::Put32(blt, 28, 30), EmfWriter::Put32(blt, 32, PATCOPY);
    w.Raw(Emf::BITBLT, blt);
    QImage img = Play(w.Finish());
    EXPECT_PIXEL(img, 100, 40, kGreen);
    EXPECT_PIXEL(img, 30, 80, RGB(255, 255, 255));
    // This is about (32, 62) in the records, right of and above the pie's centre and inside its
    // radius of 25. The two white probes after it lie in the lower left and upper left quarters,
    // which would fill if the arc ran the wrong way.
    EXPECT_PIXEL(img, 65, 125, kBlue);
    EXPECT_PIXEL(img, 30, 175, RGB(255, 255, 255));
    EXPECT_PIXEL(img, 30, 125, RGB(255, 255, 255));
    EXPECT_PIXEL(img, 150, 150, kRed);
    EXPECT_PIXEL(img, 110, 110, RGB(255, 255, 255));
}

TEST(Metafile, TextIsDrawnWithItsFontAndAdvances)
{
    // Two black squares (U+25A0) 40 pixels high; the advances put the second
    // far to the right.
    auto textPicture = [](const std::vector<int>& dx) {
        EmfWriter w;
        // A negative height asks for the size of the character itself, without the line's extra
        // spacing.
        w.Font(1, -40, u"ＭＳ ゴシック")
            .Select(1)
            .Rec(Emf::SETBKMODE, {TRANSPARENT})
            .Rec(Emf::SETTEXTCOLOR, {0})
            .TextW(5, 10, u"\u25A0\u25A0", dx);
        return Play(w.Finish());
    };
    auto darkIn = [](const QImage& img, QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    QImage tight = textPicture({});
    // The first square alone could fill up to 6400 pixels of this area. The low threshold leaves
    // room for the blank border that a font puts around the glyph and for differences between
    // fonts.
    EXPECT_GT(darkIn(tight, QRect(10, 20, 80, 80)), 1500);
    // The same record holding glyph indexes of the writer's font is skipped.
    EmfWriter w;
    w.Font(1, -40, u"ＭＳ ゴシック").Select(1).Rec(Emf::SETTEXTCOLOR, {0}).TextW(5, 10, u"\u25A0\u25A0");
    Bytes glyphs = w.Finish();
    // The loop patches the finished metafile instead of having the writer produce this form. Byte
    // 52 of a text record holds its option flags, and 0x10 marks the characters as glyph indexes,
    // which mean something only in the font they were made for.
    for (size_t at = 0; at + 8 <= glyphs.size();) {
        uint32_t type, size;
        std::memcpy(&type, &glyphs[at], 4);
        std::memcpy(&size, &glyphs[at + 4], 4);
        if (type == Emf::EXTTEXTOUTW)
            EmfWriter::Put32(glyphs, at + 52, 0x10);
        at += size;
    }
    EXPECT_EQ(darkIn(Play(glyphs), QRect(0, 0, 200, 200)), 0);
    QImage spread = textPicture({70, 40});
    // The first advance is 70 units, so the second square starts at 5 + 70 = 75, pixel 150. The
    // strip from 100 to 140, checked next, lies between the squares and must stay nearly empty.
    EXPECT_GT(darkIn(spread, QRect(150, 20, 50, 80)), 1000) << "the second square follows the advance";
    EXPECT_LT(darkIn(spread, QRect(100, 20, 40, 80)), 50);
}

TEST(Metafile, ByteFormsFilesAndClipboard)
{
    Bytes emf = Shapes();
    CMetafileImage image;
    ASSERT_TRUE(image.CreateFromBytes(emf.data(), emf.size()));

    // WriteforSerialize, then something else: ReadforSerialize takes exactly
    // the metafile and leaves the rest.
    CMemFile file;
    ASSERT_TRUE(image.WriteforSerialize(&file));
    // The four extra bytes stand for whatever a document stores after its picture. The reader has
    // to stop by the length in the metafile's own header and not at the end of the stream, which
    // the position check below confirms.
    file.Write("next", 4);
    file.SeekToBegin();
    CMetafileImage back;
    ASSERT_TRUE(back.ReadforSerialize(&file));
    EXPECT_EQ(file.GetPosition(), ULONGLONG(emf.size()));
    EXPECT_EQ(back.GetBytes(), emf);

    // This pair of calls leaves the length to the caller: GetSize has to match what Write
    // produced, and Read is given that number.
    CMemFile sized;
    ASSERT_TRUE(image.Write(&sized));
    EXPECT_EQ(long(sized.GetLength()), image.GetSize());
    sized.SeekToBegin();
    CMetafileImage again;
    ASSERT_TRUE(again.Read(&sized, int(image.GetSize())));
    EXPECT_EQ(again.GetBytes(), emf);

    // Clone returns a new object that the caller owns, hence the unique_ptr. The cast below is
    // valid because the class was asserted just before.
    std::unique_ptr<CBaseImage> copy(image.Clone());
    ASSERT_TRUE(copy->IsKindOf(CMetafileImage::GetThisClass()));
    EXPECT_EQ(static_cast<CMetafileImage*>(copy.get())->GetBytes(), emf);

    QTemporaryDir dir;
    QString path = dir.filePath("plan.emf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(emf.data()), qsizetype(emf.size()));
    // Closing writes out the buffered bytes; the loader opens the file by its path and must find
    // it complete.
    f.close();
    std::unique_ptr<CBaseImage> fromPath(CBaseImage::CreateFromPath(path.toLocal8Bit().constData()));
    ASSERT_TRUE(fromPath);
    EXPECT_TRUE(fromPath->IsKindOf(CMetafileImage::GetThisClass()));
    EXPECT_EQ(fromPath->GetDimensions(), CSize(100, 100));
    EXPECT_FALSE(CDibImage().Read(path.toLocal8Bit().constData())) << "a metafile is no raster picture";

    ASSERT_TRUE(image.SetClipboard());
    EXPECT_TRUE(CMetafileImage::IsClipboardFormatAvailable());
    EXPECT_TRUE(CDibImage::IsClipboardFormatAvailable()) << "a rendering goes along for bitmap readers";
    CMetafileImage pasted;
    ASSERT_TRUE(pasted.CreateFromClipboard());
    // The metafile has to come back byte for byte, which shows that the paste used the vector form
    // and not the rendering beside it.
    EXPECT_EQ(pasted.GetBytes(), emf);
    CDibImage rendering;
    ASSERT_TRUE(rendering.CreateFromClipboard());
    EXPECT_EQ(rendering.GetDimensions(), CSize(100, 100));
    // The rendering has the picture's natural size, so pixels equal record coordinates here and
    // (25, 25) is the centre of the red square.
    EXPECT_TRUE(Near(rendering.GetDib()->GetColor(25, 25), kRed));
}

TEST(Metafile, DamagedMetafilesAreRefused)
{
    Bytes good = Shapes();
    // Copies the intact metafile and overwrites one 32-bit value, so each case differs from a
    // valid file in a single field.
    auto with = [&](size_t at, uint32_t v) {
        Bytes b = good;
        EmfWriter::Put32(b, at, v);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // In the header the type is at byte 0, its length at 4, the signature at 40 and the total
    // length at 48. The header takes 88 bytes, so 92 is the size field of the record after it. A
    // size of four could not even hold a record's own type and size.
    const Case cases[] = {
        {"empty", {}},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 60)},
        {"cut inside the records", Bytes(good.begin(), good.end() - 30)},
        {"not a header first", with(0, Emf::RECTANGLE)},
        {"wrong signature", with(40, 0x12345678)},
        {"header length past the end", with(4, 1 << 20)},
        {"total length past the end", with(48, uint32_t(good.size() + 4))},
        {"total length shorter than the header", with(48, 40)},
        {"a record of four bytes", with(92, 4)},
        {"a record past the end", with(92, 0x7FFFFFF0)},
    };
    for (const Case& c : cases) {
        CMetafileImage image;
        EXPECT_FALSE(image.CreateFromBytes(c.bytes.data(), c.bytes.size())) << c.what;
        // A refused image must also be left empty, not half filled. The same bytes are then
        // offered through a stream, which has its own way of finding the length.
        EXPECT_FALSE(image.HasBits()) << c.what;
        CMemFile file;
        if (!c.bytes.empty())
            file.Write(c.bytes.data(), UINT(c.bytes.size()));
        file.SeekToBegin();
        EXPECT_FALSE(image.ReadforSerialize(&file)) << c.what;
    }
    // A stated length beyond what the stream holds is refused before
    // anything of that size is allocated.
    Bytes huge = with(48, 0x7FFFFFF0);
    CMemFile file;
    file.Write(huge.data(), UINT(huge.size()));
    file.SeekToBegin();
    CMetafileImage image;
    EXPECT_FALSE(image.ReadforSerialize(&file));
}

TEST(Metafile, RecordsTooShortForTheirFieldsAreSkipped)
{
    // Every record below states counts or offsets beyond its own length;
    // the square drawn after them shows that playing went on.
    Bytes bigBmi(72, 0);
    // The record is 80 bytes long with its type and size, so a bitmap header at offset 80 begins
    // exactly where the record ends. The offset of the pixels lies almost at the top of the 32-bit
    // range.
    EmfWriter::Put32(bigBmi, 40, 80);           // offBmi
    EmfWriter::Put32(bigBmi, 44, 40);           // cbBmi
    EmfWriter::Put32(bigBmi, 48, 0xFFFFFF00u);  // offBits
    EmfWriter::Put32(bigBmi, 52, 16);
    EmfWriter::Put32(bigBmi, 64, 10), EmfWriter::Put32(bigBmi, 68, 10);
    Bytes region;
    // The record claims 48 bytes of region data but carries 16. The count of 0x10000000 rectangles
    // at 16 bytes each makes exactly 2 to the 32nd power, which becomes zero in 32-bit arithmetic
    // and would then seem to fit.
    EmfWriter::Append(region, 48), EmfWriter::Append(region, RGN_COPY);
    for (uint32_t v : {32u, 1u, 0x10000000u, 0u})
        EmfWriter::Append(region, v);
    Bytes text(68, 0);
    EmfWriter::Put32(text, 36, 5);              // characters
    EmfWriter::Put32(text, 40, 0xFFFFFFF0u);    // string offset
    EmfWriter w;
    // Besides false counts, the chain names objects never created, restores states never saved,
    // scales by a zero denominator and sets an all-zero world matrix. If one of the last two took
    // effect, the red square at the end would not land in its place. The 0x40000000 polygons, at
    // four bytes per count, again overflow 32 bits to zero.
    w.Stock(NULL_PEN)
        .Rec(Emf::POLYLINE16, {0, 0, 0, 0, 0x7FFFFFFF, 1})
        .Rec(Emf::POLYGON, {0, 0, 0, 0, 3, 1, 1})
        .Rec(Emf::POLYPOLYGON16, {0, 0, 0, 0, 0x40000000, 3, 1, 1, 1})
        .Rec(Emf::POLYPOLYLINE, {0, 0, 0, 0, 2, 3, 2, 5, 0, 0, 1, 1, 2, 2})
        .Rec(Emf::POLYBEZIER16, {0, 0, 0, 0, 2, 0x00010001, 0x00020002})
        .Raw(Emf::STRETCHDIBITS, bigBmi)
        .Raw(Emf::EXTSELECTCLIPRGN, region)
        .Raw(Emf::EXTTEXTOUTW, text)
        .Rec(Emf::CREATEPEN, {9999, 0, 1, 0, 0})
        .Rec(Emf::CREATEBRUSHINDIRECT, {0, 0, 0, 0})
        .Rec(Emf::SELECTOBJECT, {7})
        .Rec(Emf::SELECTOBJECT, {int32_t(0x800000FFu)})
        .Rec(Emf::DELETEOBJECT, {70000})
        .Rec(Emf::RESTOREDC, {-3})
        .Rec(Emf::RESTOREDC, {int32_t(0x80000000)})
        .Rec(Emf::SETMAPMODE, {99})
        .Rec(Emf::SCALEWINDOWEXTEX, {1, 0, 1, 0})
        .Transform(Emf::SETWORLDTRANSFORM, 0, 0, 0, 0, 0, 0)
        .Rec(Emf::EXTCREATEFONTINDIRECTW, {1, -20})
        .Rec(Emf::RECTANGLE, {1, 2})
        .Rec(Emf::ARC, {0, 0, 10})
        .Rec(Emf::GDICOMMENT, {4, 0x2B464D45})
        .Rec(0x7777, {1, 2, 3})
        .Brush(1, kRed)
        .Select(1)
        .Rect(25, 25, 75, 75);
    Bytes emf = w.Finish();
    QImage img = Play(emf);
    EXPECT_PIXEL(img, 100, 100, kRed);
    // The square covers 50 to 150 on the target, so this probe shows that its position and size
    // are unchanged and that no earlier record painted here.
    EXPECT_PIXEL(img, 30, 30, RGB(255, 255, 255));
}

TEST(Metafile, RandomDamageNeverCrashesThePlayer)
{
    EmfWriter text;
    // The second source adds font and text records, which the shapes do not contain, so that
    // damage reaches those as well.
    text.Font(1, -20, u"ゴシック").Select(1).TextW(5, 10, u"AB\u25A0", {10, 10, 10});
    const Bytes sources[] = {Shapes(), text.Finish()};
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // The image is neither filled nor probed: only getting through each drawing counts, and a
    // small target keeps 3000 rounds quick.
    QImage target(60, 60, QImage::Format_RGB32);
    int played = 0;
    for (const Bytes& source : sources) {
        for (int round = 0; round < 1500; ++round) {
            Bytes b = source;
            int changes = 1 + int(random() % 6);
            for (int i = 0; i < changes; ++i) {
                // Mostly past the header, so that most copies still parse.
                size_t at = 88 + random() % (b.size() - 88);
                b[at] = uint8_t(random());
            }
            CMetafileImage image;
            // Damage to a record's size often makes the whole file invalid. Such copies are
            // refused here and do not count as played.
            if (!image.CreateFromBytes(b.data(), b.size()))
                continue;
            CDC dc;
            dc.CreateForImage(&target);
            image.Draw(&dc, CPoint(0, 0), CSize(60, 60));
            dc.Flush();
            ++played;
        }
    }
    // Of the 3000 copies more than a third must really be played; otherwise the test would mostly
    // exercise the refusal.
    EXPECT_GT(played, 1000);
}

// Hostile metafiles: each one crashed, took minutes or took hundreds of
// megabytes before.
TEST(Metafile, AbsurdHeaderDrawnMirroredStaysInsideTheImage)
{
    EmfWriter w;
    w.Brush(1, kRed).Select(1).Pen(2, PS_SOLID, 3, kBlue).Select(2);
    w.Rec(Emf::ROUNDRECT, {-1000000, -1000000, 1000000, 1000000, 400000, 400000});
    w.Poly16(Emf::POLYGON16, {{-30000, -30000}, {30000, -30000}, {0, 30000}});
    // Upside-down frame, and a device of millions of pixels a millimetre.
    Bytes emf = w.Finish(RECT{0, 2500, 2500, 0});
    // Bytes 72 and 76 hold the device size in pixels, 80 and 84 the same in millimetres. A million
    // pixels on one millimetre makes any size computed from the frame enormous, so it has to be
    // limited before use.
    EmfWriter::Put32(emf, 72, 1000000), EmfWriter::Put32(emf, 76, 1000000);
    EmfWriter::Put32(emf, 80, 1), EmfWriter::Put32(emf, 84, 1);
    CMetafileImage image;
    ASSERT_TRUE(image.CreateFromBytes(emf.data(), emf.size()));
    // The rectangles only carry four numbers: QRect gives back a negative width or height as it
    // was set. Starting at 100 with a width of -100 draws leftwards to 0, so each case mirrors
    // within the image, across, down, and both ways.
    for (const QRect dest : {QRect(100, 0, -100, 100), QRect(0, 100, 100, -100), QRect(100, 100, -100, -100)}) {
        QImage target(100, 100, QImage::Format_RGB32);
        target.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&target);
        image.Draw(&dc, CPoint(dest.left(), dest.top()), CSize(dest.width(), dest.height()));
        dc.Flush();
    }
}

// Both loops repeat something that is legal once. A player that kept each deleted pen, or copied a
// complete state for each save, would grow with the length of the file.
TEST(Metafile, PenCyclesAndSavedStatesStayBounded)
{
    EmfWriter w;
    // Sixty thousand pens, each deleted while still selected.
    for (int i = 0; i < 60000; ++i)
        w.Pen(1, PS_SOLID, 1, i + 1 < 60000 ? kGreen : kBlue).Select(1).Rec(Emf::DELETEOBJECT, {1});
    // A million saved states, all restored at once: back to the state of
    // the first, without the red brush.
    for (int i = 0; i < 1000000; ++i)
        w.Rec(Emf::SAVEDC, {});
    // The red brush is selected after the saves, so going back a million levels must drop it. The
    // blue pen was selected before them and belongs to every saved state.
    w.Brush(2, kRed).Select(2).Rec(Emf::RESTOREDC, {-1000000});
    // The image has the picture's natural size, so the outline runs at pixel 10. It shows the
    // pen's colour there, and the inside shows the brush.
    w.Rect(10, 10, 90, 90);
    const QImage img = Play(w.Finish(), QSize(100, 100));
    EXPECT_PIXEL(img, 10, 50, kBlue); // the last pen, deleted but still selected
    EXPECT_PIXEL(img, 50, 50, RGB(255, 255, 255)); // the brush before the saves
}

} // namespace
