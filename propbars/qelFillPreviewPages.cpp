/*
 * Shows an image list as pages of clickable previews and turns a click into a pattern or texture
 * fill for the owning tab. The grid page does the shared work: it builds the cells once, fills
 * them page by page, scrolls, and maps a cell back to a list index. The derived pages supply what
 * goes into a cell and what a pick means. The scroll bar's value is the record of the page shown,
 * and m_nSelected is the list index that ShowPage marks as pressed. ResetSelection must run before
 * ShowPage or SetFill takes a fill, since these use the cells without checking that they exist.
 */
#include "propbars/qelFillPreviewPages.h"

#include "drawing/model/kvoImageList.h"
#include "drawing/view/kvoColorDrawing.h"
#include "platform/image/CBaseImage.h"
#include "platform/image/CDib.h"
#include "platform/ui/ControlId.h"

#include <QPainter>
#include <QScrollBar>

// --- previews ----------------------------------------------------------------------

qelFillPreviewWnd::qelFillPreviewWnd(QWidget* parent) : QAbstractButton(parent)
{
    // A click on a preview does not take the keyboard focus from another control.
    setFocusPolicy(Qt::NoFocus);
}

BOOL qelFillPreviewWnd::Create(DWORD, const RECT& rect, QWidget* parent, UINT id)
{
    if (!parent)
        return FALSE;
    setParent(parent);
    SetDlgCtrlID(this, int(id));
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    setFont(parent->font());
    // Qt hides a widget when its parent changes, so it has to be shown again after setParent.
    show();
    return TRUE;
}

void qelFillPreviewWnd::SetPressed(BOOL pressed)
{
    m_bPressed = pressed;
    update();
}

void qelFillPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kvoSysColor::BtnFace);
    // A cell without a picture is plain background with no edge, so it does not look like a
    // button.
    if (!HasPicture())
        return;
    kvoDrawEdge(&p, rect(), !m_bPressed);
    DrawPicture(&p, rect().adjusted(3, 3, -3, -3));
}

void qelPatternPreviewWnd::SetPattern(kvoImageList* list, int index, COLORREF background, COLORREF foreground)
{
    m_pList = list;
    // Without a list the painter keeps the global one: the preview stays empty by m_pList.
    m_pattern.SetPattern(list, index, background, foreground);
    m_pattern.SetIndex(index);
    UpdatePicture();
}

BOOL qelPatternPreviewWnd::HasPicture() const
{
    // Both are needed: a list with index -1 is as empty as an index without a list.
    return m_pList && m_pattern.GetIndex() >= 0;
}

void qelPatternPreviewWnd::UpdatePicture()
{
    // The old image goes first, so the early returns below leave an empty cell and not a stale
    // picture.
    m_picture = QImage();
    if (!HasPicture())
        return;
    // The colours or the index may have changed since the last call, so the bitmap is made anew
    // before it is painted.
    m_pattern.ClearRememberedBox();
    m_pattern.CreatePatternBitmap();
    // The 6 pixels are the 3-pixel inset that paintEvent leaves on each side. DrawPicture does not
    // scale, so the two must agree: a 44-pixel cell gets a 38-pixel image.
    const QSize size(std::max(0, width() - 6), std::max(0, height() - 6));
    if (size.isEmpty())
        return;
    m_picture = QImage(size, QImage::Format_RGB32);
    m_picture.fill(kvoSysColor::BtnFace);
    QPainter p(&m_picture);
    qelPaintFill(&p, QRect(QPoint(0, 0), size), &m_pattern);
}

void qelPatternPreviewWnd::DrawPicture(QPainter* p, const QRect& r)
{
    if (!m_picture.isNull())
        p->drawImage(r.topLeft(), m_picture);
}

void qelTexturePreviewWnd::SetPicture(CBaseImage* picture)
{
    m_pPicture = picture;
    update();
}

void qelTexturePreviewWnd::DrawPicture(QPainter* p, const QRect& r)
{
    CDib* dib = m_pPicture ? m_pPicture->GetDib() : nullptr;
    if (!dib || dib->IsEmpty())
        return;
    // Unlike a pattern, the texture image is stretched or shrunk to fill the rectangle.
    p->drawImage(r, dib->ToImage());
}

// --- the grid ----------------------------------------------------------------------

