/*
 * Collects a postal code, an address, a railway line and a nearest station, with the choices read
 * from the line name database. Each choice narrows the next: the prefecture fills the lines, the
 * line fills the stations, and a postal code lookup enters the chain by selecting a prefecture.
 * Beside each combo box that is filled from the database runs a list of codes with the same
 * indices, so box and list must be cleared and extended together. OK writes the string members,
 * which the caller reads afterwards.
 */
#include "propertydata/dlgUserInputLineName.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "resources/StationSearchIds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kCaption = "自社情報の登録 - 駅名検索";
// Stands at entry 0 of the prefectures, so index 0 means nothing chosen.
const char* const kChoose = "↓ 選択 ↓";
// Closes the list of lines; it has no stations to look up.
const char* const kOtherLine = "その他";

} // namespace

dlgUserInputLineName::dlgUserInputLineName(QWidget* parent) : QDialog(parent)
{
    Build();
}

dlgUserInputLineName::dlgUserInputLineName(const LineNameDb& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    Build();
}

void dlgUserInputLineName::Build()
{
    const QString caption = QString::fromUtf8(kCaption);
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_USERINPUT_LINENAME));
    setWindowTitle(caption);
    setAccessibleName(caption);

    auto* grid = new QGridLayout;
    int row = 0;
    // Uses the current row without advancing it. The label must therefore be added before its
    // field, whose row++ moves on to the next line of the grid.
    auto addLabel = [&](const char* text, QWidget* buddy) {
        QLabel* l = NamedLabel(text, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    };

    m_pZipUpper = NamedItem(new QLineEdit(this), IDC_LN_ZIP_UPPER, "郵便番号（上3桁）");
    m_pZipLower = NamedItem(new QLineEdit(this), IDC_LN_ZIP_LOWER, "郵便番号（下4桁）");
    m_pZipUpper->setMaximumWidth(60);
    m_pZipLower->setMaximumWidth(80);
    auto* lookup = NamedItem(new QPushButton(QStringLiteral("↓郵便番号から住所を入力"), this), IDC_LN_ZIP_LOOKUP,
                             "↓郵便番号から住所を入力");
    lookup->setAutoDefault(false);
    auto* zipRow = new QHBoxLayout;
    zipRow->addWidget(m_pZipUpper);
    zipRow->addWidget(NamedLabel("-", this));
    zipRow->addWidget(m_pZipLower);
    zipRow->addSpacing(12);
    zipRow->addWidget(lookup);
    zipRow->addStretch();
    addLabel("郵便番号", m_pZipUpper);
    grid->addLayout(zipRow, row++, 1);

    m_pPref = NamedItem(new QComboBox(this), IDC_LN_PREF, "所在地1（都道府県）");
    m_pAddress1 = NamedItem(new QLineEdit(this), IDC_LN_ADDRESS1, "所在地1");
    m_pPref->setMinimumContentsLength(6);
    auto* prefRow = new QHBoxLayout;
    prefRow->addWidget(m_pPref);
    prefRow->addWidget(m_pAddress1, 1);
    addLabel("所在地1", m_pPref);
    grid->addLayout(prefRow, row++, 1);

    m_pAddress2 = NamedItem(new QLineEdit(this), IDC_LN_ADDRESS2, "所在地2");
    addLabel("所在地2", m_pAddress2);
    grid->addWidget(m_pAddress2, row++, 1);

    m_pLine = NamedItem(new QComboBox(this), IDC_LN_LINE, "路線");
    m_pLine->setMinimumContentsLength(16);
    addLabel("路線", m_pLine);
    grid->addWidget(m_pLine, row++, 1, Qt::AlignLeft);

    m_pStation = NamedItem(new QComboBox(this), IDC_LN_STATION, "最寄駅");
    m_pStation->setMinimumContentsLength(16);
    addLabel("最寄駅", m_pStation);
    grid->addWidget(m_pStation, row++, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(AddOkCancelButtons(this));
    auto* ok = static_cast<QPushButton*>(GetDlgItem(this, IDOK));
    // OnOK has to store the input before the dialog is accepted, so the button's earlier
    // connection is removed.
    QObject::disconnect(ok, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });

    connect(lookup, &QPushButton::clicked, this, [this] { OnZipLookup(); });
    // User choices only: the handlers themselves fill and select entries.
    connect(m_pPref, &QComboBox::activated, this, [this] { OnPrefChanged(); });
    connect(m_pLine, &QComboBox::activated, this, [this] { OnLineChanged(); });
    resize(460, sizeHint().height());
}

int dlgUserInputLineName::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Takes full-width and ASCII digits, skips dashes and stops at the first other character. The
// split goes by digit count and not by the dash: "１２３－４５６７" gives 123 and 4567, but "12-3456"
// gives 123 and 456. Digits after the seventh are dropped.
void dlgUserInputLineName::SplitZip(const QString& zip, QString& upper, QString& lower)
{
    QString s = zip.toUpper();
    for (QChar& c : s) {
        // Maps by distance from the full-width zero: 0xFF13 is 3 above it and becomes '3'.
        if (c >= QChar(0xFF10) && c <= QChar(0xFF19))
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    }
    // Full-width hyphen-minus, hyphen-minus, horizontal bar, the long-vowel
    // mark and hyphen: every way people type the dash of a postal code.
    static const QString kDashes = QStringLiteral("－-―ー‐");
    QString digits;
    for (QChar c : s) {
        if (kDashes.contains(c))
            continue;
        if (c < u'0' || c > u'9')
            break;
        digits += c;
    }
    upper = digits.left(3);
    lower = digits.mid(3, 4);
}

