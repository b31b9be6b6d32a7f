/*
 * Builds a bar from picture buttons, separators and combo boxes, and handles its layout, painting
 * and tips. Items sit in one vector in the order they were added, and the index into it is the
 * handle other calls take. Adding or removing an item, or moving a margin, runs RecalcItemLayout,
 * which places the items one after another and rebuilds the tips. It does nothing until CreateEx
 * has run, which also starts the timer and the idle update pass. Painting covers the background
 * first and then lets the items draw themselves over it.
 */
#include "controls/CBar3DQZ.h"

#include "drawing/view/kvoRectToolTip.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPaintEvent>

namespace {

// Not owned and may be null, so its users test it first. The window has to be replaced through
// SetBarMainWindow before it is destroyed.
CBarMainWindow* g_mainWindow = nullptr;
// The first paint of the first bar lays its items out once more.
bool g_bBarFirstPaint = true;

// The tip of a whole child window.
void AddToolTipForWindow(QWidget* window, const CString& text)
{
    window->setToolTip(ToQString(text));
    window->setAccessibleName(ToQString(text));
}

} // namespace

void SetBarMainWindow(CBarMainWindow* window)
{
    g_mainWindow = window;
}

CBarMainWindow* GetBarMainWindow()
{
    return g_mainWindow;
}

CBar3DQZ::CBar3DQZ(QWidget* parent) : QWidget(parent)
{
    InstallBar3DQZAccessible();
    // Without tracking, Qt sends move events only while a button is held, and the hot pictures
    // would not follow the pointer.
    setMouseTracking(true);
    // Qt no longer clears the widget before a paint, so Draw has to cover the whole client area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Idle calls stop before the items go. Combo items delete their widgets here, which takes them out
// of the bar's children before the QWidget destructor deletes those that are left.
CBar3DQZ::~CBar3DQZ()
{
    QObject::disconnect(m_idle);
    m_items.clear();
}

BOOL CBar3DQZ::CreateEx(QWidget* parent, DWORD controlStyle, DWORD style, const RECT& borders, UINT id)
{
    m_borders = borders;
    if (parent)
        setParent(parent);
    setObjectName(QStringLiteral("bar%1").arg(id));
    setFont(QApplication::font());
    // RecalcItemLayout returns at once until this is set, so items added earlier are only
    // collected.
    m_bCreated = true;
    // Every 200 ms timerEvent checks whether the pointer has left the bar.
    m_timer.start(200, this);
    // The update pass runs each time the event loop runs dry, as menus and
    // bars are brought up to date before the program waits for input.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        m_idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CBar3DQZ::OnIdle);
    show();
    return TRUE;
}

// A hidden bar asks nothing; its items catch up at the first idle moment after it is shown. TRUE
// greys the commands that nobody handles.
void CBar3DQZ::OnIdle()
{
    if (m_pRoute && isVisible())
        OnUpdateCmdUI(m_pRoute, TRUE);
}

BOOL CBar3DQZ::AppendItem(std::unique_ptr<CBarButton> item)
{
    m_items.push_back(std::move(item));
    RecalcItemLayout();
    return TRUE;
}

BOOL CBar3DQZ::AddButton(CBarPicture p0, CBarPicture p1, CBarPicture p2, CBarPicture p3, int id)
{
    // The bar is left null while the pictures are set, because SetStatePicture would otherwise run
    // CalcRect on an item that is not in the list yet. AppendItem lays it out afterwards.
    auto item = std::make_unique<CBarButton>(nullptr);
    CBarPicture pictures[4] = {std::move(p0), std::move(p1), std::move(p2), std::move(p3)};
    for (int state = 0; state < 4; ++state)
        item->SetStatePicture(state, std::move(pictures[state]));
    item->m_pBar = this;
    item->m_nID = id;
    return AppendItem(std::move(item));
}

BOOL CBar3DQZ::AddButtonFromFiles(const CString& f0, const CString& f1, const CString& f2, const CString& f3, int id)
{
    auto item = std::make_unique<CBarButton>(nullptr);
    const CString files[4] = {f0, f1, f2, f3};
    for (int state = 0; state < 4; ++state)
        item->SetStatePictureFile(state, files[state]);
    item->m_pBar = this;
    item->m_nID = id;
    return AppendItem(std::move(item));
}

BOOL CBar3DQZ::AddSeparator()
{
    return AppendItem(std::make_unique<CBarSeparator>(this));
}

BOOL CBar3DQZ::AddImageSeparator(const CString& path)
{
    return AppendItem(std::make_unique<CBarImageSeparator>(this, LoadPictureFile(path)));
}

BOOL CBar3DQZ::AddComboBox(CBarPicture p0, CBarPicture p1, CBarPicture p2, int id)
{
    // The control id is the coming index plus one: in a bar of four items the combo box gets index
    // 4 and the object name combo5.
    auto item = std::make_unique<CBarComboBox>(this, GetItemCount() + 1, std::move(p0), std::move(p1), std::move(p2));
    item->m_nID = id;
    CBarComboBox* combo = item.get();
    m_items.push_back(std::move(item));
    // The widget is made once the item is in the list, and the layout runs last, so that CalcRect
    // finds both the item before it and the widget it has to move.
    combo->CreateCombo();
    const int index = GetItemCount() - 1;
    connect(combo->m_combo, qOverload<int>(&QComboBox::activated), this,
            [this, index](int selection) { OnComboSelChanged(index, selection); });
    if (g_mainWindow)
        g_mainWindow->SetZoomComboBox(combo->m_combo);
    RecalcItemLayout();
    return TRUE;
}

BOOL CBar3DQZ::SetBackgroundPicture(CBarPicture picture)
{
    m_pBackground = std::move(picture);
    return m_pBackground ? TRUE : FALSE;
}

// Dropping the picture in memory makes Draw turn to the file, which it reads again at each paint.
// TRUE does not mean that the file can be read.
BOOL CBar3DQZ::SetBackgroundPictureFile(const CString& path)
{
    m_pBackground.reset();
    m_strBackgroundFile = path;
    return TRUE;
}

// A null picture returns FALSE and keeps the old paddings; a separator file set earlier is then
// used again.
BOOL CBar3DQZ::SetSeparatorPicture(CBarPicture picture, int padLeft, int padRight)
{
    m_pSeparatorPicture = std::move(picture);
    if (!m_pSeparatorPicture)
        return FALSE;
    m_nSeparatorPadLeft = padLeft;
    m_nSeparatorPadRight = padRight;
    return TRUE;
}

BOOL CBar3DQZ::SetSeparatorPictureFile(const CString& path, int padLeft, int padRight)
{
    m_pSeparatorPicture.reset();
    m_strSeparatorFile = path;
    m_nSeparatorPadLeft = padLeft;
    m_nSeparatorPadRight = padRight;
    return TRUE;
}

// A picture in memory wins over the file. One loaded from the file belongs to *temporary, so the
// result is valid only as long as the caller keeps that alive.
const QImage* CBar3DQZ::SeparatorPicture(CBarPicture* temporary) const
{
    if (m_pSeparatorPicture)
        return m_pSeparatorPicture.get();
    if (m_strSeparatorFile.IsEmpty())
        return nullptr;
    *temporary = LoadPictureFile(m_strSeparatorFile);
    return temporary->get();
}

void CBar3DQZ::SetLeftMargin(int x)
{
    m_nLeftMargin = x;
    RecalcItemLayout();
}

void CBar3DQZ::SetTopMargin(int y)
{
    m_nTopMargin = y;
    RecalcItemLayout();
}

// An index out of range gives nullptr, and the methods that take an index rely on this check
// instead of testing the range themselves.
CBarButton* CBar3DQZ::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[size_t(index)].get() : nullptr;
}

