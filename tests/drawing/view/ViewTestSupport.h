#pragma once

// A page view over a fresh document on fixed screen metrics (320 x 240 mm,
// 1280 x 1024 pixels: 0.4 pixel per logical unit at zoom 100), and a tool
// that records what reaches it.

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Where two pictures differ, for a readable failure: "same" when they do not.
inline std::string Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) && count++ == 0)
                first = QPoint(x, y);
    if (!count)
        return "same";
    return std::to_string(count) + " pixels differ, first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y());
}

// The fixed screen: 320 x 240 mm at 1280 x 1024 pixels.
inline void UseTestScreen()
{
    ScreenMetrics m;
    m.horzSizeMM = 320;
    m.vertSizeMM = 240;
    m.horzRes = 1280;
    m.vertRes = 1024;
    SetScreenMetrics(m);
}

// The program's start-up: the page prototype gives pages their white fill.
inline void UseDefaultPrototypes()
{
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    if (!factory->FindPrototype(KVO_KIND_PAPER))
        factory->CreateDefaultPrototypes(0);
}

struct ToolCall {
    const char* what;
    UINT flags;
    int x, y;
    bool operator==(const ToolCall& o) const
    {
        return std::string(what) == o.what && flags == o.flags && x == o.x && y == o.y;
    }
};

inline std::ostream& operator<<(std::ostream& os, const ToolCall& c)
{
    return os << c.what << "(" << c.flags << ", " << c.x << ", " << c.y << ")";
}

class RecordingTool : public kvoMouseTool {
public:
    explicit RecordingTool(kvoView* view, int id = 0) : kvoMouseTool(view) { m_nToolId = id; }
    std::vector<ToolCall> calls;
    int feedbackDraws = 0;

    void OnLButtonDblClk(UINT f, int x, int y) override { calls.push_back({"LDbl", f, x, y}); }
    void OnLButtonDown(UINT f, int x, int y) override
    {
        kvoMouseTool::OnLButtonDown(f, x, y);
        calls.push_back({"LDown", f, x, y});
    }
    void OnLButtonUp(UINT f, int x, int y) override { calls.push_back({"LUp", f, x, y}); }
    void OnMouseMove(UINT f, int x, int y) override { calls.push_back({"Move", f, x, y}); }
    void OnRButtonDown(UINT f, int x, int y) override { calls.push_back({"RDown", f, x, y}); }
    void OnRButtonUp(UINT f, int x, int y) override { calls.push_back({"RUp", f, x, y}); }
    void OnRButtonDblClk(UINT f, int x, int y) override { calls.push_back({"RDbl", f, x, y}); }
    void OnKeyDown(UINT c, UINT n, UINT f) override { calls.push_back({"KeyDown", f, int(c), int(n)}); }
    void OnKeyUp(UINT c, UINT n, UINT f) override { calls.push_back({"KeyUp", f, int(c), int(n)}); }
    void DrawFeedback(CDC*) override { ++feedbackDraws; }
};

class ViewFixture : public testing::Test {
protected:
    void SetUp() override
    {
        UseTestScreen();
        UseDefaultPrototypes();
        view = std::make_unique<kvoView>();
        view->setFrameShape(QFrame::NoFrame);
        doc = std::make_unique<kvoDocument>();
        doc->OnNewDocument();
    }
    void TearDown() override
    {
        if (view)
            view->SetDocument(nullptr);
        doc.reset();
        view.reset();
        SetScreenMetrics(ScreenMetrics{});
    }

    // Shows the document in a view of w x h pixels with its page of
    // pageW x pageH logical units.
    void Show(int w, int h, int pageW, int pageH)
    {
        const RECT r{0, 0, pageW, pageH};
        doc->GetCanvas()->GetCurrentPage()->SetPaperRect(&r);
        view->resize(w, h);
        view->SetDocument(doc.get());
        view->show();
    }

    std::unique_ptr<kvoView> view;
    std::unique_ptr<kvoDocument> doc;
};
