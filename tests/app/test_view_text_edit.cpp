// Texts, leader-line texts, balloons and titles already on the page, edited
// again: the double click, 編集 > 文字編集 and 編集 > タイトルの文字・形状編集,
// with the text dialog and the title dialog answered by script.
#include "ViewEditFixture.h"
#include "propbars/TextToolsSupport.h"

#include "app/qelView.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/view/kvoLineTextTool.h"
#include "drawing/view/kvoZoomTool.h"
#include "resources/AppIds.h"

#include <QMouseEvent>

#include <functional>

namespace {

// The text dialog as the user answers it; seen runs while it is open.
class EditDialog : public kvoOutputServices {
public:
    BOOL RunItemLockedMessage() override { return FALSE; }
    int RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues*) override { return IDCANCEL; }
    // Notes the text it was offered, lets the test look at the page, and then answers. The
    // caller's text is replaced only on OK; on Cancel it stays as it came. Texts are CP932 on the
    // program's side and UTF-8 in the tests, so both directions are converted.
    int RunEditTextDialog(CWnd*, CString* text) override
    {
        ++runs;
        offered = Cp932ToUtf8(text->GetString());
        // Runs after the offered text is noted and before the new one is written, so the test sees
        // the page exactly as it stands while the dialog is open.
        if (seen)
            seen();
        if (answer == IDOK)
            *text = CStringFromUtf8(typed);
        return answer;
    }
    void AddToolTipForRect(CWnd*, CWnd*, const char*, const RECT*, UINT) override {}

    int answer = IDOK;
    std::string typed = "新しい文字";
    std::string offered;
    int runs = 0;
    std::function<void()> seen;
};

// The program hands the leader-line tool's flag to the view.
class ViewShell : public ScriptedShell {
public:
    using ScriptedShell::ScriptedShell;
    void SetInPlaceEditorFlag(BOOL on) override { qelView::SetPendingBarRefresh(on); }
};

// Page texts are held in CP932 and the literals in these tests are UTF-8, so every comparison goes
// through here.
std::string Utf8(const CString& s)
{
    return Cp932ToUtf8(s.GetString());
}

} // namespace

// Adds to the editing fixture a scripted text dialog, a scripted title dialog and helpers that
// build each kind of text object directly on the page. The tests then edit these objects through
// mouse events, commands or calls to the view and compare the old object with the copy that
// replaced it.
class ViewTextEdit : public ViewEditing {
protected:
    void SetUp() override
    {
        // Both services are set before the base fixture builds the window and removed only after
        // it has been torn down, so they are there for the whole life of the view.
        SetOutputServices(&dialog);
        SetShellServices(&shell);
        ViewEditing::SetUp();
        view->SetZoom(100);
        // The flag is static in qelView and would otherwise carry over from the test before.
        qelView::SetPendingBarRefresh(FALSE);
        script.bannerChange = [](kvoBannerParam* style) { style->shape = 3; };
    }
    void TearDown() override
    {
        ViewEditing::TearDown();
        SetShellServices(nullptr);
        SetOutputServices(nullptr);
    }

