#include "FillTestSupport.h"
#include "PropBarsTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoTextureDraw.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelFillColorPage.h"
#include "propbars/qelFillFilePage.h"
#include "propbars/qelFillGradientPage.h"
#include "propbars/qelFillTab.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr COLORREF kRed = 0x0000FF;

QRgb PixelAt(QWidget* w, QPoint p) { return w->grab().toImage().pixel(p); }

// Clicks the middle of a rectangle of the colour page.
void ClickOn(qelColorPage* page, const QRect& r) { QTest::mouseClick(page, Qt::LeftButton, {}, r.center()); }

qelColorPage* ColourPage(qelFillSelectPopup* popup)
{
    return static_cast<qelColorPage*>(popup->GetTab()->GetPage(qelFillTab::kColorPage));
}

} // namespace

TEST(FillSwatch, KeepsItsSizeRuleWhateverItIsGiven)
{
    // (given width, given height) -> width; the height is always 17 + 2 x 2.
    const struct { int w, h, width; } cases[] = {{0, 0, 38}, {20, 40, 38}, {38, 21, 38}, {90, 12, 90}};
    for (const auto& c : cases) {
        qelFillSelectCtrl swatch;
        swatch.resize(c.w, c.h);
        swatch.SetWindowSize();
        EXPECT_EQ(swatch.size(), QSize(c.width, 21)) << c.w;
        const RECT a = swatch.GetArrowRect();
        EXPECT_EQ(a.left, c.width - 19);
        EXPECT_EQ(a.right, c.width - 2);
        EXPECT_EQ(a.top, 2);
        EXPECT_EQ(a.bottom, 19);
    }
}

TEST(FillSwatch, PalettesOpenUnderTheButtonOrAboveIt)
{
    const QSize palette(200, 180);
    const struct {
        QRect button;
        QSize screen;
        QPoint first;
    } one[] = {
        {{100, 100, 60, 21}, {1920, 1080}, {100, 121}},
        {{1800, 100, 60, 21}, {1920, 1080}, {1720, 121}},
        // 121 + 180 + 20 = 321 is past 320: above, though it would fit.
        {{10, 100, 60, 21}, {800, 320}, {10, -80}},
        {{10, 100, 60, 21}, {800, 321}, {10, 121}},
        // Two screens side by side: the width is that of both.
        {{3700, 900, 60, 21}, {3840, 1080}, {3640, 720}},
        // Never pulled back at the left or the top.
        {{-50, 5, 60, 21}, {100, 150}, {-100, -175}},
    };
    for (const auto& c : one)
        EXPECT_EQ(qelPlaceFillPopup(c.button, palette, c.screen), c.first) << c.button.x() << "," << c.button.y();

    const struct {
        QRect button;
        QRect work;
        QPoint second;
    } two[] = {
        {{100, 100, 60, 21}, {0, 0, 1920, 1040}, {100, 121}},
        // No 20-pixel margin: 121 + 180 = 301 fits a bottom of 301.
        {{10, 100, 60, 21}, {0, 0, 800, 301}, {10, 121}},
        {{10, 100, 60, 21}, {0, 0, 800, 300}, {10, -80}},
        // A second screen to the right, its task bar at the top.
        {{3800, 1000, 60, 21}, {1920, 40, 1920, 1040}, {3640, 820}},
        {{1900, 500, 60, 21}, {0, 0, 1920, 1040}, {1720, 521}},
    };
    for (const auto& c : two)
        EXPECT_EQ(qelPlaceFillPopup2(c.button, palette, c.work), c.second) << c.button.x() << "," << c.button.y();
}

