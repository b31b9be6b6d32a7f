#include "drawing/model/kvoPrinterAttribute.h"

#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr short kPaperA2 = 66;
constexpr short kPaperA3 = 8;
constexpr short kPaperA4 = 9;
constexpr short kPaperB4 = 12;
constexpr short kPaperB5 = 13;
constexpr short kLastPaperCode = 118;

enum class PaperUnit { None, Inch, Metric };

// Width and height as the paper is defined: thousandths of an inch, or 0.1 mm.
struct PaperDefinition {
    int width;
    int height;
    PaperUnit unit;
};

constexpr PaperDefinition Inch(int w, int h) { return {w, h, PaperUnit::Inch}; }
constexpr PaperDefinition Mm(int w, int h) { return {w, h, PaperUnit::Metric}; }
constexpr PaperDefinition kNoPaper{0, 0, PaperUnit::None};

// Index = paper code - 1.
constexpr PaperDefinition kPapers[kLastPaperCode] = {
    Inch(8500, 11000),   // 1 Letter
    kNoPaper,            // 2 Letter Small
    Inch(11000, 17000),  // 3 Tabloid
    Inch(17000, 11000),  // 4 Ledger
    Inch(8500, 14000),   // 5 Legal
    Inch(5500, 8500),    // 6 Statement
    Inch(7250, 10500),   // 7 Executive
    Mm(2970, 4200),      // 8 A3
    Mm(2100, 2970),      // 9 A4
    Mm(2100, 2970),      // 10 A4 Small
    Mm(1480, 2100),      // 11 A5
    Mm(2570, 3640),      // 12 B4 (JIS)
    Mm(1820, 2570),      // 13 B5 (JIS)
    Inch(8500, 13000),   // 14 Folio
    Mm(2150, 2750),      // 15 Quarto
    Inch(10000, 14000),  // 16 10 x 14 in
    Inch(11000, 17000),  // 17 11 x 17 in
    Inch(8500, 11000),   // 18 Note
    Inch(3875, 8875),    // 19 Envelope #9
    Inch(4125, 9500),    // 20 Envelope #10
    Inch(4500, 10375),   // 21 Envelope #11
    Inch(4750, 11000),   // 22 Envelope #12
    Inch(5000, 11500),   // 23 Envelope #14
    Inch(17000, 22000),  // 24 C sheet
    Inch(22000, 34000),  // 25 D sheet
    Inch(34000, 44000),  // 26 E sheet
    Mm(1100, 2200),      // 27 Envelope DL
    Mm(1620, 2290),      // 28 Envelope C5
    Mm(3240, 4580),      // 29 Envelope C3
    Mm(2290, 3240),      // 30 Envelope C4
    Mm(1140, 1620),      // 31 Envelope C6
    Mm(1140, 2290),      // 32 Envelope C65
    Mm(2500, 3530),      // 33 Envelope B4
    Mm(1760, 2500),      // 34 Envelope B5
    Mm(1760, 1250),      // 35 Envelope B6
    Mm(1100, 2300),      // 36 Envelope Italy
    Inch(3875, 7500),    // 37 Envelope Monarch
    Inch(3625, 6500),    // 38 Envelope Personal
    Inch(14875, 11000),  // 39 US Std Fanfold
    Inch(8500, 12000),   // 40 German Std Fanfold
    Inch(8500, 13000),   // 41 German Legal Fanfold
    Mm(2500, 3530),      // 42 B4 (ISO)
    Mm(1000, 1480),      // 43 Japanese Postcard
    Inch(9000, 11000),   // 44 9 x 11 in
    Inch(10000, 11000),  // 45 10 x 11 in
    Inch(15000, 11000),  // 46 15 x 11 in
    Mm(2200, 2200),      // 47 Envelope Invite
    kNoPaper,            // 48
    kNoPaper,            // 49
    kNoPaper,            // 50 Letter Extra
    kNoPaper,            // 51 Legal Extra
    Inch(11690, 18000),  // 52 Tabloid Extra
    Inch(9270, 12690),   // 53 A4 Extra
    kNoPaper,            // 54 Letter Transverse
    Mm(2100, 2970),      // 55 A4 Transverse
    kNoPaper,            // 56 Letter Extra Transverse
    Mm(2270, 3560),      // 57 Super A
    Mm(3050, 4870),      // 58 Super B
    Inch(8500, 12690),   // 59 Letter Plus
    Mm(2100, 3300),      // 60 A4 Plus
    Mm(1480, 2100),      // 61 A5 Transverse
    Mm(1820, 2570),      // 62 B5 (JIS) Transverse
    Mm(3220, 4450),      // 63 A3 Extra
    Mm(1740, 2350),      // 64 A5 Extra
    Mm(2010, 2760),      // 65 B5 (ISO) Extra
    Mm(4200, 5940),      // 66 A2
    Mm(2970, 4200),      // 67 A3 Transverse
    Mm(3220, 4450),      // 68 A3 Extra Transverse
    Mm(2000, 1480),      // 69 Double Japanese Postcard
    Mm(1050, 1480),      // 70 A6
    Mm(2400, 3320),      // 71 Japanese Envelope Kaku #2
    Mm(2160, 2770),      // 72 Japanese Envelope Kaku #3
    Mm(1200, 2350),      // 73 Japanese Envelope Chou #3
    Mm(900, 2050),       // 74 Japanese Envelope Chou #4
    Inch(11000, 8500),   // 75 Letter Rotated
    Mm(4200, 2970),      // 76 A3 Rotated
    Mm(2970, 2100),      // 77 A4 Rotated
    Mm(2100, 1480),      // 78 A5 Rotated
    Mm(3640, 2570),      // 79 B4 (JIS) Rotated
    Mm(2570, 1820),      // 80 B5 (JIS) Rotated
    Mm(1480, 1000),      // 81 Japanese Postcard Rotated
    Mm(1480, 2000),      // 82 Double Japanese Postcard Rotated
    Mm(1480, 1050),      // 83 A6 Rotated
    Mm(3320, 2400),      // 84 Kaku #2 Rotated
    Mm(2770, 2160),      // 85 Kaku #3 Rotated
    Mm(2350, 1200),      // 86 Chou #3 Rotated
    Mm(2050, 900),       // 87 Chou #4 Rotated
    Mm(1280, 1820),      // 88 B6 (JIS)
    Mm(1820, 1280),      // 89 B6 (JIS) Rotated
    Inch(12000, 11000),  // 90 12 x 11 in
    Mm(1050, 2340),      // 91 Japanese Envelope You #4
    Mm(2340, 1050),      // 92 You #4 Rotated
    Mm(1460, 2150),      // 93 PRC 16K
    Mm(970, 1510),       // 94 PRC 32K
    Mm(970, 1510),       // 95 PRC 32K Big
    Mm(1020, 1650),      // 96 PRC Envelope #1
    Mm(1020, 1760),      // 97 PRC Envelope #2
    Mm(1250, 1760),      // 98 PRC Envelope #3
    Mm(1100, 2080),      // 99 PRC Envelope #4
    Mm(1100, 2200),      // 100 PRC Envelope #5
    Mm(1200, 2300),      // 101 PRC Envelope #6
    Mm(1600, 2300),      // 102 PRC Envelope #7
    Mm(1200, 3090),      // 103 PRC Envelope #8
    Mm(2290, 3240),      // 104 PRC Envelope #9
    Mm(3240, 4580),      // 105 PRC Envelope #10
    Mm(2150, 1460),      // 106 PRC 16K Rotated
    Mm(1510, 970),       // 107 PRC 32K Rotated
    Mm(1510, 970),       // 108 PRC 32K Big Rotated
    Mm(1650, 1020),      // 109 PRC Envelope #1 Rotated
    Mm(1760, 1020),      // 110 PRC Envelope #2 Rotated
    Mm(1760, 1250),      // 111 PRC Envelope #3 Rotated
    Mm(2080, 1100),      // 112 PRC Envelope #4 Rotated
    Mm(2200, 1100),      // 113 PRC Envelope #5 Rotated
    Mm(2300, 1200),      // 114 PRC Envelope #6 Rotated
    Mm(2300, 1600),      // 115 PRC Envelope #7 Rotated
    Mm(3090, 1200),      // 116 PRC Envelope #8 Rotated
    Mm(3240, 2290),      // 117 PRC Envelope #9 Rotated
    Mm(4580, 3240),      // 118 PRC Envelope #10 Rotated
};

