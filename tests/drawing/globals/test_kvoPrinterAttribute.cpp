// The printer description against printers that exist only in the test.
#include "FakePrinter.h"

#include "drawing/model/kvoPrinterAttribute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A4 at 600 dpi: 23 pixels per millimetre after truncation on both axes.
DeviceCaps A4At600Dpi()
{
    DeviceCaps c;
    c.horzRes = 4960;
    c.horzSize = 210;
    c.vertRes = 7016;
    c.vertSize = 297;
    c.physicalOffsetX = 100;
    c.physicalOffsetY = 118;
    c.logPixelsX = c.logPixelsY = 600;
    return c;
}

TEST(kvoPrinterAttributePaperSize, TableByCode)
{
    struct Case {
        short code;
        LONG cx, cy;
    };
    const Case cases[] = {
        {9, 2100, 2970},    // A4, metric in 0.1 mm
        {1, 21590, 27940},  // Letter, inches in 0.01 mm
        {20, 10477, 24130}, // envelope #10, 4 1/8 x 9 1/2 in, truncated
        {8, 2970, 4200},    // A3
        {12, 2570, 3640},   // B4 is the JIS B4
        {79, 3640, 2570},
        {66, 4200, 5940},   // A2
        {63, 3220, 4450},   // A3 Extra and its transverse form alike
        {68, 3220, 4450},
        {91, 1050, 2340},   // You #4 at 234 mm
        {92, 2340, 1050},
        {118, 4580, 3240},
        {0, 0, 0},
        {119, 0, 0},
        {-1, 0, 0},
        {2, 0, 0},
        {48, 0, 0},
        {49, 0, 0},
        {50, 0, 0},
        {51, 0, 0},
        {54, 0, 0},
        {56, 0, 0},
    };
    for (const Case& c : cases) {
        SIZE s = kvoPrinterAttribute::GetPaperSize(c.code);
        EXPECT_EQ(s.cx, c.cx) << "code " << c.code;
        EXPECT_EQ(s.cy, c.cy) << "code " << c.code;
    }
}

TEST(kvoPrinterAttributeMeasure, OffsetAndPrintableSizeOfThePrinter)
{
    FakePrinter printer;
    printer.caps = A4At600Dpi();
    ScopedPrinter use(&printer);
    kvoPrinterAttribute attr;

    ASSERT_TRUE(attr.UpdatePrinterDC());
    EXPECT_EQ(attr.GetDeviceName(), CString("Fake Printer"));
    POINT off = attr.GetPrintOffset();
    EXPECT_EQ(off.x, 43); // 100 * 10 / 23
    EXPECT_EQ(off.y, 51); // 118 * 10 / 23
    SIZE size = attr.GetPrintableSize();
    EXPECT_EQ(size.cx, 2100);
    EXPECT_EQ(size.cy, 2970);
}

TEST(kvoPrinterAttributeMeasure, WithoutAPrinterEverythingIsZero)
{
    kvoPrinterAttribute attr;
    EXPECT_FALSE(attr.UpdatePrinterDC());
    EXPECT_TRUE(attr.GetDeviceName().IsEmpty());
    EXPECT_EQ(attr.GetPrintOffset().x, 0);
    EXPECT_EQ(attr.GetPrintOffset().y, 0);
    EXPECT_EQ(attr.GetPrintableSize().cx, 0);
    EXPECT_EQ(attr.GetPrintableSize().cy, 0);
    SIZE a4{2100, 2970};
    EXPECT_EQ(attr.SelectPaperForPage(&a4), nullptr);
}

