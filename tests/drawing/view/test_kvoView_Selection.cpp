#include "ViewTestSupport.h"

#include "drawing/view/kvoFrameWnd.h"

namespace {

class NotifyingView : public kvoView {
public:
    std::vector<kvoGraphicObject*> notified;
    void OnSelectObject(kvoGraphicObject* obj) override { notified.push_back(obj); }
};

} // namespace

TEST(kvoViewSelection, QueriesCountOnlyShownLiveSelectedChildrenInOrder)
{
    NotifyingView view;
    kvoDocument doc;
    doc.OnNewDocument();
    view.SetDocument(&doc);
    kvoPaper* page = view.GetCurrentPage();
    ASSERT_TRUE(page);
    std::vector<kvoRect*> objects;
    for (int i = 0; i < 5; ++i) {
        const RECT r{i * 100, 0, i * 100 + 50, 50};
        objects.push_back(new kvoRect(&r, view.GetViewport(), KVO_VISIBLE | KVO_LIVE));
        page->AddChild(objects.back());
    }
    EXPECT_EQ(view.GetSelectedCount(), 0);
    EXPECT_EQ(view.GetSelected(0), nullptr);

    // Selected in the order 3, 1, 4 but reported in the page's child order: index 0 is objects[1],
    // index 2 is objects[4]. Only the call with TRUE reaches OnSelectObject.
    view.SelectObject(objects[3], FALSE);
    view.SelectObject(objects[1], TRUE);
    view.SelectObject(objects[4], FALSE);
    EXPECT_EQ(view.notified, std::vector<kvoGraphicObject*>{objects[1]});
    EXPECT_EQ(view.GetSelectedCount(), 3);
    EXPECT_EQ(view.GetSelected(0), objects[1]);
    EXPECT_EQ(view.GetSelected(2), objects[4]);
    EXPECT_EQ(view.GetSelected(3), nullptr);

    // Selected but hidden, or deleted, is not counted; a deleted object is not selected at all.
    objects[3]->SetFlags(objects[3]->GetFlags() & ~KVO_VISIBLE);
    objects[4]->SetFlags(objects[4]->GetFlags() & ~KVO_LIVE);
    EXPECT_EQ(view.GetSelectedCount(), 1);
    objects[0]->SetFlags(objects[0]->GetFlags() & ~KVO_LIVE);
    view.SelectObject(objects[0], TRUE);
    EXPECT_FALSE(objects[0]->GetFlags() & KVO_SELECTED);
    view.SelectObject(nullptr, TRUE);
    EXPECT_EQ(view.notified.size(), 1u);

    view.DeselectObject(objects[1]);
    EXPECT_EQ(view.GetSelectedCount(), 0);
    view.DeselectAll();
    // objects[3] was hidden while selected, so the count of 0 above left it out although it still
    // carried the flag; DeselectAll has to clear hidden objects too.
    EXPECT_FALSE(objects[3]->GetFlags() & KVO_SELECTED);
    // doc is declared after view and so destroyed first; detaching it keeps the view from
    // outliving a document it still points to.
    view.SetDocument(nullptr);
}

TEST(kvoViewSelection, WithoutADocumentEverythingIsEmpty)
{
    kvoView view;
    EXPECT_EQ(view.GetCanvas(), nullptr);
    EXPECT_EQ(view.GetCurrentPage(), nullptr);
    EXPECT_EQ(view.GetSelectedCount(), 0);
    view.DeselectAll();
    CSize size;
    EXPECT_EQ(*view.GetPageSize(&size), CSize(0, 0));
}

namespace {

int g_rulersMade = 0;

QWidget* MakeRuler(QWidget* parent, BOOL, UINT)
{
    ++g_rulersMade;
    return new QWidget(parent);
}

} // namespace

TEST(kvoFrameWnd, RulersAreMadeOnceAndOnlyWhenShown)
{
    // The factory is set for the class, not for one frame, so the old one is put back once the
    // frame's scope has closed.
    const kvoFrameWnd::RulerFactory old = kvoFrameWnd::SetRulerFactory(&MakeRuler);
    g_rulersMade = 0;
    {
        kvoFrameWnd frame;
        EXPECT_EQ(frame.OnCreate(), 0);
        EXPECT_TRUE(frame.CreateRuler());
        EXPECT_EQ(g_rulersMade, 2);
        frame.DestroyRulers();
        EXPECT_EQ(frame.GetTopRuler(), nullptr);
        // With the setting off, recreating makes nothing and the count stays 2; switched on again,
        // the next pair brings it to 4.
        frame.SetShowRulers(FALSE);
        frame.RecreateRulers();
        EXPECT_EQ(g_rulersMade, 2);
        frame.SetShowRulers(TRUE);
        frame.RecreateRulers();
        EXPECT_EQ(g_rulersMade, 4);

        // The view finds its frame, and the frame's rulers follow the setting.
        auto* view = new kvoView;
        frame.SetView(view);
        EXPECT_EQ(kvoFrameWnd::FrameOf(view), &frame);
        frame.show();
        frame.SetShowRulers(FALSE);
        frame.SyncRulers();
        EXPECT_FALSE(frame.GetTopRuler()->isVisibleTo(&frame));
        EXPECT_FALSE(frame.GetLeftRuler()->isVisibleTo(&frame));
    }
    kvoFrameWnd::SetRulerFactory(old);
}
