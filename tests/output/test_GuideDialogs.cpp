// The guides offscreen: their texts, pictures and sizes, the boxes and OK
// where they belong, and the do-not-show-again flag as OK leaves it.
#include "output/GuideDialogs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceLookup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Registers the guide pictures once, before the first test of the suite, because the dialogs built
// in the tests look them up by resource id.
struct Guides : ::testing::Test {
    static void SetUpTestSuite()
    {
        // The pictures the build rendered, registered by id as the program does.
        const QDir dir(QStringLiteral(TOOLBAR_PICTURES "/NAVI"));
        // Each file is named by the decimal value of its id, so the ids and the rendered file
        // names must stay in step.
        for (const UINT id : {IDB_ITEM_LOCKED_GUIDE, IDB_TEMPLATE_GUIDE})
            RegisterBitmapResource(id, QImage(dir.filePath(QString::number(id) + ".bmp")));
    }
};

// Gives the texts in the order of the child list, which the tests rely on when they compare by
// position. Labels with no text, such as one that holds only a picture, are left out.
QStringList Texts(const QWidget* w)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

// Gives a null pixmap if the dialog has no picture label, so a caller's size or null check fails
// instead of crashing.
const QPixmap PictureOf(QWidget* w)
{
    auto* picture = qobject_cast<QLabel*>(GetDlgItem(w, IDC_GUIDE_PICTURE));
    return picture ? picture->pixmap() : QPixmap();
}

TEST_F(Guides, TheLockedObjectGuide)
{
    dlgItemLockedMsg d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("操作説明ガイド"));
    EXPECT_EQ(d.width(), 510);
    // The height is not fixed here; the box and the button are tied to the bottom edge instead, 75
    // pixels above it.
    const int h = d.height();
    EXPECT_EQ(GetDlgItem(&d, IDC_GUIDE_DONT_SHOW)->pos(), QPoint(15, h - 75));
    EXPECT_EQ(GetDlgItem(&d, IDOK)->pos(), QPoint(380, h - 75));
    EXPECT_EQ(Texts(&d), (QStringList{QStringLiteral("この図形はロックされています。"),
                                      QStringLiteral("ロックを解除するには"),
                                      QStringLiteral("図形を右クリック→［ロック操作］→［ロック解除］を選択してください。")}));
    EXPECT_EQ(PictureOf(&d).size(), QSize(480, 130));
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(&d, IDC_GUIDE_DONT_SHOW));
    EXPECT_EQ(box->text(), QStringLiteral("次回からこのメッセージを表示しない(&N)"));
    EXPECT_FALSE(box->isChecked());
}

TEST_F(Guides, OkHandsBackTheBoxAndEscapeLeavesTheFlagOff)
{
    const struct {
        bool tick;
        int button;
        BOOL expected;
    } cases[] = {{true, IDOK, TRUE}, {false, IDOK, FALSE}, {true, IDCANCEL, FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tick << " " << c.button);
        // RunItemLockedMessage blocks, so the clicks come from a timer that fires in its event
        // loop. The lambda holds c by reference, which is sound because the call returns before
        // the loop moves on.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<dlgItemLockedMsg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            qobject_cast<QCheckBox*>(GetDlgItem(d, IDC_GUIDE_DONT_SHOW))->setChecked(c.tick);
            // QDialog answers Escape with reject(), so calling it stands for the key. The box is
            // ticked in that case and the result must still be FALSE.
            if (c.button == IDOK)
                qobject_cast<QPushButton*>(GetDlgItem(d, IDOK))->click();
            else
                d->reject();
        });
        EXPECT_EQ(RunItemLockedMessage(), c.expected);
    }
}

TEST_F(Guides, TheDialogsNothingOpensShowTheirTextsAtTheirSizes)
{
    dlgTemplateMsg plain;
    plain.show();
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("テンプレートから新規作成"));
    const QStringList texts = Texts(&plain);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("テンプレートは、「ブリンケルトデザイナー3」で作成できるチラシの見本です。")));
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral("追加したい場所でマウスをドラッグしてください。")));
    EXPECT_EQ(texts[2], QStringLiteral("テンプレート上の文字／文章を変更したいときは、文字／文章をダブルクリックしてください。編集可能状態になります。"));
    // heightForWidth gives -1 for a label without word wrap, so a value of 0 or more shows that
    // wrapping is on.
    for (const QLabel* l : plain.findChildren<QLabel*>())
        EXPECT_GE(l->heightForWidth(l->width()), 0) << "wrapped";
    EXPECT_TRUE(GetDlgItem(&plain, IDC_GUIDE_DONT_SHOW));

    dlgTemplateMsgEx pictured;
    pictured.show();
    EXPECT_EQ(pictured.windowTitle(), QStringLiteral("操作説明ガイド"));
    EXPECT_EQ(pictured.size(), QSize(740, 658));
    // 583 is the height 658 less the same 75 pixels as in the locked-object guide.
    EXPECT_EQ(GetDlgItem(&pictured, IDC_GUIDE_DONT_SHOW)->pos(), QPoint(15, 583));
    EXPECT_EQ(GetDlgItem(&pictured, IDOK)->pos(), QPoint(590, 583));
    EXPECT_FALSE(PictureOf(&pictured).isNull());

    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    CdlgProgress progress(&owner);
    progress.show();
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("読み込み中"));
    // The expected text ends in an ideographic space, which must be kept when this line is edited.
    EXPECT_EQ(Texts(&progress), QStringList{QStringLiteral("テンプレート読み込み中･･･　")});
    auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(&progress, IDC_TEMPLATE_PROGRESS_BAR));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 50);
    progress.SetProgressPos(80);
    EXPECT_EQ(bar->value(), 80);
    // The dialog is centred across its owner; two pixels are allowed for rounding. Only the
    // horizontal centre is checked.
    EXPECT_NEAR(progress.frameGeometry().center().x(), owner.frameGeometry().center().x(), 2);
}

} // namespace
