/*
 * Lets the user set the page grid's spacing, colour and type, reading them from the view's canvas
 * on first show and writing them back on OK. The text field holds the interval that counts; the
 * scroll bar beside it is a stepper kept in step through two handlers. The canvas stores a pitch
 * in other units, so values cross PitchToInterval on the way in and IntervalToPitch on the way
 * out. SetView must come before the dialog is shown, because the canvas is looked up once.
 */
#include "app/qelGridDialog.h"

#include "app/qelApp.h"
#include "app/qelDialogParts.h"
#include "app/qelView.h"
#include "drawing/model/kvoCanvas.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

// The position in this array is the type number stored in the canvas, so the order must match
// KnownType.
const char* const kTypeNames[] = {"直線", "点", "十字"};

// Types 1 and 2 stand as they are; anything else is the line grid.
int KnownType(int type)
{
    // Also covers a combo box with no current entry, whose index -1 becomes 0.
    return type == 1 || type == 2 ? type : 0;
}

// The whole number the text holds; FALSE for anything else.
BOOL ReadInteger(const QString& text, int* value)
{
    // Surrounding blanks are accepted; "12.5" is not. On failure toInt() returns 0, so the result
    // must be tested before the value is used.
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// Tenths of a millimetre become millimetres, doubled because the spacing is twice the pitch, then
// rounded to the nearest whole number: a pitch of 35 gives 7, and 32 gives 6.4, shown as 6.
int qelGridDialog::PitchToInterval(int pitch)
{
    return int(std::floor(pitch / 10.0 * 2 + 0.5));
}

// Exact for whole intervals, as 10 divides by 2: 7 gives 35, which converts back to 7. A pitch
// that is no multiple of 5 does not survive the round trip; 32 shows as 6 and is stored as 30.
int qelGridDialog::IntervalToPitch(int interval)
{
    return interval * 10 / 2;
}

qelGridDialog::qelGridDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("グリッドの設定"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, IDD_GRID);

    m_edit = new QLineEdit(this);
    SetDlgCtrlID(m_edit, IDC_GRID_INTERVAL);
    m_edit->setAccessibleName(QString::fromUtf8("グリッド間隔"));
    m_edit->setMaximumWidth(70);
    m_spin = new QScrollBar(Qt::Vertical, this);
    SetDlgCtrlID(m_spin, IDC_GRID_SPIN);
    m_spin->setAccessibleName(QString::fromUtf8("グリッド間隔の増減"));
    // Up counts up, as an up-down control does.
    m_spin->setRange(-kMaxInterval, 0);
    m_spin->setFixedHeight(m_edit->sizeHint().height());
    // The bar holds the negated interval, since a vertical bar's value falls towards the top: at
    // -7 a step up gives -8, shown as 8. Text that already reads as the same number is left as
    // typed.
    connect(m_spin, &QScrollBar::valueChanged, this, [this](int v) {
        int shown = 0;
        if (!ReadInteger(m_edit->text(), &shown) || shown != -v)
            m_edit->setText(QString::number(-v));
    });
    // textEdited fires for the user's typing and not for setText(), so the two handlers cannot
    // chase each other. The blocker keeps the bar from rewriting text in mid-edit. Unreadable or
    // out-of-range text leaves the bar where it was.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        int value = 0;
        if (ReadInteger(text, &value) && value >= 0 && value <= kMaxInterval) {
            const QSignalBlocker quiet(m_spin);
            m_spin->setValue(-value);
        }
    });

    m_color = new kvoColorPicker(this);
    m_color->Create(0, RECT{0, 0, 60, 22}, this, UINT(IDC_GRID_COLOR));
    SetDlgCtrlID(m_color, IDC_GRID_COLOR);
    m_color->setAccessibleName(QString::fromUtf8("グリッド色"));

    m_type = new QComboBox(this);
    SetDlgCtrlID(m_type, IDC_GRID_TYPE);
    m_type->setAccessibleName(QString::fromUtf8("グリッドタイプ"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(NewDialogLabel("グリッド間隔", this), 0, 0);
    auto* interval = new QHBoxLayout;
    interval->addWidget(m_edit);
    interval->addWidget(m_spin);
    interval->addWidget(NewDialogLabel("mm", this));
    interval->addStretch(1);
    grid->addLayout(interval, 0, 1);
    grid->addWidget(NewDialogLabel("グリッド色", this), 1, 0);
    grid->addWidget(m_color, 1, 1, Qt::AlignLeft);
    grid->addWidget(NewDialogLabel("グリッドタイプ", this), 2, 0);
    grid->addWidget(m_type, 2, 1, Qt::AlignLeft);
    grid->addWidget(NewOkCancelButtons(this), 3, 0, 1, 2);
}

int qelGridDialog::DoModal()
{
    return qelView::RunDialog(this);
}

void qelGridDialog::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Loading again then would throw away what the user had entered.
    if (!m_bInitialised && !event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}

void qelGridDialog::OnInitDialog()
{
    // Set before the canvas test, so the loading is not tried again even when there is no view or
    // canvas.
    m_bInitialised = true;
    m_pCanvas = m_pView ? m_pView->GetCanvas() : nullptr;
    if (!m_pCanvas)
        return;
    m_color->SetListener(&m_notify);
    m_color->SetColor(m_pCanvas->GetGridColor());
    const int shown = PitchToInterval(m_pCanvas->GetGridPitch());
    m_edit->setText(QString::number(shown));
    {
        // A stored pitch may exceed the bar's range: 60000 shows as 12000 while the bar stops at
        // -10000. Without the blocker the bar's handler would overwrite the text with 10000.
        const QSignalBlocker quiet(m_spin);
        m_spin->setValue(-std::clamp(shown, 0, kMaxInterval));
    }
    m_type->clear();
    for (const char* name : kTypeNames)
        m_type->addItem(QString::fromUtf8(name));
    m_type->setCurrentIndex(KnownType(m_pCanvas->GetGridStyle()));
}

void qelGridDialog::accept()
{
    // Accepting a dialog that was not shown first loads the canvas values, so they are what gets
    // checked and stored.
    if (!m_bInitialised)
        OnInitDialog();
    if (!m_pCanvas) {
        QDialog::accept();
        return;
    }
    // No grid can be drawn at a spacing of nothing or less, nor from a
    // text that is no number: the dialog stays open.
    int interval = 0;
    // The stepper can reach 0, but OK requires at least 1.
    if (!ReadInteger(m_edit->text(), &interval) || interval < 1 || interval > kMaxInterval) {
        CString text;
        text.Format("%d から %d までの整数を入力してください。"_sj, 1, kMaxInterval);
        RefuseEntry(this, m_edit, text);
        return;
    }
    qelApp* app = AfxGetApp();
    const COLORREF color = m_color->GetColor();
    const int pitch = IntervalToPitch(interval);
    const int type = KnownType(m_type->currentIndex());
    // The program's defaults are optional, the canvas is not: without an application object the
    // grid of this document is still set.
    if (app) {
        app->m_crGrid = color;
        app->m_nGridPitch = pitch;
        app->m_nGridType = type;
    }
    m_pCanvas->SetGridColor(color);
    m_pCanvas->SetGridPitch(pitch);
    m_pCanvas->SetGridStyle(type);
    if (m_pView)
        m_pView->Redraw();
    QDialog::accept();
}
