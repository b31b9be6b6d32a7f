/*
 * Runs the picture editing step that changes brightness and tint, with the source and the
 * corrected result side by side. OnInitDialog loads m_strSourceFile into m_corrector, hands its
 * two bitmaps to the panes and builds the controls. A colour or slider change then sets the value
 * in the corrector, calls ApplyCorrection, repaints and marks the picture as modified. The dialog
 * ends through OnPaste, which saves the result, or through OnBack or OnCancel, which both end it
 * with IDCANCEL.
 */
#include "output/CdlgEditImage.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/PictureEditIds.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// Ties a radio button to the colour patch painted beside it. The table drives the building of the
// buttons, the painting and the hit test, and its order is their order from left to right.
struct Swatch {
    int radio;
    int swatch;
    QColor colour;
    const char* name;
};
const Swatch kSwatches[3] = {{IDC_EI_BLUE, IDC_EI_BLUE_SWATCH, QColor(0, 0, 255), "青"},
                             {IDC_EI_GREY, IDC_EI_GREY_SWATCH, QColor(0, 0, 0), "黒"},
                             {IDC_EI_RED, IDC_EI_RED_SWATCH, QColor(255, 0, 0), "赤"}};

// The template's place, widened where the installed face draws a label wider.
void Place(QWidget* w, const QString& text, int x, int y, int width, int height, int padding)
{
    const int need = w->fontMetrics().horizontalAdvance(text) + padding;
    w->setGeometry(x, y, std::max(width, need), height);
}

} // namespace

// --- one picture ---

CdlgImage::CdlgImage(QWidget* parent) : QFrame(parent)
{
    SetDlgCtrlID(this, int(IDD_EDIT_IMAGE_PANE));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
}

// Keeps the pointer without owning it, so the bitmap must outlive its use by the pane. A null
// leaves the previous picture in place.
void CdlgImage::SetBitmap(CBitmap* bitmap)
{
    if (bitmap)
        m_pBitmap = bitmap;
}

// Fits a bw x bh picture into a cw x ch area, centred and in proportion. The side with the larger
// picture-to-area ratio fills the area: 400 x 200 in 350 x 295 is limited by width, so h is 175
// and the rectangle runs from y 60 to 234. An empty area or picture gives a null rectangle.
QRect CdlgImage::FitRect(int cw, int ch, int bw, int bh)
{
    if (cw <= 0 || ch <= 0 || bw <= 0 || bh <= 0)
        return QRect();
    if (double(bh) / ch < double(bw) / cw) {
        // The product is formed in 64 bits, as a large picture could overflow an int before the
        // division.
        const int h = int(int64_t(cw) * bh / bw);
        return QRect(QPoint(0, ch / 2 - h / 2), QPoint(cw, ch / 2 + h / 2));
    }
    const int w = int(int64_t(ch) * bw / bh);
    return QRect(QPoint(cw / 2 - w / 2, 0), QPoint(cw / 2 + w / 2, ch));
}

void CdlgImage::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const BitmapData* data = m_pBitmap ? m_pBitmap->Bitmap() : nullptr;
    if (!data || data->image.isNull())
        return;
    const QRect client = contentsRect();
    QRect r = FitRect(client.width(), client.height(), data->image.width(), data->image.height());
    // QRect's corner points are inclusive; the stretch covers right and bottom exclusive.
    const QRectF target(client.left() + r.left(), client.top() + r.top(), r.right() + 1 - r.left(),
                        r.bottom() + 1 - r.top());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, data->image);
}

// --- the stage ---

CdlgEditImage::CdlgEditImage(QWidget* parent) : CPictureEditModal(parent)
{
    SetDlgCtrlID(this, int(IDD_EDIT_IMAGE));
    setWindowTitle(QStringLiteral("画像編集（色調補正）"));
    setAccessibleName(windowTitle());
    SwallowDialogKeys(this);
}

// OnColour keeps at most one flag set, so the order of these tests does not affect the result.
int CdlgEditImage::GetTint() const
{
    if (m_bRed)
        return CPictureCorrector::kRedTint;
    if (m_bGrey)
        return CPictureCorrector::kGreyTint;
    if (m_bBlue)
        return CPictureCorrector::kBlueTint;
    return CPictureCorrector::kNoTint;
}

