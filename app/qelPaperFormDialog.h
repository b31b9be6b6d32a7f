#pragma once

// "用紙の設定": the current page's size from the twelve standard papers,
// its background fill and whether it is printed, and the colour shown
// around the paper. The dialog applies what changed itself; the caller
// reads whether anything did.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class kvoCanvas;
class kvoColorPicker;
class kvoPaper;
class qelFillSelectCtrl2;
class qelView;

constexpr UINT IDD_PAPER_FORM = 311;
constexpr int IDC_PAPER_SIZE_GROUP = 726;
constexpr int IDC_PAPER_SIZE = 1145;
constexpr int IDC_PAPER_SIZE_TEXT = 1157;
constexpr int IDC_PAPER_BACK_GROUP = 1149;
constexpr int IDC_PAPER_FILL = 746;
constexpr int IDC_PAPER_PRINT_BACK = 1161;
constexpr int IDC_PAPER_OUTSIDE_GROUP = 794;
constexpr int IDC_PAPER_OUTSIDE_COLOR = 1150;
constexpr int IDC_PAPER_PICTURE = 793;

// The page flag that prints its background.
constexpr DWORD KVO_PAPER_PRINT_BACKGROUND = 0x200;

struct qelStandardPaper {
    const char* name;  // UTF-8
    int width, height; // 0.1 mm
};
// The twelve sizes in the combo's order.
constexpr int kStandardPaperCount = 12;
const qelStandardPaper& StandardPaper(int index);
// The index of the size exactly, kStandardPaperCount when none is.
int StandardPaperIndex(int width, int height);

class qelPaperFormDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelPaperFormDialog(QWidget* parent = nullptr);

    void SetView(qelView* view) { m_pView = view; }
    // Fills the controls from the page and the view; false without a
    // canvas or page, and then the dialog is not to be shown.
    bool Initialize();
    // IDOK or IDCANCEL; IDCANCEL at once without a canvas or page.
    int DoModal();
    // After IDOK: the size, fill, outside colour or print flag changed.
    BOOL IsChanged() const { return m_bChanged; }

    // The size chosen in the combo.
    void OnSelectSize(int index);
    // "OK": asks first when the size changed (Cancel keeps the dialog),
    // then applies everything.
    void OnOK();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetStartIndex() const { return m_nStartIndex; }

public slots:
    // The OK button and Enter.
    void accept() override { OnOK(); }


private:
    BOOL m_bAskResize = TRUE;
    QLabel* m_pSizeText = nullptr;
    kvoColorPicker* m_pOutside = nullptr;
    QCheckBox* m_pPrintBack = nullptr;
    qelFillSelectCtrl2* m_pFill = nullptr;
    QComboBox* m_pSize = nullptr;
    BOOL m_bChanged = FALSE;
    int m_nStartIndex = kStandardPaperCount;
    kvoPaper* m_pPage = nullptr;
    kvoCanvas* m_pCanvas = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    qelView* m_pView = nullptr;
};

// The dialog for the view, as the blank-document command runs it: whether
// anything changed.
BOOL RunPaperFormDialog(qelView* view);
