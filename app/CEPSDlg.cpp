/*
 * Lets the user settle crop marks and colour against a preview before EPS output. RunEpsDialog
 * copies the values into the public fields, DoModal has InitDialog load the controls from them,
 * and the control signals write changes back to the fields and on to the preview. The fields are
 * what counts at the end, so they must be filled before DoModal; after IDOK the colour and crop
 * marks are copied out of them. Without the EPS device the inputs are disabled and accept does
 * nothing.
 */
#include "app/CEPSDlg.h"

#include "app/qelView.h"
#include "controls/CDialogBMPPreviewCtrl.h"
#include "controls/CDialogHeaderCtrl.h"
#include "output/EpsPrinter.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shared by every CEPSDlg; while it is empty, DoModal falls back to exec().
CEPSDlg::Presenter g_presenter;

// Takes the access key out of a caption for screen readers: "カラー(&C)" becomes "カラー". It removes
// exactly four characters, so the key must be a single letter with its closing bracket. Text
// without "(&" is just trimmed.
QString Spoken(const QString& text)
{
    QString s = text;
    const int mark = s.indexOf(QStringLiteral("(&"));
    if (mark >= 0)
        s.remove(mark, 4);
    return s.trimmed();
}

template <typename W>
W* Item(W* w, int id)
{
    SetDlgCtrlID(w, id);
    return w;
}

} // namespace

// Gives back the previous presenter so that the caller can put it back later; an empty one
// restores exec().
CEPSDlg::Presenter CEPSDlg::SetPresenter(Presenter presenter)
{
    Presenter old = std::move(g_presenter);
    g_presenter = std::move(presenter);
    return old;
}

CEPSDlg::CEPSDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("EPSファイル出力"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_EPS_OUTPUT));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 8);
    m_header = Item(new CDialogHeaderCtrl(this), IDC_EPS_HEADER);
    m_header->setFixedHeight(70);
    m_header->SetTitle(CStringFromUtf8("説明"));
    m_header->setAccessibleName(QStringLiteral("説明"));
    setMinimumWidth(460);
    box->addWidget(m_header);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    auto* left = new QVBoxLayout;
    m_cropMarks = Item(new QCheckBox(QStringLiteral("トンボを付ける(&T)"), this), IDC_EPS_CROPMARKS);
    m_cropMarks->setAccessibleName(Spoken(m_cropMarks->text()));
    left->addWidget(m_cropMarks);
    m_colorGroup = Item(new QGroupBox(QStringLiteral("色"), this), IDC_EPS_COLOR_GROUP);
    m_colorGroup->setAccessibleName(m_colorGroup->title());
    auto* colors = new QVBoxLayout(m_colorGroup);
    m_color = Item(new QRadioButton(QStringLiteral("カラー(&C)"), m_colorGroup), IDC_EPS_COLOR);
    m_mono = Item(new QRadioButton(QStringLiteral("モノクロ(&M)"), m_colorGroup), IDC_EPS_MONO);
    for (QRadioButton* r : {m_color, m_mono}) {
        r->setAccessibleName(Spoken(r->text()));
        colors->addWidget(r);
    }
    left->addWidget(m_colorGroup);
    left->addStretch(1);
    body->addLayout(left);

    auto* right = new QVBoxLayout;
    m_previewLabel = Item(new QLabel(QStringLiteral("プレビュー:"), this), IDC_EPS_PREVIEW_LABEL);
    m_previewLabel->setAccessibleName(QStringLiteral("プレビュー"));
    right->addWidget(m_previewLabel);
    m_preview = Item(new CDialogBMPPreviewCtrl(this), IDC_EPS_PREVIEW);
    m_preview->setAccessibleName(QStringLiteral("プレビュー"));
    // The preview is made at the control's size: fixed before the file comes.
    m_preview->setFixedSize(220, 300);
    right->addWidget(m_preview);
    body->addLayout(right);
    box->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addStretch(1);
    m_ok = Item(new QPushButton(QStringLiteral("出力(&O)"), this), IDOK);
    m_ok->setAccessibleName(QStringLiteral("出力"));
    m_ok->setDefault(true);
    auto* cancel = Item(new QPushButton(QStringLiteral("キャンセル"), this), IDCANCEL);
    cancel->setAccessibleName(cancel->text());
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    box->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &CEPSDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CEPSDlg::reject);
    // toggled also fires when code calls setChecked, so InitDialog has to block it. The radio
    // buttons below use clicked, which setChecked does not emit, so InitDialog can set them
    // without running OnColor.
    connect(m_cropMarks, &QCheckBox::toggled, this, &CEPSDlg::OnCropMarks);
    connect(m_color, &QRadioButton::clicked, this, [this] { OnColor(2); });
    connect(m_mono, &QRadioButton::clicked, this, [this] { OnColor(1); });
}

