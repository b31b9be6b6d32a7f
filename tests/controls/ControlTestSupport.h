#pragma once

// A parent window that records the messages posted to it, a folder frame
// around a real page view over a document of n pages, and pixel probes.

#include "controls/CFolderFrame.h"
#include "controls/CFolderTabCtrl.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

struct PostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingParent : public QWidget, public qelMessageTarget {
public:
    std::vector<PostedMessage> posted;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        posted.push_back({message, wParam, lParam});
        return 0;
    }

protected:
    bool event(QEvent* e) override
    {
        return DeliverPostedMessage(this, e) || QWidget::event(e);
    }
};

// The colour of a widget's pixel as it shows on screen.
inline COLORREF PixelOf(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y)) & 0xFFFFFF;
}

inline QImage Grab(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A document of n A4 pages (page 2, 0-based, is A3 landscape when n > 2).
inline std::unique_ptr<kvoDocument> MakeDocument(int pages)
{
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    if (!factory->FindPrototype(KVO_KIND_PAPER))
        factory->CreateDefaultPrototypes(0);
    auto doc = std::make_unique<kvoDocument>();
    doc->OnNewDocument();
    kvoCanvas* canvas = doc->GetCanvas();
    for (int i = 1; i < pages; ++i)
        doc->InsertPage(0);
    const RECT a4{0, 0, 2100, 2970}, a3{0, 0, 4200, 2970};
    for (int i = 0; i < canvas->GetPageCount(); ++i)
        canvas->GetPage(i)->SetPaperRect(i == 2 ? &a3 : &a4);
    canvas->SetCurrentPage(0);
    return doc;
}

// A shown top-level parent with a folder frame filling it, the frame's view
// showing doc.
struct FrameFixture {
    explicit FrameFixture(kvoDocument* doc, int w = 800, int h = 600, int barVisibility = -2)
    {
        parent = std::make_unique<RecordingParent>();
        parent->resize(w, h);
        frame = new CFolderFrame;
        const BOOL made = frame->Create(
            parent.get(), [](QWidget* f) { return new kvoView(f); }, 0, barVisibility);
        EXPECT_TRUE(made);
        frame->setGeometry(0, 0, w, h);
        view = frame->GetView();
        view->setFrameShape(QFrame::NoFrame);
        view->SetDocument(doc);
        parent->show();
        QApplication::processEvents();
    }
    ~FrameFixture()
    {
        if (view)
            view->SetDocument(nullptr);
    }
    std::unique_ptr<RecordingParent> parent;
    CFolderFrame* frame = nullptr;
    kvoView* view = nullptr;
};