void dlgUserInputLineName::OnInitDialog()
{
    // Must come before the first database call, so that each opening can report a failure once.
    m_reported = false;
    if (!m_strZip.IsEmpty()) {
        QString upper, lower;
        SplitZip(ToQString(m_strZip), upper, lower);
        m_pZipUpper->setText(upper);
        m_pZipLower->setText(lower);
    }
    // A failure is reported but does not end the dialog; the postal code and address can still be
    // typed.
    if (!m_db.EnsureExists())
        Report(m_db.LastError());
    FillPrefectures();
    m_pLine->setEnabled(false);
    m_pStation->setEnabled(false);
}

// Several queries may fail for the same reason while the dialog is open, so the first failure is
// shown and later ones stay silent.
void dlgUserInputLineName::Report(const QString& error)
{
    if (m_reported)
        return;
    m_reported = true;
    const QString text = QStringLiteral("駅名データベースを読み込めないため、住所と駅名を検索できません。\n\n") + error;
    MessageBox(this, FromQString(text), CStringFromUtf8(kCaption), MB_OK | MB_ICONEXCLAMATION);
}

void dlgUserInputLineName::FillPrefectures()
{
    m_pPref->clear();
    m_prefCodes.clear();
    m_pPref->addItem(QString::fromUtf8(kChoose));
    // A placeholder for the first entry; without it the codes would sit one index before their
    // names.
    m_prefCodes << QStringLiteral("0");
    std::vector<LineNameEntry> rows;
    if (!m_db.Prefectures(rows))
        Report(m_db.LastError());
    for (const LineNameEntry& e : rows) {
        m_pPref->addItem(e.name);
        m_prefCodes << e.code;
    }
    m_pPref->setCurrentIndex(0);
}

// Choosing a prefecture refills the lines and then the stations. Going back to entry 0 empties and
// greys both boxes, so no line of the former prefecture can reach OnOK.
void dlgUserInputLineName::OnPrefChanged()
{
    const int index = m_pPref->currentIndex();
    if (index <= 0 || index >= m_prefCodes.size()) {
        m_pLine->clear();
        m_lineCodes.clear();
        m_pStation->clear();
        m_stationCodes.clear();
        m_pLine->setEnabled(false);
        m_pStation->setEnabled(false);
        return;
    }
    m_pLine->setEnabled(true);
    m_pLine->clear();
    m_lineCodes.clear();
    std::vector<LineNameEntry> rows;
    if (!m_db.Lines(m_prefCodes[index].toLongLong(), rows))
        Report(m_db.LastError());
    for (const LineNameEntry& e : rows) {
        m_pLine->addItem(e.name);
        m_lineCodes << e.code;
    }
    // Added after the query's rows, so the list has an entry even when the query fails or finds
    // nothing. It is then entry 0, and OnLineChanged greys the stations.
    m_pLine->addItem(QString::fromUtf8(kOtherLine));
    m_lineCodes << QString::fromLatin1(LineNameDb::kOtherLineCode);
    m_pLine->setCurrentIndex(0);
    // Selecting by code does not raise activated, so the stations have to be refreshed by hand.
    OnLineChanged();
}

// Empties the stations first, so those of the former line do not remain when the new one has none.
// The code for other lines is caught before it could be used as a number in a query.
void dlgUserInputLineName::OnLineChanged()
{
    const int index = m_pLine->currentIndex();
    m_pStation->setEnabled(true);
    m_pStation->clear();
    m_stationCodes.clear();
    if (index < 0 || index >= m_lineCodes.size() || m_lineCodes[index] == QLatin1String(LineNameDb::kOtherLineCode)) {
        m_pStation->setEnabled(false);
        return;
    }
    std::vector<LineNameEntry> rows;
    if (!m_db.Stations(m_lineCodes[index].toLongLong(), rows))
        Report(m_db.LastError());
    for (const LineNameEntry& e : rows) {
        m_pStation->addItem(e.name);
        m_stationCodes << e.code;
    }
    m_pStation->setCurrentIndex(0);
}

// Changes the form only when the code is found and its prefecture is in the list; otherwise the
// present input stays. The second address field is left alone, as the lookup yields just the
// prefecture and one address text.
void dlgUserInputLineName::OnZipLookup()
{
    const QString zip = m_pZipUpper->text() + m_pZipLower->text();
    ZipAddress found;
    bool any = false;
    if (!m_db.LookupZip(zip, found, any)) {
        Report(m_db.LastError());
        return;
    }
    if (!any || found.pref.isEmpty())
        return;
    const int index = m_pPref->findText(found.pref);
    if (index < 0)
        return;
    m_pPref->setCurrentIndex(index);
    m_pAddress1->setText(found.address);
    // Reads the index set above, so it has to come after setCurrentIndex.
    OnPrefChanged();
}

// Address, line and station are written only when there is a choice behind them; otherwise the
// members keep what they held before. The postal code is always written, and two empty boxes give
// a lone "-", which SplitZip turns back into two empty parts.
void dlgUserInputLineName::OnOK()
{
    m_strZip = FromQString(m_pZipUpper->text() + QStringLiteral("-") + m_pZipLower->text());
    if (m_pPref->currentIndex() > 0)
        m_strAddress = FromQString(m_pPref->currentText() + m_pAddress1->text() + m_pAddress2->text());
    // The index is -1 until a prefecture has filled the lines. For the other-lines entry the
    // station box is empty, so m_strStation becomes empty too.
    if (m_pLine->currentIndex() >= 0) {
        m_strLine = FromQString(m_pLine->currentText());
        m_strStation = FromQString(m_pStation->currentText());
    }
    accept();
}
