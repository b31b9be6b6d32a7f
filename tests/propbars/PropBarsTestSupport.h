/*
 * Lets the property bars run without the program's frame. The fixture points a recording host at
 * its view and document, builds the bar owner on that host and registers the owner as the global
 * bar service; a test then picks a tool or selects objects, shows the bar and reads back what
 * changed. The host must be filled before the owner is built, and the global service must be
 * cleared before the owner is destroyed.
 */
#pragma once

// A page view with the bar owner beside it, as the frame holds them: the
// bars live in an area widget the test host stands for, and every command
// the bars send is recorded.

#include "drawing/shapes/ShapesTestSupport.h"
#include "drawing/model/kvoFileHeader.h"
#include "platform/io/CMemFile.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelDialogBars.h"

#include <QCoreApplication>
#include <QWidget>

#include <set>

class TestBarHost : public qelBarHost {
public:
    QWidget* GetBarArea() override { return &area; }
    kvoView* GetActiveKvoView() override { return view; }
    kvoDocument* GetDocument() override { return document; }
    void ShowControlBar(QWidget* bar, BOOL show) override
    {
        bar->move(0, 0);
        bar->setVisible(show);
    }
    void RemoveControlBar(QWidget* bar) override { bar->hide(); }
    int GetClientBottom() override { return area.height(); }
    void PostCommand(UINT id) override { posted.push_back(id); }
    void SendViewCommand(UINT id) override { viewCommands.push_back(id); }
    // The set starts empty, so a command counts as disabled until a test inserts its id.
    BOOL IsCommandEnabled(UINT id) override { return enabledCommands.count(id) != 0; }
    CString GetImageImportFolder() override { return imageFolder; }
    void SetImageImportFolder(const char* path, BOOL save) override
    {
        imageFolder = path;
        // Kept apart from the path, so a test can tell a lasting change of folder from a passing
        // one.
        imageFolderSaved = save;
    }

    QWidget area;
    kvoView* view = nullptr;
    kvoDocument* document = nullptr;
    std::vector<UINT> posted;
    std::vector<UINT> viewCommands;
    std::set<UINT> enabledCommands;
    CString imageFolder;
    BOOL imageFolderSaved = FALSE;
};

class BarSession : public ShapesSession {
protected:
    void SetUp() override
    {
        ShapesSession::SetUp();
        // The host only borrows the view and the document. It gets them before the owner is built
        // on it, so the owner never meets a host without them.
        host.view = view.get();
        host.document = doc.get();
        host.area.resize(160, 700);
        host.area.show();
        owner = std::make_unique<qelDialogBars>(&host);
        SetPropertyBarServices(owner.get());
        // The program's view rests on the select tool.
        Pick('S');
    }
    void TearDown() override
    {
        // Unregistered first, or the global pointer would outlive the owner it refers to. The
        // owner then goes while the host is still there.
        SetPropertyBarServices(nullptr);
        owner.reset();
        ShapesSession::TearDown();
    }

    qelDialogBar* Bar() { return owner->GetCurrentBar(); }
    // Null when the current bar is of another class, so tests can use the cast as a check.
    qelDrawToolBar* DrawBar() { return dynamic_cast<qelDrawToolBar*>(Bar()); }
    std::string BarClass() { return Bar() ? Bar()->GetClassName() : "none"; }
    void ShowBar() { owner->ShowBar(owner->GetCurrentBar(), FALSE); }

    // An object of kind over rect, live on the current page.
    kvoGraphicObject* Add(DWORD kind, RECT r = RECT{100, 100, 600, 400})
    {
        kvoGraphicObject* o = kvoObjectFactory::GetInstance()->CreateObject(kind, &r);
        EXPECT_NE(o, nullptr);
        kvoObjectFactory::GetInstance()->ApplyPrototype(o);
        // Both flags are added to those the object already has, and after the prototype is
        // applied, so the prototype's own state cannot leave the object hidden or dead.
        o->SetFlags(o->GetFlags() | KVO_VISIBLE | KVO_LIVE);
        Page()->AddChild(o);
        return o;
    }
    void Select(std::initializer_list<kvoGraphicObject*> objects)
    {
        view->DeselectAll();
        for (kvoGraphicObject* o : objects)
            view->SelectObject(o, FALSE);
        // Shown once the last object is in, so the bar sees the whole selection and not a part of
        // it.
        ShowBar();
    }
    // After a change, read objects through this and not through the pointer Add returned: a
    // recorded step may put clones in their place.
    kvoGraphicObject* Selected(int i) { return view->GetSelected(i); }

    // The records of the live objects of the page, as the file holds them.
    std::string PageBytes()
    {
        CMemFile file;
        kvoFileHeader header;
        for (kvoGraphicObject* o : Objects()) {
            DWORD kind = o->GetKind();
            // The kind goes before each record, so pages whose objects differ only in kind still
            // give different bytes.
            file.Write(&kind, sizeof kind);
            o->Write(&file, &header);
        }
        const auto size = file.GetLength();
        std::string bytes(size_t(size), '\0');
        // Writing left the position at the end; without the rewind the read would start there.
        file.SeekToBegin();
        file.Read(bytes.data(), UINT(size));
        return bytes;
    }

    TestBarHost host;
    std::unique_ptr<qelDialogBars> owner;
};
