#pragma once

// The fill swatch with its drop-down palette. The button shows its fill (or
// "透明") with a drop arrow; a click runs the palette under it, and "OK"
// there makes the palette's fill the swatch's own and tells the parent
// (fillChosen, the bars' message 0x0405) while the palette still exists.
// The second kind offers a fifth page for a picture file and keeps showing
// its fill when disabled.

#include "propbars/qelFillSwatch.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <vector>

class QPushButton;
class qelFillSelectPopup;
class qelFillTab;

// Where the palette of the first kind goes: under the button, moved left
// to end at the virtual screen's width, and above the button when less
// than 20 pixels would stay below it. No clamp at the left or the top.
QPoint qelPlaceFillPopup(const QRect& button, const QSize& palette, const QSize& virtualScreen);
// The second kind: the same inside the work area of the nearest screen,
// without the 20-pixel margin.
QPoint qelPlaceFillPopup2(const QRect& button, const QSize& palette, const QRect& workArea);

class qelFillSelectCtrl : public qelFillSwatch {
    Q_OBJECT
public:
    explicit qelFillSelectCtrl(QWidget* parent = nullptr);
    ~qelFillSelectCtrl() override;

    // Height from the arrow, width at least two arrows; left and top stay.
    void SetWindowSize();
    RECT GetArrowRect() const { return m_rcArrow; }
    // The open palette; NULL while none runs.
    qelFillSelectPopup* GetPopup() const { return m_pPopup; }
    // Runs the palette to its end.
    void OnClicked();

protected:
    virtual qelFillSelectPopup* NewPopup();
    virtual BOOL FillsWhenDisabled() const { return FALSE; }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    qelFillSelectPopup* m_pPopup = nullptr;
    RECT m_rcArrow{0, 0, 0, 0};
    BOOL m_bPressed = FALSE;
    BOOL m_bSizing = FALSE;
};

class qelFillSelectCtrl2 : public qelFillSelectCtrl {
    Q_OBJECT
public:
    using qelFillSelectCtrl::qelFillSelectCtrl;

protected:
    qelFillSelectPopup* NewPopup() override;
    BOOL FillsWhenDisabled() const override { return TRUE; }
};

class qelFillSelectPopup : public QDialog {
    Q_OBJECT
public:
    static constexpr UINT kTabId = 727;

    qelFillSelectPopup(qelFillSelectCtrl* owner, UINT templateId = 280);
    ~qelFillSelectPopup() override;

    // Places the palette by the owner, initialises the tab and shows the
    // owner's fill on it.
    virtual void OnInitDialog();
    // The tab's fill, owned by the tab; NULL for none.
    virtual kvoFillDraw* GetFill() const;
    qelFillTab* GetTab() const { return m_pTab; }
    QPushButton* GetOkButton() const { return m_pOk; }
    QPushButton* GetCancelButton() const { return m_pCancel; }

protected:
    qelFillSelectPopup(qelFillSelectCtrl* owner, UINT templateId, qelFillTab* tab);
    virtual QPoint Place(const QRect& button) const;
    // Wider by grown pixels, its buttons kept centred.
    void Widen(int grown);
    // Placed by the owner's button, where it fits on the screen.
    void PlaceByOwner();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool HasNestedDialog();
    void ShowAgainWhenFree();
    void paintEvent(QPaintEvent* event) override;

    qelFillSelectCtrl* m_pOwner;
    qelFillTab* m_pTab = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    std::vector<QPointer<QWidget>> m_nested;
    BOOL m_bHiddenForDialog = FALSE;
    QTimer m_reshow;
};

class qelFillSelectPopup2 : public qelFillSelectPopup {
    Q_OBJECT
public:
    explicit qelFillSelectPopup2(qelFillSelectCtrl* owner);

protected:
    QPoint Place(const QRect& button) const override;
};
