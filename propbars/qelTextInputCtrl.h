#pragma once

// The edit box the editing view lays over a text object: it shows the text
// in the object's font (scaled to the zoom), colour and solid fill, takes
// what is typed (the input method's open composition too) and, as it loses
// the focus, writes it back into the object as one undo step. Esc does not
// cancel; Enter makes a new line.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QPlainTextEdit>

#include <functional>

class kvoGraphicObject;
class kvoText;
class kvoView;

class qelTextInputCtrl : public QPlainTextEdit {
    Q_OBJECT
public:
    // Made hidden over view's page area.
    explicit qelTextInputCtrl(kvoView* view);

    // Fills the control for text: mode 0 a new text not yet recorded, 1 an
    // existing one; (x, y) the logical point the edit started at.
    void BeginEdit(kvoText* text, int mode, int x, int y);
    // BeginEdit, then what every user of the control does next: the object's
    // own text emptied so that the page does not draw it twice, the control
    // laid over the object's frame and shown.
    void AttachText(kvoText* text, int mode, int x, int y);
    // The commit run when the control loses the focus while shown: 1 when
    // the text stays, 0 when a new empty text was removed, -1 when hidden
    // or without an object.
    int Commit();
    // What the control holds now, as a stored text (line breaks CR LF), and
    // the same put in its place.
    CString GetTypedText() const;
    void SetTypedText(const CString& text);
    // The formatting rectangle (pixels, from the control's corner) the view
    // gives the text: as wide as the control, and room below for lines that
    // the text gains. BeginEdit empties it.
    void SetFormatRect(const RECT& rect);
    RECT GetFormatRect() const { return m_rcFormat; }
    // While held, losing the focus does not commit: the view's text dialog
    // opens over the control and takes the focus from it.
    void HoldCommit(BOOL hold) { m_bHoldCommit = hold; }
    // Lets go of the object without writing anything into it.
    void ForgetObject() { SetObject(nullptr); }

    kvoText* GetObject() const { return m_pText; }
    int GetMode() const { return m_nMode; }
    // What the control was filled with; the view prefills its dialog with it.
    const CString& GetDisplayedText() const { return m_strDisplayed; }
    const CString& GetStartingText() const { return m_strStarting; }
    BOOL IsOpaque() const { return m_bOpaque; }
    COLORREF GetBackColor() const { return m_crBack; }
    // The input method's composition not yet committed.
    const QString& GetPreedit() const { return m_preedit; }
    // Told whenever the control takes on or lets go of an object.
    void SetObjectWatcher(std::function<void(kvoGraphicObject*)> watcher) { m_watcher = std::move(watcher); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetObject(kvoText* text);
    // What the edit is about on the page: the text, or the leader-line text
    // or balloon it is the text of.
    kvoGraphicObject* Owner() const;
    void ApplyLook();
    // The part of the page under the control repainted, then the control.
    void RepaintUnder();

    kvoView* m_pView;
    kvoText* m_pText = nullptr;
    COLORREF m_crBack = 0;
    BOOL m_bOpaque = FALSE;
    int m_nMode = 0;
    POINT m_ptStart{0, 0};
    BOOL m_bPlaceholder = FALSE;
    BOOL m_bHoldCommit = FALSE;
    RECT m_rcFormat{0, 0, 0, 0};
    CString m_strStarting;
    CString m_strDisplayed;
    QString m_preedit;
    std::function<void(kvoGraphicObject*)> m_watcher;
};

// The text the control shows for a stored text: the raw text with ctrl, else
// the placeholders resolved; a token whose value is empty shows as its name
// in parentheses. placeholder: the shown text differs from the stored one.
CString TextInputDisplayText(const CString& stored, BOOL ctrl, BOOL* placeholder);
