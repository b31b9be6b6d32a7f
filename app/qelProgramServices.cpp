/*
 * Connects the application with the drawing library, which asks for its surroundings through
 * service interfaces. InstallProgramServices creates an object for each interface and registers
 * it, and RemoveProgramServices withdraws and destroys them. Most service methods pass a call on
 * to the application, its frame or its active view, and do nothing or return an empty answer where
 * the frame or view they need is missing. The qelProgramServices methods go the other way: the
 * application calls them for start-up, shutdown and commands.
 */
#include "app/qelProgramServices.h"

#include "app/CVorlanSyncErrorDlg.h"
#include "app/qelApp.h"
#include "app/qelBannerDialog.h"
#include "app/qelDocument.h"
#include "app/qelLog.h"
#include "app/qelMainFrame.h"
#include "app/qelPerspectiveExtraction.h"
#include "app/qelProductData.h"
#include "app/qelSymbolToolBar.h"
#include "app/qelView.h"
#include "drawing/model/kvoControlKitServices.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGraphics.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageList.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "drawing/model/kvoResource.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/qelQVTObject.h"
#include "drawing/view/kvoView.h"
#include "drawing/view/kvoRectToolTip.h"
#include "output/CdlgEditText.h"
#include "output/GuideDialogs.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrintDialog.h"

#include <QCheckBox>
#include <QPointer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The application's side of the drawing library's shell services; the
// last created text, the status refresh and the tip window stay the
// stand-in's.
class ShellServices : public kvoForwardingShellServices {
public:
    // Keeps a reference, so the application must live until RemoveProgramServices has run.
    explicit ShellServices(qelApp& app) : m_app(app) {}

    // The leading :: picks the global function. Without it the method would call itself without
    // end, and the same goes for the other methods here that share a global function's name.
    void WriteLog(const char* text) override { ::WriteLog(text); }
    CDib* CreatePageThumbnail(CView*, kvoGraphicObject* page, int cx, int cy) override
    {
        return kvoDocument::MakePrintedThumbnail(page, cx, cy);
    }
    kvoViewInterface* GetActiveKvoView() override { return m_app.GetActiveKvoView(); }
    void InsertObjectAt(UINT, int x, int y, kvoGraphicObject* source) override
    {
        if (qelView* view = m_app.GetActiveKvoView())
            view->InsertObjectAt(CPoint(x, y), source);
    }
    // Posted, as the select tool's drop on the favourites palette ends its
    // gesture before the registration runs.
    void PostViewCommand(UINT id) override
    {
        // The queued call runs once control is back in the event loop. By then the frame may be
        // gone, in which case target has become null and the command is dropped.
        if (qelMainFrame* frame = m_app.GetMainWnd()) {
            QPointer<qelMainFrame> target = frame;
            QMetaObject::invokeMethod(
                frame, [target, id] { if (target) target->OnCommand(id); }, Qt::QueuedConnection);
        }
    }
    CWnd* GetCurrentPaletteBar() override { return ::CurrentPaletteBar(); }
    void ReloadFavoriteCategories() override
    {
        if (qelView* view = m_app.GetActiveKvoView())
            view->ReloadFavoriteCategories();
    }
    void SetKeepToolOnce(BOOL on) override
    {
        if (qelView* view = m_app.GetActiveKvoView())
            view->SetKeepTool(on);
    }
    BOOL GetKeepToolOnce() override
    {
        // No active view counts as the tool not being kept.
        qelView* view = m_app.GetActiveKvoView();
        return view && view->GetKeepTool();
    }
    // The leader-line tool's double click: the view's next release answers it.
    void SetInPlaceEditorFlag(BOOL on) override { qelView::SetPendingBarRefresh(on); }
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
    void RefreshFontsForPrinter() override { m_app.RefreshFontsForPrinter(); }
    BOOL GetAddBlankFlag() override { return m_app.m_bAddBlankFlag; }
    void SetAddBlankFlag(BOOL on) override { m_app.m_bAddBlankFlag = on; }
    int GetAddBlankLen() override { return m_app.m_nAddBlankLen; }
    void SetAddBlankLen(int mm) override { m_app.m_nAddBlankLen = mm; }
    BOOL GetFitToPaper() override { return m_app.m_bFitToPaper; }
    void SetFitToPaper(BOOL on) override { m_app.m_bFitToPaper = on; }
    int GetOldImageMode() override { return int(m_app.m_dwDIOLDMode); }
    int GetPrintMode() override { return int(m_app.m_dwDIPRINTMode); }
    // The flag belongs to the view class, not to one view, so it can be answered with no view
    // open.
    int GetTwoColorFlag() override { return qelView::GetTextDrawFlag(); }
    void LoadGuidanceFlag() override { m_app.LoadGuidanceFlag(); }
    void SaveGuidanceFlag() override { m_app.SaveGuidanceFlag(); }
    void UpdateGuidanceMenu() override
    {
        if (qelMainFrame* frame = m_app.GetMainWnd())
            frame->UpdateGuidanceMenu();
    }
    BOOL GetGuidanceFlag() override { return m_app.m_bShowGuidance; }
    void SetGuidanceFlag(BOOL on) override { m_app.m_bShowGuidance = on; }
    kvoDocument* GetDocument() override
    {
        qelMainFrame* frame = m_app.GetMainWnd();
        return frame ? frame->GetDocument() : nullptr;
    }
    int RunBannerDialog(CWnd* parent, kvoBannerParam* style, BOOL* positionLock) override
    {
        return ::RunBannerDialog(parent, style, positionLock);
    }

private:
    qelApp& m_app;
};

