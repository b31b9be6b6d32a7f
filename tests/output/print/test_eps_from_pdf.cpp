// Turning a job's PDF page into EPS: which pages poppler has to look
// through for transparency first, and pages it cannot turn.
#include "platform/print/EpsFromPdf.h"

#include "RunTool.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Runs draw on a fresh QPdfWriter for the given number of pages and returns the file's bytes. At
// 600 dpi the numbers in the draw callbacks are 1/600 inch, so a fill 600 wide covers one inch.
QByteArray Pdf(const std::function<void(QPainter&)>& draw, int pages = 1)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope makes the painter end before the writer goes, and both before
        // buffer.data() is read. The PDF's cross-reference table and trailer are written when
        // painting ends, so reading earlier would give an incomplete file.
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        QPainter p(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer begins with a page of its own, so newPage() is called from the second
            // round on. A call at i = 0 would put an empty page in front and turn a one-page PDF
            // into two pages.
            if (i)
                writer.newPage();
            draw(p);
        }
    }
    return buffer.data();
}

// A colour gradient with one alpha throughout. The factors keep the channels within a byte: x * 4
// reaches 252 and y * 5 reaches 235. The format has an alpha channel even at alpha 255, which is
// why callers who want an opaque picture convert it to RGB32.
QImage Picture(int alpha)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 5, 128, alpha));
    return image;
}

QByteArray Eps(const QByteArray& pdf, int pieces)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value. After a failure the caller gets whatever bytes were written. One piece
    // gives the page converted whole, the reference for the comparisons.
    EXPECT_TRUE(WriteEpsFromPdf(pdf, &out, "page", pieces));
    return out.data();
}

// The EPS at 150 dpi through Ghostscript; null when it fails.
QImage Rendered(const QByteArray& eps)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("page.eps"));
    // A short write counts as a failure too, so Ghostscript is not run on part of a page.
    if (!file.open(QIODevice::WriteOnly) || file.write(eps) != eps.size())
        return {};
    // Closing flushes the file's buffer to disk before another process reads it.
    file.close();
    const QString png = dir.filePath("page.png");
    bool ok = false;
    const QString said = RunTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dEPSCrop", "-sDEVICE=png16m",
                                        "-r150", "-sOutputFile=" + png, file.fileName()},
                                 &ok);
    EXPECT_TRUE(ok) << said.toStdString();
    // The PNG is loaded into memory here, before the temporary folder is deleted on return.
    return ok ? QImage(png) : QImage();
}

