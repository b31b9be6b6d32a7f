#pragma once

// What the drawing library calls in the application shell: its shared
// routines, the application object's settings and folders, the main editing
// view, the main frame and a few dialogs. The shell installs its own
// implementation at start-up (SetShellServices); until then a stand-in gives
// the answers of a program without a main window.

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

class CDib;
class CView;
class CWnd;
class kvoBannerParam;
class kvoDocument;
class kvoGraphicObject;
class kvoImageList;
class kvoText;
class kvoViewInterface;

// The program's tip window: a window with a text, sized to it.
class kvoToolTipWindow {
public:
    virtual ~kvoToolTipWindow() = default;
    // At (x, y) of the parent's client area, sized to the text plus 6 pixels
    // each way; FALSE when the window cannot be made.
    virtual BOOL Create(CWnd* parent, int x, int y, const char* text, DWORD style, UINT id) = 0;
    // Resizes to the new text, keeping the top-left corner.
    virtual void SetText(const char* text) = 0;
};

class kvoShellServices {
public:
    virtual ~kvoShellServices() = default;

    // --- shared routines ---
    // One entry in the application log when logging is on.
    virtual void WriteLog(const char* text) = 0;
    // The page drawn into a cx x cy picture; the caller deletes it.
    virtual CDib* CreatePageThumbnail(CView* view, kvoGraphicObject* page, int cx, int cy) = 0;
    // qelApp::GetActiveKvoView: the active page view, NULL without one.
    virtual kvoViewInterface* GetActiveKvoView() = 0;
    // qelWaitDialog::Refresh: repaints the wait dialog when it exists.
    virtual void RefreshWaitDialog() = 0;

    // --- application object ---
    // Reads a "name/file" index into list; FALSE when it cannot be opened.
    virtual BOOL LoadIndexFile(const char* folder, kvoImageList* list, const char* indexName) = 0;
    virtual kvoImageList* GetTextureList() = 0;
    virtual kvoImageList* GetPatternList() = 0;
    // With a trailing backslash.
    virtual CString GetProgramFolder() = 0;
    virtual CString GetExtractFolder() = 0;
    virtual void ClearExtractFolder() = 0;
    virtual void RefreshFontsForPrinter() = 0;
    // Print settings: added margin (flag, millimetres) and fit to paper.
    virtual BOOL GetAddBlankFlag() = 0;
    virtual void SetAddBlankFlag(BOOL on) = 0;
    virtual int GetAddBlankLen() = 0;
    virtual void SetAddBlankLen(int mm) = 0;
    virtual BOOL GetFitToPaper() = 0;
    virtual void SetFitToPaper(BOOL on) = 0;
    // Image output settings for printing.
    virtual int GetOldImageMode() = 0;
    virtual int GetPrintMode() = 0;
    // The operation-guidance flag and its registry value.
    virtual void LoadGuidanceFlag() = 0;
    virtual void SaveGuidanceFlag() = 0;
    virtual BOOL GetGuidanceFlag() = 0;
    virtual void SetGuidanceFlag(BOOL on) = 0;
    // The program-wide two-colour drawing flag.
    virtual int GetTwoColorFlag() = 0;

    // --- main editing view ---
    virtual void InsertObjectAt(UINT flags, int x, int y, kvoGraphicObject* source) = 0;
    virtual void ReloadFavoriteCategories() = 0;
    // Posts a command (the favourites registrations 1524 to 1623) to the view.
    virtual void PostViewCommand(UINT id) = 0;
    virtual void SetKeepToolOnce(BOOL on) = 0;
    // Whether a one-shot tool stays after the present release.
    virtual BOOL GetKeepToolOnce() { return FALSE; }
    virtual kvoText* GetLastCreatedText() = 0;
    virtual void SetLastCreatedText(kvoText* text) = 0;
    virtual void SetInPlaceEditorFlag(BOOL on) = 0;

    // --- main frame ---
    virtual kvoDocument* GetDocument() = 0;
    virtual void UpdateStatusBar() = 0;
    virtual void UpdateGuidanceMenu() = 0;
    virtual CWnd* GetCurrentPaletteBar() = 0;

    // --- dialogs ---
    // The title dialog on a copy of style; IDOK or IDCANCEL. At IDOK style
    // and positionLock hold what the user chose.
    virtual int RunBannerDialog(CWnd* parent, kvoBannerParam* style, BOOL* positionLock) = 0;
    // A tip window without a window yet; the caller deletes it.
    virtual kvoToolTipWindow* NewToolTip() = 0;
};

