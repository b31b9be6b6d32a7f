// Floor plans in the editing view: grouping objects into a plan, ungrouping
// them out of it, and the plan's scale changed through its dialog, each as
// one undo step.

#include "ViewEditFixture.h"

#include "FloorPlanFixture.h"
#include "app/qelCustomScaleDialog.h"
#include "drawing/model/qelQVTObject.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"

#include <cmath>
#include <cstdlib>

namespace {

// Adds to the editing fixture the palette services, a record of message texts and a scripted scale
// dialog. The hooks capture this fixture and the services are passed by address, so all of them
// have to be unset before the object is destroyed.
class ViewFloorPlan : public ViewEditing {
protected:
    void SetUp() override
    {
        ViewEditing::SetUp();
        SetPaletteServices(&services);
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(call.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Cleared even when a test never set a runner. The base fixture is torn down last,
        // mirroring SetUp, where it comes first.
        qelView::SetDialogRunner(nullptr);
        SetMessageBoxHook({});
        SetPaletteServices(nullptr);
        ViewEditing::TearDown();
    }

public:
    // A 12000 x 9000 mm plan at 1/100 (1200 x 900) with its top-left at (x, y).
    qelQVTObject* AddPlan(int x, int y, DWORD extra = 0)
    {
        // Repeated calls rewrite the same file with the same bytes, so two plans in one test
        // differ only in position. At 1/100, 12000 mm becomes 120 mm on paper, which is 1200 units
        // of a tenth of a millimetre.
        const std::string path = std::string(std::getenv("BRINKELT_ROOT")) + "/rooms.qvt";
        floorplan::WriteBytes(path, floorplan::QvtBytes(12000, 9000));
        qelQVTObject* plan = qelQVTObject::CreateFromFile(path.c_str(), view->GetViewport(), doc->GetImagePool(), 100);
        EXPECT_TRUE(plan);
        SIZE move{x, y};
        plan->MoveBy(&move);
        plan->SetFlags(plan->GetFlags() | extra);
        Page()->AddChild(plan);
        return plan;
    }
    // Every later scale dialog answers with n and OK; what it showed is kept.
    void AnswerScale(int n)
    {
        // Both this and n are captured for use after the function has returned. The dialog's own
        // value is stored before n overwrites it, so a test can check which scale was offered.
        // Another kind of dialog is cancelled and leaves no entry.
        qelView::SetDialogRunner([this, n](QDialog* d) {
            auto* dialog = dynamic_cast<qelCustomScaleDialog*>(d);
            if (!dialog)
                return IDCANCEL;
            shownScales.push_back(dialog->m_nScale);
            dialog->m_nScale = n;
            return IDOK;
        });
    }

    qelFloorPlanServices services;
    std::vector<CString> messages;
    std::vector<int> shownScales;
};

int Denominator(const qelQVTObject* plan)
{
    // Rounded because the reciprocal of a stored scale such as 0.01 may fall slightly off 100, and
    // plain truncation could then give 99.
    return int(std::lround(1.0 / plan->GetScale()));
}

} // namespace

// Grouping with a plan makes no plain group: the result is again a floor plan, with the rectangle
// as child 0 and the picture moved up to index 1. Ungrouping releases the rectangle and keeps the
// plan, whose picture returns to index 0.
TEST_F(ViewFloorPlan, GroupedWithAPlanTheOthersBecomeItsChildrenAndUngroupGivesThemBack)
{
    kvoRect* below = AddRect(2000, 2000, 2100, 2100);
    kvoRect* text = AddRect(100, 100, 400, 300);
    qelQVTObject* plan = AddPlan(200, 200);
    Select({text, plan});
    ExpectOneUndoStep(ID_GROUP);
    std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0], below);
    qelQVTObject* grouped = AsFloorPlan(live[1]);
    ASSERT_TRUE(grouped);
    EXPECT_EQ(grouped->GetKind(), 0x400043u);
    ASSERT_EQ(grouped->GetChildCount(), 2);
    EXPECT_EQ(grouped->GetChild(0)->GetKind(), KVO_KIND_RECT) << "in the order they were selected";
    EXPECT_EQ(grouped->GetPictureIndex(), 1);
    EXPECT_EQ(grouped->GetPicture()->GetKind(), 0x103u);
    EXPECT_EQ(Denominator(grouped), 100);
    EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{grouped});
    // The union of the rectangle (100, 100, 400, 300) and the plan (200, 200, 1400, 1100).
    EXPECT_EQ(Box(grouped), (std::array<LONG, 4>{100, 100, 1400, 1100}));

    ASSERT_TRUE(Enabled(ID_UNGROUP));
    // Empties the history so that the ungrouping is measured on its own, without the grouping
    // before it.
    GetCareTaker().Initialize(nullptr, nullptr, nullptr);
    ExpectOneUndoStep(ID_UNGROUP);
    live = Live();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0], below);
    EXPECT_EQ(live[1]->GetKind(), KVO_KIND_RECT);
    EXPECT_EQ(Box(live[1]), Box(text));
    qelQVTObject* kept = AsFloorPlan(live[2]);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetChildCount(), 1);
    EXPECT_EQ(kept->GetPictureIndex(), 0);
    EXPECT_EQ(Box(kept), (std::array<LONG, 4>{200, 200, 1400, 1100}));
    EXPECT_EQ(Denominator(kept), 100);
    // A plan holding only its picture has nothing to release.
    Select({kept});
    EXPECT_FALSE(Enabled(ID_UNGROUP));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ViewFloorPlan, TwoPlansAreNotGroupedAndALockedOneTakesNoPart)
{
    qelQVTObject* a = AddPlan(0, 0);
    qelQVTObject* b = AddPlan(1500, 0);
    kvoRect* r = AddRect(100, 1500, 400, 1700);
    Select({a, b, r});
    const std::vector<BYTE> before = Content();
    // The command counts as run even though it refuses. The refusal shows in the single message,
    // the unchanged bytes and the empty history.
    ASSERT_TRUE(Run(ID_GROUP));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "複数の間取りをグループ化することはできません。"_sj);
    EXPECT_EQ(Content(), before);
    EXPECT_FALSE(GetCareTaker().CanUndo());

    // Locked, the plan stays as it is and the others make a plain group.
    b->SetFlags(b->GetFlags() | KVO_LOCKED);
    // Hides the first plan so that the locked one is the only plan left in play. If it still
    // counted, r and s would end up inside a floor plan and the kind below would not be a plain
    // group.
    a->SetFlags(a->GetFlags() & ~KVO_LIVE);
    kvoRect* s = AddRect(500, 1500, 700, 1700);
    Select({b, r, s});
    ASSERT_TRUE(Run(ID_GROUP));
    EXPECT_EQ(Selected().at(0)->GetKind(), KVO_KIND_GROUP);
    EXPECT_TRUE(b->HasFlags(KVO_LIVE));
}