// A one-page PDF around a content stream of our own, for pages Qt does not
// write.
QByteArray PdfOf(const QByteArray& content, const QByteArray& resources = "<< >>")
{
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> at;
    // Notes where the object starts and numbers it by the order of the calls, from 1. The
    // references in the bodies are fixed text (2 0 R, 3 0 R, 4 0 R), so the calls below must stay
    // in the order catalog, page tree, page, contents.
    auto object = [&](const QByteArray& body) {
        at.push_back(pdf.size());
        pdf += QByteArray::number(qsizetype(at.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources " + resources + " >>");
    // /Length counts the content alone; the line break before endstream is not part of it.
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, 5 for the four here, because entry 0
    // heads the list of free objects.
    pdf += "xref\n0 " + QByteArray::number(qsizetype(at.size()) + 1) + "\n0000000000 65535 f \n";
    // An entry has to be exactly 20 bytes: ten digits of offset and ten more characters up to the
    // line break. An object at byte 9 is listed as 0000000009.
    for (qsizetype offset : at)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qsizetype(at.size()) + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

// A large page goes through the converter in pieces side by side; the
// file must print as the page converted whole: the same header, fonts and
// trailer, and every piece starting from the page's own settings.
TEST(EpsFromPdf, APageConvertedInPiecesPrintsAsConvertedWhole)
{
    // Sixty save and restore pairs give the converter groups that do not depend on one another.
    // Fills, dashed and solid pens, two fonts, clips and pictures are mixed so that a piece that
    // starts with a wrong setting or lacks a font shows in the pixels.
    const QByteArray pdf = Pdf([](QPainter& p) {
        QPainterPath ellipse;
        ellipse.addEllipse(300, 200, 2400, 1500);
        for (int i = 0; i < 60; ++i) {
            p.save();
            // Every fourth group clips to the ellipse; the restore at the end of the round takes
            // the clip away again, so the next group draws unclipped.
            if (i % 4 == 0)
                p.setClipPath(ellipse);
            p.fillRect(i * 70, (i * 37) % 1800, 900, 300, QColor::fromHsv((i * 23) % 360, 200, 220));
            p.setPen(QPen(QColor::fromHsv((i * 41) % 360, 255, 120), 6 + i % 5, i % 3 ? Qt::SolidLine : Qt::DashLine));
            p.drawEllipse(QPoint(200 + i * 60, 400 + (i * 53) % 1500), 150, 90);
            p.setFont(QFont(i % 2 ? "IPAGothic" : "IPAMincho", 30 + i % 20));
            p.drawText(100 + (i * 97) % 3000, 300 + (i * 61) % 1800, i % 2 ? "駅から徒歩5分" : "価格 2,480万円");
            // Six pictures, at i = 0, 10 and so on to 50. They are handed over without an alpha
            // channel, since a page that may hold transparency would be converted whole and
            // nothing would be cut.
            if (i % 10 == 0)
                p.drawImage(QRect(i * 50, 1500, 320, 240), Picture(255).convertToFormat(QImage::Format_RGB32));
            p.restore();
        }
    });
    const QByteArray whole = Eps(pdf, 1);
    const QByteArray pieces = Eps(pdf, 3);
    // Without this check the test would pass when the page was not cut, by comparing one file with
    // its equal.
    ASSERT_NE(pieces, whole) << "the page was not cut";
    const QList<QByteArray> wholeLines = whole.split('\n'), pieceLines = pieces.split('\n');
    // The lines are found by how they begin but compared in full, so the numbers of the bounding
    // box must agree as well.
    for (const char* header : {"%!PS-Adobe-3.0 EPSF-3.0", "%%Title: page", "%%BoundingBox:", "%%LanguageLevel:"}) {
        auto has = [&](const QList<QByteArray>& lines) {
            return std::find_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.startsWith(header); });
        };
        ASSERT_NE(has(pieceLines), pieceLines.end()) << header;
        EXPECT_EQ(*has(pieceLines), *has(wholeLines)) << header;
    }
    // Joining the pieces must leave one page setup, not one for each piece.
    EXPECT_EQ(pieces.count("%%EndPageSetup"), 1);
    EXPECT_TRUE(pieces.trimmed().endsWith("%%EOF"));
    const QImage a = Rendered(whole), b = Rendered(pieces);
    // Two failed renderings would both be null images and compare equal, so the first is checked
    // before the comparison.
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a, b) << "the pieces print otherwise than the whole page";
}

// Pages that are converted whole whatever the pieces asked for: one whose
// groups depend on something set between them (a piece would start
// without it), and one that poppler may have to rasterise, which it
// decides for the page as a whole.
TEST(EpsFromPdf, PagesThatCannotBeCutAreConvertedWhole)
{
    // Twelve bars, 12 wide and 15 apart, each in its own q ... Q. The red is set outside the
    // groups after the bar for i = 5, so bars 0 to 5 are black and 6 to 11 red. A piece that began
    // after that point without the setting would draw its bars black.
    QByteArray content = "1 0 0 1 0 0 cm\n";
    for (int i = 0; i < 12; ++i) {
        content += "q " + QByteArray::number(i * 15) + " 10 12 80 re f Q\n";
        if (i == 5)
            content += "0.9 0.1 0.1 rg\n";
    }
    const QByteArray between = PdfOf(content);
    const QByteArray transparent = Pdf([](QPainter& p) {
        for (int i = 0; i < 20; ++i) {
            p.save();
            p.fillRect(i * 100, i * 50, 800, 600, QColor(200, 30, 30, 128));
            p.restore();
        }
    });
    for (const auto& [what, pdf] : {std::pair{"settings between groups", between}, {"transparency", transparent}})
        EXPECT_EQ(Eps(pdf, 3), Eps(pdf, 1)) << what;
    const QImage page = Rendered(Eps(between, 3));
    ASSERT_FALSE(page.isNull());
    // On a page 200 points wide, x = 170 lies in the last bar, which runs from 11 * 15 = 165 to
    // 177. Half the height, 50, lies between the bar's 10 and 90.
    const QColor last = page.pixelColor(page.width() * 170 / 200, page.height() / 2);
    EXPECT_GT(last.red(), 200) << "the last square is red";
    EXPECT_LT(last.green(), 60) << "the last square is red";
}

// Qt sets the state again before each fill and stroke; a piece leaves out
// what is in force already, and nothing else: a colour space set again
// starts at black unless a colour follows, a state dictionary of its own
// may set the pen, and what a group set goes at its end.
TEST(EpsFromPdf, APieceLeavesOutOnlySettingsAlreadyInForce)
{
    // In the first group the second /Cs0 cs turns the red back to black, so it must stay. In the
    // second, /Wide sets the width to 0.5 and the 3 w after it counts, while the 3 w after /Plain
    // repeats what is in force. The third loses its inner green at the inner Q. The fourth sets
    // cap and dash afresh, because the third's went at its Q.
    const QByteArray groups[] = {
        "q /Cs0 cs 1 0 0 scn 0 0 10 10 re f /Cs0 cs 10 0 10 10 re f /Cs0 cs 0 0 1 scn 20 0 10 10 re f Q\n",
        "q 0 0 1 SC 3 w 0 15 m 30 15 l S /Wide gs 3 w 0 20 m 30 20 l S /Plain gs 3 w 0 25 m 30 25 l S Q\n",
        "q 4 w q 4 w 0 1 0 SC 40 5 m 50 5 l S Q 4 w 40 10 m 50 10 l S 1 J [2 1] 0 d 40 15 m 50 15 l S Q\n",
        "q [2 1] 0 d 1 J 40 20 m 50 20 l S /Plain gs /Plain gs 0 1 0 scn 60 0 10 10 re f Q\n",
    };
    // These settings stand before the first group and hold for the whole page, so a later piece
    // needs them too. The rows are 22 apart: the topmost line lies at 5 + 66 + 25 = 96 and, 3
    // wide, ends at 97.5, inside the page's 100.
    QByteArray content = "/Plain gs /Cs0 cs /Cs0 CS 1 0 0 1 5 5 cm\n";
    for (int row = 0; row < 4; ++row) {
        content += "q 1 0 0 1 0 " + QByteArray::number(row * 22) + " cm\n";
        for (const QByteArray& group : groups)
            content += group;
        content += "Q\n";
    }
    const QByteArray pdf = PdfOf(content, "<< /ExtGState << /Plain << /Type /ExtGState /SA true >> "
                                          "/Wide << /LW 0.5 >> >> /ColorSpace << /Cs0 /DeviceRGB >> >>");
    const QByteArray whole = Eps(pdf, 1), pieces = Eps(pdf, 2);
    ASSERT_NE(pieces, whole) << "the page was not cut";
    // Shows that something is left out at all; equal pixels alone would also come from a piece
    // that repeats every setting.
    EXPECT_LT(pieces.count(" w\n"), whole.count(" w\n")) << "a width in force was left out";
    const QImage a = Rendered(whole), b = Rendered(pieces);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a, b) << "the piece's settings differ from the page's";
}

