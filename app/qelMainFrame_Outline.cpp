// 物件一覧から物件概要を作成 (33039): a property list and a reading rule
// chosen, the list read, and the import dialog shown over it; its outlines
// go onto the editing view's page.
#include "app/qelMainFrame.h"

#include "app/qelApp.h"
#include "app/qelView.h"
#include "controls/CCommonFileDlg.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CdlgThingSampleCsvExMain.h"
#include "propertydata/ThingSampleDialogs.h"
#include "resources/navi/NaviIds.h"

#include <QPointer>

namespace {

// The cloud-share program's data type of the reading rules.
constexpr int kRuleDataType = 2;

// The import dialog's way to the view, the cloud-share program and the
// application's last folders.
class FrameOutlineHost : public COutlineHost {
public:
    explicit FrameOutlineHost(qelMainFrame* frame) : m_frame(frame) {}

    BOOL PasteOutlineText(const CString& text, int offset) override
    {
        // The view is looked up at the moment of pasting; with the frame gone or no editing view
        // active, the dialog gets FALSE and nothing is inserted.
        qelView* view = m_frame ? m_frame->GetActiveKvoView() : nullptr;
        return view ? view->InsertOutlineText(text, offset) : FALSE;
    }
    void RuleFileSaved(const CString& fileName) override
    {
        if (qelApp* app = AfxGetApp())
            app->NimbrelSaveFile(fileName, kRuleDataType);
    }
    void RuleFileDeleted(const CString& fileName) override
    {
        if (qelApp* app = AfxGetApp())
            app->NimbrelDeleteFile(fileName, kRuleDataType);
    }
    CString GetRuleImportFolder() override
    {
        qelApp* app = AfxGetApp();
        return app ? app->m_strCsvRuleImportFolder : CString();
    }
    void SetRuleImportFolder(const CString& path) override
    {
        if (qelApp* app = AfxGetApp())
            app->SetCsvRuleImportFolder(path, TRUE);
    }
    CString GetRuleExportFolder() override
    {
        qelApp* app = AfxGetApp();
        return app ? app->m_strCsvRuleExportFolder : CString();
    }
    void SetRuleExportFolder(const CString& path) override
    {
        if (qelApp* app = AfxGetApp())
            app->SetCsvRuleExportFolder(path, TRUE);
    }

private:
    QPointer<qelMainFrame> m_frame;
};

// The filter is pairs of name and pattern, each string ended by a zero byte and the whole closed
// by one more. It is kept as a std::string until c_str() is taken at the call, as a copy made from
// a plain char pointer would stop after the first name.
const std::string& ListFilter()
{
    static const std::string filter = [] {
        std::string out;
        const std::pair<const char*, const char*> pairs[] = {{"すべてのファイル(*.*)", "*.*"},
                                                             {"CSVファイル(*.CSV)", "*.CSV"},
                                                             {"エクセルファイル(*.XLS,*.XLSX)", "*.XLS;*.XLSX"}};
        for (const auto& [name, patterns] : pairs) {
            out += CStringFromUtf8(name).GetString();
            out += '\0';
            out += patterns;
            out += '\0';
        }
        out += '\0';
        return out;
    }();
    return filter;
}

} // namespace

void qelMainFrame::MapOutlineCommands()
{
    MapCommand(ID_NAVI_OUTLINE_FROM_LIST, [this](UINT) { OnOutlineFromList(); });
    // Without an editing view the outlines would have no page to go to, so the command is greyed.
    MapUpdate(ID_NAVI_OUTLINE_FROM_LIST, [this](CCmdUI* ui) { ui->Enable(GetActiveKvoView() != nullptr); });
}

void qelMainFrame::OnOutlineFromList()
{
    qelApp* app = AfxGetApp();
    CString path, title;
    if (CCommonFileDlg::Open(this, path, title, "物件一覧を開く"_sj, ListFilter().c_str(),
                             app ? app->m_strCsvFileImportFolder : CString(), 512) != 0)
        return;
    const DWORD attributes = GetFileAttributes(path);
    // An existing folder is turned away here; a path whose attributes cannot be read passes and
    // goes on to the reading step.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        MessageBox(this, "ファイルを指定してください。"_sj, "ファイル読込み"_sj, MB_OK);
        return;
    }
    dlgThingSampleRuleSelect select(this);
    select.SetPresetName(app ? app->m_strSelectRule : CString());
    if (select.DoModal() != IDOK)
        return;
    // Declared before the dialog so that it is destroyed after it, since the dialog is given its
    // address.
    FrameOutlineHost host(this);
    CdlgThingSampleCsvExMain dialog(this, &host);
    dialog.SetRuleName(select.GetRuleName());
    dialog.SetFilePath(path);
    // The rule and the path have to be set by now: both readers are called without arguments.
    const BOOL read = IsCsvListPath(path) ? dialog.ReadCsvFile() : dialog.ReadExcelFile();
    if (read)
        dialog.DoModal();
    if (app) {
        // Reached after a failed read as well, while leaving at one of the earlier steps changes
        // neither folder nor rule. The rule name comes from the import dialog, not from the
        // selection, so the one it ends with is the preset next time.
        app->SetCsvFileImportFolder(path, TRUE);
        app->m_strSelectRule = dialog.GetRuleName();
    }
}
