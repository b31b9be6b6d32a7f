// PDFから画像挿入 (33069): a page of a PDF document as a picture on the page;
// and the map command's dialog with the outside map program behind it.
#include "app/qelMainFrame.h"

#include "app/CCreateMapDlg.h"
#include "app/qelApp.h"
#include "app/qelFileFilter.h"
#include "app/qelView.h"
#include "controls/CCommonFileDlg.h"
#include "output/dlgPdfToImage.h"
#include "platform/pdf/CPdfDocumentFile.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "resources/MainMenu.h"

#include <vector>

namespace {

constexpr int kPdfPathBuffer = 512;
constexpr DWORD kMapPathBuffer = 260;

// The default or named string value of a key below HKEY_LOCAL_MACHINE;
// empty when it is missing or does not fit a path.
CString ReadMachineString(const char* subKey, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return CString();
    std::vector<char> buffer(kMapPathBuffer, '\0');
    DWORD type = 0, size = kMapPathBuffer;
    const LSTATUS status = RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return CString();
    buffer.back() = '\0';
    return CString(buffer.data());
}

bool StartMapProgram(const CString& path)
{
    return !path.IsEmpty() && WinExec({path}) > 32;
}

} // namespace

void qelMainFrame::MapPdfAndMapCommands()
{
    MapCommand(ID_INSERT_PDF_IMAGE, [this](UINT) { OnPdfImage(); });
    MapUpdate(ID_INSERT_PDF_IMAGE, [this](CCmdUI* ui) { ui->Enable(GetActiveKvoView() != nullptr); });
}

void qelMainFrame::OnPdfImage()
{
    qelApp* app = AfxGetApp();
    CString start = app ? app->m_strOpenPdfFileFolder : CString();
    if (app && app->m_linkFile.IsLoaded() && !app->m_linkFile.GetPdfFolder().IsEmpty())
        start = app->m_linkFile.GetPdfFolder();
    static const std::string filter = FileDialogFilter({{"PDFファイル", "*.PDF;"}, {"PDFファイル(*.PDF)", "*.PDF"}});
    CString path, title;
    if (CCommonFileDlg::Open(this, path, title, "PDFファイルを開く"_sj, filter.c_str(), start, kPdfPathBuffer) != 0)
        return;
    CPdfDocumentFile pdf;
    const int opened = pdf.Open(path, nullptr);
    if (opened == PDF_OPEN_PASSWORD) {
        dlgPdfPassWordCheck password(&pdf, path, this);
        password.DoModal();
    } else if (opened != PDF_OPEN_OK) {
        MessageBox(this, CStringFromUtf8(kPdfRefusalUtf8), CStringFromUtf8(kPdfRefusalCaptionUtf8),
                   MB_OK | MB_ICONEXCLAMATION);
        pdf.Close();
        return;
    }
    if (pdf.GetPageCount() > 0) {
        dlgPdfToImage pages(&pdf, this);
        if (pages.DoModal() == IDOK) {
            // The editing view may have gone while the dialogs were up.
            if (qelView* view = GetActiveKvoView())
                view->InsertPdfPicture(pages.GetResultPath());
            // The editor has taken its own copy: the page's PNG is not kept.
            DeleteFile(pages.GetResultPath());
        }
    }
    pdf.Close();
    if (app)
        app->SetOpenPdfFileFolder(path, TRUE);
}

void qelMainFrame::OnMapProgram()
{
    CCreateMapDlg dialog(this);
    if (dialog.DoModal() != MAP_START_PROGRAM)
        return;
    if (StartMapProgram(ReadMachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOVAZE.EXE", "")))
        return;
    CString folder = ReadMachineString("SOFTWARE\\Quentrel\\Common\\Setup\\Folder", "Zovaze");
    if (!folder.IsEmpty()) {
        if (folder.Right(1) != "/")
            folder += "/";
        if (StartMapProgram(folder + "ZOVAZE.EXE"))
            return;
    }
    AfxMessageBox("zovazeが起動できません。\nzovazeをインストールしてください。"_sj);
}
