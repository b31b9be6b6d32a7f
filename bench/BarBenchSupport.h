#pragma once

// What the property-bar benchmarks share: a frame's bar area beside a page
// view of an empty A4 page on the select tool, and the bar owner on it.

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoSelectTool.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBars.h"

#include <QWidget>

class BenchHost : public qelBarHost {
public:
    QWidget* GetBarArea() override { return &area; }
    kvoView* GetActiveKvoView() override { return view; }
    kvoDocument* GetDocument() override { return document; }
    void ShowControlBar(QWidget* bar, BOOL show) override { bar->setVisible(show); }
    void RemoveControlBar(QWidget* bar) override { bar->hide(); }
    int GetClientBottom() override { return area.height(); }
    void PostCommand(UINT) override {}
    void SendViewCommand(UINT) override {}

    QWidget area;
    kvoView* view = nullptr;
    kvoDocument* document = nullptr;
};

// Made after the QApplication; the owner shows the first bar.
struct BarBench {
    BarBench()
    {
        SetScreenMetrics(ScreenMetrics{});
        kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
        view.resize(1280, 900);
        view.show();
        doc.OnNewDocument();
        const RECT a4{0, 0, 2100, 2970};
        doc.GetCanvas()->GetCurrentPage()->SetPaperRect(&a4);
        view.SetDocument(&doc);
        view.SetCurrentTool(new kvoSelectTool(&view));
        host.view = &view;
        host.document = &doc;
        host.area.resize(160, 800);
        host.area.show();
        owner = std::make_unique<qelDialogBars>(&host);
        SetPropertyBarServices(owner.get());
        owner->ShowBar(owner->GetCurrentBar(), FALSE);
    }
    ~BarBench() { SetPropertyBarServices(nullptr); }

    kvoView view;
    kvoDocument doc;
    BenchHost host;
    std::unique_ptr<qelDialogBars> owner;
};
