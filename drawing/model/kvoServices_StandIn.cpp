// The stand-ins for the services of the other subsystems: each answers as a
// program would whose subsystem has nothing to offer yet (no main window, no
// dialog, no company record), and keeps the flags it is handed.

#include "drawing/model/kvoControlKitServices.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPaletteServices.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/kvoPropertyDataServices.h"
#include "drawing/model/kvoShellServices.h"

namespace {

// The dialogs' answer when the user cancels.
constexpr int kCancel = 2;

// Refuses to create a window, which the interface allows, so callers take their ordinary failure
// path.
class NoToolTip : public kvoToolTipWindow {
public:
    BOOL Create(CWnd*, int, int, const char*, DWORD, UINT) override { return FALSE; }
    void SetText(const char*) override {}
};

// Answers with fixed values, except for the settings that have a setter: those are kept in
// members, so a getter returns what was last set. The values belong to this object alone and are
// not handed to a shell installed later.
class StandInShell : public kvoShellServices {
public:
    void WriteLog(const char*) override {}
    CDib* CreatePageThumbnail(CView*, kvoGraphicObject*, int, int) override { return nullptr; }
    kvoViewInterface* GetActiveKvoView() override { return nullptr; }
    void RefreshWaitDialog() override {}
    // Reports the index as one that could not be opened and leaves the list as it was.
    BOOL LoadIndexFile(const char*, kvoImageList*, const char*) override { return FALSE; }
    kvoImageList* GetTextureList() override { return nullptr; }
    kvoImageList* GetPatternList() override { return nullptr; }
    CString GetProgramFolder() override { return CString(); }
    CString GetExtractFolder() override { return CString(); }
    void ClearExtractFolder() override {}
    void RefreshFontsForPrinter() override {}
    BOOL GetAddBlankFlag() override { return m_addBlank; }
    void SetAddBlankFlag(BOOL on) override { m_addBlank = on; }
    int GetAddBlankLen() override { return m_addBlankLen; }
    void SetAddBlankLen(int mm) override { m_addBlankLen = mm; }
    BOOL GetFitToPaper() override { return m_fit; }
    void SetFitToPaper(BOOL on) override { m_fit = on; }
    int GetOldImageMode() override { return 0; }
    int GetPrintMode() override { return 0; }
    // Loading and saving do nothing, so the guidance flag lives in memory only and starts as TRUE
    // in every run.
    void LoadGuidanceFlag() override {}
    void SaveGuidanceFlag() override {}
    BOOL GetGuidanceFlag() override { return m_guidance; }
    void SetGuidanceFlag(BOOL on) override { m_guidance = on; }
    int GetTwoColorFlag() override { return 0; }
    void InsertObjectAt(UINT, int, int, kvoGraphicObject*) override {}
    void ReloadFavoriteCategories() override {}
    void PostViewCommand(UINT) override {}
    void SetKeepToolOnce(BOOL on) override { m_keepTool = on; }
    // The interface has a default that returns FALSE; it is overridden here so that the value
    // given to SetKeepToolOnce can be read back.
    BOOL GetKeepToolOnce() override { return m_keepTool; }
    kvoText* GetLastCreatedText() override { return m_lastText; }
    // Only the pointer is kept. Nothing here owns the text or notices its deletion, so whoever
    // deletes it must set another text or NULL first.
    void SetLastCreatedText(kvoText* text) override { m_lastText = text; }
    void SetInPlaceEditorFlag(BOOL on) override { m_inPlace = on; }
    kvoDocument* GetDocument() override { return nullptr; }
    void UpdateStatusBar() override {}
    void UpdateGuidanceMenu() override {}
    CWnd* GetCurrentPaletteBar() override { return nullptr; }
    // Leaves style and positionLock unchanged, since they carry a choice only with IDOK.
    int RunBannerDialog(CWnd*, kvoBannerParam*, BOOL*) override { return kCancel; }
    // A new object for each call, because the interface has the caller delete it; a shared one
    // would be deleted more than once.
    kvoToolTipWindow* NewToolTip() override { return new NoToolTip; }

private:
    BOOL m_addBlank = FALSE;
    // In millimetres, like the argument of SetAddBlankLen.
    int m_addBlankLen = 5;
    BOOL m_fit = FALSE;
    BOOL m_guidance = TRUE;
    BOOL m_keepTool = FALSE;
    BOOL m_inPlace = FALSE;
    kvoText* m_lastText = nullptr;
};

class StandInControlKit : public kvoControlKitServices {
public:
    // Independent of the shell's method of the same name: installing shell services does not
    // change this answer.
    kvoViewInterface* GetActiveKvoView() override { return nullptr; }
};

class StandInPropertyBars : public kvoPropertyBarServices {
public:
    void ShowBar(qelDialogBar*, BOOL) override {}
    qelDialogBar* GetCurrentBar() override { return nullptr; }
    // The text parameters and the colour are not written, as after a real cancel.
    int RunTextDialog(CWnd*, TextDrawParams*, COLORREF*, BOOL) override { return kCancel; }
    void AttachText(kvoText*, int, int, int) override {}
};

class StandInPalettes : public kvoPaletteServices {
public:
    kvoGraphicObject* CreateFloorPlanObject(kvoViewport*, kvoImagePool*, DWORD) override { return nullptr; }
    void UpdateFloorPlanScale(kvoGraphicObject*) override {}
    BOOL IsSymbolToolBar(CWnd*) override { return FALSE; }
    int GetPaletteToolId(CWnd*) override { return 0; }
    // Neither output is written, so callers may read the flag and the rectangle only after TRUE.
    BOOL GetPreviewWindow(CWnd*, BOOL*, RECT*) override { return FALSE; }
    int GetCategorySelection(CWnd*) override { return -1; }
    void SetPendingFloorPlanCategory(const CString&) override {}
};

class StandInOutput : public kvoOutputServices {
public:
    BOOL RunItemLockedMessage() override { return FALSE; }
    // The values structure stays as the caller filled it.
    int RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues*) override { return kCancel; }
    int RunEditTextDialog(CWnd*, CString*) override { return kCancel; }
    void AddToolTipForRect(CWnd*, CWnd*, const char*, const RECT*, UINT) override {}
};

