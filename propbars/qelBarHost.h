#pragma once

// What the property bars need of the frame that holds them: the area at its
// right edge, the active page view and document, and a way to send commands.
// The main frame supplies it; tests give their own.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <vector>

class QWidget;
class kvoDocument;
class kvoView;

class qelBarHost {
public:
    virtual ~qelBarHost() = default;
    // The parent of every bar: the frame's right-edge area.
    virtual QWidget* GetBarArea() = 0;
    // NULL when the frame has no active page view.
    virtual kvoView* GetActiveKvoView() = 0;
    virtual kvoDocument* GetDocument() = 0;
    // Shows or hides bar in the area and lays the frame out again.
    virtual void ShowControlBar(QWidget* bar, BOOL show) = 0;
    // The bar leaves the area (before it is destroyed).
    virtual void RemoveControlBar(QWidget* bar) = 0;
    // The bottom of the frame's client area in the area's coordinates.
    virtual int GetClientBottom() = 0;
    // A command posted to the frame (the frame routes it on).
    virtual void PostCommand(UINT id) = 0;
    // A command sent to the active view.
    virtual void SendViewCommand(UINT id) = 0;
    // Whether a command the bar sends would run now; one nobody runs stays
    // greyed.
    virtual BOOL IsCommandEnabled(UINT) { return FALSE; }
    // The in-place text input of the view is open: the bar leaves the focus.
    virtual BOOL IsTextInputVisible() { return FALSE; }
    // The application's last image-import folder, and a new one remembered
    // (save: in the registry store too). The picture bar starts there.
    virtual CString GetImageImportFolder() { return CString(); }
    virtual void SetImageImportFolder(const char*, BOOL) {}
    // The faces the banner bar offers; NULL: the application's font list.
    virtual const std::vector<CString>* GetBannerFontList() { return nullptr; }
};
