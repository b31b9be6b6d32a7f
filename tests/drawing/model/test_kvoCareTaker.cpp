/*
 * Exercises the undo history on a small document tree, comparing the saved bytes of the canvas
 * before and after each step. Deleted objects are not taken out of the tree: an edit clears or
 * sets their live bit, the history records the object, and Undo and Redo flip the bit back and
 * forth. Since dead objects are left out of the saved bytes, equal bytes mean an equal document.
 * Steps are numbered from 0, with -1 for none, and a group folds its records into one step.
 */
#include "GroupTestHelpers.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoLibrary.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace grouptest;

namespace {

// A document's tree with three objects on its one page, an undo history
// set up as the document sets it up, and the saved bytes of any state.
class UndoTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The page callbacks are what keeps one page current when a page is hidden or revived by
        // Undo or Redo.
        history.Initialize(nullptr, &kvoLibrary::OnPageHidden, &kvoLibrary::OnPageRevived);
        page = canvas.GetCurrentPage();
        a = MakeRect(0, 0, 100, 100);
        b = MakeRect(200, 0, 300, 100);
        c = MakeRect(400, 0, 500, 100);
        for (kvoRect* o : {a, b, c})
            page->AddChild(o);
    }
    Bytes Saved() { return SerializeBytes(canvas); }

    // The editors' patterns.
    void Delete(std::initializer_list<kvoGraphicObject*> objects)
    {
        // Closes the group when the function returns, so all the removals below make one step.
        kvoUndoGroup step(history);
        for (kvoGraphicObject* o : objects) {
            // The object stays a child of its page, which keeps the recorded pointer valid for a
            // later Undo.
            o->SetFlags(o->GetFlags() & ~KVO_LIVE);
            history.RecordRemoved(o);
        }
    }
    kvoGraphicObject* Create(LONG x)
    {
        kvoRect* o = MakeRect(x, 500, x + 50, 550);
        page->AddChild(o);
        // Recorded without a group, so every call is a step of its own.
        history.RecordAdded(o);
        return o;
    }

    kvoCareTaker history;
    kvoCanvas canvas{nullptr};
    kvoPaper* page = nullptr;
    kvoRect *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(UndoTest, AnEmptyHistoryDoesNothing)
{
    const Bytes before = Saved();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    history.Undo();
    history.Redo();
    EXPECT_EQ(history.GetCurrentStep(), -1);
    EXPECT_EQ(Saved(), before);
}

TEST_F(UndoTest, ANewEditDiscardsWhatWasUndone)
{
    const Bytes original = Saved();
    kvoGraphicObject* added = Create(0);
    EXPECT_EQ(history.GetCurrentStep(), 0); // the first step after initialisation
    history.Undo();
    EXPECT_EQ(Saved(), original);
    EXPECT_TRUE(history.CanRedo());

    // The undone creation was step 0; this deletion takes that number and drops the creation from
    // what can be redone.
    Delete({b});
    EXPECT_FALSE(history.CanRedo());
    // Has nothing to redo and must change nothing: the created object stays dead and the step
    // stays 0.
    history.Redo();
    EXPECT_FALSE(added->GetFlags() & KVO_LIVE);
    EXPECT_EQ(history.GetCurrentStep(), 0);

    history.Undo();
    EXPECT_EQ(Saved(), original);
    EXPECT_FALSE(history.CanUndo());
}

TEST_F(UndoTest, ThreeDeletionsInOneGroupAreOneStep)
{
    const Bytes original = Saved();
    Delete({a, b, c});
    const Bytes deleted = Saved();
    EXPECT_NE(deleted, original);
    EXPECT_EQ(history.GetCurrentStep(), 0);

    history.Undo();
    EXPECT_EQ(Saved(), original);
    for (kvoRect* o : {a, b, c})
        EXPECT_TRUE(o->GetFlags() & KVO_LIVE);
    // Redo must bring all three removals back at once, not one at a time.
    history.Redo();
    EXPECT_EQ(Saved(), deleted);
    for (kvoRect* o : {a, b, c})
        EXPECT_FALSE(o->GetFlags() & KVO_LIVE);
}

