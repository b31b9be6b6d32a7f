// Turning a job's PDF page into EPS: which pages poppler has to look
// through for transparency first, and pages it cannot turn.
#include "platform/print/EpsFromPdf.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

namespace {

QByteArray Pdf(const std::function<void(QPainter&)>& draw, int pages = 1)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        QPainter p(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i)
                writer.newPage();
            draw(p);
        }
    }
    return buffer.data();
}

QImage Picture(int alpha)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 5, 128, alpha));
    return image;
}

} // namespace

TEST(EpsFromPdf, OnlyPagesThatMayDrawWithTransparencyAreLookedThrough)
{
    const struct {
        const char* what;
        std::function<void(QPainter&)> draw;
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
    ASSERT_TRUE(WriteEpsFromPdf(Pdf([](QPainter& p) { p.fillRect(0, 0, 100, 100, Qt::red); }), &out, "one"));
    EXPECT_TRUE(out.data().startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    EXPECT_TRUE(out.data().contains("%%Title: one"));
    EXPECT_TRUE(out.data().trimmed().endsWith("%%EOF")) << "the trailer is written";
}
