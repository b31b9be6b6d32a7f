#pragma once

// Colour pickers: a button showing a fill swatch with a drop arrow; a click
// opens a popup grid of 40 colours with a custom-colour cell (and, in the
// second kind, a transparent cell). The popup reports every highlight and
// the end to its picker, the picker to one listener.
//
// Notices carry a fill (a plain colour travels as a solid brush) that is
// valid only during the call; listeners copy what they keep.

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class CDC;
class QPainter;
class kvoFillDraw;
class kvoColorPicker;
class kvoColorPopup;

// One listener operation. value is a kvoFillDraw* (or NULL) carried as a
// pointer-sized integer; for 2026 it is a COLORREF.
class kvoEventNotify {
public:
    virtual ~kvoEventNotify() = default;
    virtual int Notify(UINT code, intptr_t value, UINT ctrlId) = 0;
};

// The picker's end of its popup's notices.
class kvoEventReceive : public kvoEventNotify {
public:
    explicit kvoEventReceive(kvoColorPicker* picker) : m_pPicker(picker) {}
    int Notify(UINT code, intptr_t value, UINT ctrlId) override;

private:
    kvoColorPicker* m_pPicker;
};

// The 40 colours, 5 rows of 8.
extern const COLORREF kvoColorTable[40];

// Where a popup of window's size goes: shifted left or right so that its
// right edge is that of the monitor nearest to it, when its bottom-right
// corner lies on no monitor.
QPoint kvoPlacePopup(const QRect& window, const std::vector<QRect>& monitors);

class kvoColorPicker : public QAbstractButton {
    Q_OBJECT
public:
    explicit kvoColorPicker(QWidget* parent = nullptr);
    ~kvoColorPicker() override;

    BOOL Create(DWORD style, const RECT& rect, QWidget* parent, UINT id);
    void SetWindowSize();
    UINT GetId() const { return m_nId; }

    COLORREF GetColor() const;
    void SetColor(COLORREF color);
    // Keeps a copy; NULL gives a solid black fill (none in the second kind).
    virtual void SetFill(kvoFillDraw* fill);
    kvoFillDraw* GetFill() const { return m_pFill.get(); }
    void SetPlainColor(COLORREF color);
    void SetListener(kvoEventNotify* listener) { m_pListener = listener; }
    void SetLiveUpdate(BOOL on) { m_bLiveUpdate = on; }
    // 1 plain colour (the text in that colour), 2 fill.
    void SetMode(int mode);
    BOOL IsPopupOpen() const { return m_bPopupOpen; }
    RECT GetArrowRect() const { return m_rcArrow; }
    // The open popup, NULL once it has gone.
    kvoColorPopup* GetPopup() const { return m_popup.data(); }
    kvoEventNotify* GetReceiver() { return &m_receive; }

    // The button's click: opens the popup under the button.
    void OnClicked();
    void OnPopupChange(kvoFillDraw* value);
    void OnPopupChoose(kvoFillDraw* value);
    void OnPopupCancel(kvoFillDraw* value);

protected:
    virtual kvoColorPopup* OpenPopup(QPoint at);
    // Swatch background and text; the second kind shows "透明" without a fill.
    virtual void DrawSwatch(QImage* image, const QRect& inner);
    void paintEvent(QPaintEvent* event) override;
    void Notify(UINT code, kvoFillDraw* value);

    std::unique_ptr<kvoFillDraw> m_pFill;
    kvoEventNotify* m_pListener = nullptr;
    kvoEventReceive m_receive{this};
    BOOL m_bPopupOpen = FALSE;
    BOOL m_bLiveUpdate = FALSE;
    COLORREF m_plainColor;
    int m_nMode = 2;
    RECT m_rcArrow{0, 0, 0, 0};
    CString m_strCustomCaption;
    UINT m_nId = 0;
    QPointer<kvoColorPopup> m_popup;
};

// The picker with a transparent choice; it starts without a fill.
class kvoColorPicker2 : public kvoColorPicker {
    Q_OBJECT
public:
    explicit kvoColorPicker2(QWidget* parent = nullptr);
    void SetFill(kvoFillDraw* fill) override;

protected:
    kvoColorPopup* OpenPopup(QPoint at) override;
    void DrawSwatch(QImage* image, const QRect& inner) override;
};

class kvoColorPopup : public QWidget {
    Q_OBJECT
public:
    // Cells: 0..39 colours, -3 custom colour, -2 the second text cell, -1 none.
    static constexpr int kCustomCell = -3;
    static constexpr int kSecondCell = -2;
    static constexpr int kNoCell = -1;

    kvoColorPopup();
    ~kvoColorPopup() override;
    // Places the popup at (x, y) of the screen with a copy of fill, lays it
    // out, finds the chosen cell and takes the mouse. The popup deletes
    // itself after its end.
    BOOL Create(int x, int y, kvoFillDraw* fill, kvoColorPicker* picker, const char* customCaption,
                const char* secondCaption);

    void SetReceiver(kvoEventNotify* receiver) { m_pReceiver = receiver; }
    int GetCurrentCell() const { return m_nCurrent; }
    int GetChosenCell() const { return m_nChosen; }
    kvoFillDraw* GetWorkingFill() const { return m_pWorking.get(); }
    QRect GetCellRect(int index) const;
    int GetBoxSize() const { return m_nBoxSize; }
    int GetMargin() const { return m_nMargin; }

    virtual void Layout();
    virtual void EndSelection(UINT code);
    virtual void DrawCell(QPainter* p, int index);
    int FindCellForFill(kvoFillDraw* fill) const;
    void ChangeSelection(int index);
    // The key handling of the popup; TRUE when the key was its own.
    BOOL OnKeyDown(int key);
    void OnHover(QPoint client);
    // Another application became active (FALSE).
    void OnActivateApp(BOOL active);
    BOOL HasEnded() const { return m_bEnded; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    BOOL HasCustom() const { return !m_strCustom.IsEmpty(); }
    BOOL HasSecond() const { return !m_strSecond.IsEmpty(); }
    // Sends code with a copy of the working fill, then the popup goes.
    void Finish(UINT code, BOOL withValue);
    BOOL RunColorDialog(QWidget* owner);
    QRect TextCellDrawRect(const QRect& stored) const { return stored.translated(0, 2 * m_nMargin); }
    void DrawTextCell(QPainter* p, int index, const QRect& stored, const CString& caption);

    kvoEventNotify* m_pReceiver = nullptr;
    int m_nCount = 40, m_nColumns = 8, m_nRows = 5, m_nBoxSize = 25, m_nMargin = 2;
    int m_nCurrent = kNoCell, m_nChosen = kNoCell;
    CString m_strCustom, m_strSecond;
    QRect m_rcSecond, m_rcCustom;
    std::unique_ptr<kvoFillDraw> m_pWorking;
    QPointer<kvoColorPicker> m_pPicker;
    UINT m_nPickerId = 0;
    BOOL m_bModal = FALSE;
    BOOL m_bEnded = FALSE;
};

// The popup with the transparent cell beside the custom one.
class kvoColorPopup2 : public kvoColorPopup {
    Q_OBJECT
public:
    void Layout() override;
    void EndSelection(UINT code) override;
};
