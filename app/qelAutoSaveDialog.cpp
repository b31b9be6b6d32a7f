/*
 * Lets the user set the autosave interval and the folder option, and carries both between the
 * application object and the dialog. The minutes live in one number, which ShowMinutes writes to
 * the field and the scroll bar together; typed text reaches it only after the check made on
 * leaving the field or pressing OK. RunAutoSaveSettings wraps the dialog: it stops the document's
 * timer, fills the controls, stores the result on OK and starts the timer again from the stored
 * interval.
 */
#include "app/qelAutoSaveDialog.h"

#include "app/qelApp.h"
#include "app/qelDocument.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/DocumentIds.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMinMinutes = 1;
constexpr int kMaxMinutes = 60;
// Shown while autosave is off, so that ticking the box starts from a usable value.
constexpr int kOffMinutes = 10;

// Needs a widget with a text(), which is why the field and the scroll bar get their names by hand.
// Removing '&' keeps the mnemonic mark out of the accessible name: "(&A)" becomes "(A)".
template <typename W>
W* Named(W* w, int id)
{
    SetDlgCtrlID(w, id);
    w->setAccessibleName(w->text().remove('&'));
    return w;
}

} // namespace

qelAutoSaveDialog::qelAutoSaveDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("保存設定"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_AUTOSAVE));
    m_check = Named(new QCheckBox(QStringLiteral("自動保存を行う(&A)"), this), IDC_AUTOSAVE_CHECK);
    m_label = Named(new QLabel(QStringLiteral("自動保存の間隔(&S):"), this), IDC_AUTOSAVE_LABEL);
    m_edit = new QLineEdit(this);
    SetDlgCtrlID(m_edit, IDC_AUTOSAVE_INTERVAL);
    m_edit->setAccessibleName(QStringLiteral("自動保存の間隔"));
    m_edit->setMaximumWidth(60);
    // Sends the label's Alt+S to the field, since a label takes no focus itself.
    m_label->setBuddy(m_edit);
    // Holds the minutes negated: 15 minutes is the value -15, and one step up gives -16, which is
    // shown as 16.
    m_spin = new QScrollBar(Qt::Vertical, this);
    SetDlgCtrlID(m_spin, IDC_AUTOSAVE_SPIN);
    m_spin->setAccessibleName(QStringLiteral("自動保存の間隔の増減"));
    // Up counts up, as an up-down control does.
    m_spin->setRange(-kMaxMinutes, -kMinMinutes);
    m_spin->setFixedHeight(m_edit->sizeHint().height());
    m_unit = Named(new QLabel(QStringLiteral("分"), this), IDC_AUTOSAVE_UNIT);
    m_reset = Named(new QRadioButton(QStringLiteral("プログラム起動時に[マイ ドキュメント][マイ ピクチャ]などに戻す（推奨)(&M)"), this),
                    IDC_AUTOSAVE_FOLDER_RESET);
    m_keep = Named(new QRadioButton(QStringLiteral("プログラムを終了しても前回フォルダを覚え続ける(&R)"), this),
                   IDC_AUTOSAVE_FOLDER_KEEP);
    m_reset->setChecked(true);

    auto* interval = new QGridLayout;
    interval->addWidget(m_check, 0, 0, 1, 4);
    interval->addWidget(m_label, 1, 0);
    interval->addWidget(m_edit, 1, 1);
    interval->addWidget(m_spin, 1, 2);
    interval->addWidget(m_unit, 1, 3);
    interval->setColumnStretch(4, 1);
    // Direct children, so that they are found by id like the other controls.
    auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), IDOK);
    auto* cancel = Named(new QPushButton(QStringLiteral("キャンセル"), this), IDCANCEL);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(interval);
    layout->addSpacing(8);
    layout->addWidget(m_reset);
    layout->addWidget(m_keep);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &qelAutoSaveDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &qelAutoSaveDialog::reject);
    connect(m_check, &QCheckBox::clicked, this, &qelAutoSaveDialog::OnAutoSaveClicked);
    // ShowMinutes moves the scroll bar too, which raises this signal again; the comparison ends
    // that round, as the minutes already match.
    connect(m_spin, &QScrollBar::valueChanged, this, [this](int v) {
        if (-v != m_nMinutes)
            ShowMinutes(-v);
    });
    // Leaving the field is noticed only through this filter.
    m_edit->installEventFilter(this);
    // Comes last, because it writes to controls made above and sets their enabled state.
    SetInterval(0);
}

