/*
 * Runs the modal editor for a title banner: it fills its controls from a style record, lets the
 * user change that record and shows each choice in twelve sample banners. The handlers write into
 * m_param at once and call BuildSamples, which draws all samples again from a copy of it. Bold and
 * italic live in m_nStyleBits and are turned back into m_param.style; the text, the chosen shape
 * and the lock are taken over only in accept. The style must be set before the dialog is first
 * shown, because the first show event fills the controls. RunBannerDialog wraps the sequence and
 * hands the record back only after OK.
 */
#include "app/qelBannerDialog.h"

#include "controls/CFontCombo.h"
#include "controls/CPushedButton.h"
#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPropertyDataServices.h"
#include "drawing/view/kvoInput.h"
#include "drawing/view/kvoSelectTool.h"
#include "library/qelObjectPreviewView.h"
#include "platform/gdi/FontSubstitution.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/textdraw/TextDrawParams.h"
#include "platform/ui/ControlId.h"
#include "platform/textdraw/StyleBits.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "resources/view/ViewIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace {

constexpr int kMaxTextChars = 100;
constexpr int kSampleCount = 12;
constexpr DWORD kSampleFlags = 0x311;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kSampleBackground = 0xC0C0C0;

// A token whose company value is empty is shown by its name: "%%名前%%" as "(名前)".
CString NameInParentheses(const CString& stored)
{
    // Each pass removes one pair of percent signs, so the loop ends once no pair is left; a single
    // percent sign stays in the name.
    std::string name = stored.GetString();
    for (size_t at; (at = name.find("%%")) != std::string::npos;)
        name.erase(at, 2);
    return CString("(" + name + ")");
}

// Used on both sides of the comparison in accept, so that blanks at the ends never make an
// unchanged text look edited.
QString Trimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace

int qelColorNotifyBanner::Notify(UINT code, intptr_t, UINT ctrlId)
{
    // Only the choosing of a colour is acted on. The value is not needed, since OnColorChosen
    // reads the colour from the picker that the control id names.
    if (code == KVO_NOTIFY_COLOR_CHOOSE)
        m_pDialog->OnColorChosen(ctrlId);
    return 0;
}