// The printable area is framed for the printer printing would use: with no
// printer installed, the PDF printer printing then goes to, on the page's
// paper; it showed nothing there.
TEST(kvoPrinterAttributeMeasure, ThePrintableAreaIsThePrintersOrElseThePdfPrinters)
{
    const SIZE a4{2100, 2970}, a3Landscape{4200, 2970};
    FakePrinter machine;
    machine.exists = false;
    machine.caps = A4At600Dpi();
    machine.hasPdf = true;
    machine.pdfCaps = A4At600Dpi();
    machine.pdfCaps.horzSize = 200;
    machine.pdfCaps.vertSize = 287;
    ScopedPrinter use(&machine);
    kvoPrinterAttribute attr;
    EXPECT_FALSE(attr.UpdatePrinterDC());
    RECT r = attr.GetPrintableArea(a4);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{41, 49, 2041, 2919}));
    // Measured once for a page size, again for another.
    attr.GetPrintableArea(a4);
    attr.GetPrintableArea(a3Landscape);
    ASSERT_EQ(machine.pdfPages.size(), 2u);
    EXPECT_EQ(machine.pdfPages[1].cx, 4200);
    // The printing offsets and the printer DC stay those of no printer.
    EXPECT_EQ(attr.GetPrintOffset().x, 0);
    EXPECT_EQ(attr.GetPrintableSize().cx, 0);
    EXPECT_EQ(attr.GetPrinterDC(), nullptr);

    // A printer installed: its own area, the PDF printer not asked.
    machine.exists = true;
    ASSERT_TRUE(attr.UpdatePrinterDC());
    r = attr.GetPrintableArea(a4);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{43, 51, 2143, 3021}));
    EXPECT_EQ(machine.pdfPages.size(), 2u);
    // Drawing onto another DC: that DC's area.
    attr.m_nMode = 1;
    attr.m_ptSubstituteOffset = POINT{7, 9};
    FakePrinterDC other(A4At600Dpi());
    attr.m_pSubstituteDC = &other;
    r = attr.GetPrintableArea(a4);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{7, 9, 2107, 2979}));
}

// Qt's PDF printer, as printing without a printer makes it: the page's
// paper less margins of 10 points, turned as the page is.
TEST(kvoPrinterAttributeMeasure, QtsPdfPrinterMeasuresThePagesPaper)
{
    SetPrinterServices(nullptr);
    const struct {
        SIZE page;
        int horzSize, vertSize;
    } cases[] = {{{2100, 2970}, 203, 290}, {{4200, 2970}, 413, 290}, {{1000, 1455}, 93, 138}};
    for (const auto& c : cases) {
        std::unique_ptr<CDC> dc = GetPrinterServices()->CreatePdfPrinterDC(c.page);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->GetDeviceCaps(HORZSIZE), c.horzSize) << c.page.cx;
        EXPECT_EQ(dc->GetDeviceCaps(VERTSIZE), c.vertSize) << c.page.cx;
        EXPECT_GT(dc->GetDeviceCaps(PHYSICALOFFSETX), 0) << c.page.cx;
    }
    SetPrinterServices(NoPrinter());
}

TEST(kvoPrinterAttributeMeasure, DeviceOfUnderOnePixelPerMillimetreHasNoOffset)
{
    FakePrinter printer;
    printer.caps = A4At600Dpi();
    printer.caps.horzRes = 100; // 100 / 210 = 0 pixels per millimetre
    printer.caps.vertSize = 0;
    ScopedPrinter use(&printer);
    kvoPrinterAttribute attr;
    ASSERT_TRUE(attr.UpdatePrinterDC());
    EXPECT_EQ(attr.GetPrintOffset().x, 0);
    EXPECT_EQ(attr.GetPrintOffset().y, 0);
}

TEST(kvoPrinterAttributeMeasure, FailedRenewalKeepsTheOldPrinter)
{
    FakePrinter printer;
    printer.caps = A4At600Dpi();
    ScopedPrinter use(&printer);
    kvoPrinterAttribute attr;
    ASSERT_TRUE(attr.UpdatePrinterDC());

    printer.dcFails = true;
    printer.name = "Other";
    EXPECT_FALSE(attr.UpdatePrinterDC());
    EXPECT_EQ(attr.GetDeviceName(), CString("Fake Printer"));
    EXPECT_EQ(attr.GetPrintableSize().cx, 2100);

    printer.exists = false;
    EXPECT_FALSE(attr.UpdatePrinterDC());
    EXPECT_EQ(attr.GetPrintOffset().x, 43);
}

