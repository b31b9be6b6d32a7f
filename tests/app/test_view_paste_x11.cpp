// Paste in the editing view of what another program put on the X
// clipboard: a picture and then a text, each one object and one undo step.

#include "ViewEditFixture.h"
#include "XvfbRerun.h"

#include "drawing/model/kvoKinds.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ViewPasteOnX11 : public ViewEditing {
public:
    // xclip stays to serve the clipboard until the display ends; true once
    // this process sees what it offers.
    static bool Offer(const QString& file, const char* type, const std::function<bool(const QMimeData*)>& arrived)
    {
        if (!QProcess::startDetached("xclip", {"-selection", "clipboard", "-t", type, "-i", file}))
            return false;
        for (int tries = 0; tries < 100; ++tries) {
            QTest::qWait(50);
            const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
            if (offered && arrived(offered))
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(ViewPasteOnX11, APictureAndThenATextFromAnotherProgramPasteAsOneObjectEach)
{
    if (!OnX11())
        GTEST_SKIP() << "runs under Xvfb from ViewPasteAcrossProcesses";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("picture.png");
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(png, "PNG"));
    const QString txt = dir.filePath("text.txt");
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("駅徒歩5分").toUtf8());
    }

    ASSERT_TRUE(Offer(png, "image/png", [](const QMimeData* m) { return m->hasImage(); }));
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_TRUE(Live()[0]->GetKind() & KVO_KIND_PICTURE_BIT);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);

    ASSERT_TRUE(Offer(txt, "UTF8_STRING", [](const QMimeData* m) { return m->hasText() && !m->hasImage(); }));
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    ASSERT_EQ(Live().size(), 2u);
    EXPECT_EQ(Live()[1]->GetKind(), KVO_KIND_TEXT);
    EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{Live()[1]});
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 1);

    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Live().size(), 1u);
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_TRUE(Live().empty());
}

TEST(ViewPasteAcrossProcesses, UnderXvfb)
{
    if (OnX11())
        GTEST_SKIP();
    RerunUnderXvfb("ViewPasteOnX11.*", 1);
}
