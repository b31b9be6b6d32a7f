/*
 * Runs the view's align, flip, stacking, rotate and vertex-delete commands against a live page and
 * compares objects, selection, undo history and enabled states with tables of expected values. The
 * fixture replaces the modal parts: menus return without a choice, message boxes are recorded and
 * answered with OK, and the rotate dialog is filled in by a scripted runner. Table rows share one
 * fixture, so they empty the page and history before building their own objects. Commands put
 * copies in place of the objects they change, so results are read back from the page or the
 * selection. The last tests drive the rotate and custom scale dialogs directly, without a view.
 */
#include "ViewEditFixture.h"

#include "app/qelCustomScaleDialog.h"
#include "app/qelRotateDialog.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoOleObject.h"
#include "platform/image/CDibImage.h"
#include "platform/ui/MessageBox.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <map>

namespace {

constexpr DWORD kFloorPlanKind = 0x400043;

// Gives null when the control is missing or is no line edit. AnswerRotate uses the result
// unchecked inside the runner, while the dialog's own test asserts it first.
QLineEdit* AngleEdit(QDialog* d)
{
    return qobject_cast<QLineEdit*>(GetDlgItem(d, IDC_ROTATE_ANGLE));
}

class ViewArrange : public ViewEditing {
protected:
    // The base set-up comes first because the hooks serve the view it prepares. The presenter
    // returns 0 at once, so a right click in a test neither blocks nor picks a command, and the
    // tests send the command themselves through Run.
    void SetUp() override
    {
        ViewEditing::SetUp();
        qelView::SetMenuPresenter([](QMenu*, QPoint) { return 0u; });
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The runner and the message hook capture this fixture but are held outside it, so they
        // are taken out before the fixture goes away.
        qelView::SetDialogRunner(nullptr);
        SetMessageBoxHook({});
        ViewEditing::TearDown();
    }

public:
    // Every later rotate dialog gets these texts typed in turn, each
    // followed by OK; what is left open after the last is cancelled.
    void AnswerRotate(std::vector<QString> typed)
    {
        // The texts are captured by copy because the runner outlives this call: it stays in place
        // until the next AnswerRotate or TearDown and types the same texts into every dialog
        // opened meanwhile.
        qelView::SetDialogRunner([this, typed](QDialog* d) {
            d->show();
            // Noted before anything is typed, so it is the angle the dialog opened with, and a
            // cancelled dialog leaves an entry too.
            shownAngles.push_back(AngleEdit(d)->text());
            for (const QString& t : typed) {
                AngleEdit(d)->setText(t);
                d->accept();
                // A refused text leaves the dialog visible and the loop goes on to the next one.
                // With "ninety" and "90" the first accept is refused and the second closes the
                // dialog.
                if (!d->isVisible())
                    break;
            }
            // Worked out before reject below, which hides the dialog and changes its result. With
            // no texts the dialog is still visible here, so the answer is IDCANCEL.
            const bool ok = d->result() == QDialog::Accepted && !d->isVisible();
            if (d->isVisible())
                d->reject();
            return ok ? IDOK : IDCANCEL;
        });
    }
    // Pages start over: nothing live, nothing selected, an empty history.
    void Clear()
    {
        // The selection and the remembered vertex handle are dropped while their objects are still
        // on the page, and only then are the children removed. The list of shown angles is not
        // emptied here; a test that reuses it between rows has to clear it itself.
        view->DeselectAll();
        view->ForgetVertexHandle();
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        boxes.clear();
    }
    // The vertex menu of a polygon's or leader's vertex at a page point.
    void OpenVertexMenu(kvoGraphicObject* o, POINT at)
    {
        // The object is put into vertex mode and the view redrawn before the click, so that the
        // click can find the vertex at that point. It leaves behind the handle that
        // ID_VERTEX_DELETE works on, which is why the point must be exactly one of the object's
        // vertices.
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(new StandInTool(view, KVO_TOOL_VERTEX));
        o->SetToolMode(KVO_TOOL_VERTEX);
        view->Redraw();
        view->OnRButtonDown(MK_RBUTTON, Px(at.x, at.y));
    }
    // The width and height are the bitmap's pixels, while rc is its place on the page. The two are
    // independent, so a picture of 4097 x 4097 pixels can sit in a 200 x 200 rectangle.
    kvoImage* AddPicture(int width, int height, const RECT& rc)
    {
        auto* image = new CDibImage;
        image->GetDib()->Create(width, height, 1);
        auto* picture = new kvoImage(doc->GetImagePool(), nullptr, view->GetViewport());
        picture->SetImage(doc->GetImagePool(), image, FALSE);
        picture->SetRect(&rc, view->GetViewport(), 0x311);
        Page()->AddChild(picture);
        return picture;
    }
    // A group of the floor-plan kind holding one rectangle, as the plan
    // object keeps its plan picture.
    kvoGroup* AddFloorPlan(const RECT& rc)
    {
        const RECT empty{0, 0, 0, 0};
        auto* plan = new kvoGroup(&empty, view->GetViewport(), 0x311);
        plan->SetKind(kFloorPlanKind);
        plan->AddChild(new kvoRect(&rc, view->GetViewport(), 0x311));
        Page()->AddChild(plan);
        return plan;
    }
    kvoLineText* AddLeader(std::vector<POINT> pts)
    {
        auto* leader = new kvoLineText;
        leader->SetPoints(pts.data(), int(pts.size()), view->GetViewport(), 0x311);
        Page()->AddChild(leader);
        return leader;
    }
    // Texts of the message boxes shown since the last Clear, filled by the hook set in SetUp.
    std::vector<CString> boxes;
    // One entry for each rotate dialog opened through the runner, so an empty list proves that no
    // dialog came up.
    std::vector<QString> shownAngles;
};

using XY = std::pair<LONG, LONG>;

// Pairs are used because they compare and print in EXPECT_EQ, and their order is the object's own
// point order, so a reversed or shifted outline counts as different.
std::vector<XY> PointsOf(kvoGraphicObject* o)
{
    std::vector<XY> out;
    for (int i = 0; i < o->GetPointCount(); ++i) {
        POINT p;
        o->GetPoint(&p, i);
        out.emplace_back(p.x, p.y);
    }
    return out;
}

// The way back from PointsOf: one table entry can both build a polygon and be compared with it
// afterwards.
std::vector<POINT> ToPoints(const std::vector<XY>& xy)
{
    std::vector<POINT> out;
    for (const auto& [x, y] : xy)
        out.push_back(POINT{x, y});
    return out;
}

using Box4 = std::array<LONG, 4>;

} // namespace

