/*
 * Opens the banner dialog modally, works its controls from a script that runs inside its event
 * loop, and checks what reaches the banner record. Style builds the record to start from. Some
 * tests go through RunBannerDialog and find the dialog with a zero timer; others own the dialog
 * object and pass it to RunScripted, often with the code it should end on. Company data, the key
 * query and the message box hook are shared settings, so a test installs them around the cases
 * that need them. The last test only saves pictures.
 */
#include "app/qelBannerDialog.h"
#include "controls/CPushedButton.h"
#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoPropertyDataServices.h"
#include "drawing/view/kvoInput.h"
#include "drawing/view/kvoSelectTool.h"
#include "library/qelObjectPreviewView.h"
#include "platform/ui/ControlId.h"
#include "platform/textdraw/TextDrawParams.h"
#include "platform/ui/MessageBox.h"

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <map>

namespace {

// Company information of the test: one field filled, one left empty.
class TestCompany : public kvoPropertyDataServices {
public:
    // Construction installs the object as the data service, so a test only has to keep one on the
    // stack while dialogs run.
    TestCompany() : m_previous(GetPropertyDataServices()) { SetPropertyDataServices(this); }
    ~TestCompany() override { SetPropertyDataServices(nullptr); }
    CString ResolveUserInfoPlaceholder(const CString& text) override
    {
        const std::map<CString, CString> values = {{"%%会社名%%"_sj, "ブリンケル不動産"_sj}, {"%%担当者%%"_sj, CString()}};
        auto it = values.find(text);
        // An unknown text comes back unchanged, while %%担当者%% is found and gives an empty string.
        // The two cases stay distinct, which the tests of an unfilled field rely on.
        return it == values.end() ? text : it->second;
    }
    CString ResolveLinkPlaceholder(const CString& text, BOOL) override { return text; }
    kvoTextHolder* NewTextHolder(const char*) override { return nullptr; }

private:
    kvoPropertyDataServices* m_previous;
};

// FakeKeys is a free function with nothing of its own to hold the key state, so the state sits
// here and CtrlHeld sets it.
BOOL g_ctrl = FALSE;
BOOL FakeKeys(UINT vk)
{
    return vk == VK_CONTROL && g_ctrl;
}

// Holds or releases Ctrl for one scope. The flag is set before the query is installed, and the
// destructor puts the former query back, so one case does not leak into the next.
struct CtrlHeld {
    explicit CtrlHeld(BOOL held)
    {
        g_ctrl = held;
        m_old = SetKeyStateQuery(&FakeKeys);
    }
    ~CtrlHeld() { SetKeyStateQuery(m_old); }
    kvoKeyStateQuery m_old;
};

// Shape numbers start at 1, so shape 5 is the sample with index 4. SyncPointers comes after the
// own strings are set; a caller that changes ownText or ownFace later has to call it again.
kvoBannerParam Style(const char* utf8, int horizontal = 1)
{
    kvoBannerParam s;
    s.ownText = CStringFromUtf8(utf8);
    s.ownFace = "IPAGothic"_sj;
    s.horizontal = horizontal;
    s.shape = 5;
    s.SyncPointers();
    return s;
}

} // namespace

