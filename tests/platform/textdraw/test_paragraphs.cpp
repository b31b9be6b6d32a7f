// Whole Japanese paragraphs, horizontal and vertical, compared with reference
// pictures looked at by eye.
#include "TextDrawSupport.h"

#include <gtest/gtest.h>

namespace {

const CString kHorizontal =
    "不動産のご案内：駅から徒歩5分、2LDK（約65.3㎡）の新築マンション。「日当たり良好」で、ペットもOKです！"
    "お問い合わせはTEL 03-1234-5678まで。"_sj;
const CString kVertical =
    "春の新生活キャンペーン実施中。駅徒歩3分、築10年の2LDKマンション「サンライズ青葉」が、"
    "今なら家賃58,000円！ちょっとした家具付きです。お気軽にどうぞ。"_sj;

QImage RenderHorizontal()
{
    Canvas c(640, 340, 200);
    CString text = kHorizontal;
    TextDrawParams p = Params(&c.dc, text, RECT{30, 30, 810, 420}, 45);
    p.lineBreak = 1;
    p.alignment = textdraw::kAlignJustify;
    qelDrawText(&p, 0);
    return c.Image().copy();
}

QImage RenderVertical()
{
    Canvas c(500, 560, 200);
    CString text = kVertical;
    TextDrawParams p = Params(&c.dc, text, RECT{30, 30, 630, 710}, 45);
    p.lineBreak = 1;
    p.direction = textdraw::kDirectionVertical;
    CString face = "ＭＳ 明朝"_sj;
    p.face = face.GetString();
    qelDrawText(&p, 0);
    return c.Image().copy();
}

TEST(Paragraphs, Render)
{
    QImage h = RenderHorizontal();
    QImage v = RenderVertical();
    MaybeSave(h, "horizontal.png");
    MaybeSave(v, "vertical.png");
    EXPECT_GT(CountInk(h), 1000);
    EXPECT_GT(CountInk(v), 1000);
}

} // namespace
