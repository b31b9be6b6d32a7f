#pragma once

// Tips for rectangles of a window, their text given when the tool is added
// or asked for at the moment the tip shows (the text callback). The rulers
// name each guide's marker this way.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <vector>

class QWidget;

// Text of a tool that asks its window when the tip shows.
inline const char* const LPSTR_TEXTCALLBACK = reinterpret_cast<const char*>(-1);

class kvoRectToolTip : public QObject {
public:
    // Asked for the text of a tool added with LPSTR_TEXTCALLBACK.
    using TextCallback = std::function<CString(UINT id)>;

    kvoRectToolTip(QWidget* window, TextCallback callback);
    ~kvoRectToolTip() override;

    void AddTool(UINT id, const RECT& rect, const char* text);
    // Removes the tool of that id and rectangle; FALSE when there is none.
    BOOL DelTool(UINT id, const RECT& rect);
    int GetToolCount() const { return int(m_tools.size()); }
    // The text of the first tool whose rectangle holds p; FALSE for none.
    BOOL TextAt(QPoint p, CString* text) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool {
        UINT id;
        QRect rect;
        bool callback;
        CString text;
    };
    QWidget* m_window;
    TextCallback m_callback;
    std::vector<Tool> m_tools;
};

// Adds a tool for a rectangle of window (client pixels) to tip.
BOOL AddToolTipForRect(kvoRectToolTip* tip, QWidget* window, const char* text, const RECT& rect, UINT id);
// Takes back a tool that AddToolTipForRect added with the same arguments.
BOOL RemoveToolTipForRect(kvoRectToolTip* tip, QWidget* window, const char* text, const RECT& rect, UINT id);
