#pragma once

// The program's small tip window: a child window showing its text in the
// tip colours inside a black frame, sized to the text with 6 pixels to
// spare each way. The floor-plan resize shows the drawing scale in one.

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

#include <QWidget>

class CDC;

class qelToolTip : public QWidget {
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
    // The text extent on a display DC in its default font, plus 6 each way.
    static CSize MeasureText(const char* text);
    void Draw(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CString m_text;
    UINT m_id = 0;
};
