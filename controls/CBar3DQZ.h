#pragma once

// The program's picture tool bar: one row of items drawn over a tiled
// background, with its own pointer tracking for the normal, hot, pressed and
// disabled pictures, and the enabled and checked states taken from the
// command route while the program is idle.

#include "controls/CBarItems.h"
#include "controls/CCmdUI.h"

#include <QBasicTimer>
#include <QMetaObject>
#include <QWidget>

#include <memory>
#include <vector>

class kvoRectToolTip;

// What the bars need of the main window; the frame gives itself, tests give
// a recorder.
class CBarMainWindow {
public:
    virtual ~CBarMainWindow() = default;
    // A menu command, handled before this returns.
    virtual void SendCommand(UINT id) = 0;
    virtual void WriteLogLine(const char* text) = 0;
    virtual void SetZoomComboBox(_CComboBox* combo) = 0;
    // Applies the zoom chosen in the zoom combo box.
    virtual void OnZoomSelChange() = 0;
};

void SetBarMainWindow(CBarMainWindow* window);
// Makes every picture bar's items reachable through the accessibility tree.
void InstallBar3DQZAccessible();
CBarMainWindow* GetBarMainWindow();

// One item of the update pass: its index and id in the bar.
class CBar3DQZCmdUI : public CCmdUI {
public:
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetText(const char* text) override {}
};

class CBar3DQZ : public QWidget {
    Q_OBJECT
public:
    explicit CBar3DQZ(QWidget* parent = nullptr);
    ~CBar3DQZ() override;

    // Makes the bar a child of parent; borders are kept for the layout.
    BOOL CreateEx(QWidget* parent, DWORD controlStyle, DWORD style, const RECT& borders, UINT id);

    virtual void OnItemClicked(int index) {}
    virtual void OnComboSelChanged(int index, int selection) {}
    virtual void OnMenuCommand(UINT id) {}
    virtual void OnLeaveItems() {}
    virtual void OnItemHover(int index) {}

    BOOL AddButton(CBarPicture p0, CBarPicture p1, CBarPicture p2, CBarPicture p3, int id = -1);
    BOOL AddButtonFromFiles(const CString& f0, const CString& f1, const CString& f2, const CString& f3, int id = -1);
    BOOL AddSeparator();
    BOOL AddImageSeparator(const CString& path);
    BOOL AddComboBox(CBarPicture p0, CBarPicture p1, CBarPicture p2, int id = -1);

    BOOL SetBackgroundPicture(CBarPicture picture);
    BOOL SetBackgroundPictureFile(const CString& path);
    BOOL SetSeparatorPicture(CBarPicture picture, int padLeft, int padRight);
    BOOL SetSeparatorPictureFile(const CString& path, int padLeft, int padRight);
    void SetLeftMargin(int x);
    void SetTopMargin(int y);
    void SetLayoutFlags(DWORD flags) { m_dwLayout = flags; }
    DWORD GetLayoutFlags() const { return m_dwLayout; }
    int GetThickness() const { return m_nThickness; }

    int GetItemCount() const { return int(m_items.size()); }
    CBarButton* GetItem(int index) const;
    int IndexOfItem(const CBarButton* item) const;
    BOOL RemoveItem(int index);
    void RemoveAll();
    BOOL SetItemTipText(int index, const CString& text);
    BOOL SetItemPicture(int index, int state, CBarPicture picture);
    int GetItemFlags(int index) const;
    int GetItemID(int index) const;
    BOOL SetItemID(int index, int id);
    BOOL IsComboItem(int index) const;
    BOOL IsSeparatorItem(int index) const;
    BOOL InvalidateItem(int index);
    BOOL UpdateItemState(int index, int newFlags);
    void RecalcItemLayout();
    void RebuildToolTips();

    BOOL AddComboString(int index, const CString& text);
    BOOL SetComboCurSel(int index, int sel);
    int GetComboCurSel(int index) const;
    int GetComboCount(int index) const;

    // The update pass: each item with an id asks route for its state.
    void OnUpdateCmdUI(CCmdUIRoute* route, BOOL disableIfNoHandler);
    // Where the idle update pass asks; none runs without one.
    void SetUpdateRoute(CCmdUIRoute* route) { m_pRoute = route; }
    kvoRectToolTip* GetToolTip() const { return m_pToolTip.get(); }

    QSize sizeHint() const override;

    // Shared by the items.
    const QImage* SeparatorPicture(CBarPicture* temporary) const;
    int m_nSeparatorPadLeft = 5;
    int m_nSeparatorPadRight = 5;
    int m_nThickness = 1;
    int m_nLeftMargin = 5;
    int m_nTopMargin = 5;
    DWORD m_dwLayout = 0;
    int m_nSpacing = 0;

protected:
    // Where the pointer is, in bar pixels, and whether the logical left
    // button is down; tests replace them.
    virtual QPoint CursorPosition() const;
    virtual bool LeftButtonDown() const;

    virtual void Draw(QPainter* dc, const QRect& client, const QRect& paint);
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    BOOL AppendItem(std::unique_ptr<CBarButton> item);
    BOOL HoverItem(int index, QPoint point, int target, bool notify);
    void PressItems(QPoint point);
    void OnIdle();

    CBarPicture m_pBackground;
    CString m_strBackgroundFile;
    CBarPicture m_pSeparatorPicture;
    CString m_strSeparatorFile;
    std::vector<std::unique_ptr<CBarButton>> m_items;
    std::unique_ptr<kvoRectToolTip> m_pToolTip;
    RECT m_borders{0, 0, 0, 0};
    bool m_bCreated = false;
    QBasicTimer m_timer;
    CCmdUIRoute* m_pRoute = nullptr;
    QMetaObject::Connection m_idle;
};
