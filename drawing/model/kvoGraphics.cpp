/*
 * Fills and serves drawing resources held in static members, so all callers share one set of fonts
 * and line-end shapes. Initialize derives the default font from a stock font, loads the line-end
 * table and then calls BuildFontList. That asks the current font source for the screen's faces and
 * then for the default printer's, and each report passes through AddReportedFont, which keeps one
 * record per face. FindLineEnd finds nothing until Initialize has run. GetTextExtent needs it only
 * for a NULL font.
 */
#include "drawing/model/kvoGraphics.h"

#include "drawing/model/kvoDrawLineEnd.h"

#include "drawing/model/kvoPrinterServices.h"
#include "platform/gdi/CDC.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <string_view>

CFont kvoGraphics::DefaultGuiFont;
qelOwnedPtrArray<FontRecord> kvoGraphics::FontList(TRUE);
qelOwnedPtrArray<kvoDrawLineEnd> kvoGraphics::LineEndList;

namespace {

// Borrowed, never deleted here: a source that is set must outlive its use by BuildFontList. Null
// means the installed fonts.
kvoFontSource* g_fontSource = nullptr;

kvoFontSource* CurrentFontSource()
{
    return g_fontSource ? g_fontSource : GetInstalledFontSource();
}

// Only the order of the ranks matters, as CompareCharset takes differences. Sets without a case,
// such as Thai or Hebrew, share rank 0 and lose to every listed one.
int CharsetRank(BYTE charset)
{
    switch (charset) {
    case SHIFTJIS_CHARSET: return 10015;
    case ANSI_CHARSET: return 10014;
    case SYMBOL_CHARSET: return 10013;
    case BALTIC_CHARSET: return 10012;
    case CHINESEBIG5_CHARSET: return 10011;
    case DEFAULT_CHARSET: return 10010;
    case EASTEUROPE_CHARSET: return 10009;
    case GB2312_CHARSET: return 10008;
    case GREEK_CHARSET: return 10007;
    case HANGUL_CHARSET: return 10006;
    case MAC_CHARSET: return 10005;
    case OEM_CHARSET: return 10004;
    case RUSSIAN_CHARSET: return 10003;
    case TURKISH_CHARSET: return 10002;
    default: return 0;
    }
}

bool SameFace(const LOGFONTA& a, const LOGFONTA& b)
{
    return std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// One face name keeps one record: the one whose character set ranks highest,
// the first reported among equals.
void AddReportedFont(const LOGFONTA& reported, DWORD fontType, DWORD source)
{
    auto* record = new FontRecord;
    record->logfont = reported;
    // A source may fill the whole name array, so the last byte is forced to end the string.
    record->logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
    record->fontType = fontType;
    record->source = source;

    qelOwnedPtrArray<FontRecord>& list = kvoGraphics::FontList;
    for (int i = 0; i < list.GetCount(); ++i) {
        FontRecord* existing = list.GetAt(i);
        if (!SameFace(existing->logfont, record->logfont))
            continue;
        // With ANSI stored (10014) and Shift-JIS reported (10015) the difference is -1, so the old
        // record makes way. An equal rank gives 0 and the new record is dropped; a face found on
        // both screen and printer with the same set therefore keeps source 0.
        if (kvoGraphics::CompareCharset(existing->logfont.lfCharSet, record->logfont.lfCharSet) >= 0) {
            delete record;
            return;
        }
        list.RemoveAt(i);
        delete existing;
        break;
    }
    list.Add(record);
}

// Byte order of the face names, as the font combo boxes expect.
void SortFontList()
{
    qelOwnedPtrArray<FontRecord>& list = kvoGraphics::FontList;
    // The pointers are copied out before the list is cleared and then put back in order, so the
    // records themselves never move. The comparison is case-sensitive: "Zeta" comes before
    // "arial".
    std::vector<FontRecord*> records(list.begin(), list.end());
    std::sort(records.begin(), records.end(), [](const FontRecord* a, const FontRecord* b) {
        return std::strncmp(a->logfont.lfFaceName, b->logfont.lfFaceName, LF_FACESIZE) < 0;
    });
    list.Clear();
    for (FontRecord* r : records)
        list.Add(r);
}

// The character sets a family offers, from the writing systems Qt finds in it.
std::vector<BYTE> CharsetsOf(const QString& family)
{
    std::vector<BYTE> sets;
    auto add = [&](BYTE cs) {
        if (std::find(sets.begin(), sets.end(), cs) == sets.end())
            sets.push_back(cs);
    };
    for (QFontDatabase::WritingSystem ws : QFontDatabase::writingSystems(family)) {
        switch (ws) {
        case QFontDatabase::Japanese: add(SHIFTJIS_CHARSET); break;
        case QFontDatabase::Latin: add(ANSI_CHARSET); break;
        case QFontDatabase::Symbol: add(SYMBOL_CHARSET); break;
        case QFontDatabase::Greek: add(GREEK_CHARSET); break;
        case QFontDatabase::Cyrillic: add(RUSSIAN_CHARSET); break;
        case QFontDatabase::TraditionalChinese: add(CHINESEBIG5_CHARSET); break;
        case QFontDatabase::SimplifiedChinese: add(GB2312_CHARSET); break;
        case QFontDatabase::Korean: add(HANGUL_CHARSET); break;
        case QFontDatabase::Hebrew: add(HEBREW_CHARSET); break;
        case QFontDatabase::Arabic: add(ARABIC_CHARSET); break;
        case QFontDatabase::Thai: add(THAI_CHARSET); break;
        case QFontDatabase::Vietnamese: add(VIETNAMESE_CHARSET); break;
        default: break;
        }
    }
    // A family of other scripts only is still listed.
    if (sets.empty())
        sets.push_back(DEFAULT_CHARSET);
    return sets;
}

// The installed fonts serve the screen and every printer alike: printing
// embeds them, and printers bring no fonts of their own here.
class InstalledFonts : public kvoFontSource {
public:
    BOOL EnumFonts(const char*, const Report& report) override
    {
        // The font database needs a running QGuiApplication; without one the enumeration counts as
        // failed.
        if (!qGuiApp)
            return FALSE;
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isPrivateFamily(family))
                continue;
            // A face that documents cannot name exactly is of no use in them.
            const CString face = FromQString(family);
            // A name of 31 bytes is the longest that leaves room for the terminator. Converting
            // back and comparing drops names that the 8-bit text cannot hold without loss.
            if (face.IsEmpty() || face.GetLength() >= LF_FACESIZE || ToQString(face) != family)
                continue;
            LOGFONTA lf;
            std::memcpy(lf.lfFaceName, face.GetString(), size_t(face.GetLength()));
            lf.lfWeight = FW_NORMAL;
            lf.lfPitchAndFamily = QFontDatabase::isFixedPitch(family) ? FIXED_PITCH : VARIABLE_PITCH;
            const DWORD type = QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
            for (BYTE cs : CharsetsOf(family)) {
                // The same structure is reused for the next character set, so a receiver has to
                // copy what it wants to keep, as AddReportedFont does.
                lf.lfCharSet = cs;
                report(lf, type);
            }
        }
        return TRUE;
    }
};

} // namespace

