/*
 * Shows and edits the style of banners: font, colours, bold and italic, shadow, direction, text
 * and shape. UpdateFromSelection reads the styles through BannerStyleOf and fills the controls,
 * with markers where banners differ. The handlers for font, bold, italic, shadow and direction go
 * through EditStyles, while the colour wells and the text dialog call EditTargets themselves. Both
 * routes write straight into each banner's own style. m_bUpdating is held while the controls are
 * filled, and the colour, shadow, direction and dialog handlers return early when it is set.
 */
#include "propbars/qelBannerToolBar.h"

#include "controls/CDibToolBarButton.h"
#include "controls/CFontCombo.h"
#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/textdraw/BannerParam.h"
#include "platform/textdraw/StyleBits.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceLookup.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBars.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>

namespace {

constexpr UINT kColorChosen = 2028;
constexpr int IDC_FONT = 1064;
constexpr int IDC_TEXT_COLOR = 1082;
constexpr int IDC_SHADOW_COLOR = 1083;
constexpr int IDC_OUTLINE = 1117;
constexpr int IDC_INNER_FILL = 1116;
constexpr int IDC_BOLD = 787;
constexpr int IDC_ITALIC = 788;
constexpr int IDC_TEXT_SHAPE = 1200;
constexpr int IDC_SHADOW = 1136;
constexpr int IDC_HORIZONTAL = 699;
constexpr int IDC_VERTICAL = 698;
constexpr int IDC_SHADOW_LABEL = 1575;
constexpr int IDC_HORIZONTAL_LABEL = 1573;
constexpr int IDC_VERTICAL_LABEL = 1574;
constexpr int IDC_NOTE = 1264;

// The style buttons' pictures: normal (also under the mouse) and disabled.
constexpr UINT kBoldPicture = 439, kBoldDisabled = 448;
constexpr UINT kItalicPicture = 679, kItalicDisabled = 450;

// %1 is the place of the stroke colour, so one drawing serves the normal and the disabled picture.
const char kBoldSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="18" height="18" viewBox="0 0 18 18" fill="none" )"
    R"(stroke="%1" stroke-width="2.6" stroke-linejoin="round"><path d="M5 3 H10 A3 3 0 0 1 10 9 H5 Z )"
    R"(M5 9 H11 A3.5 3.5 0 0 1 11 16 H5 Z"/></svg>)";
const char kItalicSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="18" height="18" viewBox="0 0 18 18" fill="none" )"
    R"(stroke="%1" stroke-width="1.8" stroke-linecap="round"><path d="M8 3 H14 M4 16 H10 M11 3 L7 16"/></svg>)";

QImage Picture(const char* svg, const char* colour)
{
    QImage image(18, 18, QImage::Format_RGB32);
    // A new QImage has undefined pixels and the drawings have no fill, so the ground must be
    // painted first.
    image.fill(Qt::white);
    QSvgRenderer drawing(QString::fromLatin1(svg).arg(QLatin1String(colour)).toUtf8());
    QPainter p(&image);
    drawing.render(&p);
    return image;
}

// The text bar shows the same pictures; whoever comes first registers them.
void RegisterStylePictures()
{
    const struct {
        UINT id;
        const char* svg;
        const char* colour;
    } pictures[] = {
        {kBoldPicture, kBoldSvg, "#2b4a6f"},
        {kBoldDisabled, kBoldSvg, "#a0a0a0"},
        {kItalicPicture, kItalicSvg, "#2b4a6f"},
        {kItalicDisabled, kItalicSvg, "#a0a0a0"},
    };
    for (const auto& p : pictures)
        if (!HasBitmapResource(p.id))
            RegisterBitmapResource(p.id, Picture(p.svg, p.colour));
}

} // namespace

// Returns the banner's live style, not a copy: whatever a caller writes through the pointer
// changes the object. Other kinds, null and a banner without a draw object give null.
kvoBannerParam* BannerStyleOf(kvoGraphicObject* o)
{
    // The whole bit pattern has to be present; sharing some of its bits with another kind is not
    // enough.
    if (!o || (o->GetKind() & KVO_KIND_BANNER) != KVO_KIND_BANNER)
        return nullptr;
    kvo2DBannerDraw* draw = static_cast<kvo2DBanner*>(o)->GetBannerDraw();
    return draw ? draw->GetStyle()->SyncPointers() : nullptr;
}

