// 挿入 > 画像挿入(編集あり) offscreen: the file dialog answered by script, the
// editor played through its runner, and what lands on the page: one
// selected picture of the edited size, centred, one undo step, and no
// temporary file of the editor left whichever way it ended.
#include "ViewEditFixture.h"

#include "PictureFiles.h"
#include "app/qelApp.h"
#include "drawing/model/kvoImage.h"
#include "output/CPictureEditEngine.h"
#include "output/dlgPictureEdit.h"
#include "output/dlgPictureEdit_Panes.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/PropertyDataRecords.h"
#include "resources/MainMenu.h"
#include "resources/PictureEditIds.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Handling one event can post another, so the queue is worked through several times before the
// caller looks at the result.
void Pump()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// click() on a disabled button does nothing and reports nothing, so a missing or disabled button
// is made a test failure here. The ASSERT leaves only this function; the script that called it
// carries on.
void Press(dlgPictureEdit* e, int id)
{
    auto* b = qobject_cast<QAbstractButton*>(e->GetToolPane()->Item(id));
    ASSERT_TRUE(b && b->isEnabled()) << id;
    b->click();
    Pump();
}

// Looks at the whole temporary folder, so a matching file left there by an earlier run would also
// fail the checks for an empty list.
QStringList EditorTempFiles()
{
    return QDir(ToQString(GetTempPath())).entryList({QStringLiteral("_Brinkelt_temp_*")}, QDir::Files);
}

// Three hooks replace the user: the file dialog gets answer, each message box gets the default for
// its type, and the editor is handed to script. What they saw is kept in fileCalls, messages and
// editors. A test sets answer and script before it runs the command.
class InsertEditedPicture : public ViewEditing {
protected:
    void SetUp() override
    {
        ViewEditing::SetUp();
        ASSERT_TRUE(dir.isValid());
        app = std::make_unique<qelApp>();
        AppLinkFile().Reset();
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text));
            return DefaultMessageBoxAnswer(call.type);
        });
        // An empty answer stands for a file dialog that was cancelled.
        SetFileDialogHook([this](const FileDialogCall& call, CString& chosen) {
            fileCalls.push_back(call);
            chosen = FromQString(answer);
            return !answer.isEmpty();
        });
        // The runner returns no result, so the outcome depends on what the script did to the
        // editor. Without a script the editor is counted and left untouched.
        SetPictureEditRunner([this](QDialog* d) {
            if (auto* e = qobject_cast<dlgPictureEdit*>(d)) {
                ++editors;
                if (script)
                    script(e);
            }
        });
    }
    void TearDown() override
    {
        // All three lambdas hold this, so they are taken out while the fixture's members still
        // exist.
        SetPictureEditRunner(nullptr);
        SetMessageBoxHook(nullptr);
        SetFileDialogHook(nullptr);
        AppLinkFile().Reset();
        app.reset();
        ViewEditing::TearDown();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<qelApp> app;
    QStringList messages;
    std::vector<FileDialogCall> fileCalls;
    QString answer;
    int editors = 0;
    std::function<void(dlgPictureEdit*)> script;
};

