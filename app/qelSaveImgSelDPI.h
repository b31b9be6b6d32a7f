#pragma once

// The save dialog of the image export: a file dialog with the "保存サイズ"
// group below it, where the user picks 96 dpi, 300 dpi or a resolution of
// his own between 96 and 300.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QFileDialog>

#include <functional>
#include <utility>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolButton;

constexpr UINT IDD_SAVEIMG_SELDPI = 631;
constexpr int IDC_SELDPI_SMALL = 1370;
constexpr int IDC_SELDPI_LARGE = 1371;
constexpr int IDC_SELDPI_CUSTOM = 1372;
constexpr int IDC_SELDPI_EDIT = 1373;
constexpr int IDC_SELDPI_UP = 1374;
constexpr int IDC_SELDPI_DOWN = 1376;
constexpr int IDC_SELDPI_RANGE = 1375;

// The edit's text cleaned as the user types: digits only, "96" for nothing
// or 0, "300" above 300. firstRemoved is the index of the first character
// taken out, -1 when the text stood.
QString CleanDpiText(const QString& text, int* firstRemoved);
// A typed value (at most 16 characters read) as the resolution kept.
int ClampDpi(const QString& text);

class qelSaveImgSelDPI : public QFileDialog {
    Q_OBJECT
public:
    // Runs the shown dialog in place of exec(); tests answer it.
    using Presenter = std::function<int(qelSaveImgSelDPI& dialog)>;
    static Presenter SetPresenter(Presenter presenter);

    // filters: pairs of a name and its patterns; filterIndex is 1-based.
    qelSaveImgSelDPI(QWidget* parent, const CString& title, const CString& folder, const CString& fileName,
                     const std::vector<std::pair<CString, CString>>& filters, int filterIndex,
                     const CString& defaultExtension);

    // IDOK with the chosen path ('/' as separator) and the resolution
    // choice, IDCANCEL.
    int DoModal();
    CString GetPathName() const { return m_strPath; }

    int m_nMode = 0;   // 0: 96 dpi, 1: 300 dpi, 2: m_nDPI
    int m_nDPI = 200;

    QButtonGroup* ModeButtons() const { return m_modes; }
    QLineEdit* DpiEdit() const { return m_edit; }
    // The up-down control's two halves: one step within 96..300.
    QToolButton* DpiUp() const { return m_up; }
    QToolButton* DpiDown() const { return m_down; }

public slots:
    void accept() override;

private:
    void OnModeChanged(int mode);
    void OnDpiEdited(const QString& text);
    void StepDpi(int delta);

    QButtonGroup* m_modes = nullptr;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QLabel* m_range = nullptr;
    CString m_strPath;
    bool m_built = false;
};
