#pragma once

// The program's small tip window: a child window showing one line of text,
// sized to it with 6 pixels to spare each way. The floor-plan resize shows
// the drawing scale in one.

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

#include <QLabel>

class qelToolTip : public QLabel {
public:
    qelToolTip();

    // A hidden window at (x, y) of parent's client area; FALSE without a parent.
    BOOL Create(QWidget* parent, int x, int y, const char* text, DWORD style, UINT id);
    // Resizes to the new text, keeping the top-left corner.
    void SetText(const char* text);
    const CString& GetText() const { return m_text; }
    UINT GetId() const { return m_id; }
    // In the parent's client pixels.
    RECT GetWindowRect() const;

private:
    void FitToText();

    CString m_text;
    UINT m_id = 0;
};