// The stored token survives when the text, trimmed, still equals what was shown: "  ブリンケル不動産 "
// gives %%会社名%% back, while ブリンケル住宅 replaces it. With Ctrl held the token itself is shown and can
// be edited, so typing %%担当者%% stores that token.
TEST(BannerDialog, PlaceholdersAreShownResolvedAndSurviveAPlainOk)
{
    TestCompany company;
    struct Case {
        const char* stored;
        BOOL ctrl;
        const char* shown;       // UTF-8
        const char* typed;       // nullptr: left as shown
        const char* result;      // UTF-8
    } cases[] = {
        {"%%会社名%%", FALSE, "ブリンケル不動産", nullptr, "%%会社名%%"},
        {"%%会社名%%", FALSE, "ブリンケル不動産", "  ブリンケル不動産 ", "%%会社名%%"},
        {"%%会社名%%", FALSE, "ブリンケル不動産", "ブリンケル住宅", "ブリンケル住宅"},
        // An empty company value shows the token's name; a plain OK keeps the token.
        {"%%担当者%%", FALSE, "(担当者)", nullptr, "%%担当者%%"},
        {"%%担当者%%", FALSE, "(担当者)", "山田", "山田"},
        {"%%会社名%%", TRUE, "%%会社名%%", nullptr, "%%会社名%%"},
        {"%%会社名%%", TRUE, "%%会社名%%", "%%担当者%%", "%%担当者%%"},
        {"新築分譲", FALSE, "新築分譲", nullptr, "新築分譲"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " ctrl " << c.ctrl << " typed " << (c.typed ? c.typed : "-"));
        CtrlHeld keys(c.ctrl);
        kvoBannerParam style = Style(c.stored);
        // Starts TRUE and must come back FALSE: nobody ticks the lock box here, and OK writes the
        // box's state over the caller's value.
        BOOL lock = TRUE;
        // Queued before the dialog opens, since RunBannerDialog blocks until it closes; the timer
        // then fires in the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<qelBannerDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            auto* edit = FindItem<QLineEdit>(*d, IDC_BANNER_TEXT);
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
            // The whole text is selected on opening, so typing replaces it.
            EXPECT_EQ(edit->selectedText(), edit->text());
            if (c.typed)
                edit->setText(QString::fromUtf8(c.typed));
            FindItem<QPushButton>(*d, IDOK)->click();
        });
        ASSERT_EQ(RunBannerDialog(nullptr, &style, &lock), IDOK);
        EXPECT_EQ(style.ownText, CStringFromUtf8(c.result));
        // The record's text pointer must match the new own string after OK, not the one from
        // before.
        EXPECT_STREQ(style.text, style.ownText.GetString());
        EXPECT_FALSE(lock);
    }
}

TEST(BannerDialog, BlankTextIsRefusedWithTheMessageAndTheDialogStays)
{
    // The last entry mixes a tab, the full-width space U+3000 and a plain space, so trimming has
    // to know more than ASCII blanks.
    for (const char* blank : {"", "   ", "\t \xe3\x80\x80 "}) {
        SCOPED_TRACE(blank);
        std::vector<CString> boxes;
        // The hook stands in for the real box, which would wait for a user, and keeps each text
        // for the check below.
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            boxes.push_back(call.text);
            return IDOK;
        });
        qelBannerDialog d;
        d.SetBannerParam(Style("old"));
        const int result = RunScripted<qelBannerDialog>(d, [&](qelBannerDialog& open) {
            auto* edit = FindItem<QLineEdit>(open, IDC_BANNER_TEXT);
            edit->setText(QString::fromUtf8(blank));
            FindItem<QPushButton>(open, IDOK)->click();
            // The click has been handled by the time it returns, so a dialog still visible here
            // means that OK was refused. The field is emptied as well, even when it held blanks.
            EXPECT_TRUE(open.isVisible());
            EXPECT_TRUE(edit->text().isEmpty());
            edit->setText(QStringLiteral(" 売地 "));
        });
        // The hook refers to boxes, which ends with this pass of the loop, so it is removed first.
        SetMessageBoxHook({});
        EXPECT_EQ(result, IDOK);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "タイトルの文字を入力してください"_sj);
        // The blanks around the accepted text are trimmed before it is stored.
        EXPECT_EQ(d.m_param.ownText, "売地"_sj);
    }
}