// The print dialog with the added margin and fitting to the paper on a tab
// of their own, the one-text editor and the locked-object guide.
class OutputServices : public kvoOutputServices {
public:
    explicit OutputServices(kvoOutputServices* standIn) : m_standIn(standIn) {}

    BOOL RunItemLockedMessage() override { return ::RunItemLockedMessage(); }
    int RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues* values) override;
    int RunEditTextDialog(CWnd* parent, CString* text) override { return ::RunEditTextDialog(parent, text); }
    // The library's tip controls and windows travel as CWnd: here they are
    // its rectangle tips and our widgets.
    void AddToolTipForRect(CWnd* toolTip, CWnd* window, const char* text, const RECT* rect, UINT id) override
    {
        // The casts are unchecked: the caller must really pass a kvoRectToolTip and a QWidget
        // under the CWnd type. If the tip, the window or the rectangle is null, no tip is added.
        if (toolTip && window && rect)
            ::AddToolTipForRect(reinterpret_cast<kvoRectToolTip*>(toolTip), reinterpret_cast<QWidget*>(window),
                                text, *rect, id);
    }

    // Borrowed through SetPrintDialogPrinter and not deleted here. While it is null the print
    // dialog answers IDCANCEL without opening.
    QPrinter* m_printer = nullptr;

private:
    kvoOutputServices* m_standIn;
};

