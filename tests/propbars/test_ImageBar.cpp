/*
 * Checks how the picture bar replaces a picture's file: the size limits, the folder the dialog
 * starts in, and what becomes of the object, the undo count and the remembered path.
 * ImageBarSession hooks the file dialog and the message box, so nothing waits for a user; the
 * hooks record what they were asked in calls and told. A test sets answer, calls Replace() and
 * then reads the selected picture and the records. Tests without a session cover the size check
 * and whether button texts fit.
 */
#include "PropBarsTestSupport.h"

#include "WmfWriter.h"
#include "drawing/image/ImageTestSupport.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "platform/image/CMetafileImage.h"
#include "platform/text/Cp932.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelImageToolBar.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/PropertyDataRecords.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QTimer>

#include <fstream>

namespace {

// A 64-bit type, so that 4096 * kMiB is worked out without wrapping.
constexpr unsigned long long kMiB = 1048576;

// A file of exactly size bytes (sparse: nothing is written but its end).
std::string SizedFile(const std::string& name, unsigned long long size)
{
    const std::string path = imagetest::TempPath(name);
    // Closed when it goes out of scope at the return, before the caller uses the path.
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(qint64(size)));
    return path;
}

// Held in UTF-8; the message box gets CP932, which the hooks convert before the two are compared.
const char* const kTooBig =
    "画像が大きすぎるため貼り付けることが出来ません。\n再度[画像挿入(編集付き)]ボタンから画像を開き直してください。";

} // namespace

// Every push button of the bars shows its whole text between its edges, the
// picture bar's "画像ファイル入替..." among them; one that would not keeps its
// place and takes a smaller font.
TEST(BarButtons, EachShowsItsWholeText)
{
    for (UINT id : {1025u, 11700u, 11707u, 11708u, 275u, 281u, 289u}) {
        SCOPED_TRACE(id);
        QWidget bar;
        ASSERT_TRUE(BuildBarTemplate(&bar, id));
        bar.show();
        const QList<QPushButton*> buttons = bar.findChildren<QPushButton*>();
        // Without any button the loop below would check nothing and still pass.
        ASSERT_FALSE(buttons.isEmpty());
        for (QPushButton* button : buttons) {
            const QFontMetrics fm(button->font());
            const int text = fm.horizontalAdvance(button->text());
            // The 12 pixels are room for the edges: a text 100 pixels wide needs a button of at
            // least 112.
            EXPECT_LE(text + 12, button->width()) << button->text().toStdString();
            // Shrinking the font has a floor, so a text may not be made to fit by going below 6
            // points.
            EXPECT_GE(button->font().pointSizeF(), 6.0) << button->text().toStdString();
        }
    }
}

TEST(PictureFileCheck, LimitsGoByTheEndingInAnyCase)
{
    // The largest size allowed and the first one refused are both here: 1782579 and 1782580 for
    // jpg, 3250585 and 3250586 for png, 6081740 and 6081741 for bmp. The name "jpg" has no dot and
    // so no ending, which leaves it without a limit.
    const struct {
        const char* name;
        // Must stay 64 bits wide: 4096 * kMiB + 10 is 4294967306, which cut to 32 bits would be 10
        // and pass under the jpg limit.
        unsigned long long size;
        BOOL tooBig;
    } cases[] = {
        {"a.jpg", 1782579, FALSE},     {"a.jpg", 1782580, TRUE},       {"a.JPEG", 1782580, TRUE},
        {"b.png", 3250585, FALSE},     {"b.PnG", 3250586, TRUE},       {"c.bmp", 6081740, FALSE},
        {"c.BMP", 6081741, TRUE},      {"d.tif", 6081741, TRUE},
        // Five-letter TIFF names, GIF files and metafiles have no limit.
        {"d.tiff", 100 * kMiB, FALSE}, {"e.gif", 100 * kMiB, FALSE},   {"f.emf", 100 * kMiB, FALSE},
        {"jpg", 100 * kMiB, FALSE},
        // Sizes past 32 bits are not wrapped round.
        {"g.jpg", 4096 * kMiB + 10, TRUE}, {"g.gif", 4096 * kMiB + 10, FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPictureTooBig(c.name, c.size), c.tooBig) << c.name << " " << c.size;
}

TEST(PictureFileCheck, TheFileIsOpenedAndMeasuredAndTheUserTold)
{
    std::vector<std::string> told;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        told.push_back(Cp932ToUtf8(call.text.GetString()));
        return IDOK;
    });
    EXPECT_TRUE(CheckPictureFile(SizedFile("edge.jpg", 1782579).c_str()));
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(CheckPictureFile(SizedFile("over.jpg", 1782580).c_str()));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.back(), kTooBig);
    // A missing file fails when it is opened and has a message of its own, apart from the one
    // about size.
    EXPECT_FALSE(CheckPictureFile(imagetest::TempPath("missing.jpg").c_str()));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back(), "ファイルが開けません");
    // The hook holds a reference to told, so it has to go before that vector does.
    SetMessageBoxHook({});
}

