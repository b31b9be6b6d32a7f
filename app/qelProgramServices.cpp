#include "app/qelProgramServices.h"

#include "app/qelApp.h"
#include "app/qelLog.h"
#include "app/qelMainFrame.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGraphics.h"
#include "drawing/model/kvoImageList.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "drawing/model/kvoResource.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/MessageBox.h"

#include <memory>

namespace {

// The application's side of the drawing library's shell services. What
// belongs to windows not built yet (palettes, bars, dialogs) is left to the
// stand-in.
class ShellServices : public kvoForwardingShellServices {
public:
    explicit ShellServices(qelApp& app) : m_app(app) {}

    void WriteLog(const char* text) override { ::WriteLog(text); }
    CDib* CreatePageThumbnail(CView*, kvoGraphicObject* page, int cx, int cy) override
    {
        return kvoDocument::MakePrintedThumbnail(page, cx, cy);
    }
    kvoViewInterface* GetActiveKvoView() override
    {
        qelMainFrame* frame = m_app.GetMainWnd();
        return frame ? frame->GetPageView() : nullptr;
    }
    void RefreshWaitDialog() override { m_app.m_waitDialog.Refresh(); }

    BOOL LoadIndexFile(const char* folder, kvoImageList* list, const char* name) override
    {
        return ::LoadIndexFile(folder, list, name);
    }
    kvoImageList* GetTextureList() override { return &m_app.m_textureList; }
    kvoImageList* GetPatternList() override { return &m_app.m_patternList; }
    CString GetProgramFolder() override { return m_app.m_strAppFolder; }
    CString GetExtractFolder() override { return m_app.m_strExtractFolder; }
    void ClearExtractFolder() override { m_app.ClearExtractFolder(); }
    void RefreshFontsForPrinter() override {}
    BOOL GetAddBlankFlag() override { return m_app.m_bAddBlankFlag; }
    void SetAddBlankFlag(BOOL on) override { m_app.m_bAddBlankFlag = on; }
    int GetAddBlankLen() override { return m_app.m_nAddBlankLen; }
    void SetAddBlankLen(int mm) override { m_app.m_nAddBlankLen = mm; }
    BOOL GetFitToPaper() override { return m_app.m_bFitToPaper; }
    void SetFitToPaper(BOOL on) override { m_app.m_bFitToPaper = on; }
    int GetOldImageMode() override { return int(m_app.m_dwDIOLDMode); }
    int GetPrintMode() override { return int(m_app.m_dwDIPRINTMode); }
    void LoadGuidanceFlag() override { m_app.LoadGuidanceFlag(); }
    void SaveGuidanceFlag() override { m_app.SaveGuidanceFlag(); }
    BOOL GetGuidanceFlag() override { return m_app.m_bShowGuidance; }
    void SetGuidanceFlag(BOOL on) override { m_app.m_bShowGuidance = on; }
    kvoDocument* GetDocument() override
    {
        qelMainFrame* frame = m_app.GetMainWnd();
        return frame ? frame->GetDocument() : nullptr;
    }

private:
    qelApp& m_app;
};

std::unique_ptr<ShellServices> g_shell;

} // namespace

void qelProgramServices::LoadCursors()
{
    kvoResource::LoadCursors();
}

void qelProgramServices::InitializeGraphics()
{
    // The resources are program-wide; the object only starts them.
    kvoGraphics graphics;
    graphics.Initialize();
}

void qelProgramServices::CreateDefaultPrototypes()
{
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    if (!factory->FindPrototype(KVO_KIND_PAPER))
        factory->CreateDefaultPrototypes(0);
}

void qelProgramServices::LoadFontAndPictureLists()
{
    m_app.RebuildFontList();
    m_app.BuildBannerFontList();
    m_app.LoadTextureList();
    m_app.LoadPatternList();
}

CString qelProgramServices::GetDefaultPrinterDevice()
{
    CString device;
    if (!GetPrinterServices()->GetDefaultPrinter(&device) || device.IsEmpty()) {
        ::WriteLog("no printer found: the paper follows the settings and the page");
        return CString();
    }
    return device;
}

BOOL qelProgramServices::UpdatePrinterDC()
{
    return GetPrinterAttribute().UpdatePrinterDC();
}

void InstallProgramServices(qelApp& app)
{
    app.SetServices(std::make_unique<qelProgramServices>(app));
    g_shell = std::make_unique<ShellServices>(app);
    SetShellServices(g_shell.get());
}

void RemoveProgramServices()
{
    SetShellServices(nullptr);
    g_shell.reset();
}
