/*
 * Shows a row of tabs with one page of fill choices behind each, and keeps a copy of the fill now
 * chosen. Initialize must run first, because pages exist only for tabs in the row; each is then
 * created when first needed. A fill from outside enters through SetFill, one picked on a page
 * through ChooseFill, and both use Show to copy it, select its tab and clear the other pages.
 */
#include "propbars/qelFillTab.h"

#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoTextureDraw.h"
#include "drawing/view/kvoColorDrawing.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelFillColorPage.h"
#include "propbars/qelFillFilePage.h"
#include "propbars/qelFillGradientPage.h"
#include "propbars/qelFillPreviewPages.h"

#include <QPainter>
#include <QTabBar>

namespace {

// A tab's index is also its page's slot in m_pages, so this order must match the page indexes. The
// file page comes last because Initialize drops it by stopping one short.
const char* const kTabTexts[qelFillTab::kPageSlots] = {"色", "ｸﾞﾗﾃﾞｰｼｮﾝ", "ﾃｸｽﾁｬ", "ﾊﾟﾀｰﾝ", "ﾌｧｲﾙ"};

} // namespace

// The fill is rendered at the origin of an image of its own and then copied to r, so the CDC needs
// no offset.
void qelPaintFill(QPainter* p, const QRect& r, kvoFillDraw* fill)
{
    if (!fill || r.isEmpty())
        return;
    QImage image(r.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&image);
    const RECT box{0, 0, r.width(), r.height()};
    fill->FillRect(&dc, &box);
    dc.Flush();
    p->drawImage(r.topLeft(), image);
}

kvoColorPicker* qelMakePagePicker(QWidget* page, UINT id, const char* name, const RECT& rect, kvoEventNotify* listener)
{
    auto* picker = new kvoColorPicker(page);
    picker->Create(0, rect, page, id);
    SetDlgCtrlID(picker, int(id));
    picker->setAccessibleName(QString::fromUtf8(name));
    picker->setToolTip(picker->accessibleName());
    picker->SetListener(listener);
    return picker;
}

// The page becomes a child of the tab, which then owns it, and stays hidden until OnSelChange
// shows it.
BOOL qelFillTabPage::Create(DWORD, const RECT& rect, qelFillTab* owner, UINT id)
{
    m_pOwner = owner;
    if (!owner)
        return FALSE;
    setParent(owner);
    SetDlgCtrlID(this, int(id));
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    setFont(owner->font());
    hide();
    return TRUE;
}

qelFillTab::qelFillTab(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("塗りつぶしの種類"));
}

qelFillTab::~qelFillTab() = default;

void qelFillTab::Initialize()
{
    if (m_pTabBar)
        return;
    m_pTabBar = new QTabBar(this);
    m_pTabBar->setAccessibleName(QStringLiteral("塗りつぶしの種類"));
    m_pTabBar->setDrawBase(true);
    m_pTabBar->setExpanding(false);
    m_pTabBar->setUsesScrollButtons(false);
    const int count = HasFilePage() ? kPageSlots : kPageSlots - 1;
    for (int i = 0; i < count; ++i) {
        m_pTabBar->addTab(QString::fromUtf8(kTabTexts[i]));
        m_pTabBar->setTabToolTip(i, QString::fromUtf8(kTabTexts[i]));
    }
    m_pTabBar->move(0, 0);
    m_pTabBar->resize(width(), m_pTabBar->sizeHint().height());
    FitTabRow();
    m_pTabBar->show();
    // The pages sit 10 pixels inside the frame, below the row of tabs.
    const int row = m_pTabBar->sizeHint().height();
    // Computed after FitTabRow so that width() includes any growth: a tab widened from 200 to 230
    // gets a page area ending at 220.
    m_rcPage = RECT{10, row + 10, width() - 10, height() - 10};
    EnsurePage(kColorPage);
    // Connected last: adding the first tab already changes the current index, and OnSelChange
    // would otherwise create a page before m_rcPage is set.
    connect(m_pTabBar, &QTabBar::currentChanged, this, [this] { OnSelChange(); });
}

// Widens the tab and its existing pages when the row needs more room, and never shrinks them. The
// result is the pixels gained, by which the palette must widen too; 0 means the row already fits.
int qelFillTab::FitTabRow()
{
    if (!m_pTabBar)
        return 0;
    m_pTabBar->ensurePolished();
    const int grown = m_pTabBar->sizeHint().width() - width();
    if (grown <= 0)
        return 0;
    resize(width() + grown, height());
    m_pTabBar->resize(width(), m_pTabBar->height());
    m_rcPage.right += grown;
    for (qelFillTabPage* page : m_pages)
        if (page)
            page->resize(page->width() + grown, page->height());
    return grown;
}