// A property counts as on only when all codes have it. For one bold italic and one bold code, bold
// is on and italic is mixed, thus off, so the next click on the italic button makes both banners
// italic. An empty list gives the default mix.
qelBannerStyleMix MixStyleCodes(const std::vector<int>& codes)
{
    qelBannerStyleMix mix;
    if (codes.empty())
        return mix;
    const int first = codes.front();
    for (int code : codes) {
        mix.boldMixed = mix.boldMixed || textdraw::IsBold(code) != textdraw::IsBold(first);
        mix.italicMixed = mix.italicMixed || textdraw::IsItalic(code) != textdraw::IsItalic(first);
    }
    mix.bold = textdraw::IsBold(first) && !mix.boldMixed;
    mix.italic = textdraw::IsItalic(first) && !mix.italicMixed;
    return mix;
}

// Passes a chosen colour from the wells on to the bar and answers 0 to other notifications.
class qelBannerToolBar::BannerColorListener : public kvoEventNotify {
public:
    explicit BannerColorListener(qelBannerToolBar* bar) : m_bar(bar) {}
    int Notify(UINT code, intptr_t, UINT ctrlId) override
    {
        return code == kColorChosen ? m_bar->OnBannerColor(ctrlId) : 0;
    }

private:
    // Not owned; the bar creates this listener and deletes it in its destructor.
    qelBannerToolBar* m_bar;
};

qelBannerToolBar::qelBannerToolBar() : qelDrawToolBar(KVO_KIND_BANNER), m_pBannerListener(new BannerColorListener(this))
{
    m_bDarkLook = TRUE;
}

qelBannerToolBar::~qelBannerToolBar()
{
    // Qt destroys child widgets in the base destructor, after this body has run, so the wells must
    // let go of the listener before it is deleted.
    for (kvoColorPicker* well : {m_pTextColor, m_pShadowColor, m_pOutline, m_pInnerFill})
        if (well)
            well->SetListener(nullptr);
    delete m_pBannerListener;
}

BOOL qelBannerToolBar::Create(QWidget* parent, UINT id)
{
    if (!qelDrawToolBar::Create(parent, id))
        return FALSE;
    // The note stands on the dark bar as the labels do.
    if (auto* note = qobject_cast<QLabel*>(GetDlgItem(this, IDC_NOTE))) {
        QPalette pal = note->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        note->setPalette(pal);
    }
    return TRUE;
}

void qelBannerToolBar::EnableControls(BOOL enable)
{
    qelDrawToolBar::EnableControls(enable);
    // The explicit list type is needed because the members point to different widget classes. They
    // are null until CreateControls has found them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pFontList, m_pTextColor, m_pShadowColor, m_pOutline,
                                                      m_pInnerFill, m_pBold, m_pItalic, m_pTextButton, m_pShadow,
                                                      m_pHorizontal, m_pVertical})
        if (w)
            w->setEnabled(enable);
}

