#include "drawing/view/kvoFrameWnd.h"

#include "drawing/view/kvoGuideSource.h"

#include <QGridLayout>

kvoFrameWnd::RulerFactory kvoFrameWnd::s_rulerFactory = nullptr;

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
    if (m_view)
        m_layout->removeWidget(m_view);
    m_view = view;
    if (m_view)
        m_layout->addWidget(m_view, 1, 1);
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
    const bool want = (m_bShowRulers & 1) != 0;
    if (m_topRuler->isVisibleTo(this) != want)
        ShowRulers(want);
}
