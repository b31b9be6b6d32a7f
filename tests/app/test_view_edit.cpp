/*
 * Drives the editing view through its menu commands and checks what ends up on the page, in the
 * selection and in the undo history. A typical test adds rectangles, selects some, runs a command
 * by id and then compares the live objects in page order, their boxes or the saved bytes.
 * Content() serves as the snapshot: equal bytes before and after mean that nothing changed or that
 * an undo was complete. Page, selection, clipboard and undo history are shared by the steps inside
 * a test, so the order of commands matters, and the history is reset where earlier steps would
 * blur the count.
 */
#include "ViewEditFixture.h"

#include "drawing/model/kvoGroup.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"

namespace {

class ViewEdit : public ViewEditing {};

}  // namespace

// Runs five commands through the same check. Delete and cut get a mixed selection to show that a
// locked object does not split the step; unlock needs the locked rectangle selected to have
// anything to change, while lock gets the two unlocked ones.
TEST_F(ViewEdit, EachEditIsOneUndoStepBetweenTheSavedBytesBeforeAndAfter)
{
    const struct {
        const char* name;
        UINT id;
        bool lockedSelected;  // the locked rectangle is selected too
    } cases[] = {
        {"delete", ID_EDIT_CLEAR, true}, {"cut", ID_EDIT_CUT, true},   {"lock", ID_LOCK, false},
        {"unlock", ID_UNLOCK, true},     {"paste", ID_EDIT_PASTE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->DeselectAll();
        // Clearing KVO_LIVE takes the previous case's rectangles out of Live() although they
        // remain children of the page. Together with the history reset below, each case starts
        // with no live objects and nothing to undo.
        for (kvoGraphicObject* o : Live())
            o->SetFlags(o->GetFlags() & ~KVO_LIVE);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        kvoRect* a = AddRect(100, 100, 300, 200);
        kvoRect* b = AddRect(400, 100, 600, 200);
        kvoRect* locked = AddRect(100, 400, 300, 500, KVO_LOCKED);
        // Paste needs something on the clipboard first. The copy must leave the history empty,
        // otherwise the paste would no longer be the first step recorded.
        if (c.id == ID_EDIT_PASTE) {
            Select({a});
            ASSERT_TRUE(Run(ID_EDIT_COPY));
            EXPECT_FALSE(GetCareTaker().CanUndo()) << "copy records nothing";
        }
        if (c.lockedSelected)
            Select({a, b, locked});
        else
            Select({a, b});
        ExpectOneUndoStep(c.id);
    }
}

// Pins down which commands are offered for four kinds of selection. Cut, copy, delete and lock
// need at least one unlocked object, unlock needs a locked one, and grouping needs two unlocked
// ones, so the mixed pair with its single unlocked rectangle cannot be grouped. Select all depends
// on the page and not on the selection.
TEST_F(ViewEdit, EnabledStatesFollowTheSelection)
{
    kvoRect* a = AddRect(100, 100, 300, 200);
    kvoRect* b = AddRect(400, 100, 600, 200);
    kvoRect* locked = AddRect(100, 400, 300, 500, KVO_LOCKED);
    const UINT ids[] = {ID_EDIT_CLEAR, ID_EDIT_CUT, ID_EDIT_COPY, ID_LOCK, ID_UNLOCK, ID_EDIT_SELECT_ALL, ID_GROUP, ID_UNGROUP};
    const struct {
        const char* name;
        std::vector<kvoGraphicObject*> selection;
        std::vector<bool> enabled;  // in the order of ids
    } cases[] = {
        {"nothing", {}, {false, false, false, false, false, true, false, false}},
        {"one locked", {locked}, {false, false, false, false, true, true, false, false}},
        {"mixed", {a, locked}, {true, true, true, true, true, true, false, false}},
        {"two unlocked", {a, b}, {true, true, true, true, false, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->DeselectAll();
        for (kvoGraphicObject* o : c.selection)
            view->SelectObject(o, FALSE);
        for (size_t i = 0; i < std::size(ids); ++i)
            EXPECT_EQ(Enabled(ids[i]) != FALSE, c.enabled[i]) << ids[i];
    }
    // An empty history and a clipboard without anything of ours.
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    // A page with only hidden objects has nothing to select.
    for (kvoGraphicObject* o : Live())
        o->SetFlags(o->GetFlags() & ~KVO_LIVE);
    EXPECT_FALSE(Enabled(ID_EDIT_SELECT_ALL));
}

// Runs the commands directly, although they are disabled for this selection, to show that the
// handlers themselves leave locked objects alone. Run's result is ignored because only the effects
// count here. Unlock is left out since it would change the object.
TEST_F(ViewEdit, OnlyLockedObjectsSelectedChangesAndRecordsNothing)
{
    kvoRect* locked = AddRect(100, 400, 300, 500, KVO_LOCKED);
    Select({locked});
    const std::vector<BYTE> before = Content();
    for (UINT id : {ID_EDIT_CLEAR, ID_EDIT_CUT, ID_EDIT_COPY, ID_LOCK}) {
        SCOPED_TRACE(id);
        Run(id);
        EXPECT_EQ(Content(), before);
        EXPECT_FALSE(GetCareTaker().CanUndo());
    }
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE)) << "nothing was copied";
}

TEST_F(ViewEdit, MixedDeleteKeepsTheLockedAndOneUndoBringsAllBack)
{
    kvoRect* a = AddRect(100, 100, 300, 200);
    kvoRect* b = AddRect(400, 100, 600, 200);
    kvoRect* locked = AddRect(100, 400, 300, 500, KVO_LOCKED);
    Select({a, b, locked});
    ASSERT_TRUE(Run(ID_EDIT_CLEAR));
    // The locked rectangle survives and also stays selected, while the two deleted ones leave the
    // selection.
    EXPECT_EQ(Live(), std::vector<kvoGraphicObject*>{locked});
    EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{locked});
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    // The pointers are compared, so undo has to bring back the very same objects in their old page
    // order, not copies of them.
    EXPECT_EQ(Live(), (std::vector<kvoGraphicObject*>{a, b, locked}));
}

