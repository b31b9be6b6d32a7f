#pragma once

// "共有状況": the floor plans whose sharing failed in the cloud-share
// program's latest run, with the time of each failure, read from the
// sharing-error list. The dialog only reads the list.

#include "platform/io/VorlanSyncErrorList.h"
#include "platform/text/CString.h"

#include <QDialog>

#include <functional>
#include <vector>

class QFontMetrics;
class QTreeWidget;

constexpr int IDD_VORLAN_SYNC_ERROR = 719;
constexpr int IDC_SYNC_ERROR_HELP = 1584;
constexpr int IDC_SYNC_ERROR_LIST = 1585;

// The cell text that fits width: at most 255 bytes, then shortened from the
// end a whole character at a time while it is not narrower than width less
// that of "..."; a shortened text ends in "...". width measures a text.
CString FitSyncErrorCellText(const CString& text, int width, const std::function<int(const CString&)>& measure);

class CVorlanSyncErrorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVorlanSyncErrorDlg(QWidget* parent = nullptr);
    ~CVorlanSyncErrorDlg() override;
    // Through the view's dialog runner.
    int DoModal();

    // Reads the list of the common data folder's Share folder: 1 when read.
    int ReadSyncErrorList();
    // Sorts the rows by a column's text, descending or ascending as the
    // program-wide direction says, which then flips.
    void SortByColumn(int column);
    // "解決方法を確認(&U)": the page of [URL] VORLANSYNCERROR_URL.
    void OnHelp();

    QTreeWidget* List() const { return m_list; }
    const std::vector<VorlanSyncErrorRecord>& Records() const { return m_records; }
    // The direction the next sort takes: false descending.
    static bool NextSortAscending();
    static void ResetSortDirection();

    // The rows' text colour.
    static constexpr unsigned kRowColour = 0x2C0FFA;

private:
    void FillRows(const std::vector<int>& order);

    std::vector<VorlanSyncErrorRecord> m_records;
    QTreeWidget* m_list;
};