    qelTextInputCtrl* Input() { return dynamic_cast<qelTextInputCtrl*>(view->GetTextInput()); }
    // Makes an object visible and live and puts it straight onto the page. This adds no undo step,
    // which the tests that count steps rely on. extra takes further flags such as KVO_LOCKED.
    kvoGraphicObject* Place(kvoGraphicObject* o, DWORD extra = 0)
    {
        o->SetFlags(o->GetFlags() | KVO_VISIBLE | KVO_LIVE | extra);
        Page()->AddChild(o);
        return o;
    }
    kvoText* AddText(RECT r, const char* utf8, DWORD extra = 0)
    {
        kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
        auto* text = static_cast<kvoText*>(factory->CreateObject(KVO_KIND_TEXT, &r));
        factory->ApplyPrototype(text);
        text->SetText(CStringFromUtf8(utf8));
        return static_cast<kvoText*>(Place(text, extra));
    }
    kvoLineText* AddLeader(POINT from, POINT to, const char* utf8)
    {
        auto* leader = new kvoLineText;
        const POINT points[] = {from, to};
        leader->SetPoints(points, 2, view->GetViewport(), 0x311);
        leader->GetText()->SetText(CStringFromUtf8(utf8));
        // The text is set and sized to its content before Recalc, so the leader is worked out
        // around the final text.
        leader->GetText()->AutoSize(TRUE);
        leader->Recalc();
        return static_cast<kvoLineText*>(Place(leader));
    }
    kvoBalloon* AddBalloon(RECT body, const char* utf8)
    {
        auto* balloon = new kvoBalloon(view->GetViewport());
        balloon->SetBody(new kvoRect(&body, view->GetViewport(), 0x311), view->GetViewport(), 0x311);
        balloon->GetText()->SetText(CStringFromUtf8(utf8));
        balloon->Recalc();
        return static_cast<kvoBalloon*>(Place(balloon));
    }
    kvo2DBanner* AddBanner(RECT r, const char* utf8)
    {
        kvoBannerParam style;
        // The title dialog's script notes this value when it opens. Being 1, it can be told from
        // the -1 that the tests use for a dialog that did not open.
        style.horizontal = 1;
        style.ownText = CStringFromUtf8(utf8);
        // Follows each change of ownText, here as well as in the script that rewrites the text in
        // the title dialog.
        style.SyncPointers();
        return static_cast<kvo2DBanner*>(Place(new kvo2DBanner(&r, view->GetViewport(), &style, 0x311)));
    }
    // The middle of the object's bounds in page units; bounds from 200 to 900 across and 200 to
    // 400 down give (550, 300). Px turns it into window pixels for the mouse.
    static POINT Centre(kvoGraphicObject* o)
    {
        const RECT r = Bounds(o);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Sends the event to the viewport at once, without the queue, so its effects can be checked on
    // the next line. buttons is what is still held after the event: the left button for a press,
    // none for a release.
    void Mouse(QEvent::Type type, CPoint p, Qt::MouseButtons buttons)
    {
        QWidget* vp = view->viewport();
        QMouseEvent e(type, QPointF(p.x, p.y), vp->mapToGlobal(QPointF(p.x, p.y)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    }
    // Press, release, double click and release, as the window delivers them.
    void DoubleClick(POINT logical)
    {
        const CPoint p = Px(logical.x, logical.y);
        Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
        // Qt delivers the second press of a double click as this event, in place of an ordinary
        // press. The release after it matters too: it is the one that uses up the pending refresh
        // of the bar.
        Mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    // The care taker gives the index of the current step, -1 when there is none, so adding one
    // turns it into a count that starts at 0.
    int Steps() { return GetCareTaker().GetCurrentStep() + 1; }
    // The live object that took old's place: a text's copy comes right
    // after it, a restyled banner's right before it.
    kvoGraphicObject* CopyOf(kvoGraphicObject* old)
    {
        // For a text at position 2 this looks at 3, for a banner at position 2 it looks at 1.
        // Beyond either end of the page the answer is null, so callers check it before use.
        const int at = Page()->IndexOfChild(old) + (old->GetKind() == KVO_KIND_BANNER ? -1 : 1);
        return at >= 0 && at < Page()->GetChildCount() ? Page()->GetChild(at) : nullptr;
    }
    static std::string BannerText(kvoGraphicObject* o)
    {
        auto* draw = dynamic_cast<kvo2DBannerDraw*>(o->GetFillDraw());
        return draw ? Utf8(draw->GetStyle()->ownText) : std::string();
    }
    // Gives -1 for an object that is not drawn as a 2D banner, so a wrong object cannot match an
    // expected shape.
    static int BannerShape(kvoGraphicObject* o)
    {
        auto* draw = dynamic_cast<kvo2DBannerDraw*>(o->GetFillDraw());
        return draw ? draw->GetStyle()->shape : -1;
    }

    EditDialog dialog;
    DialogScript script;
    // Built from script, so script has to be declared above it.
    ViewShell shell{script};
};

TEST_F(ViewTextEdit, ADoubleClickChoosesByTheKindUnderThePointer)
{
    kvoText* text = AddText(RECT{200, 200, 900, 400}, "物件名");
    kvoLineText* leader = AddLeader(POINT{1500, 600}, POINT{1100, 250}, "最寄駅");
    kvoBalloon* balloon = AddBalloon(RECT{200, 1000, 900, 1500}, "新築");
    kvo2DBanner* banner = AddBanner(RECT{1100, 1000, 1900, 1300}, "売地");
    view->Redraw();

    // The first four values are also the indexes into current below, so the order of both must
    // stay the same. Nothing has no entry there and is tested for before the array is read.
    enum What { Text, Leader, Balloon, Banner, Nothing };
    // The last three numbers are what one double click must cause: text dialogs opened, title
    // dialogs opened and undo steps added.
    struct Case {
        const char* name;
        What what;
        bool locked;
        bool zoomTool;
        int textDialogs, bannerDialogs, steps;
    };
    const Case cases[] = {
        {"text", Text, false, false, 1, 0, 1},
        {"locked text", Text, true, false, 0, 0, 0},
        {"leader-line text", Leader, false, false, 1, 0, 1},
        {"locked leader-line text", Leader, true, false, 0, 0, 0},
        {"balloon", Balloon, false, false, 1, 0, 1},
        {"locked balloon", Balloon, true, false, 0, 0, 0},
        {"banner", Banner, false, false, 0, 1, 1},
        {"locked banner", Banner, true, false, 0, 0, 0},
        {"text under the zoom tool", Text, false, true, 0, 0, 0},
        {"an empty place", Nothing, false, false, 0, 0, 0},
    };
    // Holds the live object of each kind. Every edit replaces its object by a copy, so the copy is
    // stored back at the end of a round; a later case would otherwise click on a hidden object's
    // successor while checking the old one.
    kvoGraphicObject* current[] = {text, leader, balloon, banner};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvoGraphicObject* target = c.what == Nothing ? nullptr : current[c.what];
        // A leader is clicked on its text and not in the middle of its whole bounds, which also
        // take in the line. The point for the empty place lies below everything put on the page.
        const POINT at = target ? (c.what == Leader ? Centre(static_cast<kvoLineText*>(target)->GetText())
                                                    : Centre(target))
                                : POINT{1500, 2600};
        if (target && c.locked)
            target->SetFlags(target->GetFlags() | KVO_LOCKED);
        // The copy made in the last round is still selected; without this the selection could
        // influence the next double click.
        view->DeselectAll();
        if (c.zoomTool) {
            view->SetCurrentTool(nullptr);
            view->SetCurrentTool(new kvoZoomTool(view, TRUE, 400, 25));
        }
        dialog.runs = 0;
        // -1 marks that no title dialog has opened in this round; an opened one leaves the
        // banner's own value here.
        script.bannerSeenHorizontal = -1;
        host.sent.clear();
        const int steps = Steps();

        DoubleClick(at);

        EXPECT_EQ(dialog.runs, c.textDialogs);
        EXPECT_EQ(script.bannerSeenHorizontal != -1 ? 1 : 0, c.bannerDialogs);
        EXPECT_EQ(Steps() - steps, c.steps);
        EXPECT_FALSE(Input()->isVisible());
        EXPECT_FALSE(qelView::GetPendingBarRefresh()) << "the last release uses the flag up";
        if (c.zoomTool) {
            EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_ZOOM);
            // Clicks with the zoom tool can change the scale. The next round needs the zoom of 100
            // set up at the start.
            view->SetZoom(100);
            view->SetCurrentTool(nullptr);
            view->SetCurrentTool(NewSelectTool(view));
        } else {
            // This holds for locked objects and the empty place as well: with the selection tool
            // active, a double click ends in that tool and the window is told so, whether or not
            // anything was edited.
            EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
            EXPECT_NE(std::find(host.sent.begin(), host.sent.end(), ID_TOOL_SELECT), host.sent.end());
        }
        if (target && c.locked)
            target->SetFlags(target->GetFlags() & ~KVO_LOCKED);
        // The empty place expects no step and leaves here, so target is never null in the checks
        // that follow.
        if (c.steps == 0)
            continue;
        // The old object is hidden; its copy in the next place holds the edit.
        EXPECT_FALSE(target->GetFlags() & KVO_LIVE);
        kvoGraphicObject* copy = CopyOf(target);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->HasFlags(KVO_LIVE | KVO_VISIBLE));
        EXPECT_EQ(copy->GetKind(), target->GetKind());
        switch (c.what) {
        case Text: EXPECT_EQ(Utf8(static_cast<kvoText*>(copy)->GetText()), "新しい文字"); break;
        case Leader: EXPECT_EQ(Utf8(static_cast<kvoLineText*>(copy)->GetText()->GetText()), "新しい文字"); break;
        case Balloon: EXPECT_EQ(Utf8(static_cast<kvoBalloon*>(copy)->GetText()->GetText()), "新しい文字"); break;
        case Banner:
            EXPECT_EQ(BannerShape(copy), 3);
            // The script changes only the shape, so the title's words must come through the
            // restyling untouched.
            EXPECT_EQ(BannerText(copy), "売地");
            break;
        default: break;
        }
        EXPECT_TRUE(copy->GetFlags() & KVO_SELECTED);
        current[c.what] = copy;
    }
}

TEST_F(ViewTextEdit, TheTextDialogOpensOverTheInputAndOneUndoGivesTheOldTextBack)
{
    kvoText* text = AddText(RECT{300, 300, 1500, 600}, "物件名");
    view->SelectObject(text, FALSE);
    bool shownOver = false;
    std::string drawn = "?";
    dialog.seen = [&] {
        // The small square at the text's upper left corner tells whether the input lies over the
        // text and not merely somewhere in the window.
        shownOver = Input()->isVisible() && Input()->geometry().intersects(QRect(Px(300, 300).x, Px(300, 300).y, 10, 10));
        kvoGraphicObject* copy = CopyOf(text);
        drawn = copy ? Utf8(static_cast<kvoText*>(copy)->GetText()) : "no copy";
    };
    ExpectOneUndoStep(ID_TEXT_EDIT);
    EXPECT_EQ(dialog.offered, "物件名");
    EXPECT_TRUE(shownOver);
    EXPECT_EQ(drawn, "") << "only the input shows the text while the dialog is open";
    // The command came without a mouse, so no release has used the flag yet. After a double click
    // it is already clear, because that ends with a release of its own.
    EXPECT_TRUE(qelView::GetPendingBarRefresh());
    // The next release hands the bar its refresh and clears the flag.
    host.barUpdates = 0;
    view->OnLButtonUp(0, Px(1900, 2800));
    EXPECT_FALSE(qelView::GetPendingBarRefresh());
    EXPECT_EQ(host.barUpdates, 1);
}

TEST_F(ViewTextEdit, ACancelledDialogLeavesTheOldTextHiddenBehindAnEqualCopy)
{
    dialog.answer = IDCANCEL;
    for (const char* kind : {"text", "balloon"}) {
        SCOPED_TRACE(kind);
        // Empties the undo history for each kind, so that the single step can be counted from
        // nothing.
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        kvoGraphicObject* old = std::string(kind) == "text"
                                    ? static_cast<kvoGraphicObject*>(AddText(RECT{300, 300, 1500, 600}, "物件名"))
                                    : AddBalloon(RECT{300, 1000, 1200, 1500}, "物件名");
        // A balloon carries its text in an inner object, while a text is that object itself; this
        // gives the words of either.
        auto textOf = [](kvoGraphicObject* o) {
            kvoText* t = o->GetKind() == kvoBalloon::KIND ? static_cast<kvoBalloon*>(o)->GetText()
                                                           : static_cast<kvoText*>(o);
            return Utf8(t->GetText());
        };
        doc->SetModifiedFlag(FALSE);
        view->DeselectAll();
        DoubleClick(Centre(old));
        EXPECT_EQ(dialog.runs > 0, true);
        dialog.runs = 0;
        kvoGraphicObject* copy = CopyOf(old);
        ASSERT_NE(copy, nullptr);
        // Cancel does not put the old object back. The copy stays with the same words and one step
        // is recorded, and undoing that step swaps the two again.
        EXPECT_FALSE(old->GetFlags() & KVO_LIVE);
        EXPECT_TRUE(copy->HasFlags(KVO_LIVE | KVO_VISIBLE));
        EXPECT_EQ(textOf(copy), "物件名");
        EXPECT_EQ(Bounds(copy).left, Bounds(old).left);
        EXPECT_FALSE(doc->IsModified()) << "an unchanged text changes nothing";
        ASSERT_TRUE(Enabled(ID_EDIT_UNDO));
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_TRUE(old->GetFlags() & KVO_LIVE);
        EXPECT_FALSE(copy->GetFlags() & KVO_LIVE);
        EXPECT_FALSE(Enabled(ID_EDIT_UNDO)) << "exactly one step";
        // Undo has made the old object live again, so it is hidden by hand before the next kind is
        // placed.
        old->SetFlags(old->GetFlags() & ~KVO_LIVE);
    }
}

TEST_F(ViewTextEdit, TextEditTakesTheOneTextOrLeaderOfTheSelection)
{
    kvoText* text = AddText(RECT{300, 300, 1500, 600}, "物件名");
    kvoText* other = AddText(RECT{300, 800, 1500, 1100}, "価格");
    kvoText* locked = AddText(RECT{300, 1300, 1500, 1500}, "ロック中", KVO_LOCKED);
    kvoRect* rect = AddRect(1600, 300, 1900, 600);
    kvoLineText* leader = AddLeader(POINT{1800, 2200}, POINT{1300, 1800}, "最寄駅");
    kvoBalloon* balloon = AddBalloon(RECT{300, 2000, 900, 2400}, "新築");
    // The command wants exactly one text or leader line in the selection. Other objects beside it
    // do not matter, a balloon does not count, and a lock does not stop the command, although it
    // does stop the double click.
    const struct {
        const char* name;
        std::vector<kvoGraphicObject*> selection;
        bool enabled;
    } cases[] = {
        {"nothing", {}, false},
        {"a rectangle", {rect}, false},
        {"a balloon", {balloon}, false},
        {"two texts", {text, other}, false},
        {"a text", {text}, true},
        {"a locked text", {locked}, true},
        {"a leader-line text", {leader}, true},
        {"a text and a rectangle", {text, rect}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->DeselectAll();
        for (kvoGraphicObject* o : c.selection)
            view->SelectObject(o, FALSE);
        EXPECT_EQ(Enabled(ID_TEXT_EDIT) != FALSE, c.enabled);
    }
    // The rectangle is selected first, so a command that simply took the first selected object
    // would fail here.
    Select({rect, text});
    dialog.typed = "売地";
    ExpectOneUndoStep(ID_TEXT_EDIT);
    kvoGraphicObject* copy = CopyOf(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Utf8(static_cast<kvoText*>(copy)->GetText()), "売地");
    EXPECT_TRUE(rect->HasFlags(KVO_LIVE));
}

TEST_F(ViewTextEdit, TheInputsFormattingRectangleIsAsWideAsTheTextAndAtLeast742High)
{
    kvoText* shortText = AddText(RECT{300, 300, 1500, 400}, "短い");
    kvoText* tallText = AddText(RECT{1600, 300, 1800, 2700}, "縦");
    for (kvoText* text : {shortText, tallText}) {
        RECT px = Bounds(text);
        view->LogicalToDeviceRect(&px);
        const int w = px.right - px.left, h = px.bottom - px.top;
        // Called directly, with a point that has nothing to do with the text: the place of the
        // input must come from the object's bounds.
        ASSERT_TRUE(view->BeginTextEdit(0, Px(0, 0), text));
        const RECT format = Input()->GetFormatRect();
        EXPECT_EQ(format.left, 0);
        EXPECT_EQ(format.top, 0);
        EXPECT_EQ(format.right, w);
        // Three times the text's height with a floor of 742 pixels: a height of 247 gives 741 and
        // is raised to 742, one of 248 gives 744 and stands.
        EXPECT_EQ(format.bottom, std::max(3 * h, 742));
        EXPECT_EQ(Input()->geometry(), QRect(px.left, px.top, w, h));
        EXPECT_TRUE(Input()->isVisible());
        // Ends this edit, so the next text starts with a free input.
        Input()->Commit();
    }
    EXPECT_EQ(Input()->GetFormatRect().bottom, std::max(3 * (Px(0, 2700).y - Px(0, 300).y), 742));
    // With the line below, this makes sure that the two texts fall on different sides of the
    // limit. If a change of scale moved both to one side, the loop would test only half of the
    // rule.
    EXPECT_GT(3 * (Px(0, 2700).y - Px(0, 300).y), 742) << "the tall text is one";
    EXPECT_LT(3 * (Px(0, 400).y - Px(0, 300).y), 742) << "the short text is one";
}

TEST_F(ViewTextEdit, BeginTextEditLeavesOtherObjectsAlone)
{
    kvoRect* rect = AddRect(300, 300, 900, 900);
    // A refusal has to leave no trace: no input on show, no step, and the rectangle still live.
    // The null object is refused in the same way.
    EXPECT_FALSE(view->BeginTextEdit(0, Px(500, 500), rect));
    EXPECT_FALSE(view->BeginTextEdit(0, Px(500, 500), nullptr));
    EXPECT_FALSE(Input()->isVisible());
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(rect->HasFlags(KVO_LIVE));
}

TEST_F(ViewTextEdit, TitleEditStylesEverySelectedBannerInOneStep)
{
    kvo2DBanner* first = AddBanner(RECT{300, 300, 1500, 600}, "売地");
    kvo2DBanner* second = AddBanner(RECT{300, 900, 1500, 1200}, "新築戸建");
    kvoRect* rect = AddRect(1600, 300, 1900, 600);
    const struct {
        const char* name;
        std::vector<kvoGraphicObject*> selection;
        bool enabled;
    } cases[] = {
        {"nothing", {}, false},
        {"a rectangle", {rect}, false},
        {"a banner", {first}, true},
        {"two banners", {first, second}, false},
        {"a banner and a rectangle", {second, rect}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->DeselectAll();
        for (kvoGraphicObject* o : c.selection)
            view->SelectObject(o, FALSE);
        EXPECT_EQ(Enabled(ID_BANNER_EDIT) != FALSE, c.enabled);
    }

    // Restyling one banner (a double click on it) styles every selected
    // one: the dialog starts from that banner's style, and its result, text
    // included, goes to both in one step.
    script.bannerChange = [](kvoBannerParam* style) {
        style->shape = 5;
        style->ownText = CStringFromUtf8("完成");
        style->SyncPointers();
    };
    Select({first, second});
    // The whole page is recorded before the change, so undo can be held against everything on it
    // and not just the two banners.
    const std::vector<BYTE> before = Content();
    const int stepsBefore = Steps();
    view->EditBannerStyle(first);
    EXPECT_EQ(Steps(), stepsBefore + 1);
    EXPECT_EQ(script.bannerSeenHorizontal, 1);
    for (kvoGraphicObject* old : {static_cast<kvoGraphicObject*>(first), static_cast<kvoGraphicObject*>(second)}) {
        kvoGraphicObject* copy = nullptr;
        // The copies are found by their upper edge among the live objects. The two banners start
        // at 300 and 900, so each old one matches only its own copy.
        for (kvoGraphicObject* o : Live())
            if (o->GetKind() == KVO_KIND_BANNER && Bounds(o).top == Bounds(old).top)
                copy = o;
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(BannerShape(copy), 5);
        EXPECT_EQ(BannerText(copy), "完成");
        EXPECT_TRUE(copy->GetFlags() & KVO_SELECTED);
    }
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Content(), before);
    ASSERT_TRUE(Run(ID_EDIT_REDO));

    // Cancel changes nothing and records nothing.
    script.bannerAnswer = IDCANCEL;
    const int steps = Steps();
    view->DeselectAll();
    for (kvoGraphicObject* o : Live())
        if (o->GetKind() == KVO_KIND_BANNER)
            view->SelectObject(o, FALSE);
    ASSERT_TRUE(Run(ID_BANNER_EDIT));
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ViewTextEdit, RestylingATitleLeavesItsLockAsItWas)
{
    // The lock box only locks a new title; a restyled one that got locked
    // could no longer be edited by a double click.
    const struct {
        const char* name;
        DWORD flags;
        BOOL box;
    } cases[] = {
        {"unlocked, box ticked", 0, TRUE},
        {"locked, box clear", KVO_LOCKED, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects from the round before are hidden first, so the live list below holds this
        // round's banner alone.
        for (kvoGraphicObject* o : Live())
            o->SetFlags(o->GetFlags() & ~KVO_LIVE);
        kvo2DBanner* banner = AddBanner(RECT{300, 300, 1500, 600}, "売地");
        banner->SetFlags(banner->GetFlags() | c.flags);
        script.bannerLock = c.box;
        Select({banner});
        ASSERT_TRUE(Run(ID_BANNER_EDIT));
        const std::vector<kvoGraphicObject*> live = Live();
        ASSERT_EQ(live.size(), 1u);
        EXPECT_NE(live[0], banner) << "restyled as a copy";
        // The flag is compared in both directions: a ticked box must not lock the copy, and a
        // clear box must not unlock it. The expected value is the flag the banner had at the
        // start, 0 or KVO_LOCKED.
        EXPECT_EQ(live[0]->GetFlags() & KVO_LOCKED, c.flags);
    }
}

TEST_F(ViewTextEdit, TheLeaderToolsDoubleClickAsksOnceAndTheReleaseAnswersItsFlag)
{
    view->SetCurrentTool(nullptr);
    view->SetCurrentTool(new kvoLineTextTool(view));
    // Inside the window: the tool takes no point from outside it.
    const CPoint a = Px(400, 1400), b = Px(1200, 1900);
    ASSERT_TRUE(view->PtInClient(a) && view->PtInClient(b));
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, a, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, b, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    // The two clicks have set the ends of the leader; this event finishes it and opens its text
    // dialog.
    Mouse(QEvent::MouseButtonDblClick, b, Qt::LeftButton);
    EXPECT_EQ(dialog.runs, 1) << "the leader's own text dialog, and no edit after it";
    // The tool has already given way to the selection tool within the same event, with the pointer
    // near a fresh text. That must not be taken for a double click on that text, which would open
    // a second dialog.
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
    EXPECT_TRUE(qelView::GetPendingBarRefresh());
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->GetKind(), kvoLineText::KIND);
    EXPECT_EQ(Utf8(static_cast<kvoLineText*>(live[0])->GetText()->GetText()), "新しい文字");
    // Counting starts here, so the one update can only come from the release that follows.
    host.barUpdates = 0;
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    EXPECT_FALSE(qelView::GetPendingBarRefresh());
    EXPECT_EQ(host.barUpdates, 1);
}