QString Jp(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Hands back the same widget, so it can be made and named in one expression. The accessible name
// is given separately because the visible label carries a shortcut such as "(&J)".
template <typename W>
W* Named(W* w, const QString& name)
{
    w->setAccessibleName(name);
    return w;
}

// values supplies the starting state and receives the result; it is written only after OK, so a
// cancelled dialog leaves it as it was.
int OutputServices::RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues* values)
{
    if (!values || !m_printer)
        return IDCANCEL;
    auto options = std::make_unique<QWidget>();
    options->setWindowTitle(Jp("余白と拡大縮小"));
    auto* scale = new QGroupBox(Jp("拡大縮小"));
    auto* fit = Named(new QCheckBox(Jp("用紙サイズに合わせる(&J)")), Jp("用紙サイズに合わせる"));
    fit->setChecked(values->fitToPaper);
    auto* scaleLayout = new QVBoxLayout(scale);
    scaleLayout->addWidget(fit);
    scaleLayout->addWidget(new QLabel(Jp("上の[プロパティ]ボタンから用紙サイズを変更すると\n"
                                         "用紙に合わせて原稿を拡大縮小して印刷します。")));
    auto* margin = new QGroupBox(Jp("余白調整"));
    auto* add = Named(new QCheckBox(Jp("余白を増やす(&B)")), Jp("余白を増やす"));
    add->setChecked(values->addBlank);
    auto* len = Named(new QSpinBox, Jp("原稿の余白"));
    len->setRange(1, 30);
    // A stored margin of 0 shows as 1 and one of 45 as 30. OK writes the shown number back even
    // when the box is not ticked, so an out-of-range value is replaced then.
    len->setValue(std::clamp(values->blankLenMM, 1, 30));
    // toggled fires on changes alone, so the starting state has to be set by hand.
    len->setEnabled(add->isChecked());
    QObject::connect(add, &QCheckBox::toggled, len, &QWidget::setEnabled);
    auto* marginLayout = new QHBoxLayout(margin);
    marginLayout->addWidget(add);
    marginLayout->addWidget(new QLabel(Jp("原稿の余白 ＋")));
    marginLayout->addWidget(len);
    marginLayout->addWidget(new QLabel("mm"));
    // The groups were made without a parent. Adding them to this layout makes them children of
    // options, which frees them and their contents with itself.
    auto* layout = new QVBoxLayout(options.get());
    layout->addWidget(scale);
    layout->addWidget(margin);

    PrintDialogCall call;
    // Without an application or a frame the dialog opens with no owner.
    call.owner = AfxGetApp() ? AfxGetApp()->GetMainWnd() : nullptr;
    call.printer = m_printer;
    call.minPage = values->minPage;
    call.maxPage = values->maxPage;
    call.optionTabs = {options.get()};
    if (ShowPrintDialog(call) != IDOK)
        return IDCANCEL;
    // fit, add and len are children of options, so they must be read before it goes out of scope
    // at the end of the method.
    values->fitToPaper = fit->isChecked();
    values->addBlank = add->isChecked();
    values->blankLenMM = len->value();
    values->pageNums = call.pageRange;
    values->fromPage = call.fromPage;
    values->toPage = call.toPage;
    return IDOK;
}

// The control kit's side: the handles ask the frame for its active view.
class ControlKitServices : public kvoControlKitServices {
public:
    explicit ControlKitServices(qelApp& app) : m_app(app) {}
    kvoViewInterface* GetActiveKvoView() override { return m_app.GetActiveKvoView(); }

private:
    qelApp& m_app;
};

// These own the service objects, while the libraries are given bare pointers; a service has to be
// withdrawn before its owner here is reset.
std::unique_ptr<ShellServices> g_shell;
std::unique_ptr<ControlKitServices> g_controlKit;
std::unique_ptr<OutputServices> g_output;
// Floor plans in documents, object files and the clipboard, and what the
// drawing library asks of the palette bar shown.
std::unique_ptr<qelFloorPlanServices> g_palettes;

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
    // The paper prototype stands for the whole set: if it is there, the defaults are not made
    // again over prototypes that already exist.
    if (!factory->FindPrototype(KVO_KIND_PAPER))
        factory->CreateDefaultPrototypes(0);
}

void qelProgramServices::DestroyObjectFactory()
{
    // The frame and its views are gone by now: no prototype may still
    // reach their viewports.
    kvoObjectFactory::DestroyInstance();
}

void qelProgramServices::LoadFontAndPictureLists()
{
    m_app.RebuildFontList();
    m_app.BuildBannerFontList();
    m_app.LoadTextureList();
    m_app.LoadPatternList();
}

// A failed query and an empty device name both count as no printer. The result is then empty and a
// line goes to the log.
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

void qelProgramServices::LaunchNimbrel()
{
    m_app.LaunchNimbrel();
}

void qelProgramServices::SendParentWindow(QWidget* mainWindow, BOOL wait)
{
    m_app.SendParentWindow(mainWindow, wait);
}

void qelProgramServices::FirstLogin(BOOL automatic)
{
    m_app.firstLogin(automatic);
}

void qelProgramServices::RequestNimbrelUpdate()
{
    m_app.RequestNimbrelUpdate();
}

// Modal: the call returns when the user closes the list.
void qelProgramServices::OpenSyncErrorList()
{
    CVorlanSyncErrorDlg dialog(m_app.GetMainWnd());
    dialog.DoModal();
}

void qelProgramServices::RequestNimbrelLeaveGroup()
{
    m_app.RequestNimbrelLeaveGroup();
}

BOOL qelProgramServices::HasWaitingUpdates()
{
    return m_app.m_bNimbrelUpdatesWaiting;
}

