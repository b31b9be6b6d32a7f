/*
 * Composes an outline text from a record's field names and values. The caller fills m_names and
 * m_values before DoModal, which loads titles, separators and defaults from the settings file; the
 * add handlers then write into a text box that stays editable, and OK takes the result from there.
 * TakeParts copies the widgets' choices into members before either add handler composes. The field
 * list and the two string lists share one order, so a move must change them together.
 */
#include "propertydata/dlgThingOutlineDataSet.h"

#include "platform/system/Profile.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/ThingOutlineFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Every value of db.tdb is read into 257 bytes.
constexpr DWORD kValueBuffer = 257;

QString ReadSetting(const char* section, const char* key)
{
    char buffer[kValueBuffer] = {};
    const CString path = ThingOutlineSettingsPath();
    GetPrivateProfileString(section, key, "", buffer, kValueBuffer, path);
    return ToQString(CString(buffer));
}

// Cuts the value to 256 bytes, one less than the read buffer, to leave room for the terminating
// zero when ReadSetting fetches it. The limit counts code page 932 bytes, where a kanji takes two.
bool WriteSetting(const char* section, const char* key, const QString& value)
{
    const CString bytes = LeftSafe(FromQString(value), int(kValueBuffer) - 1);
    return WritePrivateProfileString(section, key, bytes, ThingOutlineSettingsPath());
}

// Entries stand under the keys 1 to n, with n stored beside them: n=4 reads keys 1, 2, 3 and 4. A
// zero or negative n gives an empty list.
QStringList ReadList(const char* section)
{
    QStringList list;
    // A damaged count must not read the file a million times over.
    const int n = std::min(int(GetPrivateProfileInt(section, "n", 0, ThingOutlineSettingsPath())), 999);
    for (int i = 1; i <= n; ++i)
        list << ReadSetting(section, QByteArray::number(i).constData());
    return list;
}

