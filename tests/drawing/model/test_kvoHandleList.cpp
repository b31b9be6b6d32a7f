/*
 * Checks that a handle list which puts off making its handles cannot be told from handles made at
 * once. A scenario runs twice, on eagerly made handles and on a deferred list, and the two are
 * compared first through the list's own getters and then, once GetAt has asked for the handles, by
 * a text description of each. Further tests cover copying an unmade list, inserting into one, and
 * shapes that put off their handles. Order matters: what is expected of an unmade list has to be
 * checked before the first GetAt.
 */
#include "ModelTestDoubles.h"

#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoHandleList.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoViewport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a handle shows to its users: centre, hit square, flags, kind, owner.
std::string Describe(kvoHandle* h)
{
    // A null handle becomes a text of its own, so a missing handle shows up as a failed comparison
    // instead of being dereferenced below.
    if (!h)
        return "null";
    RECT b;
    h->GetGeometry()->GetBoundRect(&b);
    const POINT& p = h->GetPosition();
    return "at " + std::to_string(p.x) + "," + std::to_string(p.y) + " square " + std::to_string(b.left) + "," +
           std::to_string(b.top) + "," + std::to_string(b.right) + "," + std::to_string(b.bottom) + " flags " +
           std::to_string(h->GetFlags()) + " kind " + std::to_string(h->GetKind()) + " parent " +
           std::to_string(h->GetParent() != nullptr) + " viewport " + std::to_string(h->GetOwnerViewport() != nullptr);
}

// A handle list made at once, to hold the deferred one against.
struct Eager {
    std::vector<std::unique_ptr<kvoHandle>> handles;
    void Make(const std::vector<POINT>& at, kvoViewport* vp, kvoGraphicObject* parent, DWORD bits)
    {
        for (const POINT& p : at) {
            handles.push_back(std::make_unique<kvoHandle>());
            // Takes the same points, viewport, parent and bits that the tests pass to Defer, so
            // any difference found later comes from the deferral or the steps.
            handles.back()->Create(&p, vp, parent, bits);
        }
    }
};

// One step, done once on each handle of the eager list and once on the
// deferred list through its own operation.
struct Step {
    // Both halves must describe the same change. A step that differs between them would fail the
    // comparison although the list is right.
    std::function<void(Eager&)> eager;
    std::function<void(kvoHandleList&)> deferred;
};

Step MoveTo(int i, POINT p)
{
    // The lambdas capture by value because they run long after this function has returned; &p is
    // the address of the copy inside the lambda.
    return {[=](Eager& e) { e.handles[size_t(i)]->MoveTo(&p, 1); },
            [=](kvoHandleList& l) { l.MoveHandleTo(i, &p); }};
}

Step MoveAll(SIZE d)
{
    return {[=](Eager& e) {
                for (auto& h : e.handles)
                    h->MoveBy(&d);
            },
            [=](kvoHandleList& l) { l.MoveAllBy(&d); }};
}

Step FlagAt(int i, DWORD bits, bool on)
{
    // The eager side reads the flags, changes the given bits and writes the whole word back, so
    // bits outside the mask keep their value on both sides.
    return {[=](Eager& e) {
                kvoHandle* h = e.handles[size_t(i)].get();
                h->SetFlags(on ? h->GetFlags() | bits : h->GetFlags() & ~bits);
            },
            [=](kvoHandleList& l) { l.SetFlagBitsAt(i, bits, on); }};
}

Step FlagAll(DWORD bits, bool on)
{
    return {[=](Eager& e) {
                for (auto& h : e.handles)
                    h->SetFlags(on ? h->GetFlags() | bits : h->GetFlags() & ~bits);
            },
            [=](kvoHandleList& l) { l.SetFlagBits(bits, on); }};
}

class HandleListTest : public testing::Test {
protected:
    void SetUp() override
    {
        vp.m_pageCx = 2100;
        vp.m_pageCy = 2970;
        vp.m_zoom = 100.0;
    }
    // The viewport is built with a pointer to the window, so the window is declared first: it is
    // then constructed before the viewport and destroyed after it.
    RecordingWindow window{800, 600};
    kvoViewport vp{&window};
    kvoRect parent;
};

