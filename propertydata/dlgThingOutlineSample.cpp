/*
 * Lets the user pick a sample text, edit it and hand it back. DoModal loads the samples and fills
 * the combo box in the same order, so a combo index is also an index into m_samples. A choice in
 * the box or an arrow click shows that sample in the edit, and OK converts the edited text for
 * GetText. OK stays greyed while the edit is empty.
 */
#include "propertydata/dlgThingOutlineSample.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "resources/OutlineIds.h"

#include <QComboBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The pair's own accept and reject give way to the dialog's handlers.
void TakeOverOkCancel(QDialog* dialog)
{
    // The buttons are found by their ids, so the pair must already be in the dialog. A connection
    // left in place would accept before OnOK has stored the text.
    for (int id : {IDOK, IDCANCEL})
        QObject::disconnect(GetDlgItem(dialog, id), nullptr, dialog, nullptr);
}

} // namespace

dlgThingOutlineSample::dlgThingOutlineSample(QWidget* parent) : QDialog(parent)
{
    const QString caption = QStringLiteral("物件概要枠の作成");
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_THING_OUTLINE_SAMPLE));
    setWindowTitle(caption);
    setAccessibleName(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel("物件データの差し込みサンプルを選択してください。", this));
    auto* row = new QHBoxLayout;
    m_pCombo = NamedItem(new QComboBox(this), IDC_SAMPLE_COMBO, "サンプル");
    m_pUp = NamedItem(new QPushButton(QStringLiteral("▲"), this), IDC_SAMPLE_UP, "▲");
    m_pDown = NamedItem(new QPushButton(QStringLiteral("▼"), this), IDC_SAMPLE_DOWN, "▼");
    for (QPushButton* b : {m_pUp, m_pDown}) {
        b->setAutoDefault(false);
        b->setFixedWidth(32);
    }
    row->addWidget(m_pCombo, 1);
    row->addWidget(m_pUp);
    row->addWidget(m_pDown);
    layout->addLayout(row);
    m_pEdit = NamedItem(new QPlainTextEdit(this), IDC_SAMPLE_EDIT, "物件概要");
    m_pEdit->setMinimumSize(420, 260);
    layout->addWidget(m_pEdit, 1);
    layout->addLayout(AddOkCancelButtons(this));
    TakeOverOkCancel(this);
    m_pOK = static_cast<QPushButton*>(GetDlgItem(this, IDOK));
    // Enter breaks a line in the text, as the edit accepts it.
    m_pOK->setDefault(false);
    m_pOK->setAutoDefault(false);
    connect(m_pOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
    // activated comes from the user's choice and not from setCurrentIndex, which is why OnUp and
    // OnDown refresh the arrows and the text themselves.
    connect(m_pCombo, &QComboBox::activated, this, [this](int index) {
        UpdateArrows(index);
        ShowSample(index);
    });
    connect(m_pUp, &QPushButton::clicked, this, [this] { OnUp(); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { OnDown(); });
    connect(m_pEdit, &QPlainTextEdit::textChanged, this, [this] { m_pOK->setEnabled(!m_pEdit->toPlainText().isEmpty()); });
}

int dlgThingOutlineSample::LoadSamples()
{
    m_samples = LoadOutlineSamples(OutlineSamplesPath());
    return int(m_samples.size());
}

// Entry 0 is selected but its body is not shown; the edit stays empty until the user makes a
// choice.
void dlgThingOutlineSample::OnInitDialog()
{
    m_strText.Empty();
    LoadSamples();
    m_pCombo->clear();
    for (const OutlineSample& sample : m_samples)
        m_pCombo->addItem(ToQString(sample.title));
    m_pCombo->setCurrentIndex(0);
    m_pEdit->clear();
    m_pUp->setEnabled(false);
    m_pOK->setEnabled(false);
}

int dlgThingOutlineSample::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Replaces the edit's content, including changes the user has made to it. An index outside
// m_samples gives an empty text, which greys OK.
void dlgThingOutlineSample::ShowSample(int index)
{
    const CString body = index >= 0 && size_t(index) < m_samples.size() ? m_samples[size_t(index)].body : CString();
    m_pEdit->setPlainText(ToQString(body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_pOK->setEnabled(!body.IsEmpty());
}

// Of three entries, index 0 greys up and index 2 greys down.
void dlgThingOutlineSample::UpdateArrows(int index)
{
    m_pUp->setEnabled(index != 0);
    m_pDown->setEnabled(index != m_pCombo->count() - 1);
}

// The index is lowered before the refresh, so arrows and text belong to the new entry. At entry 0
// it stays and the sample is shown afresh.
void dlgThingOutlineSample::OnUp()
{
    int index = m_pCombo->currentIndex();
    if (index > 0)
        m_pCombo->setCurrentIndex(--index);
    UpdateArrows(index);
    ShowSample(index);
}

void dlgThingOutlineSample::OnDown()
{
    int index = m_pCombo->currentIndex();
    if (index < m_pCombo->count() - 1)
        m_pCombo->setCurrentIndex(++index);
    UpdateArrows(index);
    ShowSample(index);
}

// Turns the edit's bare LF back into the CR LF that ShowSample removed.
void dlgThingOutlineSample::OnOK()
{
    m_strText = FromQString(m_pEdit->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    accept();
}
