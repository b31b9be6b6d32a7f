#pragma once

// The bases of the property bars. qelDialogBar is a bar built from its
// template whose Initialize runs when it is first shown after a (re)show.
// qelDrawToolBar edits the selection of the page view, or with nothing
// selected the prototype object of its kind, through the line colour, line
// style, line width and fill controls most drawing bars share.

#include "platform/base/qelOwnedPtrArray.h"
#include "platform/text/CString.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class kvoColorPicker;
class kvoFillDraw;
class kvoGraphicObject;
class kvoLineComboBox;
class kvoLineDraw;
class kvoView;
class qelFillSwatch;
class qelNumberComboBox;

// The dark grey of the drawing bars (the stock dark grey brush).
constexpr COLORREF QEL_BAR_DARK_GREY = 0x404040;

class qelDialogBar : public QWidget {
    Q_OBJECT
public:
    qelDialogBar();
    ~qelDialogBar() override;

    // Builds the bar's template as a hidden child of parent; the bar id is
    // its template id and control id. FALSE for an id without a template.
    virtual BOOL Create(QWidget* parent, UINT id);
    UINT GetBarId() const { return m_nBarId; }
    // The class name, for the kind queries of the owner and the frame.
    virtual const char* GetClassName() const { return "qelDialogBar"; }

    virtual void OnFirstShow();
    // Repaints the bar; the bars replace it.
    virtual void Initialize();

    BOOL m_bFirstShow = TRUE;

protected:
    void showEvent(QShowEvent* event) override;
    // The dark grey look with white labels; edit and list parts keep theirs.
    void UseDarkLook();

    UINT m_nBarId = 0;
};

class qelDrawToolBar : public qelDialogBar {
    Q_OBJECT
public:
    explicit qelDrawToolBar(DWORD kind = 0);
    ~qelDrawToolBar() override;

    const char* GetClassName() const override { return "qelDrawToolBar"; }
    // The template, in the dark look when the bar asked for it.
    BOOL Create(QWidget* parent, UINT id) override;
    void OnFirstShow() override;
    void Initialize() override;

    virtual void EnableControls(BOOL enable);
    virtual void CreateControls();
    virtual void Apply(qelOwnedPtrArray<kvoGraphicObject>& targets);
    virtual void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets);

    // The selection in order (returns its count), or with none the default
    // object (returns 0: no undo step).
    int GetTargets(qelOwnedPtrArray<kvoGraphicObject>& out);

    // The line colour well chose a colour (code 2028).
    int OnColorNotify(intptr_t value, UINT ctrlId);
    // A number box committed text (message 0x042C).
    virtual void OnNumberCommitted(int id, const CString& text);
    // The line style list changed.
    void OnLineStyleChanged();
    // The fill swatch chose a fill (message 0x0405); -1 handled, 0 ignored.
    int OnFillChosen(int id);

    kvoGraphicObject* GetDefaultObject() const { return m_pDefaultObject; }
    DWORD GetKindWord() const { return m_dwKind; }
    BOOL IsUpdating() const { return m_bUpdating; }
    BOOL IsApplying() const { return m_bApplying; }
    qelNumberComboBox* GetWidthBox() const { return m_pWidthBox; }
    kvoLineComboBox* GetLineStyleList() const { return m_pLineStyle; }
    kvoColorPicker* GetColorWell() const { return m_pColorWell; }
    qelFillSwatch* GetFillSwatch() const { return m_pFillSwatch; }

    // The width text: "0mm", "1mm" for whole millimetres, else "1.5mm".
    static CString FormatWidth(int width);
    // A committed text in tenths of a millimetre: truncate(value * 10 + 0.05).
    static int WidthFromText(const char* text);
    // Equal fills as the bars compare them; no fill or picture fills never are.
    static BOOL SameFill(kvoFillDraw* a, kvoFillDraw* b);

    // The edit pattern: one undo step when a selection is edited, change on
    // every target and then on the default object, redraw, and with a
    // selection the owner's UpdateBar. FALSE when a flag kept it out.
    BOOL EditTargets(const std::function<void(kvoGraphicObject*)>& change, BOOL updateBar = TRUE,
                     BOOL toDefault = TRUE);
    // The bar's Apply on the targets as one undo step when a selection is
    // edited, then a redraw; no UpdateBar.
    void ApplyInOneStep();

protected:
    // The active view through the owner; NULL without one.
    static kvoView* ActiveView();
    static bool Usable(QWidget* control);

    BOOL m_bControlsCreated = FALSE;
    // Dark grey with white labels (set by the constructors of such bars).
    BOOL m_bDarkLook = FALSE;
    kvoLineComboBox* m_pLineStyle = nullptr;
    qelNumberComboBox* m_pWidthBox = nullptr;
    kvoColorPicker* m_pColorWell = nullptr;
    qelFillSwatch* m_pFillSwatch = nullptr;
    class ColorListener;
    ColorListener* m_pColorListener = nullptr;
    kvoGraphicObject* m_pDefaultObject = nullptr;
    BOOL m_bUpdating = FALSE;
    BOOL m_bApplying = FALSE;
    DWORD m_dwKind = 0;
};

// The undo guard of one edit of a selection: the modify step begun (when on)
// is ended however the edit ends, so the history is never left open.
class qelModifyStep {
public:
    qelModifyStep(qelOwnedPtrArray<kvoGraphicObject>& targets, bool on);
    ~qelModifyStep();
    qelModifyStep(const qelModifyStep&) = delete;
    qelModifyStep& operator=(const qelModifyStep&) = delete;

private:
    bool m_on;
};

// The view's selection in page order, in one walk over the page (the view's
// GetSelected walks it again for every index).
std::vector<kvoGraphicObject*> SelectedObjects(kvoView* view);

// White labels on dark grey; the edit and list parts keep their colours.
void ApplyBarDarkLook(QWidget* w);

// The eleven widths "0.1mm" to "10mm".
void FillWidthBox(qelNumberComboBox* box);
// The six named line styles, "なし" first.
void FillLineStyleList(kvoLineComboBox* list);

// The line style of line into target's line, keeping its width and colour.
void CopyLineStyleKeeping(kvoLineDraw* target, const kvoLineDraw& style);