TEST_F(HandleListTest, DeferredHandlesComeOutAsIfMadeAtOnceAndStepped)
{
    const std::vector<POINT> at = {{100, 100}, {100, 400}, {500, 400}, {500, 100}};
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The order of steps within a case counts. In "flags", every handle is hidden, handle 2 is
    // shown again and then every handle is disabled, so a list that merged the steps without
    // regard to order would get handle 2 wrong.
    const std::vector<Case> cases = {
        {"untouched", {}},
        {"moved one", {MoveTo(2, {900, 50})}},
        {"moved twice", {MoveTo(1, {0, 0}), MoveTo(1, {-300, 2000})}},
        {"moved all", {MoveAll({35, -12})}},
        {"moved one, then all", {MoveTo(0, {7, 7}), MoveAll({-5, 90})}},
        {"flags", {FlagAll(KVO_VISIBLE, false), FlagAt(2, KVO_VISIBLE, true), FlagAll(KVO_HANDLE_DISABLED, true)}},
        {"flags set then cleared", {FlagAt(3, KVO_HANDLE_DISABLED, true), FlagAt(3, KVO_HANDLE_DISABLED, false)}},
        // Moves that saturate: the square is worked out where the clamped
        // move left the centre, the centre is the target itself.
        {"clamped moves", {MoveAll({INT_MAX, 1}), MoveTo(0, {INT_MIN + 5000, 0}), MoveTo(3, {0, INT_MIN + 5000})}},
    };
    for (const Case& c : cases) {
        // Both sides start anew for each case, so no move or flag carries over into the next one.
        Eager eager;
        eager.Make(at, &vp, &parent, KVO_FRAME_HANDLE);
        kvoHandleList list;
        list.Defer(at.data(), int(at.size()), &vp, &parent, KVO_FRAME_HANDLE);
        for (const Step& s : c.steps) {
            s.eager(eager);
            s.deferred(list);
        }
        ASSERT_FALSE(list.IsBuilt()) << c.what << ": the steps alone make no handle";
        ASSERT_EQ(list.GetCount(), int(at.size())) << c.what;
        // Positions and flags are compared before the loop with GetAt, so the list answers here
        // without having been asked for a handle.
        for (int i = 0; i < list.GetCount(); ++i) {
            const POINT p = eager.handles[size_t(i)]->GetPosition();
            EXPECT_EQ(list.GetPositionAt(i).x, p.x) << c.what << " handle " << i;
            EXPECT_EQ(list.GetPositionAt(i).y, p.y) << c.what << " handle " << i;
            EXPECT_EQ(list.GetFlagsAt(i), eager.handles[size_t(i)]->GetFlags()) << c.what << " handle " << i;
        }
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(Describe(list.GetAt(i)), Describe(eager.handles[size_t(i)].get())) << c.what << " handle " << i;
        EXPECT_TRUE(list.IsBuilt());
    }
}

TEST_F(HandleListTest, ACopyOfADeferredListEqualsClonesOfTheMadeHandles)
{
    const std::vector<POINT> at = {{10, 20}, {30, 40}, {INT_MAX, INT_MIN}};
    kvoHandleList source;
    source.Defer(at.data(), int(at.size()), &vp, &parent, KVO_VERTEX_HANDLE);
    // The third handle jumps from one extreme corner of the coordinate range to the opposite one,
    // so its difference does not fit in 32 bits on either axis.
    const POINT far{INT_MIN, INT_MAX};
    source.MoveHandleTo(2, &far);
    source.SetFlagBitsAt(1, KVO_VISIBLE, false);

    kvoRect other;
    kvoHandleList copy;
    copy.CopyFrom(source, &other);
    // Has to come before the loop, where GetAt is called on both lists.
    EXPECT_FALSE(copy.IsBuilt());
    for (int i = 0; i < source.GetCount(); ++i) {
        std::unique_ptr<kvoHandle> clone(static_cast<kvoHandle*>(source.GetAt(i)->Clone()));
        // Describe tells only whether there is a parent, not which one, so the copy's parent
        // pointer is compared separately below.
        clone->SetParent(&other);
        EXPECT_EQ(Describe(copy.GetAt(i)), Describe(clone.get())) << "handle " << i;
        EXPECT_EQ(copy.GetAt(i)->GetParent(), &other);
    }
}