// Any row that needs more than one undo, or whose undo does not restore the saved bytes, fails
// here. The builders take the fixture as an argument and capture nothing, so rows can share them.
TEST_F(ViewArrange, EachArrangementIsOneUndoStepBetweenTheSavedBytesBeforeAndAfter)
{
    using Build = std::function<void(ViewArrange*)>;
    // Two unlocked objects and a locked one, all selected.
    const Build mixed = [](ViewArrange* f) {
        // The two unlocked objects differ in every edge and centre, so each alignment has
        // something to move: tops 100 and 150, rights 300 and 700, bottoms 200 and 400.
        kvoRect* locked = f->AddRect(0, 0, 50, 50, KVO_LOCKED);
        kvoRect* a = f->AddRect(100, 100, 300, 200);
        kvoPolygon* b = f->AddPolygon({{400, 150}, {700, 150}, {400, 400}}, false);
        f->Select({locked, a, b});
    };
    // The middle one of three overlapping rectangles.
    const Build middle = [](ViewArrange* f) {
        f->AddRect(100, 100, 300, 300);
        // Shares 200 to 300 with the rectangle below it and 300 to 400 with the one above, so it
        // can go forward and backward as well as to both ends.
        kvoRect* m = f->AddRect(200, 200, 400, 400);
        f->AddRect(300, 300, 500, 500);
        f->Select({m});
    };
    // Deleting needs a remembered vertex, so this builder also opens the menu on the second
    // corner. Three of the four corners remain afterwards.
    const Build vertex = [](ViewArrange* f) {
        kvoPolygon* p = f->AddPolygon({{500, 500}, {1000, 500}, {1000, 1000}, {500, 1000}}, false);
        f->Select({p});
        f->OpenVertexMenu(p, {1000, 500});
    };
    const struct {
        const char* name;
        UINT id;
        Build build;
    } cases[] = {
        {"align top", ID_ALIGN_TOP, mixed},
        {"align left", ID_ALIGN_LEFT, mixed},
        {"align right", ID_ALIGN_RIGHT, mixed},
        {"align bottom", ID_ALIGN_BOTTOM, mixed},
        {"align centres", ID_ALIGN_HCENTER, mixed},
        {"align middles", ID_ALIGN_VCENTER, mixed},
        {"flip horizontally", ID_FLIP_HORIZONTAL, mixed},
        {"flip vertically", ID_FLIP_VERTICAL, mixed},
        {"bring forward", ID_ORDER_FORWARD, middle},
        {"send backward", ID_ORDER_BACKWARD, middle},
        {"bring to front", ID_ORDER_TOP, middle},
        {"send to back", ID_ORDER_BOTTOM, middle},
        {"rotate by angle", ID_ROTATE_ANGLE, [](ViewArrange* f) {
             f->AddRect(100, 100, 300, 200);
             f->AddPolygon({{400, 150}, {700, 150}, {400, 400}}, false);
             f->Run(ID_EDIT_SELECT_ALL);
         }},
        {"vertex delete", ID_VERTEX_DELETE, vertex},
    };
    // Set once for the whole table; only the rotate row opens a dialog and uses it.
    AnswerRotate({QStringLiteral("90")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        c.build(this);
        ExpectOneUndoStep(c.id);
        EXPECT_TRUE(boxes.empty());
    }
}

// The stacking commands are missing from the list on purpose: a lock does not stop an object from
// going to the front or back, as the enabled-state table shows.
TEST_F(ViewArrange, LockedObjectsAloneChangeAndRecordNothing)
{
    AnswerRotate({QStringLiteral("90")});
    kvoRect* a = AddRect(100, 100, 300, 200, KVO_LOCKED);
    kvoPolygon* b = AddPolygon({{400, 150}, {700, 150}, {400, 400}}, false, KVO_LOCKED);
    Select({a, b});
    // Taken after Select, so anything that selecting may change is on both sides of the
    // comparison.
    const std::vector<BYTE> before = Content();
    for (UINT id : {ID_ALIGN_TOP, ID_ALIGN_LEFT, ID_ALIGN_RIGHT, ID_ALIGN_BOTTOM, ID_ALIGN_HCENTER, ID_ALIGN_VCENTER,
                    ID_FLIP_HORIZONTAL, ID_FLIP_VERTICAL, ID_ROTATE_ANGLE, ID_VERTEX_DELETE}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Enabled(id));
        // Sent although it is disabled: the content and the history must stay as they are even
        // when the command arrives anyway.
        Run(id);
        EXPECT_EQ(Content(), before);
        EXPECT_FALSE(GetCareTaker().CanUndo());
    }
    EXPECT_TRUE(shownAngles.empty()) << "no dialog for a locked selection";
}

