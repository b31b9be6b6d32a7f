/*
 * Builds the text bar from item tables and keeps its controls and the selected texts in step. From
 * the selection to the bar, UpdateFromSelection fills the controls and stores a merged style in
 * m_state; from the bar to the selection, each style handler checks that the bar is idle and hands
 * a small change to Edit, which runs it on the targets that have a text painter. Widgets are
 * created first and later found by id and connected, so Create has to precede CreateControls. The
 * style part serves whichever bar owns it, while the frame controls are left to the base class.
 */
#include "propbars/qelTextToolBar.h"

#include "controls/CDibToolBarButton.h"
#include "controls/CFontCombo.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/view/kvoColorPicker.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/textdraw/StyleBits.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ResourceLookup.h"
#include "platform/ui/SysColors.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelNumberComboBox.h"
#include "propbars/qelTextDialog.h"
#include "resources/ViewMenus.h"
#include "resources/textbar/TextBarIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSvgRenderer>

#include <cstdio>
#include <iterator>

namespace {

constexpr UINT kColorChosen = 2028;
constexpr DWORD kTextKind = 0x403;

// Both spacing lists use these items, and the stored value is the index plus one: the first item
// is 1, the third 3. Reordering them changes what existing values show.
constexpr const char* kSpacingItems[] = {"標準", "広く", "狭く"};
// The seven style buttons in the order of the switches' state.
struct StyleButton {
    int id;
    // Base name of the SVG under :/textbar/ that both pictures of the button are rendered from.
    const char* drawing;
    UINT normal, disabled;
};
// The order is relied on by index: 0, 1 and 2 are addressed directly for bold, italic and
// underline, and the four alignments must follow without a gap.
constexpr StyleButton kStyleButtons[7] = {
    {IDC_TEXTBAR_BOLD, "bold", IDB_TEXTBAR_BOLD, IDB_TEXTBAR_BOLD_OFF},
    {IDC_TEXTBAR_ITALIC, "italic", IDB_TEXTBAR_ITALIC, IDB_TEXTBAR_ITALIC_OFF},
    {IDC_TEXTBAR_UNDERLINE, "underline", IDB_TEXTBAR_UNDERLINE, IDB_TEXTBAR_UNDERLINE_OFF},
    {IDC_TEXTBAR_LEFT, "alignleft", IDB_TEXTBAR_LEFT, IDB_TEXTBAR_LEFT_OFF},
    {IDC_TEXTBAR_CENTRE, "aligncentre", IDB_TEXTBAR_CENTRE, IDB_TEXTBAR_CENTRE_OFF},
    {IDC_TEXTBAR_RIGHT, "alignright", IDB_TEXTBAR_RIGHT, IDB_TEXTBAR_RIGHT_OFF},
    {IDC_TEXTBAR_JUSTIFY, "justify", IDB_TEXTBAR_JUSTIFY, IDB_TEXTBAR_JUSTIFY_OFF},
};
// Alignment values start at 1, so button i stands for i - 3 + 1: index 3 is 1, index 6 is 4.
constexpr int kFirstAlignButton = 3;

// A three-state box that only the bar changes.
class ManualCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // A click still emits clicked but leaves the state alone, so OnLineBreak can read what was
    // shown before the click. The stock behaviour would step a three-state box through its mixed
    // state.
    void nextCheckState() override {}
};

// A label that passes its clicks on, as the bars' clickable labels do.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Acts on release inside the label only, so dragging off it before letting go cancels the
        // click. Without a handler nothing happens.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
};

// Renders one button picture. The glyph is drawn on its own transparent layer, so that greying and
// fading touch the glyph and leave the face colour exact.
QImage StyleLook(QSvgRenderer& drawing, int width, int height, bool disabled)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The button face: the button keys its top-right pixel out.
    image.fill(QColor::fromRgb(ToQRgb(GetSysColor(COLOR_BTNFACE))));
    QImage glyph(width, height, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        // The inner block ends this painter before the glyph's pixels are edited and drawn below.
        QPainter g(&glyph);
        g.setRenderHint(QPainter::Antialiasing);
        const int side = std::min(width, height);
        // The drawing keeps its square shape and is centred: at 30 by 20 pixels the side is 20 and
        // the left margin 5.
        drawing.render(&g, QRectF((width - side) / 2.0, (height - side) / 2.0, side, side));
    }
    QPainter p(&image);
    if (disabled) {
        for (int y = 0; y < glyph.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(glyph.scanLine(y));
            for (int x = 0; x < glyph.width(); ++x) {
                // The channels are premultiplied, and a weighted mean of them cannot exceed their
                // alpha, so the grey pixel remains a valid premultiplied one.
                const int grey = qGray(row[x]);
                row[x] = qRgba(grey, grey, grey, qAlpha(row[x]));
            }
        }
        p.setOpacity(0.4);
    }
    p.drawImage(0, 0, glyph);
    return image;
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

