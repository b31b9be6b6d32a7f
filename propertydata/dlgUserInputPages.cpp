/*
 * Builds the wizard's pages and its confirmation dialog from Qt widgets. Controls are named after
 * their numeric ids, and GetText and SetText find them by that name, so the wizard fills and reads
 * a page without knowing its widgets. The button row only sends codes through pageCommand; the
 * wizard decides which page follows. Page 1 can exchange its address texts with the station search
 * and page 2 picks picture paths in a file dialog, both changing just the page's edits. The
 * confirmation dialog shows an HTML page and reports a dialog result together with an outcome.
 */
#include "propertydata/dlgUserInputPages.h"

#include "controls/CHtmlCtrl.h"
#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/PropertyDataRecords.h"
#include "propertydata/dlgUserInputLineName.h"
#include "resources/PropertyDataIds.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is the key that Control searches for: id 1001 becomes "IDC_1001". A control that
// skips this step cannot be reached by id, and ids must not repeat within a page, as the search
// returns a single widget.
void identify(QWidget* widget, unsigned id, const QString& text)
{
    widget->setObjectName(QStringLiteral("IDC_%1").arg(id));
    widget->setProperty("controlId", id);
    widget->setAccessibleName(text);
}

QLabel* label(const char* utf8, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(utf8), parent);
    l->setAccessibleName(l->text());
    return l;
}

QPushButton* button(const char* utf8, unsigned id, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(utf8), parent);
    identify(b, id, b->text());
    // Buttons in a QDialog are auto-default otherwise, and Enter could press whichever of them has
    // the focus. With it off, Enter goes to the button marked by setDefault.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineEdit(unsigned id, const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    identify(e, id, QString::fromUtf8(name));
    return e;
}

// Qt's edits keep lines with LF; the record keeps CR LF.
QString toEditText(const CString& text)
{
    CString s = text;
    s.Replace("\r\n", "\n");
    return ToQString(s);
}

// Undoes toEditText: "a\nb" becomes "a\r\nb". It relies on toPlainText giving bare LF, for a CR LF
// would come out as CR CR LF.
CString fromEditText(const QString& text)
{
    CString s = FromQString(text);
    s.Replace("\n", "\r\n");
    return s;
}

} // namespace

dlgUserInputPage::dlgUserInputPage(unsigned id, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IDD_%1").arg(id));
    setProperty("controlId", id);
    setAccessibleName(QStringLiteral("自社情報の登録"));
    setAutoFillBackground(true);
}

QWidget* dlgUserInputPage::Control(unsigned id) const
{
    // findChild searches nested children too, so the edits inside page 2's group box are found as
    // well.
    return findChild<QWidget*>(QStringLiteral("IDC_%1").arg(id));
}

QPushButton* dlgUserInputPage::Button(unsigned id) const
{
    // NULL also when the control is no push button. The wizard's FillPage uses the result
    // unchecked for the back button, so pages 0 and 1 need the row from AddButtons.
    return qobject_cast<QPushButton*>(Control(id));
}

// The widget's class decides the conversion: a single-line edit gives its text without line-end
// changes, a multi-line one gives CR LF line ends. A missing control, or one of another class,
// gives an empty string.
CString dlgUserInputPage::GetText(unsigned id) const
{
    QWidget* w = Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return FromQString(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return fromEditText(p->toPlainText());
    return CString();
}

void dlgUserInputPage::SetText(unsigned id, const CString& text)
{
    QWidget* w = Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(ToQString(text));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(toEditText(text));
}

void dlgUserInputPage::AddButtons(QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    QPushButton* cancel = button("キャンセル", IDC_PAGE_CANCEL, this);
    QPushButton* back = button("＜　戻る", IDC_PAGE_BACK, this);
    QPushButton* next = button("次へ　＞", IDC_PAGE_NEXT, this);
    next->setDefault(true);
    row->addStretch();
    row->addWidget(cancel);
    row->addSpacing(16);
    row->addWidget(back);
    row->addWidget(next);
    layout->addLayout(row);
    // The codes must equal PageCode in the wizard: kCancel 1, kNext 2, kBack 3. kFinish is not
    // sent from this row, as the wizard finishes after its confirmation.
    connect(cancel, &QPushButton::clicked, this, [this] { emit pageCommand(1); });
    connect(back, &QPushButton::clicked, this, [this] { emit pageCommand(3); });
    connect(next, &QPushButton::clicked, this, [this] { emit pageCommand(2); });
}

dlgUserInputPageExp::dlgUserInputPageExp(QWidget* parent) : dlgUserInputPage(IDD_USERINPUT_EXP, parent)
{
    auto* layout = new QVBoxLayout(this);
    QLabel* text = label("自社情報が存在しません\n\n\n自社情報を設定してください", this);
    identify(text, IDC_PAGE_EXPLANATION, text->text());
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 1);
    AddButtons(layout);
}