TEST_F(ViewArrange, EnabledStatesFollowTheSelection)
{
    // Added first and never selected, so it stays at the very back and sending to the back remains
    // possible for every single object tested.
    AddRect(1000, 700, 1100, 800);
    kvoRect* a = AddRect(100, 100, 300, 200);
    kvoRect* b = AddRect(400, 100, 600, 200);
    kvoRect* locked = AddRect(100, 400, 300, 500, KVO_LOCKED);
    Select({a, b});
    ASSERT_TRUE(Run(ID_GROUP));
    // Grouping puts a new object in place of a and b and selects it, so the group is picked up
    // from the selection.
    kvoGraphicObject* group = Selected().at(0);
    kvoGroup* plan = AddFloorPlan({700, 100, 900, 300});
    const RECT oleRect{1000, 100, 1200, 300};
    auto* ole = new kvoOleObject(&oleRect, 0, view->GetViewport(), doc.get());
    Page()->AddChild(ole);
    kvoImage* picture = AddPicture(40, 30, {1300, 100, 1500, 300});
    auto* balloon = new kvoBalloon(view->GetViewport());
    const RECT body{1600, 100, 1900, 300};
    balloon->SetBody(new kvoRect(&body, view->GetViewport(), 0x311), view->GetViewport(), 0x311);
    Page()->AddChild(balloon);
    kvoRect* c = AddRect(100, 700, 300, 800);
    kvoRect* d = AddRect(400, 700, 600, 800);

    // Columns: the alignments, both flips, forward, backward, front, back,
    // rotate by angle, vertex delete.
    const UINT aligns[] = {ID_ALIGN_TOP, ID_ALIGN_LEFT, ID_ALIGN_RIGHT, ID_ALIGN_BOTTOM, ID_ALIGN_HCENTER, ID_ALIGN_VCENTER};
    // Flip vertically is left out because the loop below requires it to match flip horizontally in
    // every row.
    const UINT others[] = {ID_FLIP_HORIZONTAL, ID_ORDER_FORWARD, ID_ORDER_BACKWARD, ID_ORDER_TOP,
                           ID_ORDER_BOTTOM,    ID_ROTATE_ANGLE,  ID_VERTEX_DELETE};
    // The objects lie apart from each other, so forward and backward are off in every row.
    // Aligning takes two unlocked objects: a locked one and c are too few, but the embedded object
    // and c are enough. Flipping goes on as soon as one object can be flipped, except that an
    // embedded object beside c turns it off. Rotating is off when a locked or unturnable object is
    // among the selected ones.
    const struct {
        const char* name;
        std::vector<kvoGraphicObject*> selection;
        bool align;
        std::array<bool, 7> enabled;  // in the order of others
    } cases[] = {
        {"nothing", {}, false, {false, false, false, false, false, false, false}},
        {"one locked", {locked}, false, {false, false, false, true, true, false, false}},
        {"mixed", {locked, c}, false, {true, false, false, false, false, false, false}},
        {"two unlocked", {c, d}, true, {true, false, false, false, false, true, false}},
        // Groups (plans among them) and embedded objects carry the option
        // bit of objects that are not turned.
        {"a group", {group}, false, {true, false, false, true, true, false, false}},
        {"a floor plan with one child", {plan}, false, {false, false, false, true, true, false, false}},
        {"an embedded object", {ole}, false, {false, false, false, true, true, false, false}},
        {"an embedded object beside a rectangle", {ole, c}, true, {false, false, false, false, false, false, false}},
        {"a picture", {picture}, false, {false, false, false, true, true, true, false}},
        {"a balloon", {balloon}, false, {true, false, false, true, true, false, false}},
        {"the topmost", {d}, false, {true, false, false, false, true, true, false}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Emptied first because the loop below adds objects to the selection one at a time instead
        // of replacing it.
        Select({});
        for (kvoGraphicObject* o : row.selection)
            view->SelectObject(o, FALSE);
        for (UINT id : aligns)
            EXPECT_EQ(Enabled(id) != FALSE, row.align) << id;
        EXPECT_EQ(Enabled(ID_FLIP_VERTICAL), Enabled(ID_FLIP_HORIZONTAL));
        for (size_t i = 0; i < std::size(others); ++i)
            EXPECT_EQ(Enabled(others[i]) != FALSE, row.enabled[i]) << others[i];
    }
}

TEST_F(ViewArrange, AlignmentsMoveTheUnlockedOnesToTheirExtremeOrMeanAndLeaveTheLocked)
{
    // The locked one comes first in the page and is selected: the reference
    // comes from the unlocked objects alone.
    const struct {
        const char* name;
        UINT id;
        // Left, top, right and bottom of the three unlocked rectangles afterwards. Sizes are kept:
        // aligned to the top, b is 250 high and goes from 150..400 to 100..350.
        Box4 a, b, c;
    } cases[] = {
        {"top", ID_ALIGN_TOP, {100, 100, 300, 200}, {400, 100, 700, 350}, {250, 100, 350, 150}},
        {"left", ID_ALIGN_LEFT, {100, 100, 300, 200}, {100, 150, 400, 400}, {100, 500, 200, 550}},
        {"right", ID_ALIGN_RIGHT, {500, 100, 700, 200}, {400, 150, 700, 400}, {600, 500, 700, 550}},
        {"bottom", ID_ALIGN_BOTTOM, {100, 450, 300, 550}, {400, 300, 700, 550}, {250, 500, 350, 550}},
        // centres 200, 550 and 300: 1050 / 3
        {"centres", ID_ALIGN_HCENTER, {250, 100, 450, 200}, {200, 150, 500, 400}, {300, 500, 400, 550}},
        // middles 150, 275 and 525: 950 / 3 truncated to 316
        {"middles", ID_ALIGN_VCENTER, {100, 266, 300, 366}, {400, 191, 700, 441}, {250, 291, 350, 341}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Clear();
        // Far up and left of the others, so if it were counted, the left and top alignments would
        // land on -500 and both means would shift.
        kvoRect* locked = AddRect(-500, -500, -450, -450, KVO_LOCKED);
        kvoRect* a = AddRect(100, 100, 300, 200);
        kvoRect* b = AddRect(400, 150, 700, 400);
        kvoRect* c = AddRect(250, 500, 350, 550);
        Select({locked, a, b, c});
        ASSERT_TRUE(Run(row.id));
        // Read from the page again and not through a, b and c; only the locked one has to be the
        // very same object as before.
        const std::vector<kvoGraphicObject*> live = Live();
        ASSERT_EQ(live.size(), 4u);
        EXPECT_EQ(live[0], locked);
        EXPECT_EQ(Box(live[0]), (Box4{-500, -500, -450, -450}));
        EXPECT_EQ(Box(live[1]), row.a);
        EXPECT_EQ(Box(live[2]), row.b);
        EXPECT_EQ(Box(live[3]), row.c);
        EXPECT_EQ(Selected(), (std::vector<kvoGraphicObject*>{live[0], live[1], live[2], live[3]}));
    }
    // The mean is truncated toward zero on both sides of the origin.
    const struct {
        // 0 and 5 give 2.5 and so 2; -5 and 0 give -2.5 and so -2, where rounding down would give
        // -3. For -7 twice the mean is exact, so nothing may move.
        LONG x1, x2, mean;
    } means[] = {{0, 5, 2}, {-5, 0, -2}, {-7, -7, -7}};
    for (const auto& m : means) {
        SCOPED_TRACE(testing::Message() << m.x1 << " and " << m.x2);
        Clear();
        // Both widths are even, so the centres fall exactly on x1 and x2 and the truncation under
        // test is that of the mean alone.
        AddRect(m.x1 - 100, 0, m.x1 + 100, 50);
        AddRect(m.x2 - 50, 100, m.x2 + 50, 150);
        ASSERT_TRUE(Run(ID_EDIT_SELECT_ALL));
        ASSERT_TRUE(Run(ID_ALIGN_HCENTER));
        for (kvoGraphicObject* o : Live()) {
            POINT centre;
            o->GetCenter(&centre);
            EXPECT_EQ(centre.x, m.mean);
        }
    }
}

TEST_F(ViewArrange, FlipsMirrorInPlaceAndPassOverPicturesPlansAndLockedOnes)
{
    // The triangle spans 100 to 400 across and 100 to 300 down, so a horizontal flip turns x into
    // 500 - x and a vertical one y into 400 - y. The points keep their order: {100, 100} becomes
    // {400, 100} and stays first.
    const struct {
        UINT id;
        std::vector<XY> flipped;
    } cases[] = {
        {ID_FLIP_HORIZONTAL, {{400, 100}, {100, 100}, {400, 300}}},
        {ID_FLIP_VERTICAL, {{100, 300}, {400, 300}, {100, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Clear();
        const std::vector<XY> corner{{100, 100}, {400, 100}, {100, 300}};
        AddPolygon(ToPoints(corner), false);
        AddPolygon(ToPoints(corner), false, KVO_LOCKED);
        AddPicture(40, 30, {500, 100, 700, 300});
        AddFloorPlan({800, 100, 1000, 300});
        // Kept to tell copies from originals: the locked polygon, the picture and the plan must
        // still be the same objects after the flip, not equal copies.
        const std::vector<kvoGraphicObject*> was = Live();
        for (kvoGraphicObject* o : was)
            view->SelectObject(o, FALSE);
        const Box4 pictureBox = Box(was[2]);
        ASSERT_TRUE(Run(c.id));
        const std::vector<kvoGraphicObject*> live = Live();
        ASSERT_EQ(live.size(), 4u);
        EXPECT_EQ(PointsOf(live[0]), c.flipped) << "mirrored, keeping its left and top";
        EXPECT_EQ(live[1], was[1]);
        EXPECT_EQ(PointsOf(live[1]), corner);
        EXPECT_EQ(live[2], was[2]) << "pictures are never mirrored";
        EXPECT_EQ(Box(live[2]), pictureBox);
        EXPECT_EQ(live[3], was[3]);
    }
}

// Moving by one step looks only at overlapping objects. Going forward from the bottom, the first
// rectangle passes the far one, which it does not touch, stops just above the near one and stays
// below the last: 1, 2, 4, 3.
TEST_F(ViewArrange, StackingOrderMovesPastTheFirstOverlappingObjectOrToAnEnd)
{
    const struct {
        const char* name;
        UINT id;
        int selected;  // index into s, far, near, over
        std::vector<int> order;  // the page afterwards; 4 is the moved clone
    } cases[] = {
        {"forward stops above the first overlapping one", ID_ORDER_FORWARD, 0, {1, 2, 4, 3}},
        {"backward stops below the first overlapping one", ID_ORDER_BACKWARD, 3, {0, 1, 4, 2}},
        {"front", ID_ORDER_TOP, 0, {1, 2, 3, 4}},
        {"back", ID_ORDER_BOTTOM, 3, {4, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // The calls in a braced list run from left to right, so an object's index here is also its
        // place on the page, which the order column relies on.
        std::vector<kvoGraphicObject*> objects{
            AddRect(100, 100, 300, 300),
            AddRect(1000, 1000, 1100, 1100),  // touches nothing
            AddRect(200, 200, 400, 400),
            AddRect(250, 250, 450, 450),
        };
        Select({objects[size_t(c.selected)]});
        ASSERT_TRUE(Run(c.id));
        const std::vector<kvoGraphicObject*> live = Live();
        ASSERT_EQ(live.size(), 4u);
        ASSERT_EQ(Selected().size(), 1u);
        // The command leaves its clone selected, and it gets index 4. The original is no longer
        // live, so its own index does not appear in the row's order.
        objects.push_back(Selected()[0]);
        std::vector<kvoGraphicObject*> expected;
        for (int i : c.order)
            expected.push_back(objects[size_t(i)]);
        EXPECT_EQ(live, expected);
        EXPECT_EQ(Box(objects[4]), Box(objects[size_t(c.selected)]));
    }
    // An object nothing overlaps has nowhere to go but the ends.
    Clear();
    // At the bottom of three rectangles that do not overlap. The one selected first is in the
    // middle, so both ends are open to it while single steps are not.
    kvoRect* alone = AddRect(1000, 1000, 1100, 1100);
    kvoRect* other = AddRect(100, 100, 200, 200);
    AddRect(300, 300, 400, 400);
    Select({other});
    EXPECT_FALSE(Enabled(ID_ORDER_FORWARD));
    EXPECT_FALSE(Enabled(ID_ORDER_BACKWARD));
    EXPECT_TRUE(Enabled(ID_ORDER_TOP));
    EXPECT_TRUE(Enabled(ID_ORDER_BOTTOM));
    // With every other object gone, nothing moves at all.
    for (kvoGraphicObject* o : Live())
        if (o != alone)
            o->SetFlags(o->GetFlags() & ~KVO_LIVE);
    // The others are still children of the page and have only lost KVO_LIVE, so this shows that
    // the commands go by live objects and not by the number of children.
    Select({alone});
    for (UINT id : {ID_ORDER_FORWARD, ID_ORDER_BACKWARD, ID_ORDER_TOP, ID_ORDER_BOTTOM})
        EXPECT_FALSE(Enabled(id)) << id;
}

// Bringing to the front works through a clone, so the lock and the selection have to be carried
// over to it, while undo has to bring back the original object and its place below the other.
TEST_F(ViewArrange, ALockedObjectBroughtToFrontStaysLockedAndComesBackLockedOnUndo)
{
    kvoRect* locked = AddRect(100, 100, 300, 300, KVO_LOCKED);
    kvoRect* above = AddRect(200, 200, 400, 400);
    Select({locked});
    ASSERT_TRUE(Run(ID_ORDER_TOP));
    std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0], above);
    EXPECT_TRUE(live[1]->HasFlags(KVO_LOCKED | KVO_SELECTED));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Live(), (std::vector<kvoGraphicObject*>{locked, above}));
    EXPECT_TRUE(locked->HasFlags(KVO_LOCKED)) << "the old object comes back as it was";
    EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{locked});
}

TEST_F(ViewArrange, RotateByAngleTurnsByTheTypedAngleCounterClockwise)
{
    // The stored angle runs the other way from the typed one: 90 is kept as 360 - 90 = 270 and -30
    // as 30. Spaces around the number and a plus sign are accepted; fractions, words, an empty
    // field and a number too large for 32 bits are refused.
    const struct {
        std::vector<QString> typed;
        bool done;
        int angle;  // the first rectangle's angle afterwards (it starts at 0)
        bool refused;  // a refusal was shown on the way
    } cases[] = {
        {{"90"}, true, 270, false},
        {{" -30 "}, true, 30, false},
        {{"+45"}, true, 315, false},
        {{"0"}, true, 0, false},
        {{"12.5"}, false, 0, true},
        {{"abc"}, false, 0, true},
        {{""}, false, 0, true},
        {{"99999999999"}, false, 0, true},
        {{"ninety", "90"}, true, 270, true},
        {{}, false, 0, false},  // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.empty() ? QStringLiteral("(cancel)").toStdString() : c.typed.back().toStdString());
        Clear();
        // Clear does not empty this list, and each row expects exactly one entry.
        shownAngles.clear();
        kvoRect* a = AddRect(100, 100, 300, 200);
        kvoRect* locked = AddRect(500, 100, 700, 200, KVO_LOCKED);
        Select({a});
        AnswerRotate(c.typed);
        // The command counts as handled even when the dialog is cancelled or the text refused;
        // whether anything was done shows in the history below.
        ASSERT_TRUE(Run(ID_ROTATE_ANGLE));
        EXPECT_EQ(shownAngles, std::vector<QString>{QStringLiteral("0")});
        EXPECT_EQ(GetCareTaker().CanUndo() != FALSE, c.done);
        ASSERT_EQ(Selected().size(), 1u);
        EXPECT_EQ(int(Selected()[0]->GetRotationAngle()), c.angle);
        // An accepted 0 also replaces the object and records a step, although its angle stays the
        // same.
        EXPECT_EQ(Selected()[0] == a, !c.done);
        EXPECT_EQ(boxes.empty(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(boxes[0], "整数を入力してください。"_sj);
        }
        EXPECT_EQ(locked->GetRotationAngle(), 0.0);
    }
}

// The first turn by -30 leaves 30, and typing 90 then adds 270, which makes 300. One long side
// does not get a picture refused: 4097 x 16 pixels is turned to 270, while 4097 x 4097, or
// 16,785,409 pixels, is left at 0 with one message.
TEST_F(ViewArrange, RotateAddsToTheAngleAndLeavesTooLargePicturesAloneInTheSameStep)
{
    kvoRect* turned = AddRect(100, 100, 300, 200);
    AnswerRotate({QStringLiteral("-30")});
    Select({turned});
    ASSERT_TRUE(Run(ID_ROTATE_ANGLE));
    ASSERT_EQ(int(Selected().at(0)->GetRotationAngle()), 30);
    AnswerRotate({QStringLiteral("90")});
    kvoImage* huge = AddPicture(4097, 4097, {500, 100, 700, 300});
    kvoImage* wide = AddPicture(4097, 16, {800, 100, 1000, 300});
    // The first rotation replaced the rectangle, so its successor is taken from the selection; the
    // pointer in turned no longer stands for the object on the page.
    Select({Selected().at(0), huge, wide});
    // Read just before the second rotation, so the one step counted covers both turned objects and
    // the picture that was passed over.
    const int step = GetCareTaker().GetCurrentStep();
    ASSERT_TRUE(Run(ID_ROTATE_ANGLE));
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), step + 1);
    EXPECT_EQ(boxes, std::vector<CString>{"画像サイズが大きいため回転に失敗しました。"_sj});
    const std::vector<kvoGraphicObject*> now = Selected();
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(int(now[0]->GetRotationAngle()), 300);
    EXPECT_EQ(int(now[1]->GetRotationAngle()), 0);
    EXPECT_EQ(int(now[2]->GetRotationAngle()), 270);
}

// A triangle that loses a corner has only two points left, so it becomes an open line without fill
// and its line ends are reset to 0. A square keeps three points and stays closed, with its fill
// and line ends unchanged.
TEST_F(ViewArrange, VertexDeleteLeavesAPlainOpenLineOfTwoPoints)
{
    const struct {
        const char* name;
        std::vector<XY> points;
        POINT vertex;
        std::vector<XY> left;
        bool line;  // became an open line without fill
    } cases[] = {
        {"triangle", {{500, 500}, {1000, 500}, {750, 1000}}, {1000, 500}, {{500, 500}, {750, 1000}}, true},
        {"square", {{500, 500}, {1000, 500}, {1000, 1000}, {500, 1000}}, {500, 500},
         {{1000, 500}, {1000, 1000}, {500, 1000}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        kvoPolygon* p = AddPolygon(ToPoints(c.points), false);
        // Two different values other than 0, so that a reset, a swap or a lost line end would
        // show.
        p->GetFirstLineEnd()->nId = 3;
        p->GetLastLineEnd()->nId = 4;
        Select({p});
        OpenVertexMenu(p, c.vertex);
        // Cleared after the polygon and the menu are set up, so that only the deletion can set it
        // again.
        doc->SetModifiedFlag(FALSE);
        ASSERT_TRUE(Enabled(ID_VERTEX_DELETE));
        ASSERT_TRUE(Run(ID_VERTEX_DELETE));
        EXPECT_TRUE(doc->IsModified());
        EXPECT_FALSE(Enabled(ID_VERTEX_DELETE)) << "the handle is forgotten";
        ASSERT_EQ(Live().size(), 1u);
        auto* q = static_cast<kvoPolygon*>(Live()[0]);
        EXPECT_EQ(PointsOf(q), c.left);
        EXPECT_EQ(q->GetVertexHandleCount(), int(c.left.size()));
        EXPECT_EQ(q->HasFlags(KVO_OPEN), c.line);
        EXPECT_EQ(q->GetFillDraw() == nullptr, c.line);
        EXPECT_EQ(q->GetFirstLineEnd()->nId, c.line ? 0 : 3);
        EXPECT_EQ(q->GetLastLineEnd()->nId, c.line ? 0 : 4);
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_EQ(Live(), std::vector<kvoGraphicObject*>{p});
        // The points were taken from a copy, so the object that undo brings back still has its
        // full outline.
        EXPECT_EQ(PointsOf(p), c.points);
    }
}

TEST_F(ViewArrange, VertexDeleteOnALeaderTakesTheLinePointAndItsHandle)
{
    kvoLineText* leader = AddLeader({{500, 500}, {1000, 800}, {1500, 800}});
    Select({leader});
    OpenVertexMenu(leader, {1000, 800});
    ASSERT_TRUE(Enabled(ID_VERTEX_DELETE));
    ASSERT_TRUE(Run(ID_VERTEX_DELETE));
    ASSERT_EQ(Live().size(), 1u);
    auto* copy = static_cast<kvoLineText*>(Live()[0]);
    ASSERT_NE(copy, leader);
    EXPECT_EQ(PointsOf(copy->GetLine()), (std::vector<XY>{{500, 500}, {1500, 800}}));
    EXPECT_EQ(copy->GetVertexHandleCount(), 2);
    POINT h;
    // The handle at index 1 must now sit on what was the third point, which shows that the middle
    // handle went and not merely the last one.
    copy->GetVertexHandle(1)->GetCenter(&h);
    EXPECT_EQ(XY(h.x, h.y), XY(1500, 800));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Live(), std::vector<kvoGraphicObject*>{leader});
    EXPECT_EQ(leader->GetLine()->GetPointCount(), 3);
}

TEST_F(ViewArrange, TheContextMenusOfferTheArrangementsTheSelectionAllows)
{
    // The entries' enabled states as the menu is shown, by command id.
    std::map<UINT, bool> shown;
    QString menuName;
    // Takes the place of the presenter from SetUp and also returns 0, so the menus are only read
    // and no command is run from them.
    qelView::SetMenuPresenter([&](QMenu* menu, QPoint) {
        menuName = menu->objectName();
        // Goes down into submenus, which is why it needs a name it can call itself by. Entries
        // whose data gives 0, such as separators, carry no command id and are left out.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions())
                if (a->menu())
                    walk(a->menu());
                else if (a->data().toUInt())
                    shown[a->data().toUInt()] = a->isEnabled();
        };
        walk(menu);
        return 0u;
    });
    host.route = &route;
    kvoRect* a = AddRect(100, 100, 300, 300);
    kvoRect* b = AddRect(200, 200, 400, 400);
    Select({a, b});
    // The point lies in the overlap of both rectangles, from 200 to 300, and with both selected
    // the menu for several objects comes up.
    view->OnRButtonDown(MK_RBUTTON, Px(250, 250));
    EXPECT_EQ(menuName, QStringLiteral("1039"));
    for (UINT id : {ID_ALIGN_TOP, ID_ALIGN_LEFT, ID_ALIGN_RIGHT, ID_ALIGN_BOTTOM, ID_ALIGN_HCENTER, ID_ALIGN_VCENTER,
                    ID_FLIP_HORIZONTAL, ID_FLIP_VERTICAL, ID_ROTATE_ANGLE}) {
        ASSERT_TRUE(shown.count(id)) << id;
        EXPECT_TRUE(shown[id]) << id;
    }
    // Without this the ids of the first menu would still be there and could satisfy the checks on
    // the second.
    shown.clear();
    Select({a});
    view->OnRButtonDown(MK_RBUTTON, Px(150, 150));
    EXPECT_EQ(menuName, QStringLiteral("1270"));
    // The first rectangle is at the bottom and overlaps the one above, so it can go forward or to
    // the front but not backward or to the back.
    const std::pair<UINT, bool> orders[] = {
        {ID_ORDER_FORWARD, true}, {ID_ORDER_TOP, true}, {ID_ORDER_BACKWARD, false}, {ID_ORDER_BOTTOM, false}};
    for (const auto& [id, enabled] : orders) {
        ASSERT_TRUE(shown.count(id)) << id;
        EXPECT_EQ(shown[id], enabled) << id;
    }
    host.route = nullptr;
}

// The results match (360 - angle) % 360, with the remainder keeping its sign: 1000 gives -640 and
// so -280. For -2147483648 the difference is 2147484008, which does not fit in 32 bits, yet the
// kept angle must be 128. The opening angle is not added to the typed one.
TEST(RotateDialog, ShowsTheTurnedAngleAndKeepsTheTypedOneTurnedBack)
{
    const struct {
        int opening;
        const char* shown;
        const char* typed;
        int kept;
    } cases[] = {
        {0, "0", "90", 270}, {270, "90", "270", 90}, {30, "330", "-90", 90}, {0, "0", "1000", -280},
        {0, "0", "-2147483648", 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        qelRotateDialog d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("回転(角度指定)"));
        // Set before show, because the field has to hold the turned angle as soon as the dialog is
        // up.
        d.m_nAngle = c.opening;
        d.show();
        ASSERT_TRUE(AngleEdit(&d));
        EXPECT_EQ(AngleEdit(&d)->text(), QString::fromUtf8(c.shown));
        AngleEdit(&d)->setText(QString::fromUtf8(c.typed));
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.m_nAngle, c.kept);
    }
}

TEST(Screens, RotateDialog)
{
    const char* dir = std::getenv("BRINKELT_SHOT_DIR");
    // Without a folder for the picture the test is skipped, so ordinary runs write no files.
    if (!dir)
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    qelRotateDialog d;
    d.m_nAngle = 270;
    d.show();
    // Lets the event loop run so that the dialog is laid out and painted before it is grabbed.
    QTest::qWait(200);
    EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(dir) + "/rotate-dialog.png"));
}

