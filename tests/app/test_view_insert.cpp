// 挿入 > 各種画像ファイル offscreen: the file dialog and the folder-choice
// dialog answered by script, the size limits by ending, the refusals and
// their one message each, and the new picture centred on the view,
// selected alone and removed by one undo.
#include "ViewEditFixture.h"

#include "FloorPlanFixture.h"
#include "PictureFiles.h"
#include "WmfWriter.h"
#include "app/qelApp.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "platform/image/CMetafileImage.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/qelQVTObject.h"
#include "resources/AppIds.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CFolderSelectDlg.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/PropertyDataRecords.h"
#include "resources/MainMenu.h"

#include <QDir>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const char* const kTooBig =
    "画像が大きすぎるため貼り付けることが出来ません。\n再度[画像挿入(編集付き)]ボタンから画像を開き直してください。";
const char* const kNotPicture = "画像ファイルではありません";
const char* const kCannotOpen = "ファイルが開けません";
const char* const kLoadFailed = "画像ファイルの読み込みに失敗しました。";
// This text and kNotPlan differ by the closing 。 alone. The one with the mark comes from the
// picture command on an unreadable .qvt, the one without it from the floor-plan command, so the
// two constants cannot be merged.
const char* const kPlanUnreadable = "間取りファイルではありません。";
const char* const kNotPlan = "間取りファイルではありません";

// Runs the insertion commands with the dialogs replaced by hooks that work on the fixture's
// fields. A test puts paths into answers, runs a command, then reads messages and fileCalls for
// what the user would have been shown, and the base fixture's page and undo history for what
// changed.
class InsertPicture : public ViewEditing {
protected:
    void SetUp() override
    {
        ViewEditing::SetUp();
        ASSERT_TRUE(dir.isValid());
        app = std::make_unique<qelApp>();
        // The link file is reached through a global accessor, so image folders loaded by one test
        // would still steer the file dialog of the next. It is emptied here and again in TearDown.
        AppLinkFile().Reset();
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text));
            return IDOK;
        });
        // Stands in for the file dialog. The call is recorded before an answer is looked for, so a
        // cancelled dialog counts in fileCalls too. Answers are taken from the front; with none
        // left the dialog counts as cancelled, and an empty string is used up and cancels as well.
        SetFileDialogHook([this](const FileDialogCall& call, CString& chosen) {
            fileCalls.push_back(call);
            if (answers.empty())
                return false;
            chosen = FromQString(answers.front());
            answers.erase(answers.begin());
            return !chosen.IsEmpty();
        });
    }
    void TearDown() override
    {
        // The hooks hold this, and the dialog runner of the link-file test holds locals of a loop
        // that has ended, so they are removed before the fixture's members go.
        SetMessageBoxHook(nullptr);
        SetFileDialogHook(nullptr);
        qelView::SetDialogRunner(nullptr);
        AppLinkFile().Reset();
        app.reset();
        ViewEditing::TearDown();
    }

public:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Runs the command with the file dialog answered by path.
    void InsertFile(const QString& path)
    {
        // The list is replaced, not added to, so an answer left over from an earlier run cannot be
        // served first. A failed ASSERT leaves just this helper; the calling test runs on.
        answers = {path};
        ASSERT_TRUE(Enabled(ID_INSERT_PICTURE));
        Run(ID_INSERT_PICTURE);
    }
    void LoadLink(const QByteArray& lines)
    {
        // The link-file test calls this once per row and relies on Load replacing the folders of
        // the row before. Otherwise its second row would hold two folders and bring up the choice
        // dialog.
        ASSERT_TRUE(WriteFileBytes(Path("link.txt"), lines));
        ASSERT_TRUE(AppLinkFile().Load(FromQString(Path("link.txt"))));
    }

    QTemporaryDir dir;
    std::unique_ptr<qelApp> app;
    QStringList messages;
    std::vector<FileDialogCall> fileCalls;
    QStringList answers;
};

