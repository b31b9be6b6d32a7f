/*
 * Builds a bar's child widgets from constant tables and sizes them by the bar's font.
 * BuildBarTemplate looks a table up by id and hands it to BuildBarItems, which sets the font
 * first, converts each item's dialog units to pixels with it and lets MakeItem create the widget.
 * MakeItem also assigns the control ids that qelDrawToolBar later searches for, so an id changed
 * here must change there too. The tables hold no state; what lasts is the widgets, owned by the
 * bar, and one ButtonTextFitter per push button, owned by its button.
 */
#include "propbars/qelBarTemplate.h"

#include "controls/CCustomEdit.h"
#include "controls/CDibToolBarButton.h"
#include "controls/CFontCombo.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoLineComboBox.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelFillSwatch.h"
#include "propbars/qelNumberComboBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <iterator>

namespace {

using K = qelBarItemKind;

// The drawing bars: a label above each control, one row every 28 units.
#define QEL_ROW(n) (8 + 28 * (n))
// For row 3 the label stands at 8 + 28 * 3 = 92 and its control at 102. A control 14 units high
// ends at 116, before the next row at 120, but one of 20 units ends at 122, so the row below it
// must not begin with a label.
#define QEL_LABEL(text, n) {K::Label, 0, text, 5, QEL_ROW(n), 70, 9}
#define QEL_CONTROL(kind, id, text, n, cy) {K::kind, id, text, 5, QEL_ROW(n) + 10, 70, cy}

// Ids 1081, 1072 and 1063 are the ones qelDrawToolBar::CreateControls looks for, so a drawing bar
// gets its colour, style and width handling from these rows without code of its own.
#define QEL_LINE_ROWS(color, style, width, first)                                                                     \
    QEL_LABEL(color, (first)), QEL_CONTROL(ColorWell, 1081, color, (first), 14), QEL_LABEL(style, (first) + 1),       \
        QEL_CONTROL(LineStyle, 1072, style, (first) + 1, 14), QEL_LABEL(width, (first) + 2),                          \
        QEL_CONTROL(NumberBox, 1063, width, (first) + 2, 14)

const qelBarItem kShapeItems[] = {
    QEL_LINE_ROWS("線色", "線種", "線太さ", 0),
    QEL_LABEL("塗りつぶし", 3),
    QEL_CONTROL(FillSwatch, 732, "塗りつぶし", 3, 20),
};

// The rounded rectangle's rows: line, corner size in millimetres, fill.
#define QEL_ROUND_RECT_ROWS                                                                                           \
    QEL_LINE_ROWS("線色", "線種", "線太さ", 0), QEL_LABEL("角の大きさ", 3),                                       \
        {K::CustomEdit, 719, "角の大きさ", 5, QEL_ROW(3) + 10, 50, 14},                                           \
        {K::Label, 0, "mm", 58, QEL_ROW(3) + 12, 17, 9}, QEL_LABEL("塗りつぶし", 4),                              \
        QEL_CONTROL(FillSwatch, 732, "塗りつぶし", 4, 20)

// Field 719 is a CCustomEdit, not a number box, so the connection that qelDrawToolBar makes for
// number boxes does not reach it.
const qelBarItem kRoundRectItems[] = {
    QEL_ROUND_RECT_ROWS,
};

// The note fills units 8 to 92, so the line rows start at 100 and are written out instead of using
// QEL_LINE_ROWS. They keep the same ids, which is what makes the shared line handling find them.
const qelBarItem kGroupItems[] = {
    {K::NoteFrame, 0,
     "　このオブジェクトはグループ化されています。\n　編集するには、右クリックでグループ化を解除してください。", 5, 8,
     70, 84},
    {K::Label, 0, "線色", 5, 100, 70, 9},
    {K::ColorWell, 1081, "線色", 5, 110, 70, 14},
    {K::Label, 0, "線種", 5, 128, 70, 9},
    {K::LineStyle, 1072, "線種", 5, 138, 70, 14},
    {K::Label, 0, "線太さ", 5, 156, 70, 9},
    {K::NumberBox, 1063, "線太さ", 5, 166, 70, 14},
};

const qelBarItem kOleItems[] = {
    QEL_LINE_ROWS("枠線色", "枠線種", "枠線太さ", 0),
};

const qelBarItem kLineItems[] = {
    QEL_LINE_ROWS("線色", "線種", "線太さ", 0),
    QEL_LABEL("始点形状", 3),
    QEL_CONTROL(LineEndList, 1093, "始点形状", 3, 14),
    QEL_LABEL("終点形状", 4),
    QEL_CONTROL(LineEndList, 1097, "終点形状", 4, 14),
};

// The order matters: the frame runs from 10 to 256 and the button from 234 to 257, so they
// overlap, and the button stays on top because Qt stacks later children above earlier ones.
const qelBarItem kSelectItems[] = {
    {K::BlackFrame, 770, "", 10, 10, 60, 246},
    {K::PushButton, 1567, "ページ一覧", 9, 234, 60, 23},
    {K::InfoBox, 1176, "文書の情報", 10, 266, 60, 70},
};

const qelBarItem kNewDocItems[] = {
    {K::Label, 0, "作成項目を選択\nしてください", 8, 5, 64, 20},
    {K::PushButton, 32972, "白紙から作成", 6, 52, 66, 28},
    {K::PushButton, 57601, "ファイルを開く", 6, 92, 66, 28},
    {K::PushButton, 691, "サンプルを開く", 6, 132, 66, 28},
    {K::PushButton, 692, "テンプレートから作成", 6, 172, 66, 28},
};

// In a qelCommandButtonBar a button's id is also the command its click posts. Ids need to be
// unique within one table only: 693 appears here and again in kImageItems with another text.
const qelBarItem kInsertImageItems[] = {
    {K::Label, 0, "作成項目を選択\nしてください", 8, 5, 64, 20},
    {K::PushButton, 32865, "画　像", 6, 52, 66, 28},
    {K::PushButton, 124, "地　図", 6, 92, 66, 28},
    {K::PushButton, 32968, "スキャナ", 6, 132, 66, 28},
    {K::PushButton, 1216, "似　顔　絵", 6, 172, 66, 28},
    {K::PushButton, 693, "QR　コード", 6, 212, 66, 28},
};

// A compact layout for a window of 85 by 100 units: apart from the line style, each label stands
// left of its control, so the row macros do not fit.
const qelBarItem kLineWndItems[] = {
    {K::Label, 0, "線種", 1, 1, 30, 9},
    {K::LineStyle, 1072, "線種", 1, 11, 70, 14},
    {K::Label, 0, "線太さ", 1, 31, 28, 9},
    {K::NumberBox, 1063, "線太さ", 31, 31, 40, 14},
    {K::Label, 0, "始点形状", 1, 51, 28, 9},
    {K::LineEndList, 1093, "始点形状", 31, 50, 40, 14},
    {K::Label, 0, "線色", 1, 69, 28, 9},
    {K::ColorWell, 1081, "線色", 31, 69, 40, 12},
};

// Arcs, chords and pies: the line rows, both angles, then the arc's line ends
// or the fill.
#define QEL_ANGLE_ROWS                                                                                                \
    QEL_LINE_ROWS("線色", "線種", "線太さ", 0), QEL_LABEL("開始角度", 3),                                         \
        QEL_CONTROL(NumberBox, 1073, "開始角度", 3, 14), QEL_LABEL("終了角度", 4),                                \
        QEL_CONTROL(NumberBox, 721, "終了角度", 4, 14)

// Both angles are number boxes and report through qelDrawToolBar::OnNumberCommitted, whose base
// version acts on the line width alone and ignores ids 1073 and 721.
const qelBarItem kArcItems[] = {
    QEL_ANGLE_ROWS,
    QEL_LABEL("始点形状", 5),
    QEL_CONTROL(LineEndList, 1093, "始点形状", 5, 14),
    QEL_LABEL("終点形状", 6),
    QEL_CONTROL(LineEndList, 1097, "終点形状", 6, 14),
};

const qelBarItem kChordPieItems[] = {
    QEL_ANGLE_ROWS,
    QEL_LABEL("塗りつぶし", 5),
    QEL_CONTROL(FillSwatch, 732, "塗りつぶし", 5, 20),
};

// The button starts at QEL_ROW(4) + 10 = 130, clear of the fill swatch, which ends at 122.
const qelBarItem kRectBalloonItems[] = {
    QEL_LINE_ROWS("線色", "線種", "線太さ", 0),
    QEL_LABEL("塗りつぶし", 3),
    QEL_CONTROL(FillSwatch, 732, "塗りつぶし", 3, 20),
    {K::PushButton, 741, "文字の詳細設定...", 5, QEL_ROW(4) + 10, 70, 16},
};

const qelBarItem kRoundRectBalloonItems[] = {
    QEL_ROUND_RECT_ROWS,
    {K::PushButton, 741, "文字の詳細設定...", 5, QEL_ROW(5) + 10, 70, 16},
};

const qelBarItem kImageItems[] = {
    QEL_LINE_ROWS("枠線色", "枠線種", "枠線太さ", 0),
    {K::PushButton, 693, "画像ファイル入替...", 5, QEL_ROW(3) + 10, 70, 16},
};

// The labels of the shadow box and the two directions answer clicks, so they
// carry ids of their own.
const qelBarItem kBannerItems[] = {
    QEL_LABEL("フォント", 0),
    QEL_CONTROL(FontList, 1064, "フォント", 0, 14),
    QEL_LABEL("文字色", 1),
    QEL_CONTROL(ColorWell, 1082, "文字色", 1, 14),
    {K::BitmapButton, 787, "太字", 5, QEL_ROW(2) + 4, 16, 16},
    {K::BitmapButton, 788, "斜体", 23, QEL_ROW(2) + 4, 16, 16},
    {K::PushButton, 1200, "文字・形状変更", 5, QEL_ROW(3), 70, 16},
    {K::CheckBox, 1136, "影あり", 5, QEL_ROW(4), 10, 10},
    {K::Label, 1575, "影あり", 17, QEL_ROW(4) + 1, 55, 9},
    QEL_LABEL("影色", 5),
    QEL_CONTROL(ColorWell, 1083, "影色", 5, 14),
    {K::RadioButton, 699, "横書", 5, QEL_ROW(6), 10, 10},
    {K::Label, 1573, "横書", 17, QEL_ROW(6) + 1, 20, 9},
    {K::RadioButton, 698, "縦書", 40, QEL_ROW(6), 10, 10},
    {K::Label, 1574, "縦書", 52, QEL_ROW(6) + 1, 20, 9},
    QEL_LABEL("枠線色", 7),
    QEL_CONTROL(ColorWell2, 1117, "枠線色", 7, 14),
    QEL_LABEL("枠内塗り", 8),
    QEL_CONTROL(ColorWell2, 1116, "枠内塗り", 8, 14),
    {K::GroupNote, 1263,
     "※漢字やひらがな、カタカナに欧文fontを設定すると、日本語部分が正しく表示されない場合があります。\n"
     "欧文fontを使用する場合、半角英数のみ記入してください。",
     3, 262, 74, 84},
};

// The count comes from std::size, so items must be an array and not a pointer; rows can then be
// added without touching a number.
#define QEL_TEMPLATE(id, cx, cy, items) {id, cx, cy, items, int(std::size(items))}

// Several ids may share one table, as 251 and 1175 do. Each id should stand here once, since the
// search stops at the first match.
const qelBarTemplate kTemplates[] = {
    QEL_TEMPLATE(1170, 80, 350, kShapeItems),     QEL_TEMPLATE(1171, 80, 350, kShapeItems),
    QEL_TEMPLATE(675, 80, 350, kShapeItems),      QEL_TEMPLATE(1034, 80, 350, kShapeItems),
    QEL_TEMPLATE(664, 80, 350, kRoundRectItems),  QEL_TEMPLATE(1041, 80, 350, kGroupItems),
    QEL_TEMPLATE(1035, 80, 350, kOleItems),       QEL_TEMPLATE(771, 80, 350, kLineItems),
    QEL_TEMPLATE(11700, 80, 350, kSelectItems),   QEL_TEMPLATE(11707, 80, 350, kNewDocItems),
    QEL_TEMPLATE(11708, 80, 350, kInsertImageItems), QEL_TEMPLATE(463, 85, 100, kLineWndItems),
    QEL_TEMPLATE(253, 80, 350, kArcItems),        QEL_TEMPLATE(251, 80, 350, kChordPieItems),
    QEL_TEMPLATE(1175, 80, 350, kChordPieItems),  QEL_TEMPLATE(275, 80, 350, kRectBalloonItems),
    QEL_TEMPLATE(281, 80, 350, kRoundRectBalloonItems), QEL_TEMPLATE(1025, 80, 350, kImageItems),
    QEL_TEMPLATE(289, 80, 351, kBannerItems),
};

// The font of a button, from the one it was made with, made smaller until
// its text fits; see KeepButtonTextWhole.
class ButtonTextFitter : public QObject {
public:
    // The fitter is a child of its button and dies with it. It keeps the font the button has now
    // as the upper limit, so the button must already have its normal font.
    explicit ButtonTextFitter(QPushButton* button) : QObject(button), m_button(button), m_font(button->font())
    {
        button->installEventFilter(this);
        Fit();
    }
    // Returning false lets the button handle the event as usual; the filter only watches. A text
    // changed later is measured again at the next resize or show.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            Fit();
        return false;
    }

private:
    // Room on either side of the text: the button's frame and a margin.
    static constexpr int kSide = 6;
    static constexpr double kSmallest = 6.0;