qelBannerDialog::qelBannerDialog(QWidget* parent) : QDialog(parent)
{
    // The starting style is that of the factory's banner prototype. If there is no factory, no
    // prototype of that class or no painter, m_param keeps its default values.
    if (kvoObjectFactory* factory = kvoObjectFactory::GetInstance())
        if (auto* prototype = dynamic_cast<kvo2DBanner*>(factory->FindPrototype(KVO_KIND_BANNER)))
            if (kvo2DBannerDraw* painter = prototype->GetBannerDraw())
                m_param = *painter->GetStyle();
    // SyncPointers follows every copy of a style record and every change of its ownText or ownFace
    // in this dialog; keep that pairing when adding code that touches either.
    m_param.SyncPointers();

    setWindowTitle("タイトルの文字・形状編集");
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_BANNER));

    m_pEdit = NamedItem(new QLineEdit(this), IDC_BANNER_TEXT, "タイトルの文字");
    m_pEdit->setMaxLength(kMaxTextChars);
    m_pVertical = NamedItem(new QPushButton(QString::fromUtf8("縦書"), this), IDC_BANNER_VERTICAL, "縦書");
    m_pHorizontal = NamedItem(new QPushButton(QString::fromUtf8("横書"), this), IDC_BANNER_HORIZONTAL, "横書");
    for (QPushButton* b : {m_pVertical, m_pHorizontal}) {
        b->setCheckable(true);
        // In a QDialog, Enter presses an auto-default button that has the focus; with this off,
        // Enter does not switch the writing direction.
        b->setAutoDefault(false);
    }
    m_pFace = NamedItem(new CFontCombo(this), IDC_BANNER_FACE, "フォント");
    m_pBold = NamedItem(new CPushedButton(this), IDC_BANNER_BOLD, "太字");
    m_pBold->SetWindowText("太字"_sj);
    m_pItalic = NamedItem(new CPushedButton(this), IDC_BANNER_ITALIC, "斜体");
    m_pItalic->SetWindowText("斜体"_sj);
    for (CPushedButton* b : {m_pBold, m_pItalic})
        b->setFixedSize(40, 24);
    m_pShadow = NamedItem(new QCheckBox(QString::fromUtf8("影あり"), this), IDC_BANNER_SHADOW, "影あり");

    // Each entry points at the member that receives its picker, so one loop can create and store
    // all three, and a later loop can place them in the same order beside their labels.
    struct Picker {
        kvoColorPicker** well;
        int id;
        const char* label;
    };
    const Picker pickers[] = {{&m_pTextColor, IDC_BANNER_TEXT_COLOR, "文字色"},
                              {&m_pFillColor, IDC_BANNER_FILL_COLOR, "枠塗りつぶし色"},
                              {&m_pLineColor, IDC_BANNER_LINE_COLOR, "枠線色"}};
    for (const Picker& p : pickers) {
        *p.well = new kvoColorPicker(this);
        (*p.well)->Create(0, RECT{0, 0, 60, 22}, this, UINT(p.id));
        NamedItem(*p.well, p.id, p.label);
    }
    m_pLock = NamedItem(new QCheckBox(QString::fromUtf8("位置ロック"), this), IDC_BANNER_LOCK, "位置ロック");

    m_pSamples = NamedItem(new qelObjectPreviewView(this), IDC_BANNER_SAMPLES, "タイトルの形状");
    m_pSamples->setFixedSize(480, 220);
    m_pSamples->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The frame "プレビュー" whose rectangle the samples take, lying on it.
    auto* preview = new QGroupBox(QString::fromUtf8("プレビュー"), this);
    preview->setAccessibleName(preview->title());
    SetDlgCtrlID(preview, IDC_BANNER_PREVIEW);
    // Leaves room around the samples for the frame and its title: 480 + 16 = 496 wide and 220 + 48
    // = 268 high.
    preview->setMinimumSize(m_pSamples->width() + 16, m_pSamples->height() + 48);
    // The frame was created after the samples and so would lie above them among the siblings;
    // raising the samples keeps them visible and clickable.
    m_pSamples->raise();

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(NamedLabel("タイトルの文字", this), row++, 0, 1, 2);
    grid->addWidget(m_pEdit, row++, 0, 1, 2);
    auto* style = new QHBoxLayout;
    style->addWidget(m_pVertical);
    style->addWidget(m_pHorizontal);
    style->addSpacing(12);
    style->addWidget(NamedLabel("フォント", this));
    style->addWidget(m_pFace, 1);
    grid->addLayout(style, row++, 0, 1, 2);
    auto* looks = new QHBoxLayout;
    looks->addWidget(NamedLabel("スタイル", this));
    looks->addWidget(m_pBold);
    looks->addWidget(m_pItalic);
    looks->addWidget(m_pShadow);
    looks->addSpacing(12);
    for (const Picker& p : pickers) {
        looks->addWidget(NamedLabel(p.label, this));
        looks->addWidget(*p.well);
    }
    looks->addStretch();
    grid->addLayout(looks, row++, 0, 1, 2);
    auto* note = NamedLabel("※漢字やひらがな、カタカナに欧文fontを設定すると、日本語部分が正しく表示されない場合があります。\n"
                       "欧文fontを使用する場合、半角英数のみ記入してください。",
                       this);
    note->setWordWrap(true);
    grid->addWidget(note, row++, 0, 1, 2);
    grid->addWidget(NamedLabel("タイトルの形状", this), row++, 0, 1, 2);
    // The frame and the samples share one grid cell, which is why the row is advanced only after
    // the second of them.
    grid->addWidget(preview, row, 0, 1, 2);
    grid->addWidget(m_pSamples, row++, 0, 1, 2, Qt::AlignCenter);

    grid->addWidget(m_pLock, row, 0);
    grid->addLayout(AddOkCancelButtons(this), row++, 1);

    // The click flips the bit, and the button's look is then set from the bits, so the bits alone
    // decide what is pushed. BuildSamples carries them into m_param.style.
    connect(m_pBold, &CPushedButton::clicked, this, [this] {
        m_nStyleBits ^= textdraw::kBoldBit;
        ShowStyleButtons();
        BuildSamples();
    });
    connect(m_pItalic, &CPushedButton::clicked, this, [this] {
        m_nStyleBits ^= textdraw::kItalicBit;
        ShowStyleButtons();
        BuildSamples();
    });
    // A checkable button toggles itself on a click, so pressing the direction already in force
    // would release it. ShowDirection sets both buttons from m_param again, which leaves exactly
    // one of them down.
    connect(m_pHorizontal, &QPushButton::clicked, this, [this] {
        m_param.horizontal = 1;
        BuildSamples();
        ShowDirection();
    });
    connect(m_pVertical, &QPushButton::clicked, this, [this] {
        m_param.horizontal = 0;
        BuildSamples();
        ShowDirection();
    });
    // Qt sends activated only for a choice made by the user, so selecting the stored face in
    // OnInitDialog does not come through here.
    connect(m_pFace, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        m_param.ownFace = FromQString(m_pFace->itemText(index));
        m_param.SyncPointers();
        BuildSamples();
    });
    // Like activated, clicked is not sent by setChecked, so filling the box at opening causes no
    // rebuild.
    connect(m_pShadow, &QCheckBox::clicked, this, [this](bool on) {
        m_param.shadow = on ? 1 : 0;
        BuildSamples();
    });
    connect(m_pSamples, &qelObjectPreviewView::sampleDoubleClicked, this, &qelBannerDialog::OnSampleDoubleClicked);
}

