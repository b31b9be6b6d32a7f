// Objects of every class moved to the ends of the coordinate range, as a
// hostile document or a long drag can ask: each class's own move (balloons,
// groups, polygons and the rest) stops at the limits, keeps its outline in
// order and still draws and writes; the sanitizer build aborted here before.

#include "ObjectTestSupport.h"

#include "platform/gdi/CDC.h"
#include "platform/io/CMemFile.h"

#include <climits>
#include <memory>

using namespace objtest;

namespace {

void ExpectOrdered(kvoGraphicObject* o)
{
    RECT b;
    o->GetOutline()->GetBoundRect(&b);
    EXPECT_LE(b.left, b.right);
    EXPECT_LE(b.top, b.bottom);
    if (o->GetKind() & KVO_KIND_GROUP_BIT) {
        auto* group = static_cast<kvoGroup*>(o);
        for (int i = 0; i < group->GetChildCount(); ++i)
            ExpectOrdered(group->GetChild(i));
    }
}

} // namespace

TEST(HostileMoves, EveryClassMovesToTheLimitsAndStillDrawsAndWrites)
{
    FactoryScope scope;
    kvoDocument doc;
    kvoObjectFactory::GetInstance()->SetDocument(&doc);
    doc.Initialize();
    std::vector<kvoGraphicObject*> objects = EveryClass(doc, &scope.viewport);
    const SIZE moves[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN / 2, INT_MAX / 2}};
    for (kvoGraphicObject* original : objects) {
        std::unique_ptr<kvoGraphicObject> keep(original);
        if (!original)
            continue;
        for (const SIZE& by : moves) {
            SCOPED_TRACE(testing::Message() << std::hex << original->GetKind() << std::dec << " by " << by.cx << ","
                                            << by.cy);
            std::unique_ptr<kvoGraphicObject> o(original->Clone());
            // Twice: the second move runs into the limit.
            o->MoveBy(&by);
            o->MoveBy(&by);
            ExpectOrdered(o.get());
            const SIZE back{by.cx == INT_MIN ? INT_MAX : -by.cx, by.cy == INT_MIN ? INT_MAX : -by.cy};
            o->MoveBy(&back);
            ExpectOrdered(o.get());
            QImage image(32, 32, QImage::Format_RGB32);
            image.fill(Qt::white);
            CDC dc;
            ASSERT_TRUE(dc.CreateForImage(&image));
            o->OnDraw(&dc);
            dc.Flush();
            CMemFile f;
            EXPECT_TRUE(o->Write(&f, doc.GetFileHeader()));
        }
    }
}
