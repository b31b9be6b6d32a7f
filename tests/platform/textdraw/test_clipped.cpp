// Texts drawn under a clip that cuts through their lines must give, inside
// the clip, exactly the pixels of the same text drawn without one: lines
// left out because they miss the clip may not take ink, state or order with
// them. Each text is drawn once whole, then strip by strip in both
// directions, and the strips are put together again.
#include "TextDrawSupport.h"

#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/text/Cp932.h"
#include "platform/textdraw/BannerParam.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 320;

using DrawFn = std::function<void(CDC*)>;

// The picture drawn with the DC clipped to each device rectangle in turn,
// each piece taken from inside its own clip.
QImage Pieces(const DrawFn& draw, int zoom, const std::vector<QRect>& clips)
{
    QImage out(kWidth, kHeight, QImage::Format_RGB32);
    out.fill(0xFF808080);
    for (const QRect& r : clips) {
        Canvas c(kWidth, kHeight, zoom);
        CRgn rgn;
        rgn.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        c.dc.SelectClipRgn(&rgn);
        draw(&c.dc);
        QPainter p(&out);
        p.drawImage(r.topLeft(), c.Image(), r);
    }
    return out;
}

std::vector<QRect> Strips(bool across, int step)
{
    std::vector<QRect> out;
    const int end = across ? kHeight : kWidth;
    for (int a = 0; a < end; a += step)
        out.push_back(across ? QRect(0, a, kWidth, std::min(step, end - a)) : QRect(a, 0, std::min(step, end - a), kHeight));
    return out;
}

QImage Whole(const DrawFn& draw, int zoom)
{
    Canvas c(kWidth, kHeight, zoom);
    draw(&c.dc);
    return c.Image().copy();
}

struct TextCase {
    const char* name;
    const char* text; // UTF-8
    int zoom;         // 0: pixels as units; else 0.1 mm at that zoom
    RECT rect;
    int size;
    int direction;
    int rotation; // tenths of a degree
    int style;
    int underline;
    int lineSpacing;
    int alignment;
};

// Three or more lines each, with Latin runs, punctuation and small kana for
// the turned and shifted forms of vertical writing.
const char kLines[] = "駅から徒歩5分、日当たり良好。\r\nALL電化ーキッチン「新築」\r\nぁっゃ（３ＬＤＫ）ご相談下さい";

const TextCase kCases[] = {
    {"horizontal", kLines, 0, {20, 20, 400, 300}, 26, 0, 0, textdraw::kStyleNormal, textdraw::kUnderlineNone, 1, 1},
    {"underlined", kLines, 0, {20, 30, 400, 300}, 24, 0, 0, textdraw::kStyleNormal, textdraw::kUnderlineSolid, 1, 1},
    {"double underline, wide lines", kLines, 0, {10, 10, 400, 300}, 22, 0, 0, textdraw::kStyleBold,
     textdraw::kUnderlineDouble, textdraw::kSpacingWide, textdraw::kAlignCentre},
    {"bold italic, wavy, narrow lines", kLines, 0, {10, 10, 410, 300}, 28, 0, 0, textdraw::kStyleBoldItalic,
     textdraw::kUnderlineWavy, textdraw::kSpacingNarrow, textdraw::kAlignJustify},
    {"vertical", kLines, 0, {20, 10, 400, 310}, 28, 90, 0, textdraw::kStyleNormal, textdraw::kUnderlineDashDot, 1, 1},
    {"vertical italic", kLines, 0, {40, 10, 380, 310}, 22, 90, 0, textdraw::kStyleItalic, textdraw::kUnderlineWavy,
     textdraw::kSpacingNarrow, textdraw::kAlignRight},
    {"turned 30", kLines, 0, {40, 60, 380, 260}, 20, 0, 300, textdraw::kStyleNormal, textdraw::kUnderlineDashed, 1, 1},
    {"turned 200, long dashes", kLines, 0, {40, 60, 380, 260}, 20, 0, 2000, textdraw::kStyleBold,
     textdraw::kUnderlineLongDash, 1, 1},
    {"vertical turned 90", kLines, 0, {60, 20, 360, 300}, 24, 90, 900, textdraw::kStyleNormal,
     textdraw::kUnderlineSolid, 1, 1},
    {"vertical turned 315", kLines, 0, {60, 20, 360, 300}, 20, 90, 3150, textdraw::kStyleNormal,
     textdraw::kUnderlineDotted, 1, 1},
    // Page units of 0.1 mm, as the view draws: large and small sizes.
    {"zoom 100", kLines, 100, {30, 30, 1080, 820}, 60, 0, 0, textdraw::kStyleNormal, textdraw::kUnderlineSolid, 1, 1},
    {"zoom 100 vertical turned", kLines, 100, {100, 50, 1000, 800}, 55, 90, 450, textdraw::kStyleBold,
     textdraw::kUnderlineDouble, 1, 1},
    {"zoom 400, tiny", kLines, 400, {5, 5, 270, 200}, 8, 0, 0, textdraw::kStyleNormal, textdraw::kUnderlineWavy, 1, 1},
    {"zoom 25, large", "大見出し\r\n二行目", 25, {0, 0, 4400, 3300}, 900, 0, 100, textdraw::kStyleNormal,
     textdraw::kUnderlineSolid, 1, 1},
};