TEST(BannerDialog, SamplesFollowTheGridOfTheWritingDirection)
{
    qelBannerDialog d;
    d.SetBannerParam(Style("x", 1));
    RunScripted<qelBannerDialog>(
        d,
        [](qelBannerDialog& open) {
            qelObjectPreviewView* view = open.GetSampleView();
            ASSERT_EQ(view, GetDlgItem(&open, IDC_BANNER_SAMPLES));
            const int scroll = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
            // The usable area leaves out 2 pixels and a scroll bar's thickness in both directions,
            // whether or not a bar is showing.
            const int W = view->width() - 2 - scroll, H = view->height() - 2 - scroll;
            // Both layouts hold the same 12 samples, as 4 by 3 or 6 by 2. The horizontal grid
            // comes twice to show that switching back restores its sizes and gaps.
            struct Grid {
                int button, columns, rows;
                double wFactor;
                int wGaps, hGaps;
            } grids[] = {{IDC_BANNER_HORIZONTAL, 4, 3, 0.9, 5, 4}, {IDC_BANNER_VERTICAL, 6, 2, 0.8, 6, 3},
                         {IDC_BANNER_HORIZONTAL, 4, 3, 0.9, 5, 4}};
            for (const Grid& g : grids) {
                SCOPED_TRACE(g.columns);
                FindItem<QPushButton>(open, g.button)->click();
                EXPECT_TRUE(FindItem<QPushButton>(open, g.button)->isChecked());
                EXPECT_EQ(FindItem<QPushButton>(open, IDC_BANNER_HORIZONTAL)->isChecked(), g.columns == 4);
                EXPECT_EQ(FindItem<QPushButton>(open, IDC_BANNER_VERTICAL)->isChecked(), g.columns == 6);
                // The division by the columns is a whole-number one and comes before the factor.
                // With W = 402 and 4 columns, 402 / 4 is 100 and w is 90; the gap is then (402 -
                // 360) / 5 = 8.
                const int w = int(W / g.columns * g.wFactor), h = int(H / g.rows * 0.9);
                EXPECT_EQ(view->GetSampleWidth(), w);
                EXPECT_EQ(view->GetSampleHeight(), h);
                EXPECT_EQ(view->GetGapX(), (W - g.columns * w) / g.wGaps);
                EXPECT_EQ(view->GetGapY(), (H - g.rows * h) / g.hGaps);
                ASSERT_EQ(view->GetCount(), 12);
                // The last sample of the first row and the first of the second.
                EXPECT_EQ(view->GetSampleRect(g.columns - 1).top(), view->GetSampleRect(0).top());
                // The index equal to the column count is the first that wraps: it lies lower but
                // starts at the same left edge as sample 0.
                EXPECT_GT(view->GetSampleRect(g.columns).top(), view->GetSampleRect(0).top());
                EXPECT_EQ(view->GetSampleRect(g.columns).left(), view->GetSampleRect(0).left());
                EXPECT_EQ(view->GetSelected(), 4) << "shape 5";
            }
        },
        IDCANCEL);
    EXPECT_EQ(d.m_param.horizontal, 1);
}

TEST(BannerDialog, TheSamplesFillThePreviewFrame)
{
    // "プレビュー" used to be a heading with nothing under it.
    qelBannerDialog d;
    d.SetBannerParam(Style("x", 1));
    RunScripted<qelBannerDialog>(
        d,
        [](qelBannerDialog& open) {
            QWidget* frame = GetDlgItem(&open, IDC_BANNER_PREVIEW);
            qelObjectPreviewView* view = open.GetSampleView();
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->accessibleName(), QString::fromUtf8("プレビュー"));
            // On the frame, inside it, and filling most of it.
            EXPECT_TRUE(frame->geometry().contains(view->geometry()));
            // More than half of the frame's area must be covered, so a small view in one corner
            // would fail.
            EXPECT_GT(view->width() * view->height(), frame->width() * frame->height() / 2);
            // Qt paints later siblings over earlier ones, so the view has to come after the frame
            // in the child list.
            EXPECT_GT(open.children().indexOf(view), open.children().indexOf(frame)) << "drawn over the frame";
            // The chosen shape's sample is drawn there, not a blank area.
            ASSERT_TRUE(view->isVisible());
            const QImage shot = view->viewport()->grab().toImage();
            // Clipped to the picture, so the loops below never ask for a pixel outside it.
            const QRect sample = view->GetSampleRect(view->GetSelected()) & shot.rect();
            ASSERT_FALSE(sample.isEmpty());
            // Counts pixels with a grey value below 200; a blank light area would give none, and
            // more than 20 are wanted.
            int inked = 0;
            for (int y = sample.top(); y <= sample.bottom(); ++y)
                for (int x = sample.left(); x <= sample.right(); ++x)
                    inked += qGray(shot.pixel(x, y)) < 200;
            EXPECT_GT(inked, 20);
        },
        IDCANCEL);
}