qelBannerDialog::~qelBannerDialog() = default;

// Passes the painter's record on to SetBannerParam, so both ways of setting the style end in the
// same copy.
void qelBannerDialog::SetBannerDraw(const kvo2DBannerDraw& style)
{
    SetBannerParam(*style.GetStyle());
}

// Replaces the prototype's style taken in the constructor. It only stores the record; the controls
// are filled from it when the dialog is first shown.
void qelBannerDialog::SetBannerParam(const kvoBannerParam& style)
{
    m_param = style;
    m_param.SyncPointers();
}

int qelBannerDialog::DoModal()
{
    // Every way of leaving other than acceptance, such as Escape or closing the window, counts as
    // IDCANCEL.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void qelBannerDialog::showEvent(QShowEvent* event)
{
    // Filling waits for the first show because the setters run after the constructor. The flag
    // keeps a later show, after hiding for instance, from overwriting what the user has entered.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void qelBannerDialog::OnInitDialog()
{
    m_pTextColor->SetListener(&m_notify);
    m_pFillColor->SetListener(&m_notify);
    m_pLineColor->SetListener(&m_notify);
    m_pTextColor->SetColor(m_param.textColor);
    m_pFillColor->SetColor(m_param.GetBrushColor());
    m_pLineColor->SetColor(m_param.GetPenColor());

    // m_strStored keeps the text as the record holds it, while m_strShown is what the box
    // displays. accept needs both to tell an untouched placeholder from an edited one.
    m_strStored = m_param.ownText;
    m_strShown = m_strStored;
    m_bPlaceholder = FALSE;
    // Ctrl held shows the raw token, so that it can be edited itself.
    if (!IsKeyDownNow(VK_CONTROL)) {
        // A text that resolves to itself is ordinary text and leaves m_bPlaceholder FALSE. With
        // Ctrl held this step is skipped, so accept stores whatever the box then contains, token
        // or not.
        const CString resolved = GetPropertyDataServices()->ResolveUserInfoPlaceholder(m_strStored);
        if (resolved != m_strStored) {
            m_bPlaceholder = TRUE;
            m_strShown = resolved.IsEmpty() ? NameInParentheses(m_strStored) : resolved;
        }
    }
    m_pEdit->setText(ToQString(m_strShown));
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    m_pShadow->setChecked(m_param.shadow != 0);

    // Must come before BuildSamples, which writes m_param.style from these bits and would
    // otherwise replace the record's style with that of the initial 0.
    m_nStyleBits = textdraw::BitsFromStyle(m_param.style);
    ShowStyleButtons();

    m_pFace->AttachFontList(nullptr);
    m_pFace->FillList();
    m_pFace->SelectFontName(m_param.ownFace);

    LayoutSamples();
    BuildSamples();
    ShowDirection();
    m_pLock->setChecked(m_bPositionLock);
}

// Splits the view into a grid that holds all twelve samples: 4 by 3 for horizontal writing, 6 by 2
// for vertical, where the samples are tall. The space left over becomes the gaps. With a scroll
// bar 16 wide, w is 462 and h is 202; horizontal samples are then 103 by 60 with gaps of 10 and 5,
// vertical ones 61 by 90 with gaps of 16 and 7.
void qelBannerDialog::LayoutSamples()
{
    const int scroll = m_pSamples->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pSamples);
    const int w = m_pSamples->width() - 2 - scroll;
    const int h = m_pSamples->height() - 2 - scroll;
    m_nSampleWidth = m_nSampleHeight = 0;
    if (m_param.horizontal) {
        m_nSampleWidth = int(w / 4 * 0.9);
        m_nSampleHeight = int(h / 3 * 0.9);
        m_pSamples->SetSampleSize(m_nSampleWidth, m_nSampleHeight, (w - 4 * m_nSampleWidth) / 5,
                                  (h - 3 * m_nSampleHeight) / 4);
    } else {
        m_nSampleWidth = int(w / 6 * 0.8);
        m_nSampleHeight = int(h / 2 * 0.9);
        m_pSamples->SetSampleSize(m_nSampleWidth, m_nSampleHeight, (w - 6 * m_nSampleWidth) / 6,
                                  (h - 2 * m_nSampleHeight) / 3);
    }
    // As BuildSamples lays out first, each rebuild also scrolls the view back to the top.
    m_pSamples->verticalScrollBar()->setValue(0);
}

// Rebuilds all samples from the current choices. The layout is computed anew each time, because a
// change of writing direction alters the sample size that the frame below depends on.
void qelBannerDialog::BuildSamples()
{
    m_pSamples->show();
    LayoutSamples();
    m_param.style = textdraw::StyleFromBits(m_nStyleBits);

    kvoBannerParam sample = m_param;
    // White letters on no fill would vanish on the white samples.
    if (sample.textColor == kWhite && sample.GetBrushColor() == 0) {
        sample.SetBrushStyle(BS_SOLID);
        sample.SetBrushColor(kSampleBackground);
    }
    // The face as the text library draws it: a Windows face stands for the
    // installed one it is drawn with.
    const QString family = SubstituteFaceName(ToQString(m_param.ownFace));
    // A face without Japanese writing could not draw the Japanese sample word, so such a face is
    // shown with an English one.
    const bool japanese = QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
    sample.ownText = japanese ? "タイトル"_sj : CString("Title");
    sample.SyncPointers();

    // The old samples must go first, or each change would add twelve more behind them.
    m_pSamples->RemoveAll();
    // Ten times the sample size in both directions, so the proportions stay the same: a 103 by 60
    // sample gets a 1030 by 600 frame.
    const RECT frame{0, 0, 10 * m_nSampleWidth, 10 * m_nSampleHeight};
    // Shapes count from 1 and the view's entries from 0, so shape 5 is entry 4. The samples must
    // be added in shape order for this to hold, since accept turns the selected index back into a
    // shape by adding 1.
    for (int shape = 1; shape <= kSampleCount; ++shape) {
        sample.shape = shape;
        m_pSamples->AddObject(new kvo2DBanner(&frame, nullptr, &sample, kSampleFlags), CString());
    }
    m_pSamples->SetSelected(m_param.shape - 1);
    m_pSamples->viewport()->update();
}

void qelBannerDialog::ShowStyleButtons()
{
    m_pBold->SetPushed((m_nStyleBits & textdraw::kBoldBit) != 0);
    m_pItalic->SetPushed((m_nStyleBits & textdraw::kItalicBit) != 0);
}

void qelBannerDialog::ShowDirection()
{
    m_pHorizontal->setChecked(m_param.horizontal != 0);
    m_pVertical->setChecked(m_param.horizontal == 0);
}

void qelBannerDialog::OnColorChosen(UINT ctrlId)
{
    // The picker shows its new colour already; only the record and the samples have to follow. An
    // unknown id changes nothing and skips the rebuild.
    switch (int(ctrlId)) {
    case IDC_BANNER_TEXT_COLOR: m_param.textColor = m_pTextColor->GetColor(); break;
    case IDC_BANNER_FILL_COLOR: m_param.SetBrushColor(m_pFillColor->GetColor()); break;
    case IDC_BANNER_LINE_COLOR: m_param.SetPenColor(m_pLineColor->GetColor()); break;
    default: return;
    }
    BuildSamples();
}

void qelBannerDialog::OnSampleDoubleClicked(int index)
{
    // A double click on the selected sample works like OK, with the same check of the text. The
    // test for a negative index keeps a click on no sample from matching an empty selection.
    if (index >= 0 && index == m_pSamples->GetSelected())
        accept();
}

void qelBannerDialog::accept()
{
    // Text made only of blanks counts as empty: the dialog stays open with the box cleared, and
    // the return comes before the text, shape or lock is stored.
    const QString typed = Trimmed(m_pEdit->text());
    if (typed.isEmpty()) {
        MessageBoxCall call;
        call.owner = this;
        call.text = "タイトルの文字を入力してください"_sj;
        call.caption = AfxGetAppTitle();
        call.type = MB_OK | MB_ICONEXCLAMATION;
        ShowMessageBox(call);
        m_pEdit->clear();
        m_pEdit->setFocus();
        return;
    }
    CString text = FromQString(typed);
    // An unchanged placeholder stays a placeholder, also one shown by its
    // name in parentheses: the comparison is with what the box showed.
    if (m_bPlaceholder && typed == Trimmed(ToQString(m_strShown)))
        text = m_strStored;
    // For example, a stored "%%名前%%" left as displayed goes back as "%%名前%%", while any other
    // wording replaces the token for good.
    m_param.ownText = text;
    m_param.SyncPointers();
    // With no sample selected the record keeps the shape it had.
    const int selected = m_pSamples->GetSelected();
    if (selected >= 0)
        m_param.shape = selected + 1;
    m_param.style = textdraw::StyleFromBits(m_nStyleBits);
    m_bPositionLock = m_pLock->isChecked();
    QDialog::accept();
}

// The dialog edits its own copy, so leaving here with IDCANCEL discards every live change. Its
// parent is the active window rather than the CWnd passed in.
int RunBannerDialog(CWnd*, kvoBannerParam* style, BOOL* positionLock)
{
    if (!style)
        return IDCANCEL;
    qelBannerDialog dialog(QApplication::activeWindow());
    dialog.SetBannerParam(*style);
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    *style = dialog.m_param;
    style->SyncPointers();
    if (positionLock)
        *positionLock = dialog.m_bPositionLock;
    return IDOK;
}
