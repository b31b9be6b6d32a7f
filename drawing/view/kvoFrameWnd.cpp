/*
 * Arranges a page view in a grid with one ruler above it and one to its left, and drives those
 * rulers from a single show setting. Ruler windows come from the static factory, so that has to be
 * installed before CreateRuler can make any. SyncRulers carries the setting to the windows and
 * lets visible rulers follow the view, while OnRulerCommand changes guides or the setting and then
 * repaints.
 */
#include "drawing/view/kvoFrameWnd.h"

#include "drawing/view/kvoGuideSource.h"
#include "drawing/view/kvoRulerBar.h"
#include "drawing/view/kvoView.h"
#include "resources/view/ViewIds.h"

#include <QGridLayout>

kvoFrameWnd::RulerFactory kvoFrameWnd::s_rulerFactory = nullptr;

// The factory is shared by all frames; the returned old one lets a caller restore it.
kvoFrameWnd::RulerFactory kvoFrameWnd::SetRulerFactory(RulerFactory factory)
{
    RulerFactory old = s_rulerFactory;
    s_rulerFactory = factory;
    return old;
}

kvoFrameWnd::kvoFrameWnd(QWidget* parent) : QMainWindow(parent)
{
    m_center = new QWidget(this);
    m_layout = new QGridLayout(m_center);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Only row 1 and column 1 stretch, so the view takes the spare space.
    m_layout->setRowStretch(1, 1);
    m_layout->setColumnStretch(1, 1);
    setCentralWidget(m_center);
}

kvoFrameWnd::~kvoFrameWnd()
{
    delete m_leftRuler;
    m_leftRuler = nullptr;
    delete m_topRuler;
    m_topRuler = nullptr;
}

// The search starts at w itself, so a frame is its own result.
kvoFrameWnd* kvoFrameWnd::FrameOf(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* frame = qobject_cast<kvoFrameWnd*>(const_cast<QWidget*>(p)))
            return frame;
    return nullptr;
}

int kvoFrameWnd::OnCreate()
{
    return CreateRuler() ? 0 : -1;
}

// Makes only what is missing. If the left ruler succeeds and the top one fails, the left one is
// kept and the next call tries the top one alone.
BOOL kvoFrameWnd::CreateRuler()
{
    if (m_topRuler && m_leftRuler)
        return TRUE;
    if (!s_rulerFactory)
        return TRUE;
    if (!m_leftRuler) {
        m_leftRuler = s_rulerFactory(m_center, FALSE, m_nLeftRulerId);
        if (!m_leftRuler)
            return FALSE;
        m_layout->addWidget(m_leftRuler, 1, 0);
    }
    if (!m_topRuler) {
        m_topRuler = s_rulerFactory(m_center, TRUE, m_nTopRulerId);
        if (!m_topRuler)
            return FALSE;
        m_layout->addWidget(m_topRuler, 0, 1);
    }
    return TRUE;
}

// Clearing the pointers is what lets a later CreateRuler build new windows.
LRESULT kvoFrameWnd::DestroyRulers(WPARAM, LPARAM)
{
    delete m_topRuler;
    m_topRuler = nullptr;
    delete m_leftRuler;
    m_leftRuler = nullptr;
    m_layout->invalidate();
    return 0;
}

LRESULT kvoFrameWnd::RecreateRulers(WPARAM, LPARAM)
{
    if (m_bShowRulers & 1)
        CreateRuler();
    return 0;
}

void kvoFrameWnd::SetView(QWidget* view)
{
    if (m_view == view)
        return;
    // The former view only leaves the layout; it is not deleted here.
    if (m_view)
        m_layout->removeWidget(m_view);
    m_view = view;
    if (m_view)
        m_layout->addWidget(m_view, 1, 1);
}

kvoView* kvoFrameWnd::GetRulerView() const
{
    return m_rulerView ? m_rulerView : qobject_cast<kvoView*>(m_view);
}

kvoGuideSource* kvoFrameWnd::GetTopGuides() const
{
    return dynamic_cast<kvoGuideSource*>(m_topRuler);
}

kvoGuideSource* kvoFrameWnd::GetLeftGuides() const
{
    return dynamic_cast<kvoGuideSource*>(m_leftRuler);
}

void kvoFrameWnd::ShowRulers(BOOL show)
{
    if (m_topRuler)
        m_topRuler->setVisible(show);
    if (m_leftRuler)
        m_leftRuler->setVisible(show);
}

void kvoFrameWnd::SyncRulers()
{
    if (!m_topRuler)
        return;
    // Bit 0 alone decides visibility.
    const bool want = (m_bShowRulers & 1) != 0;
    // isVisibleTo ignores whether the frame itself is on screen, so a frame not yet shown does not
    // count as a mismatch. The top ruler's state stands for both.
    if (m_topRuler->isVisibleTo(this) != want)
        ShowRulers(want);
    for (kvoGuideSource* rulers : {GetTopGuides(), GetLeftGuides()})
        if (rulers && rulers->IsRulerVisible())
            rulers->SyncWithView();
}

BOOL kvoFrameWnd::OnRulerCommand(UINT id)
{
    auto* top = dynamic_cast<kvoRulerBar*>(m_topRuler);
    auto* left = dynamic_cast<kvoRulerBar*>(m_leftRuler);
    switch (id) {
    case ID_KVO_GUIDE_DELETE:
        for (kvoRulerBar* r : {top, left})
            if (r)
                r->DeleteGuide(r->m_pMenuGuide);
        break;
    case ID_KVO_GUIDE_DELETE_ALL:
        for (kvoRulerBar* r : {top, left})
            if (r)
                r->DeleteAllGuides();
        break;
    case ID_KVO_GUIDE_SHOW:
        for (kvoRulerBar* r : {top, left})
            if (r) {
                // Each ruler flips its own flag, so two rulers that differ stay different.
                r->m_bGuidesEnabled = !r->m_bGuidesEnabled;
                r->UpdateToolTips();
            }
        break;
    case ID_KVO_RULER_SHOW:
        m_bShowRulers = (m_bShowRulers & 1) ? 0 : 1;
        ShowRulers(m_bShowRulers & 1);
        break;
    default:
        // An unknown command leaves here, before the repainting that follows every handled one.
        return FALSE;
    }
    for (QWidget* r : {m_topRuler, m_leftRuler})
        if (r)
            r->update();
    if (m_view)
        m_view->update();
    if (kvoView* view = GetRulerView())
        view->Redraw();
    return TRUE;
}
