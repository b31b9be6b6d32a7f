/*
 * Edits a two-colour gradient and shows it in a framed square. ResetSelection builds the controls
 * once from the current page size. A colour or type chosen by the user is written into m_gradient,
 * which then goes to the owner as a whole. SetFill copies a given gradient into m_gradient and the
 * controls, and does not call the owner. Painting reads m_gradient, but only while the list has a
 * type selected.
 */
#include "propbars/qelFillGradientPage.h"

#include "platform/ui/ControlId.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>

// The empty string ends the list for the loop that fills the combo box; the nine names before it
// stand for types 0 to 8, so their order must not change.
const char* const qelGradienTabPage::TypeNames[] = {
    "横１", "横２", "縦１", "縦２", "右下角", "左下角", "中心", "右上対角線", "右下対角線", "",
};

qelGradienTabPage::qelGradienTabPage(QWidget* parent) : qelFillTabPage(parent)
{
    setAccessibleName(QStringLiteral("グラデーション"));
}

qelGradienTabPage::~qelGradienTabPage() = default;

kvoColorPicker* qelGradienTabPage::GetPicker(UINT id) const
{
    // The cast gives NULL for an id that belongs to another kind of control, such as the type
    // list.
    return qobject_cast<kvoColorPicker*>(GetDlgItem(this, int(id)));
}

void qelGradienTabPage::ResetSelection()
{
    if (m_pFirst || m_pSecond)
        return;
    const int w = width();
    // The column is centred on a quarter of the width: at width 400 it runs from 15 to 185.
    // GetPreviewRect repeats the right edge, so both formulas must change together.
    const int left = w / 4 - w / 5 - 5, right = w / 4 + w / 5 + 5;
    const int third = height() / 3;
    const int textHeight = fontMetrics().height();

    auto label = [this](const char* text, int l, int t, int r, int b) {
        auto* l_ = new QLabel(QString::fromUtf8(text), this);
        l_->setGeometry(l, t, r - l, b - t);
        l_->show();
        return l_;
    };
    auto picker = [&](UINT id, const char* name, int top) {
        return qelMakePagePicker(this, id, name, RECT{left, top, right, top}, &m_notify);
    };
    QLabel* first = label("色１", left, 0, right, textHeight);
    m_pFirst = picker(kFirstColorId, "色１", textHeight + 2);
    QLabel* second = label("色２", left, third, right, third + textHeight);
    m_pSecond = picker(kSecondColorId, "色２", third + textHeight + 2);
    QLabel* type = label("種類", left, 2 * third, right, 2 * third + textHeight);
    m_pTypes = new QComboBox(this);
    SetDlgCtrlID(m_pTypes, int(kTypeListId));
    m_pTypes->setAccessibleName(QStringLiteral("種類"));
    m_pTypes->setGeometry(left, 2 * third + textHeight + 2, right - left, m_pTypes->sizeHint().height());
    for (int i = 0; *TypeNames[i]; ++i)
        m_pTypes->addItem(QString::fromUtf8(TypeNames[i]));
    // No type is selected at first, which keeps the preview blank.
    m_pTypes->setCurrentIndex(-1);
    m_pTypes->show();
    first->setBuddy(m_pFirst);
    second->setBuddy(m_pSecond);
    type->setBuddy(m_pTypes);
    // Qt emits activated only for a choice by the user, so setting the index from code does not
    // reach OnTypeChosen.
    connect(m_pTypes, &QComboBox::activated, this, [this](int index) { OnTypeChosen(index); });

    const QRect preview = GetPreviewRect();
    m_pPreviewLabel = label("プレビュー", preview.center().x() - 46, 0, preview.center().x() + 46, 0);
    m_pPreviewLabel->setAlignment(Qt::AlignCenter);
    // The label ends 2 pixels above the square, which leaves room for the one-pixel frame around
    // it.
    m_pPreviewLabel->setGeometry(preview.left(), height() / 2 - 48 - textHeight, 92, textHeight);

    m_pFirst->SetColor(m_gradient.GetColor1());
    m_pSecond->SetColor(m_gradient.GetColor2());
}

QRect qelGradienTabPage::GetPreviewRect() const
{
    const int w = width();
    const int pickersRight = w / 4 + w / 5 + 5;
    // The square is centred in the space right of the pickers: at width 400 that is 185 + 107 - 46
    // = 246.
    const int left = pickersRight + (w - pickersRight) / 2 - 46;
    return QRect(left, height() / 2 - 46, 92, 92);
}

void qelGradienTabPage::SetFill(kvoFillDraw* fill)
{
    // A NULL fill or one of another kind leaves the page as it is.
    if (!fill || !(fill->GetKind() & KVO_FILL_GRADIENT))
        return;
    const auto* g = static_cast<const kvoGradientDraw*>(fill);
    // The page's own angle stays: the pages offer no angle to change.
    m_gradient.SetColor1(g->GetColor1());
    m_gradient.SetColor2(g->GetColor2());
    m_gradient.SetGradientType(g->GetGradientType());
    if (m_pTypes) {
        const QSignalBlocker quiet(m_pTypes);
        // A type outside the list selects no entry instead of a wrong one, and the preview then
        // stays blank.
        m_pTypes->setCurrentIndex(g->GetGradientType() >= 0 && g->GetGradientType() < m_pTypes->count()
                                      ? g->GetGradientType()
                                      : -1);
    }
    if (m_pFirst)
        m_pFirst->SetColor(g->GetColor1());
    if (m_pSecond)
        m_pSecond->SetColor(g->GetColor2());
    update();
}

void qelGradienTabPage::OnColorChosen(UINT ctrlId)
{
    kvoColorPicker* picker = GetPicker(ctrlId);
    if (!picker)
        return;
    if (ctrlId == kFirstColorId)
        m_gradient.SetColor1(picker->GetColor());
    else if (ctrlId == kSecondColorId)
        m_gradient.SetColor2(picker->GetColor());
    else
        return;
    // The owner gets both colours and the type, not just the colour that changed.
    if (m_pOwner)
        m_pOwner->ChooseFill(&m_gradient);
    update();
}

void qelGradienTabPage::OnTypeChosen(int index)
{
    m_gradient.SetGradientType(index);
    if (m_pOwner)
        m_pOwner->ChooseFill(&m_gradient);
    update();
}

void qelGradienTabPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect square = GetPreviewRect();
    if (m_pTypes && m_pTypes->currentIndex() >= 0 && !m_pTypes->currentText().isEmpty())
        qelPaintFill(&p, square, &m_gradient);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // The pen draws one pixel past the rectangle's size, so this frame lies just outside the
    // 92-pixel square on all four sides.
    p.drawRect(square.adjusted(-1, -1, 0, 0));
}