using B = qelBarItemKind;
using T = qelTextItemKind;

// The top of both bars: font, size, colour and the seven style buttons.
const qelBarItem kStyleTopPlain[] = {
    {B::Label, 0, "フォント", 5, 3, 70, 9},
    {B::Label, 0, "サイズ", 5, 28, 70, 9},
    {B::NumberBox, IDC_TEXTBAR_SIZE, "サイズ", 5, 37, 70, 13},
    {B::Label, 0, "文字色", 5, 53, 70, 9},
    {B::ColorWell, IDC_TEXTBAR_COLOR, "文字色", 5, 62, 70, 13},
};

// These sit between the plain items above: the font list at y 12 falls under the font label at 3.
// A change of layout has to keep both tables in step.
const qelTextItem kStyleTopItems[] = {
    {T::FontList, IDC_TEXTBAR_FONT, "フォント", 5, 12, 70, 13},
    {T::StyleButton, IDC_TEXTBAR_BOLD, "太字", 5, 78, 17, 14},
    {T::StyleButton, IDC_TEXTBAR_ITALIC, "斜体", 23, 78, 17, 14},
    {T::StyleButton, IDC_TEXTBAR_UNDERLINE, "下線", 41, 78, 17, 14},
    {T::StyleButton, IDC_TEXTBAR_LEFT, "左寄せ", 5, 93, 17, 14},
    {T::StyleButton, IDC_TEXTBAR_CENTRE, "中央寄せ", 23, 93, 17, 14},
    {T::StyleButton, IDC_TEXTBAR_RIGHT, "右寄せ", 41, 93, 17, 14},
    {T::StyleButton, IDC_TEXTBAR_JUSTIFY, "均等", 59, 93, 17, 14},
};

} // namespace

int TextSizeFromText(const char* text) { return qelDrawToolBar::WidthFromText(text); }

// The height is in tenths of a millimetre: 125 gives "12.5mm" and 30 gives "3.0mm". Zero and
// negative heights show as "0.1mm".
CString FormatTextSize(int height)
{
    if (height <= 0)
        return CString("0.1mm");
    char text[48];
    std::snprintf(text, sizeof text, "%.1fmm", height / 10.0);
    return CString(text);
}

// Merges the styles of several texts into what the bar shows. Each text is compared with the
// first, which suffices: if none differs from it, all agree. An empty list gives the default
// state.
qelTextStyleShown ShowTextStyles(const std::vector<const TextDrawParams*>& texts)
{
    qelTextStyleShown shown;
    if (texts.empty())
        return shown;
    const TextDrawParams& first = *texts.front();
    bool alignMixed = false, boldMixed = false, italicMixed = false, underlineMixed = false, breakMixed = false;
    for (const TextDrawParams* t : texts) {
        alignMixed |= t->alignment != first.alignment;
        boldMixed |= textdraw::IsBold(t->style) != textdraw::IsBold(first.style);
        italicMixed |= textdraw::IsItalic(t->style) != textdraw::IsItalic(first.style);
        // Only the solid underline counts as underlined; other values are treated alike as none.
        underlineMixed |= (t->underline == textdraw::kUnderlineSolid) != (first.underline == textdraw::kUnderlineSolid);
        breakMixed |= (t->lineBreak != 0) != (first.lineBreak != 0);
    }
    // 0 matches none of the four buttons, which stand for 1 to 4, so mixed alignments show no
    // button pressed.
    shown.alignment = alignMixed ? 0 : first.alignment;
    // Mixed shows as off, so the next click on bold turns it on for all the texts; italic works
    // the same way.
    shown.bold = textdraw::IsBold(first.style) && !boldMixed;
    shown.italic = textdraw::IsItalic(first.style) && !italicMixed;
    // Follows the first text even when mixed; only the latched flag asks for agreement. With the
    // first text underlined and the second not, the button stands up, yet OnUnderline flips true
    // to false and clears both.
    shown.underline = first.underline == textdraw::kUnderlineSolid;
    shown.underlineLatched = shown.underline && !underlineMixed;
    shown.horizontal = first.direction != textdraw::kDirectionVertical;
    // 2 is the mixed state. Otherwise the texts agree, so reading the last one is as good as
    // reading the first.
    shown.lineBreak = breakMixed ? 2 : (texts.back()->lineBreak != 0 ? 1 : 0);
    return shown;
}

