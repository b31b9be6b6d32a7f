#pragma once

// The dialog "文字の詳細設定": a text and its whole style edited in one place
// on a copy of a text parameter block and a text colour. It never touches
// a drawing object; the caller applies what OK returns.

#include "drawing/view/kvoColorPicker.h"
#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "platform/textdraw/TextDrawParams.h"

#include <QDialog>

class CFontCombo;
class CPushedButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class qelNumberComboBox;
class qelTextDialog;

constexpr UINT IDD_TEXT_DIALOG = 235;
constexpr int IDC_TEXTDLG_TEXT = 710;
constexpr int IDC_TEXTDLG_VERTICAL = 698;
constexpr int IDC_TEXTDLG_HORIZONTAL = 699;
constexpr int IDC_TEXTDLG_LINEBREAK = 1114;
constexpr int IDC_TEXTDLG_LOCK = 1109;
constexpr int IDC_TEXTDLG_FONT = 686;
constexpr int IDC_TEXTDLG_SIZE = 1065;
constexpr int IDC_TEXTDLG_COLOR = 715;
constexpr int IDC_TEXTDLG_STYLE_LABEL = 726;
constexpr int IDC_TEXTDLG_BOLD = 711;
constexpr int IDC_TEXTDLG_ITALIC = 1099;
constexpr int IDC_TEXTDLG_LEFT = 1076;
constexpr int IDC_TEXTDLG_CENTRE = 1100;
constexpr int IDC_TEXTDLG_RIGHT = 1112;
constexpr int IDC_TEXTDLG_JUSTIFY = 1113;
constexpr int IDC_TEXTDLG_SPACING = 1107;
constexpr int IDC_TEXTDLG_LINESPACING = 707;
constexpr int IDC_TEXTDLG_UNDERLINE = 702;

// The size presets of the dialog and the text bars.
constexpr const char* kTextSizePresets[] = {"3mm",  "4mm",  "5mm",  "6mm",  "7mm",  "8mm",  "9mm",
                                            "10mm", "12mm", "14mm", "16mm", "18mm", "20mm", "22mm",
                                            "25mm", "30mm", "35mm", "40mm", "45mm", "50mm"};

// The height in 0.1 mm that a size text ("12.5mm") stands for: its leading
// number times ten, truncated; 0 for a text without one.
int HeightFromSizeText(const CString& text);

// Takes the colour well's choice into the dialog's text colour.
class qelColorNotifyText : public kvoEventNotify {
public:
    explicit qelColorNotifyText(qelTextDialog* dialog) : m_pDialog(dialog) {}
    int Notify(UINT code, intptr_t value, UINT ctrlId) override;

private:
    qelTextDialog* m_pDialog;
};

class qelTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelTextDialog(QWidget* parent = nullptr);
    ~qelTextDialog() override;

    // Before DoModal: the block, its face and text copied into the dialog.
    void SetTextDrawParams(const TextDrawParams& params);
    // The working block with the DC word 0; face and text point at the
    // dialog's own strings and live only as long as the dialog. TRUE.
    BOOL GetTextDrawParams(TextDrawParams& params) const;
    // IDOK or IDCANCEL.
    int DoModal();

    // In and out: set before DoModal, read after IDOK.
    COLORREF m_textColor = 0;
    // Set before DoModal: the position-lock box is hidden.
    BOOL m_bHideLock = FALSE;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class qelColorNotifyText;
    void OnInitDialog();
    void ShowStyleButtons();
    void OnAlignment(int alignment);
    void OnDirection(int direction);

    qelColorNotifyText m_notify{this};
    TextDrawParams m_params;
    QCheckBox* m_pLineBreak;
    QPlainTextEdit* m_pEdit;
    CPushedButton* m_pItalic;
    CPushedButton* m_pBold;
    qelNumberComboBox* m_pSize;
    kvoColorPicker* m_pColor;
    QComboBox* m_pUnderline;
    QComboBox* m_pLineSpacing;
    QComboBox* m_pSpacing;
    QPushButton* m_pAlign[4];
    CFontCombo* m_pFont;
    QRadioButton* m_pVertical;
    QRadioButton* m_pHorizontal;
    QCheckBox* m_pLock;
    CString m_strText;
    CString m_strFace;
    int m_nStyleBits = 0; // 2 bold, 4 italic
    int m_nCharHeight = 0;
    bool m_bInitialised = false;
};