    // The ampersand marks a shortcut key and is not drawn, so it is left out of the width. A
    // button 123 pixels wide has room for a line of 123 - 12 = 111 pixels.
    bool Fits(const QFont& font) const
    {
        const QFontMetrics fm(font);
        const QStringList lines = QString(m_button->text()).remove(QLatin1Char('&')).split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
        return widest + 2 * kSide <= m_button->width() &&
               int(lines.size()) * fm.lineSpacing() <= m_button->height() - 2;
    }
    // Each run starts again from m_font, not from the current font, so a button that grows gets
    // its larger text back. From 9 points the steps are 8.5, 8 and so on down to 6, where the loop
    // ends even if the text still does not fit.
    void Fit()
    {
        QFont font = m_font;
        while (!Fits(font) && font.pointSizeF() > kSmallest)
            font.setPointSizeF(std::max(kSmallest, font.pointSizeF() - 0.5));
        // Setting a font makes the widget lay itself out and repaint, so an unchanged one is not
        // set again.
        if (font != m_button->font())
            m_button->setFont(font);
    }

    QPushButton* m_button;
    const QFont m_font;
};

// Controls that make their own window through Create, as the class library's do.
template <typename Control, typename... Args>
QWidget* Made(const RECT& rect, QWidget* bar, int id, Args... args)
{
    // Extra constructor arguments come before the parent, as in the line-end list's leading 0.
    // Create then receives the rectangle and the id.
    auto* control = new Control(args..., bar);
    control->Create(0, rect, bar, UINT(id));
    return control;
}