void BuildTextItems(QWidget* bar, const qelTextItem* items, int count)
{
    using K = qelTextItemKind;
    for (int i = 0; i < count; ++i) {
        const qelTextItem& item = items[i];
        const QString text = Utf8(item.text);
        QWidget* w = nullptr;
        // The widget is used right after the switch without a null test, so a new kind needs its
        // own case here.
        switch (item.kind) {
        case K::FontList: w = new CFontCombo(bar); break;
        case K::DropList: {
            auto* list = new QComboBox(bar);
            for (const char* t : kSpacingItems)
                list->addItem(Utf8(t));
            w = list;
            break;
        }
        // Boxes and radio buttons get no caption; a click label beside them shows it. Their text
        // serves as accessible name and tooltip only.
        case K::CheckBox: w = new ManualCheckBox(bar); break;
        case K::Radio: w = new QRadioButton(bar); break;
        case K::ClickLabel: w = new ClickLabel(text, bar); break;
        case K::StyleButton: w = new CDibToolBarButton(bar, item.id); break;
        case K::GroupBox: w = new QGroupBox(text, bar); break;
        }
        w->setGeometry(DialogUnitsToPixels(bar, item.x, item.y, item.cx, item.cy));
        w->setAccessibleName(text);
        if (item.kind != K::ClickLabel && item.kind != K::GroupBox)
            w->setToolTip(text);
        // The frame is a sibling of the controls it surrounds, not their parent, so it has to lie
        // beneath them to leave them visible and clickable.
        if (item.kind == K::GroupBox)
            w->lower();
        // CreateControls finds the widgets again by this id.
        SetDlgCtrlID(w, item.id);
    }
}

void BuildTextBar(qelDialogBar* bar, const qelBarTemplate& rest, const qelTextItem* items, int count)
{
    // Borrows the id and size of the bar's own template but lists the shared items. Qt's default
    // Tab order follows creation, so the order of the four calls below matters to the keyboard.
    const qelBarTemplate top{rest.id, rest.cx, rest.cy, kStyleTopPlain, int(std::size(kStyleTopPlain))};
    BuildBarItems(bar, top);
    BuildTextItems(bar, kStyleTopItems, int(std::size(kStyleTopItems)));
    BuildBarItems(bar, rest);
    BuildTextItems(bar, items, count);
}

// Reaches only frames that already exist as direct children, so it has to run after BuildTextBar.
void UseDarkTextLook(QWidget* bar)
{
    ApplyBarDarkLook(bar);
    // The frames' titles stand on the bar's grey like the labels.
    for (QGroupBox* group : bar->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        QPalette pal = group->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        group->setPalette(pal);
    }
}

void RegisterTextStylePictures(int width, int height)
{
    static QSize done;
    // CreateControls calls this for each button; the remembered size makes a run of equal buttons
    // render once. A new size registers all pictures again under the same ids, replacing the
    // earlier ones.
    if (done == QSize(width, height) || width <= 0 || height <= 0)
        return;
    done = QSize(width, height);
    for (const StyleButton& b : kStyleButtons) {
        QSvgRenderer drawing(QStringLiteral(":/textbar/%1.svg").arg(QLatin1String(b.drawing)));
        // A drawing that cannot be loaded leaves its two ids unregistered by this call and does
        // not hold up the others.
        if (!drawing.isValid())
            continue;
        RegisterBitmapResource(b.normal, StyleLook(drawing, width, height, false));
        RegisterBitmapResource(b.disabled, StyleLook(drawing, width, height, true));
    }
}

// --- qelTextStylePart --------------------------------------------------------------------

