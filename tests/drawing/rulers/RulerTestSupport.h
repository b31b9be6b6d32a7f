#pragma once

// A frame with both rulers around a page view on the fixed test screen
// (0.4 pixel per logical unit at zoom 100).

#include "../view/ViewTestSupport.h"

#include "drawing/view/kvoFrameWnd.h"
#include "drawing/view/kvoRulerBar.h"
#include "resources/view/ViewIds.h"

#include <QApplication>

class RulerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        UseTestScreen();
        UseDefaultPrototypes();
        oldFactory = kvoFrameWnd::SetRulerFactory(&kvoRulerBar::MakeRuler);
        frame = std::make_unique<kvoFrameWnd>();
        view = new kvoView;
        view->setFrameShape(QFrame::NoFrame);
        doc = std::make_unique<kvoDocument>();
        doc->OnNewDocument();
        const RECT a4{0, 0, 2100, 2970};
        doc->GetCanvas()->GetCurrentPage()->SetPaperRect(&a4);
        view->SetDocument(doc.get());
        frame->SetView(view);
        frame->m_nLeftRulerId = IDC_KVO_LEFT_RULER;
        frame->m_nTopRulerId = IDC_KVO_TOP_RULER;
        EXPECT_EQ(frame->OnCreate(), 0);
        top = static_cast<kvoRulerBar*>(frame->GetTopRuler());
        left = static_cast<kvoRulerBar*>(frame->GetLeftRuler());
        frame->resize(800, 600);
    }
    void TearDown() override
    {
        kvoRulerBar::SetMenuHook({});
        view->SetDocument(nullptr);
        doc.reset();
        frame.reset();
        kvoFrameWnd::SetRulerFactory(oldFactory);
        SetScreenMetrics(ScreenMetrics{});
    }
    // Shows the frame and paints both rulers and the view.
    void ShowAndPaint(double zoom = 100.0)
    {
        frame->show();
        QApplication::processEvents();
        view->SetZoom(zoom);
        QApplication::processEvents();
        view->GetClientImage();
        top->grab();
        left->grab();
    }
    // A ruler pixel along the axis for a logical position, at the ruler's middle across.
    QPoint TopAt(int logical) const { return QPoint(top->AxisPixel(logical), 5); }
    QPoint LeftAt(int logical) const { return QPoint(5, left->AxisPixel(logical)); }

    kvoFrameWnd::RulerFactory oldFactory = nullptr;
    std::unique_ptr<kvoFrameWnd> frame;
    kvoView* view = nullptr;
    std::unique_ptr<kvoDocument> doc;
    kvoRulerBar* top = nullptr;
    kvoRulerBar* left = nullptr;
};