void qelBannerToolBar::CreateControls()
{
    // The guard keeps the signals from being connected twice, which would matter most for bold and
    // italic: two toggles for one click would cancel out.
    if (!m_bControlsCreated) {
        m_pFontList = qobject_cast<CFontCombo*>(GetDlgItem(this, IDC_FONT));
        if (m_pFontList) {
            // faces is null when there are no dialog bars or they have no host; the combo may then
            // end up empty, which is why its count is tested before an entry is selected.
            const std::vector<CString>* faces = g_pDialogBars && g_pDialogBars->GetHost()
                                                    ? g_pDialogBars->GetHost()->GetBannerFontList()
                                                    : nullptr;
            m_pFontList->AttachFontList(faces);
            m_pFontList->FillList();
            if (m_pFontList->count() > 0)
                m_pFontList->setCurrentIndex(0);
            connect(m_pFontList, &QComboBox::activated, this, [this] { OnFontChanged(); });
        }
        m_pTextColor = qobject_cast<kvoColorPicker*>(GetDlgItem(this, IDC_TEXT_COLOR));
        m_pShadowColor = qobject_cast<kvoColorPicker*>(GetDlgItem(this, IDC_SHADOW_COLOR));
        m_pOutline = qobject_cast<kvoColorPicker*>(GetDlgItem(this, IDC_OUTLINE));
        m_pInnerFill = qobject_cast<kvoColorPicker*>(GetDlgItem(this, IDC_INNER_FILL));
        // One listener serves the four wells; OnBannerColor tells them apart by control id.
        for (kvoColorPicker* well : {m_pTextColor, m_pShadowColor, m_pOutline, m_pInnerFill})
            if (well)
                well->SetListener(m_pBannerListener);
        // Comes before the buttons are given their picture ids, so that the ids are registered by
        // then.
        RegisterStylePictures();
        m_pBold = qobject_cast<CDibToolBarButton*>(GetDlgItem(this, IDC_BOLD));
        m_pItalic = qobject_cast<CDibToolBarButton*>(GetDlgItem(this, IDC_ITALIC));
        if (m_pBold) {
            m_pBold->SetBitmapIDs(kBoldPicture, kBoldPicture, kBoldDisabled);
            connect(m_pBold, &QAbstractButton::clicked, this, [this] { OnBold(); });
        }
        if (m_pItalic) {
            m_pItalic->SetBitmapIDs(kItalicPicture, kItalicPicture, kItalicDisabled);
            connect(m_pItalic, &QAbstractButton::clicked, this, [this] { OnItalic(); });
        }
        m_pTextButton = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_TEXT_SHAPE));
        if (m_pTextButton)
            connect(m_pTextButton, &QPushButton::clicked, this, [this] { OnTextAndShape(); });
        m_pShadow = qobject_cast<QCheckBox*>(GetDlgItem(this, IDC_SHADOW));
        if (m_pShadow) {
            // The third state is needed to show a selection in which some banners have a shadow
            // and others don't.
            m_pShadow->setTristate(true);
            // The box has already stepped on: from checked to unchecked, from
            // the other two states on, so only unchecked means it was checked.
            connect(m_pShadow, &QCheckBox::clicked, this,
                    [this] { SetShadow(m_pShadow->checkState() != Qt::Unchecked); });
        }
        m_pHorizontal = qobject_cast<QRadioButton*>(GetDlgItem(this, IDC_HORIZONTAL));
        m_pVertical = qobject_cast<QRadioButton*>(GetDlgItem(this, IDC_VERTICAL));
        // clicked is emitted for the user's click but not for setChecked, so setting the radio
        // buttons from code does not start another edit.
        if (m_pHorizontal)
            connect(m_pHorizontal, &QRadioButton::clicked, this, [this] { OnDirection(TRUE); });
        if (m_pVertical)
            connect(m_pVertical, &QRadioButton::clicked, this, [this] { OnDirection(FALSE); });
        // The captions are separate widgets, so their mouse events are watched in eventFilter to
        // make them work like the controls they name.
        for (int label : {IDC_SHADOW_LABEL, IDC_HORIZONTAL_LABEL, IDC_VERTICAL_LABEL})
            if (QWidget* w = GetDlgItem(this, label))
                w->installEventFilter(this);
    }
    qelDrawToolBar::CreateControls();
}

bool qelBannerToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A watched object that is not a widget gives 0, which matches no label and goes to the
        // base filter.
        switch (w ? GetDlgCtrlID(w) : 0) {
        case IDC_SHADOW_LABEL:
            // A handled release returns true, which ends its delivery; other events go on to the
            // base class.
            OnShadow();
            return true;
        case IDC_HORIZONTAL_LABEL:
            OnDirection(TRUE);
            return true;
        case IDC_VERTICAL_LABEL:
            OnDirection(FALSE);
            return true;
        default: break;
        }
    }
    return qelDrawToolBar::eventFilter(watched, event);
}

// Brings the two buttons in line with m_bBold and m_bItalic, which hold the state; the buttons are
// not read back.
void qelBannerToolBar::ShowStyleButtons()
{
    if (m_pBold) {
        m_pBold->SetCheck(m_bBold);
        m_pBold->update();
    }
    if (m_pItalic) {
        m_pItalic->SetCheck(m_bItalic);
        m_pItalic->update();
    }
}

void qelBannerToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::UpdateFromSelection(targets);
    if (targets.GetCount() == 0)
        return;
    m_bUpdating = TRUE;
    kvoGraphicObject* firstObject = targets.GetAt(0);
    // The first target alone decides the direction shown. If it has no banner style, m_bHorizontal
    // keeps its earlier value.
    const kvoBannerParam* first = BannerStyleOf(firstObject);
    if (first)
        m_bHorizontal = first->horizontal != 0;
    std::vector<int> codes;
    bool textColorDiffers = false, faceDiffers = false, outlineDiffers = false, fillDiffers = false;
    bool shadowDiffers = false;
    // Every banner with a style overwrites the controls in turn, and the differ flags gather
    // comparisons with the first. The markers for differing values can therefore be set only after
    // the loop.
    for (kvoGraphicObject* t : targets) {
        if ((t->GetKind() & KVO_KIND_BANNER) != KVO_KIND_BANNER)
            continue;
        const kvoBannerParam* style = BannerStyleOf(t);
        // A banner without a style still sets this well, to white, and is then left out of
        // everything else.
        if (m_pTextColor)
            m_pTextColor->SetColor(style ? style->textColor : 0xFFFFFF);
        if (!style)
            continue;
        if (m_pFontList)
            m_pFontList->SelectFontName(style->ownFace);
        if (m_pShadowColor)
            m_pShadowColor->SetColor(style->shadowColor);
        if (m_pOutline) {
            // A null fill stands for no outline; OnBannerColor reads the same sign back through
            // GetFill.
            if (style->IsPenNull())
                m_pOutline->SetFill(nullptr);
            else
                m_pOutline->SetColor(style->GetPenColor());
        }
        if (m_pInnerFill) {
            if (style->IsBrushNull())
                m_pInnerFill->SetFill(nullptr);
            else
                m_pInnerFill->SetColor(style->GetBrushColor());
        }
        if (m_pShadow)
            m_pShadow->setCheckState(style->shadow ? Qt::Checked : Qt::Unchecked);
        codes.push_back(style->style);
        // Compares addresses to skip the first banner itself. Its code has already been stored, as
        // MixStyleCodes needs the first one too.
        if (!first || style == first)
            continue;
        textColorDiffers = textColorDiffers || style->textColor != first->textColor;
        faceDiffers = faceDiffers || style->ownFace != first->ownFace;
        outlineDiffers = outlineDiffers || style->IsPenNull() != first->IsPenNull() ||
                         style->GetPenColor() != first->GetPenColor();
        fillDiffers = fillDiffers || style->IsBrushNull() != first->IsBrushNull() ||
                      style->GetBrushColor() != first->GetBrushColor();
        shadowDiffers = shadowDiffers || style->shadow != first->shadow;
    }
    // Here the markers replace the last banner's values: colour 0, the first font of the list and
    // a partly checked box. With shadows 1 and 0, for example, the box ends partly checked.
    if (textColorDiffers && m_pTextColor)
        m_pTextColor->SetColor(0);
    if (faceDiffers && m_pFontList && m_pFontList->count() > 0)
        m_pFontList->setCurrentIndex(0);
    if (outlineDiffers && m_pOutline)
        m_pOutline->SetColor(0);
    if (fillDiffers && m_pInnerFill)
        m_pInnerFill->SetColor(0);
    if (shadowDiffers && m_pShadow)
        m_pShadow->setCheckState(Qt::PartiallyChecked);
    // Every banner is compared with the first, for bold and italic as for the rest.
    const qelBannerStyleMix mix = MixStyleCodes(codes);
    // These become the state that the next click on a button inverts.
    m_bBold = mix.bold;
    m_bItalic = mix.italic;
    ShowStyleButtons();
    if (m_pHorizontal && m_pVertical) {
        m_pHorizontal->setChecked(m_bHorizontal);
        m_pVertical->setChecked(!m_bHorizontal);
    }
    m_bUpdating = FALSE;
}

// Common path of the font, bold, italic, shadow and direction edits; change is called for the
// targets that have a banner style. It is captured by reference, so it has to be run before
// EditTargets returns.
void qelBannerToolBar::EditStyles(const std::function<void(kvoBannerParam*)>& change)
{
    // The font list stands in for the whole bar here: if it is not usable, none of these edits
    // goes through.
    if (!Usable(m_pFontList))
        return;
    EditTargets([&change](kvoGraphicObject* o) {
        if (kvoBannerParam* style = BannerStyleOf(o))
            change(style);
    });
}

void qelBannerToolBar::OnFontChanged()
{
    CString face;
    if (!m_pFontList || !m_pFontList->GetSelectedFontName(face))
        return;
    // SyncPointers has to follow a change of ownFace or ownText, so that the style's pointers
    // match the new string.
    EditStyles([&face](kvoBannerParam* style) {
        style->ownFace = face;
        style->SyncPointers();
    });
}

void qelBannerToolBar::OnBold()
{
    // The button follows the click even when the edit itself is kept out.
    m_bBold = !m_bBold;
    ShowStyleButtons();
    // The new state goes to all banners, but each result is built from that banner's own style
    // code rather than from one shared code.
    const bool on = m_bBold;
    EditStyles([on](kvoBannerParam* style) { style->style = textdraw::WithBold(style->style, on); });
}

void qelBannerToolBar::OnItalic()
{
    m_bItalic = !m_bItalic;
    ShowStyleButtons();
    const bool on = m_bItalic;
    EditStyles([on](kvoBannerParam* style) { style->style = textdraw::WithItalic(style->style, on); });
}