TEST_F(InsertPicture, APictureStandsSelectedAloneAtTheViewsCentre)
{
    // A selected rectangle is on the page first, so the check on Selected() below shows that the
    // picture takes the selection over instead of joining it.
    kvoRect* before = AddRect(100, 100, 300, 300);
    Select({before});
    const QString png = Path("photo.png");
    ASSERT_TRUE(WritePictureFile(png, 1200, 800, "PNG"));
    doc->SetModifiedFlag(FALSE);
    const int barsBefore = host.barUpdates;

    InsertFile(png);

    ASSERT_EQ(fileCalls.size(), 1u);
    EXPECT_EQ(ToQString(fileCalls[0].title), "画像ファイルを開く");
    ASSERT_EQ(fileCalls[0].filters.size(), 9u);
    EXPECT_EQ(ToQString(fileCalls[0].filters[0].first), "利用可能な画像ファイル");
    EXPECT_EQ(ToQString(fileCalls[0].filters[0].second), "*.BMP;*.QVT;*.JPG;*.JPEG;*.WMF;*.EMF;*.DXF;*.TIF;*.PNG");
    EXPECT_EQ(ToQString(fileCalls[0].filters[3].first), "JPEGファイル(*.JPG;*.JPEG)");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    kvoGraphicObject* picture = live[1];
    EXPECT_EQ(picture->GetKind(), KVO_KIND_RECT | KVO_KIND_PICTURE_BIT);
    EXPECT_EQ(ToQString(static_cast<kvoImage*>(picture)->GetFilePath()), png);
    EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{picture});
    CPoint centre;
    view->GetClientCenter(&centre);
    POINT c;
    picture->GetCenter(&c);
    EXPECT_NEAR(c.x, centre.x, 1);
    EXPECT_NEAR(c.y, centre.y, 1);
    const RECT r = Bounds(picture);
    EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), 1.5, 0.01);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_GT(host.barUpdates, barsBefore);
    // The folder of the picture is where the next one starts.
    EXPECT_EQ(ToQString(app->m_strImageImportFolder).remove(QRegularExpression("/$")), dir.path());
}

// Ctrl+Z after an insertion takes back the picture and nothing else.
TEST_F(InsertPicture, EachRasterKindIsOneUndoStep)
{
    const struct {
        const char* name;
        const char* format;
    } kinds[] = {{"a.png", "PNG"}, {"b.jpg", "JPEG"}, {"c.BMP", "BMP"}, {"d.tif", "TIFF"}, {"e.jpeg", "JPEG"}};
    AddRect(100, 100, 300, 300);
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        // The history is emptied for this round, so that a step from the round before cannot be
        // counted or undone in its place.
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        ASSERT_TRUE(WritePictureFile(Path(k.name), 60, 40, k.format));
        const size_t before = Live().size();
        answers = {Path(k.name)};
        ExpectOneUndoStep(ID_INSERT_PICTURE);
        EXPECT_EQ(Live().size(), before + 1);
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_EQ(Live().size(), before);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    }
}

// The limits stop just below 5.8, 1.7 and 3.1 MiB; other endings have none.
TEST_F(InsertPicture, TheSizeLimitGoesByTheEnding)
{
    // The exact and over rows sit one byte either side of a limit. 5.8 * 1048576 is 6081740.8, so
    // 6081740 bytes pass and 6081741 do not; 1.7 gives 1782579.2 and 3.1 gives 3250585.6 in the
    // same way. The endings in capitals show that case does not lift a limit, and two.jpeg that
    // the JPEG limit holds for that spelling as well.
    const struct {
        const char* name;
        const char* format;
        qint64 bytes;
        bool inserted;
    } rows[] = {
        {"exact.bmp", "BMP", 6081740, true},    {"over.bmp", "BMP", 6081741, false},
        {"exact.jpg", "JPEG", 1782579, true},   {"over.JPG", "JPEG", 1782580, false},
        {"two.jpeg", "JPEG", 2097152, false},   {"exact.png", "PNG", 3250585, true},
        {"over.PNG", "PNG", 3250586, false},    {"exact.tif", "TIFF", 6081740, true},
        {"over.tif", "TIFF", 6081741, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        const QString path = Path(row.name);
        ASSERT_TRUE(WritePictureFile(path, 40, 30, row.format));
        // A small real picture is padded to the exact size, so the file length decides and not the
        // pixels. The rows that pass also need the padded file to load.
        ASSERT_TRUE(PadFileTo(path, row.bytes));
        const size_t before = Live().size();
        InsertFile(path);
        QFile::remove(path);
        if (row.inserted) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
            EXPECT_EQ(Live().size(), before + 1);
        } else {
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(kTooBig)});
            EXPECT_EQ(Live().size(), before);
        }
    }
}