// Creates one widget and gives it its place, names and id. Every kind needs a case in the switch:
// without one w stays null, and the lines after the switch use it unchecked.
QWidget* MakeItem(const qelBarItem& item, QWidget* bar, const QRect& px)
{
    // The right and bottom edges are computed from the size because QRect::right() is one less
    // than left plus width: left 9 and width 123 give 132 here, while right() gives 131.
    const RECT rect{px.left(), px.top(), px.left() + px.width(), px.top() + px.height()};
    // Drop-down lists get the height of their open list.
    const RECT listRect{rect.left, rect.top, rect.right, rect.top + 240};
    const QString text = QString::fromUtf8(item.text);
    QWidget* w = nullptr;
    switch (item.kind) {
    case K::Label: {
        auto* label = new QLabel(text, bar);
        // Only a text with a line break may wrap; a one-line label stays on one line even where it
        // is wider than its item.
        label->setWordWrap(text.contains(QLatin1Char('\n')));
        w = label;
        break;
    }
    case K::NoteFrame:
    case K::InfoBox: {
        auto* label = new QLabel(text, bar);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        // The box starts empty to be filled later. Its table text serves only as the accessible
        // name, set further down.
        if (item.kind == K::InfoBox)
            label->clear();
        w = label;
        break;
    }
    case K::BlackFrame: {
        auto* frame = new QFrame(bar);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        w = frame;
        break;
    }
    case K::PushButton: w = new QPushButton(text, bar); break;
    case K::NumberBox: w = new qelNumberComboBox(bar); break;
    case K::LineStyle: w = Made<kvoLineComboBox>(listRect, bar, item.id); break;
    case K::ColorWell: w = Made<kvoColorPicker>(rect, bar, item.id); break;
    case K::FillSwatch: w = CreateFillSwatch(bar); break;
    case K::CustomEdit: {
        auto* edit = new CCustomEdit(bar);
        edit->setAlignment(Qt::AlignRight);
        w = edit;
        break;
    }
    case K::LineEndList: w = Made<kvoLineEndComboBox>(listRect, bar, item.id, 0); break;
    case K::FontList: w = new CFontCombo(bar); break;
    case K::BitmapButton: w = new CDibToolBarButton(bar, item.id); break;
    case K::CheckBox: w = new QCheckBox(bar); break;
    case K::RadioButton: w = new QRadioButton(bar); break;
    case K::ColorWell2: w = Made<kvoColorPicker2>(rect, bar, item.id); break;
    case K::GroupNote: {
        auto* group = new QGroupBox(bar);
        auto* note = new QLabel(text, group);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // These insets are pixels inside the group box, not dialog units.
        note->setGeometry(QRect(4, 8, px.width() - 8, px.height() - 12));
        // The note takes the id after its group's, 1264 for 1263, so that number must stay free in
        // the same table.
        SetDlgCtrlID(note, item.id + 1);
        w = group;
        break;
    }
    }
    // These four kinds got their rectangle through Create. Setting px here would also replace the
    // lists' 240 pixel height with that of the closed control.
    if (item.kind != K::LineStyle && item.kind != K::ColorWell && item.kind != K::ColorWell2 &&
        item.kind != K::LineEndList)
        w->setGeometry(px);
    w->setAccessibleName(text);
    if (item.kind != K::Label && item.kind != K::NoteFrame && item.kind != K::InfoBox && item.kind != K::GroupNote &&
        !text.isEmpty())
        w->setToolTip(text);
    if (item.id)
        SetDlgCtrlID(w, item.id);
    // This comes after setGeometry, because the fitter measures the button's width and height as
    // soon as it is made.
    if (item.kind == K::PushButton)
        KeepButtonTextWhole(static_cast<QPushButton*>(w));
    return w;
}

} // namespace