QRect qelFillPreviewGridPage::CellRect(const QRect& box, int row, int column)
{
    // Each row has one gap above it, and the two further gaps stay free below the last row; the
    // columns are spaced evenly with one gap on either side.
    const int v = (box.height() - kCell * kRows) / (kRows + 2);
    const int g = (box.width() - kCell * kColumns) / (kColumns + 1);
    return QRect(box.left() + g * (column + 1) + kCell * column, box.top() + v * (row + 1) + kCell * row, kCell,
                 kCell);
}

int qelFillPreviewGridPage::GetPageCount() const
{
    kvoImageList* list = GetList();
    const int n = list ? list->GetCount() : 0;
    // Rounds up: one item more than kPerPage makes two pages, and an empty list makes none.
    return (n + kPerPage - 1) / kPerPage;
}

int qelFillPreviewGridPage::GetScrollPos() const
{
    // A hidden bar means a single page, so the position is 0. isVisibleTo ignores whether the page
    // itself is showing, so the answer also holds on a tab that is not in front.
    return m_pScroll && m_pScroll->isEnabled() && m_pScroll->isVisibleTo(this) ? m_pScroll->value() : 0;
}

void qelFillPreviewGridPage::ReleaseAll()
{
    for (qelFillPreviewWnd* preview : m_previews)
        if (preview && preview->IsPressed())
            preview->SetPressed(FALSE);
}

void qelFillPreviewGridPage::ResetSelection()
{
    if (!m_previews[0]) {
        // The grid leaves 20 pixels on the right for the scroll bar and at
        // the bottom for the pattern colours.
        const QRect box(0, 0, width() - 20, height() - 20);
        for (int k = 0; k < kPerPage; ++k) {
            m_previews[size_t(k)] = NewPreview();
            const QRect cell = CellRect(box, k / kColumns, k % kColumns);
            // QRect's right and bottom are the last pixels inside, while RECT's lie one past them,
            // hence the + 1. Control ids start at 1, one above the cell number.
            m_previews[size_t(k)]->Create(0, RECT{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1}, this,
                                          UINT(k + 1));
            connect(m_previews[size_t(k)], &QAbstractButton::clicked, this, [this, k] { OnPreviewClicked(k); });
        }
        const QRect first = CellRect(box, 0, 0), last = CellRect(box, kRows - 1, kColumns - 1);
        m_pScroll = new QScrollBar(Qt::Vertical, this);
        SetDlgCtrlID(m_pScroll, int(kScrollId));
        m_pScroll->setAccessibleName(QStringLiteral("スクロール"));
        m_pScroll->setGeometry(last.right() + 1 + 2, first.top(), 20, last.bottom() - first.top() + 1);
        // Qt emits actionTriggered when the slider position has moved but the value has not. The
        // value is therefore still the page shown, and OnVScroll counts from it: a step down from
        // page 1 arrives with position 2 and value 1.
        connect(m_pScroll, &QAbstractSlider::actionTriggered, this, [this](int action) {
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: OnVScroll(SB_LINEUP); break;
            case QAbstractSlider::SliderSingleStepAdd: OnVScroll(SB_LINEDOWN); break;
            case QAbstractSlider::SliderPageStepSub: OnVScroll(SB_PAGEUP); break;
            case QAbstractSlider::SliderPageStepAdd: OnVScroll(SB_PAGEDOWN); break;
            case QAbstractSlider::SliderMove: OnVScroll(SB_THUMBPOSITION, m_pScroll->sliderPosition()); break;
            default: return;
            }
            // The page shown decides the position, not the slider's own step.
            m_pScroll->setSliderPosition(m_pScroll->value());
        });
        // The colour pickers are added after the cells exist and before the first page is filled.
        BuildExtras();
        const int pages = GetPageCount();
        if (pages > 1) {
            const QSignalBlocker quiet(m_pScroll);
            m_pScroll->setRange(0, pages - 1);
            m_pScroll->setPageStep(1);
            m_pScroll->setValue(0);
            m_pScroll->show();
        } else {
            // GetScrollPos relies on the bar being hidden when there is at most one page.
            m_pScroll->hide();
        }
        ShowPage(0);
    }
    // Runs on every call, so a reset clears the mark but keeps the page shown.
    m_nSelected = -1;
    ReleaseAll();
}

