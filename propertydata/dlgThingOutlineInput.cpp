/*
 * Asks for the file format of a record transfer and, for an import, which file column goes into
 * which field. Callers set the public members, run DoModal, which fills the widgets from them, and
 * read the answers from the same object after IDOK. The format dialog answers with a number, the
 * column dialog with one string per field in the order of kOutlineFields.
 */
#include "propertydata/dlgThingOutlineInput.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/ThingOutlineFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The buttons get their texts in OnInitDialog, since the direction is not known yet. A click on
// one both chooses the format and closes the dialog: button 0 gives 1, button 2 gives 3.
dlgThingOutlineInputMode::dlgThingOutlineInputMode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_THING_OUTLINE_INPUTMODE));
    auto* layout = new QVBoxLayout(this);
    const int ids[3] = {IDC_MODE_CSV, IDC_MODE_EXCEL, IDC_MODE_ACCESS};
    for (int i = 0; i < 3; ++i) {
        m_pButtons[i] = NamedItem(new QPushButton(this), ids[i], "");
        m_pButtons[i]->setAutoDefault(false);
        m_pButtons[i]->setMinimumWidth(300);
        layout->addWidget(m_pButtons[i]);
        connect(m_pButtons[i], &QPushButton::clicked, this, [this, i] {
            m_format = i + 1;
            accept();
        });
    }
    layout->addLayout(AddOkCancelButtons(this));
}

void dlgThingOutlineInputMode::OnInitDialog()
{
    const bool exporting = m_direction == 1;
    const char* const exportTexts[4] = {"物件データの書出し", "CSVファイルへの書出し (*.csv)",
                                        "エクセルファイルへの書出し (*.xls)", "アクセスファイルへの書出し (*.mdb)"};
    const char* const importTexts[4] = {"物件データの読込み", "CSVファイルからの読込み (*.csv)",
                                        "エクセルファイルからの読込み (*.xls)", "アクセスファイルからの読込み (*.mdb)"};
    const char* const* texts = exporting ? exportTexts : importTexts;
    setWindowTitle(QString::fromUtf8(texts[0]));
    setAccessibleName(windowTitle());
    for (int i = 0; i < 3; ++i) {
        m_pButtons[i]->setText(QString::fromUtf8(texts[i + 1]));
        m_pButtons[i]->setAccessibleName(m_pButtons[i]->text());
    }
    m_pButtons[1]->setEnabled(m_allowExcel);
    m_pButtons[2]->setEnabled(m_allowAccess);
    // The format must be reset on each opening, because OK closes the dialog without a format
    // button having set it; it then stands for CSV.
    m_format = 1;
}

int dlgThingOutlineInputMode::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

dlgThingOutlineInput::dlgThingOutlineInput(QWidget* parent) : QDialog(parent)
{
    const QString caption = QStringLiteral("物件概要 取り込み");
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_THING_OUTLINE_INPUT));
    setWindowTitle(caption);
    setAccessibleName(caption);
    m_textTemplates[0] = QStringLiteral("%sの各列を物件データの項目に割り当ててください。");
    m_textTemplates[1] = QStringLiteral("左の項目に取り込む%sの列を選びます。");
    m_textTemplates[2] = QStringLiteral("空欄の項目には何も取り込みません。");
    m_textTemplates[3] = QStringLiteral("%sの１行目が項目名のときはチェックを外します。");
    m_textTemplates[4] = QStringLiteral("［開始］で%sを取り込みます。");
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 5; ++i) {
        m_pTexts[i] = new QLabel(this);
        SetDlgCtrlID(m_pTexts[i], kInputTextIds[i]);
        layout->addWidget(m_pTexts[i]);
    }
    auto* grid = new QGridLayout;
    // Fields run down in columns of 13, a label and a box side by side: field 14 lands in row 1,
    // with its label in grid column 2 and its box in column 3. The count has to match the 26
    // places of m_pBoxes, as OnStart walks the whole array and would meet null pointers after a
    // shorter loop.
    for (int f = 0; f < kOutlineFieldCount; ++f) {
        const OutlineField& field = kOutlineFields[f];
        m_pBoxes[f] = NamedItem(new QComboBox(this), field.importBoxId, field.name);
        m_pBoxes[f]->setMinimumWidth(180);
        const int column = f / 13;
        grid->addWidget(NamedLabel(field.name, this), f % 13, column * 2);
        grid->addWidget(m_pBoxes[f], f % 13, column * 2 + 1);
    }
    layout->addLayout(grid);
    m_pFirstRow = NamedItem(new QCheckBox(QStringLiteral("データの１行目も電話帳に追加する"), this), IDC_INPUT_FIRST_ROW,
                            "データの１行目も電話帳に追加する");
    layout->addWidget(m_pFirstRow);
    layout->addLayout(AddOkCancelButtons(this));
    auto* start = static_cast<QPushButton*>(GetDlgItem(this, IDOK));
    start->setText(QStringLiteral("開始"));
    start->setAccessibleName(start->text());
    // Without this the button's earlier connection would accept the dialog before OnStart has
    // filled m_columnChoice.
    QObject::disconnect(start, nullptr, this, nullptr);
    connect(start, &QPushButton::clicked, this, [this] { OnStart(); });
}

int dlgThingOutlineInput::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// The templates keep their %s, so the texts can be made anew for another source name on the next
// opening.
void dlgThingOutlineInput::OnInitDialog()
{
    for (int i = 0; i < 5; ++i) {
        QString text = m_textTemplates[i];
        text.replace(QStringLiteral("%s"), m_sourceName);
        m_pTexts[i]->setText(text);
        m_pTexts[i]->setAccessibleName(text);
    }
    m_preselection = OutlinePreselection(m_columnNames);
    // The blank entry at 0 means no column, which shifts the rest by one: column 0 is entry 1.
    QStringList entries {QString()};
    for (int j = 0; j < m_columnNames.size(); ++j)
        entries << OutlineColumnLabel(j) + m_columnNames[j];
    for (int f = 0; f < kOutlineFieldCount; ++f) {
        m_pBoxes[f]->clear();
        m_pBoxes[f]->addItems(entries);
        // A box without a current entry counts for OnStart like the blank one.
        m_pBoxes[f]->setCurrentIndex(m_preselection[size_t(f)] < 0 ? -1 : m_preselection[size_t(f)]);
    }
}

// Undoes the shift by the blank entry: entry 3 becomes "2", while entry 0 and no entry become
// "-1". Nothing stops two fields from taking the same column.
void dlgThingOutlineInput::OnStart()
{
    m_columnChoice.clear();
    for (QComboBox* box : m_pBoxes) {
        const int entry = box->currentIndex();
        m_columnChoice << QString::number(entry <= 0 ? -1 : entry - 1);
    }
    m_firstRowToo = m_pFirstRow->isChecked();
    accept();
}
