// The view's commands that put a file's content on the page as it is: a
// picture file (or a floor plan) through 挿入 > 各種画像ファイル, and a floor
// plan through 間取り図（メタファイル）. Each new object lands centred on the
// view, stands selected alone and is one undo step.
#include "app/qelView.h"

#include "app/qelApp.h"
#include "app/qelFileFilter.h"
#include "app/qelShellUtil.h"
#include "controls/CCommonFileDlg.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/qelQVTObject.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelImageToolBar.h"
#include "propbars/qelSelectToolBar.h"
#include "propertydata/CFolderSelectDlg.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/PropertyDataRecords.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The dialog's path buffer, terminator included.
constexpr int kPathBuffer = 512;

const char* const kNotPicture = "画像ファイルではありません";
const char* const kNotPlanFromPicture = "間取りファイルではありません。";
const char* const kNotPlan = "間取りファイルではありません";
const char* const kPictureFailed = "画像ファイルの読み込みに失敗しました。";

void Tell(const char* utf8)
{
    AfxMessageBox(CStringFromUtf8(utf8));
}

// Built on the first call and kept for the life of the program, so the pointer handed to the
// dialog stays valid.
const std::string& PictureFilter()
{
    static const std::string filter = FileDialogFilter({
        {"利用可能な画像ファイル", "*.BMP;*.QVT;*.JPG;*.JPEG;*.WMF;*.EMF;*.DXF;*.TIF;*.PNG"},
        {"ビットマップファイル(*.BMP)", "*.BMP"},
        {"間取り図メタファイル(*.QVT)", "*.QVT"},
        {"JPEGファイル(*.JPG;*.JPEG)", "*.JPG;*.JPEG"},
        {"メタファイル(*.WMF)", "*.WMF"},
        {"拡張メタファイル(*.EMF)", "*.EMF"},
        {"DXFファイル(*.DXF)", "*.DXF"},
        {"TIFFファイル(*.TIF)", "*.TIF"},
        {"PNGファイル(*.PNG)", "*.PNG"},
    });
    return filter;
}

// Accepts the same nine endings as the filter, without regard to case. A new format has to be
// added in both places, or the dialog would offer files that are then refused.
bool IsPictureCommandEnding(const CString& path)
{
    for (const char* e : {".BMP", ".WMF", ".QVT", ".JPG", ".TIF", ".PNG", ".DXF", ".EMF", ".JPEG"})
        if (EndsWithNoCase(path, e))
            return true;
    return false;
}

} // namespace

BOOL CheckPictureFileSize(const char* path)
{
    return CheckPictureFile(path);
}

// Besides its own two commands this registers the QR code, picture edit and outline commands. The
// two insert handlers test document and page again, so a command sent without a menu update
// inserts nothing.
void qelView::MapInsertCommands()
{
    MapCommand(ID_INSERT_PICTURE, [this](UINT) { InsertPictureFile(); });
    MapUpdate(ID_INSERT_PICTURE, [this](CCmdUI* ui) { ui->Enable(GetDocument() && GetCurrentPage()); });
    MapCommand(ID_INSERT_PLAN_METAFILE, [this](UINT) { InsertVorlanMetafile(); });
    MapUpdate(ID_INSERT_PLAN_METAFILE, [this](CCmdUI* ui) { ui->Enable(GetDocument() && GetCurrentPage()); });
    MapQRCodeCommand();
    MapPictureEditCommands();
    MapOutlineCommand();
}

// Proposes the last import folder unless the link data names others: a single linked folder
// replaces it, several are put to the user. FALSE means that choice was cancelled, and the caller
// then gives up the insertion.
BOOL qelView::ChooseImageStartFolder(CString& folder)
{
    const qelApp* app = AfxGetApp();
    const CString last = app ? app->m_strImageImportFolder : CString();
    folder = last;
    const CLinkFileData& link = AppLinkFile();
    if (link.GetImageFolderCount() == 1) {
        const CString only = link.GetImageFolders().begin()->second;
        // A linked folder that cannot be found leaves the last import folder in place.
        if (FileExists(only))
            folder = only;
    } else if (link.GetImageFolderCount() > 1) {
        CFolderSelectDlg choice(link, last, window());
        if (RunDialog(&choice) != IDOK)
            return FALSE;
        folder = choice.GetFolder();
    }
    return TRUE;
}

// The caller owns the returned object until it is added to a page. Null means no document, an
// empty path or a file that could not be loaded. Without a pool the image goes into the document's
// own.
kvoImage* qelView::LoadPictureObject(const char* path, kvoImagePool* pool)
{
    kvoDocument* doc = GetDocument();
    if (!doc || !path || !*path)
        return nullptr;
    if (!pool)
        pool = doc->GetImagePool();
    auto picture = std::make_unique<kvoImage>(nullptr, nullptr, GetViewport());
    // The prototype is applied before the file is read, so that it cannot overwrite what
    // SetImageFile sets.
    kvoObjectFactory::GetInstance()->ApplyPrototype(picture.get());
    if (!picture->SetImageFile(pool, path, TRUE))
        return nullptr;
    return picture.release();
}

