#pragma once

// The window that fills the main frame's client area in place of the view:
// the page view, and around it the tab-scroll arrows, the page tabs, the
// splitter and the horizontal scroll bar along the bottom, the vertical
// scroll bar on the right. The view has no scroll bars of its own; these
// two bars drive it and follow it. A click on a page tab makes that page
// current.

#include "controls/CDibWnd.h"
#include "controls/CResizeButton.h"
#include "controls/CToolTipCtrlEx.h"
#include "platform/ui/Messages.h"

#include <QWidget>

#include <functional>

class CFolderTabCtrl;
class CTabScrollButton;
class QScrollBar;
class kvoView;
struct CFolderTabItem;

// What a page switch needs of the main frame besides the view. The base does
// nothing, which is what a frame without bars and rulers needs.
class CFolderFrameHost {
public:
    virtual ~CFolderFrameHost() = default;
    // The view's in-place text input is open on screen.
    virtual BOOL IsTextInputVisible() { return FALSE; }
    virtual void UpdateStatusBar() {}
    virtual void InvalidateRulers() {}
    // Brings the property bar in line with the page now current (0-based).
    virtual void UpdatePropertyBar(int page) {}
};

class CFolderFrame : public QWidget, public qelMessageTarget, public CResizeButtonOwner {
    Q_OBJECT
public:
    using ViewFactory = std::function<kvoView*(QWidget* frame)>;

    explicit CFolderFrame(QWidget* parent = nullptr);
    ~CFolderFrame() override;

    // Makes the children, then the view in the pane slot. barVisibility
    // below 0 keeps the bars hidden until ShowBars. FALSE when there is no
    // parent or no view.
    BOOL Create(QWidget* parent, const ViewFactory& makeView, UINT tabStringId, int barVisibility);
    // Lowers a positive value to the width less four scroll-bar widths;
    // lays out again when the stored value changes.
    void SetBarWidth(int value);
    // -1 stands for the width of the tab row.
    void ShowBars(int value);
    // SB_HORZ (0) or SB_VERT (1); NULL otherwise.
    QScrollBar* GetScrollBar(int bar) const;
    // Lays out for the current client size.
    void RecalcLayout();
    // Every command goes to the view first, then to the frame's own handling.
    BOOL OnCmdMsg(UINT id);

    // Not owned by the caller; the host must outlive the frame (NULL: none).
    void SetHost(CFolderFrameHost* host);

    kvoView* GetView() const { return m_pView; }
    CFolderTabCtrl* GetTabCtrl() const { return m_pTabs; }
    CTabScrollButton* GetTabScroll() const { return m_pTabScroll; }
    CResizeButton* GetSplitter() const { return m_pSplitter; }
    int GetBarVisibility() const { return m_nBarVisibility; }
    int GetTabAreaEnd() const { return m_nTabAreaEnd; }
    static int BarHeight() { return 15; }

    // The click on tab index: makes its page current and scrolls the row
    // when the tab lies at an edge of it.
    void OnTabChanged(int index);
    // Refills the tab row with pages first..pageCount-1 (0-based) and
    // selects the tab of currentPage.
    void FillPageTabs(int first, int pageCount, int currentPage);
    // The main frame's answer to WM_QEL_PAGETABSCROLL: the row starts one
    // page earlier (direction 0) or later (1), within the document.
    void ScrollPageTabs(int direction);
    // The 0-based page of the first tab, -1 without tabs.
    int GetFirstTabPage() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnResizeButton(UINT message, int x, int y) override;

protected:
    // The view's link of the command route; nothing takes commands here yet.
    virtual BOOL OnViewCommand(UINT id);
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout(int cx, int cy);
    void TakeSplitterPosition();
    void LinkScrollBars();

    CFolderTabCtrl* m_pTabs = nullptr;
    QScrollBar* m_pHorz = nullptr;
    QScrollBar* m_pVert = nullptr;
    CTabScrollButton* m_pTabScroll = nullptr;
    CResizeButton* m_pSplitter = nullptr;
    int m_nBarVisibility = 1;
    UINT m_nTabStringId = 0;
    int m_nTabScrollWidth = 40;
    int m_nSplitterWidth = 5;
    int m_nTabAreaEnd = 200;
    bool m_created = false;
    kvoView* m_pView = nullptr;
    CDibButton m_dibButton;
    CToolTipCtrlEx m_toolTip;
    CFolderFrameHost* m_pHost = nullptr;
};