class qelTextStylePart::ColorListener : public kvoEventNotify {
public:
    explicit ColorListener(qelTextStylePart* part) : m_part(part) {}
    // The value that comes with the notification is dropped; OnColorNotify reads the colour from
    // the picker itself.
    int Notify(UINT code, intptr_t, UINT ctrlId) override { return m_part->OnColorNotify(code, ctrlId); }

private:
    qelTextStylePart* m_part;
};

// The label ids and the painter lookup are passed in because they depend on the bar. Nothing is
// looked up yet, since the bar has no widgets at this point.
qelTextStylePart::qelTextStylePart(qelDrawToolBar* bar, PainterOf painterOf, int lineBreakLabel,
                                   int horizontalLabel, int verticalLabel)
    : m_pBar(bar), m_painterOf(painterOf), m_nLineBreakLabel(lineBreakLabel), m_nHorizontalLabel(horizontalLabel),
      m_nVerticalLabel(verticalLabel), m_pColorListener(new ColorListener(this))
{
}

qelTextStylePart::~qelTextStylePart()
{
    // The picker is a widget of the bar and can outlive this part, so it must let go of the
    // listener before that is deleted.
    if (m_pColor)
        m_pColor->SetListener(nullptr);
    delete m_pColorListener;
}

// Null for an id outside the style table, and for a button the bar does not have.
CDibToolBarButton* qelTextStylePart::GetButton(int id) const
{
    for (int i = 0; i < 7; ++i)
        if (kStyleButtons[i].id == id)
            return m_pButtons[i];
    return nullptr;
}

// Finds and connects the controls the bar was built with. A bar may lack some of them, so each
// pointer is tested here and again where it is used.
void qelTextStylePart::CreateControls()
{
    QWidget* bar = m_pBar;
    m_pFont = qobject_cast<CFontCombo*>(GetDlgItem(bar, IDC_TEXTBAR_FONT));
    if (m_pFont) {
        m_pFont->AttachFontList(nullptr);
        m_pFont->FillList();
        m_pFont->setCurrentIndex(m_pFont->count() > 0 ? 0 : -1);
        // activated comes from a user's choice only, not from setCurrentIndex, so filling the list
        // from the selection does not edit the texts.
        connect(m_pFont, &QComboBox::activated, this, [this] { OnFontChanged(); });
    }
    m_pSize = qobject_cast<qelNumberComboBox*>(GetDlgItem(bar, IDC_TEXTBAR_SIZE));
    // No signal of the size box is connected here; its value arrives through the bar's
    // OnNumberCommitted.
    if (m_pSize)
        for (const char* preset : kTextSizePresets)
            m_pSize->AddString(preset);
    m_pSpacing = qobject_cast<QComboBox*>(GetDlgItem(bar, IDC_TEXTBAR_SPACING));
    m_pLineSpacing = qobject_cast<QComboBox*>(GetDlgItem(bar, IDC_TEXTBAR_LINESPACING));
    if (m_pSpacing)
        connect(m_pSpacing, &QComboBox::activated, this, [this] { OnSpacing(); });
    if (m_pLineSpacing)
        connect(m_pLineSpacing, &QComboBox::activated, this, [this] { OnLineSpacing(); });
    m_pLineBreak = qobject_cast<QCheckBox*>(GetDlgItem(bar, IDC_TEXTBAR_LINEBREAK));
    if (m_pLineBreak) {
        // Needed so that the box can show PartiallyChecked when the selected texts disagree.
        m_pLineBreak->setTristate(true);
        connect(m_pLineBreak, &QCheckBox::clicked, this, [this] { OnLineBreak(); });
    }
    m_pHorizontal = qobject_cast<QRadioButton*>(GetDlgItem(bar, IDC_TEXTBAR_HORIZONTAL));
    m_pVertical = qobject_cast<QRadioButton*>(GetDlgItem(bar, IDC_TEXTBAR_VERTICAL));
    if (m_pHorizontal)
        connect(m_pHorizontal, &QRadioButton::clicked, this, [this] { OnDirection(true, false); });
    if (m_pVertical)
        connect(m_pVertical, &QRadioButton::clicked, this, [this] { OnDirection(false, false); });
    auto bindLabel = [bar](int id, std::function<void()> click) {
        // ClickLabel has no Q_OBJECT, so qobject_cast cannot be used for it. The dynamic_cast
        // passes over a missing label.
        if (auto* label = dynamic_cast<ClickLabel*>(GetDlgItem(bar, id)))
            label->onClick = std::move(click);
    };
    bindLabel(m_nLineBreakLabel, [this] {
        // The label itself is not switched off by EnableControls, so the box's state is asked
        // instead.
        if (m_pLineBreak && m_pLineBreak->isEnabled())
            OnLineBreak();
    });
    bindLabel(m_nHorizontalLabel, [this] { OnDirection(true, true); });
    bindLabel(m_nVerticalLabel, [this] { OnDirection(false, true); });

    for (int i = 0; i < 7; ++i) {
        auto* button = qobject_cast<CDibToolBarButton*>(GetDlgItem(bar, kStyleButtons[i].id));
        m_pButtons[i] = button;
        if (!button)
            continue;
        // The pictures are made at the size the button was laid out with, so this has to follow
        // the building of the bar.
        RegisterTextStylePictures(button->width(), button->height());
        button->SetBitmapIDs(kStyleButtons[i].normal, kStyleButtons[i].normal, kStyleButtons[i].disabled);
        button->SetImageOffset(0, 0);
        const int id = kStyleButtons[i].id;
        connect(button, &CDibToolBarButton::clicked, this, [this, id, i] {
            switch (id) {
            case IDC_TEXTBAR_BOLD: OnBold(); break;
            case IDC_TEXTBAR_ITALIC: OnItalic(); break;
            case IDC_TEXTBAR_UNDERLINE: OnUnderline(); break;
            // The remaining ids are the alignments; centre, at index 4, gives 2.
            default: OnAlignment(i - kFirstAlignButton + 1); break;
            }
        });
    }
    m_pColor = qobject_cast<kvoColorPicker*>(GetDlgItem(bar, IDC_TEXTBAR_COLOR));
    if (m_pColor)
        m_pColor->SetListener(m_pColorListener);
}