TEST(kvoPrinterAttributeMeasure, SubstituteDCsAnswerInModesOneAndTwo)
{
    FakePrinter printer;
    printer.caps = A4At600Dpi();
    ScopedPrinter use(&printer);
    kvoPrinterAttribute attr;
    ASSERT_TRUE(attr.UpdatePrinterDC());

    DeviceCaps exportCaps;
    exportCaps.horzRes = 1200;
    exportCaps.horzSize = 100;
    exportCaps.vertRes = 600;
    exportCaps.vertSize = 50;
    FakePrinterDC target(exportCaps);

    // Mode 1: the stored offset and the substitute's size; no printer asked.
    attr.m_nMode = 1;
    attr.m_pSubstituteDC = &target;
    attr.m_ptSubstituteOffset = POINT{-30, 45};
    const int queries = printer.printerQueries;
    EXPECT_TRUE(attr.UpdatePrinterDC());
    EXPECT_EQ(printer.printerQueries, queries);
    EXPECT_EQ(attr.GetPrintOffset().x, -30);
    EXPECT_EQ(attr.GetPrintOffset().y, 45);
    EXPECT_EQ(attr.GetPrintableSize().cx, 1000);
    EXPECT_EQ(attr.GetPrintableSize().cy, 500);

    // Mode 2: everything from the second substitute, which has no margins.
    attr.m_nMode = 2;
    attr.m_pSubstituteDC = nullptr;
    attr.m_pSubstituteDC2 = &target;
    EXPECT_TRUE(attr.UpdatePrinterDC());
    EXPECT_EQ(printer.printerQueries, queries);
    EXPECT_EQ(attr.GetPrintOffset().x, 0);
    EXPECT_EQ(attr.GetPrintOffset().y, 0);
    EXPECT_EQ(attr.GetPrintableSize().cx, 1000);

    // Mode 1 without its DC measures nothing.
    attr.m_nMode = 1;
    EXPECT_EQ(attr.GetPrintableSize().cx, 0);

    attr.m_nMode = 0;
    EXPECT_EQ(attr.GetPrintOffset().x, 43);
    EXPECT_EQ(attr.GetPrintableSize().cx, 2100);
}

// A printer with metric and inch papers and the size list it reports (0.1 mm).
FakePrinter OfficePrinter(bool withSizes)
{
    FakePrinter p;
    p.caps = A4At600Dpi();
    p.codes = {1, 11, 9, 8, 13, 12};
    if (withSizes)
        p.sizes = {{2159, 2794}, {1480, 2100}, {2100, 2970}, {2970, 4200}, {1820, 2570}, {2570, 3640}};
    p.devMode.dmPaperSize = 1;
    p.devMode.dmPaperLength = 2794;
    p.devMode.dmPaperWidth = 2159;
    return p;
}

TEST(kvoPrinterAttributeSelectPaper, PaperAndOrientationForThePage)
{
    struct Case {
        const char* what;
        bool withSizes;
        SIZE page;
        short code;
        short orientation;
        short width, length;
    };
    const Case cases[] = {
        {"A4 portrait", true, {2100, 2970}, 9, DMORIENT_PORTRAIT, 2100, 2970},
        {"A3 landscape", true, {4200, 2970}, 8, DMORIENT_LANDSCAPE, 2970, 4200},
        {"B5 landscape", true, {2570, 1820}, 13, DMORIENT_LANDSCAPE, 1820, 2570},
        {"B4 portrait, codes only", false, {2570, 3640}, 12, DMORIENT_PORTRAIT, 2570, 3640},
        // Not standard: the paper of closest area, long side along long side.
        {"2000 x 2500", true, {2000, 2500}, 13, DMORIENT_PORTRAIT, 1820, 2570},
        {"2500 x 2000", true, {2500, 2000}, 13, DMORIENT_LANDSCAPE, 1820, 2570},
        {"2800 x 4000", true, {2800, 4000}, 8, DMORIENT_PORTRAIT, 2970, 4200},
        // A2 is standard but not offered: closest area, A3.
        {"A2 not offered", true, {4200, 5940}, 8, DMORIENT_PORTRAIT, 2970, 4200},
        // Inch papers compare in the unit of the metric ones: a Letter page
        // finds Letter even without a size list, and its size fits 16 bits.
        {"Letter, codes only", false, {2159, 2794}, 1, DMORIENT_PORTRAIT, 2159, 2794},
        {"near A4, codes only", false, {2090, 2960}, 9, DMORIENT_PORTRAIT, 2100, 2970},
    };
    for (const Case& c : cases) {
        FakePrinter printer = OfficePrinter(c.withSizes);
        ScopedPrinter use(&printer);
        kvoPrinterAttribute attr;
        DEVMODE* dm = attr.SelectPaperForPage(&c.page);
        ASSERT_EQ(dm, &printer.devMode) << c.what;
        EXPECT_EQ(dm->dmPaperSize, c.code) << c.what;
        EXPECT_EQ(dm->dmOrientation, c.orientation) << c.what;
        EXPECT_EQ(dm->dmPaperWidth, c.width) << c.what;
        EXPECT_EQ(dm->dmPaperLength, c.length) << c.what;
        EXPECT_EQ(dm->dmTTOption, DMTT_BITMAP) << c.what;
        // The printer was made on the way, and asked by name.
        EXPECT_EQ(attr.GetDeviceName(), CString("Fake Printer")) << c.what;
        ASSERT_EQ(printer.capsAskedFor.size(), 1u) << c.what;
        EXPECT_EQ(printer.capsAskedFor[0], CString("Fake Printer")) << c.what;
    }
}

