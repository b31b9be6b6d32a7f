// The picture editor's windows offscreen, played through the modal runner:
// the size question, the crop-and-rotate window with its zoom and tool
// panes and scroll bars, the colour stage, and the ways out of each.
#include "PictureTestSupport.h"

#include "CmykJpeg.h"

#include "controls/CImageButtonEx.h"
#include "output/CPictureCorrector.h"
#include "output/CPictureEditEngine.h"
#include "output/CdlgEditImage.h"
#include "output/CdlgResizeImage.h"
#include "output/dlgPictureEdit.h"
#include "output/dlgPictureEdit_Panes.h"
#include "output/PictureConvert.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/PictureEditIds.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <functional>

namespace {

// The hook turns message texts from code page 932 into UTF-8, and these are compared with the
// outcome. The first is asked on the way out of the editor, the second when colour changes would
// be lost.
const char* const kLeave = "画像編集を終了します。よろしいですか？";
const char* const kDrop = "編集内容が失われます。よろしいですか？";

// Handling one event may post another, so a single pass may not be enough; the fixed count of five
// also ends when something keeps posting, as a repeating timer does.
void Pump()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A control anywhere under root by its id.
QWidget* Item(QWidget* root, int id)
{
    // findChildren goes down through the panes, so a control is found at whatever depth. The first
    // match wins, root itself is not looked at, and an unknown id gives null.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (GetDlgCtrlID(w) == id)
            return w;
    return nullptr;
}

// Drives the windows with scripts in place of a user. Run stores a script and starts the editor;
// DoModal reaches the runner set in SetUp, which shows the dialog and calls the script for its
// class. Message boxes go to the hook, which takes its replies from answers.
class PictureEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Notes the text, then uses up the front entry of answers; with none left it gives the
        // default for the box's type. A test that needs a certain reply must queue it before the
        // step that asks.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(Cp932ToUtf8(call.text.GetString()));
            if (!answers.empty()) {
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }
            return DefaultMessageBoxAnswer(call.type);
        });
        // The class of the dialog picks the script. The colour stage, opened from within the
        // editor's script, comes through here again, nested in the first call.
        SetPictureEditRunner([this](QDialog* d) {
            d->show();
            if (auto* q = qobject_cast<CdlgResizeImage*>(d)) {
                ++questions;
                // Without a script the question is answered with OK, so a large picture does not
                // stop a test that is about something else. The other two dialogs are merely
                // shown.
                if (onQuestion)
                    onQuestion(q);
                else
                    q->OnOK();
            } else if (auto* c = qobject_cast<CdlgEditImage*>(d)) {
                if (onColour)
                    onColour(c);
            } else if (auto* e = qobject_cast<dlgPictureEdit*>(d)) {
                if (onEditor)
                    onEditor(e);
            }
        });
    }
    void TearDown() override
    {
        // Both hooks hold this, so they have to go before the fixture does.
        SetPictureEditRunner(nullptr);
        SetMessageBoxHook(nullptr);
    }

    std::string Picture(int w, int h, cv::Scalar colour = cv::Scalar(40, 120, 200), const char* name = "in.png")
    {
        const std::string file = root.path(name);
        EXPECT_TRUE(WritePicture(file, SolidPicture(w, h, colour)));
        return file;
    }
    // Runs the editor on file with the script; the editor's result.
    int Run(const std::string& file, std::function<void(dlgPictureEdit*)> script)
    {
        // Set before DoModal, because the runner reads it during that call.
        onEditor = std::move(script);
        // The editor stays a member after DoModal, so tests can still ask for its engine and
        // result file; the next Run replaces it.
        editor = std::make_unique<dlgPictureEdit>();
        editor->SetSourceFile(file.c_str());
        return editor->DoModal();
    }
    static void Click(QWidget* w)
    {
        // ASSERT_ returns from Click alone, so the calling script carries on after a failure.
        ASSERT_TRUE(w) << "no such control";
        // A disabled button ignores click() without a word, so this turns a wrongly greyed control
        // into a failure.
        ASSERT_TRUE(w->isEnabled()) << GetDlgCtrlID(w);
        // Controls that are no Qt buttons get a mouse press in their middle. The pumping
        // afterwards lets posted events run before the script looks at the outcome.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->click();
        else
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        Pump();
    }
    static QWidget* Tool(dlgPictureEdit* e, int id) { return e->GetToolPane()->Item(id); }
    static QWidget* Zoom(dlgPictureEdit* e, int id) { return GetDlgItem(e->GetDisplayPane(), id); }
    // A range dragged over the work space from a to b (client pixels).
    static void Drag(dlgPictureEdit* e, QPoint a, QPoint b)
    {
        // Calls the handlers directly with client pixels, so no Qt mouse events arise. With a
        // equal to b the three calls share one point and make a click without movement.
        dlgPictureEdit_WorkSpace* ws = e->GetWorkSpace();
        ws->OnLButtonDown(CPoint(a.x(), a.y()));
        ws->OnMouseMove(CPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
        ws->OnLButtonUp(CPoint(b.x(), b.y()));
        Pump();
    }

    // Must stay ahead of editor: members are destroyed last to first, so the editor and its engine
    // go while the data root still stands.
    ScopedDataRoot root;
    std::vector<std::string> messages;
    std::vector<int> answers;
    int questions = 0;
    std::function<void(CdlgResizeImage*)> onQuestion;
    std::function<void(CdlgEditImage*)> onColour;
    std::function<void(dlgPictureEdit*)> onEditor;
    std::unique_ptr<dlgPictureEdit> editor;
};