// Pasting applies no offset, so both pastes lie exactly over the originals, and the clipboard is
// still usable after the first one.
TEST_F(ViewEdit, CopyThenTwoPastesLandOnTheCopiedPositionsEachOneStep)
{
    kvoRect* a = AddRect(100, 100, 300, 200);
    kvoRect* b = AddRect(400, 150, 600, 260);
    Select({a, b});
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    for (int paste = 1; paste <= 2; ++paste) {
        SCOPED_TRACE(paste);
        const int step = GetCareTaker().GetCurrentStep();
        ASSERT_TRUE(Run(ID_EDIT_PASTE));
        EXPECT_EQ(GetCareTaker().GetCurrentStep(), step + 1);
        const std::vector<kvoGraphicObject*> live = Live();
        // Two originals plus two objects per paste: 4 after the first, 6 after the second. The
        // size is asserted first because the next line steps back two from the end.
        ASSERT_EQ(live.size(), size_t(2 + 2 * paste));
        const std::vector<kvoGraphicObject*> pasted(live.end() - 2, live.end());
        EXPECT_EQ(Selected(), pasted) << "only the pasted objects";
        EXPECT_EQ(Box(pasted[0]), Box(a));
        EXPECT_EQ(Box(pasted[1]), Box(b));
    }
    // One undo removes only the second paste, taking the count from 6 back to 4.
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Live().size(), 4u);
}

TEST_F(ViewEdit, CutTakesTheObjectsAwayAndPasteBringsThemBack)
{
    kvoRect* a = AddRect(100, 100, 300, 200);
    Select({a});
    // The box is noted before the cut and compared by value later, as the pasted object need not
    // be the one that was cut.
    const std::array<LONG, 4> was = Box(a);
    ASSERT_TRUE(Run(ID_EDIT_CUT));
    EXPECT_TRUE(Live().empty());
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Box(Live()[0]), was);
}

