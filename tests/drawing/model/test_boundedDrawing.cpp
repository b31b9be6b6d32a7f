// Drawing work follows the device area drawn, never the stored coordinates:
// each case here took minutes or hours, or ran out of stack, before.

#include "GroupTestHelpers.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoLineDraw.h"
#include "platform/gdi/CDC.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <memory>

using namespace grouptest;

namespace {

COLORREF At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

} // namespace

TEST(BoundedDrawing, GridLinesOfAHugeClientAreaStayAPixelApart)
{
    // Thirty million units a pixel: the 64-pixel surface spans nearly two
    // thousand million units, ten million grid steps.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(30000000, 30000000);
    dc.SetViewportExt(1, 1);
    kvoCanvas canvas(nullptr);
    canvas.SetGridColor(RGB(255, 0, 0));
    canvas.SetGridStyle(0);
    canvas.DrawGrid(&dc);
    dc.Flush();
    int red = 0;
    for (int x = 0; x < 64; ++x)
        red += At(image, x, 32) == RGB(255, 0, 0);
    // As dense as the device shows: every pixel of the row, or nearly.
    EXPECT_GT(red, 56);
}

TEST(BoundedDrawing, GradientOverAHugeBoxDrawsOnlyWhatIsVisible)
{
    // A thousand million units across and more, up to the whole int range,
    // seen through 32 pixels around the centre: every kind must finish and
    // show colours between its two.
    const RECT boxes[] = {
        {-500000000, -500000000, 500000000, 500000000},
        {-1000000000, -1000000000, 1000000000, 1000000000},
        {-1100000000, -1100000000, 1100000000, 1100000000},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {-1100000000, -10, 1100000000, 10},
    };
    for (const RECT& box : boxes) {
        for (int type = 0; type <= 8; ++type) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", box " << box.left << ".." << box.right);
            QImage image(32, 32, QImage::Format_RGB32);
            image.fill(Qt::white);
            CDC dc;
            ASSERT_TRUE(dc.CreateForImage(&image));
            dc.SetViewportOrg(16, 16);
            kvoGradientDraw g;
            g.SetColor1(RGB(255, 0, 0));
            g.SetColor2(RGB(0, 0, 255));
            g.SetGradientType(type);
            g.FillRect(&dc, &box);
            dc.Flush();
            const COLORREF c = At(image, 16, 16);
            EXPECT_EQ(GetGValue(c), 0);
            EXPECT_EQ(GetRValue(c) + GetBValue(c) >= 250, true) << c;
            if (box.top != -10 && (type == 0 || type == 2 || type == 7))
                EXPECT_NEAR(GetRValue(c), 128, 3) << "halfway along";
        }
    }
}

TEST(BoundedDrawing, DashesAlongAHugeLineKeepTheirPhase)
{
    // A line of a thousand million units ending in a 200-pixel image: only
    // the visible end is walked, and its dashes fall where the whole walk
    // would have put them.
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    const UINT pattern[2] = {40, 40};
    const int x0 = -1000000000;
    kvoDashPath path(&dc, pattern, 2);
    path.MoveTo(x0, 10);
    path.LineTo(190, 10);
    dc.Flush();
    const int64_t total = 190 - int64_t(x0);
    EXPECT_EQ(path.GetIndex(), UINT((total / 40) % 2));
    EXPECT_EQ(path.GetUnitsLeft(), UINT(40 - total % 40));
    for (int x = 5; x < 185; x += 7) {
        const int64_t phase = (int64_t(x) - x0) % 80;
        if (phase > 2 && phase < 38)
            EXPECT_EQ(At(image, x, 10), RGB(0, 0, 0)) << "dash at " << x;
        else if (phase > 42 && phase < 78)
            EXPECT_EQ(At(image, x, 10), RGB(255, 255, 255)) << "gap at " << x;
    }
}

namespace {

// depth groups, one inside the other, with a rectangle at the bottom.
std::unique_ptr<kvoGroup> NestedGroups(int depth)
{
    auto top = std::make_unique<kvoGroup>();
    kvoGroup* inner = top.get();
    for (int i = 1; i < depth; ++i) {
        auto* next = new kvoGroup;
        inner->AddChild(next);
        inner = next;
    }
    inner->AddChild(MakeRect(0, 0, 10, 10));
    return top;
}

// Frees a deep tree from the bottom up, so that the test itself never
// recurses as deep as the tree.
void Flatten(std::unique_ptr<kvoGroup>& top)
{
    std::vector<kvoGroup*> chain{top.get()};
    while (chain.back()->GetChildCount() > 0 && (chain.back()->GetChild(0)->GetKind() & KVO_KIND_GROUP_BIT))
        chain.push_back(static_cast<kvoGroup*>(chain.back()->GetChild(0)));
    for (size_t i = chain.size(); i-- > 1;)
        chain[i - 1]->RemoveChild(chain[i], TRUE);
}

} // namespace

TEST(BoundedDrawing, NestedGroupsHaveADepthLimit)
{
    std::unique_ptr<kvoGroup> tree = NestedGroups(kMaxGroupDepth);
    const Bytes deepest = WriteBytes(*tree);
    Flatten(tree);
    // One more level around it: an empty group's record with its child
    // count raised to one, then the whole tree as that child.
    kvoGroup outer;
    Bytes deeper = WriteBytes(outer);
    deeper[deeper.size() - 4] = 1;
    deeper.insert(deeper.end(), deepest.begin(), deepest.end());
    struct Case {
        const Bytes* bytes;
        BOOL reads;
    };
    for (const Case c : {Case{&deepest, TRUE}, Case{&deeper, FALSE}}) {
        CMemFile f;
        f.Write(c.bytes->data(), UINT(c.bytes->size()));
        f.Seek(4, CFile::begin);
        kvoGroup back;
        EXPECT_EQ(back.Read(&f, nullptr), c.reads) << (c.reads ? "at the limit" : "past the limit");
    }
}

TEST(BoundedDrawing, GroupsDeeperThanTheLimitAreNotWrittenAndDrawWithoutRecursing)
{
    // What the program itself can build: thirty thousand groups deep.
    std::unique_ptr<kvoGroup> tree = NestedGroups(30000);
    CMemFile f;
    EXPECT_FALSE(tree->Write(&f, nullptr)) << "a file no reader would take back";
    QImage image(16, 16, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    tree->OnDraw(&dc);
    Flatten(tree);
}

TEST(BoundedDrawing, TreesOfAnyDepthAreMeasuredAndFreedWithoutRecursing)
{
    auto* beside = new kvoGroup;
    beside->AddChild(MakeRect(0, 0, 10, 10));
    std::unique_ptr<kvoGroup> mixed = NestedGroups(3);
    mixed->AddChild(beside);
    mixed->AddChild(MakeRect(0, 0, 10, 10));
    std::unique_ptr<kvoGraphicObject> plain(MakeRect(0, 0, 10, 10));
    std::unique_ptr<kvoGroup> one = NestedGroups(1);
    std::unique_ptr<kvoGroup> deep = NestedGroups(100000);
    const struct {
        kvoGraphicObject* object;
        int depth;
    } cases[] = {{plain.get(), 0}, {one.get(), 1}, {mixed.get(), 3}, {deep.get(), 100000}};
    for (const auto& c : cases)
        EXPECT_EQ(kvoGroup::NestingDepth(c.object), c.depth);
    // Without a flat teardown this overflowed the stack.
    deep.reset();
}