// Each refusal says why once, inserts nothing and records no step; the
// folder was already saved.
TEST_F(InsertPicture, RefusalsShowOneMessageAndInsertNothing)
{
    // The files fail for different reasons: a bare GIF signature, a .png whose bytes are no
    // picture, a .qvt of 64 null bytes, and gone.jpg, which is not written at all and so cannot be
    // opened.
    ASSERT_TRUE(WriteFileBytes(Path("anim.gif"), "GIF89a"));
    ASSERT_TRUE(WriteFileBytes(Path("broken.png"), QByteArray(500, 'x')));
    ASSERT_TRUE(WriteFileBytes(Path("plan.qvt"), QByteArray(64, '\0')));
    const struct {
        const char* name;
        const char* message;
    } rows[] = {
        {"anim.gif", kNotPicture},
        {"broken.png", kLoadFailed},
        {"gone.jpg", kCannotOpen},
        {"plan.qvt", kPlanUnreadable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        // A folder that cannot be the right one, so the last check proves that this row's run
        // stored the picture's folder, even for the file that does not exist.
        app->m_strImageImportFolder = "/elsewhere";
        doc->SetModifiedFlag(FALSE);
        InsertFile(Path(row.name));
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(row.message)});
        EXPECT_TRUE(Live().empty());
        EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(ToQString(app->m_strImageImportFolder).remove(QRegularExpression("/$")), dir.path());
    }
}

// A Windows metafile comes in at its box's size, whatever its ending says,
// and so does a drawing-exchange file;
// damaged ones (cut short, a record longer than the file) give the message
// of an unreadable picture and change nothing.
TEST_F(InsertPicture, MetafilesComeInAndDamagedOnesAreRefused)
{
    const std::vector<uint8_t> clip = ClipArtWmf();
    const QByteArray bytes(reinterpret_cast<const char*>(clip.data()), qsizetype(clip.size()));
    QByteArray lying = bytes;
    // With a 22-byte placeable header and an 18-byte metafile header in front, offset 40 is the
    // size field of the first record, low byte first. Three bytes of 0xFF claim at least 16777215
    // words, far beyond the end of the file.
    lying[40] = char(0xFF), lying[41] = char(0xFF), lying[42] = char(0xFF);
    ASSERT_TRUE(WriteFileBytes(Path("art.WMF"), bytes));
    // The same metafile under a .dxf name: the contents decide how a file is read, not the ending.
    // site.bmp below tests this the other way, with drawing-exchange text.
    ASSERT_TRUE(WriteFileBytes(Path("plan.dxf"), bytes));
    ASSERT_TRUE(WriteFileBytes(Path("cut.wmf"), bytes.left(bytes.size() - 7)));
    ASSERT_TRUE(WriteFileBytes(Path("lying.wmf"), lying));
    // A drawing-exchange file of a line and a circle, named for a bitmap.
    ASSERT_TRUE(WriteFileBytes(Path("site.bmp"), "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n"
                                                 " 11\n100.0\n 21\n75.0\n  0\nCIRCLE\n  8\n0\n 10\n50.0\n 20\n37.5\n"
                                                 " 40\n30.0\n  0\nENDSEC\n  0\nEOF\n"));
    for (const char* name : {"art.WMF", "plan.dxf", "site.bmp"}) {
        SCOPED_TRACE(name);
        InsertFile(Path(name));
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        ASSERT_EQ(Live().size(), 1u);
        auto* picture = static_cast<kvoImage*>(Live()[0]);
        ASSERT_TRUE(picture->GetImageDraw() && picture->GetImageDraw()->GetImage());
        EXPECT_TRUE(picture->GetImageDraw()->GetImage()->IsKindOf(CMetafileImage::GetThisClass()));
        const RECT r = Bounds(picture);
        // The line in site.bmp spans 100 by 75, which is 4 to 3. Its circle covers x 20 to 80 and
        // y 7.5 to 67.5, inside that box, so it does not change the ratio.
        EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), 4.0 / 3.0, 0.02);
        // Dropping KVO_LIVE takes the picture out of Live() without running a command, so the next
        // name again finds one object and the damaged files start with none.
        picture->SetFlags(picture->GetFlags() & ~KVO_LIVE);
    }
    for (const char* name : {"cut.wmf", "lying.wmf"}) {
        SCOPED_TRACE(name);
        messages.clear();
        doc->SetModifiedFlag(FALSE);
        InsertFile(Path(name));
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(kLoadFailed)});
        EXPECT_TRUE(Live().empty());
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(InsertPicture, CancellingTheFileDialogChangesNothing)
{
    app->m_strImageImportFolder = FromQString(dir.path());
    answers = {QString()};
    Run(ID_INSERT_PICTURE);
    ASSERT_EQ(fileCalls.size(), 1u);
    EXPECT_EQ(ToQString(fileCalls[0].folder), dir.path());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(Live().empty());
}