kvoShellServices* GetShellServices();
// NULL puts the stand-in back.
void SetShellServices(kvoShellServices* services);

// Hands every call on to another set of services (by default the stand-in
// that was in place when it was made); a program or a test overrides only
// what it provides itself.
class kvoForwardingShellServices : public kvoShellServices {
public:
    explicit kvoForwardingShellServices(kvoShellServices* inner = GetShellServices()) : m_inner(inner) {}

    void WriteLog(const char* text) override { m_inner->WriteLog(text); }
    CDib* CreatePageThumbnail(CView* view, kvoGraphicObject* page, int cx, int cy) override
    {
        return m_inner->CreatePageThumbnail(view, page, cx, cy);
    }
    kvoViewInterface* GetActiveKvoView() override { return m_inner->GetActiveKvoView(); }
    void RefreshWaitDialog() override { m_inner->RefreshWaitDialog(); }
    BOOL LoadIndexFile(const char* folder, kvoImageList* list, const char* indexName) override
    {
        return m_inner->LoadIndexFile(folder, list, indexName);
    }
    kvoImageList* GetTextureList() override { return m_inner->GetTextureList(); }
    kvoImageList* GetPatternList() override { return m_inner->GetPatternList(); }
    CString GetProgramFolder() override { return m_inner->GetProgramFolder(); }
    CString GetExtractFolder() override { return m_inner->GetExtractFolder(); }
    void ClearExtractFolder() override { m_inner->ClearExtractFolder(); }
    void RefreshFontsForPrinter() override { m_inner->RefreshFontsForPrinter(); }
    BOOL GetAddBlankFlag() override { return m_inner->GetAddBlankFlag(); }
    void SetAddBlankFlag(BOOL on) override { m_inner->SetAddBlankFlag(on); }
    int GetAddBlankLen() override { return m_inner->GetAddBlankLen(); }
    void SetAddBlankLen(int mm) override { m_inner->SetAddBlankLen(mm); }
    BOOL GetFitToPaper() override { return m_inner->GetFitToPaper(); }
    void SetFitToPaper(BOOL on) override { m_inner->SetFitToPaper(on); }
    int GetOldImageMode() override { return m_inner->GetOldImageMode(); }
    int GetPrintMode() override { return m_inner->GetPrintMode(); }
    void LoadGuidanceFlag() override { m_inner->LoadGuidanceFlag(); }
    void SaveGuidanceFlag() override { m_inner->SaveGuidanceFlag(); }
    BOOL GetGuidanceFlag() override { return m_inner->GetGuidanceFlag(); }
    void SetGuidanceFlag(BOOL on) override { m_inner->SetGuidanceFlag(on); }
    int GetTwoColorFlag() override { return m_inner->GetTwoColorFlag(); }
    void InsertObjectAt(UINT flags, int x, int y, kvoGraphicObject* source) override
    {
        m_inner->InsertObjectAt(flags, x, y, source);
    }
    void ReloadFavoriteCategories() override { m_inner->ReloadFavoriteCategories(); }
    void PostViewCommand(UINT id) override { m_inner->PostViewCommand(id); }
    void SetKeepToolOnce(BOOL on) override { m_inner->SetKeepToolOnce(on); }
    kvoText* GetLastCreatedText() override { return m_inner->GetLastCreatedText(); }
    void SetLastCreatedText(kvoText* text) override { m_inner->SetLastCreatedText(text); }
    void SetInPlaceEditorFlag(BOOL on) override { m_inner->SetInPlaceEditorFlag(on); }
    kvoDocument* GetDocument() override { return m_inner->GetDocument(); }
    void UpdateStatusBar() override { m_inner->UpdateStatusBar(); }
    void UpdateGuidanceMenu() override { m_inner->UpdateGuidanceMenu(); }
    CWnd* GetCurrentPaletteBar() override { return m_inner->GetCurrentPaletteBar(); }
    int RunBannerDialog(CWnd* parent, kvoBannerParam* style, BOOL* positionLock) override
    {
        return m_inner->RunBannerDialog(parent, style, positionLock);
    }
    kvoToolTipWindow* NewToolTip() override { return m_inner->NewToolTip(); }

private:
    kvoShellServices* m_inner;
};
