// The font list, the multi-line text measurement, the default GUI font and
// the line-end list.
#include "FakePrinter.h"

#include "drawing/model/kvoGraphics.h"
#include "drawing/model/kvoDrawLineEnd.h"

#include "platform/gdi/CDC.h"
#include "platform/text/CString.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests replace the two sources that the static font list is built from, the font enumeration
// and the printer, and then read the list back. One of these records is one report of a face;
// BuildFontList merges the reports, and the FontList function copies the result into values that
// can be compared and printed. Guards install the fakes and remove them, since the list and its
// source are shared by all tests. Text measurement is checked against single lines measured on the
// same device context, so no pixel sizes of a font are written down.
struct Reported {
    std::string face; // code page 932 bytes
    BYTE charset;
    DWORD type = TRUETYPE_FONTTYPE;
};

// Reports the given faces in the given order, for the screen and the printer.
class FakeFonts : public kvoFontSource {
public:
    std::vector<Reported> screen;
    std::vector<Reported> printer;
    bool screenFails = false;
    bool printerFails = false;
    std::vector<std::string> printersAsked;

    // A null printerName asks for the screen's fonts. The faces are reported before the result is
    // returned, so a failing enumeration has already delivered its fonts, which the failure tests
    // rely on.
    BOOL EnumFonts(const char* printerName, const Report& report) override
    {
        if (printerName)
            printersAsked.emplace_back(printerName);
        for (const Reported& r : printerName ? printer : screen) {
            LOGFONTA lf;
            std::strncpy(lf.lfFaceName, r.face.c_str(), LF_FACESIZE - 1);
            lf.lfCharSet = r.charset;
            report(lf, r.type);
        }
        return printerName ? !printerFails : !screenFails;
    }
};

// Declare it after the fonts it is given: it is then destroyed first and takes the pointer back
// while they still exist. Emptying the list keeps one test's faces from reaching the next.
class ScopedFonts {
public:
    explicit ScopedFonts(kvoFontSource* fonts) { kvoGraphics::SetFontSource(fonts); }
    ~ScopedFonts()
    {
        kvoGraphics::SetFontSource(nullptr);
        kvoGraphics::FontList.RemoveAll(TRUE);
    }
};

// source is 0 for a face taken from the screen and 1 for one from the printer. The defaulted
// comparison covers all three fields.
struct Listed {
    std::string face;
    BYTE charset;
    DWORD source;
    bool operator==(const Listed&) const = default;
};

// Copies the records, so the result stays valid when the list is rebuilt or emptied.
std::vector<Listed> FontList()
{
    std::vector<Listed> out;
    for (const FontRecord* r : kvoGraphics::FontList)
        out.push_back({r->logfont.lfFaceName, r->logfont.lfCharSet, r->source});
    return out;
}

// googletest finds this by argument-dependent lookup and uses it in failure messages. The charset
// is cast because a BYTE would be printed as a character.
void PrintTo(const Listed& l, std::ostream* os)
{
    *os << "{" << l.face << ", " << int(l.charset) << ", " << l.source << "}";
}

TEST(kvoGraphicsCharset, PreferenceRanks)
{
    // The result is the distance between two ranks, positive when the first is preferred.
    // Shift-JIS stands 1 above ANSI and 13 above Turkish.
    EXPECT_EQ(kvoGraphics::CompareCharset(SHIFTJIS_CHARSET, ANSI_CHARSET), 1);
    EXPECT_EQ(kvoGraphics::CompareCharset(ANSI_CHARSET, SHIFTJIS_CHARSET), -1);
    EXPECT_EQ(kvoGraphics::CompareCharset(TURKISH_CHARSET, TURKISH_CHARSET), 0);
    EXPECT_EQ(kvoGraphics::CompareCharset(SHIFTJIS_CHARSET, TURKISH_CHARSET), 13);
    EXPECT_EQ(kvoGraphics::CompareCharset(DEFAULT_CHARSET, BALTIC_CHARSET), -2);
    // Unranked sets lose to every ranked one.
    EXPECT_EQ(kvoGraphics::CompareCharset(THAI_CHARSET, TURKISH_CHARSET), -10002);
    // Two unranked sets are equal, so between them the first one reported stays.
    EXPECT_EQ(kvoGraphics::CompareCharset(HEBREW_CHARSET, ARABIC_CHARSET), 0);
}