void qelTextStylePart::EnableControls(BOOL enable)
{
    for (CDibToolBarButton* b : m_pButtons)
        if (b)
            b->setEnabled(enable);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pLineBreak, m_pSpacing, m_pLineSpacing, m_pFont, m_pSize,
                                                      m_pColor, m_pHorizontal, m_pVertical})
        if (w)
            w->setEnabled(enable);
}

// While the bar is filling its controls or applying a change, a handler that ran would write back
// what is only being shown.
bool qelTextStylePart::Idle() const { return !m_pBar->IsUpdating() && !m_pBar->IsApplying(); }

void qelTextStylePart::Edit(const std::function<void(kvoTextDraw*)>& change)
{
    const PainterOf painterOf = m_painterOf;
    m_pBar->EditTargets([&](kvoGraphicObject* o) {
        // Targets without a text painter are passed over, so a mixed selection changes in its
        // texts alone.
        if (kvoTextDraw* painter = painterOf(o))
            change(painter);
    });
}

void qelTextStylePart::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    std::vector<kvoTextDraw*> painters;
    for (kvoGraphicObject* t : targets)
        if (kvoTextDraw* p = m_painterOf(t))
            painters.push_back(p);
    // A selection without any text leaves the controls and m_state as they were.
    if (painters.empty())
        return;
    std::vector<const TextDrawParams*> params;
    // Colour, font, size and spacing are not merged: each text overwrites the one before, so
    // heights 30, 40 and 50 end up showing the last, "5.0mm".
    for (kvoTextDraw* p : painters) {
        params.push_back(p->GetParams());
        if (m_pColor)
            m_pColor->SetColor(p->GetColor());
        if (m_pFont)
            m_pFont->SelectFontName(p->GetFaceName());
        if (m_pSize) {
            const CString size = FormatTextSize(p->GetParams()->charHeight);
            CString shown;
            m_pSize->GetText(shown);
            // Compared as values, so a differently written text of the same size is not replaced.
            if (qelNumberComboBox::ValueOf(shown) != qelNumberComboBox::ValueOf(size))
                m_pSize->SetValueText(size);
        }
        auto select = [](QComboBox* list, int index) {
            // Values outside the list clear the choice: with three items a stored 0 gives -1 and a
            // stored 4 gives 3, and both show nothing.
            if (list)
                list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
        };
        select(m_pSpacing, p->GetParams()->charSpacing - 1);
        select(m_pLineSpacing, p->GetParams()->lineSpacing - 1);
    }
    // The handlers toggle from this state rather than from the look of the buttons, so it has to
    // be renewed with each selection.
    m_state = ShowTextStyles(params);
    if (m_pLineBreak)
        m_pLineBreak->setCheckState(m_state.lineBreak == 2   ? Qt::PartiallyChecked
                                    : m_state.lineBreak == 1 ? Qt::Checked
                                                             : Qt::Unchecked);
    ShowAlignment();
    if (m_pButtons[0])
        m_pButtons[0]->SetCheck(m_state.bold);
    if (m_pButtons[1])
        m_pButtons[1]->SetCheck(m_state.italic);
    if (m_pButtons[2])
        m_pButtons[2]->SetCheck(m_state.underlineLatched);
    if (m_pHorizontal && m_pVertical)
        (m_state.horizontal ? m_pHorizontal : m_pVertical)->setChecked(true);
}

