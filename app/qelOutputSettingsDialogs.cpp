/*
 * Runs three modal settings dialogs through one shared function, Present(), which returns IDOK or
 * IDCANCEL from exec(), or whatever an installed presenter answers instead. The print position
 * dialog converts between tenths of a millimetre and whole ones. The picture dialog keeps two
 * flags in step with three radio buttons at each click. The sort dialog loads its state from the
 * application in DoModal() and writes it back only in accept().
 */
#include "app/qelOutputSettingsDialogs.h"

#include "app/qelApp.h"
#include "app/qelDialogParts.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Shared by all three dialogs; while it is empty, Present() shows the dialog for real.
SettingsDialogPresenter g_presenter;

// Cuts four characters from "(&" on, which fits a one-letter shortcut with its brackets:
// "直接出力(&D)" becomes "直接出力". Text without the mark comes back unchanged.
QString Spoken(const QString& text)
{
    QString s = text;
    const int mark = s.indexOf(QStringLiteral("(&"));
    if (mark >= 0)
        s.remove(mark, 4);
    return s;
}

QLabel* Label(const char* utf8, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(utf8), parent);
    label->setAccessibleName(label->text());
    return label;
}

// value is the button's id within the group, and the dialogs use it as the setting itself through
// button(), checkedId() and idClicked. id is only the control number.
QRadioButton* Radio(const char* utf8, int id, QButtonGroup* group, int value, QWidget* parent)
{
    auto* radio = new QRadioButton(QString::fromUtf8(utf8), parent);
    radio->setAccessibleName(Spoken(radio->text()));
    SetDlgCtrlID(radio, id);
    group->addButton(radio, value);
    return radio;
}

int Present(QDialog& dialog)
{
    if (g_presenter)
        return g_presenter(dialog);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace

// Hands back the presenter it replaces, so that the caller can put it back later. Passing an empty
// function returns to exec().
SettingsDialogPresenter SetSettingsDialogPresenter(SettingsDialogPresenter presenter)
{
    SettingsDialogPresenter old = std::move(g_presenter);
    g_presenter = std::move(presenter);
    return old;
}

// --- print position ---

qelPrintPosDialog::qelPrintPosDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("印字位置の調整"));
    auto* grid = new QGridLayout(this);
    m_right = new QLineEdit(this);
    m_down = new QLineEdit(this);
    m_right->setAccessibleName(QStringLiteral("右"));
    m_down->setAccessibleName(QStringLiteral("下"));
    SetDlgCtrlID(m_right, IDC_PRINTPOS_RIGHT);
    SetDlgCtrlID(m_down, IDC_PRINTPOS_DOWN);
    grid->addWidget(Label("右", this), 0, 0);
    grid->addWidget(m_right, 0, 1);
    grid->addWidget(Label("mm", this), 0, 2);
    grid->addWidget(Label("下", this), 1, 0);
    grid->addWidget(m_down, 1, 1);
    grid->addWidget(Label("mm", this), 1, 2);
    grid->addWidget(NewOkCancelButtons(this), 2, 0, 1, 3);
}

int qelPrintPosDialog::DoModal()
{
    return Present(*this);
}

void qelPrintPosDialog::SetOffset(int x, int y)
{
    // Integer division drops the tenths towards zero: 57 is shown as 5 and -57 as -5, and
    // GetOffset() then returns 50 and -50.
    m_right->setText(QString::number(x / 10));
    m_down->setText(QString::number(y / 10));
}

// Either pointer may be null when that value is not wanted. Reading stops at the first character
// that is not part of a whole number, so "12.7" gives 12 and is returned as 120.
void qelPrintPosDialog::GetOffset(int* x, int* y) const
{
    if (x)
        *x = std::atoi(m_right->text().toLatin1().constData()) * 10;
    if (y)
        *y = std::atoi(m_down->text().toLatin1().constData()) * 10;
}

// --- picture output method ---

