/*
 * Adds to the text tool fixture what the two text bars need: ready-made texts and leader-line
 * texts, typed access to the current bar, clicks by control id and a simulated focus change into
 * the in-place editor. Set-up copies the leader prototype's style and the application font list
 * after the base fixture is ready; tear-down writes them back before the base fixture goes. The
 * prototypes are shared through the object factory, so a style left changed would reach the next
 * test.
 */
#pragma once

// The text bars on a page view with the in-place editor beside them: texts
// and leader-line texts on the page, and the prototypes both bars change put
// back as they were after every test.

#include "TextToolsSupport.h"

#include "controls/CDibToolBarButton.h"
#include "controls/CFontCombo.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPolygon.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelLineTextToolBar.h"
#include "propbars/qelNumberComboBox.h"
#include "propbars/qelTextToolBar.h"
#include "resources/textbar/TextBarIds.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

class TextBarSession : public TextToolSession {
protected:
    void SetUp() override
    {
        TextToolSession::SetUp();
        m_fonts = GetApplicationFontList();
        kvoLineText* proto = LeaderPrototype();
        kvoTextDraw* painter = proto->GetText()->GetTextDraw();
        // The copied params refer to their face and text by pointer, so both strings are also kept
        // in CStrings of the fixture's own, and tear-down aims the pointers at those before it
        // hands the params back.
        m_leaderParams = *painter->GetParams();
        m_leaderFace = painter->GetFaceName();
        m_leaderString = painter->GetText();
        m_leaderColor = painter->GetColor();
        m_leaderFrame.CopyFrom(*proto->GetText()->GetLineDraw());
        // A prototype without a fill is kept as null, and tear-down then sets null again.
        m_leaderFill.reset(proto->GetFillDraw() ? proto->GetFillDraw()->Clone() : nullptr);
    }
    void TearDown() override
    {
        kvoLineText* proto = LeaderPrototype();
        kvoTextDraw* painter = proto->GetText()->GetTextDraw();
        m_leaderParams.face = m_leaderFace.GetString();
        m_leaderParams.text = m_leaderString.GetString();
        painter->SetParams(&m_leaderParams);
        painter->SetColor(m_leaderColor);
        proto->GetText()->GetLineDraw()->CopyFrom(m_leaderFrame);
        // The prototype gets a clone of its own, since the kept fill still belongs to the
        // unique_ptr.
        proto->SetFillDraw(m_leaderFill ? m_leaderFill->Clone() : nullptr);
        SetApplicationFontList(m_fonts);
        TextToolSession::TearDown();
    }

    // A text on the page with the given style fields.
    kvoText* AddText(int style = 1, int alignment = 1, int lineBreak = 0, int height = 50, int y = 100)
    {
        // The box is 800 wide and 300 high from y down: the default y of 100 gives 100 to 400.
        // Tests that want several texts apart pass different values of y.
        auto* text = static_cast<kvoText*>(Add(KVO_KIND_TEXT, RECT{100, y, 900, y + 300}));
        text->SetText(CStringFromUtf8("駅近"));
        TextDrawParams* p = text->GetTextDraw()->GetParams();
        p->style = style;
        p->alignment = alignment;
        p->lineBreak = lineBreak;
        // One value serves for width and height, so the characters start out square.
        p->charWidth = p->charHeight = height;
        return text;
    }
    kvoLineText* AddLeader(int y = 100)
    {
        auto* leader = new kvoLineText;
        // With the default y the line runs from (100, 100) to (400, 300).
        const POINT pts[] = {{100, y}, {400, y + 200}};
        leader->SetPoints(pts, 2, view->GetViewport(), KVO_VISIBLE | KVO_LIVE);
        leader->SetFlags(leader->GetFlags() | KVO_VISIBLE | KVO_LIVE);
        Page()->AddChild(leader);
        return leader;
    }
    static const TextDrawParams& ParamsOf(kvoGraphicObject* o)
    {
        // Anything that is not a leader text is cast to kvoText unchecked, so pass only these two
        // kinds. The reference points into the object and is stale once a step has replaced it.
        if (o->GetKind() == kvoLineText::KIND)
            return *static_cast<kvoLineText*>(o)->GetText()->GetTextDraw()->GetParams();
        return *static_cast<kvoText*>(o)->GetTextDraw()->GetParams();
    }
    qelTextToolBar* TextBar() { return dynamic_cast<qelTextToolBar*>(Bar()); }
    qelLineTextToolBar* LeaderBar() { return dynamic_cast<qelLineTextToolBar*>(Bar()); }
    // Clicks the control of id in the current bar.
    void ClickItem(int id)
    {
        QWidget* w = GetDlgItem(Bar(), id);
        ASSERT_NE(w, nullptr) << id;
        // Check boxes and radio buttons react only over their indicator and label, which the
        // middle of a wide control can miss; a point near the top left corner also fits push
        // buttons.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3));
    }
    // The in-place editor takes the focus, as a click into the text gives it.
    void FocusInput(kvoText* text)
    {
        // The text is attached first, so the editor already has it when the focus event arrives.
        // sendEvent delivers at once, so the focus handling has run when this returns.
        input->AttachText(text, 1, 0, 0);
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(input, &in);
    }

private:
    TextDrawParams m_leaderParams;
    CString m_leaderFace, m_leaderString;
    COLORREF m_leaderColor = 0;
    kvoLineDraw m_leaderFrame{0, 0, 0, FALSE, 0, ""};
    std::unique_ptr<kvoFillDraw> m_leaderFill;
    std::vector<CString> m_fonts;
};