void qelFillPreviewGridPage::ShowPage(int page)
{
    // All cells are emptied first, because the last page may fill only some of them.
    for (int k = 0; k < kPerPage; ++k) {
        ClearPreview(k);
        m_previews[size_t(k)]->setToolTip(QString());
        m_previews[size_t(k)]->setAccessibleName(QString());
        m_previews[size_t(k)]->SetPressed(FALSE);
    }
    kvoImageList* list = GetList();
    const int n = list ? list->GetCount() : 0;
    int filled = 0;
    for (int i = 0; i < n && filled < kPerPage; ++i) {
        // The first item taken is page * kPerPage, so cell k holds item page * kPerPage + k, the
        // sum OnPreviewClicked relies on.
        if (i / kPerPage < page)
            continue;
        FillPreview(filled, i);
        _kvoImageListItem* item = list->GetAt(i);
        const QString name = item ? ToQString(item->GetName()) : QString();
        m_previews[size_t(filled)]->setToolTip(name);
        m_previews[size_t(filled)]->setAccessibleName(name);
        m_previews[size_t(filled)]->SetPressed(i == m_nSelected);
        ++filled;
    }
    if (m_pScroll && m_pScroll->isVisibleTo(this)) {
        // The value is set quietly here, and later clicks read it as the current page.
        const QSignalBlocker quiet(m_pScroll);
        m_pScroll->setValue(page);
    }
}

void qelFillPreviewGridPage::OnVScroll(int code, int thumb)
{
    const int pos = GetScrollPos();
    int target;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        // Going up stops at page 0, which is simply shown again.
        ShowPage(std::max(0, pos - 1));
        return;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: target = pos + 1; break;
    case SB_THUMBPOSITION: target = thumb; break;
    default: return;
    }
    // A target past the end is ignored: with three pages, a step down from page 2 would give 3,
    // above the last page 2, and nothing changes.
    if (target >= 0 && target <= GetPageCount() - 1)
        ShowPage(target);
}

void qelFillPreviewGridPage::OnPreviewClicked(int k)
{
    kvoImageList* list = GetList();
    // Empty cells of a partly filled page do not react.
    if (!list || k < 0 || k >= kPerPage || !m_previews[size_t(k)]->HasPicture())
        return;
    // Cell 3 on page 2 is item 3 + 2 * kPerPage.
    const int index = k + kPerPage * GetScrollPos();
    if (index >= list->GetCount())
        return;
    ReleaseAll();
    m_previews[size_t(k)]->SetPressed(TRUE);
    Pick(index);
}

// --- patterns ----------------------------------------------------------------------

qelPatternTabPage::qelPatternTabPage(QWidget* parent) : qelFillPreviewGridPage(parent)
{
    setAccessibleName(QStringLiteral("パターン"));
    m_pattern.SetForeColor(0);
    m_pattern.SetBackColor(0xFFFFFF);
    // No pattern is picked yet; the colours start as black on white.
    m_pattern.SetIndex(-1);
}

kvoColorPicker* qelPatternTabPage::GetPicker(UINT id) const
{
    return qobject_cast<kvoColorPicker*>(GetDlgItem(this, int(id)));
}

void qelPatternTabPage::BuildExtras()
{
    const int w = width(), b = height();
    auto picker = [&](UINT id, const char* name, int left, int right) {
        // The pickers share the bottom strip with 10 pixels between them: at width 300 they span 0
        // to 145 and 155 to 300.
        kvoColorPicker* p = qelMakePagePicker(this, id, name, RECT{left, b - 20, right, b}, &m_notify);
        // The picker sizes its own height; keep its bottom on the page's.
        p->move(left, b - p->height());
        return p;
    };
    picker(kForeId, "前景色", 0, w / 2 - 5)->SetColor(m_pattern.GetForeColor());
    picker(kBackId, "背景色", w / 2 + 5, w)->SetColor(m_pattern.GetBackColor());
}

void qelPatternTabPage::ClearPreview(int k)
{
    // The NULL list and index -1 make HasPicture false, which empties the cell; it still receives
    // the current colours.
    Preview(k)->SetPattern(nullptr, -1, m_pattern.GetBackColor(), m_pattern.GetForeColor());
    Preview(k)->update();
}

void qelPatternTabPage::FillPreview(int k, int index)
{
    Preview(k)->SetPattern(GetList(), index, m_pattern.GetBackColor(), m_pattern.GetForeColor());
    Preview(k)->update();
}

void qelPatternTabPage::Pick(int index)
{
    // The pick combines the clicked pattern with the two colours the page holds now.
    m_pattern.SetPattern(GetList(), index, m_pattern.GetBackColor(), m_pattern.GetForeColor());
    if (m_pOwner)
        m_pOwner->ChooseFill(&m_pattern);
}