TEST(kvoPrinterAttributeSelectPaper, LaterPaperWinsATie)
{
    FakePrinter printer = OfficePrinter(true);
    printer.codes = {9, 10};
    printer.sizes = {{2100, 2970}, {2970, 2100}};
    ScopedPrinter use(&printer);
    kvoPrinterAttribute attr;
    SIZE page{2000, 3000};
    DEVMODE* dm = attr.SelectPaperForPage(&page);
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dmPaperSize, 10);
    // A portrait page on a paper lying across: landscape.
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
}

TEST(kvoPrinterAttributeSelectPaper, WithoutPapersTheDeviceModeKeepsItsPaper)
{
    for (bool capsFail : {true, false}) {
        FakePrinter printer = OfficePrinter(true);
        printer.capsFail = capsFail;
        printer.codes.clear(); // sizes alone name no paper either
        ScopedPrinter use(&printer);
        kvoPrinterAttribute attr;
        SIZE page{4200, 2970};
        DEVMODE* dm = attr.SelectPaperForPage(&page);
        ASSERT_NE(dm, nullptr);
        EXPECT_EQ(dm->dmPaperSize, 1);
        EXPECT_EQ(dm->dmPaperWidth, 2159);
        EXPECT_EQ(dm->dmPaperLength, 2794);
        EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(dm->dmTTOption, DMTT_BITMAP);
    }
}

TEST(kvoPrinterAttributeSelectPaper, NoDeviceModeNoResult)
{
    FakePrinter printer = OfficePrinter(true);
    printer.hasDevMode = false;
    ScopedPrinter use(&printer);
    kvoPrinterAttribute attr;
    SIZE page{2100, 2970};
    EXPECT_EQ(attr.SelectPaperForPage(&page), nullptr);
    EXPECT_EQ(attr.SelectPaperForPage(nullptr), nullptr);
}

TEST(kvoPrinterAttributePaperCaps, ListsOnlyWhenAsked)
{
    FakePrinter printer = OfficePrinter(true);
    ScopedPrinter use(&printer);
    std::vector<POINT> sizes;
    std::vector<WORD> codes;
    EXPECT_FALSE(GetPrinterPaperCaps("Fake Printer", nullptr, nullptr));
    EXPECT_TRUE(GetPrinterPaperCaps("Fake Printer", nullptr, &codes));
    EXPECT_EQ(codes, printer.codes);
    EXPECT_TRUE(GetPrinterPaperCaps("Fake Printer", &sizes, &codes));
    EXPECT_EQ(sizes.size(), printer.sizes.size());
    printer.capsFail = true;
    EXPECT_FALSE(GetPrinterPaperCaps("Fake Printer", &sizes, &codes));
    EXPECT_TRUE(sizes.empty());
    EXPECT_TRUE(codes.empty());
}

} // namespace