class ImageBarSession : public BarSession {
protected:
    void SetUp() override
    {
        BarSession::SetUp();
        SetFileDialogHook([this](const FileDialogCall& call, CString& chosen) {
            calls.push_back(call);
            // An empty answer plays a cancelled dialog. The call is recorded first, so a test can
            // still see which folder was offered.
            if (answer.empty())
                return false;
            chosen = answer.c_str();
            return true;
        });
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            told.push_back(Cp932ToUtf8(call.text.GetString()));
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hooks capture this fixture and must not outlive it. The link file is shared by the
        // application, so it is emptied for the next test.
        SetFileDialogHook({});
        SetMessageBoxHook({});
        AppLinkFile().Reset();
        BarSession::TearDown();
    }
    kvoImage* AddPicture(const std::string& path)
    {
        auto* picture = new kvoImage(doc->GetImagePool(), path.c_str(), view->GetViewport());
        picture->SetFlags(picture->GetFlags() | KVO_VISIBLE | KVO_LIVE);
        Page()->AddChild(picture);
        return picture;
    }
    qelImageToolBar* ImageBar() { return dynamic_cast<qelImageToolBar*>(Bar()); }
    // Reads the selection anew on each call, so it gives the current object after a replacement or
    // an undo. The cast is unchecked: a picture must be selected first.
    kvoImage* Picture() { return static_cast<kvoImage*>(Selected(0)); }
    void Replace() { ImageBar()->GetReplaceButton()->click(); }

    std::string answer;
    std::vector<FileDialogCall> calls;
    std::vector<std::string> told;
};

TEST_F(ImageBarSession, AReplacementIsOneStepAndOnlyAMetafileResetsTheTurn)
{
    const std::string first = imagetest::WriteQt("first.png", "PNG", 40, 30, 0);
    const std::string jpeg = imagetest::WriteQt("second.jpg", "JPEG", 60, 20, 0);
    const std::string emf = imagetest::WriteBytes("third.emf", imagetest::MakeEmf(RGB(0, 0, 200)));
    kvoImage* picture = AddPicture(first);
    picture->Rotate(30);
    Select({picture});
    ASSERT_EQ(BarClass(), "qelImageToolBar");
    // Measured after the turn, so it is the place the replaced pictures have to keep.
    const RECT place = Bounds(picture);

    answer = jpeg;
    Replace();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].open);
    EXPECT_EQ(Cp932ToUtf8(calls[0].title.GetString()), "画像ファイルを開く");
    // Stops here when the list is empty, since the next line reads its first filter.
    ASSERT_FALSE(calls[0].filters.empty());
    EXPECT_EQ(Cp932ToUtf8(calls[0].filters[0].first.GetString()), "利用可能な画像ファイル");
    EXPECT_EQ(std::string(Picture()->GetFilePath().GetString()), jpeg);
    EXPECT_EQ(Picture()->GetRotationAngle(), 30.0);
    // The place holds although the new file is 60 by 20 pixels and the old one 40 by 30.
    EXPECT_EQ(Bounds(Picture()), place);
    EXPECT_EQ(UndoSteps(), 1);
    // The folder is remembered, in the registry too.
    EXPECT_EQ(std::string(host.imageFolder.GetString()), jpeg);
    EXPECT_TRUE(host.imageFolderSaved);
    EXPECT_EQ(std::string(ImageBar()->GetPath().GetString()), jpeg);

    answer = emf;
    Replace();
    EXPECT_EQ(std::string(Picture()->GetFilePath().GetString()), emf);
    EXPECT_EQ(Picture()->GetRotationAngle(), 0.0);
    EXPECT_EQ(UndoSteps(), 2);

    // One undo brings back the file and the turn of 30 together, so the two belong to the same
    // step.
    GetCareTaker().Undo();
    EXPECT_EQ(std::string(Picture()->GetFilePath().GetString()), jpeg);
    EXPECT_EQ(Picture()->GetRotationAngle(), 30.0);

    // A Windows metafile is a metafile too.
    answer = imagetest::WriteBytes("fourth.wmf", ClipArtWmf());
    Replace();
    // The undo had put the turn back to 30, so a 0 here shows the reset at work a second time.
    EXPECT_EQ(Picture()->GetRotationAngle(), 0.0);
    // Both pointers are needed by the next line, which asks the image for its class.
    ASSERT_TRUE(Picture()->GetImageDraw() && Picture()->GetImageDraw()->GetImage());
    EXPECT_TRUE(Picture()->GetImageDraw()->GetImage()->IsKindOf(CMetafileImage::GetThisClass()));
    EXPECT_EQ(Bounds(Picture()), place);
}

