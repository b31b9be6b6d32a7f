// Times a double click on a text of a generated 2,000-object page up to the
// moment the in-place input stands shown over it (the copy made, the page
// repainted, the dialog about to open), and the whole edit with its commit,
// beside a plain click that selects the same text. Each edit is undone
// before the next, so every round starts from the same page.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "app/qelView.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoText.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The text dialog, answered at once with Cancel; notes when it opens.
class InstantDialog : public kvoOutputServices {
public:
    BOOL RunItemLockedMessage() override { return FALSE; }
    int RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues*) override { return IDCANCEL; }
    int RunEditTextDialog(CWnd*, CString*) override
    {
        if (view)
            view->GetClientImage();
        opened = Clock::now();
        inputShown = view && view->IsTextInputVisible();
        return IDCANCEL;
    }
    void AddToolTipForRect(CWnd*, CWnd*, const char*, const RECT*, UINT) override {}

    qelView* view = nullptr;
    Clock::time_point opened;
    bool inputShown = false;
};

void Send(QWidget* vp, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &e);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SetScreenMetrics(ScreenMetrics{});
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
    InstantDialog dialog;
    SetOutputServices(&dialog);

    constexpr int kObjects = 2000;
    constexpr int kRounds = 21;
    qelView view;
    dialog.view = &view;
    view.resize(1280, 900);
    view.show();
    kvoDocument doc;
    doc.Initialize();
    kzb::Generate(doc, {kObjects, 1, 1});
    view.OnInitialUpdate(&doc);
    GetCareTaker().Initialize(nullptr, nullptr, nullptr);
    view.SetZoom(100);
    kvoPaper* page = doc.GetCanvas()->GetCurrentPage();

    // The text on top of everything, in the middle of the window.
    const QPoint middle(view.viewport()->width() / 2, view.viewport()->height() / 2);
    POINT p{middle.x(), middle.y()};
    CPoint centre;
    view.DeviceToLogical(&centre, &p);
    const RECT box{centre.x - 400, centre.y - 100, centre.x + 400, centre.y + 100};
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    auto* text = static_cast<kvoText*>(factory->CreateObject(KVO_KIND_TEXT, &box));
    factory->ApplyPrototype(text);
    text->SetText(CStringFromUtf8("駅から徒歩五分"));
    text->SetFlags(text->GetFlags() | KVO_VISIBLE | KVO_LIVE);
    page->AddChild(text);
    view.GetClientImage();

    QWidget* vp = view.viewport();
    std::vector<double> clicks, toInput, edits;
    int shown = 0;
    for (int round = 0; round < kRounds; ++round) {
        view.DeselectAll();
        view.GetClientImage();
        auto t = Clock::now();
        Send(vp, QEvent::MouseButtonPress, middle, Qt::LeftButton);
        Send(vp, QEvent::MouseButtonRelease, middle, Qt::NoButton);
        view.GetClientImage();
        clicks.push_back(Seconds(t) * 1000.0);

        view.DeselectAll();
        view.GetClientImage();
        t = Clock::now();
        Send(vp, QEvent::MouseButtonPress, middle, Qt::LeftButton);
        Send(vp, QEvent::MouseButtonRelease, middle, Qt::NoButton);
        Send(vp, QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
        Send(vp, QEvent::MouseButtonRelease, middle, Qt::NoButton);
        view.GetClientImage();
        edits.push_back(Seconds(t) * 1000.0);
        toInput.push_back(std::chrono::duration<double, std::milli>(dialog.opened - t).count());
        shown += dialog.inputShown ? 1 : 0;
        GetCareTaker().Undo();
    }
    std::printf("%d objects, %d rounds, the input shown in %d of them (medians):\n", page->GetChildCount() - kRounds,
                kRounds, shown);
    std::printf("  %-42s %8.2f ms\n", "click selecting the text", Median(clicks));
    std::printf("  %-42s %8.2f ms\n", "double click to the shown input", Median(toInput));
    std::printf("  %-42s %8.2f ms\n", "double click with dialog and commit", Median(edits));
    view.SetDocument(nullptr);
    SetOutputServices(nullptr);
    return 0;
}