void qelFillTab::paintEvent(QPaintEvent*)
{
    if (!m_pTabBar)
        return;
    // The frame of the pages, joined to the row of tabs.
    QPainter p(this);
    const int top = m_pTabBar->height() - 1;
    kvoDrawEdge(&p, QRect(0, top, width(), height() - top), TRUE);
}

int qelFillTab::GetCurSel() const { return m_pTabBar ? m_pTabBar->currentIndex() : -1; }

void qelFillTab::SetCurSel(int index)
{
    if (m_pTabBar && index != m_pTabBar->currentIndex()) {
        // With signals blocked, OnSelChange does not run from here; a caller that needs the
        // visible page switched must call it, as SetFill does.
        const QSignalBlocker quiet(m_pTabBar);
        m_pTabBar->setCurrentIndex(index);
    }
}

int qelFillTab::GetTabCount() const { return m_pTabBar ? m_pTabBar->count() : 0; }

qelFillTabPage* qelFillTab::GetPage(int index) const
{
    return index >= 0 && index < kPageSlots ? m_pages[size_t(index)] : nullptr;
}

qelFillTabPage* qelFillTab::MakePage(int index)
{
    switch (index) {
    case kColorPage: return new qelColorPage;
    case kGradientPage: return new qelGradienTabPage;
    case kTexturePage: return new qelTextureTabPage;
    case kPatternPage: return new qelPatternTabPage;
    case kFilePage: return HasFilePage() ? new qelFileNamePage : nullptr;
    default: return nullptr;
    }
}

qelFillTabPage* qelFillTab::EnsurePage(int index)
{
    if (index < 0 || index >= GetTabCount())
        return nullptr;
    // A reference to the slot, so the new page is stored in m_pages and found again by the next
    // call.
    qelFillTabPage*& page = m_pages[size_t(index)];
    if (!page) {
        page = MakePage(index);
        if (!page)
            return nullptr;
        // Page ids follow the tab's own id: under id 727, index 0 gets 728 and index 3 gets 731.
        page->Create(0, m_rcPage, this, UINT(GetDlgCtrlID(this) + index + 1));
        page->ResetSelection();
    }
    return page;
}

void qelFillTab::OnSelChange()
{
    const int current = GetCurSel();
    qelFillTabPage* shown = EnsurePage(current);
    if (!shown)
        return;
    for (qelFillTabPage* page : m_pages)
        if (page && page != shown)
            page->hide();
    shown->show();
}

// The first matching kind bit decides. A texture with a file name goes to the file page only where
// there is one, otherwise to the texture page; an unknown kind gives -1.
int qelFillTab::PageForFill(const kvoFillDraw* fill, BOOL withFilePage)
{
    if (!fill)
        return kColorPage;
    const DWORD kind = fill->GetKind();
    if (kind & KVO_FILL_BRUSH)
        return kColorPage;
    if (kind & KVO_FILL_GRADIENT)
        return kGradientPage;
    if (kind & KVO_FILL_TEXTURE) {
        const bool fromFile = !static_cast<const kvoTextureDraw*>(fill)->GetFileName().IsEmpty();
        return withFilePage && fromFile ? kFilePage : kTexturePage;
    }
    if (kind & KVO_FILL_PATTERN)
        return kPatternPage;
    return -1;
}

void qelFillTab::Show(kvoFillDraw* fill)
{
    // The fill comes from the caller or from one of our own pages; either
    // way the tab keeps a copy of its own.
    m_pFill.reset(fill ? fill->Clone() : nullptr);
    const int index = PageForFill(fill, HasFilePage());
    // The copy is already kept at this point, so a fill without a page still counts as the held
    // fill while tabs and pages stay as they are.
    if (index < 0)
        return;
    SetCurSel(index);
    qelFillTabPage* page = EnsurePage(index);
    if (!page)
        return;
    page->SetFill(fill);
    page->update();
    // Only the page that matches the fill may show a selection.
    for (qelFillTabPage* other : m_pages)
        if (other && other != page)
            other->ResetSelection();
}

void qelFillTab::SetFill(kvoFillDraw* fill)
{
    Show(fill);
    // Show changed the tab silently, so the matching page is brought to the front here.
    OnSelChange();
}

// Unlike SetFill, this announces the choice, and only after Show has stored the copy, so a
// listener reads the new fill.
void qelFillTab::ChooseFill(kvoFillDraw* fill)
{
    Show(fill);
    emit fillPicked(GetDlgCtrlID(this));
}
