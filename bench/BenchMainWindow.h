#pragma once

// The main window for the benchmarks that drive it: the program on a fresh
// data root, its window shown at 1100 x 760, and its document filled with
// generated pages.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "drawing/view/kvoView.h"

#include <QTemporaryDir>

// Offscreen unless a platform is named, with the program's folders under
// dir; false when dir could not be made. Call before the QApplication.
inline bool PrepareBenchRoot(const QTemporaryDir& dir)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!dir.isValid())
        return false;
    UseFreshDataRootWithAnsweredBoxes(dir.path());
    return true;
}

// The program started as far as its main window, without the start screen.
inline qelMainFrame* OpenMainFrame(qelApp& app)
{
    app.PrepareFolders();
    app.UseUserSettingsFile();
    app.m_bShowStartScreen = FALSE;
    app.ShowMainMenu(TRUE);
    return app.GetMainWnd();
}

// The window shown with a new document of generated objects spread over
// pages, in the page view; returns how many objects were made.
inline int ShowGeneratedPages(qelMainFrame* frame, int objects, int pages)
{
    frame->resize(1100, 760);
    frame->show();
    qelDocument* doc = frame->GetAppDocument();
    qelView* view = frame->GetPageView();
    view->SetDocument(nullptr);
    kzb::GenerateOptions options;
    options.objects = objects;
    options.pages = pages;
    options.seed = 7;
    const int made = kzb::Generate(*doc, options);
    view->OnInitialUpdate(doc);
    frame->UpdatePageTabs();
    return made;
}
