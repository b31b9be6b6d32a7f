/*
 * Adapts the page overview widget to the frame's page list interface. The factory makes one list
 * per frame and document; the list creates the view as a child of the frame, feeds it the
 * document's canvas and routes its commands back to the frame. The document must outlive the list,
 * as the callbacks keep its bare pointer.
 */
#include "app/qelAllPageList.h"

#include "app/qelDocument.h"
#include "drawing/model/kvoCanvas.h"
#include "library/qelAllPageView.h"
#include "resources/MainMenu.h"

namespace {

class qelAllPageList : public qelPageList {
public:
    qelAllPageList(qelMainFrame* frame, qelDocument* document) : m_pView(new qelAllPageView(frame))
    {
        m_pView->setAccessibleName(QString::fromUtf8("ページ一覧"));
        m_pView->SetCanvas(document->GetCanvas());
        m_pView->SetCanvasSource([document] { return document->GetCanvas(); });
        m_pView->m_postCommand = [this, frame, document](UINT id) {
            // A deletion works on the canvas: it gets the dragged order first.
            if (id == ID_PAGE_DELETE)
                m_pView->ApplyOrderTo(document->GetCanvas());
            frame->OnCommand(id);
        };
        m_pView->OnInitialUpdate();
    }
    ~qelAllPageList() override
    {
        // The list may go from inside one of its own event handlers.
        m_pView->m_postCommand = nullptr;
        m_pView->FreeItems();
        m_pView->hide();
        // Deletion waits for the event loop, so the view outlives this object for a while. Its
        // command callback captures this and therefore has to be cleared beforehand.
        m_pView->deleteLater();
    }

    QWidget* GetWidget() override { return m_pView; }

    // Follows the view's item order, which dragging may have changed, and leaves out items that
    // are no longer live.
    std::vector<kvoPaper*> GetPageOrder() override
    {
        std::vector<kvoPaper*> order;
        for (int i = 0; i < m_pView->GetItemCount(); ++i)
            if (qelAllPageItem* item = m_pView->GetItem(i); item && item->IsLive())
                order.push_back(item->GetPage());
        return order;
    }

    void Refresh() override
    {
        m_pView->RebuildItems();
        m_pView->viewport()->update();
    }

    kvoPaper* GetSelectedPage() override
    {
        const int current = m_pView->GetCurrentIndex();
        return current >= 0 ? m_pView->GetItemPage(current) : nullptr;
    }

private:
    qelAllPageView* m_pView;
};

} // namespace

qelMainFrame::PageListFactory AllPageListFactory()
{
    return [](QWidget* parent, qelDocument* document, kvoView*) -> std::unique_ptr<qelPageList> {
        auto* frame = qobject_cast<qelMainFrame*>(parent);
        // The list's constructor uses all three unchecked.
        if (!frame || !document || !document->GetCanvas())
            return nullptr;
        return std::make_unique<qelAllPageList>(frame, document);
    };
}
