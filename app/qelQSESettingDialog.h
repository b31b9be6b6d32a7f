#pragma once

// "クイルストンデータの設定": which fields of a catalogue item are taken
// onto the page, in which order, and the label and text style of each.

#include "library/qelQSESetting.h"
#include "platform/base/Types.h"

#include <QDialog>

#include <functional>
#include <memory>

class QListWidget;
class QPushButton;
struct TextDrawParams;

constexpr UINT IDD_QSE_SETTING = 314;
constexpr int IDC_QSE_OTHER_LIST = 754;
constexpr int IDC_QSE_IMPORTED_LIST = 759;
constexpr int IDC_QSE_ADD = 1153;
constexpr int IDC_QSE_REMOVE = 756;
constexpr int IDC_QSE_UP = 1155;
constexpr int IDC_QSE_DOWN = 1156;
constexpr int IDC_QSE_FONT = 1154;

class qelQSESettingDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelQSESettingDialog(QWidget* parent = nullptr);
    ~qelQSESettingDialog() override;

    // Keeps a clone of the setting to work on.
    void SetSetting(qelQSESetting* setting);
    // A new clone of the working copy; the caller owns it.
    qelQSESetting* GetSetting() const;
    // Through the view's dialog runner; IDOK or IDCANCEL.
    int DoModal();

    // The text dialog of "フォント": style, text and colour in and out,
    // IDOK or IDCANCEL. The program's text dialog unless replaced (tests).
    using TextDialogRunner = std::function<int(TextDrawParams* params, COLORREF* color)>;
    void SetTextDialogRunner(TextDialogRunner runner) { m_textDialog = std::move(runner); }

    QListWidget* OtherList() const { return m_other; }
    QListWidget* ImportedList() const { return m_imported; }

    void OnAdd();
    void OnRemove();
    void OnUp();
    void OnDown();
    void OnFont();
    void UpdateButtons();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    // Moves the selected string of from to the end of to.
    void MoveSelected(QListWidget* from, QListWidget* to);
    void Swap(int offset);
    int RunTextDialog(TextDrawParams* params, COLORREF* color);

    std::unique_ptr<qelQSESetting> m_pSetting;
    QListWidget* m_other;
    QListWidget* m_imported;
    TextDialogRunner m_textDialog;
    CString m_strFace;
    CString m_strText;
};
