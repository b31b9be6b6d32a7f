#pragma once

// The blank page "白紙から作成": the paper size, background, its printing and
// the colour outside the paper of the document made before the screen ran.
// OK applies them and ends the screen with result 3.

#include "drawing/view/kvoColorPicker.h"
#include "library/dlgMainMenu.h"
#include "platform/text/CString.h"
#include "propbars/qelStandardPapers.h"

class CImageButtonEx;
class QCheckBox;
class QComboBox;
class QLabel;
class kvoCanvas;
class kvoFillDraw;
class kvoPaper;
class kvoView;
class qelFillSelectCtrl2;

// "%dmm × %dmm" of a size in 0.1 mm.
CString PaperSizeLabel(int width, int height);

// Two page fills agree in what the blank page lets the user set: brush
// colour, style, hatch and pattern; gradient colours and type; the two
// pattern colours; the texture. Missing fills and other kinds never agree.
BOOL IsSameFill(const kvoFillDraw* a, const kvoFillDraw* b);

// The picker's listener: the page reads the colour on OK only.
class qelCanvasColorNotifySelect : public kvoEventNotify {
public:
    int Notify(UINT, intptr_t, UINT) override { return 0; }
};

class dlgMainmenuTab2 : public dlgMainmenuPage {
    Q_OBJECT
public:
    dlgMainmenuTab2(dlgMainMenu* screen, dlgMainMenuHost* app);

    // FALSE without a view, canvas or current page: the controls stay empty.
    BOOL OnInitDialog();
    void OnPaperSizeChanged();
    void OnOK();
    void OnEnter() override { OnOK(); }
    void FocusFirst() override;

    int GetPaperWidth() const { return m_nPaperWidth; }
    int GetPaperHeight() const { return m_nPaperHeight; }
    int GetPaperIndex() const { return m_nPaperIndex; }
    int GetChanged() const { return m_nChanged; }

private:
    kvoView* m_pView = nullptr;
    kvoCanvas* m_pCanvas = nullptr;
    kvoPaper* m_pPage = nullptr;
    int m_nPaperWidth = 0;
    int m_nPaperHeight = 0;
    int m_nPaperIndex = 0;
    int m_nChanged = 0;
    qelCanvasColorNotifySelect m_colorListener;

    QComboBox* m_pSizeList = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    qelFillSelectCtrl2* m_pFill = nullptr;
    QCheckBox* m_pPrintBack = nullptr;
    kvoColorPicker* m_pOutside = nullptr;
    CImageButtonEx* m_pOk = nullptr;
};