kvoFontSource* GetInstalledFontSource()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static InstalledFonts fonts;
    return &fonts;
}

void kvoGraphics::Initialize()
{
    DefaultGuiFont.DeleteObject();
    CGdiObject* stock = GetStockWrapper(DEFAULT_GUI_FONT);
    if (!stock || !stock->GetSafeHandle())
        stock = GetStockWrapper(SYSTEM_FONT);
    LOGFONTA lf;
    // The default font is a separate font made from the stock font's description. If that fails it
    // stays without a handle, and GetTextExtent then measures with the font already in the DC.
    if (stock && stock->GetObject(int(sizeof(lf)), &lf) > 0)
        DefaultGuiFont.CreateFontIndirect(&lf);

    LineEndList.RemoveAll(TRUE);
    // The table has no count: the record with the end id stops the loop and gets no shape.
    for (const KVODRAWLINEEND* r = kvoDrawLineEnd::GetLineEndTable(); r->nId != KVO_LINEEND_TABLE_END; ++r)
        LineEndList.Add(new kvoDrawLineEnd(r));

    BuildFontList();
}

void kvoGraphics::BuildFontList()
{
    // Record pointers taken from the list earlier must not be used after a rebuild.
    FontList.RemoveAll(TRUE);
    kvoFontSource* fonts = CurrentFontSource();
    const BOOL screenOk = fonts->EnumFonts(nullptr, [](const LOGFONTA& lf, DWORD type) {
        AddReportedFont(lf, type, 0);
    });
    if (!screenOk)
        return;

    CString printer;
    if (GetPrinterServices()->GetDefaultPrinter(&printer)) {
        const BOOL printerOk = fonts->EnumFonts(printer.GetString(), [](const LOGFONTA& lf, DWORD type) {
            AddReportedFont(lf, type, 1);
        });
        if (printerOk)
            SortFontList();
    } else {
        SortFontList();
    }
}

CSize kvoGraphics::GetTextExtent(CDC* dc, const char* text, CFont* font)
{
    CSize total(0, 0);
    if (!dc)
        return total;
    CFont* use = font ? font : &DefaultGuiFont;
    CFont* previous = nullptr;
    const bool selected = use->GetSafeHandle() != nullptr;
    if (selected)
        previous = dc->SelectObject(use);

    const std::string_view all = text ? text : "";
    size_t start = 0;
    for (;;) {
        // In "ab\r\ncd" the break is found at 2, so "ab" is measured and the next line starts at
        // 4. A text ending in a break yields one last empty line, and a lone "\n" does not split.
        const size_t end = all.find("\r\n", start);
        const std::string_view line = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const CSize extent = dc->GetTextExtent(line.data(), int(line.size()));
        total.cx = std::max(total.cx, extent.cx);
        total.cy += extent.cy;
        if (end == std::string_view::npos)
            break;
        start = end + 2;
    }

    // The caller's DC gets its own font back.
    if (selected && previous)
        dc->SelectObject(previous);
    return total;
}

kvoDrawLineEnd* kvoGraphics::FindLineEnd(int id)
{
    for (kvoDrawLineEnd* shape : LineEndList)
        if (shape->nId == id)
            return shape;
    return nullptr;
}

int kvoGraphics::GetLineEndCount()
{
    return LineEndList.GetCount();
}

int kvoGraphics::CompareCharset(BYTE a, BYTE b)
{
    return CharsetRank(a) - CharsetRank(b);
}

void kvoGraphics::SetFontSource(kvoFontSource* source)
{
    // Takes effect at the next BuildFontList; the present list stays as it is.
    g_fontSource = source;
}