TEST_F(HandleListTest, ListOperationsThatNeedHandlesMakeThemFirstInOrder)
{
    const std::vector<POINT> at = {{0, 0}, {10, 0}};
    kvoHandleList list;
    list.Defer(at.data(), 2, &vp, &parent, KVO_VERTEX_HANDLE);
    auto* added = new kvoHandle;
    const POINT p{20, 0};
    added->Create(&p, &vp, &parent, KVO_VERTEX_HANDLE);
    // The list is still unmade here. Inserting at 1 must put the new handle between the two
    // deferred ones, giving x = 0, 20, 10; the test hands over the raw pointer and does not delete
    // it.
    list.InsertAt(1, added);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0)->GetPosition().x, 0);
    EXPECT_EQ(list.GetAt(1), added);
    EXPECT_EQ(list.GetAt(2)->GetPosition().x, 10);
    EXPECT_EQ(list.Find(added), 1);

    // Deferring onto made handles makes the new ones at once, behind them.
    const POINT more{30, 0};
    list.Defer(&more, 1, &vp, &parent, KVO_VERTEX_HANDLE);
    EXPECT_TRUE(list.IsBuilt());
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetAt(3)->GetPosition().x, 30);

    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}

// Objects as a document opens them keep their handles unmade until a handle
// itself is asked for; then they are those the object had before.
TEST_F(HandleListTest, ObjectsMakeTheirHandlesOnlyWhenAHandleIsAskedFor)
{
    const RECT rc{300, 300, 700, 500};
    kvoRect r(&rc, &vp, 0x311);
    // Turning, moving and changing the tool mode come before any handle is asked for, so the
    // handle fetched later must show the effect of all three.
    r.Rotate(30);
    const SIZE d{40, -20};
    r.MoveBy(&d);
    r.SetToolMode(KVO_TOOL_VERTEX);
    EXPECT_EQ(r.GetFrameHandleCount(), 8);
    RECT bounds;
    // These bounds are taken before GetFrameHandle and compared with a second reading after it, to
    // show that making the handles does not shift or resize them.
    ASSERT_TRUE(r.GetFrameHandleBounds(&bounds));
    for (int i = 0; i < 8; ++i) {
        const POINT c = r.GetFrameHandlePosition(i);
        EXPECT_EQ(c.x, r.GetOutline()->GetAt(i).x) << "the handles follow the turned frame";
        EXPECT_EQ(c.y, r.GetOutline()->GetAt(i).y);
    }
    kvoHandle* h = r.GetFrameHandle(5);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->GetFlags() & KVO_HANDLE_DISABLED);
    EXPECT_EQ(h->GetPosition().x, r.GetOutline()->GetAt(5).x);
    EXPECT_EQ(h->GetParent(), &r);
    RECT made;
    ASSERT_TRUE(r.GetFrameHandleBounds(&made));
    EXPECT_EQ(made.left, bounds.left);
    EXPECT_EQ(made.top, bounds.top);
    EXPECT_EQ(made.right, bounds.right);
    EXPECT_EQ(made.bottom, bounds.bottom);

    // A polygon read hides its vertex handles; its tool mode shows them.
    const POINT pts[3] = {{0, 0}, {400, 0}, {200, 300}};
    kvoPolygon poly(&vp);
    // The qualified name calls the base class version directly, even if kvoPolygon has a SetPoints
    // of its own.
    poly.kvoGraphicObject::SetPoints(pts, 3, &vp, 0x311);
    poly.SetVertexHandleFlags(KVO_VISIBLE, false);
    poly.SetToolMode(KVO_TOOL_VERTEX);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(poly.GetVertexHandle(i)->GetFlags() & KVO_VISIBLE) << i;
    // Vertex tool mode brings back the vertex handles hidden above, while the frame handle must
    // stay hidden.
    EXPECT_FALSE(poly.GetFrameHandle(0)->GetFlags() & KVO_VISIBLE);
}

} // namespace
