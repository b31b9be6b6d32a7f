/*
 * Checks that the text commands of the view make their tools and that text entered through them
 * reaches the page, the saved bytes and the screen. The fixture puts scripted output services and
 * a property bar owner behind the global service pointers, then drives the view by command
 * handlers and mouse events. A text is made by setting the script's answer, firing the text
 * command and dragging a box, after which the object is taken from the page. The tests share the
 * factory's text prototype, whose style is saved on set-up and put back on tear-down.
 */
#include "ViewTestFixture.h"
#include "propbars/TextToolsSupport.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/view/kvoTextTool.h"
#include "resources/MainMenu.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// The view with the bar owner beside it and the dialogs scripted, as the
// program holds them once the user has picked a tool from 挿入.
class ViewTextTools : public ViewInFrame {
protected:
    void SetUp() override
    {
        // The output services are in place before the base fixture builds the view. The bar host
        // waits until afterwards, since it takes the view and document that the base set-up makes.
        SetOutputServices(&output);
        ViewInFrame::SetUp();
        barHost.view = view;
        barHost.document = doc.get();
        owner = std::make_unique<qelDialogBars>(&barHost);
        SetPropertyBarServices(owner.get());
        // The style the review picture changes: its writing and size.
        saved = *Painter()->GetParams();
    }
    void TearDown() override
    {
        // The prototype belongs to the factory singleton and outlives the fixture, so a changed
        // style would leak into later tests. Only direction, height and width are put back; a test
        // that changes another field must add it here.
        Painter()->SetDirection(saved.direction);
        Painter()->GetParams()->charHeight = saved.charHeight;
        Painter()->GetParams()->charWidth = saved.charWidth;
        // The global pointer is cleared before the owner is destroyed, so that it never points at
        // a dead object.
        SetPropertyBarServices(nullptr);
        owner.reset();
        SetOutputServices(nullptr);
        ViewInFrame::TearDown();
    }
    // The cast is unchecked and relies on the prototype registered for KVO_KIND_TEXT being a
    // kvoText.
    static kvoTextDraw* Painter()
    {
        return static_cast<kvoText*>(kvoObjectFactory::GetInstance()->FindPrototype(KVO_KIND_TEXT))->GetTextDraw();
    }
    // Calls the handler directly, without asking whether the command is enabled. A failed
    // assertion here returns from Fire only; the calling test runs on.
    void Fire(UINT id)
    {
        const auto* handler = view->FindHandler(id);
        ASSERT_NE(handler, nullptr) << id;
        (*handler)(id);
    }
    // A drag on the page between two logical points, by the mouse.
    void DragOnPage(POINT a, POINT b)
    {
        QWidget* vp = view->viewport();
        const CPoint pa = Px(a.x, a.y), pb = Px(b.x, b.y);
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(pa.x, pa.y));
        // A move has no button of its own, so the causing button is NoButton, while the held
        // buttons name the left one, which is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(pb.x, pb.y), vp->mapToGlobal(QPointF(pb.x, pb.y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(pb.x, pb.y));
    }
    // Returns null unless the page then holds exactly one live object and it is a kvoText, so it
    // suits an empty page only. The script's answer is set before the drag.
    kvoText* MakeText(const char* utf8)
    {
        script.editText = utf8;
        Fire(ID_TOOL_TEXT);
        DragOnPage(POINT{300, 300}, POINT{1500, 1500});
        const auto live = Live();
        return live.size() == 1 ? dynamic_cast<kvoText*>(live[0]) : nullptr;
    }

    DialogScript script;
    ScriptedOutput output{script};
    TestBarHost barHost;
    std::unique_ptr<qelDialogBars> owner;
    TextDrawParams saved;
};