TEST(BannerDialog, SamplesSayTitleInTheFaceAndStayVisibleForWhiteOnNoFill)
{
    // Colours are 0x00BBGGRR, so the first case is yellow on dark red and keeps its fill. White on
    // fill 0 turns to the grey 0xC0C0C0 in the samples, but white on 0x000001 does not: only the
    // exact value 0 is replaced. The face picks the wording, タイトル for the two Japanese ones and
    // Title for the unknown one.
    struct Case {
        const char* face;
        COLORREF text, fill;
        const char* sampleText;
        COLORREF sampleFill;
    } cases[] = {
        {"ＭＳ Ｐゴシック", 0x00FFFF, 0x000080, "タイトル", 0x000080},
        {"IPAGothic", 0xFFFFFF, 0x000000, "タイトル", 0xC0C0C0},
        {"No Such Latin Face", 0xFFFFFF, 0x000001, "Title", 0x000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        kvoBannerParam style = Style("x");
        style.ownFace = CStringFromUtf8(c.face);
        style.textColor = c.text;
        style.SetBrushColor(c.fill);
        // Style synced the pointers before the face was changed, so they have to be brought up to
        // date again.
        style.SyncPointers();
        qelBannerDialog d;
        d.SetBannerParam(style);
        RunScripted<qelBannerDialog>(
            d,
            [&](qelBannerDialog& open) {
                qelObjectPreviewView* view = open.GetSampleView();
                ASSERT_EQ(view->GetCount(), 12);
                for (int i = 0; i < view->GetCount(); ++i) {
                    auto* banner = dynamic_cast<kvo2DBanner*>(view->GetObject(i));
                    ASSERT_TRUE(banner && banner->GetBannerDraw());
                    const kvoBannerParam* sample = banner->GetBannerDraw()->GetStyle();
                    // The twelve samples show shapes 1 to 12 in order, whatever shape the record
                    // itself has.
                    EXPECT_EQ(sample->shape, i + 1);
                    EXPECT_EQ(sample->ownText, CStringFromUtf8(c.sampleText));
                    EXPECT_EQ(sample->GetBrushColor(), c.sampleFill);
                }
                // Only the samples get the grey: the record keeps its fill.
                EXPECT_EQ(open.m_param.GetBrushColor(), c.fill);
            },
            IDCANCEL);
    }
}

TEST(BannerDialog, DoubleClickOnTheSelectedSampleIsOkWithItsShape)
{
    qelBannerDialog d;
    d.SetBannerParam(Style("title"));
    const int result = RunScripted<qelBannerDialog>(d, [](qelBannerDialog& open) {
        qelObjectPreviewView* view = open.GetSampleView();
        // Index 8 is shape 9, the value expected in the record at the end.
        const QPoint at = view->GetSampleRect(8).center();
        // A click picks a sample; the second click of a double click finds it selected.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(view->GetSelected(), 8);
        EXPECT_TRUE(open.isVisible());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }, IDCANCEL);
    // The script run was given IDCANCEL as its ending, so IDOK can only come from the double
    // click.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(d.m_param.shape, 9);
}

// Both passes make the same edits and differ only in the closing button, so any difference in the
// results comes from OK or Cancel.
TEST(BannerDialog, StyleControlsWriteTheRecordAndCancelChangesNothing)
{
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        kvoBannerParam style = Style("売物件");
        style.style = textdraw::kStyleItalic;
        style.shadow = 1;
        style.textColor = 0x00FFFF;
        style.SetBrushColor(0x000080);
        style.SetPenColor(0x000000);
        BOOL lock = FALSE;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<qelBannerDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            // The buttons must show the record's italic style before anything is clicked; adding
            // bold then gives bold italic and not bold alone.
            EXPECT_TRUE(FindItem<CPushedButton>(*d, IDC_BANNER_ITALIC)->GetPushed());
            EXPECT_FALSE(FindItem<CPushedButton>(*d, IDC_BANNER_BOLD)->GetPushed());
            EXPECT_EQ(FindItem<kvoColorPicker>(*d, IDC_BANNER_FILL_COLOR)->GetColor(), 0x000080u);
            QTest::mouseClick(FindItem<CPushedButton>(*d, IDC_BANNER_BOLD), Qt::LeftButton);
            // A click toggles: the shadow goes from 1 to 0, and the lock from unticked to ticked.
            FindItem<QCheckBox>(*d, IDC_BANNER_SHADOW)->click();
            FindItem<QCheckBox>(*d, IDC_BANNER_LOCK)->click();
            const std::pair<int, COLORREF> colours[] = {
                {IDC_BANNER_TEXT_COLOR, 0xFFFFFF}, {IDC_BANNER_FILL_COLOR, 0x00C000}, {IDC_BANNER_LINE_COLOR, 0xFF0000}};
            for (const auto& [id, colour] : colours) {
                // The choice is handed straight to the picker, as its popup would do, so no popup
                // has to be opened. The brush lives only for this pass of the loop.
                kvoBrushDraw chosen(colour);
                FindItem<kvoColorPicker>(*d, id)->OnPopupChoose(&chosen);
            }
            FindItem<QPushButton>(*d, button)->click();
        });
        EXPECT_EQ(RunBannerDialog(nullptr, &style, &lock), button);
        if (button == IDOK) {
            EXPECT_EQ(style.style, textdraw::kStyleBoldItalic);
            EXPECT_EQ(style.shadow, 0);
            EXPECT_TRUE(lock);
            EXPECT_EQ(style.textColor, 0xFFFFFFu);
            EXPECT_EQ(style.GetBrushColor(), 0x00C000u);
            EXPECT_EQ(style.GetPenColor(), 0xFF0000u);
        } else {
            // After Cancel the caller's record and lock flag must still hold the values set before
            // the dialog opened.
            EXPECT_EQ(style.style, textdraw::kStyleItalic);
            EXPECT_EQ(style.shadow, 1);
            EXPECT_FALSE(lock);
            EXPECT_EQ(style.textColor, 0x00FFFFu);
            EXPECT_EQ(style.GetBrushColor(), 0x000080u);
        }
        EXPECT_EQ(style.ownText, "売物件"_sj);
    }
}

