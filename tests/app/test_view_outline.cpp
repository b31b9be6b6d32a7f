// Property outlines on the page: the view's command 151 with its samples
// dialog answered by script, and the insertion the property-list import
// pastes through (text object, centred, stepped, one undo step each).
#include "ViewEditFixture.h"

#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/dlgThingOutlineSample.h"
#include "resources/OutlineIds.h"
#include "resources/navi/NaviIds.h"

#include <QPlainTextEdit>

namespace {

// The runner plays the user: it reads typed and answer when a command opens the dialog, so a test
// can change either between two runs, and it leaves the dialog count and the last title behind for
// the checks.
class OutlineOnPage : public ViewEditing {
protected:
    void SetUp() override
    {
        ViewEditing::SetUp();
        qelView::SetDialogRunner([this](QDialog* d) {
            ++dialogs;
            // A dialog of another class, or an answer other than IDOK, ends here as a cancel. It
            // has already been counted, but title keeps its old value.
            auto* dialog = qobject_cast<dlgThingOutlineSample*>(d);
            if (!dialog || answer != IDOK)
                return IDCANCEL;
            title = dialog->windowTitle();
            qobject_cast<QPlainTextEdit*>(GetDlgItem(dialog, IDC_SAMPLE_EDIT))->setPlainText(typed);
            dialog->OnOK();
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The runner is static in qelView and its lambda holds this, so it is cleared before the
        // fixture goes away.
        qelView::SetDialogRunner(nullptr);
        ViewEditing::TearDown();
    }

    // The line break is a bare \n as a text box holds it; the text object is expected to come out
    // with \r\n and with no break added at the end.
    QString typed = QStringLiteral("◆価格／3,980万円\n◆所在地／横浜市");
    int answer = IDOK;
    int dialogs = 0;
    QString title;
};

// A failed ASSERT returns from this helper alone, so the calling test goes on to its next line.
void ExpectOutlineText(kvoGraphicObject* object, const CString& text)
{
    ASSERT_EQ(object->GetKind(), KVO_KIND_TEXT);
    auto* t = dynamic_cast<kvoText*>(object);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetText(), text);
    EXPECT_EQ(t->GetTextDraw()->GetParams()->charWidth, 30);
    EXPECT_EQ(t->GetTextDraw()->GetParams()->charHeight, 30);
    EXPECT_EQ(object->GetLineDraw()->GetStyle(), UINT(PS_NULL));
    EXPECT_EQ(object->GetFillDraw(), nullptr);
}

TEST_F(OutlineOnPage, TheEditedSampleStandsCentredAndSelectedAlone)
{
    kvoRect* before = AddRect(100, 100, 300, 300);
    Select({before});
    ASSERT_TRUE(Enabled(ID_NAVI_INSERT_OUTLINE));
    Run(ID_NAVI_INSERT_OUTLINE);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(title, QStringLiteral("物件概要枠の作成"));
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    kvoGraphicObject* outline = live[1];
    ExpectOutlineText(outline, "◆価格／3,980万円\r\n◆所在地／横浜市"_sj);
    EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{outline});
    CPoint centre;
    view->GetClientCenter(&centre);
    // Made at the origin, then moved by the centre less half its update
    // rectangle, which reaches a little beyond the frame.
    RECT r;
    outline->GetUpdateRect(&r);
    const RECT b = Bounds(outline);
    EXPECT_EQ(b.left, centre.x - (r.right - r.left) / 2);
    EXPECT_EQ(b.top, centre.y - (r.bottom - r.top) / 2);
    // Halving the update rectangle rather than the frame puts the frame off centre by half the
    // difference of their widths. With an update rectangle 20 wider than the frame, the frame's
    // middle lies 10 left of the centre, and the tolerance is 10 plus 1 for integer division.
    EXPECT_NEAR((b.left + b.right) / 2, centre.x, (r.right - r.left - (b.right - b.left)) / 2 + 1);
    EXPECT_LT(b.bottom - b.top, 3000) << "the frame fits the text";
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(OutlineOnPage, OneUndoTakesTheSampleAwayAndCancelInsertsNothing)
{
    AddRect(100, 100, 300, 300);
    ExpectOneUndoStep(ID_NAVI_INSERT_OUTLINE);
    answer = IDCANCEL;
    // Counted after the undo check, so the cancelled run is measured against whatever that check
    // left on the page.
    const size_t count = Live().size();
    Run(ID_NAVI_INSERT_OUTLINE);
    EXPECT_EQ(Live().size(), count);
}

TEST_F(OutlineOnPage, PastesStepFiftyUnitsAndUndoOneAtATime)
{
    const CString text = "◆価格／2480万円\r\n"_sj;
    ASSERT_TRUE(view->InsertOutlineText(text, 0));
    // The second argument shifts the text from the common centred place along both axes, so the
    // second paste lies 50 right of and 50 below the first.
    ASSERT_TRUE(view->InsertOutlineText(text, 50));
    std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    ExpectOutlineText(live[1], text);
    EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{live[1]});
    const RECT first = Bounds(live[0]), second = Bounds(live[1]);
    EXPECT_EQ(second.left - first.left, 50);
    EXPECT_EQ(second.top - first.top, 50);
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(Bounds(live[0]).left, first.left);
}

} // namespace