QPushButton* Button(QWidget* parent, int id, const char* text)
{
    auto* b = NamedItem(new QPushButton(QString::fromUtf8(text), parent), id, text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

dlgThingOutlineDataSet::dlgThingOutlineDataSet(QWidget* parent) : QDialog(parent)
{
    const QString caption = QStringLiteral("物件概要の作成");
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_THING_OUTLINE_DATASET));
    setWindowTitle(caption);
    setAccessibleName(caption);

    m_pFields = NamedItem(new QListWidget(this), IDC_SET_FIELDS, "項目");
    m_pFields->setMinimumWidth(150);
    m_pUp = Button(this, IDC_SET_UP, "▲上へ");
    m_pDown = Button(this, IDC_SET_DOWN, "▼下へ");
    auto* addButton = Button(this, IDC_SET_ADD, "追加 >");
    auto* addAllButton = Button(this, IDC_SET_ADD_ALL, "すべて追加 >>");
    // The template's button without an operation stays greyed.
    auto* removeAll = Button(this, IDC_SET_REMOVE_ALL, "<< すべて削除");
    removeAll->setEnabled(false);
    m_pTitle = NamedItem(new QComboBox(this), IDC_SET_TITLE, "タイトル");
    m_pJoin = NamedItem(new QComboBox(this), IDC_SET_JOIN, "区切り");
    // Both boxes take free text beside the listed entries. NoInsert keeps Enter from adding typed
    // text to the list, and the inner line edit is named too because it takes the typing.
    for (QComboBox* box : {m_pTitle, m_pJoin}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setAccessibleName(box->accessibleName());
    }
    m_pTitleBreak = NamedItem(new QCheckBox(QStringLiteral("改行"), this), IDC_SET_TITLE_BREAK, "改行");
    m_pTitleBreak->setToolTip(QStringLiteral("タイトルの後で改行"));
    m_pItemBreak = NamedItem(new QCheckBox(QStringLiteral("改行"), this), IDC_SET_ITEM_BREAK, "改行");
    m_pItemBreak->setToolTip(QStringLiteral("項目ごとに改行"));
    auto* setDefault = Button(this, IDC_SET_DEFAULT, "標準に設定");
    m_pText = NamedItem(new QPlainTextEdit(this), IDC_SET_TEXT, "物件概要");
    m_pText->setMinimumSize(320, 260);

    auto* settings = new QGridLayout;
    settings->addWidget(NamedLabel("タイトル", this), 0, 0);
    settings->addWidget(m_pTitle, 0, 1);
    settings->addWidget(m_pTitleBreak, 0, 2);
    settings->addWidget(NamedLabel("区切り", this), 1, 0);
    settings->addWidget(m_pJoin, 1, 1);
    settings->addWidget(m_pItemBreak, 1, 2);
    settings->addWidget(setDefault, 2, 1, 1, 2, Qt::AlignRight);
    settings->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(settings);
    left->addWidget(NamedLabel("項目", this));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_pFields, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(m_pUp);
    moves->addWidget(m_pDown);
    moves->addStretch();
    fieldRow->addLayout(moves);
    left->addLayout(fieldRow, 1);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(addButton);
    middle->addWidget(addAllButton);
    middle->addWidget(removeAll);
    middle->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addWidget(m_pText, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(AddOkCancelButtons(this));

    auto* ok = static_cast<QPushButton*>(GetDlgItem(this, IDOK));
    // The button's earlier connection to the dialog has to go, or it would run before the handler
    // below has set m_result.
    QObject::disconnect(ok, nullptr, this, nullptr);
    // Enter breaks a line in the text.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        m_result = FromQString(m_pText->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
        accept();
    });
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(addAllButton, &QPushButton::clicked, this, [this] { OnAddAll(); });
    connect(m_pUp, &QPushButton::clicked, this, [this] { MoveField(true); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { MoveField(false); });
    connect(setDefault, &QPushButton::clicked, this, [this] { OnSetDefault(); });
    connect(m_pFields, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
}

int dlgThingOutlineDataSet::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void dlgThingOutlineDataSet::OnInitDialog()
{
    m_result.Empty();
    m_pTitle->clear();
    m_pTitle->addItems(ReadList("title"));
    m_pJoin->clear();
    m_pJoin->addItems(ReadList("join"));
    // Has to follow addItems: filling an empty box selects its first entry, which would overwrite
    // the stored default in the edit field.
    m_pTitle->setEditText(ReadSetting("special", "1"));
    m_pJoin->setEditText(ReadSetting("special", "2"));
    m_pTitleBreak->setChecked(ReadSetting("special", "3") == u"1");
    m_pItemBreak->setChecked(ReadSetting("special", "4") == u"1");
    m_pText->clear();
    m_pFields->clear();
    m_pFields->addItems(m_names);
    // MoveField swaps the same two indices in both lists, and swapItemsAt needs them in range.
    // Three names with one value get two empty strings.
    while (m_values.size() < m_names.size())
        m_values << QString();
    if (m_pFields->count() > 0)
        m_pFields->setCurrentRow(0);
    // Needed for an empty list, where no row gets selected above and the arrows must still be
    // greyed.
    OnSelChange();
}

// Reads the choices at the moment of adding, so a change made between two adds applies to the
// later one. The title carries its own line break; the separator is split into the two parts that
// OutlineItem takes.
void dlgThingOutlineDataSet::TakeParts()
{
    m_title = m_pTitle->currentText();
    if (m_pTitleBreak->isChecked())
        m_title += u'\n';
    const OutlineJoin join = SplitOutlineJoin(m_pJoin->currentText());
    m_beforeName = join.beforeName;
    m_between = join.between;
    m_breakBetween = m_pItemBreak->isChecked();
}

// Appends the selected field to what the text box holds now, keeping the user's edits. The title
// goes in when the box is empty. With title A, both breaks on and items x and y, the first add
// gives A, LF, x and the second appends LF, y.
void dlgThingOutlineDataSet::OnAdd()
{
    if (m_pFields->count() == 0)
        return;
    TakeParts();
    int row = m_pFields->currentRow();
    if (row < 0) {
        row = 0;
        m_pFields->setCurrentRow(0);
    }
    QString text = m_pText->toPlainText();
    if (text.isEmpty())
        text = m_title;
    else if (m_breakBetween)
        text += u'\n';
    text += OutlineItem({m_beforeName, m_between}, m_names.value(row), m_values.value(row));
    m_pText->setPlainText(text);
}

// Starts from the title instead of the present text, so earlier additions and edits are replaced.
// Items follow the order left by MoveField.
void dlgThingOutlineDataSet::OnAddAll()
{
    TakeParts();
    QString text = m_title;
    for (int i = 0; i < m_names.size(); ++i) {
        if (i && m_breakBetween)
            text += u'\n';
        text += OutlineItem({m_beforeName, m_between}, m_names[i], m_values.value(i));
    }
    m_pText->setPlainText(text);
}

// Swaps the row with its neighbour in both string lists and in the widget, so that an index means
// the same field in the three of them. Row 2 moved up trades with row 1 and the selection follows,
// so repeated clicks carry one field along.
void dlgThingOutlineDataSet::MoveField(bool up)
{
    const int row = m_pFields->currentRow();
    const int other = up ? row - 1 : row + 1;
    if (row < 0 || other < 0 || other >= m_pFields->count())
        return;
    m_names.swapItemsAt(row, other);
    m_values.swapItemsAt(row, other);
    m_pFields->item(row)->setText(m_names[row]);
    m_pFields->item(other)->setText(m_names[other]);
    m_pFields->setCurrentRow(other);
    OnSelChange();
}

// Greys the arrow that has nowhere to go. Of three rows, row 0 allows down, row 1 both and row 2
// up; without a selection the row is -1 and neither is allowed.
void dlgThingOutlineDataSet::OnSelChange()
{
    const int row = m_pFields->currentRow();
    m_pUp->setEnabled(row > 0);
    m_pDown->setEnabled(row >= 0 && row < m_pFields->count() - 1);
}

// Stores the current choices as those OnInitDialog starts with. The entry lists are not touched,
// so a typed title becomes the default without joining the list.
void dlgThingOutlineDataSet::OnSetDefault()
{
    QDir().mkpath(QFileInfo(ToQString(ThingOutlineSettingsPath())).absolutePath());
    // The chain stops at the first failure; values written before it are not taken back.
    const bool written = WriteSetting("special", "1", m_pTitle->currentText()) &&
                         WriteSetting("special", "2", m_pJoin->currentText()) &&
                         WriteSetting("special", "3", m_pTitleBreak->isChecked() ? "1" : "0") &&
                         WriteSetting("special", "4", m_pItemBreak->isChecked() ? "1" : "0");
    if (!written)
        MessageBox(this, FromQString(QStringLiteral("%1 に書き込めませんでした。").arg(ToQString(ThingOutlineSettingsPath()))),
                   FromQString(windowTitle()), MB_OK | MB_ICONEXCLAMATION);
}

// Leaves an existing file untouched, so the user's defaults survive. False covers both a file that
// was there already and a write that failed.
bool SeedThingOutlineSettings()
{
    const QString path = ToQString(ThingOutlineSettingsPath());
    if (QFileInfo::exists(path))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QStringList titles {QStringLiteral("物件概要"), QStringLiteral("物件の概要"), QStringLiteral("物件情報"),
                              QStringLiteral("◆物件概要◆")};
    const QStringList joins {QStringLiteral("■～：～"), QStringLiteral("【～】～"), QStringLiteral("～：～"),
                             QStringLiteral("・～　～"), QStringLiteral("～／～")};
    bool ok = true;
    for (const auto& [section, list] : {std::pair {"title", titles}, std::pair {"join", joins}}) {
        // Writes the layout ReadList expects: four titles give n=4 and the keys 1 to 4. Once a
        // write fails, ok skips the rest.
        ok = ok && WriteSetting(section, "n", QString::number(list.size()));
        for (int i = 0; ok && i < list.size(); ++i)
            ok = WriteSetting(section, QByteArray::number(i + 1).constData(), list[i]);
    }
    return ok && WriteSetting("special", "1", titles[0]) && WriteSetting("special", "2", joins[0]) &&
           WriteSetting("special", "3", QStringLiteral("1")) && WriteSetting("special", "4", QStringLiteral("1"));
}