// A null button is ignored. The property marks a button as done, since a second fitter could take
// the already reduced font for the normal one and never let the text grow back.
void KeepButtonTextWhole(QPushButton* button)
{
    // Once per button, however many of its makers ask.
    constexpr const char* kFitted = "brinkeltTextKeptWhole";
    if (!button || button->property(kFitted).toBool())
        return;
    button->setProperty(kFitted, true);
    new ButtonTextFitter(button);
}

const qelBarTemplate* FindBarTemplate(UINT id)
{
    for (const qelBarTemplate& t : kTemplates)
        if (t.id == id)
            return &t;
    return nullptr;
}

// Position and size are rounded separately, so neighbouring edges can differ by a pixel. With a
// base width of 7, x 5 becomes (35 + 2) / 4 = 9 and width 70 becomes 123, which ends at 132, while
// converting 75 directly gives 131.
QRect DialogUnitsToPixels(const QWidget* w, int x, int y, int cx, int cy)
{
    // The average width of the alphabet and the line height, rounded as the
    // platform rounds them.
    const QFontMetrics fm(w->font());
    const int baseX = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    const int baseY = fm.height();
    auto mx = [baseX](int v) { return (v * baseX + 2) / 4; };
    auto my = [baseY](int v) { return (v * baseY + 4) / 8; };
    return QRect(mx(x), my(y), mx(cx), my(cy));
}