TEST_F(InsertEditedPicture, TheEditedPictureLandsSelectedAtTheCentreAsOneStep)
{
    answer = Path("photo.jpg");
    ASSERT_TRUE(WritePictureFile(answer, 300, 200, "JPEG"));
    CSize edited;
    // The size is read between the turn and the paste, while the editor is still open. A quarter
    // turn makes 200 x 300 of the 300 x 200 file.
    script = [&](dlgPictureEdit* e) {
        Press(e, IDC_PE_TURN_RIGHT90);
        edited = e->GetEngine()->GetPictureSize();
        Press(e, IDC_PE_PASTE);
    };
    // The helper runs the command itself. The checks below need it to have done so once, with the
    // picture back on the page at the end.
    ExpectOneUndoStep(ID_INSERT_PICTURE_EDIT);
    EXPECT_EQ(editors, 1);
    ASSERT_EQ(fileCalls.size(), 1u);
    EXPECT_EQ(ToQString(fileCalls[0].title), "画像ファイルを開く");
    ASSERT_EQ(fileCalls[0].filters.size(), 5u);
    EXPECT_EQ(ToQString(fileCalls[0].filters[0].second), "*.BMP;*.JPG;*.JPEG;*.TIF;*.PNG");
    EXPECT_EQ(ToQString(fileCalls[0].filters[4].first), "PNGファイル(*.PNG)");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(Selected(), live);
    EXPECT_EQ(edited, CSize(200, 300));
    const RECT r = Bounds(live[0]);
    // Page units need not equal pixels, so the proportions are compared instead of the size: 200 /
    // 300 is about 0.667, with 0.01 left for rounding.
    EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), 200.0 / 300.0, 0.01);
    CPoint centre;
    view->GetClientCenter(&centre);
    POINT c;
    live[0]->GetCenter(&c);
    EXPECT_NEAR(c.x, centre.x, 1);
    EXPECT_NEAR(c.y, centre.y, 1);
    EXPECT_TRUE(EditorTempFiles().isEmpty()) << EditorTempFiles().join('|').toStdString();
    // The remembered folder may end in a slash while QTemporaryDir's path has none, so the slash
    // is removed before comparing.
    EXPECT_EQ(ToQString(app->m_strImageImportFolder).remove(QRegularExpression("/$")), dir.path());
}

TEST_F(InsertEditedPicture, CancelAndRefusalsInsertNothingAndLeaveNoTemporaryFile)
{
    // One readable picture and two that are refused: a GIF that is nothing but its six-byte
    // signature, and a .png file filled with 500 letters x. Each refusal has its own message.
    ASSERT_TRUE(WritePictureFile(Path("ok.png"), 60, 40, "PNG"));
    ASSERT_TRUE(WriteFileBytes(Path("anim.gif"), "GIF89a"));
    ASSERT_TRUE(WriteFileBytes(Path("broken.png"), QByteArray(500, 'x')));
    const struct {
        const char* name;
        bool cancel;
        int editors;  // an editor that cannot read its file never shows
        const char* message;
    } rows[] = {
        {"ok.png", true, 1, nullptr},
        {"anim.gif", false, 0, "画像ファイルではありません"},
        {"broken.png", false, 0, "画像ファイルが不正です"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so what the previous row recorded has to be cleared first.
        messages.clear();
        editors = 0;
        answer = Path(row.name);
        // Holds row by reference, which is valid because the script is called during this round's
        // Run and replaced in the next round.
        script = [&](dlgPictureEdit* e) {
            if (row.cancel) {
                auto* cancel = qobject_cast<QAbstractButton*>(e->GetToolPane()->Item(IDC_PE_CANCEL));
                cancel->click();  // the question is answered Yes
                Pump();
            }
        };
        // True means that the command was handled; it holds for the cancelled and refused rows as
        // well, where nothing is inserted.
        ASSERT_TRUE(Run(ID_INSERT_PICTURE_EDIT));
        EXPECT_EQ(editors, row.editors);
        EXPECT_TRUE(Live().empty());
        if (row.message)
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(row.message)});
        else
            EXPECT_EQ(messages, QStringList{QStringLiteral("画像編集を終了します。よろしいですか？")});
        EXPECT_TRUE(EditorTempFiles().isEmpty()) << EditorTempFiles().join('|').toStdString();
    }
}

TEST_F(InsertEditedPicture, APdfPagePictureGoesThroughTheEditorToo)
{
    const QString page = Path("page.png");
    ASSERT_TRUE(WritePictureFile(page, 80, 120, "PNG"));
    script = [](dlgPictureEdit* e) { Press(e, IDC_PE_PASTE); };
    // The file is handed over directly, so answer stays unset and no file dialog may appear.
    view->InsertPdfPicture(FromQString(page));
    EXPECT_EQ(editors, 1);
    EXPECT_TRUE(fileCalls.empty());
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Selected(), Live());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(EditorTempFiles().isEmpty());
}

} // namespace
