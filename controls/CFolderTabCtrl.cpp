/*
 * Lays out, paints and hit-tests a row of trapezoid tabs held as a vector of items. Adding,
 * loading or removing tabs ends in RecalcLayout, which stores a rectangle and a region in each
 * item; painting, hit testing and invalidation read those stored shapes and do not measure again.
 * A left click runs from HitTest to ClickTab, which selects through SelectTab and then emits the
 * signal, so selecting from code stays silent. The current tab is kept as an index, with -1 for
 * none.
 */
#include "controls/CFolderTabCtrl.h"

#include "controls/ControlPaint.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ResourceLookup.h"
#include "platform/ui/SysColors.h"

#include <QMouseEvent>

#include <cstring>

namespace {

constexpr int kOverlap = 8;
constexpr int kTabHeight = 13;

} // namespace

CFolderTabCtrl::CFolderTabCtrl(QWidget* parent) : CDibToolBar(parent)
{
    // Before anything asks for the row's accessible interface, which is
    // then kept for the widget's life.
    InstallFolderTabAccessible();
    // With this set Qt leaves the background alone, so Draw has to fill the whole client area
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("ページタブ"));
    // The fonts exist from the start because RecalcLayout measures with m_fontNormal, and tabs may
    // be added before Create.
    MakeFont(&m_fontNormal, 12);
    MakeFont(&m_fontCurrent, 10);
}

CFolderTabCtrl::~CFolderTabCtrl() = default;

void CFolderTabCtrl::MakeFont(CFont* font, int height)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
    font->DeleteObject();
    font->CreateFontIndirect(&lf);
}

BOOL CFolderTabCtrl::Create(DWORD, const RECT& rect, QWidget* parent, UINT id, DWORD styleFlags)
{
    if (!parent)
        return FALSE;
    m_dwStyleFlags = styleFlags;
    setParent(parent);
    SetDlgCtrlID(this, int(id));
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Create puts the default fonts back, so SetFonts has to come after it to last.
    MakeFont(&m_fontNormal, 12);
    MakeFont(&m_fontCurrent, 10);
    show();
    return TRUE;
}

BOOL CFolderTabCtrl::LoadTabs(UINT stringId)
{
    CString lines;
    if (!LoadStringResource(stringId, &lines))
        return FALSE;
    int start = 0;
    // An empty resource gives no tabs: with start at 1 and a length of 0 the loop is not entered.
    if (lines.IsEmpty())
        start = 1;
    // The <= keeps a last line that is empty: "A\nB" gives A and B, while "A\n" gives A and a tab
    // without text.
    while (start <= lines.GetLength()) {
        int end = lines.Find('\n', start);
        if (end < 0)
            end = lines.GetLength();
        m_tabs.push_back(std::make_unique<CFolderTabItem>());
        m_tabs.back()->m_text = lines.Mid(start, end - start);
        start = end + 1;
    }
    RecalcLayout();
    return TRUE;
}

BOOL CFolderTabCtrl::CreateFromStatic(UINT id, QWidget* parent)
{
    QWidget* placeholder = GetDlgItem(parent, int(id));
    if (!placeholder)
        return FALSE;
    // The geometry is read before the placeholder goes. The right edge is left plus width, because
    // QRect::right() lies one pixel short of the exclusive RECT edge.
    const QRect g = placeholder->geometry();
    delete placeholder;
    return Create(0, RECT{g.left(), g.top(), g.left() + g.width(), g.top() + kTabHeight}, parent, id, 0);
}

void CFolderTabCtrl::AddTab(const CString& text)
{
    m_tabs.push_back(std::make_unique<CFolderTabItem>());
    m_tabs.back()->m_text = text;
    RecalcLayout();
}

void CFolderTabCtrl::AddTabAtHead(const CString& text)
{
    m_tabs.insert(m_tabs.begin(), std::make_unique<CFolderTabItem>());
    m_tabs.front()->m_text = text;
    RecalcLayout();
}

BOOL CFolderTabCtrl::RemoveTab(int index)
{
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    m_tabs.erase(m_tabs.begin() + index);
    RecalcLayout();
    return TRUE;
}

void CFolderTabCtrl::RemoveAllTabs()
{
    m_tabs.clear();
    m_nCurrent = -1;
    RecalcLayout();
}

// The control keeps ownership. Items sit behind unique_ptr, so the pointer survives growth of the
// vector but not the removal of its tab.
CFolderTabItem* CFolderTabCtrl::GetTab(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_tabs[size_t(index)].get();
}

QRect CFolderTabCtrl::RectOf(int index) const
{
    const CRect& r = m_tabs[size_t(index)]->m_rect;
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int CFolderTabCtrl::SelectTab(int index)
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    if (index == m_nCurrent)
        return index;
    // Both the tab that loses the selection and the one that gains it need repainting. update()
    // only queues the areas, so it may run before m_nCurrent changes.
    if (m_nCurrent >= 0 && m_nCurrent < GetItemCount())
        update(RectOf(m_nCurrent));
    update(RectOf(index));
    m_nCurrent = index;
    return index;
}

void CFolderTabCtrl::SetFonts(CFont* normal, CFont* current)
{
    // A null or unreadable font leaves the one in use as it is. Tab widths keep their old measure
    // until RecalcLayout runs.
    LOGFONTA lf;
    if (normal && normal->GetLogFont(&lf)) {
        m_fontNormal.DeleteObject();
        m_fontNormal.CreateFontIndirect(&lf);
    }
    if (current && current->GetLogFont(&lf)) {
        m_fontCurrent.DeleteObject();
        m_fontCurrent.CreateFontIndirect(&lf);
    }
}

