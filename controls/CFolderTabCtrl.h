#pragma once

// The row of folder-style page tabs under the view: trapezoids, wide side
// up, neighbours overlapping by 8 pixels, the current tab drawn last on top
// in the window colour. A click on a tab that is not current selects it and
// then tells the parent (tabClicked).

#include "controls/CDibToolBar.h"
#include "platform/base/Geometry.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/text/CString.h"

#include <memory>
#include <vector>

class CDC;

struct CFolderTabItem {
    CString m_text;
    CRect m_rect{0, 0, 0, 0};
    CRgn m_rgn;
};

// Style flag: a frame line around the whole control.
constexpr DWORD FTS_FULLBORDER = 0x1;
// The notification code of a tab click.
constexpr UINT FTN_TABCHANGED = 1;

// Lets assistive technology see the tabs of every tab row, each with its
// text, and press them.
void InstallFolderTabAccessible();

class CFolderTabCtrl : public CDibToolBar {
    Q_OBJECT
public:
    explicit CFolderTabCtrl(QWidget* parent = nullptr);
    ~CFolderTabCtrl() override;

    // Places the control in parent with the id and makes the two default
    // fonts; FALSE without a parent.
    virtual BOOL Create(DWORD style, const RECT& rect, QWidget* parent, UINT id, DWORD styleFlags = 0);
    // One tab per line of the string resource; FALSE when it is missing.
    virtual BOOL LoadTabs(UINT stringId);
    // Takes the place, id and size of a placeholder item of parent (13
    // pixels high); FALSE when there is none.
    BOOL CreateFromStatic(UINT id, QWidget* parent);

    void AddTab(const CString& text);
    void AddTabAtHead(const CString& text);
    BOOL RemoveTab(int index);
    void RemoveAllTabs();
    int GetItemCount() const { return int(m_tabs.size()); }
    CFolderTabItem* GetTab(int index) const;
    int GetCurSel() const { return m_nCurrent; }
    // What a click on the tab does: selects it and, when it was not
    // current, notifies.
    void ClickTab(int index);
    // -1 out of range; the index unchanged when already current. Never notifies.
    int SelectTab(int index);
    // Copies of the two fonts' LOGFONTs replace the fonts in use.
    void SetFonts(CFont* normal, CFont* current);
    // The first tab in list order whose outline holds the point, -1 for none.
    int HitTest(POINT p) const;
    void InvalidateTab(int index, BOOL erase = TRUE);
    void RecalcLayout();
    int GetRowWidth() const { return m_nRowWidth; }
    DWORD GetStyleFlags() const { return m_dwStyleFlags; }

    // The whole control on a DC of its client size.
    void Draw(CDC* dc);
    int PaintCount() const { return m_nPaints; }

signals:
    // After the clicked tab was made current.
    void tabClicked(int index, CFolderTabItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int DrawTab(CDC* dc, const CFolderTabItem& tab, CFont* font, BOOL current, BOOL disabled);
    void MakeFont(CFont* font, int height);
    QRect RectOf(int index) const;

    std::vector<std::unique_ptr<CFolderTabItem>> m_tabs;
    DWORD m_dwStyleFlags = 0;
    int m_nCurrent = 0;
    CFont m_fontNormal;
    CFont m_fontCurrent;
    int m_nRowWidth = 0;
    int m_nPaints = 0;
};
