/*
 * Lets the user choose a file name and a resolution in one Qt save dialog, then checks both before
 * handing them back. The constructor builds the extra group, DoModal() loads m_nMode and m_nDPI
 * into it and shows the dialog, and accept() reads the controls back into those fields and
 * m_strPath. While the user types, CleanDpiText() tidies the field but lets small numbers stand;
 * ClampDpi() applies the full 96..300 range when the value is stepped or accepted. Callers should
 * read the fields only after IDOK, because m_nMode already follows each click.
 */
#include "app/qelSaveImgSelDPI.h"

#include "controls/CCustomEdit.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMinDpi = 96;
constexpr int kMaxDpi = 300;

// Shared by all dialogs of this class; while it is empty, DoModal() runs exec().
qelSaveImgSelDPI::Presenter g_presenter;

// The text without its accelerator mark, as a screen reader says it.
QString Spoken(const QString& text)
{
    QString s = text;
    // Only these three marks are known here, so a radio button with another accelerator letter
    // needs its own entry. simplified() then closes the double space left in the label.
    s.remove(QStringLiteral("(&W)")).remove(QStringLiteral("(&P)")).remove(QStringLiteral("(&D)"));
    return s.simplified();
}

// The extension of a filter's first pattern ("JPG" of "JPEG (*.JPG)"),
// empty for a pattern without one.
QString SuffixOfFilter(const QString& filter)
{
    // \w does not match an asterisk, so "*.*" gives no suffix and the callers keep the one already
    // set.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// The lower limit is not enforced here, since typing 150 passes through "1" and "15". "1a5"
// becomes "15" with index 1, and "350" becomes "300".
QString CleanDpiText(const QString& text, int* firstRemoved)
{
    int first = -1;
    QString digits;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            digits += text[i];
        else if (first < 0)
            first = i;
    }
    if (digits.isEmpty() || digits.toLongLong() < 1)
        digits = QString::number(kMinDpi);
    else if (digits.size() > 9 || digits.toLongLong() > kMaxDpi)
        digits = QString::number(kMaxDpi);
    // When the text changed but no character was rejected, the index falls back to the shorter of
    // the two lengths: "350" gives 3, which puts the caret at the end, and an emptied field gives
    // 0.
    if (firstRemoved)
        *firstRemoved = digits == text ? -1 : (first >= 0 ? first : int(std::min(digits.size(), text.size())));
    return digits;
}

// Reads the leading digits only: "150dpi" gives 150, "1200" gives 300, and text without a leading
// number counts as 0 and gives 96.
int ClampDpi(const QString& text)
{
    const QString head = text.left(16).trimmed();
    int end = 0;
    while (end < head.size() && head[end].isDigit())
        ++end;
    // Nine digits are enough to exceed the maximum and cannot overflow the conversion.
    const long long v = end ? head.left(std::min(end, 9)).toLongLong() : 0;
    return int(std::clamp<long long>(v, kMinDpi, kMaxDpi));
}

// Hands back the previous presenter so that the caller can restore it afterwards.
qelSaveImgSelDPI::Presenter qelSaveImgSelDPI::SetPresenter(Presenter presenter)
{
    Presenter old = std::move(g_presenter);
    g_presenter = std::move(presenter);
    return old;
}