TEST(EpsFromPdf, OnlyPagesThatMayDrawWithTransparencyAreLookedThrough)
{
    const struct {
        const char* what;
        std::function<void(QPainter&)> draw;
        // The answer expected of PdfMayNeedRasterising: true when the page has to be looked
        // through for transparency.
        bool looked;
    } cases[] = {
        {"opaque fills, lines, text and a picture",
         [](QPainter& p) {
             p.fillRect(100, 100, 800, 600, QColor(200, 30, 30));
             p.setPen(QPen(Qt::blue, 12));
             p.drawLine(0, 0, 2000, 1500);
             p.setFont(QFont("IPAGothic", 40));
             p.drawText(300, 900, "物件 2LDK");
             p.drawImage(QRect(1000, 1000, 640, 480), Picture(255).convertToFormat(QImage::Format_RGB32));
         },
         false},
        {"a half-transparent brush", [](QPainter& p) { p.fillRect(100, 100, 800, 600, QColor(200, 30, 30, 128)); },
         true},
        {"a half-transparent pen",
         [](QPainter& p) {
             p.setPen(QPen(QColor(0, 0, 255, 100), 12));
             p.drawLine(0, 0, 2000, 1500);
         },
         true},
        {"the painter's opacity",
         [](QPainter& p) {
             // The brush itself is opaque here; the transparency comes from the painter's state
             // alone.
             p.setOpacity(0.5);
             p.fillRect(100, 100, 800, 600, Qt::red);
         },
         true},
        {"a picture with an alpha channel",
         [](QPainter& p) { p.drawImage(QRect(1000, 1000, 640, 480), Picture(128)); }, true},
    };
    for (const auto& k : cases)
        EXPECT_EQ(PdfMayNeedRasterising(Pdf(k.draw)), k.looked) << k.what;
}