void qelTextStylePart::ShowAlignment()
{
    for (int i = 0; i < 4; ++i)
        if (CDibToolBarButton* b = m_pButtons[kFirstAlignButton + i]) {
            // Every button is set, not just the chosen one, so the four act as a group; alignment
            // 0 releases all.
            b->SetCheck(m_state.alignment == i + 1);
            b->update();
        }
}

void qelTextStylePart::OnFontChanged()
{
    if (!Usable())
        return;
    CString face;
    // Without a usable font name the texts keep the face they have.
    if (!m_pFont->GetSelectedFontName(face))
        return;
    Edit([&face](kvoTextDraw* p) { p->SetFaceName(face); });
}

void qelTextStylePart::OnSizeCommitted(const CString& text)
{
    if (!Idle() || !m_pSize || !m_pSize->isEnabled())
        return;
    const int size = TextSizeFromText(text);
    Edit([size](kvoTextDraw* p) {
        // Width and height are always set together, though only the height is read back into the
        // size box.
        p->GetParams()->charWidth = size;
        p->GetParams()->charHeight = size;
    });
}

int qelTextStylePart::OnColorNotify(UINT code, UINT ctrlId)
{
    // Returns 1 only when the colour was applied; other codes, other controls and a busy or
    // disabled bar give 0.
    if (code != kColorChosen || ctrlId != UINT(IDC_TEXTBAR_COLOR))
        return 0;
    if (!Idle() || !m_pColor || !m_pColor->isEnabled())
        return 0;
    const COLORREF color = m_pColor->GetColor();
    Edit([color](kvoTextDraw* p) { p->SetColor(color); });
    return 1;
}

void qelTextStylePart::OnBold() { ToggleStyle(m_state.bold, 0, &textdraw::WithBold); }

void qelTextStylePart::OnItalic() { ToggleStyle(m_state.italic, 1, &textdraw::WithItalic); }

// The font list stands for the whole part here, because EnableControls switches it together with
// the rest.
bool qelTextStylePart::Usable() const { return Idle() && m_pFont && m_pFont->isEnabled(); }

// flag refers into m_state, so the flip lasts beyond the call and the next click reverses it.
void qelTextStylePart::ToggleStyle(bool& flag, int button, int (*with)(int, bool))
{
    if (!Usable())
        return;
    flag = !flag;
    if (m_pButtons[button])
        m_pButtons[button]->SetCheck(flag);
    const bool on = flag;
    // The function is given each text's own style, so texts with different styles are not forced
    // to one. on is a copy and stays fixed should m_state be rewritten during the edit.
    Edit([on, with](kvoTextDraw* p) { p->GetParams()->style = with(p->GetParams()->style, on); });
}

void qelTextStylePart::OnUnderline()
{
    if (!Usable())
        return;
    m_state.underline = !m_state.underline;
    // After this edit the targets agree, so the latch follows the new value.
    m_state.underlineLatched = m_state.underline;
    if (m_pButtons[2])
        m_pButtons[2]->SetCheck(m_state.underline);
    const int underline = m_state.underline ? textdraw::kUnderlineSolid : textdraw::kUnderlineNone;
    Edit([underline](kvoTextDraw* p) { p->GetParams()->underline = underline; });
}