bool CdlgEditImage::OnInitDialog()
{
    const QFont font = PaneFont();
    setFont(font);
    // The panes and the slider are made only when still null, so a call after a failed load reuses
    // them instead of stacking new ones.
    if (!m_pSource) {
        m_pSource = new CdlgImage(this);
        SetDlgCtrlID(m_pSource, IDC_EI_SOURCE_PANE);
        m_pSource->setAccessibleName(QStringLiteral("元画像"));
        m_pSource->setGeometry(17, 30, 350, 295);
    }
    if (!m_pResult) {
        m_pResult = new CdlgImage(this);
        SetDlgCtrlID(m_pResult, IDC_EI_RESULT_PANE);
        m_pResult->setAccessibleName(QStringLiteral("加工後"));
        m_pResult->setGeometry(380, 30, 350, 295);
    }
    if (!m_pSlider) {
        m_pSlider = new QSlider(Qt::Horizontal, this);
        SetDlgCtrlID(m_pSlider, IDC_EI_BRIGHTNESS);
        m_pSlider->setAccessibleName(QStringLiteral("明るさ補正"));
        m_pSlider->setGeometry(125, 345, 160, 30);
        m_pSlider->setRange(0, 4);
        m_pSlider->setTickInterval(1);
        m_pSlider->setTickPosition(QSlider::TicksBelow);
        m_pSlider->setPageStep(1);
        // Position 2 is the neutral middle. It is set before the signal is connected; otherwise
        // OnBrightness would run the corrector before a picture is loaded.
        m_pSlider->setValue(2);
        connect(m_pSlider, &QSlider::valueChanged, this, [this](int pos) { OnBrightness(pos); });
    }
    // The corrector needs its picture before the panes can show its bitmaps. On failure the
    // remaining controls are not built.
    if (!m_corrector.LoadPicture(m_strSourceFile))
        return false;
    m_corrector.ResizeForUse(0);
    m_pSource->SetBitmap(&m_corrector.GetSourceBitmap());
    m_corrector.ApplyCorrection();
    m_pResult->SetBitmap(&m_corrector.GetPreviewBitmap());

    setFixedSize(750, 480);
    auto* group = new QGroupBox(this);
    SetDlgCtrlID(group, IDC_EI_GROUP);
    group->setGeometry(30, 330, 690, 70);
    // The group box is created after the panes and the slider and would lie on top of them;
    // lowering it keeps them visible and clickable.
    group->lower();
    auto label = [this](int id, const char* text, int x, int y) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        SetDlgCtrlID(l, id);
        l->setAccessibleName(l->text());
        l->adjustSize();
        l->move(x, y);
        return l;
    };
    label(IDC_EI_BRIGHTNESS_LABEL, "明るさ補正", 55, 360);
    label(IDC_EI_COLOUR_LABEL, "単色に変更", 350, 360);
    label(IDC_EI_MINUS2, "-2", 134, 375);
    label(IDC_EI_MINUS1, "-1", 167, 375);
    label(IDC_EI_ZERO, "0", 203, 375);
    label(IDC_EI_PLUS1, "+1", 232, 375);
    label(IDC_EI_PLUS2, "+2", 264, 375);
    label(IDC_EI_SOURCE_LABEL, "元画像", 21, 10);
    label(IDC_EI_RESULT_LABEL, "加工後", 385, 10);
    // The labels were created later and so lie above the slider; raising it keeps a wide label
    // from covering its edge.
    m_pSlider->raise();

    auto* none = new QRadioButton(QStringLiteral("なし"), this);
    SetDlgCtrlID(none, IDC_EI_NONE);
    none->setAccessibleName(none->text());
    none->adjustSize();
    none->move(430, 358);
    // The clicked signal, unlike toggled, is not sent by setChecked, so checking this button
    // further down does not call OnColour.
    connect(none, &QRadioButton::clicked, this, [this] { OnColour(IDC_EI_NONE); });
    int x = 500;
    for (const Swatch& s : kSwatches) {
        auto* r = new QRadioButton(this);
        SetDlgCtrlID(r, s.radio);
        r->setAccessibleName(QString::fromUtf8(s.name));
        r->setGeometry(x, 358, 18, 18);
        const int id = s.radio;
        connect(r, &QRadioButton::clicked, this, [this, id] { OnColour(id); });
        x += 70;
    }

    auto button = [this](int id, const char* text, int x, int y, int w, int h) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        SetDlgCtrlID(b, id);
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
        Place(b, b->text(), x, y, w, h, 12);
        return b;
    };
    QPushButton* paste = button(IDOK, "チラシに貼り付け", 510, 408, 105, 27);
    QPushButton* cancel = button(IDCANCEL, "キャンセル", 625, 408, 105, 27);
    QPushButton* back = button(IDC_EI_BACK, "<<<切り抜き・回転に戻る", 16, 408, 140, 27);
    connect(paste, &QPushButton::clicked, this, [this] { OnPaste(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(back, &QPushButton::clicked, this, [this] { OnBack(); });

    none->setChecked(true);
    update();
    m_bModified = false;
    return true;
}

// Derived from the radio button's place, so the painted patch and the clickable area agree. A
// button at (500, 358) of 18 x 18 gives a 30 x 20 patch at (520, 356). Without the button the
// rectangle is null, which is neither painted nor hit.
QRect CdlgEditImage::SwatchRect(int radioId) const
{
    const QWidget* r = GetDlgItem(this, radioId);
    if (!r)
        return QRect();
    const QRect g = r->geometry();
    return QRect(g.left() + 20, g.center().y() - 10, 30, 20);
}

void CdlgEditImage::paintEvent(QPaintEvent* event)
{
    CPictureEditModal::paintEvent(event);
    QPainter p(this);
    for (const Swatch& s : kSwatches) {
        const QRect r = SwatchRect(s.radio);
        if (!r.isNull())
            p.fillRect(r, s.colour);
    }
}

// The patches are painted on the dialog itself and are no widgets, so their clicks arrive here.
void CdlgEditImage::mousePressEvent(QMouseEvent* event)
{
    for (const Swatch& s : kSwatches)
        if (SwatchRect(s.radio).contains(event->position().toPoint())) {
            if (auto* r = qobject_cast<QRadioButton*>(GetDlgItem(this, s.radio)))
                r->setChecked(true);
            // setChecked sends no clicked signal, so the tint has to be applied by hand.
            OnColour(s.radio);
            return;
        }
    CPictureEditModal::mousePressEvent(event);
}

void CdlgEditImage::Repaint()
{
    m_pResult->SetBitmap(&m_corrector.GetPreviewBitmap());
    m_pSource->update();
    m_pResult->update();
}

// The tint must reach the corrector before ApplyCorrection, and the repaint must follow it, or the
// result pane would show the old colour.
void CdlgEditImage::ApplyTint()
{
    m_corrector.SetTint(GetTint());
    m_corrector.ApplyCorrection();
    Repaint();
    m_bModified = true;
}

// Choosing the colour already in force returns early, so it neither repeats the correction nor
// marks the picture as modified. From blue to red, the three flags are cleared, m_bRed is set and
// GetTint gives kRedTint.
void CdlgEditImage::OnColour(int id)
{
    if (id == IDC_EI_NONE) {
        if (!m_bBlue && !m_bGrey && !m_bRed)
            return;
        m_bBlue = m_bGrey = m_bRed = false;
        ApplyTint();
        return;
    }
    // An id other than blue or grey falls to red, so a fourth colour needs its own case here.
    bool& flag = id == IDC_EI_BLUE ? m_bBlue : id == IDC_EI_GREY ? m_bGrey : m_bRed;
    if (flag)
        return;
    m_bBlue = m_bGrey = m_bRed = false;
    flag = true;
    ApplyTint();
}

void CdlgEditImage::OnBrightness(int position)
{
    // Slider positions 0..4 become brightness -2..+2, matching the labels under the slider.
    m_corrector.SetBrightness(position - 2);
    m_corrector.ApplyCorrection();
    m_pResult->SetBitmap(&m_corrector.GetPreviewBitmap());
    m_pResult->update();
    m_bModified = true;
}

void CdlgEditImage::OnPaste()
{
    CString path;
    // Saved before the dialog ends, so that m_strResultFile is set by the time IDOK is reported.
    // This happens even when nothing was changed.
    m_strResultFile = m_corrector.SaveTempBitmap(path);
    EndDialog(IDOK);
}

void CdlgEditImage::OnBack()
{
    // The question is asked only when there are edits to lose; a refusal keeps the dialog open
    // with its edits.
    if (m_bModified && !AskDropPictureEdits(this))
        return;
    EndDialog(IDCANCEL);
    m_bModified = false;
}

void CdlgEditImage::OnCancel()
{
    // Unlike OnBack, this asks even without edits and sets m_bExitConfirmed. As both end with
    // IDCANCEL, that flag is what tells leaving the editing from going back a step.
    if (!AskLeavePictureEdit(this))
        return;
    m_bExitConfirmed = true;
    EndDialog(IDCANCEL);
}