void CEPSDlg::InitDialog()
{
    // Opened just to learn whether the device is there, and closed at once; the close call also
    // gets the null of a failed open.
    EpsPrinterInfo* probe = OpenEpsPrinter(FALSE, nullptr);
    m_bNoDriver = probe == nullptr;
    CloseEpsPrinter(probe);

    {
        // Without the blocker, OnCropMarks would reach the preview before its colour, paper and
        // file are set. The inner braces end the blocking right after the change.
        const QSignalBlocker quiet(m_cropMarks);
        m_cropMarks->setChecked(m_bCropMarks);
    }
    (m_nColor == 2 ? m_color : m_mono)->setChecked(true);
    // Colour, paper, orientation and crop marks go in ahead of the file, so that they are in place
    // when the preview gets it. With no device or no file name, no file is handed over.
    if (!m_bNoDriver && !m_strPreviewFile.IsEmpty()) {
        m_preview->SetColorMode(m_nColor);
        m_preview->SetPaperKind(int(m_dwPaper));
        m_preview->SetExtraFlag(m_nOrientation);
        m_preview->SetCropMarks(m_bCropMarks);
        m_preview->SetPreviewFile(m_strPreviewFile);
    }
    m_nIcon = m_bNoDriver ? IDI_HAND : IDI_ASTERISK;
    m_header->SetIcon(m_nIcon);
    m_header->SetText(CStringFromUtf8(m_bNoDriver ? kEpsMissingTextUtf8 : kEpsPresentTextUtf8));
    m_header->setAccessibleDescription(QString::fromUtf8(m_bNoDriver ? kEpsMissingTextUtf8 : kEpsPresentTextUtf8));
    // Cancel is left out of the list, so the dialog can still be closed. Disabling the output
    // button does not stop a direct call of accept, which tests m_bNoDriver itself.
    if (m_bNoDriver)
        for (QWidget* w : std::initializer_list<QWidget*>{m_cropMarks, m_colorGroup, m_color, m_mono,
                                                          m_previewLabel, m_ok})
            w->setEnabled(false);
    // A dialog opened in monochrome offers no way to colour; one opened in colour keeps both
    // choices unless a force flag takes one away.
    if (m_nColor == 1)
        m_color->setEnabled(false);
    // Monochrome wins when both flags are set. Because setChecked does not run OnColor, the field
    // and the preview are set by hand here, and the forced value reaches the caller on IDOK. With
    // m_nColor = 1 and m_bForceColor, both buttons end up disabled, colour is checked and m_nColor
    // is 2.
    if (m_bForceMonochrome) {
        m_color->setEnabled(false);
        m_mono->setChecked(true);
        m_nColor = 1;
        m_preview->SetColorMode(1);
    } else if (m_bForceColor) {
        m_mono->setEnabled(false);
        m_color->setChecked(true);
        m_nColor = 2;
        m_preview->SetColorMode(2);
    }
}

// A presenter sees the dialog fully initialised, and its return value is passed on unchanged.
// Under exec(), whatever is not Accepted counts as IDCANCEL.
int CEPSDlg::DoModal()
{
    InitDialog();
    if (g_presenter)
        return g_presenter(*this);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CEPSDlg::accept()
{
    // Nothing to write with: only cancel closes the dialog.
    if (m_bNoDriver)
        return;
    QDialog::accept();
}

void CEPSDlg::OnCropMarks(bool on)
{
    m_bCropMarks = on;
    m_preview->SetCropMarks(m_bCropMarks);
}

// Takes the numbers of m_nColor, 2 for colour and 1 for monochrome, and keeps field and preview in
// step.
void CEPSDlg::OnColor(int color)
{
    m_nColor = color;
    m_preview->SetColorMode(color);
}

int RunEpsDialog(QWidget* parent, EpsDialogValues& values)
{
    CEPSDlg dialog(parent);
    dialog.m_strPreviewFile = values.previewFile;
    dialog.m_nColor = values.color;
    dialog.m_dwPaper = values.paperMask;
    dialog.m_nOrientation = values.orientation;
    dialog.m_nWidthMm = values.widthMm;
    dialog.m_nHeightMm = values.heightMm;
    dialog.m_bCropMarks = values.cropMarks;
    dialog.m_nSeparationMode = values.separationMode;
    dialog.m_nSeparationOutput = values.separationOutput;
    dialog.m_nSeparationInk = values.separationColour1;
    dialog.m_bForceMonochrome = values.forceMonochrome;
    dialog.m_bForceColor = values.forceColor;
    const int answer = dialog.DoModal();
    // On another answer values stays as it came in, although the dialog's own fields may have
    // changed by then.
    if (answer == IDOK) {
        values.color = dialog.m_nColor;
        values.cropMarks = dialog.m_bCropMarks;
    }
    return answer;
}