int CFolderTabCtrl::HitTest(POINT p) const
{
    if (p.x < 0 || p.y < 0 || p.x >= width() || p.y >= height())
        return -1;
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_tabs[size_t(i)]->m_rgn.PtInRegion(p))
            return i;
    return -1;
}

void CFolderTabCtrl::InvalidateTab(int index, BOOL)
{
    if (index >= 0 && index < GetItemCount())
        update(RectOf(index));
}

void CFolderTabCtrl::RecalcLayout()
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc;
    dc.CreateForImage(&scratch);
    CFont* old = dc.SelectObject(&m_fontNormal);
    int x = 0;
    for (auto& tab : m_tabs) {
        CRect r(0, 0, 0, 0);
        dc.DrawText(tab->m_text, &r, DT_CALCRECT);
        // Text 30 wide gives a tab from 0 to 50 with its lower edge from 8 to 41, and the next tab
        // starts at 50 - 8 = 42. The 20 added pixels are the 10 on either side that DrawTab takes
        // off again for the text.
        r.right += 20;
        r.bottom = r.top + kTabHeight;
        r.OffsetRect(x, 0);
        const POINT trapezoid[4] = {
            {r.left, r.top}, {r.left + 8, r.bottom}, {r.right - 9, r.bottom}, {r.right - 1, r.top}};
        tab->m_rgn.DeleteObject();
        tab->m_rgn.CreatePolygonRgn(trapezoid, 4, WINDING);
        tab->m_rect = r;
        x += r.Width() - kOverlap;
    }
    if (!m_tabs.empty())
        m_nRowWidth = m_tabs.back()->m_rect.right;
    dc.SelectObject(old);
}

int CFolderTabCtrl::DrawTab(CDC* dc, const CFolderTabItem& tab, CFont* font, BOOL current, BOOL disabled)
{
    COLORREF back, text;
    // Disabled wins over current, so a greyed row shows no tab in the window colour.
    if (disabled) {
        back = GetSysColor(COLOR_BTNFACE);
        text = GetSysColor(COLOR_BTNTEXT);
    } else if (current) {
        back = GetSysColor(COLOR_WINDOW);
        text = GetSysColor(COLOR_WINDOWTEXT);
    } else {
        back = GetSysColor(COLOR_BTNFACE);
        text = GetSysColor(COLOR_BTNTEXT);
    }
    dc->SetBkColor(back);
    dc->SetTextColor(text);
    CBrush fill(back);
    CRgn outline;
    outline.CreateFromQRegion(tab.m_rgn.Region());
    dc->FillRgn(&outline, &fill);

    const CRect& r = tab.m_rect;
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen* old = dc->SelectObject(&black);
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.left + 8, r.bottom - 1);
    dc->SelectObject(&shadow);
    dc->LineTo(r.right - 9, r.bottom - 1);
    dc->SelectObject(&black);
    dc->LineTo(r.right - 1, r.top - 1);
    if (!current) {
        dc->SelectObject(&shadow);
        dc->MoveTo(r.right - 10, r.bottom - 1);
        dc->LineTo(r.right - 2, r.top - 1);
    }
    dc->SelectObject(old);

    CRect inner = r;
    inner.DeflateRect(10, 1);
    CFont* oldFont = dc->SelectObject(font);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(tab.m_text, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(oldFont);
    return r.right;
}

void CFolderTabCtrl::Draw(CDC* dc)
{
    const CRect client(0, 0, width(), height());
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    const BOOL disabled = !isEnabled();
    const CFolderTabItem* current = nullptr;
    for (int i = 0; i < GetItemCount(); ++i) {
        const CFolderTabItem& tab = *m_tabs[size_t(i)];
        if (i == m_nCurrent) {
            current = &tab;
            continue;
        }
        // Later tabs lie farther right, so drawing stops at the first one that crosses the client
        // edge.
        if (DrawTab(dc, tab, &m_fontNormal, FALSE, disabled) > client.right)
            break;
    }
    if (current)
        DrawTab(dc, *current, &m_fontCurrent, TRUE, disabled);

    // The top line runs everywhere but across the current tab, which stays
    // open towards the view.
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&black);
    // With the current tab at 42 to 92 in a client 200 wide, the line runs from 92 to 200 and from
    // 0 to 42. Without one, the empty rectangle makes the first stroke span the full width and the
    // last one has no length.
    const CRect cur = current ? current->m_rect : CRect(0, 0, 0, 0);
    dc->MoveTo(cur.right, cur.top);
    dc->LineTo(client.right, client.top);
    // Going round the frame ends in the top left corner, just where the closing LineTo below has
    // to start.
    if (m_dwStyleFlags & FTS_FULLBORDER) {
        dc->MoveTo(client.right - 1, client.top);
        dc->LineTo(client.right - 1, client.bottom - 1);
        dc->LineTo(client.left, client.bottom - 1);
        dc->LineTo(client.left, client.top);
    } else {
        dc->MoveTo(client.left, client.top);
    }
    dc->LineTo(cur.left, cur.top);
    dc->SelectObject(old);
}

void CFolderTabCtrl::paintEvent(QPaintEvent*)
{
    ++m_nPaints;
    PaintThroughDC(this, [this](CDC& dc) { Draw(&dc); });
}

void CFolderTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    ClickTab(HitTest(POINT{p.x(), p.y()}));
}

void CFolderTabCtrl::ClickTab(int index)
{
    if (index < 0 || index >= GetItemCount() || index == m_nCurrent)
        return;
    // Selected first, so a slot that asks GetCurSel already sees the new tab.
    SelectTab(index);
    emit tabClicked(index, GetTab(index));
}