void qelAutoSaveDialog::ShowMinutes(int minutes)
{
    // Stored before setValue, so that the scroll bar's signal finds the new number and does
    // nothing.
    m_nMinutes = minutes;
    m_edit->setText(QString::number(minutes));
    m_spin->setValue(-minutes);
}

void qelAutoSaveDialog::SetInterval(int ms)
{
    if (ms == 0) {
        m_check->setChecked(false);
        ShowMinutes(kOffMinutes);
    } else {
        m_check->setChecked(true);
        // Whole minutes, rounded down and then held in range: 90000 gives 1, 30000 gives 0 and is
        // raised to 1, 7200000 gives 120 and is lowered to 60.
        ShowMinutes(std::clamp(ms / 60000, kMinMinutes, kMaxMinutes));
    }
    // setChecked does not raise clicked, so the controls are enabled or disabled by hand here.
    OnAutoSaveClicked();
}

int qelAutoSaveDialog::GetInterval() const
{
    // Uses the last accepted minutes, not the text in the field: 15 gives 900000.
    return m_check->isChecked() ? m_nMinutes * 60000 : 0;
}

void qelAutoSaveDialog::SetFolderOption(int option)
{
    (option ? m_keep : m_reset)->setChecked(true);
}

int qelAutoSaveDialog::GetFolderOption() const
{
    return m_keep->isChecked() ? 1 : 0;
}

void qelAutoSaveDialog::OnAutoSaveClicked()
{
    const bool on = m_check->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_spin), static_cast<QWidget*>(m_label),
                       static_cast<QWidget*>(m_unit)})
        w->setEnabled(on);
}

void qelAutoSaveDialog::OnIntervalKillFocus()
{
    // The message box takes the focus and can bring a further FocusOut; the flag keeps that from
    // opening a second box.
    if (m_bChecking)
        return;
    bool ok = false;
    const int v = m_edit->text().trimmed().toInt(&ok);
    if (ok && v >= kMinMinutes && v <= kMaxMinutes) {
        // Writes the number back in plain form, so " 7 " becomes "7", and moves the scroll bar to
        // it.
        ShowMinutes(v);
        return;
    }
    m_bChecking = true;
    CString text;
    text.Format(CStringFromUtf8("入力値は%d～%dの範囲で指定してください"), kMinMinutes, kMaxMinutes);
    MessageBoxCall call;
    call.owner = this;
    call.text = text;
    call.caption = AfxGetAppTitle();
    call.type = MB_OK | MB_ICONEXCLAMATION;
    ShowMessageBox(call);
    // Puts back the last accepted minutes in place of the refused text, then returns the user to
    // the field.
    ShowMinutes(m_nMinutes);
    m_edit->setFocus();
    m_bChecking = false;
}

bool qelAutoSaveDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        OnIntervalKillFocus();
    // The event is only watched, not consumed, so the field still does its own work on losing the
    // focus.
    return QDialog::eventFilter(watched, event);
}

void qelAutoSaveDialog::accept()
{
    // A value typed just before OK is checked as leaving the field would.
    const QString before = m_edit->text();
    OnIntervalKillFocus();
    // A changed text shows that the check replaced what was typed. The dialog then stays open so
    // the user sees the value before confirming it; with autosave off the interval does not matter
    // and it closes.
    if (m_edit->text() != before && m_check->isChecked())
        return;
    QDialog::accept();
}

int qelAutoSaveDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RunAutoSaveSettings(qelApp& app, qelDocumentHost* host, QWidget* parent)
{
    // Without a document there is no timer to stop or start, but the settings can still be
    // changed.
    if (host)
        host->KillAutoSaveTimer();
    qelAutoSaveDialog dialog(parent);
    dialog.SetInterval(app.m_nAutoSaveInterval);
    dialog.SetFolderOption(app.m_bRememberFolders ? 1 : 0);
    if (dialog.DoModal() == IDOK) {
        // Written only on OK. After a cancel the old interval is still there, and the timer below
        // starts again with it.
        app.m_nAutoSaveInterval = dialog.GetInterval();
        app.m_bRememberFolders = dialog.GetFolderOption();
        app.SaveEnvironmentSettings();
    }
    if (host && app.m_nAutoSaveInterval > 0)
        host->StartAutoSaveTimer(app.m_nAutoSaveInterval);
}
