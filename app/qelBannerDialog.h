#pragma once

// The title dialog "タイトルの文字・形状編集": the text of a title banner, its
// writing direction, face, bold and italic, shadow, the three colours and
// one of twelve shapes chosen from live samples; a box locks the banner's
// position. It works on its own copy of the style record.

#include "drawing/view/kvoColorPicker.h"
#include "platform/base/Types.h"
#include "platform/textdraw/BannerParam.h"
#include "platform/text/CString.h"

#include <QDialog>

class CFontCombo;
class CWnd;
class CPushedButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class kvo2DBanner;
class kvo2DBannerDraw;
class kvoColorPicker;
class qelBannerDialog;
class qelObjectPreviewView;

constexpr UINT IDD_BANNER = 279;
constexpr int IDC_BANNER_TEXT = 710;
constexpr int IDC_BANNER_VERTICAL = 738;
constexpr int IDC_BANNER_HORIZONTAL = 1139;
constexpr int IDC_BANNER_FACE = 686;
constexpr int IDC_BANNER_BOLD = 711;
constexpr int IDC_BANNER_ITALIC = 1099;
constexpr int IDC_BANNER_SHADOW = 1136;
constexpr int IDC_BANNER_TEXT_COLOR = 1140;
constexpr int IDC_BANNER_FILL_COLOR = 1116;
constexpr int IDC_BANNER_LINE_COLOR = 1117;
constexpr int IDC_BANNER_PREVIEW = 681;
constexpr int IDC_BANNER_LOCK = 1109;
constexpr int IDC_BANNER_SAMPLES = 101;

// The banner dialog as the drawing library's tools and the view run it:
// style is read as the dialog's starting record (its text may be a
// %%token%%) and, on IDOK, holds the chosen text, shape, colours and flags;
// positionLock (may be NULL) the lock box. Cancel changes neither.
int RunBannerDialog(CWnd* parent, kvoBannerParam* style, BOOL* positionLock);

// Takes the colour pickers' choices into the dialog.
class qelColorNotifyBanner : public kvoEventNotify {
public:
    explicit qelColorNotifyBanner(qelBannerDialog* dialog) : m_pDialog(dialog) {}
    int Notify(UINT code, intptr_t value, UINT ctrlId) override;

private:
    qelBannerDialog* m_pDialog;
};

class qelBannerDialog : public QDialog {
    Q_OBJECT
public:
    // The style of the banner prototype; samples 100 x 60 until laid out.
    explicit qelBannerDialog(QWidget* parent = nullptr);
    ~qelBannerDialog() override;

    // Before DoModal: a banner's style record, its text included.
    void SetBannerDraw(const kvo2DBannerDraw& style);
    void SetBannerParam(const kvoBannerParam& style);
    // IDOK or IDCANCEL.
    int DoModal();

    // The style record: read after IDOK (text, shape, colours, flags).
    kvoBannerParam m_param;
    // The lock box at OK.
    BOOL m_bPositionLock = FALSE;

    // What the edit box showed at opening and whether it differs from the
    // stored text (a resolved placeholder).
    const CString& GetShownText() const { return m_strShown; }
    BOOL IsPlaceholder() const { return m_bPlaceholder; }
    qelObjectPreviewView* GetSampleView() const { return m_pSamples; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class qelColorNotifyBanner;
    void OnInitDialog();
    void LayoutSamples();
    void BuildSamples();
    void ShowStyleButtons();
    void ShowDirection();
    void OnColorChosen(UINT ctrlId);
    void OnSampleDoubleClicked(int index);

    qelColorNotifyBanner m_notify{this};
    CString m_strStored;
    CString m_strShown;
    BOOL m_bPlaceholder = FALSE;
    int m_nStyleBits = 0; // 2 bold, 4 italic
    int m_nSampleWidth = 100, m_nSampleHeight = 60;
    bool m_bInitialised = false;

    QLineEdit* m_pEdit;
    QPushButton* m_pVertical;
    QPushButton* m_pHorizontal;
    CFontCombo* m_pFace;
    CPushedButton* m_pBold;
    CPushedButton* m_pItalic;
    QCheckBox* m_pShadow;
    kvoColorPicker* m_pTextColor;
    kvoColorPicker* m_pFillColor;
    kvoColorPicker* m_pLineColor;
    QCheckBox* m_pLock;
    qelObjectPreviewView* m_pSamples;
};