void qelTextStylePart::OnAlignment(int alignment)
{
    if (!Idle())
        return;
    m_state.alignment = alignment;
    // Sets all four buttons anew, so clicking the alignment already in force leaves it pressed
    // instead of releasing it.
    ShowAlignment();
    Edit([alignment](kvoTextDraw* p) { p->GetParams()->alignment = alignment; });
}

void qelTextStylePart::OnSpacing()
{
    if (!Usable() || !m_pSpacing)
        return;
    // The handler runs on a user's choice, so an item is selected and indexes 0 to 2 give 1 to 3.
    const int spacing = m_pSpacing->currentIndex() + 1;
    Edit([spacing](kvoTextDraw* p) { p->GetParams()->charSpacing = spacing; });
}

void qelTextStylePart::OnLineSpacing()
{
    if (!Usable() || !m_pLineSpacing)
        return;
    const int spacing = m_pLineSpacing->currentIndex() + 1;
    Edit([spacing](kvoTextDraw* p) { p->GetParams()->lineSpacing = spacing; });
}

void qelTextStylePart::OnLineBreak()
{
    if (!Usable() || !m_pLineBreak)
        return;
    // Off unless it was plainly on: the mixed state turns it off for all.
    const bool on = m_pLineBreak->checkState() == Qt::Unchecked;
    // Set by hand because the box does not change itself. This emits no clicked, so the handler is
    // not entered again.
    m_pLineBreak->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_state.lineBreak = on ? 1 : 0;
    Edit([on](kvoTextDraw* p) { p->GetParams()->lineBreak = on ? 1 : 0; });
}

void qelTextStylePart::OnDirection(bool horizontalClicked, bool fromLabel)
{
    if (!Usable() || !m_pHorizontal || !m_pVertical)
        return;
    // A clicked radio button has already checked itself; a label has to do it for its button.
    // setChecked emits no clicked, so this does not call back.
    if (fromLabel)
        (horizontalClicked ? m_pHorizontal : m_pVertical)->setChecked(true);
    m_state.horizontal = m_pHorizontal->isChecked();
    const int direction = m_state.horizontal ? textdraw::kDirectionHorizontal : textdraw::kDirectionVertical;
    // Goes through the painter's setter, whereas alignment and spacing are written straight into
    // its parameters.
    Edit([direction](kvoTextDraw* p) { p->SetDirection(direction); });
}

// --- qelTextToolBar ----------------------------------------------------------------------

namespace {

kvoTextDraw* PainterOfText(kvoGraphicObject* o)
{
    // The kind is compared whole, not by a bit, and so guards the cast to kvoText. Null and other
    // objects give null, which Edit and UpdateFromSelection skip.
    return o && o->GetKind() == kTextKind ? static_cast<kvoText*>(o)->GetTextDraw() : nullptr;
}

// Below the top part both bars share: the edit button, the spacing lists,
// the switches, the frame group and the note.
const qelBarItem kTextBarPlain[] = {
    {B::PushButton, int(ID_TEXT_EDIT), "文字編集", 5, 110, 70, 14},
    {B::Label, 0, "字間", 5, 129, 20, 9},
    {B::Label, 0, "行間", 5, 144, 20, 9},
    {B::Label, 0, "枠線種", 6, 195, 27, 9},
    {B::LineStyle, 1072, "枠線種", 33, 194, 42, 13},
    {B::Label, 0, "枠線太さ", 6, 211, 27, 9},
    {B::NumberBox, 1063, "枠線太さ", 33, 210, 42, 13},
    {B::Label, 0, "枠線色", 6, 227, 27, 9},
    {B::ColorWell, 1081, "枠線色", 33, 226, 42, 13},
    {B::Label, 0, "枠内塗り", 6, 244, 27, 9},
    {B::FillSwatch, 732, "枠内塗り", 33, 242, 42, 16},
    {B::Label, IDC_TEXTBAR_NOTE, kTextBarNote, 6, 277, 68, 88},
};

// Each box or radio button is 10 units wide at x and its label starts 11 units further on, both
// with ids of their own so that a click on either works. The last frame ends at 268 + 98 = 366,
// inside the bar's height of 370.
const qelTextItem kTextBarItems[] = {
    {T::DropList, IDC_TEXTBAR_SPACING, "字間", 27, 127, 48, 13},
    {T::DropList, IDC_TEXTBAR_LINESPACING, "行間", 27, 142, 48, 13},
    {T::CheckBox, IDC_TEXTBAR_LINEBREAK, "自動改行する", 5, 158, 10, 10},
    {T::ClickLabel, IDC_TEXTBAR_LINEBREAK_LABEL, "自動改行する", 16, 159, 59, 9},
    {T::Radio, IDC_TEXTBAR_HORIZONTAL, "横書", 5, 171, 10, 10},
    {T::ClickLabel, IDC_TEXTBAR_HORIZONTAL_LABEL, "横書", 16, 172, 20, 9},
    {T::Radio, IDC_TEXTBAR_VERTICAL, "縦書", 40, 171, 10, 10},
    {T::ClickLabel, IDC_TEXTBAR_VERTICAL_LABEL, "縦書", 51, 172, 20, 9},
    {T::GroupBox, 0, "文字枠", 2, 184, 76, 80},
    {T::GroupBox, IDC_TEXTBAR_NOTE_GROUP, "", 2, 268, 76, 98},
};

const qelBarTemplate kTextBarTemplate{IDD_TEXT_BAR, 80, 370, kTextBarPlain, int(std::size(kTextBarPlain))};

} // namespace