namespace {

struct Page1Row {
    unsigned id;
    const char* label;
    const char* example;
};

// The table's order is the order of the rows and, since Qt tabs in order of creation, of the Tab
// key too. The ids must cover those in the wizard's kPage1Fields.
const Page1Row kPage1Rows[] = {
    {IDC_UI_COMPANY, "会社名：", "例) コルバネル不動産販売株式会社"},
    {IDC_UI_BRANCH, "本支店名：", "例) 桜ヶ丘支店"},
    {IDC_UI_URL, "URL：", "例) https://www.example.jp/"},
    {IDC_UI_EMAIL, "E-mail：", "例) info@example.jp"},
    {IDC_UI_TEL, "電話番号：", "例) 03-1234-5678"},
    {IDC_UI_FAX, "FAX番号：", "例) 03-1234-5678"},
    {IDC_UI_ZIP, "郵便番号：", "例) 123-4567"},
    {IDC_UI_LOCATION, "所在地：", "例) 東京都千代田区桜町2-3-4"},
    {IDC_UI_LINE, "最寄駅（路線名）：", "例) 桜ヶ丘電鉄本線"},
    {IDC_UI_STATION, "最寄駅（駅名）：", "例) 桜ヶ丘駅"},
    {IDC_UI_HOURS, "営業時間：", "例) 9:00～18:00"},
    {IDC_UI_HOLIDAY, "定休日：", "例) 水曜日"},
};

} // namespace

