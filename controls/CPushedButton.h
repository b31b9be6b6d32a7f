#pragma once

// A static item painted as a push button that can stay pressed; dialogs use
// pairs of them as toggles and decide themselves which one is pressed.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QWidget>

class CBitmap;
class CDC;

class CPushedButton : public QWidget {
    Q_OBJECT
public:
    explicit CPushedButton(QWidget* parent = nullptr);
    ~CPushedButton() override;

    // Stores the state; repaints only a window that is shown.
    void SetPushed(BOOL pushed);
    BOOL GetPushed() const { return m_bPushed; }
    // The caption, CP932; lines split at CR/LF.
    void SetWindowText(const CString& text);
    const CString& GetWindowText() const { return m_text; }

    // Paints the control into a DC sized like its client area.
    void Draw(CDC* dc);

signals:
    // The left button went up over the control (the static's click).
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BOOL m_bPushed = FALSE;
    CBitmap* m_pBitmap = nullptr;
    CString m_text;
};