// Where the file dialog starts with image folders in the link file.
TEST_F(InsertPicture, TheLinkFilesImageFoldersChooseTheStart)
{
    QDir(dir.path()).mkpath("shop");
    QDir(dir.path()).mkpath("site");
    const QByteArray shop = dir.filePath("shop").toUtf8(), site = dir.filePath("site").toUtf8();
    // Neither last nor gone is created. The row with gone falls back to last, which must reach the
    // dialog as it stands although it does not exist either.
    const QString last = dir.filePath("last");
    // One existing folder is used without asking; two bring up the folder dialog. Answer 2 picks
    // list row 1, which is site; answer 0 cancels, and then no file dialog may open.
    const struct {
        QByteArray link;
        int answer;  // the folder dialog: -1 not expected, 0 cancel, else row + 1
        QString start;  // empty: no file dialog
    } rows[] = {
        {"IMAGE_FOLDER," + shop + ",1 shop\n", -1, dir.filePath("shop")},
        {"IMAGE_FOLDER," + dir.filePath("gone").toUtf8() + ",1 gone\n", -1, last},
        {"IMAGE_FOLDER," + shop + ",1 shop\nIMAGE_FOLDER," + site + ",2 site\n", 0, QString()},
        {"IMAGE_FOLDER," + shop + ",1 shop\nIMAGE_FOLDER," + site + ",2 site\n", 2, dir.filePath("site")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link.toStdString());
        fileCalls.clear();
        LoadLink(row.link);
        app->m_strImageImportFolder = FromQString(last);
        int asked = 0;
        // Answers the folder dialog without showing it. Whatever dialog comes is counted, so one
        // that appears in a row with answer -1 fails the check on asked. The lambda holds asked
        // and row by reference and is therefore set anew for each row.
        qelView::SetDialogRunner([&](QDialog* d) {
            ++asked;
            auto* choice = dynamic_cast<CFolderSelectDlg*>(d);
            if (!choice || row.answer <= 0)
                return IDCANCEL;
            choice->findChild<QListWidget*>()->setCurrentRow(row.answer - 1);
            choice->OnOK();
            return IDOK;
        });
        // The file dialog is cancelled in these rows; its starting folder has been recorded by
        // then, and that is what the test is after.
        answers = {QString()};
        Run(ID_INSERT_PICTURE);
        EXPECT_EQ(asked, row.answer >= 0 ? 1 : 0);
        if (row.start.isEmpty()) {
            EXPECT_TRUE(fileCalls.empty()) << "cancelling the folder choice opens no file dialog";
        } else {
            ASSERT_EQ(fileCalls.size(), 1u);
            EXPECT_EQ(ToQString(fileCalls[0].folder), row.start);
        }
        EXPECT_TRUE(messages.isEmpty());
    }
}