// The hidden rectangle sits between live ones in page order, so skipping it must not end the walk
// before b is reached. Selecting is not an edit and leaves no undo step.
TEST_F(ViewEdit, SelectAllLeavesLockedAndHiddenObjectsUnselected)
{
    kvoRect* a = AddRect(100, 100, 300, 200);
    kvoRect* locked = AddRect(100, 400, 300, 500, KVO_LOCKED);
    kvoRect* gone = AddRect(400, 400, 500, 500);
    gone->SetFlags(gone->GetFlags() & ~KVO_LIVE);
    kvoRect* b = AddRect(400, 100, 600, 200);
    ASSERT_TRUE(Run(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(Selected(), (std::vector<kvoGraphicObject*>{a, b}));
    EXPECT_FALSE(locked->HasFlags(KVO_SELECTED));
    EXPECT_FALSE(GetCareTaker().CanUndo());
}

// Starts from a mixed selection, so locking has to accept an object that is already locked. Unlock
// then runs without a new Select, which works only because locking keeps the objects selected.
TEST_F(ViewEdit, LockAndUnlockActOnTheWholeSelection)
{
    kvoRect* a = AddRect(100, 100, 300, 200);
    kvoRect* locked = AddRect(100, 400, 300, 500, KVO_LOCKED);
    Select({a, locked});
    ASSERT_TRUE(Run(ID_LOCK));
    for (kvoGraphicObject* o : Live())
        EXPECT_TRUE(o->HasFlags(KVO_LOCKED));
    EXPECT_FALSE(Enabled(ID_LOCK));
    ASSERT_TRUE(Run(ID_UNLOCK));
    for (kvoGraphicObject* o : Live())
        EXPECT_FALSE(o->HasFlags(KVO_LOCKED));
    EXPECT_EQ(Live().size(), 2u);
}

// The page order is a, locked, b, top. The locked rectangle is selected but takes no part, so the
// group forms from a and b and lands between b and top, leaving locked, group, top as the live
// objects.
TEST_F(ViewEdit, TwoOfThreeGroupDirectlyAboveTheUpperAndOneUndoTakesItBack)
{
    kvoRect* a = AddRect(100, 100, 300, 200);
    kvoRect* locked = AddRect(100, 400, 300, 500, KVO_LOCKED);
    kvoRect* b = AddRect(400, 100, 600, 200);
    kvoRect* top = AddRect(700, 700, 800, 800);
    Select({a, locked, b});
    const std::vector<BYTE> before = Content();
    ASSERT_TRUE(Enabled(ID_GROUP));
    ASSERT_TRUE(Run(ID_GROUP));
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0], locked);
    kvoGraphicObject* group = live[1];
    EXPECT_EQ(live[2], top);
    EXPECT_EQ(group->GetKind(), KVO_KIND_GROUP);
    // The grouped originals stay on the page as hidden children, which is why b still has an index
    // to measure from.
    EXPECT_EQ(Page()->IndexOfChild(group), Page()->IndexOfChild(b) + 1);
    EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{group});
    // The union of a and b only. Had the locked rectangle been included, the bottom would be 500
    // instead of 200.
    EXPECT_EQ(Box(group), (std::array<LONG, 4>{100, 100, 600, 200}));
    EXPECT_TRUE(locked->HasFlags(KVO_LOCKED));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Live(), (std::vector<kvoGraphicObject*>{a, locked, b, top}));
    EXPECT_EQ(Content(), before);
    // Nothing is left to undo after a single undo, so the grouping was one step.
    EXPECT_FALSE(GetCareTaker().CanUndo());
}