TEST(kvoGraphicsFontList, OneRecordPerFaceWithTheBestCharset)
{
    // The list is compared in code page 932 bytes. The full-width first letter starts with a byte
    // above all ASCII, which puts this name last.
    const std::string gothic = "ＭＳ ゴシック"_sj.str();
    struct Case {
        const char* what;
        std::vector<Reported> screen;
        std::vector<Reported> printer;
        std::vector<Listed> expected;
    };
    // The source follows the report that wins. Where the printer offers Arial in ANSI against the
    // screen's Greek, the one record changes to ANSI and source 1; at equal rank it keeps the
    // screen's 0.
    const Case cases[] = {
        {"Shift-JIS after ANSI",
         {{gothic, ANSI_CHARSET}, {gothic, SHIFTJIS_CHARSET}},
         {},
         {{gothic, SHIFTJIS_CHARSET, 0}}},
        {"Shift-JIS before ANSI",
         {{gothic, SHIFTJIS_CHARSET}, {gothic, ANSI_CHARSET}},
         {},
         {{gothic, SHIFTJIS_CHARSET, 0}}},
        {"printer only",
         {{"Arial", ANSI_CHARSET}},
         {{"Courier Device", ANSI_CHARSET}},
         {{"Arial", ANSI_CHARSET, 0}, {"Courier Device", ANSI_CHARSET, 1}}},
        {"both, screen ranks the same",
         {{"Arial", ANSI_CHARSET}},
         {{"Arial", ANSI_CHARSET}},
         {{"Arial", ANSI_CHARSET, 0}}},
        {"both, printer ranks higher",
         {{"Arial", GREEK_CHARSET}},
         {{"Arial", ANSI_CHARSET}},
         {{"Arial", ANSI_CHARSET, 1}}},
        {"equal rank keeps the first",
         {{"Hebrew", HEBREW_CHARSET}, {"Hebrew", ARABIC_CHARSET}},
         {},
         {{"Hebrew", HEBREW_CHARSET, 0}}},
        // Byte order: upper case before lower case, double-byte names last.
        {"sorted by bytes",
         {{gothic, SHIFTJIS_CHARSET}, {"arial", ANSI_CHARSET}, {"Zeta", ANSI_CHARSET}},
         {{"Beta", ANSI_CHARSET}},
         {{"Beta", ANSI_CHARSET, 1}, {"Zeta", ANSI_CHARSET, 0}, {"arial", ANSI_CHARSET, 0},
          {gothic, SHIFTJIS_CHARSET, 0}}},
    };
    for (const Case& c : cases) {
        FakeFonts fonts;
        fonts.screen = c.screen;
        fonts.printer = c.printer;
        FakePrinter printer;
        ScopedPrinter usePrinter(&printer);
        ScopedFonts useFonts(&fonts);
        kvoGraphics::BuildFontList();
        EXPECT_EQ(FontList(), c.expected) << c.what;
        // The printer is asked exactly once, under the name of the default printer, even in the
        // cases where it has no fonts to report.
        ASSERT_EQ(fonts.printersAsked.size(), 1u) << c.what;
        EXPECT_EQ(fonts.printersAsked[0], "Fake Printer") << c.what;
    }
}

TEST(kvoGraphicsFontList, RebuildReplacesTheList)
{
    FakeFonts fonts;
    fonts.screen = {{"Old", ANSI_CHARSET}};
    ScopedFonts useFonts(&fonts);
    kvoGraphics::BuildFontList();
    // The guard passed on a pointer to fonts, so the next build sees the new face without another
    // installation.
    fonts.screen = {{"New", ANSI_CHARSET}};
    kvoGraphics::BuildFontList();
    EXPECT_EQ(FontList(), (std::vector<Listed>{{"New", ANSI_CHARSET, 0}}));
}

