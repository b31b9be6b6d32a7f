#pragma once

// The picture editor's two panes of controls: zoom (undo, redo, zoom in and
// out, the zoom list, fit) along the top, and the tools (quarter and typed
// turns, crop and erase ranges, the colour stage, paste, cancel) at the
// right. Both drive the shared engine and ask the editor window for
// repaints and closes by posted messages.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QString>
#include <QWidget>

class CImageButtonEx;
class CPictureEditEngine;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The zoom steps of zoom in and out, in percent.
constexpr int kPictureZoomSteps[27] = {5,  10, 12, 14, 16, 18,  20,  22,  24,  26,  28,  30,  35, 40,
                                       45, 50, 75, 100, 125, 150, 200, 250, 300, 350, 400, 450, 500};
// The first step whose zoom is at least zoom; -1 when none is.
int FirstZoomStepAtLeast(int zoom);
// The angle text of a spin position in tenths of a degree: "005.50".
QString PictureAngleText(int tenths);

class dlgPictureEdit_DisplayOption : public QWidget {
    Q_OBJECT
public:
    explicit dlgPictureEdit_DisplayOption(QWidget* parent = nullptr);
    void SetEngine(CPictureEditEngine* engine) { m_pEngine = engine; }

    void OnZoomIn();
    void OnZoomOut();
    // The list's current choice applied.
    void ApplyZoomChoice();
    void OnFit();
    void OnUndo();
    void OnRedo();
    void ShowCurrentZoom();
    void UpdateHistoryButtons();

    int GetZoom() const { return m_nZoom; }
    int GetZoomStep() const { return m_nZoomStep; }
    QString GetZoomText() const;
    const QString& GetRememberedText() const { return m_strZoomText; }
    QComboBox* GetList() const { return m_pList; }
    CImageButtonEx* Button(int id) const;

    // The zoom of each list entry; 0 for the fit.
    static constexpr int kListZooms[11] = {0, 25, 50, 75, 100, 125, 150, 200, 300, 400, 500};

private:
    void Post(WPARAM code);
    void ShowText(const QString& text);
    void StepHistory(bool back);

    CPictureEditEngine* m_pEngine = nullptr;
    CImageButtonEx* m_pButtons[5] = {};
    QComboBox* m_pList;
    int m_nZoom = 100;
    int m_nZoomStep = 17;
    int m_nChoice = 0;
    QString m_strZoomText;
};

class dlgPictureEdit_ToolBoxV : public QWidget {
    Q_OBJECT
public:
    explicit dlgPictureEdit_ToolBoxV(QWidget* parent = nullptr);
    void SetEngine(CPictureEditEngine* engine) { m_pEngine = engine; }

    // The spin's position moved to tenths (0 ... 3600).
    void OnSpin(int tenths);
    void OnAngleEdited();
    // degrees > 0 turns counter-clockwise; which names the button for its
    // failure message.
    void Rotate(double degrees, int which);
    void OnRangeButton(int id);
    void OnCrop();
    void OnErase();
    void OnColourStage();
    void OnPaste();
    void OnCancel();
    void UpdateSelectionButtons();
    void ResetAngle();

    int GetSpinPos() const { return m_nSpin; }
    QString GetAngleText() const;
    QWidget* Item(int id) const;
    CImageButtonEx* ImageButton(int id) const;

private:
    void Post(WPARAM code);
    void PostClose(WPARAM code);
    CImageButtonEx* MakeImageButton(int id, UINT firstBitmap, const char* name, int x, int y, int w, int h);
    void SetRangeChecked(int id, bool on);
    bool IsRangeChecked(int id) const;

    CPictureEditEngine* m_pEngine = nullptr;
    QLineEdit* m_pAngle;
    QToolButton* m_pSpinUp;
    QToolButton* m_pSpinDown;
    int m_nSpin = 0;
    bool m_bInitialised = false;
    CImageButtonEx* m_pCropRange;
    CImageButtonEx* m_pEraseRange;
    CImageButtonEx* m_pCrop;
    CImageButtonEx* m_pErase;
};

// Registers the editor's button pictures from the folder the build renders
// them into, unless they are there; FALSE when they cannot be found.
BOOL RegisterPictureEditPictures();
