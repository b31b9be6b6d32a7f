/*
 * Checks how CParagraph cuts text into words and lays them out in lines, then how
 * CDialogHeaderCtrl paints its band and places and runs its link. The paragraph tests measure
 * words on the same CDC they draw with and derive their widths from that, so the expected breaks
 * follow the font in use. Draw reports the text and position of the lines it made, and the tests
 * compare these instead of pixels. The header tests build a shown dialog, look at pixels of a
 * grabbed picture, and put a hook in place of the shell's open call to record addresses and choose
 * the answer.
 */
#include "ControlTestSupport.h"

#include "controls/CDialogHeaderCtrl.h"
#include "controls/CParagraph.h"
#include "controls/CURLLNKButton.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/SysColors.h"

#include <QTest>

#include <cstring>

TEST(Paragraph, SplitsItsTextIntoWordsEndingWithTheirBlank)
{
    // A word is closed by its first blank and further blanks are dropped, but a line feed inside
    // the run adds a word holding one blank. Whatever follows the last blank becomes the final
    // word even if empty, so "ab " gives two words.
    struct Case {
        const char* what;
        CString text;
        std::vector<CString> words;
    } cases[] = {
        {"blanks", "ab cd", {"ab ", "cd"}},
        {"a run of blanks", "ab   cd", {"ab ", "cd"}},
        {"a run across a line feed", "ab \n  cd", {"ab ", " ", "cd"}},
        {"carriage returns go, line feeds are blanks", "ab\r\ncd\ref", {"ab ", "cdef"}},
        {"a trailing blank leaves an empty last word", "ab ", {"ab ", ""}},
        {"Japanese without blanks is one word", "物件のご案内です。"_sj, {"物件のご案内です。"_sj}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CParagraph p;
        p.SetText(c.text);
        EXPECT_EQ(p.GetWords(), c.words);
    }
}

namespace {

// Offers a DC on an image with a fixed font selected, for both measuring and drawing. The image is
// declared before the DC and so outlives it.
struct ParagraphDC {
    ParagraphDC()
    {
        dc.CreateForImage(&image);
        LOGFONTA lf{};
        // A negative height asks for a character height of 12, not a cell height that includes
        // internal leading.
        lf.lfHeight = -12;
        lf.lfCharSet = 128;
        std::strcpy(lf.lfFaceName, "Arial");
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
    }
    // Counts the trailing blank, so Cx("aa ") is the width of a word as SetText stores it.
    int Cx(const char* s) { return dc.GetTextExtent(s, int(std::strlen(s))).cx; }
    int Cy() { return dc.GetTextExtent("a", 1).cy; }
    QImage image{400, 200, QImage::Format_RGB32};
    CDC dc;
    CFont font;
};

} // namespace

TEST(Paragraph, LastLineThatFitsEndsInDots)
{
    ParagraphDC d;
    const int cy = d.Cy();
    // The leading 2 is the inset at the left edge of the paragraph.
    const int twoWords = 2 + d.Cx("aa ") + d.Cx("bb ");
    // A height of 2 * cy + 2 gives one line and 3 * cy + 2 gives two: a further line that would
    // end exactly on the bottom edge is not drawn. In the second case the width is one pixel short
    // of "cc ", so that word gives way to the dots. In the third, the second line loses dd along
    // with ee and ff.
    struct Case {
        const char* what;
        const char* text;
        int width, height;
        std::vector<CString> lines;
    } cases[] = {
        {"all words fit", "aa bb", twoWords + 20, 2 * cy + 2, {"aa bb"}},
        {"more words than one line", "aa bb cc dd", twoWords + d.Cx("cc ") - 1, 2 * cy + 2, {"aa bb ..."}},
        {"two lines, the second cut", "aa bb cc dd ee ff", twoWords + 2, 3 * cy + 2, {"aa bb ", "cc ..."}},
        {"a long last word shows only the words before it", "aa bb cccccccccccccccccccccc", twoWords + d.Cx("...") + 1,
         2 * cy + 2, {"aa bb ..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CParagraph p;
        p.SetText(c.text);
        p.SetPosition(10, 20);
        p.SetWidth(c.width);
        p.SetHeight(c.height);
        // Draw paints and also fills this list, one entry for each line.
        std::vector<CParagraph::DrawnLine> drawn;
        p.Draw(&d.dc, &drawn);
        std::vector<CString> lines;
        for (const auto& l : drawn)
            lines.push_back(l.text);
        EXPECT_EQ(lines, c.lines);
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_EQ(drawn[i].y, 20 + 2 + int(i) * cy);
    }
}

TEST(Paragraph, LinesStartWhereTheirAlignmentPutsThem)
{
    ParagraphDC d;
    // Includes the left inset. For a text 50 wide w is 52, and the expected starts are 12, 86 and
    // 156. The right-aligned text then ends at 206, four short of the edge at 210.
    const int w = 2 + d.Cx("aa bb");
    struct Case {
        int alignment, left;
    } cases[] = {{CParagraph::Left, 10 + 2}, {CParagraph::Centred, (200 - w) / 2 + 10 + 2}, {CParagraph::Right, 200 + 10 - w - 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        CParagraph p;
        p.SetText("aa bb");
        p.SetAlignment(c.alignment);
        p.SetPosition(10, 0);
        p.SetWidth(200);
        p.SetHeight(100);
        std::vector<CParagraph::DrawnLine> drawn;
        p.Draw(&d.dc, &drawn);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].x, c.left);
    }
}

namespace {

// The header is created as a child of the dialog, which deletes it, so the plain pointer needs no
// cleanup and is valid as long as the fixture.
struct BandFixture {
    BandFixture()
    {
        dialog.resize(420, 200);
        header = new CDialogHeaderCtrl(&dialog);
        header->setGeometry(0, 0, 420, 70);
        header->SetTitle("EPS出力"_sj);
        header->SetText("ページの画像をEPSファイルに書き出します。"_sj);
        header->SetIcon(IDI_INFORMATION);
        dialog.show();
        QApplication::processEvents();
    }
    QWidget dialog;
    CDialogHeaderCtrl* header;
};

// Ink is a pixel with a grey value below 128, so faint smoothing at the edge of a glyph is
// ignored. QRect's bottom() and right() are inclusive, hence <=: QRect(0, 0, 4, 60) covers columns
// 0 to 3.
bool AnyInk(const QImage& img, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

TEST(DialogHeader, BandShowsShadowLineIconTitleAndText)
{
    BandFixture f;
    const QImage shot = Grab(f.header);
    // The band is 70 high, so row 69 is its last and carries the shadow line. The pixel above it
    // in the last column shows that the line does not run up the right side.
    EXPECT_EQ(PixelOf(shot, 200, 69), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelOf(shot, 419, 68), GetSysColor(COLOR_WINDOW));
    // The icon from (5, 5), nothing left of it.
    bool icon = false;
    // Searches the 32 x 32 square from (5, 5) to (36, 36) and stops at the first pixel that
    // differs from the background.
    for (int y = 5; y < 37 && !icon; ++y)
        for (int x = 5; x < 37 && !icon; ++x)
            icon = PixelOf(shot, x, y) != GetSysColor(COLOR_WINDOW);
    EXPECT_TRUE(icon);
    EXPECT_FALSE(AnyInk(shot, QRect(0, 0, 4, 60)));
    // The title from (52, 5), the text below it.
    EXPECT_TRUE(AnyInk(shot, QRect(52, 5, 60, 14)));
    EXPECT_FALSE(AnyInk(shot, QRect(40, 5, 11, 60)));
    EXPECT_TRUE(AnyInk(shot, QRect(52, 20, 200, 16)));
}

TEST(DialogHeader, LinkSitsUnderTheTextSizedToItsCaption)
{
    BandFixture f;
    f.header->SetLink(&f.dialog, "製品情報"_sj, ""_sj, "https://example.invalid/fax"_sj);
    CURLLNKButton* link = f.header->GetLink();
    ASSERT_TRUE(link);
    // The link is a child of the dialog, not of the header, so its position is in dialog
    // coordinates. They agree with the band's here because the header sits at (0, 0).
    EXPECT_EQ(link->parentWidget(), &f.dialog);
    EXPECT_EQ(link->accessibleName(), QStringLiteral("製品情報"));
    EXPECT_EQ(link->x(), 58);
    EXPECT_GT(link->y(), 5 + 19);
    EXPECT_LT(link->y(), 70);
    // The caption's width depends on the font, so limits are tested and not an exact size.
    EXPECT_GT(link->width(), 20);
    EXPECT_LT(link->width(), 100);
    EXPECT_LE(link->height(), 20);
    // An empty tip shows the address.
    CString tip;
    ASSERT_TRUE(link->GetToolTip()->GetText(&tip, link, 1));
    EXPECT_EQ(tip, "https://example.invalid/fax"_sj);
}

TEST(DialogHeader, LinkOpensOnClickAndEnterButNotSpaceAndReportsFailures)
{
    BandFixture f;
    f.header->SetLink(&f.dialog, "製品情報"_sj, "製品ページ"_sj, "https://example.invalid/fax"_sj);
    CURLLNKButton* link = f.header->GetLink();
    std::vector<CString> opened;
    BOOL answer = TRUE;
    // The hook reads answer anew at each call, so changing the variable further down makes the
    // later openings fail.
    SetShellOpenHook([&](const CString& t) {
        opened.push_back(t);
        return answer;
    });
    std::vector<int> failures;
    QObject::connect(link, &CURLLNKButton::openFailed, [&](int id) { failures.push_back(id); });
    link->setFocus();
    // Space would press an ordinary push button, but this link must neither open nor count as
    // visited.
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(link->IsVisited());
    QTest::keyClick(link, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.invalid/fax"_sj);
    EXPECT_TRUE(link->IsVisited());
    EXPECT_TRUE(failures.empty());

    answer = FALSE;
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    // One opening by Enter and two by mouse: the hook records the address before it answers, so
    // failed attempts count too.
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(failures, (std::vector<int>{IDC_HEADER_LINK, IDC_HEADER_LINK}));
    // The mark comes from the successful opening by Enter, and later failures do not take it back.
    EXPECT_TRUE(link->IsVisited());
    // The hook refers to local variables of this test, so it must not stay installed after them.
    SetShellOpenHook({});
}
