#pragma once

// The bar of title banners: font, bold and italic, text colour, shadow and
// its colour, writing direction, the letters' outline and inner fill, all
// kept in the banner's style record; text and shape through the banner
// dialog.

#include "propbars/qelDialogBar.h"

#include <functional>
#include <vector>

class CDibToolBarButton;
class CFontCombo;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class kvoBannerParam;

class qelBannerToolBar : public qelDrawToolBar {
    Q_OBJECT
public:
    qelBannerToolBar();
    ~qelBannerToolBar() override;

    const char* GetClassName() const override { return "qelBannerToolBar"; }
    BOOL Create(QWidget* parent, UINT id) override;
    void EnableControls(BOOL enable) override;
    void CreateControls() override;
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets) override;

    void OnFontChanged();
    void OnBold();
    void OnItalic();
    // The shadow box or its label was clicked.
    void OnShadow();
    // A direction button, or its label (which checks it first), was chosen.
    void OnDirection(BOOL horizontal);
    // A colour well chose a colour (code 2028): 1 handled, 0 ignored.
    int OnBannerColor(UINT ctrlId);
    // "文字・形状変更": the banner dialog on the first banner's style.
    void OnTextAndShape();

    CFontCombo* GetFontList() const { return m_pFontList; }
    CDibToolBarButton* GetBoldButton() const { return m_pBold; }
    CDibToolBarButton* GetItalicButton() const { return m_pItalic; }
    QCheckBox* GetShadowBox() const { return m_pShadow; }
    QRadioButton* GetHorizontalButton() const { return m_pHorizontal; }
    QRadioButton* GetVerticalButton() const { return m_pVertical; }
    BOOL IsBold() const { return m_bBold; }
    BOOL IsItalic() const { return m_bItalic; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ignores the edit like the other handlers, then changes every banner
    // target's style and the default banner's.
    void EditStyles(const std::function<void(kvoBannerParam*)>& change);
    void ShowStyleButtons();
    // A checked or unchecked box and the shadow flag of every banner.
    void SetShadow(bool on);

    CFontCombo* m_pFontList = nullptr;
    kvoColorPicker* m_pTextColor = nullptr;
    kvoColorPicker* m_pShadowColor = nullptr;
    kvoColorPicker* m_pOutline = nullptr;
    kvoColorPicker* m_pInnerFill = nullptr;
    CDibToolBarButton* m_pBold = nullptr;
    CDibToolBarButton* m_pItalic = nullptr;
    QPushButton* m_pTextButton = nullptr;
    QCheckBox* m_pShadow = nullptr;
    QRadioButton* m_pHorizontal = nullptr;
    QRadioButton* m_pVertical = nullptr;
    class BannerColorListener;
    BannerColorListener* m_pBannerListener = nullptr;
    BOOL m_bBold = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bHorizontal = FALSE;
};

// The style record of a banner, pointers in line with its strings; NULL for
// an object without a banner painter.
kvoBannerParam* BannerStyleOf(kvoGraphicObject* o);

// What the bar shows of several banners: bold (or italic) counts as mixed as
// soon as any banner differs from the first in it.
struct qelBannerStyleMix {
    BOOL bold = FALSE;
    BOOL italic = FALSE;
    BOOL boldMixed = FALSE;
    BOOL italicMixed = FALSE;
};
qelBannerStyleMix MixStyleCodes(const std::vector<int>& codes);