TEST_F(UndoTest, ModifyingASelectionSwapsClonesAndSources)
{
    const Bytes original = Saved();
    qelOwnedPtrArray<kvoGraphicObject> selection(FALSE);
    selection.Add(a);
    selection.Add(c);
    // Replaces the entries of the array with live clones, so the caller edits the clones while the
    // sources keep the old state for Undo.
    history.BeginModify(selection);
    ASSERT_EQ(selection.GetCount(), 2);
    kvoGraphicObject* ca = selection.GetAt(0);
    kvoGraphicObject* cc = selection.GetAt(1);
    EXPECT_NE(ca, a);
    // Each clone takes its source's stacking place.
    EXPECT_EQ(page->IndexOfChild(ca), 0);
    // The source moves up one place behind its clone. As only one of the two is live at a time,
    // the saved stacking order does not change.
    EXPECT_EQ(page->IndexOfChild(a), 1);
    const SIZE d{0, 1000};
    ca->MoveBy(&d);
    cc->MoveBy(&d);
    // Closes the group that BeginModify opened; both clones and both sources then belong to one
    // step.
    history.EndModify();
    EXPECT_FALSE(history.IsGrouping());
    const Bytes modified = Saved();
    EXPECT_NE(modified, original);

    history.Undo();
    EXPECT_EQ(Saved(), original);
    // Undo exchanges the live bits: the clone is hidden and the source shown, without moving
    // anything back.
    EXPECT_FALSE(ca->GetFlags() & KVO_LIVE);
    EXPECT_TRUE(a->GetFlags() & KVO_LIVE);
    history.Redo();
    EXPECT_EQ(Saved(), modified);
}

TEST_F(UndoTest, ModifyingOneObject)
{
    const Bytes original = Saved();
    kvoGraphicObject* clone = history.BeginModifyObject(b);
    ASSERT_NE(clone, nullptr);
    const SIZE d{7, 7};
    clone->MoveBy(&d);
    history.EndModify();
    const Bytes modified = Saved();
    history.Undo();
    EXPECT_EQ(Saved(), original);
    history.Redo();
    EXPECT_EQ(Saved(), modified);

    std::unique_ptr<kvoRect> loose(MakeRect(0, 0, 1, 1));
    // An object on no page has no place to put a clone. The null result also means that no group
    // was opened, so EndModify is not called.
    EXPECT_EQ(history.BeginModifyObject(loose.get()), nullptr);
    EXPECT_FALSE(history.IsGrouping());
}

TEST_F(UndoTest, UndoWithOnlyAddedRecordsHidesThem)
{
    const Bytes original = Saved();
    {
        kvoUndoGroup step(history);
        for (LONG x : {0, 100}) {
            kvoRect* o = MakeRect(x, 600, x + 10, 610);
            page->AddChild(o);
            history.RecordAdded(o);
        }
    }
    EXPECT_EQ(history.GetCurrentStep(), 0);
    // The one Undo hides both objects, as they share step 0.
    history.Undo();
    EXPECT_EQ(history.GetCurrentStep(), -1);
    EXPECT_EQ(Saved(), original);
}

// Without the mend, a group closed with nothing in it took a step number of
// its own that Undo could never move past.
TEST_F(UndoTest, AnEmptyGroupTakesNoStep)
{
    const Bytes original = Saved();
    Delete({a});
    const Bytes deleted = Saved();
    history.BeginGroup();
    history.EndGroup();
    { kvoUndoGroup nothing(history); }
    // Two empty groups were closed since the deletion, yet it is still the latest step, so a
    // single Undo reaches it.
    EXPECT_EQ(history.GetCurrentStep(), 0);
    history.Undo();
    EXPECT_EQ(Saved(), original);
    history.Redo();
    EXPECT_EQ(Saved(), deleted);
}