TEST_F(PictureEditorTest, OnlyASideAbove1400PixelsBringsTheSizeQuestion)
{
    const struct {
        int w, h;
        bool asks;
    } cases[] = {{1401, 10, true}, {10, 1401, true}, {1400, 1400, false}};
    // The limit is on a side and not on the area: 1401 x 10 asks, while 1400 x 1400 with far more
    // pixels does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        questions = 0;
        Run(Picture(c.w, c.h), [](dlgPictureEdit*) {});
        EXPECT_EQ(questions, c.asks ? 1 : 0);
        EXPECT_EQ(editor->AskedSize(), c.asks);
    }
}

TEST_F(PictureEditorTest, TheSizeQuestionReducesKeepsOrCancels)
{
    // Print brings the longer side to 1400, and 2000 * 1400 / 3000 = 933.3 is cut to 933; web
    // brings it to 384, so 2000 * 384 / 3000 = 256. Cancel drops the radio already chosen and
    // keeps the full size.
    const struct {
        const char* what;
        std::function<void(CdlgResizeImage*)> answer;
        CSize size;
    } cases[] = {
        {"OK at once: print", [](CdlgResizeImage* q) { q->OnOK(); }, CSize(1400, 933)},
        {"web", [](CdlgResizeImage* q) { Click(Item(q, IDC_RESIZE_WEB)); q->OnOK(); }, CSize(384, 256)},
        {"web, then cancel", [](CdlgResizeImage* q) { Click(Item(q, IDC_RESIZE_WEB)); q->OnCancel(); },
         CSize(3000, 2000)},
        {"keep", [](CdlgResizeImage* q) { Click(Item(q, IDC_RESIZE_KEEP)); q->OnOK(); }, CSize(3000, 2000)},
    };
    const std::string file = Picture(3000, 2000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        onQuestion = [&](CdlgResizeImage* q) {
            // Print is preset, which is why OK at once reduces the picture. The choices are
            // numbered 0 for keep, 1 for print and 2 for web.
            EXPECT_EQ(q->m_nChoice, 1);
            EXPECT_TRUE(qobject_cast<QRadioButton*>(Item(q, IDC_RESIZE_PRINT))->isChecked());
            c.answer(q);
        };
        Run(file, [](dlgPictureEdit*) {});
        ASSERT_TRUE(editor->GetEngine());
        EXPECT_EQ(editor->GetEngine()->GetPictureSize(), c.size);
    }
}

