#pragma once

// Base of the application's main frame: it owns the two rulers (their
// windows come and go with CreateRuler and DestroyRulers) and lays them out
// around the page view.

#include "platform/base/Types.h"

#include <QMainWindow>

class QGridLayout;
class kvoGuideSource;
class kvoView;

class kvoFrameWnd : public QMainWindow {
    Q_OBJECT
public:
    // Makes the window of one ruler (top TRUE: the horizontal one) as a child
    // of parent; NULL when it cannot be made. The rulers provide it.
    using RulerFactory = QWidget* (*)(QWidget* parent, BOOL top, UINT id);
    static RulerFactory SetRulerFactory(RulerFactory factory);

    explicit kvoFrameWnd(QWidget* parent = nullptr);
    ~kvoFrameWnd() override;

    // The frame that holds w, NULL when none does.
    static kvoFrameWnd* FrameOf(const QWidget* w);

    // The view shows another page of its document.
    virtual void OnCurrentPageChanged() {}

    // Creation of the frame's own windows: 0, or -1 when the rulers fail.
    virtual int OnCreate();
    // TRUE at once when both ruler windows exist; without a ruler factory
    // there are no rulers to make, which is not a failure.
    BOOL CreateRuler();
    LRESULT DestroyRulers(WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT RecreateRulers(WPARAM wParam = 0, LPARAM lParam = 0);

    // The page view, placed between the rulers; not owned by the caller.
    void SetView(QWidget* view);
    QWidget* GetView() const { return m_view; }
    // The page view the rulers follow: the placed widget itself, unless it
    // is a frame around the view that was named here.
    void SetRulerView(kvoView* view) { m_rulerView = view; }
    kvoView* GetRulerView() const;
    QWidget* GetTopRuler() const { return m_topRuler; }
    QWidget* GetLeftRuler() const { return m_leftRuler; }
    // The rulers' guides, NULL when a ruler has no window or keeps none.
    kvoGuideSource* GetTopGuides() const;
    kvoGuideSource* GetLeftGuides() const;

    BOOL GetShowRulers() const { return m_bShowRulers; }
    void SetShowRulers(BOOL on) { m_bShowRulers = on; }
    // Shows or hides both ruler windows.
    void ShowRulers(BOOL show);
    // Brings the ruler windows in line with the show-rulers setting; the
    // view calls it whenever it paints.
    void SyncRulers();

    // The rulers' menu commands (delete the menu's guide, delete all guides,
    // show or hide guides, show or hide the rulers); TRUE when handled.
    virtual BOOL OnRulerCommand(UINT id);

    UINT m_nLeftRulerId = 0;
    UINT m_nTopRulerId = 0;

private:
    static RulerFactory s_rulerFactory;

    QWidget* m_topRuler = nullptr;
    QWidget* m_leftRuler = nullptr;
    QWidget* m_center = nullptr;
    QGridLayout* m_layout = nullptr;
    QWidget* m_view = nullptr;
    kvoView* m_rulerView = nullptr;
    BOOL m_bShowRulers = 1;
};
