#include "ViewTestSupport.h"

#include "drawing/view/kvoGuideSource.h"

struct SnapCase {
    const char* name;
    BOOL snapOn;
    int pitch;
    std::vector<kvoSnapGuide> xGuides, yGuides;
    POINT in, out;
};

TEST(SnapToGridAndGuides, Cases)
{
    const std::vector<SnapCase> cases{
        {"fine step, not the visible grid", TRUE, 50, {}, {}, {74, 26}, {50, 50}},
        {"down to a multiple of the pitch", TRUE, 50, {}, {}, {124, 24}, {100, 0}},
        {"half a pitch rounds up", TRUE, 50, {}, {}, {125, 25}, {150, 50}},
        {"negatives never round away from zero", TRUE, 50, {}, {}, {-74, -10}, {-50, 0}},
        {"guides on both axes", TRUE, 50, {{130, true}}, {{22, true}}, {128, 20}, {130, 22}},
        {"guide farther than the grid line loses", TRUE, 50, {{103, true}}, {}, {101, 20}, {100, 0}},
        {"one guide: the nearer of fine and mixed", TRUE, 50, {{130, true}}, {}, {128, 20}, {130, 0}},
        {"guides of another page never attract", TRUE, 50, {{130, false}}, {{22, false}}, {128, 20}, {150, 0}},
        {"first of equally near guides wins", TRUE, 50, {{131, true}, {125, true}}, {{22, true}}, {128, 20}, {131, 22}},
        {"snap flag clear", FALSE, 50, {{130, true}}, {}, {128, 21}, {128, 21}},
        {"grid pitch 0", TRUE, 0, {{130, true}}, {}, {128, 21}, {128, 21}},
    };
    for (const SnapCase& c : cases) {
        const POINT got = SnapToGridAndGuides(c.snapOn, c.pitch, c.xGuides, c.yGuides, c.in);
        EXPECT_EQ(CPoint(got), CPoint(c.out)) << c.name;
    }
}

namespace {

class FixedGuides : public kvoGuideSource {
public:
    std::vector<std::pair<int, kvoGraphicObject*>> guides;
    int GetGuideCount() override { return int(guides.size()); }
    int GetGuidePosition(int i) override { return guides[i].first; }
    kvoGraphicObject* GetGuidePage(int i) override { return guides[i].second; }
    BOOL IsRulerVisible() override { return FALSE; }
    void DrawGuides(CDC*) override {}
};

} // namespace

TEST_F(ViewFixture, SnapPointUsesTheViewsFlagGridAndGuidesOfTheCurrentPage)
{
    Show(300, 200, 2100, 2970);
    kvoMouseTool tool(view.get());
    FixedGuides top, left;
    view->SetGuideSources(&top, &left);
    kvoPaper* page = view->GetCurrentPage();
    kvoPaper other;
    top.guides = {{130, &other}, {131, page}};
    left.guides = {{22, page}};
    const POINT p{128, 20};

    EXPECT_EQ(CPoint(tool.SnapPoint(0, &p)), CPoint(128, 20)) << "flag clear";
    view->SetViewFlags(KVO_VIEW_SNAP_TO_GRID);
    EXPECT_EQ(CPoint(tool.SnapPoint(0, &p)), CPoint(131, 22));
    left.guides.clear();
    top.guides.clear();
    EXPECT_EQ(CPoint(tool.SnapPoint(0, &p)), CPoint(150, 0));
    view->GetCanvas()->SetGridPitch(0);
    EXPECT_EQ(CPoint(tool.SnapPoint(0, &p)), CPoint(128, 20));
}
