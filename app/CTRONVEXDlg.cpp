/*
 * Collects the number, page range and colour of a fax and leaves them in public fields for the
 * caller. DoModal tests for the device, loads the controls from the fields and runs the box. Range
 * and colour are stored at each click, but the number only in accept, so after a cancel the first
 * two may have changed while the number has not. Without a device the controls in m_inputs are
 * greyed and the header band gets a product link.
 */
#include "app/CTRONVEXDlg.h"

#include "controls/CDialogHeaderCtrl.h"
#include "output/FaxPrinter.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One presenter serves every CTRONVEXDlg; DoModal uses exec() while it is empty.
CTRONVEXDlg::Presenter g_presenter;

// Cuts the four characters of an access key, as in "FAX番号(&F)", which becomes "FAX番号"; longer keys
// would not fit this count.
QString Spoken(const QString& text)
{
    QString s = text;
    const int mark = s.indexOf(QStringLiteral("(&"));
    if (mark >= 0)
        s.remove(mark, 4);
    return s.trimmed();
}

QLabel* Label(const char* utf8, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(utf8), parent);
    label->setAccessibleName(Spoken(label->text()));
    return label;
}

} // namespace

// The index counts in the original text but fits the cleaned one too, since everything before it
// was kept. "03 12x4" gives "03124" and index 2. Full-width digits are not in the list and go as
// well.
QString CleanFaxNumber(const QString& text, int* firstRemoved)
{
    static const QString kept = QStringLiteral("0123456789,-*#.");
    QString out;
    int first = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (kept.contains(text[i]))
            out += text[i];
        else if (first < 0)
            first = i;
    }
    // The caller may pass null when the position does not matter.
    if (firstRemoved)
        *firstRemoved = first;
    return out;
}

// The old presenter is moved out before the new one goes in, so the caller can restore it.
CTRONVEXDlg::Presenter CTRONVEXDlg::SetPresenter(Presenter presenter)
{
    Presenter old = std::move(g_presenter);
    g_presenter = std::move(presenter);
    return old;
}

CTRONVEXDlg::CTRONVEXDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("FAX送信 ( TRONVEXで送る )"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 8);
    m_header = new CDialogHeaderCtrl(this);
    m_header->setFixedHeight(84);
    setMinimumWidth(440);
    m_header->SetIcon(IDI_INFORMATION);
    m_header->SetTitle(CStringFromUtf8("説明"));
    box->addWidget(m_header);

    auto* body = new QGridLayout;
    body->setContentsMargins(12, 4, 12, 0);
    auto* numberLabel = Label("FAX番号(&F)", this);
    m_number = new QLineEdit(this);
    m_number->setMaxLength(64);
    m_number->setAccessibleName(QStringLiteral("FAX番号"));
    SetDlgCtrlID(m_number, IDC_FAX_NUMBER);
    // The buddy makes Alt+F on the label move the focus to the number field.
    numberLabel->setBuddy(m_number);
    body->addWidget(numberLabel, 0, 0);
    body->addWidget(m_number, 0, 1);
    body->addWidget(Label("( 例: 03-1234-5678 )", this), 1, 1);
    body->addWidget(Label("※この後、 TRONVEX で指定することもできます。", this), 2, 0, 1, 2);

    auto* rangeBox = new QGroupBox(QStringLiteral("送信範囲"), this);
    rangeBox->setAccessibleName(rangeBox->title());
    auto* rangeLayout = new QVBoxLayout(rangeBox);
    m_range = new QButtonGroup(this);
    auto* colorBox = new QGroupBox(QStringLiteral("色"), this);
    colorBox->setAccessibleName(colorBox->title());
    auto* colorLayout = new QVBoxLayout(colorBox);
    m_color = new QButtonGroup(this);
    // The value column doubles as the button's id in its group and as the content of m_nRange or
    // m_nColor. That lets a click store the id as it is, and DoModal find the button with
    // button(value).
    const struct {
        const char* text;
        int id;
        QButtonGroup* group;
        int value;
        QVBoxLayout* layout;
        QGroupBox* box;
    } radios[] = {
        {"表示ページ(&R)", IDC_FAX_RANGE_SHOWN, m_range, 0, rangeLayout, rangeBox},
        {"すべてのページ(&A)", IDC_FAX_RANGE_ALL, m_range, 1, rangeLayout, rangeBox},
        {"モノクロ(&M)", IDC_FAX_MONO, m_color, 1, colorLayout, colorBox},
        {"カラー(&C)", IDC_FAX_COLOR, m_color, 2, colorLayout, colorBox},
    };
    for (const auto& r : radios) {
        auto* radio = new QRadioButton(QString::fromUtf8(r.text), r.box);
        radio->setAccessibleName(Spoken(radio->text()));
        SetDlgCtrlID(radio, r.id);
        r.group->addButton(radio, r.value);
        r.layout->addWidget(radio);
    }
    rangeLayout->addWidget(Label("※相手ファクシミリの性能にあわせて A4, B4, A3 の", rangeBox));
    rangeLayout->addWidget(Label("　いずれかで送信されます。", rangeBox));
    colorLayout->addWidget(Label("※相手ファクシミリにカラー受信機能があれば、", colorBox));
    colorLayout->addWidget(Label("　すべて A4 で カラー送信 されます。", colorBox));
    body->addWidget(rangeBox, 3, 0, 1, 2);
    body->addWidget(colorBox, 4, 0, 1, 2);
    box->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addStretch(1);
    m_send = new QPushButton(QStringLiteral("FAX送信(&S)"), this);
    m_send->setAccessibleName(QStringLiteral("FAX送信"));
    m_send->setDefault(true);
    SetDlgCtrlID(m_send, IDOK);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setAccessibleName(cancel->text());
    SetDlgCtrlID(cancel, IDCANCEL);
    buttons->addWidget(m_send);
    buttons->addWidget(cancel);
    box->addLayout(buttons);
    connect(m_send, &QPushButton::clicked, this, &CTRONVEXDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CTRONVEXDlg::reject);
    // textEdited fires for the user's input but not for setText, so OnNumberEdited can rewrite the
    // text without being called again.
    connect(m_number, &QLineEdit::textEdited, this, &CTRONVEXDlg::OnNumberEdited);
    connect(m_range, &QButtonGroup::idClicked, this, [this](int id) { m_nRange = id; });
    connect(m_color, &QButtonGroup::idClicked, this, [this](int id) { m_nColor = id; });
    // A disabled group box disables its children, so the radio buttons need no entries of their
    // own. Cancel stays out so that the dialog can be closed.
    m_inputs = {numberLabel, m_number, rangeBox, colorBox, m_send};
}