const PaperDefinition& PaperOf(short code)
{
    if (code < 1 || code > kLastPaperCode)
        return kNoPaper;
    return kPapers[code - 1];
}

// Every paper in 0.1 mm, so that inch and metric papers compare in one unit
// and fit the device mode's 16-bit fields.
SIZE PaperSizeInTenthMm(short code)
{
    const PaperDefinition& p = PaperOf(code);
    switch (p.unit) {
    case PaperUnit::Inch:
        return SIZE{LONG(p.width * 254 / 1000), LONG(p.height * 254 / 1000)};
    case PaperUnit::Metric:
        return SIZE{p.width, p.height};
    case PaperUnit::None:
        break;
    }
    return SIZE{0, 0};
}

struct StandardPage {
    LONG width;
    LONG height;
    short code;
    int orientation;
};

// Checked in this order; the first equal size wins.
constexpr StandardPage kStandardPages[] = {
    {4200, 5940, kPaperA2, 0}, {5940, 4200, kPaperA2, 1},
    {2970, 4200, kPaperA3, 0}, {4200, 2970, kPaperA3, 1},
    {2100, 2970, kPaperA4, 0}, {2970, 2100, kPaperA4, 1},
    {2570, 3640, kPaperB4, 0}, {3640, 2570, kPaperB4, 1},
    {1820, 2570, kPaperB5, 0}, {2570, 1820, kPaperB5, 1},
};