void PrintTo(const TextCase& k, std::ostream* os)
{
    *os << k.name;
}

class ClippedText : public testing::TestWithParam<TextCase> {};

TEST_P(ClippedText, StripsPutTogetherEqualTheWholeText)
{
    const TextCase& k = GetParam();
    const CString text = CString(Utf8ToCp932(k.text));
    const DrawFn draw = [&](CDC* dc) {
        dc->SetTextColor(RGB(20, 40, 160));
        TextDrawParams p = Params(dc, text, k.rect, k.size);
        p.direction = k.direction;
        p.rotation = k.rotation;
        p.style = k.style;
        p.underline = k.underline;
        p.lineSpacing = k.lineSpacing;
        p.alignment = k.alignment;
        qelDrawText(&p, 0);
    };
    const QImage whole = Whole(draw, k.zoom);
    ASSERT_GT(CountInk(whole), 500) << "the text must be on the picture";
    // Odd steps, so that clip edges fall through glyphs, underlines and gaps.
    for (const auto& [across, step] : {std::pair{true, 7}, std::pair{true, 23}, std::pair{false, 19}}) {
        const QImage pieced = Pieces(draw, k.zoom, Strips(across, step));
        EXPECT_TRUE(pieced == whole) << k.name << (across ? ", rows of " : ", columns of ") << step;
        MaybeSave(pieced, (std::string("clipped-") + k.name).c_str());
    }
    // A small window in the middle and one in a corner.
    const std::vector<QRect> windows{QRect(150, 110, 90, 70), QRect(0, 0, 40, 40)};
    const QImage pieced = Pieces(draw, k.zoom, windows);
    for (const QRect& r : windows)
        EXPECT_TRUE(pieced.copy(r) == whole.copy(r)) << k.name << ", window at " << r.x() << "," << r.y();
}

INSTANTIATE_TEST_SUITE_P(Texts, ClippedText, testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// The banner draws its text twice, the shadow shifted from the letters.
TEST(ClippedText, BannerWithShadowInStrips)
{
    for (int rotation : {0, 250}) {
        const DrawFn draw = [&](CDC* dc) {
            kvoBannerParam b;
            b.dc = dc;
            b.horizontal = 1;
            b.shape = textdraw::kBannerRibbon;
            b.rotation = rotation;
            b.rect = RECT{30, 60, 390, 260};
            b.ownText = CString(Utf8ToCp932("新築分譲中"));
            b.ownFace = CString(Utf8ToCp932("ＭＳ ゴシック"));
            b.SyncPointers();
            b.textColor = RGB(255, 255, 0);
            LOGPEN lp;
            lp.lopnStyle = PS_SOLID;
            lp.lopnWidth = POINT{4, 0};
            lp.lopnColor = RGB(0, 0, 255);
            b.SetPen(&lp);
            b.SetBrushColor(RGB(0, 160, 0));
            qelDrawBanner(&b, RGB(255, 0, 255), 0);
        };
        const QImage whole = Whole(draw, 0);
        ASSERT_GT(CountNear(whole, qRgb(255, 255, 0), 30), 300);
        for (const auto& [across, step] : {std::pair{true, 11}, std::pair{false, 17}})
            EXPECT_TRUE(Pieces(draw, 0, Strips(across, step)) == whole) << "rotation " << rotation;
    }
}

// On a PDF (and so on a printer) every line goes out whatever the clip:
// the lines below the clip still reach the file, their glyphs with them.
TEST(ClippedText, PdfKeepsTheLinesOutsideTheClip)
{
    const auto pdfBytes = [](const char* utf8) {
        const CString text = CString(Utf8ToCp932(utf8));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(96);
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(127.0, 95.25), QPageSize::Millimeter),
                                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            CDC dc;
            EXPECT_TRUE(dc.CreateForPdf(&writer));
            dc.StartDoc("text");
            dc.StartPage();
            CRgn clip;
            clip.CreateRectRgn(0, 0, 480, 30);
            dc.SelectClipRgn(&clip);
            TextDrawParams p = Params(&dc, text, RECT{10, 4, 470, 350}, 24);
            qelDrawText(&p, 0);
            dc.EndPage();
            dc.EndDoc();
        }
        return buffer.size();
    };
    // The clip holds the first line; the next two lie within the reach a
    // screen would still draw, the last three beyond it.
    const char* const near = "一行目の見出し\r\n駅徒歩圏内新築分譲\r\n価格相談可能物件";
    const qint64 three = pdfBytes(near);
    const qint64 six = pdfBytes((std::string(near) + "\r\n南向陽当良好住宅\r\n土地面積建物構造\r\n築浅戸建賃貸管理").c_str());
    EXPECT_GT(six, three + 1500) << "three lines: " << three << " bytes, six lines: " << six;
}

} // namespace
