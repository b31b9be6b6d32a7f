// Whole Japanese paragraphs, horizontal and vertical, compared with reference
// pictures looked at by eye.
#include "TextDrawSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>

namespace {

const CString kHorizontal =
    "不動産のご案内：駅から徒歩5分、2LDK（約65.3㎡）の新築マンション。「日当たり良好」で、ペットもOKです！"
    "お問い合わせはTEL 03-1234-5678まで。"_sj;
const CString kVertical =
    "春の新生活キャンペーン実施中。駅徒歩3分、築10年の2LDKマンション「サンライズ青葉」が、"
    "今なら家賃58,000円！ちょっとした家具付きです。お気軽にどうぞ。"_sj;

QImage RenderHorizontal()
{
    // The rectangle below runs to 810 on a canvas 640 wide, so its numbers are units of the
    // mapping, not pixels. It is 780 wide, and at size 45 a line holds 17 full-width characters
    // (780 / 45 = 17.3).
    Canvas c(640, 340, 200);
    CString text = kHorizontal;
    TextDrawParams p = Params(&c.dc, text, RECT{30, 30, 810, 420}, 45);
    p.lineBreak = 1;
    p.alignment = textdraw::kAlignJustify;
    qelDrawText(&p, 0);
    // The canvas dies on return, so the caller gets pixels of its own.
    return c.Image().copy();
}

QImage RenderVertical()
{
    Canvas c(500, 560, 200);
    CString text = kVertical;
    // A column is 680 high, room for 15 full-width characters of 45.
    TextDrawParams p = Params(&c.dc, text, RECT{30, 30, 630, 710}, 45);
    p.lineBreak = 1;
    p.direction = textdraw::kDirectionVertical;
    // p.face points into this string, which therefore has to live until qelDrawText has run.
    CString face = "ＭＳ 明朝"_sj;
    p.face = face.GetString();
    qelDrawText(&p, 0);
    return c.Image().copy();
}

// Blocks of 4 x 4 pixels whose mean grey differs by more than 40 levels:
// anti-aliasing and rasteriser noise stay far below that, while a character
// out of place changes dozens of blocks.
int DifferentBlocks(const QImage& a, const QImage& b)
{
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    int count = 0;
    // Only the first image bounds the loops, so both must have the same size. Rows and columns
    // left over after the last whole block are not compared.
    for (int by = 0; by + 4 <= ga.height(); by += 4)
        for (int bx = 0; bx + 4 <= ga.width(); bx += 4) {
            int sa = 0, sb = 0;
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x) {
                    sa += ga.constScanLine(y)[x];
                    sb += gb.constScanLine(y)[x];
                }
            // The sums cover 16 pixels, so a mean of 40 levels is a sum of 640. Four pixels going
            // from white to black give 1020 and count; two give 510 and do not. Ink that only
            // moves inside one block cancels out.
            count += std::abs(sa - sb) > 40 * 16 ? 1 : 0;
        }
    return count;
}

void CompareWithReference(const QImage& image, const char* name)
{
    // Comes before the assertions, which leave the function on failure, so it is reached even when
    // the reference is missing.
    MaybeSave(image, name);
    QImage reference(QString::fromLatin1(BRINKELT_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    ASSERT_FALSE(reference.isNull()) << name;
    // DifferentBlocks reads the second image by the first one's size, so a mismatch has to stop
    // here.
    ASSERT_EQ(reference.size(), image.size()) << name;
    EXPECT_LE(DifferentBlocks(image, reference), 20) << name;
    QRect ink = InkBox(image), refInk = InkBox(reference);
    EXPECT_NEAR(ink.left(), refInk.left(), 2) << name;
    EXPECT_NEAR(ink.right(), refInk.right(), 2) << name;
    EXPECT_NEAR(ink.top(), refInk.top(), 2) << name;
    EXPECT_NEAR(ink.bottom(), refInk.bottom(), 2) << name;
}

TEST(Paragraphs, HorizontalMatchesTheReference)
{
    CompareWithReference(RenderHorizontal(), "horizontal.png");
}

TEST(Paragraphs, VerticalMatchesTheReference)
{
    CompareWithReference(RenderVertical(), "vertical.png");
}

// Uses the same limit of 20 blocks as CompareWithReference, to show that the limit is tight enough
// to notice a single character.
TEST(Paragraphs, ComparisonCatchesACharacterOutOfPlace)
{
    // The same paragraph with one character shifted by half its size.
    QImage image = RenderHorizontal();
    QImage moved = image.copy();
    const QRect cell(30, 25, 34, 34);
    moved.fill(Qt::white);
    QPainter p(&moved);
    p.drawImage(QPoint(0, 0), image);
    p.fillRect(cell, Qt::white);
    // The cell is taken from the untouched image, so blanking it in the copy first loses nothing;
    // it lands 17 pixels lower, half of its 34.
    p.drawImage(cell.topLeft() + QPoint(0, 17), image.copy(cell));
    p.end();
    EXPECT_GT(DifferentBlocks(image, moved), 20);
}

} // namespace