TEST_F(ViewTextTools, TheInsertMenusIdsMakeTheTextTools)
{
    const std::pair<UINT, int> cases[] = {
        {ID_TOOL_TEXT, KVO_TOOL_TEXT},
        {ID_TOOL_BANNER, KVO_TOOL_BANNER},
        {ID_TOOL_LINETEXT, KVO_TOOL_LINE_TEXT},
        {ID_TOOL_BALLOON_RECT, KVO_TOOL_BALLOON_RECT},
        {ID_TOOL_BALLOON_ROUNDRECT, KVO_TOOL_BALLOON_ROUND_RECT},
        {ID_TOOL_BALLOON_ELLIPSE, KVO_TOOL_BALLOON_ELLIPSE},
    };
    for (const auto& [id, tool] : cases) {
        Fire(id);
        EXPECT_EQ(view->GetCurrentToolId(), tool) << id;
    }
}

TEST_F(ViewTextTools, ATextTypedOnThePageIsSavedWithTheDocument)
{
    auto* input = dynamic_cast<qelTextInputCtrl*>(view->GetTextInput());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(GetDlgCtrlID(input), IDC_VIEW_TEXT_INPUT);
    EXPECT_EQ(input->accessibleName().toStdString(), "文字入力");

    kvoText* text = MakeText("物件名");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Cp932ToUtf8(text->GetText().GetString()), "物件名");
    EXPECT_FALSE(input->isVisible());
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
    // Read back from the saved bytes.
    const std::vector<BYTE> saved = Saved();
    CMemFile mem;
    mem.Write(saved.data(), UINT(saved.size()));
    // Writing leaves the position at the end of the file; without the rewind the archive would
    // find nothing to read.
    mem.SeekToBegin();
    kvoDocument back;
    {
        // The inner block ends the archive before the loaded document is examined and before the
        // file goes away.
        CArchive ar(&mem, CArchive::load);
        back.Serialize(ar);
    }
    kvoPaper* page = back.GetCanvas() ? back.GetCanvas()->GetCurrentPage() : nullptr;
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetChildCount(), 1);
    auto* read = dynamic_cast<kvoText*>(page->GetChild(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Cp932ToUtf8(read->GetText().GetString()), "物件名");
}

// Under a real display: BRINKELT_SHOT_DIR=dir xvfb-run with QT_QPA_PLATFORM=xcb
// keeps pictures of the in-place input over a vertical text, and of the text
// it leaves on the page.
TEST_F(ViewTextTools, PictureForReview)
{
    const QByteArray out = qgetenv("BRINKELT_SHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP();
    // The style is changed on the prototype before MakeText, so the new text is made with it in
    // force.
    Painter()->SetDirection(90);
    Painter()->GetParams()->charHeight = 250;
    Painter()->GetParams()->charWidth = 250;
    top->activateWindow();
    QTest::qWait(300);
    kvoText* text = MakeText("物件名");
    ASSERT_NE(text, nullptr);
    auto* input = dynamic_cast<qelTextInputCtrl*>(view->GetTextInput());
    // The view's edit command does the same on a selected text.
    GetPropertyBarServices()->AttachText(text, 1, 0, 0);
    input->setFocus();
    // The expected string has the typed characters after the existing ones, so the cursor must be
    // at the end first.
    input->moveCursor(QTextCursor::End);
    for (QChar c : QString::fromUtf8("駅近")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(input, &press);
    }
    // This event carries only composing text and no commit string. The final check still expects
    // it, 物件名 + 駅近 + 徒歩, so leaving the input must keep an unfinished composition.
    QInputMethodEvent composing(QString::fromUtf8("徒歩"), {});
    QCoreApplication::sendEvent(input, &composing);
    QTest::qWait(400);
    const QString dir = QString::fromLocal8Bit(out);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/brinkelt-text-input-vertical.png"));
    // Moving the focus away is what ends the edit; the wait lets the events run before the input
    // and text are checked.
    view->setFocus();
    QTest::qWait(400);
    EXPECT_FALSE(input->isVisible());
    EXPECT_EQ(Cp932ToUtf8(text->GetText().GetString()), "物件名駅近徒歩");
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/brinkelt-text-vertical-done.png"));
}

} // namespace