CSETOTHERDlg::CSETOTHERDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("その他の設定"));
    auto* box = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("画像の出力方法"), this);
    group->setAccessibleName(group->title());
    auto* inner = new QVBoxLayout(group);
    m_buttons = new QButtonGroup(this);
    inner->addWidget(Radio("ビットマップ化して出力(&B)", IDC_OUTPUT_BITMAP, m_buttons, 0, group));
    inner->addWidget(Radio("旧方式で出力(&O)", IDC_OUTPUT_OLD, m_buttons, 1, group));
    inner->addWidget(Radio("直接出力(&D)", IDC_OUTPUT_DIRECT, m_buttons, 2, group));
    inner->addWidget(Label("※正常に画像が出力されない場合に変更してください。", group));
    inner->addWidget(Label("※すべての画像がこの方法で出力されます。", group));
    box->addWidget(group);
    box->addWidget(NewOkCancelButtons(this));
    // idClicked comes from clicks alone. The setChecked() in DoModal() therefore does not run
    // OnChoice(), and the flags keep the values set before the dialog opened.
    connect(m_buttons, &QButtonGroup::idClicked, this, &CSETOTHERDlg::OnChoice);
}

int CSETOTHERDlg::DoModal()
{
    // The old method wins over direct output.
    if (m_dwDIOLDMode)
        m_dwDIPRINTMode = 0;
    // The ids are 1 for the old method, 2 for direct output and 0 for the bitmap when neither flag
    // is set.
    m_buttons->button(m_dwDIOLDMode ? 1 : m_dwDIPRINTMode ? 2 : 0)->setChecked(true);
    return Present(*this);
}

// Leaves at most one flag set: id 1 gives 1 and 0, id 2 gives 0 and 1, id 0 clears both. The
// members change at the click and Cancel does not restore them, so they count only after IDOK.
void CSETOTHERDlg::OnChoice(int id)
{
    m_dwDIOLDMode = id == 1 ? 1 : 0;
    m_dwDIPRINTMode = id == 2 ? 1 : 0;
}

// --- property list order ---

CSelectSortDlg::CSelectSortDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("物件の並び順"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(Label("物件の並び順を選択してください。", this));
    m_key = new QComboBox(this);
    m_key->addItem(QStringLiteral("物件名"));
    m_key->addItem(QStringLiteral("日付順"));
    m_key->setAccessibleName(QStringLiteral("物件の並び順"));
    SetDlgCtrlID(m_key, IDC_SORT_KEY);
    box->addWidget(m_key);
    m_direction = new QButtonGroup(this);
    box->addWidget(Radio("昇順", IDC_SORT_ASCENDING, m_direction, 0, this));
    box->addWidget(Radio("降順", IDC_SORT_DESCENDING, m_direction, 1, this));
    box->addWidget(NewOkCancelButtons(this));
}

int CSelectSortDlg::DoModal()
{
    // Without an application object the dialog starts from the values already in its members.
    if (const qelApp* app = AfxGetApp()) {
        m_nSelectSort = app->m_nSelectSort;
        m_nSortType = app->m_nSortType;
    }
    // Any value other than 1 falls back to name and ascending, so an unexpected number still
    // selects an existing entry.
    m_key->setCurrentIndex(m_nSelectSort == 1 ? 1 : 0);
    m_direction->button(m_nSortType == 1 ? 1 : 0)->setChecked(true);
    return Present(*this);
}

// Cancel does not come through here, so it leaves the application's order and the profile as they
// were.
void CSelectSortDlg::accept()
{
    // Both calls return -1 when nothing is selected; that becomes 0, the first choice.
    m_nSelectSort = std::max(0, m_key->currentIndex());
    m_nSortType = std::max(0, m_direction->checkedId());
    if (qelApp* app = AfxGetApp()) {
        app->m_nSelectSort = m_nSelectSort;
        app->m_nSortType = m_nSortType;
        app->WriteProfileInt("ItemSort", "SelectSort", m_nSelectSort);
        app->WriteProfileInt("ItemSort", "SortType", m_nSortType);
    }
    QDialog::accept();
}