// Holds the text only: no tokens, and TABs stay as they are until the
// property data supplies its own holder.
class PlainTextHolder : public kvoTextHolder {
public:
    // A null text becomes an empty one, because CString's contents are returned as a C string
    // later on.
    explicit PlainTextHolder(const char* text) : m_text(text ? text : "") {}
    int ExpandTabs(int) override { return 0; }
    // Index -1 stands for the whole text; other indexes would name tokens, of which there are
    // none, and give null. The pointer refers to m_text, so it must not be used after the holder
    // is gone.
    const char* GetAt(int i) const override { return i == -1 ? m_text.GetString() : nullptr; }

private:
    CString m_text;
};

// Hands placeholders back unresolved, so text that contains them appears exactly as written.
class StandInPropertyData : public kvoPropertyDataServices {
public:
    CString ResolveUserInfoPlaceholder(const CString& text) override { return text; }
    CString ResolveLinkPlaceholder(const CString& text, BOOL) override { return text; }
    kvoTextHolder* NewTextHolder(const char* text) override { return new PlainTextHolder(text); }
};

template <typename Interface, typename StandIn>
struct Slot {
    Interface* Get()
    {
        // Created at the first Get, not at program start, so services can be requested even from
        // another file's static initialisers. There is one per interface, and it keeps its state
        // while something else is installed.
        static StandIn standIn;
        return installed ? installed : &standIn;
    }
    // Not owned: whoever installs an implementation must keep it alive until it is replaced or
    // reset with NULL.
    Interface* installed = nullptr;
};

// These objects are constant-initialised, so an implementation installed during static
// initialisation is not overwritten afterwards.
Slot<kvoShellServices, StandInShell> g_shell;
Slot<kvoControlKitServices, StandInControlKit> g_controlKit;
Slot<kvoPropertyBarServices, StandInPropertyBars> g_propertyBars;
Slot<kvoPaletteServices, StandInPalettes> g_palettes;
Slot<kvoOutputServices, StandInOutput> g_output;
Slot<kvoPropertyDataServices, StandInPropertyData> g_propertyData;

} // namespace

kvoShellServices* GetShellServices() { return g_shell.Get(); }
void SetShellServices(kvoShellServices* s) { g_shell.installed = s; }

kvoControlKitServices* GetControlKitServices() { return g_controlKit.Get(); }
void SetControlKitServices(kvoControlKitServices* s) { g_controlKit.installed = s; }

kvoPropertyBarServices* GetPropertyBarServices() { return g_propertyBars.Get(); }
void SetPropertyBarServices(kvoPropertyBarServices* s) { g_propertyBars.installed = s; }

kvoPaletteServices* GetPaletteServices() { return g_palettes.Get(); }
void SetPaletteServices(kvoPaletteServices* s) { g_palettes.installed = s; }

kvoOutputServices* GetOutputServices() { return g_output.Get(); }
void SetOutputServices(kvoOutputServices* s) { g_output.installed = s; }

kvoPropertyDataServices* GetPropertyDataServices() { return g_propertyData.Get(); }
void SetPropertyDataServices(kvoPropertyDataServices* s) { g_propertyData.installed = s; }

// Empty text is returned without asking the service. StandInPropertyData does not define
// FoldLinkValue, so with nothing installed the version inherited from kvoPropertyDataServices is
// used.
CString TextForRecord(const CString& text)
{
    return text.IsEmpty() ? text : GetPropertyDataServices()->FoldLinkValue(text);
}