// Builds a group inside a group, with one rectangle below and one above it. Ungrouping the outer
// one must put its two members, the inner group and c, into the gap between those rectangles and
// leave them selected.
TEST_F(ViewEdit, UngroupReleasesOneLevelAboveTheOldGroupAsOneStep)
{
    kvoRect* below = AddRect(0, 0, 50, 50);
    kvoRect* a = AddRect(100, 100, 300, 200);
    kvoRect* b = AddRect(400, 100, 600, 200);
    kvoRect* c = AddRect(100, 400, 300, 500);
    Select({a, b});
    ASSERT_TRUE(Run(ID_GROUP));
    // After grouping, the new group is the sole selected object, so the first entry is the group
    // just made.
    kvoGraphicObject* inner = Selected().at(0);
    Select({inner, c});
    ASSERT_TRUE(Run(ID_GROUP));
    kvoGraphicObject* outer = Selected().at(0);
    kvoRect* above = AddRect(700, 700, 800, 800);
    Select({outer});
    const std::vector<BYTE> before = Content();
    ASSERT_TRUE(Enabled(ID_UNGROUP));
    ASSERT_TRUE(Run(ID_UNGROUP));
    std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 4u);
    EXPECT_EQ(live[0], below);
    EXPECT_EQ(live[1]->GetKind(), KVO_KIND_GROUP) << "the inner group stays whole";
    EXPECT_EQ(Box(live[1]), (std::array<LONG, 4>{100, 100, 600, 200}));
    // Released members are matched by kind and box, not by pointer, because they need not be the
    // objects that went into the group.
    EXPECT_EQ(Box(live[2]), Box(c));
    EXPECT_EQ(live[3], above);
    EXPECT_EQ(Selected(), (std::vector<kvoGraphicObject*>{live[1], live[2]}));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Content(), before);
    // A plain object offers nothing to ungroup.
    Select({below});
    EXPECT_FALSE(Enabled(ID_UNGROUP));
}

TEST_F(ViewEdit, GroupingStopsAtTheDepthAFileCanHold)
{
    // A group only just shallow enough, built as repeated grouping would.
    const RECT empty{0, 0, 0, 0};
    auto* deep = new kvoGroup(&empty, view->GetViewport(), 0x311);
    kvoGroup* inner = deep;
    // Starting at 2 makes kMaxGroupDepth - 2 further groups, which with the outermost gives
    // kMaxGroupDepth - 1 levels. With a limit of 5, for example, i runs over 2, 3 and 4 for four
    // levels in all. The rectangle inside the innermost group adds no level.
    for (int i = 2; i < kMaxGroupDepth; ++i) {
        auto* next = new kvoGroup(&empty, view->GetViewport(), 0x311);
        inner->AddChild(next);
        inner = next;
    }
    const RECT r{100, 100, 300, 200};
    inner->AddChild(new kvoRect(&r, view->GetViewport(), 0x311));
    Page()->AddChild(deep);
    ASSERT_EQ(kvoGroup::NestingDepth(deep), kMaxGroupDepth - 1);
    std::vector<CString> boxes;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        boxes.push_back(call.text);
        return IDOK;
    });
    // Grouping takes two objects or more.
    kvoRect* beside = AddRect(700, 700, 800, 800);
    Select({deep, beside});
    ASSERT_TRUE(Run(ID_GROUP));
    kvoGraphicObject* top = Selected().at(0);
    EXPECT_EQ(kvoGroup::NestingDepth(top), kMaxGroupDepth);
    EXPECT_TRUE(boxes.empty());
    const std::vector<BYTE> before = Content();
    ASSERT_FALSE(before.empty()) << "the deepest group the program builds is saved";
    // Drops the step of the grouping that succeeded, so the last check on the history speaks for
    // the refused one alone.
    GetCareTaker().Initialize(nullptr, nullptr, nullptr);
    // The extra rectangle is created inside this call, before withRect is taken, so the snapshot
    // already contains it.
    Select({top, AddRect(900, 900, 1000, 1000)});
    const std::vector<BYTE> withRect = Content();
    Run(ID_GROUP);
    // The hook holds a reference to the local boxes, so it is removed before that vector goes
    // away.
    SetMessageBoxHook({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString("これ以上深くグループ化することはできません。"_sj));
    EXPECT_EQ(Selected().size(), 2u);
    EXPECT_EQ(Content(), withRect);
    EXPECT_FALSE(GetCareTaker().CanUndo());
}
