/*
 * Supplies the numeric codes, plain records and handle aliases that the wrapper classes and the
 * drawing calls exchange; it contains no functions. Codes from the style, alignment and format
 * groups are combined into one word and taken apart with masks, while the other groups are plain
 * numbers to compare for equality. The LOG records describe an object to be created and are filled
 * again when its description is read back. Every record gives its members defaults, so a freshly
 * declared one holds defined values.
 */
#pragma once

// The constants and records of the drawing interface the program is written
// against. Values are the platform's own, because records in documents store
// some of them (pen styles, brush styles, hatch kinds, raster operations).

#include "platform/base/Types.h"

// Mapping modes.
constexpr int MM_TEXT = 1;
// One logical unit is 0.1 mm here and 0.01 mm in MM_HIMETRIC, and in both y grows upwards, unlike
// MM_TEXT.
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_ANISOTROPIC = 8;

// Pen styles and their geometric flags.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
// The styles are numbers, not bits: 5 shares bits with PS_DASH (1) and PS_DASHDOTDOT (4), so mask
// first and then compare, as PenData::IsNull does.
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_USERSTYLE = 7;
// A style word packs four fields: style in bits 0-3, cap in 8-11, join in 12-15, type in 16-19. A
// geometric, mitred, flat-capped dashed pen is 0x00012201; this mask leaves 1, PS_TYPE_MASK leaves
// 0x00010000.
constexpr int PS_STYLE_MASK = 0x0000000F;
// Zero, like PS_JOIN_ROUND and PS_COSMETIC, so it can only be recognised by masking the field and
// comparing, never by testing a bit.
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;
constexpr int PS_TYPE_MASK = 0x000F0000;

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
// Same value as BS_NULL, so a switch cannot have a case for both.
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Binary raster operations (SetROP2).
constexpr int R2_BLACK = 1;
// Each code less one is a four-bit truth table, indexed by pen bit times 2 plus destination bit.
// R2_XORPEN is 7, giving 0110: the result is 1 just where the two differ.
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Ternary raster operations (BitBlt, StretchBlt, PatBlt): the high word is
// the truth table over pattern, source and destination.
constexpr DWORD SRCCOPY = 0x00CC0020;
// With pattern as 0xF0, source as 0xCC and destination as 0xAA, the operation applied to those
// bytes gives bits 16-23. Source OR destination is 0xCC | 0xAA = 0xEE.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
// The table 0xF0 has equal entries for source 0 and 1, so no source is needed; PATPAINT (0xFB)
// does depend on one.
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Stretch modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Region combination modes and results.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
// Zero, so a region result tests as false only on failure; an empty region is NULLREGION, which is
// non-zero.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Text alignment (SetTextAlign).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Contains the TA_RIGHT bit, so mask with 6 and compare. TA_BASELINE (24) contains TA_BOTTOM (8)
// in the same way.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
// Takes effect only together with DT_SINGLELINE, as does DT_BOTTOM.
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;

// GetDeviceCaps indexes.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int SCALINGFACTORX = 114;
constexpr int SCALINGFACTORY = 115;
// TECHNOLOGY values.
constexpr int DT_PLOTTER = 0;
// Shares its prefix and value with DrawText's DT_CENTER; the two sets must not be mixed.
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
// RASTERCAPS bits.
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_STRETCHBLT = 0x0800;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
// The indexes have gaps (9 to 12, 14 and 16 are unnamed here), so a loop or table over them must
// allow for holes.
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;
constexpr int DEFAULT_GUI_FONT = 17;

// GetCurrentObject kinds.
constexpr UINT OBJ_PEN = 1;
// No kind is 0, which leaves 0 free for GetObjectType to report an empty wrapper.
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_PAL = 5;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

// Font weights, character sets, qualities and pitches.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
// Counts the terminating null, so a face name has at most 31 bytes.
constexpr int LF_FACESIZE = 32;

// Point types of GetPath.
constexpr BYTE PT_CLOSEFIGURE = 0x01;
constexpr BYTE PT_LINETO = 0x02;
constexpr BYTE PT_BEZIERTO = 0x04;
// Equals PT_LINETO | PT_BEZIERTO, so strip PT_CLOSEFIGURE and compare whole values. 0x03 is a line
// that closes its figure.
constexpr BYTE PT_MOVETO = 0x06;

// Arc drawing direction.
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    // Only x carries the pen width; y is unused.
    POINT lopnWidth{};
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    // Meaning depends on lbStyle: an HS_ value for a hatched brush, a handle for a pattern one,
    // hence the pointer-sized type.
    intptr_t lbHatch = 0;
};

struct LOGFONTA {
    // Negative asks for a character height, positive for a cell height that includes internal
    // leading, and 0 for a default size.
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    // In tenths of a degree, counterclockwise: 900 makes text run upwards.
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTA;

struct TEXTMETRICA {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmCharSet = 0;
};
using TEXTMETRIC = TEXTMETRICA;

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    // Rows are padded to 16-bit words: 17 monochrome pixels take 4 bytes, not 3.
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// Blue comes first, while PALETTEENTRY starts with red, so copying bytes between them would swap
// the two colours.
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

// Opaque handles: pointers to the shared data behind the wrapper objects.
// They do not own; the wrapper (or a device context that selects it) does.
struct GdiObjectData;
// Only declared here; converting an HPEN to an HGDIOBJ needs the definition in GdiObjects.h, where
// the inheritance is visible.
struct PenData;
struct BrushData;
struct FontData;
struct BitmapData;
struct PaletteData;
struct RegionData;
using HGDIOBJ = GdiObjectData*;
using HPEN = PenData*;
using HBRUSH = BrushData*;
using HFONT = FontData*;
using HBITMAP = BitmapData*;
using HPALETTE = PaletteData*;
using HRGN = RegionData*;