// Without the mend, grouping stayed on and every later edit was folded into
// an endless pending step.
TEST_F(UndoTest, AnEmptyModifyLeavesNoGroupOpen)
{
    qelOwnedPtrArray<kvoGraphicObject> none(FALSE);
    history.BeginModify(none);
    history.EndModify();
    EXPECT_FALSE(history.IsGrouping());
    Create(0);
    // The creation closes as its own step at once, which it could not do inside a group left open.
    EXPECT_EQ(history.GetCurrentStep(), 0);
    EXPECT_TRUE(history.CanUndo());
}

TEST_F(UndoTest, TheGroupGuardClosesOnAnExceptionAndJoinsAnOuterGroup)
{
    try {
        kvoUndoGroup step(history);
        a->SetFlags(a->GetFlags() & ~KVO_LIVE);
        history.RecordRemoved(a);
        throw std::runtime_error("tool failed");
    } catch (const std::runtime_error&) {
    }
    // The guard's destructor ran while the exception passed, so the group is closed and the
    // removal made before the throw stays as step 0.
    EXPECT_FALSE(history.IsGrouping());
    EXPECT_EQ(history.GetCurrentStep(), 0);

    {
        kvoUndoGroup outer(history);
        b->SetFlags(b->GetFlags() & ~KVO_LIVE);
        history.RecordRemoved(b);
        {
            kvoUndoGroup inner(history);
            c->SetFlags(c->GetFlags() & ~KVO_LIVE);
            history.RecordRemoved(c);
        }
        // The inner guard has ended, but only the outer one may close the group.
        EXPECT_TRUE(history.IsGrouping());
    }
    EXPECT_EQ(history.GetCurrentStep(), 1);
    // Takes back step 1, with both removals from the two nested guards, and leaves step 0 alone: a
    // stays deleted.
    history.Undo();
    EXPECT_TRUE(b->GetFlags() & KVO_LIVE);
    EXPECT_TRUE(c->GetFlags() & KVO_LIVE);
    EXPECT_FALSE(a->GetFlags() & KVO_LIVE);
}

TEST_F(UndoTest, ThereIsNoDepthLimit)
{
    const Bytes original = Saved();
    for (int i = 0; i < 300; ++i)
        Create(i);
    const Bytes full = Saved();
    while (history.CanUndo())
        history.Undo();
    EXPECT_EQ(history.GetCurrentStep(), -1);
    EXPECT_EQ(Saved(), original);
    while (history.CanRedo())
        history.Redo();
    // 300 creations are numbered 0 to 299.
    EXPECT_EQ(history.GetCurrentStep(), 299);
    EXPECT_EQ(Saved(), full);
}

TEST_F(UndoTest, UndoAndRedoOfAPageDeletionKeepOnePageCurrent)
{
    const RECT r{0, 0, 2100, 2970};
    auto* second = new kvoPaper(&r, nullptr);
    canvas.InsertPage(0, second);
    // An inserted page comes in visible; this leaves just one page current before the bytes are
    // taken.
    canvas.SetCurrentPage(0);
    const Bytes twoPages = Saved();

    // A page is deleted the same way as any other object; the history tells pages apart through
    // its callbacks.
    Delete({second});
    const Bytes onePage = Saved();
    history.Undo();
    EXPECT_EQ(canvas.GetPageCount(), 2);
    EXPECT_EQ(canvas.GetCurrentPage(), page); // revived, but not taking over
    EXPECT_EQ(Saved(), twoPages);

    canvas.SetCurrentPage(1);
    history.Redo();
    EXPECT_EQ(canvas.GetCurrentPage(), page); // the one page left shows
    EXPECT_EQ(Saved(), onePage);
}

TEST_F(UndoTest, InitializeForgetsEverything)
{
    Create(0);
    Delete({a});
    // Also runs the history without any page callbacks; the numbering starts again at 0 for the
    // next edit.
    history.Initialize(nullptr, nullptr, nullptr);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.GetCurrentStep(), -1);
    Create(10);
    EXPECT_EQ(history.GetCurrentStep(), 0);
}

} // namespace
