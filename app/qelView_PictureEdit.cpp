// The view's insertion of an edited picture: 挿入 > 画像挿入(編集あり) and the
// picture of a PDF page. The chosen file goes through the picture editor;
// on OK its result lands centred on the view, selected alone, as one undo
// step. The editor's temporary files go whichever way it ended.
#include "app/qelView.h"

#include "app/qelApp.h"
#include "app/qelFileFilter.h"
#include "controls/CCommonFileDlg.h"
#include "drawing/model/kvoImage.h"
#include "output/CPictureEditEngine.h"
#include "output/dlgPictureEdit.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"
#include "resources/MainMenu.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int kPathBuffer = 512;

const std::string& EditedPictureFilter()
{
    static const std::string filter = FileDialogFilter({
        {"利用可能な画像ファイル", "*.BMP;*.JPG;*.JPEG;*.TIF;*.PNG"},
        {"ビットマップファイル(*.BMP)", "*.BMP"},
        {"JPEGファイル(*.JPG;*.JPEG)", "*.JPG;*.JPEG"},
        {"TIFFファイル(*.TIF)", "*.TIF"},
        {"PNGファイル(*.PNG)", "*.PNG"},
    });
    return filter;
}

bool IsPictureCommandEnding(const CString& path)
{
    for (const char* e : {".BMP", ".WMF", ".QVT", ".JPG", ".TIF", ".PNG", ".DXF", ".EMF", ".JPEG"})
        if (EndsWithNoCase(path, e))
            return true;
    return false;
}

// The editor's history files leave with the command, however it ends.
struct EditorCleanup {
    dlgPictureEdit& editor;
    ~EditorCleanup()
    {
        if (CPictureEditEngine* engine = editor.GetEngine())
            engine->DeleteTempFiles();
    }
};

} // namespace

void qelView::MapPictureEditCommands()
{
    MapCommand(ID_INSERT_PICTURE_EDIT, [this](UINT) { InsertEditedPicture(); });
    MapUpdate(ID_INSERT_PICTURE_EDIT, [this](CCmdUI* ui) { ui->Enable(GetDocument() && GetCurrentPage()); });
}

void qelView::InsertEditedPicture()
{
    setFocus();
    if (!GetDocument() || !GetCurrentPage())
        return;
    CString folder;
    if (!ChooseImageStartFolder(folder))
        return;
    CString path, title;
    if (CCommonFileDlg::Open(window(), path, title, CStringFromUtf8("画像ファイルを開く"),
                             EditedPictureFilter().c_str(), folder, kPathBuffer) != 0)
        return;
    if (qelApp* app = AfxGetApp())
        app->SetImageImportFolder(path, TRUE);
    if (!IsPictureCommandEnding(path)) {
        AfxMessageBox(CStringFromUtf8("画像ファイルではありません"));
        return;
    }
    AfterInsert();
    EditAndInsertPicture(path);
}

void qelView::InsertPdfPicture(const CString& path)
{
    setFocus();
    if (!GetDocument() || !GetCurrentPage())
        return;
    AfterInsert();
    EditAndInsertPicture(path);
}

void qelView::EditAndInsertPicture(const CString& path)
{
    dlgPictureEdit editor(window());
    EditorCleanup cleanup{editor};
    editor.SetSourceFile(path);
    if (editor.DoModal() != IDOK)
        return;
    kvoImage* picture = LoadPictureObject(editor.GetResultFile());
    if (!picture) {
        AfxMessageBox(CStringFromUtf8("画像ファイルの読み込みに失敗しました。"));
        return;
    }
    CPoint centre;
    GetClientCenter(&centre);
    AddCentred(picture, centre, TRUE);
    m_pHost->ShowPropertyBar();
    AfterInsert();
}