int CBar3DQZ::IndexOfItem(const CBarButton* item) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[size_t(i)].get() == item)
            return i;
    return -1;
}

// The items behind the removed one move up to close the gap, so the whole bar is repainted and not
// just one rectangle.
BOOL CBar3DQZ::RemoveItem(int index)
{
    if (!GetItem(index))
        return FALSE;
    m_items.erase(m_items.begin() + index);
    RecalcItemLayout();
    update();
    return TRUE;
}

void CBar3DQZ::RemoveAll()
{
    m_items.clear();
    RecalcItemLayout();
    update();
}

BOOL CBar3DQZ::SetItemTipText(int index, const CString& text)
{
    CBarButton* item = GetItem(index);
    if (!item)
        return FALSE;
    item->m_strTip = text;
    // The tip names the item for assistive technology too.
    if (item->m_nKind == BAR_KIND_COMBO)
        if (QComboBox* combo = static_cast<CBarComboBox*>(item)->m_combo)
            combo->setAccessibleName(ToQString(text));
    RebuildToolTips();
    return TRUE;
}

BOOL CBar3DQZ::SetItemPicture(int index, int state, CBarPicture picture)
{
    CBarButton* item = GetItem(index);
    return item ? item->SetStatePicture(state, std::move(picture)) : FALSE;
}

int CBar3DQZ::GetItemFlags(int index) const
{
    const CBarButton* item = GetItem(index);
    return item ? item->m_nFlags : 0;
}

// 0 means there is no such item. An item added without an id has -1, which the update pass skips.
int CBar3DQZ::GetItemID(int index) const
{
    const CBarButton* item = GetItem(index);
    return item ? item->m_nID : 0;
}

BOOL CBar3DQZ::SetItemID(int index, int id)
{
    CBarButton* item = GetItem(index);
    if (!item)
        return FALSE;
    item->m_nID = id;
    return TRUE;
}

