/*
 * Renders four property bars next to their objects and saves each pair as one PNG; the sole
 * expectation is that the saving works. SetUp reads the folder and places the view and the bar
 * area, the test puts one object at a time on the page and selects it, and Shoot scrolls, grabs
 * both widgets and joins them. The folder member ties these together: when it is empty, the
 * session is neither set up nor torn down.
 */
#include "TextToolsSupport.h"

#include "drawing/image/ImageTestSupport.h"
#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoClockArcShape.h"
#include "drawing/model/kvoImage.h"
#include "drawing/view/kvoBalloonTool.h"
#include "propbars/qelBannerToolBar.h"

#include <QDir>
#include <QPainter>
#include <QScrollBar>

#include <cstdlib>

// Pictures of the arc, balloon, banner and picture bars beside their
// selected object, for a person to look at: only when BRINKELT_SHOTS_DIR
// names a folder (run under Xvfb on the xcb platform).
class BarShots : public TextToolSession {
protected:
    void SetUp() override
    {
        // getenv gives null for an unset variable, which a std::string cannot take, so unset and
        // empty are treated alike.
        folder = std::getenv("BRINKELT_SHOTS_DIR") ? std::getenv("BRINKELT_SHOTS_DIR") : "";
        if (folder.empty())
            GTEST_SKIP() << "BRINKELT_SHOTS_DIR is not set";
        TextToolSession::SetUp();
        view->SetZoom(100);
        view->ScrollToPosition(CPoint(0, 0));
        view->move(0, 0);
        host.area.move(810, 0);
    }
    // A skipped test never set the session up.
    void TearDown() override
    {
        if (!folder.empty())
            TextToolSession::TearDown();
    }
    void Shoot(const char* name)
    {
        // The page's corner a little inside the window's.
        POINT corner{0, 0};
        CPoint pixel;
        view->LogicalToDevice(&pixel, &corner);
        // Adds the corner's distance from its wanted place to the present scroll position. With
        // the bars at 0 and the corner at pixel 100, the view scrolls to 80 and the corner lands
        // at 20, as far as the scroll range allows.
        view->ScrollToPosition(CPoint(view->horizontalScrollBar()->value() + pixel.x - 20,
                                      view->verticalScrollBar()->value() + pixel.y - 20));
        // Several rounds, because handling one event can queue further layout or paint events that
        // the pictures need.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const QPixmap page = view->grab();
        const QPixmap bar = host.area.grab();
        QImage both(page.width() + bar.width() + 10, std::max(page.height(), bar.height()), QImage::Format_RGB32);
        // A new QImage starts with undefined pixels, and the gap and the space below the shorter
        // picture are not painted over.
        both.fill(Qt::white);
        QPainter p(&both);
        p.drawPixmap(0, 0, page);
        p.drawPixmap(page.width() + 10, 0, bar);
        p.end();
        QDir().mkpath(QString::fromStdString(folder));
        EXPECT_TRUE(both.save(QString::fromStdString(folder + "/" + name + ".png")));
    }

    std::string folder;
};

TEST_F(BarShots, FourBarsWithTheirObjects)
{
    kvoGraphicObject* arc = Add(kvoArc::KIND, RECT{200, 200, 1400, 1000});
    static_cast<kvoClockArcShape*>(arc)->SetStartAngle(90);
    Select({arc});
    Shoot("arc-bar");

    script.textChange = [](TextDrawParams* p) {
        // Static, so that the characters GetString points to outlive this call.
        static const CString text = CStringFromUtf8("駅徒歩5分");
        p->text = text.GetString();
        p->charWidth = p->charHeight = 60;
    };
    Page()->RemoveAllChildren();
    Use<kvoBalloonTool>(0x10803);
    DragOut(POINT{200, 200}, POINT{1400, 900});
    // The drag returns no object, so the balloon is taken from the end of the page's list.
    Select({Objects().back()});
    Shoot("balloon-bar");

    Page()->RemoveAllChildren();
    kvoGraphicObject* banner = Add(KVO_KIND_BANNER, RECT{200, 300, 1600, 700});
    BannerStyleOf(banner)->ownText = CStringFromUtf8("新築分譲");
    BannerStyleOf(banner)->horizontal = 1;
    BannerStyleOf(banner)->style = 3;
    Select({banner});
    Shoot("banner-bar");

    Page()->RemoveAllChildren();
    auto* picture = new kvoImage(doc->GetImagePool(), imagetest::WriteQt("shot.png", "PNG", 300, 200, 0).c_str(),
                                 view->GetViewport());
    // Not made through Add, so the visible and live bits are put in here, beside the flags the
    // picture already has.
    picture->SetFlags(picture->GetFlags() | KVO_VISIBLE | KVO_LIVE);
    Page()->AddChild(picture);
    Select({picture});
    Shoot("picture-bar");
}