TEST(FillSwatch, DrawsItsOwnCloneAndTransparentWithoutOne)
{
    qelFillSelectCtrl swatch;
    swatch.resize(80, 21);
    EXPECT_EQ(swatch.GetFill(), nullptr);
    swatch.show();
    const QPoint inside(6, 10);
    EXPECT_EQ(PixelAt(&swatch, inside), qRgb(255, 255, 255));

    auto* red = new kvoBrushDraw(kRed);
    swatch.SetFill(red);
    delete red;
    ASSERT_NE(swatch.GetFill(), nullptr);
    EXPECT_EQ(PixelAt(&swatch, inside), qRgb(255, 0, 0));

    // Disabled: the first kind shows the face, the second still its fill.
    qelFillSelectCtrl2 second;
    second.resize(80, 21);
    kvoBrushDraw blue(0xFF0000);
    second.SetFill(&blue);
    second.show();
    swatch.setEnabled(false);
    second.setEnabled(false);
    EXPECT_EQ(PixelAt(&swatch, inside), qRgb(240, 240, 240));
    EXPECT_EQ(PixelAt(&second, inside), qRgb(0, 0, 255));

    swatch.SetFill(nullptr);
    EXPECT_EQ(swatch.GetFill(), nullptr);
}

TEST(FillSwatch, OkCancelEscapeAndTransparent)
{
    QWidget parent;
    auto* swatch = new qelFillSelectCtrl(&parent);
    SetDlgCtrlID(swatch, 732);
    parent.resize(300, 200);
    parent.show();
    kvoBrushDraw red(kRed);
    swatch->SetFill(&red);
    QSignalSpy chosen(swatch, &qelFillSwatch::fillChosen);

    // OK without a pick: the message comes, with a fresh clone of the same fill.
    kvoFillDraw* before = swatch->GetFill();
    bool openPressed = false;
    RunPalette(swatch, [&](qelFillSelectPopup* popup) {
        openPressed = swatch->GetPopup() == popup;
        QTest::mouseClick(popup->GetOkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(openPressed);
    EXPECT_EQ(swatch->GetPopup(), nullptr);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 732);
    ASSERT_NE(swatch->GetFill(), nullptr);
    EXPECT_NE(swatch->GetFill(), before);
    EXPECT_EQ(static_cast<kvoBrushDraw*>(swatch->GetFill())->GetColor(), kRed);

    // Cancel, Esc, and a pick followed by Cancel change nothing.
    const std::function<void(qelFillSelectPopup*)> cancels[] = {
        [](qelFillSelectPopup* p) { QTest::mouseClick(p->GetCancelButton(), Qt::LeftButton); },
        [](qelFillSelectPopup* p) { QTest::keyClick(p, Qt::Key_Escape); },
        [](qelFillSelectPopup* p) {
            ClickOn(ColourPage(p), ColourPage(p)->GetNoneButtonRect());
            QTest::keyClick(p, Qt::Key_Escape);
        },
    };
    for (const auto& cancel : cancels) {
        before = swatch->GetFill();
        RunPalette(swatch, cancel);
        EXPECT_EQ(chosen.count(), 0);
        EXPECT_EQ(swatch->GetFill(), before);
    }

    // "透明" and OK: the parent reads no fill in its handler.
    bool sawNone = false;
    QObject::connect(swatch, &qelFillSwatch::fillChosen, swatch,
                     [&] { sawNone = swatch->GetFill() == nullptr && swatch->GetPopup() != nullptr; });
    RunPalette(swatch, [](qelFillSelectPopup* p) {
        ClickOn(ColourPage(p), ColourPage(p)->GetNoneButtonRect());
        QTest::mouseClick(p->GetOkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_TRUE(sawNone);
    EXPECT_EQ(swatch->GetFill(), nullptr);
}

TEST(FillSwatch, AClickOutsideThePaletteCancelsIt)
{
    QWidget parent;
    auto* swatch = new qelFillSelectCtrl(&parent);
    parent.resize(400, 400);
    parent.show();
    QSignalSpy chosen(swatch, &qelFillSwatch::fillChosen);
    RunPalette(swatch, [&](qelFillSelectPopup* p) {
        ClickOn(ColourPage(p), ColourPage(p)->GetNoneButtonRect());
        // Far from the palette, through the window system as a real click.
        const QPoint outside = p->mapFromGlobal(p->mapToGlobal(QPoint(0, 0)) + QPoint(-5, -5));
        QTest::mouseClick(p->windowHandle(), Qt::LeftButton, {}, outside);
    });
    EXPECT_EQ(swatch->GetPopup(), nullptr);
    EXPECT_EQ(chosen.count(), 0);
}

// A dialog opened from a page hides the palette for a while; the palette
// waits for it and keeps its answer.
TEST(FillSwatch, APaletteOutlivesTheColourDialogItOpens)
{
    QWidget parent;
    auto* swatch = new qelFillSelectCtrl(&parent);
    parent.resize(300, 200);
    parent.show();
    SetColorDialogHook([&](const ColorDialogCall& call, COLORREF* chosen) {
        QDialog dialog(call.owner);
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        dialog.exec();
        *chosen = 0x123456;
        return TRUE;
    });
    bool shownAgain = false;
    RunPalette(swatch, [&](qelFillSelectPopup* p) {
        ClickOn(ColourPage(p), ColourPage(p)->GetOtherButtonRect());
        QTest::qWaitFor([&] { return swatch->GetPopup() == p && p->isVisible(); }, 10000);
        shownAgain = swatch->GetPopup() == p && p->isVisible();
        QTest::mouseClick(p->GetOkButton(), Qt::LeftButton);
    });
    SetColorDialogHook({});
    EXPECT_TRUE(shownAgain);
    ASSERT_NE(swatch->GetFill(), nullptr);
    EXPECT_EQ(static_cast<kvoBrushDraw*>(swatch->GetFill())->GetColor(), 0x123456u);
}

// Which tab a fill opens, in both palettes, and what comes back on OK.
TEST(FillSwatch, EachFillKindOpensItsPageAndComesBackOnOk)
{
    QTemporaryDir dir;
    auto textures = MakeFillList(dir, 3);
    auto patterns = MakeFillList(dir, 3);
    kvoTextureDraw::SetTextureList(textures.get());
    kvoPatternDraw::SetPatternList(patterns.get());
    const QString picture = dir.filePath(QStringLiteral("p1.bmp"));

    kvoBrushDraw red(kRed);
    kvoGradientDraw gradient;
    gradient.SetColor1(0x00FF00);
    gradient.SetColor2(kRed);
    gradient.SetGradientType(6);
    kvoTextureDraw listed;
    listed.SetIndex(2);
    kvoTextureDraw fromFile(picture.toLocal8Bit().constData());
    kvoPatternDraw pattern(patterns.get(), 1, 0xFFFFFF, 0);
    kvoImageDraw image;
    const struct {
        const char* name;
        kvoFillDraw* fill;
        const char* first;
        const char* second;
    } cases[] = {
        {"none", nullptr, "色", "色"},
        {"solid", &red, "色", "色"},
        {"gradient", &gradient, "ｸﾞﾗﾃﾞｰｼｮﾝ", "ｸﾞﾗﾃﾞｰｼｮﾝ"},
        {"listed texture", &listed, "ﾃｸｽﾁｬ", "ﾃｸｽﾁｬ"},
        {"file texture", &fromFile, "ﾃｸｽﾁｬ", "ﾌｧｲﾙ"},
        {"pattern", &pattern, "ﾊﾟﾀｰﾝ", "ﾊﾟﾀｰﾝ"},
        // No page shows a picture: the tab stays where it opened.
        {"picture", &image, "色", "色"},
    };
    for (int kind = 0; kind < 2; ++kind) {
        for (const auto& c : cases) {
            QWidget parent;
            qelFillSelectCtrl* swatch = kind == 0 ? new qelFillSelectCtrl(&parent) : new qelFillSelectCtrl2(&parent);
            parent.show();
            swatch->SetFill(c.fill);
            QString tabText;
            RunPalette(swatch, [&](qelFillSelectPopup* p) {
                qelFillTab* tab = p->GetTab();
                EXPECT_EQ(tab->GetTabCount(), kind == 0 ? 4 : 5);
                tabText = tab->GetTabBar()->tabText(tab->GetCurSel());
                qelFillTabPage* page = tab->GetPage(tab->GetCurSel());
                EXPECT_TRUE(page && page->isVisibleTo(tab)) << c.name;
                if (c.fill == &gradient) {
                    auto* g = static_cast<qelGradienTabPage*>(page);
                    EXPECT_EQ(g->GetPicker(qelGradienTabPage::kFirstColorId)->GetColor(), 0x00FF00u);
                    EXPECT_EQ(g->GetPicker(qelGradienTabPage::kSecondColorId)->GetColor(), kRed);
                    EXPECT_EQ(g->GetTypeList()->currentText(), QStringLiteral("中心"));
                    EXPECT_FALSE(ColourPage(p)->IsSelected());
                }
                if (c.fill == &fromFile && kind == 1)
                    EXPECT_EQ(static_cast<qelFileNamePage*>(page)->GetNameField()->text(), picture);
                if (!c.fill) {
                    EXPECT_EQ(ColourPage(p)->GetSelectedRect(), ColourPage(p)->GetNoneButtonRect());
                    for (int i = 1; i < qelFillTab::kPageSlots; ++i)
                        EXPECT_EQ(tab->GetPage(i), nullptr) << i;
                }
                QTest::mouseClick(p->GetOkButton(), Qt::LeftButton);
            });
            EXPECT_EQ(tabText, QString::fromUtf8(kind == 0 ? c.first : c.second)) << c.name << " " << kind;
            kvoFillDraw* back = swatch->GetFill();
            if (!c.fill) {
                EXPECT_EQ(back, nullptr);
                continue;
            }
            ASSERT_NE(back, nullptr) << c.name;
            EXPECT_EQ(back->GetKind(), c.fill->GetKind()) << c.name;
            EXPECT_NE(back, c.fill);
        }
    }
    kvoTextureDraw::SetTextureList(nullptr);
    kvoPatternDraw::SetPatternList(nullptr);
}

// Opened from a swatch at the screen's right edge, both palettes show each
// tab's whole name and lie whole on the screen: a row of tabs wider than
// the template widens the palette before it is placed.
TEST(FillSwatch, APaletteAtTheRightEdgeShowsEveryTabOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "with the file page" : "without");
        std::unique_ptr<qelFillSelectCtrl> swatch(second ? new qelFillSelectCtrl2 : new qelFillSelectCtrl);
        swatch->resize(123, 21);
        swatch->move(screen.right() + 1 - 130, 250);
        swatch->show();
        QStringList faults;
        RunPalette(swatch.get(), [&](qelFillSelectPopup* p) {
            const QRect palette(p->pos(), p->size());
            if (!screen.contains(palette))
                faults << QStringLiteral("the palette at %1,%2 %3x%4 leaves the screen")
                              .arg(palette.x()).arg(palette.y()).arg(palette.width()).arg(palette.height());
            QTabBar* tabs = p->GetTab()->GetTabBar();
            for (int i = 0; i < tabs->count(); ++i) {
                const QRect tab = tabs->tabRect(i);
                if (tab.right() >= tabs->width() || tab.width() < tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                    faults << tabs->tabText(i) + QStringLiteral(" is cut");
            }
            for (QWidget* w : {static_cast<QWidget*>(p->GetTab()), static_cast<QWidget*>(p->GetCancelButton())})
                if (!QRect(QPoint(0, 0), p->size()).contains(w->geometry()))
                    faults << w->accessibleName() + QStringLiteral(" leaves the palette");
        });
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
    }
}

TEST(FillSwatch, SwitchingTabsKeepsTheHeldFill)
{
    qelFillTab tab;
    SetDlgCtrlID(&tab, 727);
    tab.resize(260, 240);
    tab.Initialize();
    kvoBrushDraw red(kRed);
    tab.SetFill(&red);
    QSignalSpy picked(&tab, &qelFillTab::fillPicked);
    for (int i : {1, 2, 3, 0}) {
        tab.GetTabBar()->setCurrentIndex(i);
        ASSERT_NE(tab.GetPage(i), nullptr);
        EXPECT_TRUE(tab.GetPage(i)->isVisibleTo(&tab));
        EXPECT_EQ(GetDlgCtrlID(tab.GetPage(i)), 727 + i + 1);
        ASSERT_NE(tab.GetHeldFill(), nullptr);
        EXPECT_EQ(static_cast<kvoBrushDraw*>(tab.GetHeldFill())->GetColor(), kRed);
    }
    EXPECT_EQ(picked.count(), 0);
}

// The bar's fill swatch in a page view: one undo step for the whole
// selection, groups keep their (lack of) fill.
TEST_F(BarSession, APaletteChoiceFillsTheSelectionInOneStep)
{
    SetFillSwatchFactory(nullptr);
    kvoGraphicObject* proto = kvoObjectFactory::GetInstance()->FindPrototype(0x3);
    std::unique_ptr<kvoFillDraw> protoFill(proto->GetFillDraw() ? proto->GetFillDraw()->Clone() : nullptr);
    kvoGraphicObject* a = Add(0x3);
    kvoGraphicObject* b = Add(0x3, RECT{700, 100, 900, 300});
    kvoGraphicObject* group = Add(0x43, RECT{100, 500, 300, 700});
    Select({a, b, group});
    // An edit puts new objects in place of the old ones: read them afresh.
    auto A = [this] { return Selected(0); };
    auto B = [this] { return Selected(1); };
    auto G = [this] { return Selected(2); };
    auto* swatch = qobject_cast<qelFillSelectCtrl*>(DrawBar()->GetFillSwatch());
    ASSERT_NE(swatch, nullptr);
    const int steps = UndoSteps();
    auto colorOf = [](kvoGraphicObject* o) {
        kvoFillDraw* f = o->GetFillDraw();
        return f && (f->GetKind() & KVO_FILL_BRUSH) ? static_cast<kvoBrushDraw*>(f)->GetColor() : COLORREF(-1);
    };
    const COLORREF firstColour = colorOf(A());
    ASSERT_NE(firstColour, qelFillGridColors[7]);

    RunPalette(swatch, [](qelFillSelectPopup* p) {
        qelColorPage* page = ColourPage(p);
        ClickOn(page, page->GetCellRect(0, 7));
        QTest::mouseClick(p->GetOkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(colorOf(A()), qelFillGridColors[7]);
    EXPECT_EQ(colorOf(B()), qelFillGridColors[7]);
    EXPECT_EQ(G()->GetFillDraw(), nullptr);
    EXPECT_EQ(UndoSteps(), steps + 1);

    // A gradient through the same handler.
    RunPalette(swatch, [](qelFillSelectPopup* p) {
        p->GetTab()->GetTabBar()->setCurrentIndex(qelFillTab::kGradientPage);
        auto* page = static_cast<qelGradienTabPage*>(p->GetTab()->GetPage(qelFillTab::kGradientPage));
        page->GetTypeList()->setCurrentIndex(2);
        emit page->GetTypeList()->activated(2);
        QTest::mouseClick(p->GetOkButton(), Qt::LeftButton);
    });
    ASSERT_NE(A()->GetFillDraw(), nullptr);
    ASSERT_EQ(B()->GetFillDraw()->GetKind(), KVO_FILL_GRADIENT);
    EXPECT_EQ(static_cast<kvoGradientDraw*>(B()->GetFillDraw())->GetGradientType(), 2);
    EXPECT_NE(A()->GetFillDraw(), B()->GetFillDraw());
    EXPECT_EQ(UndoSteps(), steps + 2);

    RunPalette(swatch, [](qelFillSelectPopup* p) {
        p->GetTab()->GetTabBar()->setCurrentIndex(qelFillTab::kColorPage);
        ClickOn(ColourPage(p), ColourPage(p)->GetNoneButtonRect());
        QTest::mouseClick(p->GetOkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(A()->GetFillDraw(), nullptr);
    EXPECT_EQ(B()->GetFillDraw(), nullptr);
    EXPECT_EQ(G()->GetFillDraw(), nullptr);
    EXPECT_EQ(UndoSteps(), steps + 3);

    // Cancel leaves the page and the history alone.
    const std::string now = PageBytes();
    RunPalette(swatch, [](qelFillSelectPopup* p) {
        ClickOn(ColourPage(p), ColourPage(p)->GetCellRect(1, 1));
        QTest::keyClick(p, Qt::Key_Escape);
    });
    EXPECT_EQ(PageBytes(), now);
    EXPECT_EQ(UndoSteps(), steps + 3);

    // Three steps back the rectangles have their first fill again.
    GetCareTaker().Undo();
    GetCareTaker().Undo();
    GetCareTaker().Undo();
    EXPECT_EQ(colorOf(A()), firstColour);
    EXPECT_EQ(colorOf(B()), firstColour);
    proto->SetFillDraw(protoFill.release());
}