// A floor plan through either command: at 1/[Symbol] Scale (0 counting as
// 100 and written back), centred and selected, one undo step.
TEST_F(InsertPicture, FloorPlansComeInAtTheScaleSetting)
{
    floorplan::WriteBytes(FromQString(Path("plan.qvt")).GetString(), floorplan::QvtBytes(12000, 9000));
    const struct {
        UINT command;
        int setting;
        double scale;
    } rows[] = {
        {ID_INSERT_PICTURE, 0, 0.01},
        {ID_INSERT_PLAN_METAFILE, 50, 0.02},
        {ID_INSERT_PLAN_METAFILE, 100, 0.01},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        fileCalls.clear();
        host.sent.clear();
        app->m_nSymbolScale = row.setting;
        answers = {Path("plan.qvt")};
        const size_t before = Live().size();
        ASSERT_TRUE(Enabled(row.command));
        Run(row.command);
        ASSERT_EQ(Live().size(), before + 1);
        kvoGraphicObject* added = Live().back();
        EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{added});
        Run(ID_EDIT_UNDO);
        EXPECT_EQ(Live().size(), before) << "one undo takes the plan back";
        // With the history emptied above, a disabled Undo after one undo proves that the insertion
        // recorded a single step.
        EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
        Run(ID_EDIT_REDO);
        ASSERT_EQ(Live().size(), before + 1);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        // The plan is looked up again after the redo, because added was fetched before the undo.
        // The scale and line style are thus checked on what the redo brought back.
        const std::vector<kvoGraphicObject*> live = Live();
        ASSERT_FALSE(live.empty());
        qelQVTObject* plan = AsFloorPlan(live.back());
        ASSERT_NE(plan, nullptr);
        EXPECT_DOUBLE_EQ(plan->GetScale(), row.scale);
        EXPECT_EQ(plan->GetLineDraw()->GetStyle(), UINT(PS_NULL));
        EXPECT_EQ(app->m_nSymbolScale, row.setting == 0 ? 100 : row.setting);
        ASSERT_EQ(fileCalls.size(), 1u);
        if (row.command == ID_INSERT_PLAN_METAFILE) {
            EXPECT_EQ(ToQString(fileCalls[0].title), "間取り図/オフィスレイアウトを取り込む");
            ASSERT_EQ(fileCalls[0].filters.size(), 1u);
            EXPECT_EQ(ToQString(fileCalls[0].filters[0].second), "*.QVT");
            EXPECT_EQ(host.sent, std::vector<UINT>{ID_TOOL_SELECT}) << "the selection tool first";
            EXPECT_EQ(ToQString(app->m_strQvtFolder).remove(QRegularExpression("/$")), dir.path());
        }
        Select({});
        Run(ID_EDIT_UNDO);
    }
}

TEST_F(InsertPicture, TheFloorPlanCommandTakesOnlyFloorPlanFiles)
{
    // A sound picture, which the picture command takes, gets the same message here as a damaged
    // plan and a missing file.
    ASSERT_TRUE(WritePictureFile(Path("photo.png"), 40, 30, "PNG"));
    ASSERT_TRUE(WriteFileBytes(Path("broken.QVT"), QByteArray(64, 'q')));
    for (const char* name : {"photo.png", "broken.QVT", "gone.qvt"}) {
        SCOPED_TRACE(name);
        messages.clear();
        answers = {Path(name)};
        ASSERT_TRUE(Enabled(ID_INSERT_PLAN_METAFILE));
        Run(ID_INSERT_PLAN_METAFILE);
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(kNotPlan)});
        EXPECT_TRUE(Live().empty());
        EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    }
}

} // namespace

// Undoing a floor plan gives back the bytes the document saved before it:
// the picture inside the plan taken back is not written with the document.
TEST_F(InsertPicture, UndoingAFloorPlanGivesBackTheSavedBytes)
{
    floorplan::WriteBytes(FromQString(Path("plan.qvt")).GetString(), floorplan::QvtBytes(12000, 9000));
    AddRect(100, 100, 300, 300);
    for (UINT command : {ID_INSERT_PICTURE, ID_INSERT_PLAN_METAFILE}) {
        SCOPED_TRACE(command);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        Select({});
        const std::vector<BYTE> before = Content();
        answers = {Path("plan.qvt")};
        Run(command);
        // Taken with the selection the insertion left, while the content after the redo is taken
        // with none. The two match only if the selection does not show in the bytes.
        const std::vector<BYTE> with = Content();
        EXPECT_NE(with, before);
        Run(ID_EDIT_UNDO);
        Select({});
        EXPECT_EQ(Content(), before);
        Run(ID_EDIT_REDO);
        Select({});
        EXPECT_EQ(Content(), with);
        Run(ID_EDIT_UNDO);
    }
}
