#pragma once

// The tab control of the fill palette: it holds the one fill the palette
// hands back and shows it on the page of its kind. Pages are made the first
// time they are needed and live as long as the tab. Every holder keeps its
// own clone of a fill: the tab clones what it is given, pages keep working
// fills of their own.

#include "drawing/view/kvoColorPicker.h"
#include "platform/base/Types.h"
#include "resources/view/ViewIds.h"

#include <QWidget>

#include <array>
#include <memory>

class QPainter;
class QTabBar;
class kvoFillDraw;
class qelFillTab;

// Paints fill into r through the fill's rectangle painter.
void qelPaintFill(QPainter* p, const QRect& r, kvoFillDraw* fill);

// A colour picker of a page: visible, with its id, Japanese name and listener.
kvoColorPicker* qelMakePagePicker(QWidget* page, UINT id, const char* name, const RECT& rect, kvoEventNotify* listener);

// Passes a picker's chosen colour (code 2028) to its page; other codes are not the page's.
template <class Page>
class qelPageColorNotify : public kvoEventNotify {
public:
    explicit qelPageColorNotify(Page* page) : m_pPage(page) {}
    int Notify(UINT code, intptr_t, UINT ctrlId) override
    {
        if (code == KVO_NOTIFY_COLOR_CHOOSE && m_pPage)
            m_pPage->OnColorChosen(ctrlId);
        return 0;
    }

private:
    Page* m_pPage;
};

class qelFillTabPage : public QWidget {
    Q_OBJECT
public:
    explicit qelFillTabPage(QWidget* parent = nullptr) : QWidget(parent) {}

    // A child of owner over rect with the id; the owner is kept either way.
    BOOL Create(DWORD style, const RECT& rect, qelFillTab* owner, UINT id);
    // Shows fill on the page; the tab passes only fills of the page's kind.
    virtual void SetFill(kvoFillDraw*) {}
    // Builds the controls on the first call and shows nothing as selected.
    virtual void ResetSelection() {}
    qelFillTab* GetOwnerTab() const { return m_pOwner; }

protected:
    qelFillTab* m_pOwner = nullptr;
};

class qelFillTab : public QWidget {
    Q_OBJECT
public:
    enum Page { kColorPage, kGradientPage, kTexturePage, kPatternPage, kFilePage, kPageSlots };

    explicit qelFillTab(QWidget* parent = nullptr);
    ~qelFillTab() override;

    // Builds the tabs and the colour page; once, after the tab has its id and size.
    virtual void Initialize();
    // Shows fill (a clone is kept) without telling the parent.
    virtual void SetFill(kvoFillDraw* fill);
    // A page's pick: as SetFill, then fillPicked.
    virtual void ChooseFill(kvoFillDraw* fill);
    // The held fill, owned by the tab; NULL for none.
    kvoFillDraw* GetHeldFill() const { return m_pFill.get(); }

    // The page that shows fill: NULL and plain colours on the colour page;
    // -1 for a kind no page shows.
    static int PageForFill(const kvoFillDraw* fill, BOOL withFilePage);

    void OnSelChange();
    int GetCurSel() const;
    void SetCurSel(int index);
    int GetTabCount() const;
    QTabBar* GetTabBar() const { return m_pTabBar; }
    // A row of tabs wider than the frame widens the frame and its pages, so
    // that every tab shows its whole name (our faces are wider than the
    // template's); how many pixels it grew.
    int FitTabRow();
    // NULL until the page was needed.
    qelFillTabPage* GetPage(int index) const;
    RECT GetPageArea() const { return m_rcPage; }

signals:
    // A page handed over a pick; id is the tab's.
    void fillPicked(int id);

protected:
    virtual BOOL HasFilePage() const { return FALSE; }
    void paintEvent(QPaintEvent* event) override;
    qelFillTabPage* MakePage(int index);
    qelFillTabPage* EnsurePage(int index);
    void Show(kvoFillDraw* fill);

    std::unique_ptr<kvoFillDraw> m_pFill;
    RECT m_rcPage{0, 0, 0, 0};
    QTabBar* m_pTabBar = nullptr;
    std::array<qelFillTabPage*, kPageSlots> m_pages{};
};

// The tabs with the fifth page, a texture from a picture file.
class qelFillTab2 : public qelFillTab {
    Q_OBJECT
public:
    using qelFillTab::qelFillTab;

protected:
    BOOL HasFilePage() const override { return TRUE; }
};