BOOL BuildBarTemplate(QWidget* bar, UINT id)
{
    const qelBarTemplate* t = FindBarTemplate(id);
    if (!t)
        return FALSE;
    BuildBarItems(bar, *t);
    return TRUE;
}

// The font has to be set before the first item is made: the unit conversion measures it, and the
// children inherit it, including the buttons whose fitters record it.
void BuildBarItems(QWidget* bar, const qelBarTemplate& t)
{
    QFont font = bar->font();
    font.setPointSize(9);
    bar->setFont(font);
    QLabel* label = nullptr;
    for (int i = 0; i < t.count; ++i) {
        const qelBarItem& item = t.items[i];
        QWidget* w = MakeItem(item, bar, DialogUnitsToPixels(bar, item.x, item.y, item.cx, item.cy));
        // A control's label names it for the screen readers too.
        if (label && item.kind != K::Label && label->text() == w->accessibleName())
            label->setBuddy(w);
        // A label is remembered for the very next item only. The text comparison above is still
        // needed: in the banner table the label "横書" is followed by the "縦書" button, which it must
        // not name.
        label = item.kind == K::Label ? static_cast<QLabel*>(w) : nullptr;
    }
    bar->resize(DialogUnitsToPixels(bar, 0, 0, t.cx, t.cy).size());
}