// Takes the same arguments and gives the same ownership as LoadPictureObject, but the drawing's
// scale comes from the application's setting.
kvoGraphicObject* qelView::LoadFloorPlanObject(const char* path, kvoImagePool* pool)
{
    kvoDocument* doc = GetDocument();
    if (!doc || !path || !*path)
        return nullptr;
    if (!pool)
        pool = doc->GetImagePool();
    // The floor-plan and symbol scale setting is a denominator; 0 means 1/100.
    int denominator = 100;
    // A setting of 0 is written back as 100. A negative one is left alone and the plan loads with
    // 100, while 200 loads it at 1/200.
    if (qelApp* app = AfxGetApp()) {
        if (app->m_nSymbolScale == 0)
            app->m_nSymbolScale = 100;
        if (app->m_nSymbolScale > 0)
            denominator = app->m_nSymbolScale;
    }
    qelQVTObject* plan = qelQVTObject::CreateFromFile(path, GetViewport(), pool, denominator);
    // PS_NULL is the invisible pen, so the plan's line settings draw no line.
    if (plan)
        plan->GetLineDraw()->SetStyle(PS_NULL);
    return plan;
}

// Needs a current page, which both callers have checked, and hands the object over to it. The move
// comes before RecordAdded, so what is recorded is an object already in its place.
void qelView::AddCentred(kvoGraphicObject* obj, POINT logical, BOOL select)
{
    kvoPaper* page = GetCurrentPage();
    page->AddChild(obj);
    obj->MoveTo(&logical, 1);
    GetCareTaker().RecordAdded(obj);
    if (select) {
        DeselectAll();
        SelectObject(obj, FALSE);
    }
}

void qelView::AfterInsert()
{
    SetModifiedFlag(TRUE);
    Redraw();
    // The name check is what makes the static_cast valid. With another bar showing there is no
    // document information to refresh.
    if (IsCurrentBar("qelSelectToolBar"))
        static_cast<qelSelectToolBar*>(GetPropertyBarServices()->GetCurrentBar())->UpdateDocumentInfo();
}

// Runs from folder to file to checks to loading, and the page is not touched until AddCentred. A
// cancel or a failure at an earlier step therefore leaves the document unmodified and without an
// undo step.
void qelView::InsertPictureFile()
{
    setFocus();
    if (!GetDocument() || !GetCurrentPage())
        return;
    CString folder;
    if (!ChooseImageStartFolder(folder))
        return;
    CString path, title;
    const std::string& filter = PictureFilter();
    if (CCommonFileDlg::Open(window(), path, title, CStringFromUtf8("画像ファイルを開く"), filter.c_str(), folder,
                             kPathBuffer) != 0)
        return;
    // Remembered before the file is checked, so the next dialog starts from here even when this
    // file is refused.
    if (qelApp* app = AfxGetApp())
        app->SetImageImportFolder(path, TRUE);
    if (!IsPictureCommandEnding(path)) {
        Tell(kNotPicture);
        return;
    }
    if (!CheckPictureFileSize(path))
        return;
    CPoint centre;
    GetClientCenter(&centre);
    kvoGraphicObject* made = nullptr;
    // Floor plans take their own loader because they become a qelQVTObject drawn to scale, where
    // the other formats become a kvoImage.
    if (EndsWithNoCase(path, ".QVT")) {
        made = LoadFloorPlanObject(path);
        if (!made) {
            Tell(kNotPlanFromPicture);
            return;
        }
    } else {
        made = LoadPictureObject(path);
        if (!made) {
            Tell(kPictureFailed);
            return;
        }
    }
    AddCentred(made, centre, TRUE);
    // The bar is brought up to date first because AfterInsert looks at which bar is current.
    m_pHost->ShowPropertyBar();
    AfterInsert();
}

// Changes to the selection tool before the dialog opens, so the former tool is gone even when the
// user cancels. After that it follows InsertPictureFile, without the linked folders and the
// picture check.
void qelView::InsertVorlanMetafile()
{
    m_pHost->SendCommand(ID_TOOL_SELECT);
    setFocus();
    if (!GetDocument() || !GetCurrentPage())
        return;
    qelApp* app = AfxGetApp();
    CString path, title;
    const std::string filter = FileDialogFilter({{"間取り図メタファイル(*.QVT)", "*.QVT"}});
    if (CCommonFileDlg::Open(window(), path, title, CStringFromUtf8("間取り図/オフィスレイアウトを取り込む"),
                             filter.c_str(), app ? app->m_strQvtFolder : CString(), kPathBuffer) != 0)
        return;
    if (app)
        app->SetQvtFolder(path, TRUE);
    // A file with another ending is not opened at all and ends in the same message as a plan that
    // failed to load.
    kvoGraphicObject* plan = EndsWithNoCase(path, ".QVT") ? LoadFloorPlanObject(path) : nullptr;
    if (!plan) {
        Tell(kNotPlan);
        return;
    }
    CPoint centre;
    GetClientCenter(&centre);
    AddCentred(plan, centre, TRUE);
    m_pHost->ShowPropertyBar();
    AfterInsert();
}
