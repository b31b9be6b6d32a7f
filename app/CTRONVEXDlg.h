#pragma once

// "FAX送信 ( TRONVEXで送る )": the fax number, the pages and colour or
// monochrome of a fax of the flyer. Without a fax device everything but
// cancel is greyed and the band links to the fax product's page.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

#include <functional>

class CDialogHeaderCtrl;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

constexpr int IDC_FAX_NUMBER = 1431;
constexpr int IDC_FAX_RANGE_SHOWN = 1432;
constexpr int IDC_FAX_RANGE_ALL = 1433;
constexpr int IDC_FAX_MONO = 1434;
constexpr int IDC_FAX_COLOR = 1435;

// The fax product's page the dialog links to without a device.
inline constexpr const char* kTronvexProductUrl = "https://www.corvanel.co.jp/tronvex/";

// The number as typed with everything but 0-9 , - * # . taken out;
// firstRemoved is the index of the first character taken, -1 for none.
QString CleanFaxNumber(const QString& text, int* firstRemoved);

class CTRONVEXDlg : public QDialog {
    Q_OBJECT
public:
    // Runs the shown dialog in place of exec(); tests answer it.
    using Presenter = std::function<int(CTRONVEXDlg& dialog)>;
    static Presenter SetPresenter(Presenter presenter);

    explicit CTRONVEXDlg(QWidget* parent = nullptr);
    int DoModal();

    BOOL m_bNoDriver = FALSE;
    int m_nDriverIndex = 0;   // 3: TRONVEX 16 ... 0: 13
    CString m_strNumber;      // at most 64 characters
    int m_nRange = 0;         // 0 the shown page, 1 all pages
    int m_nPageCount = 1;
    int m_nColor = 1;         // 1 monochrome, 2 colour

    QLineEdit* NumberEdit() const { return m_number; }
    QButtonGroup* RangeButtons() const { return m_range; }
    QButtonGroup* ColorButtons() const { return m_color; }
    QPushButton* SendButton() const { return m_send; }
    CDialogHeaderCtrl* Header() const { return m_header; }

public slots:
    void accept() override;

private:
    void OnNumberEdited(const QString& text);

    CDialogHeaderCtrl* m_header;
    QLineEdit* m_number;
    QButtonGroup* m_range;
    QButtonGroup* m_color;
    QPushButton* m_send;
    std::vector<QWidget*> m_inputs;
};
