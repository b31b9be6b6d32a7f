#pragma once

// The drawing resources every object, painter, tool and several dialogs
// share: the default GUI font, the sorted list of installed fonts, the list
// of line-end shapes and the measurement of multi-line texts. The data is
// program-wide; the program makes one kvoGraphics at start-up.

#include "platform/base/Geometry.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/gdi/GdiObjects.h"

#include <functional>
#include <memory>
#include <vector>

class CDC;
class kvoDrawLineEnd;

// Font types of the enumeration.
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Character sets beyond the ones every font call knows.
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

// One entry of a font list, copied whole by the application's lists.
struct FontRecord {
    LOGFONTA logfont;
    DWORD fontType = 0;
    DWORD source = 0; // 0 found on the screen, 1 on the default printer
};
static_assert(sizeof(FontRecord) == 68, "font records are 68 bytes");

// Where the fonts come from. The program lists the installed fonts; tests
// hand in their own.
class kvoFontSource {
public:
    using Report = std::function<void(const LOGFONTA& font, DWORD fontType)>;
    virtual ~kvoFontSource() = default;
    // Reports every face once per character set it offers, on the screen
    // (printerName NULL) or on that printer; FALSE when the enumeration fails.
    virtual BOOL EnumFonts(const char* printerName, const Report& report) = 0;
};

// The installed fonts, as Qt's font database knows them.
kvoFontSource* GetInstalledFontSource();

class kvoGraphics {
public:
    kvoGraphics() = default;
    virtual ~kvoGraphics() = default;

    // Default GUI font, line-end list, font list; once at start-up.
    void Initialize();
    // Rebuilds the font list from the screen's and the default printer's
    // fonts, one record per face name, sorted by face name.
    static void BuildFontList();
    // Width of the widest line and sum of the line heights of a text whose
    // lines end in "\r\n", in the DC's logical units; NULL font: the default
    // GUI font.
    static CSize GetTextExtent(CDC* dc, const char* text, CFont* font);
    static kvoDrawLineEnd* FindLineEnd(int id);
    static int GetLineEndCount();
    // Rank of a over rank of b in the character-set preference.
    static int CompareCharset(BYTE a, BYTE b);

    // NULL puts the installed fonts back.
    static void SetFontSource(kvoFontSource* source);

    static CFont DefaultGuiFont;
    static qelOwnedPtrArray<FontRecord> FontList;
    // One shape per record of the static line-end table, in table order.
    static qelOwnedPtrArray<kvoDrawLineEnd> LineEndList;
};
