#pragma once

// "グリッドの設定": interval, colour and type of the current document's page
// grid, which also become the program's defaults. OK applies them itself;
// no undo step is recorded and the document stays unmodified.

#include "drawing/view/kvoColorPicker.h"
#include "platform/base/Types.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QScrollBar;
class kvoCanvas;
class kvoView;

constexpr UINT IDD_GRID = 315;
constexpr int IDC_GRID_TYPE = 751;
constexpr int IDC_GRID_COLOR = 753;
constexpr int IDC_GRID_SPIN = 764;
constexpr int IDC_GRID_INTERVAL = 1151;

// The picker's listener: the colour is read only when OK is pressed.
class qelGridColorNotifySelect : public kvoEventNotify {
public:
    int Notify(UINT, intptr_t, UINT) override { return 0; }
};

class qelGridDialog : public QDialog {
    Q_OBJECT
public:
    // The interval in millimetres as the edit shows a pitch (0.1 mm, half
    // the grid spacing), and the pitch a typed value stores.
    static int PitchToInterval(int pitch);
    static int IntervalToPitch(int interval);
    static constexpr int kMaxInterval = 10000;

    explicit qelGridDialog(QWidget* parent = nullptr);
    // The view whose document's canvas the dialog sets; before DoModal.
    void SetView(kvoView* view) { m_pView = view; }
    // Through the view's dialog runner; IDOK or IDCANCEL.
    int DoModal();

    QLineEdit* IntervalEdit() const { return m_edit; }
    QComboBox* TypeList() const { return m_type; }
    kvoColorPicker* ColorPicker() const { return m_color; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    kvoView* m_pView = nullptr;
    kvoCanvas* m_pCanvas = nullptr;
    QComboBox* m_type;
    QScrollBar* m_spin;
    QLineEdit* m_edit;
    kvoColorPicker* m_color;
    qelGridColorNotifySelect m_notify;
    bool m_bInitialised = false;
};