void qelPatternTabPage::OnColorChosen(UINT ctrlId)
{
    kvoColorPicker* picker = GetPicker(ctrlId);
    if (!picker || (ctrlId != kForeId && ctrlId != kBackId))
        return;
    const COLORREF colour = picker->GetColor();
    if (ctrlId == kForeId)
        m_pattern.SetForeColor(colour);
    else
        m_pattern.SetBackColor(colour);
    m_pattern.ClearRememberedBox();
    m_pattern.CreatePatternBitmap();
    int pressed = -1;
    for (int k = 0; k < kPerPage; ++k) {
        qelPatternPreviewWnd* preview = Preview(k);
        // The cells may not have been built yet.
        if (!preview)
            continue;
        if (ctrlId == kForeId)
            preview->GetPattern()->SetForeColor(colour);
        else
            preview->GetPattern()->SetBackColor(colour);
        preview->UpdatePicture();
        preview->update();
        if (pressed < 0 && preview->IsPressed())
            pressed = k;
    }
    // The recoloured pick goes to the tab only when there is one.
    if (pressed >= 0)
        OnPreviewClicked(pressed);
}

void qelPatternTabPage::SetFill(kvoFillDraw* fill)
{
    if (!fill || !(fill->GetKind() & KVO_FILL_PATTERN))
        return;
    auto* pattern = static_cast<kvoPatternDraw*>(fill);
    const int index = pattern->GetIndex();
    const COLORREF back = pattern->GetBackColor(), fore = pattern->GetForeColor();
    // The index and the colours must be stored before ShowPage, which marks the cell by
    // m_nSelected and fills the cells with m_pattern's colours.
    m_nSelected = index;
    m_pattern.SetBackColor(back);
    m_pattern.SetForeColor(fore);
    m_pattern.ClearRememberedBox();
    if (kvoColorPicker* p = GetPicker(kBackId))
        p->SetColor(back);
    if (kvoColorPicker* p = GetPicker(kForeId))
        p->SetColor(fore);
    // A negative index means no pattern: the first page is shown and nothing is pressed.
    ShowPage(index >= 0 ? index / kPerPage : 0);
    for (int k = 0; k < kPerPage; ++k) {
        qelPatternPreviewWnd* preview = Preview(k);
        preview->GetPattern()->SetBackColor(back);
        preview->GetPattern()->SetForeColor(fore);
        preview->UpdatePicture();
        preview->update();
    }
    if (index >= 0)
        Preview(index % kPerPage)->SetPressed(TRUE);
}

// --- textures ----------------------------------------------------------------------

qelTextureTabPage::qelTextureTabPage(QWidget* parent) : qelFillPreviewGridPage(parent)
{
    setAccessibleName(QStringLiteral("テクスチャ"));
}

void qelTextureTabPage::ClearPreview(int k)
{
    static_cast<qelTexturePreviewWnd*>(m_previews[size_t(k)])->SetPicture(nullptr);
}

void qelTextureTabPage::FillPreview(int k, int index)
{
    _kvoImageListItem* item = GetList() ? GetList()->GetAt(index) : nullptr;
    // A missing item gives the cell no picture instead of failing.
    static_cast<qelTexturePreviewWnd*>(m_previews[size_t(k)])->SetPicture(item ? item->GetImage() : nullptr);
}

void qelTextureTabPage::Pick(int index)
{
    // The list is set through a static call, not on m_texture alone, and it goes first because the
    // index refers to a position in it.
    kvoTextureDraw::SetTextureList(GetList());
    m_texture.SetIndex(index);
    if (m_pOwner)
        m_pOwner->ChooseFill(&m_texture);
}

void qelTextureTabPage::SetFill(kvoFillDraw* fill)
{
    // Other kinds of fill are ignored, so the page keeps its current page and mark.
    if (!fill || !(fill->GetKind() & KVO_FILL_TEXTURE))
        return;
    const int index = static_cast<kvoTextureDraw*>(fill)->GetIndex();
    m_nSelected = index;
    ShowPage(index >= 0 ? index / kPerPage : 0);
    ReleaseAll();
    // The remainder is the cell on the page just shown: index kPerPage + 2 is cell 2 of page 1.
    if (index >= 0)
        m_previews[size_t(index % kPerPage)]->SetPressed(TRUE);
}
