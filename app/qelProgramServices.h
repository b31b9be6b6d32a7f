#pragma once

// The services the program installs at start-up: what the application asks
// of the drawing library (cursors, drawing resources, lists, prototypes,
// the printer), and what the drawing library asks of the application shell
// (log, thumbnails, lists, folders, print settings, the main window's
// document and view). Parts that do not exist yet keep their stand-ins.

#include "app/qelAppServices.h"

class QPrinter;
class qelApp;

class qelProgramServices : public qelAppServices {
public:
    explicit qelProgramServices(qelApp& app) : m_app(app) {}

    void LoadCursors() override;
    void InitializeGraphics() override;
    void CreateDefaultPrototypes() override;
    void DestroyObjectFactory() override;
    void LoadFontAndPictureLists() override;
    // Empty, with a log line, when no printer is installed: the paper then
    // comes from the settings and the page.
    CString GetDefaultPrinterDevice() override;
    BOOL UpdatePrinterDC() override;
    // The cloud-share program.
    void LaunchNimbrel() override;
    void SendParentWindow(QWidget* mainWindow, BOOL wait) override;
    void FirstLogin(BOOL automatic) override;
    void RequestNimbrelUpdate() override;
    void RequestNimbrelLeaveGroup() override;
    BOOL HasWaitingUpdates() override;
    // "共有状況", modal over the main window.
    void OpenSyncErrorList() override;
    void CloseNimbrel() override;
    // The "b" start: a template in the page's size, left untitled; a picture
    // centred on the current page.
    void OpenTemplate(const char* path) override;
    BOOL InsertPicture(const char* path) override;
    // The 3-D libraries named under [Perspective] ZBufferLibrary and
    // SceneLibrary of the settings.
    void ExtractPerspectiveDrawings() override;

private:
    qelApp& m_app;
};

// Installs the program's services: the application's and the drawing
// library's shell services. Once, before InitInstance.
void InstallProgramServices(qelApp& app);
// Takes the drawing library's shell services back to the stand-in.
void RemoveProgramServices();
// The printer the print dialog sets up while the main window prints;
// NULL between jobs.
void SetPrintDialogPrinter(QPrinter* printer);