// The editor hands the corrector's picture to the engine in memory: what it
// shows and records first is what reading the hand-over bitmap back gave.
TEST_F(PictureEditorTest, TheEngineStartsFromThePictureOfTheHandOverBitmap)
{
    cv::Mat grey;
    cv::extractChannel(NumberedPicture(90, 70), grey, 2);
    const cv::Mat big = NumberedPicture(3000, 2000);
    // The big picture comes with three answers to the size question. Empty bytes mean a PNG
    // written in the loop. The others cover one channel, a turn noted in Exif and four ink
    // channels.
    const struct {
        const char* name;
        std::string bytes;
        int choice;  // the size question's answer
    } cases[] = {
        {"big.jpg", EncodeJpeg(big, 90), 1},
        {"big-web.jpg", EncodeJpeg(big, 90), 2},
        {"big-kept.jpg", EncodeJpeg(big, 90), 0},
        {"small.png", "", 0},
        {"grey.jpg", EncodeJpeg(grey), 0},
        {"turned.jpg", JpegTurnedByExif(NumberedPicture(40, 20)), 0},
        {"cmyk.jpg", CmykJpeg(50, 30, [](int x, int y, JSAMPLE* p) { p[0] = JSAMPLE(x * 5), p[1] = JSAMPLE(y * 8), p[2] = 90, p[3] = 200; }), 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string file = root.path(k.name);
        ASSERT_TRUE(k.bytes.empty() ? WritePicture(file, NumberedPicture(300, 200)) : WriteFile(file, k.bytes));
        cv::Mat handedOver;
        {
            // The expected picture is made along the longer way: the corrector loads, resizes and
            // writes its bitmap, which is then read back. The inner scope ends this corrector
            // before the editor starts.
            CPictureCorrector corrector;
            ASSERT_EQ(corrector.LoadPicture(file.c_str()), 1);
            ASSERT_EQ(corrector.ResizeForUse(k.choice), 1);
            CString bitmap;
            ASSERT_FALSE(corrector.SaveTempBitmap(bitmap).IsEmpty());
            handedOver = ReadPictureAsStored(bitmap);
        }
        ASSERT_TRUE(IsBgr8(handedOver));
        std::vector<uchar> firstStep;
        // The first history step must equal this encoding byte for byte, not merely show the same
        // picture.
        ASSERT_TRUE(EncodePng(handedOver, firstStep));

        onQuestion = [&](CdlgResizeImage* q) {
            // Sets the choice itself in place of clicking a radio. For the pictures with no side
            // above 1400 the question does not come and this script is not called.
            q->m_nChoice = k.choice;
            q->OnOK();
        };
        cv::Mat shown;
        std::string recorded;
        Run(file, [&](dlgPictureEdit* e) {
            // Cloned, because a plain cv::Mat assignment shares its pixels with the engine's image
            // and could follow what is done to it later.
            shown = e->GetEngine()->GetImage().clone();
            recorded = ReadAll(std::string(e->GetEngine()->GetCurrentStepFile().GetString()));
        });
        ASSERT_EQ(shown.size(), handedOver.size());
        EXPECT_EQ(cv::norm(shown, handedOver, cv::NORM_INF), 0);
        EXPECT_TRUE(recorded == std::string(firstStep.begin(), firstStep.end()));
        editor->GetEngine()->DeleteTempFiles();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(PictureEditorTest, AnUnreadableFileEndsTheEditorBeforeItShows)
{
    const std::string file = root.path("broken.jpg");
    ASSERT_TRUE(WriteFile(file, "not a picture"));
    bool shown = false;
    // Zero is neither IDOK nor IDCANCEL. The script is what sets shown, so its staying false tells
    // that the editor did not reach the runner.
    EXPECT_EQ(Run(file, [&](dlgPictureEdit*) { shown = true; }), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(messages, std::vector<std::string>{"画像ファイルが不正です"});
}

TEST_F(PictureEditorTest, TurnCropAndPasteGiveTheResultFile)
{
    const int result = Run(Picture(300, 200), [](dlgPictureEdit* e) {
        CPictureEditEngine* engine = e->GetEngine();
        Click(Tool(e, IDC_PE_TURN_RIGHT90));
        EXPECT_EQ(engine->GetPictureSize(), CSize(200, 300));
        // The range button, a drag, then 切抜; 削除 stays greyed.
        EXPECT_FALSE(Tool(e, IDC_PE_CROP)->isEnabled());
        // The two range buttons belong to one action apiece: a range begun here wakes the crop
        // button and leaves erase greyed.
        Click(Tool(e, IDC_PE_CROP_RANGE));
        EXPECT_TRUE(engine->GetSelectionMode());
        EXPECT_EQ(e->GetWorkSpace()->cursor().shape(), Qt::CrossCursor);
        Drag(e, QPoint(250, 100), QPoint(380, 400));
        EXPECT_TRUE(Tool(e, IDC_PE_CROP)->isEnabled());
        EXPECT_FALSE(Tool(e, IDC_PE_ERASE)->isEnabled());
        const CSize before = engine->GetPictureSize();
        Click(Tool(e, IDC_PE_CROP));
        const CSize after = engine->GetPictureSize();
        EXPECT_LT(after.cx, before.cx);
        EXPECT_LT(after.cy, before.cy);
        // The crop uses the range up: the mode goes off and the button greys, so a second crop
        // needs a new range.
        EXPECT_FALSE(engine->GetSelectionMode());
        EXPECT_FALSE(Tool(e, IDC_PE_CROP)->isEnabled());
        Click(Tool(e, IDC_PE_PASTE));
    });
    ASSERT_EQ(result, IDOK);
    const CString out = editor->GetResultFile();
    // The result is the file of the current history step, not a copy, so DeleteTempFiles below
    // removes it too. It has to be read before that.
    EXPECT_EQ(out, editor->GetEngine()->GetCurrentStepFile());
    const cv::Mat read = ReadBgr(out.GetString());
    EXPECT_EQ(CSize(read.cols, read.rows), editor->GetEngine()->GetPictureSize());
    editor->GetEngine()->DeleteTempFiles();
    EXPECT_TRUE(TempFilesStartingWith("_Brinkelt_temp_").empty());
}

TEST_F(PictureEditorTest, AClickWithoutMovingLeavesCropAndEraseGreyed)
{
    Run(Picture(300, 200), [](dlgPictureEdit* e) {
        for (int range : {IDC_PE_CROP_RANGE, IDC_PE_ERASE_RANGE}) {
            Click(Tool(e, range));
            // Start and end coincide, so no selection arises. The engine by itself would turn such
            // a range into a 1 x 1 crop; the window prevents this by leaving the buttons greyed.
            Drag(e, QPoint(300, 200), QPoint(300, 200));
            EXPECT_FALSE(e->GetEngine()->GetSelectionPresent());
            EXPECT_FALSE(Tool(e, IDC_PE_CROP)->isEnabled());
            EXPECT_FALSE(Tool(e, IDC_PE_ERASE)->isEnabled());
        }
        // Pressed twice, a range button leaves the range mode off.
        Click(Tool(e, IDC_PE_ERASE_RANGE));
        // The loop's last pass had left the erase range on, so the press above was the second one.
        // The press that follows switches the mode on again.
        EXPECT_FALSE(e->GetEngine()->GetSelectionMode());
        // Erase with its own range: only 削除 comes alive.
        Click(Tool(e, IDC_PE_ERASE_RANGE));
        Drag(e, QPoint(250, 200), QPoint(350, 300));
        EXPECT_TRUE(Tool(e, IDC_PE_ERASE)->isEnabled());
        EXPECT_FALSE(Tool(e, IDC_PE_CROP)->isEnabled());
    });
}

// There is no grab: a drag that leaves the work space ends there, keeping
// the last corner seen inside.
TEST_F(PictureEditorTest, LeavingTheWorkSpaceEndsTheDrag)
{
    Run(Picture(300, 200), [](dlgPictureEdit* e) {
        Click(Tool(e, IDC_PE_CROP_RANGE));
        dlgPictureEdit_WorkSpace* ws = e->GetWorkSpace();
        // Qt events this time, unlike Drag, since the end of the drag depends on how the widget
        // handles a move outside itself.
        QTest::mousePress(ws, Qt::LeftButton, {}, QPoint(250, 200));
        QTest::mouseMove(ws, QPoint(300, 260));
        // x = 700 lies beyond the work space's 635 pixels. This point must not be taken in, so the
        // corner stays at (300, 260).
        QTest::mouseMove(ws, QPoint(700, 300));
        Pump();
        EXPECT_FALSE(ws->IsDragging());
        const RECT s = e->GetEngine()->GetSelection();
        EXPECT_EQ(CPoint(s.right, s.bottom), CPoint(300, 260));
        EXPECT_TRUE(Tool(e, IDC_PE_CROP)->isEnabled());
        // The late release finds no drag and must not move the corner.
        QTest::mouseRelease(ws, Qt::LeftButton, {}, QPoint(700, 300));
        EXPECT_EQ(CPoint(e->GetEngine()->GetSelection().right, e->GetEngine()->GetSelection().bottom),
                  CPoint(300, 260));
    });
}

TEST_F(PictureEditorTest, UndoAndRedoButtonsFollowTheHistory)
{
    Run(Picture(300, 200), [](dlgPictureEdit* e) {
        QWidget* undo = Zoom(e, IDC_PE_UNDO);
        QWidget* redo = Zoom(e, IDC_PE_REDO);
        // A loaded picture is a single step, with nothing before or after it.
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        Click(Tool(e, IDC_PE_TURN_LEFT90));
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        Click(undo);
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_TRUE(redo->isEnabled());
        EXPECT_EQ(e->GetEngine()->GetPictureSize(), CSize(300, 200));
        Click(redo);
        EXPECT_EQ(e->GetEngine()->GetPictureSize(), CSize(200, 300));
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
    });
}

TEST_F(PictureEditorTest, AStepThatCannotBeReadBackKeepsThePictureShown)
{
    Run(Picture(300, 200), [this](dlgPictureEdit* e) {
        Click(Tool(e, IDC_PE_TURN_LEFT90));
        CPictureEditEngine* engine = e->GetEngine();
        // The file of step 0 is removed behind the engine's back, so the undo that follows has
        // nothing to read. It must say so once and stay at index 1, in agreement with the picture
        // still shown.
        QFile::remove(engine->GetUndoFiles()[0].GetString());
        Click(Zoom(e, IDC_PE_UNDO));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(engine->GetPictureSize(), CSize(200, 300));
        EXPECT_EQ(engine->GetUndoIndex(), 1);
        EXPECT_TRUE(Zoom(e, IDC_PE_UNDO)->isEnabled());
    });
}

TEST_F(PictureEditorTest, AFailedTurnSaysWhichAndKeepsTheStep)
{
    Run(Picture(300, 200), [this](dlgPictureEdit* e) {
        // With a file in place of the temporary folder no step can be recorded.
        const QString temp = QFileInfo(QString::fromLocal8Bit(e->GetEngine()->GetCurrentStepFile().GetString())).path();
        // The folder is moved aside whole, so its files survive, and a plain file takes its name.
        // Creating a step's file below that name must then fail.
        ASSERT_TRUE(QDir().rename(temp, temp + ".away"));
        ASSERT_TRUE(WriteFile((temp + "").toStdString(), "in the way"));
        for (int id : {IDC_PE_TURN_RIGHT90, IDC_PE_TURN_LEFT90, IDC_PE_TURN_LEFT}) {
            messages.clear();
            // The quarter turns take no angle; the free turn is greyed at 0, so it needs one typed
            // first.
            if (id == IDC_PE_TURN_LEFT)
                qobject_cast<QLineEdit*>(Tool(e, IDC_PE_ANGLE))->setText("45");
            Click(Tool(e, id));
            ASSERT_EQ(messages.size(), 1u) << id;
            // The right quarter turn has a wording of its own, and the two left turns share the
            // other.
            EXPECT_EQ(messages[0], id == IDC_PE_TURN_RIGHT90 ? "画像のサイズが大きいため処理できませんでした。"
                                                             : "画像のサイズが大きいため処理できません。");
            EXPECT_EQ(e->GetEngine()->GetPictureSize(), CSize(300, 200));
        }
        // The plain file has to go before the folder can take its name back.
        QFile::remove(temp);
        ASSERT_TRUE(QDir().rename(temp + ".away", temp));
    });
}

TEST_F(PictureEditorTest, ZoomStepsAndTheirEnds)
{
    Run(Picture(400, 300), [](dlgPictureEdit* e) {
        dlgPictureEdit_DisplayOption* pane = e->GetDisplayPane();
        // Entry 4 is 100 %. ApplyZoomChoice then carries the list's entry over to the engine.
        pane->GetList()->setCurrentIndex(4);
        pane->ApplyZoomChoice();
        ASSERT_EQ(e->GetEngine()->GetZoom(), 100);
        std::vector<int> in;
        // Nine steps lead from 100 to 500, so the tenth click must stay at the end. Downwards it
        // takes seventeen to reach 5, and the last three change nothing.
        for (int i = 0; i < 10; ++i) {
            Click(Zoom(e, IDC_PE_ZOOM_IN));
            in.push_back(e->GetEngine()->GetZoom());
        }
        EXPECT_EQ(in, (std::vector<int>{125, 150, 200, 250, 300, 350, 400, 450, 500, 500}));
        EXPECT_EQ(pane->GetZoomText(), "500%");
        pane->GetList()->setCurrentIndex(4);
        pane->ApplyZoomChoice();
        std::vector<int> out;
        for (int i = 0; i < 20; ++i) {
            Click(Zoom(e, IDC_PE_ZOOM_OUT));
            out.push_back(e->GetEngine()->GetZoom());
        }
        EXPECT_EQ(out, (std::vector<int>{75, 50, 45, 40, 35, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 5, 5, 5, 5}));
        // Typing into the list puts the zoom back at once.
        QTest::keyClicks(pane->GetList()->lineEdit(), "9");
        EXPECT_EQ(pane->GetZoomText(), "5%");
    });
}

TEST_F(PictureEditorTest, TheFitShowsItsPercentAndStepsFromTheNextStep)
{
    // The work space is 635 x 496 with a margin of 5: 486 / 1300 is 37 %.
    Run(Picture(100, 1300), [](dlgPictureEdit* e) {
        dlgPictureEdit_DisplayOption* pane = e->GetDisplayPane();
        EXPECT_EQ(e->GetEngine()->GetZoom(), 37);
        // While the fit is on, entry 0 of the list shows its percent; after a zoom step it reads
        // 全体表示 again.
        EXPECT_EQ(pane->GetList()->itemText(0), "37%");
        EXPECT_EQ(pane->GetZoomText(), "37%");
        // 37 is not among the steps, so the pane stands on the next higher one, 40. Zooming in
        // goes on from there to 45 and does not stop at 40.
        EXPECT_EQ(kPictureZoomSteps[pane->GetZoomStep()], 40);
        EXPECT_TRUE(pane->Button(IDC_PE_FIT)->m_bChecked);
        Click(Zoom(e, IDC_PE_ZOOM_IN));
        EXPECT_EQ(e->GetEngine()->GetZoom(), 45);
        EXPECT_FALSE(pane->Button(IDC_PE_FIT)->m_bChecked);
        EXPECT_EQ(pane->GetList()->itemText(0), "全体表示");
        Click(Zoom(e, IDC_PE_FIT));
        EXPECT_EQ(e->GetEngine()->GetZoom(), 37);
        EXPECT_TRUE(e->GetEngine()->GetFitMode());
    });
}

TEST_F(PictureEditorTest, TheBarsThumbCoversTheShownShareAndScrollsTheEngine)
{
    Run(Picture(400, 300), [](dlgPictureEdit* e) {
        dlgPictureEdit_Scroll* scroll = e->GetScrollPane();
        // At first the whole picture is in view, so there is nothing to scroll.
        EXPECT_FALSE(scroll->Bar(false)->isEnabled());
        EXPECT_FALSE(scroll->Bar(true)->isEnabled());
        e->GetDisplayPane()->GetList()->setCurrentIndex(9);  // 400 %
        e->GetDisplayPane()->ApplyZoomChoice();
        Pump();
        // 1600 x 1200 shown in 635 x 496.
        const struct {
            bool vertical;
            int page;
        } bars[] = {{false, 635 * 256 / 1600}, {true, 496 * 256 / 1200}};
        // The bar has 256 units for the whole picture: 635 * 256 / 1600 = 101.6 is cut to 101, and
        // 496 * 256 / 1200 = 105.8 is cut to 105.
        for (const auto& b : bars) {
            QScrollBar* bar = scroll->Bar(b.vertical);
            EXPECT_TRUE(bar->isEnabled());
            EXPECT_EQ(scroll->GetPage(b.vertical), b.page);
            EXPECT_EQ(bar->pageStep(), b.page);
            // The thumb counts against the range, so the largest positions are 256 - 101 = 155 and
            // 256 - 105 = 151. Centred, the bars stand at 128 - 50 = 78 and 128 - 52 = 76.
            EXPECT_EQ(bar->maximum() + bar->pageStep(), 256);
            // Centred at first.
            EXPECT_EQ(bar->value(), int(256 * 0.5 + 0.5) - b.page / 2);
        }
        scroll->OnScroll(false, QAbstractSlider::SliderToMinimum);
        EXPECT_EQ(e->GetEngine()->GetScrollOrigin().x, 0);
        scroll->OnScroll(false, QAbstractSlider::SliderPageStepAdd);
        // A page step moves by 10 units, not by the thumb's length of 101.
        EXPECT_EQ(scroll->GetPos(false), 10);
        const int pos = 10, page = scroll->GetPage(false);
        // Units become picture pixels: 1600 - 635 plus two margins of 5 is 975 zoomed pixels to
        // scroll. 10 / 155 of that is 62.9, and dividing by 4 for 400 % and rounding gives 16.
        EXPECT_EQ(e->GetEngine()->GetScrollOrigin().x,
                  int((1600 - 635 + 10) * double(pos) / (256 - page) / 4.0 + 0.5));
        scroll->OnScroll(false, QAbstractSlider::SliderToMaximum);
        EXPECT_EQ(scroll->GetPos(false), 256 - page);
    });
}

TEST_F(PictureEditorTest, TheAngleSpinWritesThreeDigitsAndZeroGreysTheTurns)
{
    // The spin counts tenths of a degree, so 55 is 5.5 and shows as 005.50. Zero greys both turns,
    // while a full circle of 3600 leaves them enabled.
    const struct {
        int tenths;
        const char* text;
        bool turns;
    } cases[] = {{55, "005.50", true}, {1234, "123.40", true}, {0, "000.00", false}, {3600, "360.00", true}};
    Run(Picture(300, 200), [&](dlgPictureEdit* e) {
        dlgPictureEdit_ToolBoxV* pane = e->GetToolPane();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.tenths);
            pane->OnSpin(c.tenths);
            EXPECT_EQ(pane->GetAngleText(), c.text);
            EXPECT_EQ(Tool(e, IDC_PE_TURN_LEFT)->isEnabled(), c.turns);
            EXPECT_EQ(Tool(e, IDC_PE_TURN_RIGHT)->isEnabled(), c.turns);
        }
        // A typed angle turns by that much and the angle goes back to 0.
        qobject_cast<QLineEdit*>(Tool(e, IDC_PE_ANGLE))->setText("30");
        Click(Tool(e, IDC_PE_TURN_LEFT));
        // 150 * 0.866 + 100 * 0.5 = 179.9, doubled plus two is 361.8, cut to 361. 150 * 0.5 + 100
        // * 0.866 = 161.6 gives 325.2, cut to 325.
        EXPECT_EQ(e->GetEngine()->GetPictureSize(), CSize(361, 325));
        EXPECT_EQ(pane->GetAngleText(), "000.00");
        EXPECT_FALSE(Tool(e, IDC_PE_TURN_LEFT)->isEnabled());
    });
}

TEST_F(PictureEditorTest, TheCloseBoxAndCancelAskAndNoKeepsTheEditor)
{
    int result = Run(Picture(300, 200), [this](dlgPictureEdit* e) {
        answers = {IDNO};
        e->OnCloseRequest(0);
        EXPECT_TRUE(e->IsRunning());
        answers = {IDNO};
        Click(Tool(e, IDC_PE_CANCEL));
        EXPECT_TRUE(e->IsRunning());
        // Enter and Esc close nothing.
        QTest::keyClick(e, Qt::Key_Escape);
        // No answer is queued for the two keys. Had one of them asked, a fourth message would show
        // up in the list compared at the end.
        QTest::keyClick(e->GetToolPane(), Qt::Key_Return);
        Pump();
        EXPECT_TRUE(e->IsRunning());
        answers = {IDYES};
        Click(Tool(e, IDC_PE_CANCEL));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(messages, (std::vector<std::string>{kLeave, kLeave, kLeave}));
}

TEST_F(PictureEditorTest, TheColourStageAndBackLeavePictureAndHistory)
{
    Run(Picture(300, 200), [this](dlgPictureEdit* e) {
        Click(Tool(e, IDC_PE_TURN_LEFT90));
        // Copied before the colour stage opens, to be compared with the history afterwards.
        const std::vector<CString> files = e->GetEngine()->GetUndoFiles();
        const int index = e->GetEngine()->GetUndoIndex();
        // Back without a change asks nothing; after a change it asks, and No stays.
        int rounds = 0;
        onColour = [&](CdlgEditImage* c) {
            ++rounds;
            // Round 1 changes nothing and gets no question. Round 2 picks blue first: No keeps the
            // stage open with result 0, then Yes lets the second OnBack through. That accounts for
            // the two messages counted below.
            if (rounds == 2) {
                c->OnColour(IDC_EI_BLUE);
                answers = {IDNO};
                c->OnBack();
                EXPECT_EQ(c->GetResult(), 0);
                answers = {IDYES};
            }
            c->OnBack();
        };
        Click(Tool(e, IDC_PE_TO_COLOUR));
        Click(Tool(e, IDC_PE_TO_COLOUR));
        EXPECT_EQ(rounds, 2);
        EXPECT_TRUE(e->IsRunning());
        EXPECT_EQ(e->GetEngine()->GetUndoFiles(), files);
        EXPECT_EQ(e->GetEngine()->GetUndoIndex(), index);
        EXPECT_EQ(e->GetEngine()->GetPictureSize(), CSize(200, 300));
        EXPECT_EQ(messages, (std::vector<std::string>{kDrop, kDrop}));
        e->OnCloseRequest(PE_CLOSE_CONFIRMED);
    });
}

TEST_F(PictureEditorTest, TheColourStageFinishesWithTheCorrectedPicture)
{
    cv::Vec3b sourceBefore, resultLeft;
    const int result = Run(Picture(120, 80, cv::Scalar(128, 128, 128)), [&](dlgPictureEdit* e) {
        onColour = [&](CdlgEditImage* c) {
            const cv::Vec3b original = c->GetCorrector().GetOriginalImage().at<cv::Vec3b>(10, 10);
            // The slider's far left darkens only 加工後.
            c->GetSlider()->setValue(0);
            // The slider works on the preview. The original is read again afterwards to show that
            // it was not written to.
            resultLeft = c->GetCorrector().GetPreviewImage().at<cv::Vec3b>(10, 10);
            sourceBefore = c->GetCorrector().GetOriginalImage().at<cv::Vec3b>(10, 10);
            EXPECT_EQ(sourceBefore, original);
            c->GetSlider()->setValue(4);
            // The red swatch checks its radio.
            QTest::mouseClick(c, Qt::LeftButton, {}, GetDlgItem(c, IDC_EI_RED)->geometry().topLeft() + QPoint(30, 9));
            // The click above went to the dialog and not to the radio: geometry() is in the
            // parent's coordinates, and the point lies 30 pixels to the right of the radio's
            // corner.
            EXPECT_TRUE(qobject_cast<QRadioButton*>(GetDlgItem(c, IDC_EI_RED))->isChecked());
            EXPECT_EQ(c->GetTint(), CPictureCorrector::kRedTint);
            c->OnPaste();
        };
        Click(Tool(e, IDC_PE_TO_COLOUR));
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(resultLeft, cv::Vec3b(48, 48, 48));
    const CString out = editor->GetResultFile();
    // Paste in the colour stage ends the editor as well, and the corrected picture has become the
    // current history step, so it is a PNG file.
    EXPECT_EQ(out, editor->GetEngine()->GetCurrentStepFile());
    EXPECT_TRUE(out.Right(4) == ".png");
    const cv::Mat read = ReadBgr(out.GetString());
    ASSERT_FALSE(read.empty());
    // +2 takes grey 128 to 192; red is added to the grey in the red channel.
    EXPECT_EQ(read.at<cv::Vec3b>(10, 10), cv::Vec3b(192, 192, 255));
}

TEST_F(PictureEditorTest, CancelInTheColourStageEndsTheEditor)
{
    const int result = Run(Picture(120, 80), [this](dlgPictureEdit* e) {
        onColour = [this](CdlgEditImage* c) {
            answers = {IDNO};
            c->OnCancel();
            // After No the flag is unset and the stage goes on; after Yes the editor behind it
            // ends too, with IDCANCEL.
            EXPECT_FALSE(c->m_bExitConfirmed);
            answers = {IDYES};
            c->OnCancel();
        };
        Click(Tool(e, IDC_PE_TO_COLOUR));
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(CdlgImageFit, KeepsTheProportionsCentred)
{
    // The smaller ratio sets the scale: 700 into 350 is one half, so the height 100 becomes 50, 25
    // to either side of the middle 295 / 2 = 147. A QRect built from two points counts the second
    // as inside.
    EXPECT_EQ(CdlgImage::FitRect(350, 295, 700, 100), QRect(QPoint(0, 147 - 25), QPoint(350, 147 + 25)));
    // Here the height decides: 590 into 295 is one half, so the width 100 becomes 50 around the
    // middle 175.
    EXPECT_EQ(CdlgImage::FitRect(350, 295, 100, 590), QRect(QPoint(175 - 25, 0), QPoint(175 + 25, 295)));
}

} // namespace