TEST_F(ImageBarSession, AFileThatIsNoPictureLeavesTheOldOneAndTellsTheUser)
{
    const std::string first = imagetest::WriteQt("kept.png", "PNG", 40, 30, 0);
    // Far below the jpg limit, so it passes the size check and fails when it is read as a picture.
    const std::string broken = SizedFile("broken.jpg", 2048);
    kvoImage* picture = AddPicture(first);
    Select({picture});
    const std::string saved = PageBytes();
    answer = broken;
    Replace();
    // Regression: the picture was left without any.
    ASSERT_NE(Picture()->GetImageDraw(), nullptr);
    EXPECT_NE(Picture()->GetImageDraw()->GetImage(), nullptr);
    EXPECT_EQ(std::string(Picture()->GetFilePath().GetString()), first);
    EXPECT_EQ(PageBytes(), saved);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(told.size(), 1u);
    // The path is remembered after a successful replacement, not after a failed one.
    EXPECT_TRUE(host.imageFolder.IsEmpty());
}

TEST_F(ImageBarSession, ATooBigFileChangesNothing)
{
    kvoImage* picture = AddPicture(imagetest::WriteQt("small.png", "PNG", 40, 30, 0));
    Select({picture});
    const std::string saved = PageBytes();
    // One byte past the png limit.
    answer = SizedFile("huge.png", 3250586);
    Replace();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], kTooBig);
    EXPECT_EQ(PageBytes(), saved);
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ImageBarSession, TheDialogStartsInTheLinkFilesFolderOrAfterTheFolderChoice)
{
    kvoImage* picture = AddPicture(imagetest::WriteQt("start.png", "PNG", 40, 30, 0));
    Select({picture});
    const std::string one = imagetest::TempPath("");
    // The answer stays empty throughout this test, so the dialogs are cancelled and just their
    // starting folder counts. This one is the fallback when the link file's folder cannot be used.
    host.imageFolder = "/last/import";
    const std::string linkPath = imagetest::TempPath("link.txt");
    {
        // The inner block closes the stream at its end, so the line is in the file before Load
        // reads it.
        std::ofstream link(linkPath);
        link << "IMAGE_FOLDER," << one << ",A\n";
    }
    ASSERT_TRUE(AppLinkFile().Load(linkPath.c_str()));
    Replace();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::string(calls[0].folder.GetString()), one);

    // One folder that is gone: the last import folder.
    {
        std::ofstream link(linkPath);
        link << "IMAGE_FOLDER,/no/such/folder,A\n";
    }
    // Emptied before the next load, so that the folder from the earlier one does not count along.
    AppLinkFile().Reset();
    ASSERT_TRUE(AppLinkFile().Load(linkPath.c_str()));
    Replace();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(std::string(calls[1].folder.GetString()), "/last/import");

    // Two folders: a cancelled choice shows no file dialog at all.
    {
        std::ofstream link(linkPath);
        // The same folder under two names still makes two entries, which is enough to bring up the
        // choice.
        link << "IMAGE_FOLDER," << one << ",A\nIMAGE_FOLDER," << one << ",B\n";
    }
    AppLinkFile().Reset();
    ASSERT_TRUE(AppLinkFile().Load(linkPath.c_str()));
    bool chosen = false;
    // Replace() blocks inside the modal dialog, so the click is queued beforehand and runs from
    // the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->accessibleName(), QStringLiteral("フォルダの選択"));
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->property("controlId").toInt() == IDCANCEL) {
                // Noted because the count of file dialogs alone would not show that the folder
                // choice had appeared.
                chosen = true;
                b->click();
            }
    });
    Replace();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(calls.size(), 2u);
}
