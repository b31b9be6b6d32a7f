#pragma once

// "EPSファイル出力": the page as the EPS file will show it, with or without
// crop marks, in colour or black and white. Without the EPS device the band
// says to re-install and only cancel works.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "resources/TwoColorIds.h"

#include <QDialog>

#include <functional>

class CDialogBMPPreviewCtrl;
class CDialogHeaderCtrl;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
struct EpsDialogValues;

inline constexpr const char* kEpsPresentTextUtf8 =
    "データとして出力する場合は、必ず[トンボを付ける]をチェックして\n[出力]ボタンを押してください。";
inline constexpr const char* kEpsMissingTextUtf8 =
    "CORVANEL Velloq 3 が入っていません。\nプログラムを再インストールしてください。";

class CEPSDlg : public QDialog {
    Q_OBJECT
public:
    // Runs the shown dialog in place of exec(); tests answer it.
    using Presenter = std::function<int(CEPSDlg& dialog)>;
    static Presenter SetPresenter(Presenter presenter);

    explicit CEPSDlg(QWidget* parent = nullptr);
    // IDOK ("出力(&O)") or IDCANCEL.
    int DoModal();
    // Sets the controls from the fields; DoModal runs it first.
    void InitDialog();

    BOOL m_bNoDriver = FALSE;
    CString m_strPreviewFile;
    int m_nColor = 2;          // 2 colour, 1 monochrome
    DWORD m_dwPaper = 0x20;
    int m_nOrientation = 1;
    BOOL m_bCropMarks = FALSE;
    int m_nWidthMm = 0;
    int m_nHeightMm = 0;
    BOOL m_bForceMonochrome = FALSE;
    BOOL m_bForceColor = FALSE;
    // Of the two-colour output mode; -1 outside it.
    int m_nSeparationMode = -1;
    int m_nSeparationOutput = 0;
    int m_nSeparationInk = 1;

    CDialogHeaderCtrl* Header() const { return m_header; }
    CDialogBMPPreviewCtrl* Preview() const { return m_preview; }
    UINT HeaderIcon() const { return m_nIcon; }

public slots:
    void accept() override;

private:
    void OnCropMarks(bool on);
    void OnColor(int color);

    CDialogHeaderCtrl* m_header;
    QCheckBox* m_cropMarks;
    QGroupBox* m_colorGroup;
    QRadioButton* m_color;
    QRadioButton* m_mono;
    QLabel* m_previewLabel;
    CDialogBMPPreviewCtrl* m_preview;
    QPushButton* m_ok;
    UINT m_nIcon = 0;
};

// The dialog as the EPS export runs it: the values in, the user's colour
// and crop marks back on IDOK.
int RunEpsDialog(QWidget* parent, EpsDialogValues& values);