qelSaveImgSelDPI::qelSaveImgSelDPI(QWidget* parent, const CString& title, const CString& folder,
                                   const CString& fileName, const std::vector<std::pair<CString, CString>>& filters,
                                   int filterIndex, const CString& defaultExtension)
    : QFileDialog(parent, ToQString(title), ToQString(folder))
{
    // Our own group goes into the dialog, so it cannot be the system's.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    SetDlgCtrlID(this, int(IDD_SAVEIMG_SELDPI));
    FitFileDialogColumns(*this);
    // The dialog's own labels in the program's language.
    setLabelText(QFileDialog::LookIn, QStringLiteral("保存する場所:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名(&N):"));
    setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    setLabelText(QFileDialog::Accept, QStringLiteral("保存(&S)"));
    setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    QStringList names;
    // Qt expects the patterns in parentheses, separated by blanks: the name "JPEG" with
    // "*.JPG;*.JPEG" becomes "JPEG (*.JPG *.JPEG)". Anything from the first parenthesis in the
    // given name is dropped to avoid a second list.
    for (const auto& [name, pattern] : filters)
        names << ToQString(name).section('(', 0, 0) + " (" + ToQString(pattern).replace(';', ' ') + ")";
    setNameFilters(names);
    // The index counts from 1, so 2 selects names[1]; an index out of range leaves Qt's own
    // selection.
    if (filterIndex >= 1 && filterIndex <= names.size())
        selectNameFilter(names[filterIndex - 1]);
    // accept() sets the suffix again from the selected filter, so this one matters at saving only
    // when that filter names no extension.
    if (!defaultExtension.IsEmpty())
        setDefaultSuffix(ToQString(defaultExtension));
    // A name typed without an extension takes the one of the type chosen.
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
        if (const QString suffix = SuffixOfFilter(filter); !suffix.isEmpty())
            setDefaultSuffix(suffix);
    });
    if (!fileName.IsEmpty())
        selectFile(ToQString(fileName));

    auto* group = new QGroupBox(QStringLiteral("保存サイズ"), this);
    group->setAccessibleName(group->title());
    auto* box = new QVBoxLayout(group);
    m_modes = new QButtonGroup(this);
    const struct {
        const char* text;
        int id;
    } radios[] = {{"解像度小( Web/メール用 )(&W)  ( 96 dpi )", IDC_SELDPI_SMALL},
                  {"解像度大( 印刷加工用 )(&P)  ( 300 dpi )", IDC_SELDPI_LARGE},
                  {"任意(&D)", IDC_SELDPI_CUSTOM}};
    auto* customRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(radios[i].text), group);
        radio->setAccessibleName(Spoken(radio->text()));
        SetDlgCtrlID(radio, radios[i].id);
        // The button's id in the group is the m_nMode value; the IDC_ number set above is
        // separate. The order of the radios array must therefore stay 0, 1, 2.
        m_modes->addButton(radio, i);
        // The third button shares its row with the edit field, the arrows and the range label.
        if (i < 2)
            box->addWidget(radio);
        else
            customRow->addWidget(radio);
    }
    // A click selects the whole value, ready to be typed over.
    m_edit = new CEditSelAlways(group);
    m_edit->setMaxLength(3);
    m_edit->setFixedWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    m_edit->setAccessibleName(QStringLiteral("任意の解像度"));
    SetDlgCtrlID(m_edit, IDC_SELDPI_EDIT);
    customRow->addWidget(m_edit);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    m_up = new QToolButton(group);
    m_down = new QToolButton(group);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(QStringLiteral("解像度を上げる"));
    m_down->setAccessibleName(QStringLiteral("解像度を下げる"));
    m_up->setToolTip(m_up->accessibleName());
    m_down->setToolTip(m_down->accessibleName());
    SetDlgCtrlID(m_up, IDC_SELDPI_UP);
    SetDlgCtrlID(m_down, IDC_SELDPI_DOWN);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        arrows->addWidget(b);
    }
    customRow->addLayout(arrows);
    m_range = new QLabel(QStringLiteral("( 96 dpi ～ 300 dpi )"), group);
    m_range->setAccessibleName(m_range->text());
    SetDlgCtrlID(m_range, IDC_SELDPI_RANGE);
    customRow->addWidget(m_range);
    customRow->addStretch(1);
    box->addLayout(customRow);
    // Qt's own dialog uses a grid, where the group takes a new last row across all columns; any
    // other layout simply gets it appended.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(group, grid->rowCount(), 0, 1, grid->columnCount());
    else if (layout())
        layout()->addWidget(group);

    // idClicked comes from user clicks and not from setChecked(), which is why DoModal() calls
    // OnModeChanged() itself.
    connect(m_modes, &QButtonGroup::idClicked, this, &qelSaveImgSelDPI::OnModeChanged);
    // textEdited is not sent for setText(), so the corrections made by OnDpiEdited() and StepDpi()
    // do not call the handler again.
    connect(m_edit, &QLineEdit::textEdited, this, &qelSaveImgSelDPI::OnDpiEdited);
    connect(m_up, &QToolButton::clicked, this, [this] { StepDpi(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { StepDpi(-1); });
}

int qelSaveImgSelDPI::DoModal()
{
    if (m_nMode < 0 || m_nMode > 2)
        m_nMode = 0;
    m_modes->button(m_nMode)->setChecked(true);
    m_edit->setText(QString::number(m_nDPI));
    OnModeChanged(m_nMode);
    const int result = g_presenter ? g_presenter(*this) : (exec() == QDialog::Accepted ? IDOK : IDCANCEL);
    // An IDOK without a path counts as cancelled, whether it came from exec() or from a presenter.
    if (result != IDOK || m_strPath.IsEmpty())
        return IDCANCEL;
    return IDOK;
}

// The resolution is stored whichever mode is chosen, so m_nMode decides whether m_nDPI applies.
void qelSaveImgSelDPI::accept()
{
    m_nDPI = ClampDpi(m_edit->text());
    m_edit->setText(QString::number(m_nDPI));
    // checkedId() is -1 when no button is checked; that becomes mode 0.
    m_nMode = std::max(0, m_modes->checkedId());
    // This must precede selectedFiles(), which appends the default suffix to a name typed without
    // one.
    if (const QString suffix = SuffixOfFilter(selectedNameFilter()); !suffix.isEmpty())
        setDefaultSuffix(suffix);
    const QStringList files = selectedFiles();
    m_strPath = files.isEmpty() ? CString() : FromQString(files.first());
    QFileDialog::accept();
    // The base class can leave the dialog open, for instance when the user declines to overwrite a
    // file, so the final path is read only once the result is Accepted.
    if (result() == QDialog::Accepted && !selectedFiles().isEmpty())
        m_strPath = FromQString(selectedFiles().first());
}

void qelSaveImgSelDPI::OnModeChanged(int mode)
{
    m_nMode = mode;
    const bool custom = mode == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{m_edit, m_up, m_down, m_range})
        w->setEnabled(custom);
}

void qelSaveImgSelDPI::OnDpiEdited(const QString& text)
{
    int first = -1;
    const QString clean = CleanDpiText(text, &first);
    if (clean == text)
        return;
    m_edit->setText(clean);
    // setText() moves the caret to the end; this returns it to where the first character was
    // removed, kept within the shorter text.
    m_edit->setCursorPosition(std::min(int(clean.size()), std::max(0, first)));
}

void qelSaveImgSelDPI::StepDpi(int delta)
{
    // The typed text is clamped before the step, so "15" stepped up gives 97, and a step down from
    // 96 stays at 96.
    const int v = std::clamp(ClampDpi(m_edit->text()) + delta, kMinDpi, kMaxDpi);
    m_edit->setText(QString::number(v));
}