TEST(kvoGraphicsFontList, FailedEnumerationsLeaveTheListUnsorted)
{
    {
        // Without a printer only the screen's fonts, sorted.
        FakeFonts fonts;
        // Reported in reverse order, so that a sorted list can be told from an unsorted one.
        fonts.screen = {{"b", ANSI_CHARSET}, {"a", ANSI_CHARSET}};
        ScopedFonts useFonts(&fonts);
        kvoGraphics::BuildFontList();
        EXPECT_EQ(FontList(), (std::vector<Listed>{{"a", ANSI_CHARSET, 0}, {"b", ANSI_CHARSET, 0}}));
        EXPECT_TRUE(fonts.printersAsked.empty());
    }
    {
        // The screen fails: what it reported stays as reported, and the
        // printer is not asked.
        FakeFonts fonts;
        fonts.screen = {{"b", ANSI_CHARSET}, {"a", ANSI_CHARSET}};
        fonts.printer = {{"c", ANSI_CHARSET}};
        fonts.screenFails = true;
        FakePrinter printer;
        ScopedPrinter usePrinter(&printer);
        ScopedFonts useFonts(&fonts);
        kvoGraphics::BuildFontList();
        EXPECT_EQ(FontList(), (std::vector<Listed>{{"b", ANSI_CHARSET, 0}, {"a", ANSI_CHARSET, 0}}));
        EXPECT_TRUE(fonts.printersAsked.empty());
    }
    {
        FakeFonts fonts;
        fonts.screen = {{"b", ANSI_CHARSET}, {"a", ANSI_CHARSET}};
        fonts.printer = {{"c", ANSI_CHARSET}};
        // The printer's face is delivered before the failure and is kept, behind the screen's
        // faces; only the sorting is missing.
        fonts.printerFails = true;
        FakePrinter printer;
        ScopedPrinter usePrinter(&printer);
        ScopedFonts useFonts(&fonts);
        kvoGraphics::BuildFontList();
        EXPECT_EQ(FontList(), (std::vector<Listed>{{"b", ANSI_CHARSET, 0}, {"a", ANSI_CHARSET, 0},
                                                   {"c", ANSI_CHARSET, 1}}));
    }
}

TEST(kvoGraphicsFontList, InstalledFonts)
{
    // The suite's machine has no printer: the installed fonts, screen only.
    ScopedFonts useFonts(nullptr);
    kvoGraphics::BuildFontList();
    ASSERT_GT(kvoGraphics::FontList.GetCount(), 0);
    bool ipaGothic = false;
    for (int i = 0; i < kvoGraphics::FontList.GetCount(); ++i) {
        const FontRecord* r = kvoGraphics::FontList.GetAt(i);
        // The bounded length also proves that the name is terminated within its array.
        const size_t len = strnlen(r->logfont.lfFaceName, LF_FACESIZE);
        ASSERT_LT(len, size_t(LF_FACESIZE));
        ASSERT_GT(len, 0u);
        EXPECT_EQ(r->source, 0u);
        if (i > 0) {
            // Strictly less means both sorted by bytes and free of duplicate faces.
            const FontRecord* prev = kvoGraphics::FontList.GetAt(i - 1);
            EXPECT_LT(std::strcmp(prev->logfont.lfFaceName, r->logfont.lfFaceName), 0)
                << prev->logfont.lfFaceName << " / " << r->logfont.lfFaceName;
        }
        const QString face = ToQString(CString(r->logfont.lfFaceName));
        if (face == "IPAGothic" || face == QStringLiteral("IPAゴシック")) {
            ipaGothic = true;
            EXPECT_EQ(r->logfont.lfCharSet, SHIFTJIS_CHARSET);
            EXPECT_EQ(r->fontType, TRUETYPE_FONTTYPE);
        }
    }
    EXPECT_TRUE(ipaGothic) << "the IPA Gothic font of the Japanese text is installed";
}

// The device context draws on the image, which is declared first and so outlives it.
class kvoGraphicsTextExtent : public testing::Test {
protected:
    void SetUp() override
    {
        image = QImage(400, 200, QImage::Format_RGB32);
        ASSERT_TRUE(dc.CreateForImage(&image));
        LOGFONTA lf;
        // A negative height asks for the character height without the internal leading.
        lf.lfHeight = -20;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::strcpy(lf.lfFaceName, "IPAGothic");
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
    }
    // Measures the text as one line in the context's present mapping and puts the previous font
    // back. This is the yardstick for the multi-line results.
    CSize Line(const char* text)
    {
        CFont* old = dc.SelectObject(&font);
        CSize s = dc.GetTextExtent(text, int(std::strlen(text)));
        dc.SelectObject(old);
        return s;
    }
    QImage image;
    CDC dc;
    CFont font;
};