TEST(CustomScaleDialog, TakesDenominatorsFrom10To10000AndDropsSeparatorsAsTheyAreTyped)
{
    // The limits themselves are accepted, and 9 and 10001 just outside them are not. 4294967306 is
    // 2^32 + 10, so cutting it to 32 bits would turn it into an acceptable 10.
    const struct {
        const char* typed;
        const char* shown;  // the field after typing
        bool accepted;
        int kept;
    } cases[] = {
        {"1,000", "1000", true, 1000},
        {"10", "10", true, 10},
        {"10000", "10000", true, 10000},
        {"1,0,0,0,0", "10000", true, 10000},
        {"250abc", "250abc", true, 250},  // read as far as it is a number
        {"9", "9", false, 300},
        {"10001", "10001", false, 300},
        {"abc", "abc", false, 300},
        {"4294967306", "4294967306", false, 300},  // would wrap round to 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        qelCustomScaleDialog d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("間取り図の縮尺変更"));
        // Within the range but equal to none of the accepted values, so an unchanged 300 shows
        // that a refused text was not stored.
        d.m_nScale = 300;
        d.show();
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(&d, IDC_SCALE_EDIT));
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), QStringLiteral("300"));
        EXPECT_TRUE(GetDlgItem(&d, IDC_SCALE_SPIN));
        // The field opens with 300 in it, and the typed keys would otherwise be added to that. The
        // text is typed key by key because separators are dropped during typing.
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
        std::vector<CString> boxes;
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            boxes.push_back(call.text);
            return IDOK;
        });
        d.accept();
        // The hook refers to the local list of this row, so it has to go before the list does.
        SetMessageBoxHook({});
        EXPECT_EQ(d.isVisible(), !c.accepted) << "a refused value keeps the dialog open";
        EXPECT_EQ(d.m_nScale, c.kept);
        if (c.accepted) {
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(boxes, std::vector<CString>{"間取り図の縮尺は1/10～1/10000の範囲で入力してください。"_sj});
        }
    }
}

