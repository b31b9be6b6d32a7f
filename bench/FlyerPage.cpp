/*
 * Fills the first page of a document with a random but seeded mix of texts, shapes and pictures
 * for benchmarks. MakeMix first turns the shares in Mix into a shuffled list of kinds, then walks
 * the list, giving each entry a place, a size and a look before adding it to the page. Both public
 * functions run it and differ in one flag, which makes texts and lines costlier to draw.
 * Everything draws from one generator, so an added or removed draw changes all that follows it.
 */
#include "FlyerPage.h"

#include "KzbGenerate.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoRoundRect.h"
#include "platform/image/CDib.h"
#include "platform/image/CDibImage.h"

#include <string>

namespace flyer {

namespace {

// What a flyer says, in pieces: a text object joins one to three of them,
// so that the layout caches see many different strings, as on a real page.
const char* const kPhrases[] = {
    "駅から徒歩5分",          "2LDK＋納戸",            "価格 2,480万円（税込）",  "南向き・陽当たり良好",
    "Tel 03-1234-5678",       "「新築」一戸建て",      "オープンハウス開催中",    "土地面積 120.5㎡",
    "建物面積 98.12㎡",       "築浅マンション",        "角部屋・眺望良好",        "ペット飼育可",
    "小学校まで徒歩3分",      "スーパー・病院が近く便利", "リフォーム済み",       "即入居可",
    "駐車場2台分あり",        "閑静な住宅街",          "管理費 月額12,000円",     "東京都世田谷区桜丘",
    "営業時間 10:00〜18:00",  "水曜定休",              "お気軽にお問い合わせください", "ＪＲ中央線「三鷹」駅",
    "敷地内に公園あり",       "全室フローリング",      "床暖房・食洗機付き",      "宅配ボックス完備",
    "耐震等級3",              "固定資産税 年額8万円",  "価格改定しました！",      "現地見学会 土日開催",
    "ご成約ありがとうございました", "広々としたLDK 18帖", "ウォークインクローゼット", "第一種低層住居専用地域",
    "建ぺい率50％ 容積率100％", "私道負担なし",          "先着順受付中",            "【限定1区画】",
};
constexpr int kPhraseCount = int(sizeof kPhrases / sizeof kPhrases[0]);

// Per 2,000 objects.
struct Mix {
    // The eight kinds add up to 2,000. The gradients are not a ninth kind: they are 312 of the
    // 1,032 closed shapes.
    int horizontalTexts = 472;
    int verticalTexts = 236;
    int rectangles = 300;
    int roundRectangles = 300;
    int ellipses = 232;
    int polygons = 200;
    int polylines = 200;
    int pictures = 60;
    int gradients = 312; // among the closed shapes
};

enum class Kind { HorizontalText, VerticalText, Rectangle, RoundRectangle, Ellipse, Polygon, Polyline, Picture };

// Rounds to the nearest whole number by adding half the base before dividing. With a base of
// 2,000, a share of 312 at count 100 gives (31200 + 1000) / 2000 = 16. The 64-bit product keeps
// large counts from overflowing.
int Scaled(int per2000, int count)
{
    return int((int64_t(per2000) * count + kA4FlyerObjects / 2) / kA4FlyerObjects);
}

// A smooth picture between two colours with a few bands, packing as
// photographs do rather than as noise.
CBaseImage* MakePicture(Random& r, int w, int h)
{
    // One draw per statement fixes their order; as arguments of a single call they could be
    // evaluated in either order.
    const COLORREF a = r.Colour();
    const COLORREF b = r.Colour();
    const int bands = r.Next(2, 9);
    return kzb::MakeBandedPicture(w, h, a, b, bands);
}

void StyleFlyerLine(kvoGraphicObject* o, Random& r, bool drivers)
{
    static const UINT styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    kvoLineDraw* line = o->GetLineDraw();
    line->SetColor(r.Colour());
    // Hairlines, ordinary lines and wide ones up to 4 mm.
    const int band = r.Next(0, 9);
    // Next includes both its bounds, so three lines in ten are 1 wide, four are 2 to 10 and three
    // are 11 to 40, in 0.1 mm.
    line->SetWidth(band < 3 ? 1 : band < 7 ? r.Next(2, 10) : r.Next(11, 40));
    // The drivers' mix dashes two lines in three.
    line->SetStyle(r.Next(0, 9) < (drivers ? 6 : 4) ? styles[r.Next(0, 3)] : PS_SOLID);
}

kvoFillDraw* MakeFlyerFill(Random& r, bool gradient)
{
    if (gradient) {
        auto* g = new kvoGradientDraw;
        g->SetColor1(r.Colour());
        g->SetColor2(r.Colour());
        g->SetGradientType(r.Next(0, 8));
        return g;
    }
    return new kvoBrushDraw(r.Colour());
}

std::string Phrase(Random& r, bool vertical)
{
    // Pieces are joined by a line break or a space, evenly, and the space is full-width in
    // vertical text. Two pieces alone give 40 x 2 x 40 = 3,200 different strings.
    const int pieces = r.Next(1, 3);
    std::string text;
    for (int i = 0; i < pieces; ++i) {
        if (i)
            text += r.Next(0, 1) ? "\r\n" : (vertical ? "　" : " ");
        text += kPhrases[r.Next(0, kPhraseCount - 1)];
    }
    return text;
}

} // namespace

namespace {

int MakeMix(kvoDocument& doc, int count, uint32_t seed, bool drivers)
{
    static const CString gothic = "ＭＳ ゴシック"_sj, mincho = "ＭＳ 明朝"_sj;
    // A document that already has a canvas is not cleared: its first page is resized to A4 and the
    // new objects join what is there.
    if (!doc.GetCanvas())
        doc.Initialize();
    kvoCanvas* canvas = doc.GetCanvas();
    kvoPaper* page = canvas->GetPage(0);
    const RECT a4{0, 0, 2100, 2970};
    page->SetPaperRect(&a4);
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    kvoViewport* owner = factory->GetOwnerViewport();
    const CSize size = canvas->GetPageSize();
    Random r(seed);

    // The exact mix, scaled and shuffled, so that every count has the same
    // shares; the remainder after rounding goes to rectangles.
    const Mix per2000;
    std::vector<Kind> kinds;
    auto add = [&](Kind k, int per) { kinds.insert(kinds.end(), size_t(std::max(0, Scaled(per, count))), k); };
    add(Kind::HorizontalText, per2000.horizontalTexts);
    add(Kind::VerticalText, per2000.verticalTexts);
    add(Kind::RoundRectangle, per2000.roundRectangles);
    add(Kind::Ellipse, per2000.ellipses);
    add(Kind::Polygon, per2000.polygons);
    add(Kind::Polyline, per2000.polylines);
    add(Kind::Picture, per2000.pictures);
    // Rounding can overshoot small counts. At count 5, six kinds round up to one each, and the cut
    // drops the last of them, the polyline.
    if (int(kinds.size()) > count)
        kinds.resize(size_t(count));
    // At count 2,000 the other kinds take 1,700, which leaves the 300 rectangles that Mix states.
    kinds.insert(kinds.end(), size_t(count - int(kinds.size())), Kind::Rectangle);
    std::shuffle(kinds.begin(), kinds.end(), r.engine);
    int closed = 0;
    for (Kind k : kinds)
        closed += k == Kind::Rectangle || k == Kind::RoundRectangle || k == Kind::Ellipse || k == Kind::Polygon;
    // Which closed shapes get a gradient: the first so many of a shuffled list.
    std::vector<bool> gradient(size_t(closed), false);
    // The minimum keeps the fill inside the list. Without the shuffle after it, the gradients
    // would all go to the closed shapes made first.
    std::fill_n(gradient.begin(), std::min(closed, Scaled(per2000.gradients, count)), true);
    std::shuffle(gradient.begin(), gradient.end(), r.engine);

    // A fifth of the pictures have one of their own; the rest show one of those.
    std::vector<kvoImage*> originals;
    int made = 0, closedMade = 0;
    for (Kind k : kinds) {
        // Most things are small; a few headings, photographs and panels large.
        const bool large = r.Next(0, 9) == 0;
        int w = large ? r.Next(400, 1400) : r.Next(60, 500);
        int h = large ? r.Next(300, 1000) : r.Next(40, 360);
        // Vertical texts are to be tall rather than wide. The swap comes before the clamping, so
        // that each side is held to the page edge it really runs along.
        if (k == Kind::VerticalText)
            std::swap(w, h);
        w = std::min(w, int(size.cx) - 1);
        h = std::min(h, int(size.cy) - 1);
        // The start is limited so that the far edge stays on the page: at 500 wide on 2100, l is
        // at most 1600.
        const int l = r.Next(0, std::max(1, int(size.cx) - w)), t = r.Next(0, std::max(1, int(size.cy) - h));
        const RECT rc{l, t, l + w, t + h};
        kvoGraphicObject* o = nullptr;
        switch (k) {
        case Kind::HorizontalText:
        case Kind::VerticalText: {
            TextDrawParams p;
            p.face = (r.Next(0, 1) ? gothic : mincho).GetString();
            // 8-40 pt in 0.1 mm, most of it body text.
            p.charWidth = p.charHeight = large ? r.Next(70, 141) : r.Next(28, 60);
            // One text in six, with the width scaled to between 60 and 140 percent of the height:
            // 40 becomes 24 to 56.
            if (r.Next(0, 5) == 0)
                p.charWidth = p.charWidth * r.Next(6, 14) / 10; // condensed or widened
            p.style = r.Next(0, 4) == 0 ? textdraw::kStyleBold : textdraw::kStyleNormal;
            if (drivers) {
                // Every text underlined (in any of the kinds) or bold, or both.
                static const int underlines[] = {textdraw::kUnderlineSolid,    textdraw::kUnderlineDashed,
                                                 textdraw::kUnderlineDotted,   textdraw::kUnderlineLongDash,
                                                 textdraw::kUnderlineDashDot,  textdraw::kUnderlineWavy,
                                                 textdraw::kUnderlineDouble};
                // 0 is underlined, 1 bold and 2 both. With 0 the style drawn above stands, so one
                // in five of those is bold as well.
                const int look = r.Next(0, 2);
                if (look != 1)
                    p.underline = underlines[r.Next(0, 6)];
                if (look != 0)
                    p.style = textdraw::kStyleBold;
            }
            p.alignment = r.Next(textdraw::kAlignLeft, textdraw::kAlignJustify);
            p.direction = k == Kind::VerticalText ? textdraw::kDirectionVertical : textdraw::kDirectionHorizontal;
            p.lineBreak = 1;
            const CString phrase = CStringFromUtf8(Phrase(r, k == Kind::VerticalText));
            p.text = phrase.GetString();
            o = new kvoText(&rc, owner, &p, 0x311);
            break;
        }
        case Kind::Picture: {
            kvoImagePool* pool = doc.GetImagePool();
            // The first picture finds the list empty and is always an original. After that one in
            // five is, so 60 pictures need about 13 originals.
            if (!originals.empty() && r.Next(0, 4) != 0) {
                auto* copy = static_cast<kvoImage*>(originals[size_t(r.Next(0, int(originals.size()) - 1))]->Clone());
                // Its own size, kept on the page.
                RECT b;
                copy->GetBoundRect(&b);
                // The copy has its own size, not that of rc, so its place is limited again: 500
                // wide at 1800 on a 2100 page moves to 1600. Taking the maximum last starts an
                // oversized copy at 0 instead of off the page.
                const int x = std::max(0, std::min(int(rc.left), int(size.cx) - int(b.right - b.left)));
                const int y = std::max(0, std::min(int(rc.top), int(size.cy) - int(b.bottom - b.top)));
                const SIZE d{x - b.left, y - b.top};
                copy->MoveBy(&d);
                o = copy;
                break;
            }
            auto* image = new kvoImage(pool, nullptr, owner);
            // On failure o stays null, and the entry is skipped below.
            if (!image->SetImage(pool, MakePicture(r, r.Next(120, 320), r.Next(90, 240)), FALSE)) {
                delete image;
                break;
            }
            image->SetRect(&rc, owner, 0x311);
            originals.push_back(image);
            o = image;
            break;
        }
        case Kind::Rectangle:
        case Kind::RoundRectangle:
        case Kind::Ellipse:
        case Kind::Polygon:
        case Kind::Polyline: {
            // Polygons and polylines are created as the same kind; what tells them apart is the
            // flags given to SetPoints.
            const DWORD kind = k == Kind::Rectangle        ? KVO_KIND_RECT
                               : k == Kind::RoundRectangle ? 0x803
                               : k == Kind::Ellipse        ? 0x1003
                                                           : KVO_KIND_POLYGON;
            o = factory->CreateObject(kind, &rc);
            if (!o)
                break;
            if (k == Kind::RoundRectangle)
                static_cast<kvoRoundRect*>(o)->SetCornerRadius(r.Next(10, 150));
            if (k == Kind::Polygon || k == Kind::Polyline) {
                // A polygon needs three points to enclose anything, a polyline two; both go up to
                // 12.
                std::vector<POINT> pts(size_t(r.Next(k == Kind::Polyline ? 2 : 3, 12)));
                for (POINT& p : pts)
                    p = POINT{l + r.Next(0, w), t + r.Next(0, h)};
                o->SetPoints(pts.data(), int(pts.size()), owner, k == Kind::Polyline ? 0x151 : 0x311);
            }
            StyleFlyerLine(o, r, drivers);
            // The index moves on only when a fill is made, and polylines never get that far, so it
            // stays within the list sized by the closed shapes.
            if (k != Kind::Polyline && !(o->GetFlags() & KVO_OPEN))
                o->SetFillDraw(MakeFlyerFill(r, gradient[size_t(closedMade++)]));
            break;
        }
        }
        // Skipped entries are not replaced, so the returned number can be below count.
        if (!o)
            continue;
        page->AddChild(o);
        ++made;
    }
    return made;
}

} // namespace

int MakeA4Flyer(kvoDocument& doc, int count, uint32_t seed)
{
    return MakeMix(doc, count, seed, false);
}

// The kinds come in the same order as in MakeA4Flyer for the same count and seed, since the
// shuffles precede any draw that depends on the flag. The extra draws for each text then make
// places and sizes diverge.
int MakeDriversMix(kvoDocument& doc, int count, uint32_t seed)
{
    return MakeMix(doc, count, seed, true);
}

} // namespace flyer