// The style part gets this while the bar is still being constructed, which works because its
// constructor only stores the pointer.
qelTextToolBar::qelTextToolBar()
    : qelDrawToolBar(kTextKind), m_style(this, &PainterOfText, IDC_TEXTBAR_LINEBREAK_LABEL,
                                         IDC_TEXTBAR_HORIZONTAL_LABEL, IDC_TEXTBAR_VERTICAL_LABEL)
{
}

qelTextToolBar::~qelTextToolBar() = default;

BOOL qelTextToolBar::Create(QWidget* parent, UINT id)
{
    // Any other id is refused before anything is touched, so a failed call leaves the bar without
    // parent or widgets.
    if (id != IDD_TEXT_BAR)
        return FALSE;
    setParent(parent);
    hide();
    BuildTextBar(this, kTextBarTemplate, kTextBarItems, int(std::size(kTextBarItems)));
    m_nBarId = id;
    SetDlgCtrlID(this, int(id));
    UseDarkTextLook(this);
    return TRUE;
}

void qelTextToolBar::CreateControls()
{
    // A second pass would connect the handlers twice, and one click would then toggle a style on
    // and off again.
    if (m_bControlsCreated)
        return;
    qelDrawToolBar::CreateControls();
    m_style.CreateControls();
    if (auto* edit = qobject_cast<QAbstractButton*>(GetDlgItem(this, int(ID_TEXT_EDIT))))
        connect(edit, &QAbstractButton::clicked, this, [this] { OnEditText(); });
}

void qelTextToolBar::EnableControls(BOOL enable)
{
    qelDrawToolBar::EnableControls(enable);
    m_style.EnableControls(enable);
    // The edit button belongs to neither the base class nor the style part as far as its handler
    // goes, so it is switched here.
    if (QWidget* edit = GetDlgItem(this, int(ID_TEXT_EDIT)))
        edit->setEnabled(enable);
}

void qelTextToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::UpdateFromSelection(targets);
    if (targets.GetCount() == 0)
        return;
    // Makes Idle false while the controls are filled, so that no handler writes the shown values
    // back. It is cleared afterwards, or the style controls would stay dead.
    m_bUpdating = TRUE;
    m_style.UpdateFromSelection(targets);
    m_bUpdating = FALSE;
}

void qelTextToolBar::OnNumberCommitted(int id, const CString& text)
{
    // Only the text size goes to the style part; other number boxes, such as the frame thickness,
    // are left to the base class.
    if (id == IDC_TEXTBAR_SIZE)
        m_style.OnSizeCommitted(text);
    else
        qelDrawToolBar::OnNumberCommitted(id, text);
}

void qelTextToolBar::OnEditText()
{
    // The command is posted to the host instead of opening an editor from the bar. Without the
    // bars or a host the click does nothing.
    if (g_pDialogBars && g_pDialogBars->GetHost())
        g_pDialogBars->GetHost()->PostCommand(ID_TEXT_EDIT);
}
