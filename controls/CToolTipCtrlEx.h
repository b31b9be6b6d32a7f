#pragma once

// The kit's tool-tip control. Bars and views register tools: a whole child
// window, or a rectangle of a window under a tool id. Hovering a tool shows
// its text; a window tool also takes the text as its accessible name.

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class CToolTipCtrlEx : public QObject {
    Q_OBJECT
public:
    explicit CToolTipCtrlEx(QObject* parent = nullptr);
    ~CToolTipCtrlEx() override;

    BOOL Create(QWidget* owner);
    BOOL IsCreated() const { return m_owner != nullptr; }
    // The whole window is the tool.
    BOOL AddTool(QWidget* window, const CString& text);
    // A rectangle of window's client area, told apart by id.
    BOOL AddTool(QWidget* window, const CString& text, const RECT& rect, UINT id);
    void DelTool(QWidget* window, UINT id = 0);
    void UpdateTipText(const CString& text, QWidget* window, UINT id = 0);
    void SetToolRect(QWidget* window, UINT id, const RECT& rect);
    int GetToolCount() const { return int(m_tools.size()); }
    // FALSE when no such tool.
    BOOL GetText(CString* text, QWidget* window, UINT id = 0) const;
    // The text of the tool at the client point of window; FALSE when none.
    BOOL HitTest(QWidget* window, POINT p, CString* text) const;
    void Activate(BOOL on) { m_bActive = on; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool {
        QPointer<QWidget> window;
        UINT id;
        bool wholeWindow;
        RECT rect;
        CString text;
    };
    Tool* Find(QWidget* window, UINT id);
    const Tool* Find(QWidget* window, UINT id) const;
    void Watch(QWidget* window);

    QPointer<QWidget> m_owner;
    std::vector<Tool> m_tools;
    BOOL m_bActive = TRUE;
};

// Adds the whole of child as a tool of tip, with text as its tip.
BOOL AddToolTipForWindow(CToolTipCtrlEx* tip, QWidget* child, const CString& text);