TEST_F(kvoGraphicsTextExtent, LinesStackAndTheWidestCounts)
{
    const CSize shortLine = Line("ab");
    const CSize longLine = Line("abcdefgh");
    // Without a real difference in width, the check for the widest line would prove nothing.
    ASSERT_GT(longLine.cx, shortLine.cx);
    ASSERT_GT(shortLine.cy, 0);

    CSize two = kvoGraphics::GetTextExtent(&dc, "ab\r\nabcdefgh", &font);
    EXPECT_EQ(two.cx, longLine.cx);
    EXPECT_EQ(two.cy, 2 * shortLine.cy);

    // Only a carriage return with a line feed ends a line. A lone line feed is measured as part of
    // the text, so the height stays that of one line.
    CSize one = kvoGraphics::GetTextExtent(&dc, "ab\nabcdefgh", &font);
    EXPECT_EQ(one.cx, Line("ab\nabcdefgh").cx);
    EXPECT_EQ(one.cy, shortLine.cy);

    // Empty lines, also after a final line end, have their height.
    CSize trailing = kvoGraphics::GetTextExtent(&dc, "abcdefgh\r\n\r\n", &font);
    EXPECT_EQ(trailing.cx, longLine.cx);
    EXPECT_EQ(trailing.cy, 3 * shortLine.cy);
    CSize empty = kvoGraphics::GetTextExtent(&dc, "", &font);
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, shortLine.cy);
}

TEST_F(kvoGraphicsTextExtent, LogicalUnitsAndTheDCsOwnFontAfterwards)
{
    CFont other;
    LOGFONTA lf;
    // Much smaller than the font under test, so measuring with the context's own font by mistake
    // would show.
    lf.lfHeight = -8;
    ASSERT_TRUE(other.CreateFontIndirect(&lf));
    CFont* before = dc.SelectObject(&other);
    dc.SetMapMode(MM_ANISOTROPIC);
    // Three logical units to one device pixel. Line measures under the same mapping, so the sums
    // agree only if the result is in logical units too.
    dc.SetWindowExt(3, 3);
    dc.SetViewportExt(1, 1);
    const CSize longLine = Line("abcdefgh");
    const CSize shortLine = Line("ab");
    const CSize both = kvoGraphics::GetTextExtent(&dc, "abcdefgh\r\nab", &font);
    EXPECT_EQ(both.cx, longLine.cx);
    EXPECT_EQ(both.cy, longLine.cy + shortLine.cy);
    EXPECT_EQ(dc.GetCurrentFont(), &other);
    // other is destroyed before dc, so it must not stay selected.
    dc.SelectObject(before);
}

TEST(kvoGraphicsInitialize, DefaultFontAndLineEndList)
{
    FakeFonts fonts;
    fonts.screen = {{"Arial", ANSI_CHARSET}};
    ScopedFonts useFonts(&fonts);
    kvoGraphics graphics;
    graphics.Initialize();

    LOGFONTA stock, made;
    ASSERT_GT(GetStockWrapper(DEFAULT_GUI_FONT)->GetObject(int(sizeof(stock)), &stock), 0);
    ASSERT_GT(kvoGraphics::DefaultGuiFont.GetLogFont(&made), 0);
    EXPECT_STREQ(made.lfFaceName, stock.lfFaceName);
    EXPECT_EQ(made.lfHeight, stock.lfHeight);
    // Initialize also builds the font list, here from the single face of the fake source.
    EXPECT_EQ(kvoGraphics::FontList.GetCount(), 1);

    // The text measurement falls back on the default font.
    QImage image(100, 100, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    CFont* old = dc.SelectObject(&kvoGraphics::DefaultGuiFont);
    const CSize expected = dc.GetTextExtent("abc", 3);
    dc.SelectObject(old);
    // A null font stands for the default GUI font, so the size must equal the one measured with
    // that font selected.
    const CSize measured = kvoGraphics::GetTextExtent(&dc, "abc", nullptr);
    EXPECT_EQ(measured.cx, expected.cx);
    EXPECT_EQ(measured.cy, expected.cy);

    // The line-end list holds the ten shapes of the static table, by id.
    ASSERT_EQ(kvoGraphics::GetLineEndCount(), 10);
    for (int id = 0; id < 10; ++id) {
        ASSERT_NE(kvoGraphics::FindLineEnd(id), nullptr) << id;
        EXPECT_EQ(kvoGraphics::FindLineEnd(id)->nId, id);
    }
    EXPECT_EQ(kvoGraphics::FindLineEnd(10000), nullptr) << "the closing record is no shape";

    // A second start-up builds the list afresh, not twice as long.
    graphics.Initialize();
    EXPECT_EQ(kvoGraphics::GetLineEndCount(), 10);
}

} // namespace