void qelProgramServices::CloseNimbrel()
{
    m_app.PostNimbrelClose();
}

void qelProgramServices::OpenTemplate(const char* path)
{
    qelView* view = m_app.GetActiveKvoView();
    kvoPaper* page = view ? view->GetCurrentPage() : nullptr;
    // The size of the page shown now, read before the template opens. Without a view or page it is
    // 0 x 0, and the application gets that as it is.
    const CSize size = page ? page->GetPaperSize() : CSize(0, 0);
    // When opening fails, the document at hand keeps its path, as SetUntitledPath below is not
    // reached.
    if (!m_app.OpenTemplate(path, size.cx, size.cy))
        return;
    // Saving asks for a name instead of writing over the template.
    if (qelDocument* doc = m_app.GetActiveDocument())
        doc->SetUntitledPath();
}

BOOL qelProgramServices::InsertPicture(const char* path)
{
    qelView* view = m_app.GetActiveKvoView();
    kvoPaper* page = view ? view->GetCurrentPage() : nullptr;
    // Without a page there is nowhere to put the picture, so the file is not even loaded.
    if (!page)
        return FALSE;
    // Frees the loaded picture at the end, inserted or not. The view gets a plain pointer below
    // and must not hold on to it after the insertion.
    const std::unique_ptr<kvoImage> picture(view->LoadPictureObject(path));
    if (!picture)
        return FALSE;
    POINT centre{0, 0};
    page->GetCenter(&centre);
    CPoint client;
    // The page's centre is in logical coordinates while InsertObjectAt wants a point of the
    // window, so it is converted with the view's present scroll and zoom.
    view->LogicalToDevice(&client, &centre);
    view->InsertObjectAt(client, picture.get());
    // The page now holds something a close must not lose unasked.
    view->SetModifiedFlag(TRUE);
    return TRUE;
}

void qelProgramServices::ExtractPerspectiveDrawings()
{
    qelPerspectiveSetup setup;
    setup.commonDataFolder = m_app.m_strCommonDataFolder;
    setup.programFolder = m_app.m_strAppFolder;
    // The library names come from the "Perspective" section of the settings; the two constants
    // serve as defaults when a setting is absent.
    setup.zbufferLibrary = m_app.GetProfileString("Perspective", "ZBufferLibrary", kDefaultZBufferLibrary);
    setup.sceneLibrary = m_app.GetProfileString("Perspective", "SceneLibrary", kDefaultSceneLibrary);
    setup.mainWindow = m_app.GetMainWnd();
    ::ExtractPerspectiveDrawings(setup);
}

// Must run before the drawing library asks for its surroundings. Calling it again would replace
// the objects held below.
void InstallProgramServices(qelApp& app)
{
    // The application owns this object, unlike the services after it, and RemoveProgramServices
    // leaves it alone.
    app.SetServices(std::make_unique<qelProgramServices>(app));
    g_shell = std::make_unique<ShellServices>(app);
    SetShellServices(g_shell.get());
    g_controlKit = std::make_unique<ControlKitServices>(app);
    SetControlKitServices(g_controlKit.get());
    // The services in force are fetched before the new ones are registered; afterwards
    // GetOutputServices would name the new object itself.
    g_output = std::make_unique<OutputServices>(GetOutputServices());
    SetOutputServices(g_output.get());
    g_palettes = std::make_unique<qelPaletteBarServices>();
    SetPaletteServices(g_palettes.get());
    InstallProductDataLayout();
}

// Each interface is cleared before its object is destroyed, so no pointer to a dead service stays
// registered in between. The printer lent to the output services is forgotten with them and has to
// be set again after a new installation.
void RemoveProgramServices()
{
    SetShellServices(nullptr);
    g_shell.reset();
    SetControlKitServices(nullptr);
    g_controlKit.reset();
    SetOutputServices(nullptr);
    g_output.reset();
    SetPaletteServices(nullptr);
    g_palettes.reset();
    RemoveProductDataLayout();
}

// Ignored before installation and after removal. The caller keeps the printer and must pass null,
// or another one, before deleting it.
void SetPrintDialogPrinter(QPrinter* printer)
{
    if (g_output)
        g_output->m_printer = printer;
}