// The paper chosen for the device mode; lives only during SelectPaperForPage.
struct PaperSelection {
    std::vector<WORD> codes;
    std::vector<POINT> sizes;
    int index = -1;
    int orientation = 0; // 1 = landscape
};
PaperSelection g_selection;

short To16Bit(LONG v)
{
    return short(v > 32767 ? 32767 : v < 0 ? 0 : v);
}

// Printable offset along one axis, in 0.1 mm; devices of less than one pixel
// per millimetre have none.
LONG OffsetTenthMm(const CDC& dc, int offsetIndex, int resIndex, int sizeIndex)
{
    int size = dc.GetDeviceCaps(sizeIndex);
    if (size <= 0)
        return 0;
    int pixelsPerMm = dc.GetDeviceCaps(resIndex) / size;
    if (pixelsPerMm <= 0)
        return 0;
    return dc.GetDeviceCaps(offsetIndex) * 10 / pixelsPerMm;
}

POINT PrintOffsetOf(const CDC& dc)
{
    return POINT{OffsetTenthMm(dc, PHYSICALOFFSETX, HORZRES, HORZSIZE),
                 OffsetTenthMm(dc, PHYSICALOFFSETY, VERTRES, VERTSIZE)};
}

SIZE PrintableSizeOf(const CDC& dc)
{
    return SIZE{dc.GetDeviceCaps(HORZSIZE) * 10, dc.GetDeviceCaps(VERTSIZE) * 10};
}

} // namespace

kvoPrinterAttribute::kvoPrinterAttribute()
    : m_epsDriverName("CORVANEL Velloq 3"), m_faxDriverName("CORVANEL TRONVEX 13")
{
}

kvoPrinterAttribute::~kvoPrinterAttribute() = default;

BOOL kvoPrinterAttribute::UpdatePrinterDC()
{
    if (m_nMode == 1 || m_nMode == 2)
        return TRUE;
    kvoPrinterServices* printers = GetPrinterServices();
    CString name;
    if (!printers->GetDefaultPrinter(&name))
        return FALSE;
    std::unique_ptr<CDC> dc = printers->CreatePrinterDC(name);
    if (!dc)
        return FALSE;
    m_printerDC = std::move(dc);
    m_deviceName = name;
    return TRUE;
}

POINT kvoPrinterAttribute::GetPrintOffset() const
{
    if (m_nMode == 1)
        return m_ptSubstituteOffset;
    // Another output measures its own margins, so a picture drawn for it is
    // not shifted by the printer's.
    const CDC* dc = m_nMode == 2 ? m_pSubstituteDC2 : m_printerDC.get();
    return dc ? PrintOffsetOf(*dc) : POINT{0, 0};
}

SIZE kvoPrinterAttribute::GetPrintableSize() const
{
    const CDC* dc = m_nMode == 1 ? m_pSubstituteDC : m_nMode == 2 ? m_pSubstituteDC2 : m_printerDC.get();
    return dc ? PrintableSizeOf(*dc) : SIZE{0, 0};
}

RECT kvoPrinterAttribute::GetPrintableArea(SIZE page)
{
    POINT off = GetPrintOffset();
    SIZE size = GetPrintableSize();
    if (m_nMode == 0 && !m_printerDC) {
        if (!m_pdfDC || m_pdfPage.cx != page.cx || m_pdfPage.cy != page.cy) {
            m_pdfDC = GetPrinterServices()->CreatePdfPrinterDC(page);
            m_pdfPage = page;
        }
        if (m_pdfDC) {
            off = PrintOffsetOf(*m_pdfDC);
            size = PrintableSizeOf(*m_pdfDC);
        }
    }
    return RECT{off.x, off.y, off.x + size.cx, off.y + size.cy};
}

SIZE kvoPrinterAttribute::GetPaperSize(short code)
{
    const PaperDefinition& p = PaperOf(code);
    switch (p.unit) {
    case PaperUnit::Inch:
        // 0.01 mm, truncated.
        return SIZE{LONG(p.width * 254 / 100), LONG(p.height * 254 / 100)};
    case PaperUnit::Metric:
        return SIZE{p.width, p.height};
    case PaperUnit::None:
        break;
    }
    return SIZE{0, 0};
}