// First checks when the command is offered, then rescales with two plans selected, and last
// cancels the dialog. The plan added later lies higher on the page and is the one to change.
TEST_F(ViewFloorPlan, TheScaleCommandRescalesTheUpperPlanAboutItsCentre)
{
    kvoRect* r = AddRect(100, 100, 300, 300);
    qelQVTObject* lower = AddPlan(0, 1000);
    qelQVTObject* plan = AddPlan(400, 400);
    struct Row {
        const char* what;
        std::vector<kvoGraphicObject*> selection;
        bool enabled;
    };
    Select({});
    const Row rows[] = {
        {"nothing", {}, false},
        {"a rectangle", {r}, false},
        {"a plan", {plan}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        view->DeselectAll();
        for (kvoGraphicObject* o : row.selection)
            view->SelectObject(o, FALSE);
        EXPECT_EQ(Enabled(ID_PLAN_SCALE) != FALSE, row.enabled);
    }
    plan->SetFlags(plan->GetFlags() | KVO_LOCKED);
    Select({plan});
    EXPECT_FALSE(Enabled(ID_PLAN_SCALE)) << "a locked plan alone";
    Select({plan, r});
    EXPECT_TRUE(Enabled(ID_PLAN_SCALE)) << "a locked plan beside something unlocked";
    plan->SetFlags(plan->GetFlags() & ~KVO_LOCKED);

    Select({lower, plan});
    AnswerScale(50);
    POINT centre;
    // Read before the command runs, since the plan is looked up afresh afterwards. Here it is (400
    // + 600, 400 + 450), or (1000, 850).
    plan->GetCenter(&centre);
    ExpectOneUndoStep(ID_PLAN_SCALE);
    // A single entry means the dialog opened once for the two selected plans, showing the current
    // 1/100.
    EXPECT_EQ(shownScales, std::vector<int>{100});
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[1], lower) << "only the upper plan changes";
    qelQVTObject* scaled = AsFloorPlan(live[2]);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(Denominator(scaled), 50);
    const std::array<LONG, 4> box = Box(scaled);
    // 12000 mm at 1/50 is 240 mm, or 2400 units, against 1200 before; the height goes from 900 to
    // 1800 in the same way.
    EXPECT_EQ(box[2] - box[0], 2400) << "twice as wide";
    EXPECT_EQ(box[3] - box[1], 1800);
    POINT now;
    scaled->GetCenter(&now);
    // One unit of tolerance leaves room for rounding when the box is laid out around the centre.
    EXPECT_NEAR(now.x, centre.x, 1);
    EXPECT_NEAR(now.y, centre.y, 1);

    // Cancelled, nothing happens.
    qelView::SetDialogRunner([](QDialog*) { return IDCANCEL; });
    Select({scaled});
    const std::vector<BYTE> before = Content();
    ASSERT_TRUE(Run(ID_PLAN_SCALE));
    EXPECT_EQ(Content(), before);
}