dlgUserInputPage1::dlgUserInputPage1(QWidget* parent) : dlgUserInputPage(IDD_USERINPUT_PAGE1, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Page1Row& r : kPage1Rows) {
        QLabel* l = label(r.label, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* edit = lineEdit(r.id, r.label, this);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(label(r.example, this), row, 2);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    // The station search is not offered to users: the button stays hidden
    // and disabled, its handler reached from code only.
    QPushButton* search = button("郵便番号から住所と駅名を検索する", IDC_UI_ZIP_SEARCH, this);
    search->setEnabled(false);
    search->hide();
    connect(search, &QPushButton::clicked, this, [this] { OnZipSearch(); });
    layout->addStretch();
    AddButtons(layout);
}

// Without IDOK the page stays as it was. After OK the texts are only in the page's edits; the
// record takes them when the wizard next reads the page.
void dlgUserInputPage1::OnZipSearch()
{
    dlgUserInputLineName search(this);
    search.m_strZip = GetText(IDC_UI_ZIP);
    // What the user does not choose in the search keeps the page's value.
    search.m_strAddress = GetText(IDC_UI_LOCATION);
    search.m_strLine = GetText(IDC_UI_LINE);
    search.m_strStation = GetText(IDC_UI_STATION);
    if (search.DoModal() == IDOK)
        TakeSearchResult(search);
}

// All four texts are written, chosen or not: if the user picked only a line, the address goes back
// as OnZipSearch passed it in.
void dlgUserInputPage1::TakeSearchResult(const dlgUserInputLineName& search)
{
    SetText(IDC_UI_ZIP, search.m_strZip);
    SetText(IDC_UI_LOCATION, search.m_strAddress);
    SetText(IDC_UI_LINE, search.m_strLine);
    SetText(IDC_UI_STATION, search.m_strStation);
}

namespace {

struct PictureRow {
    unsigned edit, browse, clear;
    const char* label;
};

const PictureRow kMapRow = {IDC_UI_MAP, IDC_UI_MAP_BROWSE, IDC_UI_MAP_CLEAR, "簡易地図："};
const PictureRow kLogoRow = {IDC_UI_LOGO, IDC_UI_LOGO_BROWSE, IDC_UI_LOGO_CLEAR, "ロゴマーク："};
const PictureRow kPortraitRow = {IDC_UI_PORTRAIT, IDC_UI_PORTRAIT_BROWSE, IDC_UI_PORTRAIT_CLEAR, "似顔絵："};

} // namespace

dlgUserInputPage2::dlgUserInputPage2(QWidget* parent) : dlgUserInputPage(IDD_USERINPUT_PAGE2, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds a multi-line edit across columns 1 to 3, with its notes in column 4. The span matches
    // addPicture with an editSpan of 1, whose edit and two buttons take columns 1, 2 and 3.
    auto addMultiLine = [&](unsigned id, const char* name, const char* example) {
        QLabel* l = label(name, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* edit = new QPlainTextEdit(this);
        identify(edit, id, QString::fromUtf8(name));
        // Without this, Tab would type a tab character into the text instead of moving on.
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
        l->setBuddy(edit);
        auto* notes = new QVBoxLayout;
        notes->addWidget(label(example, this));
        notes->addWidget(label("※複数ある場合は改行してください", this));
        notes->addStretch();
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1, 1, 3);
        grid->addLayout(notes, row, 4);
        ++row;
    };
    // Places the edit at column 1 over editSpan columns and the buttons right after it: a span of
    // 1 puts them in columns 2 and 3, a span of 2 in columns 3 and 4. r is the caller's row
    // counter and is moved on here, so the same code serves both grids.
    auto addPicture = [&](QGridLayout* g, int& r, const PictureRow& p, int editSpan) {
        QLabel* l = label(p.label, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* edit = lineEdit(p.edit, p.label, this);
        // The text is a choice for the wizard, a path or PictureKeptMarker, so it changes through
        // the buttons or SetText and not by typing.
        edit->setReadOnly(true);
        l->setBuddy(edit);
        QPushButton* browse = button("参照…", p.browse, this);
        QPushButton* clear = button("削除", p.clear, this);
        browse->setAccessibleName(QString::fromUtf8(p.label) + browse->text());
        clear->setAccessibleName(QString::fromUtf8(p.label) + clear->text());
        // For the portrait, adding to the group box's grid makes the box the parent of these
        // widgets instead of the page.
        g->addWidget(l, r, 0);
        g->addWidget(edit, r, 1, 1, editSpan);
        g->addWidget(browse, r, 1 + editSpan);
        g->addWidget(clear, r, 2 + editSpan);
        ++r;
        const unsigned id = p.edit;
        connect(browse, &QPushButton::clicked, this, [this, id] { Browse(id); });
        connect(clear, &QPushButton::clicked, edit, &QLineEdit::clear);
    };
    addMultiLine(IDC_UI_LICENSE, "免許/許可番号：", "例) 国土交通大臣 (1) 第1111号");
    addMultiLine(IDC_UI_GROUP, "加盟団体：", "例) 社団法人 桜ヶ丘宅地建物取引業協会");
    addPicture(grid, row, kMapRow, 1);
    addPicture(grid, row, kLogoRow, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* person = new QGroupBox(QStringLiteral("担当者情報"), this);
    person->setAccessibleName(person->title());
    auto* pgrid = new QGridLayout(person);
    QLabel* note = label("チラシのテンプレートに担当者情報を差し込む場合は、下記項目にも記入してください。", person);
    note->setWordWrap(true);
    pgrid->addWidget(note, 0, 0, 1, 5);
    int prow = 1;
    // Leaves prow alone, so that the family name at column 0 and the first name at column 2 share
    // a row; the caller moves on. From column 0 the edit and its example take column 1, from
    // column 2 they take columns 3 and 4, which fills the five columns the note spans.
    auto addName = [&](unsigned id, const char* name, const char* example, int column) {
        QLabel* l = label(name, person);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* edit = lineEdit(id, name, person);
        l->setBuddy(edit);
        auto* cell = new QHBoxLayout;
        cell->addWidget(edit, 1);
        cell->addWidget(label(example, person));
        pgrid->addWidget(l, prow, column);
        pgrid->addLayout(cell, prow, column + 1, 1, column == 0 ? 1 : 2);
    };
    addName(IDC_UI_FAMILY_NAME, "担当者(姓)：", "例) 鈴木", 0);
    addName(IDC_UI_FIRST_NAME, "(名)：", "例) 一郎", 2);
    ++prow;
    addName(IDC_UI_PORTABLE, "携帯番号：", "例) 090-1111-2222", 0);
    ++prow;
    addPicture(pgrid, prow, kPortraitRow, 2);
    pgrid->setColumnStretch(1, 1);
    layout->addWidget(person);
    layout->addStretch();
    AddButtons(layout);
}

// The id selects both the kind of dialog and the edit that receives the path. The portrait starts
// in the 似顔絵 folder of the common data, map and logo in the user's pictures folder. When
// ShowFileDialog answers false, the edit keeps its text.
void dlgUserInputPage2::Browse(unsigned edit)
{
    FileDialogCall call;
    call.owner = window();
    call.open = true;
    call.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    const CString bmp = "ビットマップファイル(*.BMP)"_sj;
    const CString jpeg = "JPEGﾌｧｲﾙ(*.JPG;*.JPEG)"_sj;
    const CString tiff = "TIFFﾌｧｲﾙ(*.TIF;*TIFF)"_sj;
    if (edit == IDC_UI_PORTRAIT) {
        call.title = "似顔絵の画像を選択"_sj;
        call.folder = GetCommonDataFolder() + "似顔絵"_sj;
        call.filters = {{"利用可能な画像ファイル"_sj, "*.bmp;*.jpg;*.jpeg;*.tif;*.tiff;*.gmv"},
                        {bmp, "*.BMP"},
                        {jpeg, "*.JPG;*.JPEG"},
                        {tiff, "*.TIF;*TIFF"},
                        {"似顔絵ﾌｧｲﾙ(*.BMP)"_sj, "*.BMP"}};
    } else {
        call.title = edit == IDC_UI_MAP ? "簡易地図の画像を選択"_sj : "ロゴマークの画像を選択"_sj;
        SHGetFolderPath(CSIDL_MYPICTURES, call.folder);
        call.filters = {{"利用可能な画像ファイル"_sj, "*.bmp;*.jpg;*.jpeg;*.tif;*.tiff;*.dmv"},
                        {bmp, "*.BMP"},
                        {jpeg, "*.JPG;*.JPEG"},
                        {tiff, "*.TIF;*TIFF"},
                        {"DMVﾌｧｲﾙ(*.DMV)"_sj, "*.DMV"}};
    }
    CString chosen;
    if (ShowFileDialog(call, chosen))
        SetText(edit, chosen);
}

dlgUserInputPage4::dlgUserInputPage4(const CString& page, QWidget* parent) : QDialog(parent)
{
    const QString caption = QStringLiteral("自社情報の登録 - 確認");
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_USERINPUT_CONFIRM));
    setProperty("controlId", IDD_USERINPUT_CONFIRM);
    setAccessibleName(caption);
    setWindowTitle(caption);

    // The template's place for the page; the HTML control takes it over.
    auto* place = new QLabel(this);
    // CreateFromStatic gets only an id and the dialog, so the widget carrying that id is set up
    // before the call.
    identify(place, IDC_CONFIRM_BROWSER, caption);
    SetDlgCtrlID(place, int(IDC_CONFIRM_BROWSER));
    m_browser = new CHtmlCtrl;
    m_browser->setContextMenuPolicy(Qt::NoContextMenu);
    m_browser->CreateFromStatic(IDC_CONFIRM_BROWSER, this);
    identify(m_browser, IDC_CONFIRM_BROWSER, caption);
    // The page is written in the program's code page, its pictures beside it.
    m_browser->Navigate(page);

    QPushButton* cancel = button("キャンセル", IDC_PAGE_CANCEL, this);
    QPushButton* correct = button("修正", IDC_PAGE_BACK, this);
    QPushButton* enter = button("登録", IDC_PAGE_NEXT, this);
    enter->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This button accepts the dialog just as 登録 does, so DoModal gives IDOK for both and the
    // caller must ask GetOutcome. Cancel gives IDCANCEL and leaves the outcome at kOpened.
    connect(correct, &QPushButton::clicked, this, [this] {
        m_nOutcome = kCorrect;
        accept();
    });
    connect(enter, &QPushButton::clicked, this, [this] {
        m_nOutcome = kRegister;
        accept();
    });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addSpacing(16);
    row->addWidget(correct);
    row->addWidget(enter);
    auto* layout = new QVBoxLayout(this);
    // From here at the latest the browser is a child of the dialog, which deletes it along with
    // itself.
    layout->addWidget(m_browser, 1);
    layout->addLayout(row);
    resize(680, 560);
}

int dlgUserInputPage4::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