// A step that would leave the range stops at its limit: 9995 goes to 10000 instead of 10005, and
// 15 goes down to 10 instead of 5. A separator in the text is read over and not written back, so
// 1,500 becomes 1510.
TEST(CustomScaleDialog, TheUpDownControlStepsBy10WithinTheRange)
{
    const struct {
        const char* from;
        int direction;
        const char* to;
    } cases[] = {
        {"100", 1, "110"}, {"100", -1, "90"}, {"9995", 1, "10000"}, {"10000", 1, "10000"}, {"15", -1, "10"},
        {"10", -1, "10"},  {"1,500", 1, "1510"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.direction);
        qelCustomScaleDialog d;
        d.show();
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(&d, IDC_SCALE_EDIT));
        edit->setText(QString::fromUtf8(c.from));
        d.Step(c.direction);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.to));
    }
}

TEST(Screens, CustomScaleDialog)
{
    const char* dir = std::getenv("BRINKELT_SHOT_DIR");
    // Skipped like the rotate dialog's picture unless a folder is named; saving fails the test if
    // the file cannot be written there.
    if (!dir)
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    qelCustomScaleDialog d;
    d.m_nScale = 100;
    d.show();
    QTest::qWait(200);
    EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(dir) + "/custom-scale-dialog.png"));
}