BOOL CBar3DQZ::IsComboItem(int index) const
{
    const CBarButton* item = GetItem(index);
    return item && item->m_nKind == BAR_KIND_COMBO ? TRUE : FALSE;
}

BOOL CBar3DQZ::IsSeparatorItem(int index) const
{
    const CBarButton* item = GetItem(index);
    return item && item->m_nKind == BAR_KIND_SEPARATOR ? TRUE : FALSE;
}

BOOL CBar3DQZ::InvalidateItem(int index)
{
    const CBarButton* item = GetItem(index);
    if (!item)
        return FALSE;
    update(item->GetRect());
    return TRUE;
}

// The order matters, because an item takes its place from the rectangle of the one before it. With
// a left margin of 5, no spacing and a first button 20 wide, the second button starts at 25.
void CBar3DQZ::RecalcItemLayout()
{
    if (!m_bCreated)
        return;
    for (auto& item : m_items)
        item->CalcRect();
    RebuildToolTips();
    updateGeometry();
}

void CBar3DQZ::RebuildToolTips()
{
    // A new tip object drops the rectangles of items that have since moved or gone.
    m_pToolTip = std::make_unique<kvoRectToolTip>(this, nullptr);
    for (auto& item : m_items) {
        if (item->m_strTip.IsEmpty())
            continue;
        if (item->m_nKind == BAR_KIND_COMBO) {
            if (auto* combo = static_cast<CBarComboBox*>(item.get())->m_combo)
                AddToolTipForWindow(combo, item->m_strTip);
        } else {
            // RECT ends one past the last pixel while QRect::right() is the last pixel itself, so
            // the edges are summed: left 5 and width 20 give 25, where right() would give 24.
            const QRect r = item->GetRect();
            AddToolTipForRect(m_pToolTip.get(), this, item->m_strTip,
                              RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, 0);
        }
    }
}

// The cast is sound only for combo items, hence the kind test first. The result is nullptr for a
// bad index, another kind of item or a combo box without its widget.
static _CComboBox* ComboOf(const CBar3DQZ* bar, int index)
{
    if (!bar->IsComboItem(index))
        return nullptr;
    return static_cast<CBarComboBox*>(bar->GetItem(index))->m_combo;
}

BOOL CBar3DQZ::AddComboString(int index, const CString& text)
{
    _CComboBox* combo = ComboOf(this, index);
    if (!combo)
        return FALSE;
    combo->addItem(ToQString(text));
    return TRUE;
}

// Qt sends activated only for a choice made by the user, so a selection set here does not reach
// OnComboSelChanged.
BOOL CBar3DQZ::SetComboCurSel(int index, int sel)
{
    _CComboBox* combo = ComboOf(this, index);
    if (!combo)
        return FALSE;
    if (combo->currentIndex() != sel)
        combo->setCurrentIndex(sel);
    return TRUE;
}

// 0 is returned both for the first entry and when there is no combo box; a combo box with nothing
// selected gives -1.
int CBar3DQZ::GetComboCurSel(int index) const
{
    const _CComboBox* combo = ComboOf(this, index);
    return combo ? combo->currentIndex() : 0;
}

int CBar3DQZ::GetComboCount(int index) const
{
    const _CComboBox* combo = ComboOf(this, index);
    return combo ? combo->count() : 0;
}

// The width runs from the bar's left edge to the last pixel of the items: an item at 30 that is 20
// wide has right() 49, which gives 50. An empty bar asks for a width of 1.
QSize CBar3DQZ::sizeHint() const
{
    QRect wanted(0, 0, 1, m_nThickness);
    for (const auto& item : m_items)
        wanted = wanted.united(item->GetRect());
    return QSize(wanted.right() + 1, m_nThickness);
}

void CBar3DQZ::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    Draw(&p, rect(), event->rect());
}

void CBar3DQZ::Draw(QPainter* dc, const QRect& client, const QRect& paint)
{
    if (g_bBarFirstPaint) {
        RecalcItemLayout();
        g_bBarFirstPaint = false;
    }
    dc->setClipRect(paint);
    // Owns a background read from the file and has to live until the tiles are drawn.
    CBarPicture temporary;
    const QImage* background = m_pBackground.get();
    if (!background && !m_strBackgroundFile.IsEmpty()) {
        temporary = LoadPictureFile(m_strBackgroundFile);
        background = temporary.get();
    }
    // The null test also keeps the loops finite, since a null image has size 0 and the steps would
    // never advance. A picture 32 wide on a client 100 wide is drawn at 0, 32, 64 and 96.
    if (background && !background->isNull()) {
        for (int y = client.top(); y <= client.bottom(); y += background->height())
            for (int x = client.left(); x <= client.right(); x += background->width())
                dc->drawImage(x, y, *background);
    } else {
        dc->fillRect(client, palette().color(QPalette::Button));
    }
    for (auto& item : m_items)
        item->Draw(dc);
}