DEVMODE* kvoPrinterAttribute::SelectPaperForPage(const SIZE* page)
{
    if (!page)
        return nullptr;
    if (m_deviceName.IsEmpty() && !UpdatePrinterDC())
        return nullptr;
    if (m_deviceName.IsEmpty())
        return nullptr;

    PaperSelection& sel = g_selection;
    sel = PaperSelection{};
    GetPrinterPaperCaps(m_deviceName, &sel.sizes, &sel.codes);

    const bool landscape = page->cx >= page->cy;
    int a4Position = 0;
    for (size_t i = 0; i < sel.codes.size(); ++i)
        if (sel.codes[i] == WORD(kPaperA4)) {
            a4Position = int(i);
            break;
        }

    if (!sel.codes.empty()) {
        for (const StandardPage& s : kStandardPages) {
            if (page->cx != s.width || page->cy != s.height)
                continue;
            for (size_t i = 0; i < sel.codes.size(); ++i)
                if (sel.codes[i] == WORD(s.code)) {
                    sel.index = int(i);
                    sel.orientation = s.orientation;
                    break;
                }
            break;
        }
    }

    if (sel.index < 0) {
        const int64_t area = int64_t(page->cx) * page->cy;
        sel.orientation = landscape ? 1 : 0;
        // A paper without a code cannot be selected, so only positions that
        // have both count when the printer reports sizes.
        size_t candidates = 0;
        if (!sel.sizes.empty())
            candidates = std::min(sel.sizes.size(), sel.codes.size());
        else
            candidates = sel.codes.size();
        int64_t best = INT64_MAX;
        SIZE chosen{};
        for (size_t i = 0; i < candidates; ++i) {
            SIZE paper = !sel.sizes.empty() ? SIZE{sel.sizes[i].x, sel.sizes[i].y}
                                            : PaperSizeInTenthMm(short(sel.codes[i]));
            int64_t diff = std::llabs(int64_t(paper.cx) * paper.cy - area);
            if (diff <= best) {
                best = diff;
                sel.index = int(i);
                chosen = paper;
            }
        }
        if (sel.index >= 0)
            sel.orientation = landscape ? (chosen.cx <= chosen.cy ? 1 : 0) : (chosen.cy <= chosen.cx ? 1 : 0);
    }

    if (sel.index < 0) {
        sel.index = a4Position;
        sel.orientation = landscape ? 1 : 0;
    }

    DEVMODE* dm = CallWithDefaultDevMode(&kvoPrinterAttribute::ApplyPaperToDevMode);
    sel.codes.clear();
    sel.sizes.clear();
    return dm;
}

void kvoPrinterAttribute::ApplyPaperToDevMode(DEVMODE* dm)
{
    if (!dm)
        return;
    const PaperSelection& sel = g_selection;
    dm->dmOrientation = sel.orientation == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // Without a code the printer offered nothing to choose: its paper stays.
    if (sel.index >= 0 && size_t(sel.index) < sel.codes.size()) {
        const WORD code = sel.codes[size_t(sel.index)];
        SIZE size = size_t(sel.index) < sel.sizes.size()
                        ? SIZE{sel.sizes[size_t(sel.index)].x, sel.sizes[size_t(sel.index)].y}
                        : PaperSizeInTenthMm(short(code));
        dm->dmPaperSize = short(code);
        if (size.cx > 0 && size.cy > 0) {
            dm->dmPaperLength = To16Bit(size.cy);
            dm->dmPaperWidth = To16Bit(size.cx);
        }
    }
    dm->dmTTOption = DMTT_BITMAP;
}

kvoPrinterAttribute& GetPrinterAttribute()
{
    static kvoPrinterAttribute attribute;
    return attribute;
}

BOOL GetPrinterPaperCaps(const char* printerName, std::vector<POINT>* sizes, std::vector<WORD>* codes)
{
    if (sizes)
        sizes->clear();
    if (codes)
        codes->clear();
    if (!printerName || (!sizes && !codes))
        return FALSE;
    if (!GetPrinterServices()->GetPaperCaps(CString(printerName), codes, sizes)) {
        if (sizes)
            sizes->clear();
        if (codes)
            codes->clear();
        return FALSE;
    }
    return TRUE;
}

DEVMODE* CallWithDefaultDevMode(void (*callback)(DEVMODE*))
{
    DEVMODE* dm = GetPrinterServices()->GetDefaultDevMode();
    if (dm && callback)
        callback(dm);
    return dm;
}