// Called for a click on the caption, where the box has not stepped on by itself. The test is
// therefore the reverse of the one for the box: checked turns the shadow off, unchecked and partly
// checked turn it on.
void qelBannerToolBar::OnShadow()
{
    if (m_pShadow)
        SetShadow(m_pShadow->checkState() != Qt::Checked);
}

void qelBannerToolBar::SetShadow(bool on)
{
    if (!m_pShadow || m_bUpdating || m_bApplying)
        return;
    // A tristate box steps from unchecked to partly checked when clicked, so the final state is
    // set outright. setCheckState does not emit clicked, so this does not call SetShadow again.
    m_pShadow->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    EditStyles([on](kvoBannerParam* style) { style->shadow = on ? 1 : 0; });
}

void qelBannerToolBar::OnDirection(BOOL horizontal)
{
    if (!m_pHorizontal || !m_pVertical || m_bUpdating || m_bApplying)
        return;
    // A click on a caption changes neither radio button, so both are set here; after a click on a
    // button itself this mostly repeats what Qt has done.
    m_pHorizontal->setChecked(horizontal);
    m_pVertical->setChecked(!horizontal);
    const bool on = m_pHorizontal->isChecked();
    EditStyles([on](kvoBannerParam* style) { style->horizontal = on ? 1 : 0; });
}

// Returns 1 when the colour was passed to the targets, and 0 for an unknown control or when the
// edit is kept out.
int qelBannerToolBar::OnBannerColor(UINT ctrlId)
{
    kvoColorPicker* well = nullptr;
    switch (ctrlId) {
    case IDC_TEXT_COLOR: well = m_pTextColor; break;
    case IDC_SHADOW_COLOR: well = m_pShadowColor; break;
    case IDC_OUTLINE: well = m_pOutline; break;
    case IDC_INNER_FILL: well = m_pInnerFill; break;
    default: return 0;
    }
    if (m_bUpdating || m_bApplying || !Usable(well))
        return 0;
    // Colour and fill are read once, before the edit starts, so that all targets get the same
    // values.
    const bool none = well->GetFill() == nullptr;
    const COLORREF color = well->GetColor();
    EditTargets([ctrlId, none, color](kvoGraphicObject* o) {
        kvoBannerParam* style = BannerStyleOf(o);
        if (!style)
            return;
        switch (ctrlId) {
        case IDC_TEXT_COLOR: style->textColor = color; break;
        case IDC_SHADOW_COLOR: style->shadowColor = color; break;
        case IDC_OUTLINE:
            // Choosing no outline changes the pen style alone and does not write a pen colour; a
            // real colour sets the style to solid first.
            style->SetPenStyle(none ? PS_NULL : PS_SOLID);
            if (!none)
                style->SetPenColor(color);
            break;
        // The inner fill, as the switch above has already turned away ids other than the four
        // wells. It follows the outline's pattern, with a brush for the pen.
        default:
            style->SetBrushStyle(none ? BS_NULL : BS_SOLID);
            if (!none)
                style->SetBrushColor(color);
            break;
        }
    });
    return 1;
}

void qelBannerToolBar::OnTextAndShape()
{
    if (m_bUpdating || m_bApplying)
        return;
    qelOwnedPtrArray<kvoGraphicObject> targets(FALSE);
    GetTargets(targets);
    // The dialog starts from the first target, or from the default object when there are no
    // targets. If neither has a banner style, a newly constructed one is used.
    kvoBannerParam* source = BannerStyleOf(targets.GetCount() > 0 ? targets.GetAt(0) : m_pDefaultObject);
    kvoBannerParam style;
    if (source)
        style = *source;
    // After the assignment the pointers may still refer to the source's strings; syncing turns
    // them to this copy's own. The dialog works on the copy, so a cancel leaves the banners as
    // they were.
    style.SyncPointers();
    BOOL lock = FALSE;
    if (GetShellServices()->RunBannerDialog(nullptr, &style, &lock) != IDOK)
        return;
    style.SyncPointers();
    // Just these two values are taken from the dialog's style; with several targets, all banners
    // receive the same text and shape.
    const CString text = style.ownText;
    const int shape = style.shape;
    // The rest of every banner's style stays its own.
    EditTargets([&text, shape](kvoGraphicObject* o) {
        if (kvoBannerParam* own = BannerStyleOf(o)) {
            own->ownText = text;
            own->shape = shape;
            own->SyncPointers();
        }
    });
}