// Compressed and picture data can hold any name by chance; the names count
// only in the file's dictionaries.
TEST(EpsFromPdf, OnlyNamesInDictionariesCount)
{
    // The snippets have no header, cross-reference table or trailer, so the answer must come from
    // scanning the bytes. An opacity of 1.0 and /SMask /None change nothing and count as opaque.
    // An object stream answers true because its dictionaries cannot be read in the plain bytes.
    // After a stream without its end, the rest counts as stream data.
    const struct {
        const char* what;
        const char* pdf;
        bool looked;
    } cases[] = {
        {"names inside stream data", "1 0 obj\n<< /Length 30 >>\nstream\n/ca 0.5 /BM /SMask 3 0 R\nendstream\nendobj\n",
         false},
        {"the plain state Qt writes", "4 0 obj\n<< /Type /ExtGState /ca 1.0 /CA 1.0 /SMask /None >>\nendobj\n", false},
        {"a longer name", "4 0 obj\n<< /CAp 0.5 /BMx 1 >>\nendobj\n", false},
        {"fill opacity", "4 0 obj\n<< /Type /ExtGState /ca 0.5 >>\nendobj\n", true},
        {"stroke opacity after a line break", "4 0 obj\n<< /CA\n0.25 >>\nendobj\n", true},
        {"a soft mask", "8 0 obj\n<< /Subtype /Image /SMask 9 0 R >>\nendobj\n", true},
        {"a blend mode", "4 0 obj\n<< /BM /Multiply >>\nendobj\n", true},
        {"an image mask", "8 0 obj\n<< /Subtype /Image /ImageMask true >>\nendobj\n", true},
        {"dictionaries out of sight", "5 0 obj\n<< /Type /ObjStm /N 3 >>\nstream\nxyz\nendstream\nendobj\n", true},
        {"a stream without its end", "1 0 obj\n<< /Length 9 >>\nstream\n/ca 0.5", false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(PdfMayNeedRasterising(QByteArray(k.pdf)), k.looked) << k.what;
}

TEST(EpsFromPdf, WhatIsNotAOnePagePdfIsNotWritten)
{
    // The cut-off PDF keeps its first 200 bytes, so it begins like a real one but lacks its end.
    // The two-page PDF is whole and is refused for its page count.
    const struct {
        const char* what;
        QByteArray pdf;
    } cases[] = {
        {"nothing", QByteArray()},
        {"not a PDF", QByteArray("%!PS-Adobe-3.0\nshowpage\n")},
        {"a cut-off PDF", Pdf([](QPainter& p) { p.fillRect(0, 0, 100, 100, Qt::red); }).left(200)},
        {"two pages", Pdf([](QPainter& p) { p.fillRect(0, 0, 100, 100, Qt::red); }, 2)},
    };
    for (const auto& k : cases) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_FALSE(WriteEpsFromPdf(k.pdf, &out, "x")) << k.what;
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The counterpart to the refusals: the same small drawing on one page converts. The number of
    // pieces is left to its default here.
    ASSERT_TRUE(WriteEpsFromPdf(Pdf([](QPainter& p) { p.fillRect(0, 0, 100, 100, Qt::red); }), &out, "one"));
    EXPECT_TRUE(out.data().startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    EXPECT_TRUE(out.data().contains("%%Title: one"));
    EXPECT_TRUE(out.data().trimmed().endsWith("%%EOF")) << "the trailer is written";
}
