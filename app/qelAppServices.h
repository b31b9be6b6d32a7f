#pragma once

// What start-up and shutdown ask of the drawing library, the start screen
// and palettes, the property data, the cloud-share link and the font lists.
// The application reaches them only through this facade; the stand-ins here
// do nothing until those parts exist, and tests replace them to watch the
// calls.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "propertydata/PropertyDataRecords.h"

class QWidget;

// The folders of a loaded link file; empty ones are not set.
struct qelLinkFolders {
    CString strImageFolder;
    CString strPdfFolder;
    CString strMapFolder;
};

class qelAppServices {
public:
    virtual ~qelAppServices() = default;

    // Drawing library: the three clipboard formats, cursors and drawing
    // resources, the object factory.
    virtual void RegisterClipboardFormats() {}
    virtual void LoadCursors() {}
    virtual void InitializeGraphics() {}
    virtual void CreateDefaultPrototypes() {}
    virtual void DestroyObjectFactory() {}
    // Font, texture and pattern lists.
    virtual void LoadFontAndPictureLists() {}
    // Printer: the default printer's device name, and taking its device
    // context for the drawing library (FALSE without a printer).
    virtual CString GetDefaultPrinterDevice() { return CString(); }
    virtual BOOL UpdatePrinterDC() { return FALSE; }
    // Start screen and palettes.
    virtual void ExtractPerspectiveDrawings() {}
    // Cloud-share program.
    virtual void LaunchNimbrel() {}
    virtual void SendParentWindow(QWidget* mainWindow, BOOL wait) {}
    virtual void FirstLogin(BOOL automatic) {}
    virtual void RequestNimbrelUpdate() {}
    virtual void CloseNimbrel() {}
    // Link file of an "S" start; FALSE when it was not loaded.
    virtual BOOL LoadLinkFile(const char* path, qelLinkFolders& folders)
    {
        return LoadStartLinkFile(path, folders.strImageFolder, folders.strPdfFolder, folders.strMapFolder);
    }
    // "b" start: a template loaded into the active document, and a picture
    // inserted centred on its current page (FALSE when it cannot be read).
    virtual void OpenTemplate(const char* path) {}
    virtual BOOL InsertPicture(const char* path) { return FALSE; }
};