int CTRONVEXDlg::DoModal()
{
    DWORD generation = 0;
    // The device is opened just for this test and closed again below. Its generation goes into
    // m_nDriverIndex only on success; otherwise the field keeps its value.
    FaxPrinterInfo* fax = OpenFaxPrinter(nullptr, &generation);
    m_bNoDriver = fax == nullptr;
    if (fax)
        m_nDriverIndex = int(generation);
    CloseFaxPrinter(fax);
    m_number->setText(ToQString(m_strNumber));
    // A range other than 1 selects the shown page, and a colour other than 2 monochrome. An
    // unexpected number thus never asks the group for a button it lacks, which would give null.
    m_range->button(m_nRange == 1 ? 1 : 0)->setChecked(true);
    m_color->button(m_nColor == 2 ? 2 : 1)->setChecked(true);
    if (m_bNoDriver) {
        m_header->SetText(CStringFromUtf8("パソコン上で動くＦＡＸで通信コスト＆紙を節約！"));
        // The link takes its place from the band's laid-out size.
        layout()->activate();
        // The first activate works out the layout with the new text, the resize grows the box to
        // what it needs but not below its minimum, and the second activate gives the band its
        // final size.
        resize(sizeHint().expandedTo(minimumSize()));
        layout()->activate();
        m_header->SetLink(this, CStringFromUtf8("「ＴＲＯＮＶＥＸ」製品ページを見る"), CString(),
                          CString(kTronvexProductUrl));
        for (QWidget* w : m_inputs)
            w->setEnabled(false);
    } else {
        m_header->SetText(CStringFromUtf8("チラシをＦＡＸ送信します。"));
        // Sending all pages can be chosen only when there is more than one.
        m_range->button(1)->setEnabled(m_nPageCount > 1);
    }
    if (g_presenter)
        return g_presenter(*this);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CTRONVEXDlg::accept()
{
    // Guards calls that do not come through the greyed send button.
    if (m_bNoDriver)
        return;
    // The cut matches the edit field's maximum length and keeps the limit of 64 that m_strNumber
    // promises.
    m_strNumber = FromQString(m_number->text().left(64));
    QDialog::accept();
}

// Text that is already fine returns early, because setText would clear the undo history and move
// the cursor to the end. Otherwise the cursor goes where the first character was taken out: an "a"
// typed into "03|12" gives "03a12", then "0312" with the cursor at 2, still behind "03".
void CTRONVEXDlg::OnNumberEdited(const QString& text)
{
    int first = -1;
    const QString clean = CleanFaxNumber(text, &first);
    if (first < 0)
        return;
    m_number->setText(clean);
    m_number->setCursorPosition(first);
}