TEST(BannerDialog, EveryControlIsNamedAndTheTextHoldsAHundredCharacters)
{
    qelBannerDialog d;
    d.SetBannerParam(Style("x"));
    RunScripted<qelBannerDialog>(
        d,
        [](qelBannerDialog& open) {
            // Widgets with id 0, such as the inner parts Qt makes for a scroll area, are not
            // dialog controls and need no name.
            for (QWidget* w : open.findChildren<QWidget*>())
                if (GetDlgCtrlID(w) != 0) {
                    EXPECT_FALSE(w->accessibleName().isEmpty()) << GetDlgCtrlID(w);
                }
            auto* edit = FindItem<QLineEdit>(open, IDC_BANNER_TEXT);
            // U+3042 takes more than one byte in UTF-8 and Shift-JIS, so keeping 100 of the 150
            // shows that the limit counts characters and not bytes.
            edit->setText(QString(150, QChar(0x3042)));
            EXPECT_EQ(edit->text().size(), 100);
        },
        IDCANCEL);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("タイトルの文字・形状編集"));
}

// Saves one picture for each writing direction for people to look at; nothing is compared, and
// without the folder variable the test is skipped.
TEST(Screens, BannerDialog)
{
    const char* dir = std::getenv("BRINKELT_SHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    for (int horizontal : {1, 0}) {
        qelBannerDialog d;
        kvoBannerParam style = Style("", horizontal);
        style.ownText = "新築分譲"_sj;
        style.textColor = 0xFFFFFF;
        style.SetBrushColor(0x2040C0);
        // The text was set after Style had synced the pointers, so this has to run before the
        // record goes to the dialog.
        style.SyncPointers();
        d.SetBannerParam(style);
        d.show();
        // Lets the event loop run so that the dialog is laid out and painted before it is grabbed.
        QTest::qWait(300);
        EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(dir) +
                                  (horizontal ? "/banner-dialog.png" : "/banner-dialog-vertical.png")));
    }
}
