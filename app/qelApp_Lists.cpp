// The font lists of the text and banner bars, and the texture and pattern
// lists of the fill painters, read from the common data folder.
#include "app/qelApp.h"

#include "controls/CFontCombo.h"
#include "drawing/model/kvoGraphics.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoPrinterServices.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/kvoTextureDraw.h"
#include "propbars/qelBannerToolBar.h"
#include "propbars/qelLineTextToolBar.h"
#include "propbars/qelTextToolBar.h"

namespace {

const char* const kTextureFolder = "テクスチャ";
const char* const kPatternFolder = "パターン";

// The banner bar offers TrueType faces of the screen only, and no
// running-script faces, which its shapes cannot draw.
BOOL IsBannerFont(const FontRecord& f)
{
    return (f.fontType & TRUETYPE_FONTTYPE) && f.source == 0 &&
           CString(f.logfont.lfFaceName).Find("連綿"_sj.GetString()) < 0;
}

} // namespace

void qelApp::RebuildFontList()
{
    m_fontList.RemoveAll(TRUE);
    for (int i = 0; i < kvoGraphics::FontList.GetCount(); ++i) {
        const FontRecord* f = kvoGraphics::FontList.GetAt(i);
        if (f && !(f->fontType & RASTER_FONTTYPE))
            m_fontList.Add(new FontRecord(*f));
    }
}

void qelApp::BuildBannerFontList()
{
    m_bannerFontList.RemoveAll(TRUE);
    for (int i = 0; i < kvoGraphics::FontList.GetCount(); ++i) {
        const FontRecord* f = kvoGraphics::FontList.GetAt(i);
        if (f && IsBannerFont(*f))
            m_bannerFontList.Add(new FontRecord(*f));
    }
}

BOOL qelApp::RefreshFontsForPrinter()
{
    CString device;
    if (!GetPrinterServices()->GetDefaultPrinter(&device))
        device.Empty();
    if (device == m_strPrinterDevice)
        return FALSE;
    qelDialogBar* shown = GetPropertyBarServices()->GetCurrentBar();
    if (dynamic_cast<qelTextToolBar*>(shown) || dynamic_cast<qelBannerToolBar*>(shown) ||
        dynamic_cast<qelLineTextToolBar*>(shown))
        return FALSE;
    // Printers here bring no fonts of their own: the lists come out as the
    // screen's. They are rebuilt all the same, which also takes in a font
    // installed since the start.
    kvoGraphics::BuildFontList();
    RebuildFontList();
    RebuildApplicationFontList();
    m_strPrinterDevice = device;
    return TRUE;
}

void qelApp::LoadTextureList()
{
    // A missing list is an empty one: the painters then draw nothing.
    LoadIndexFile(m_strCommonDataFolder + CStringFromUtf8(kTextureFolder), &m_textureList, "TINDEX.DAT");
    kvoTextureDraw::SetTextureList(&m_textureList);
    m_textureList.Sort();
}

void qelApp::LoadPatternList()
{
    LoadIndexFile(m_strCommonDataFolder + CStringFromUtf8(kPatternFolder), &m_patternList, "PINDEX.DAT");
    kvoPatternDraw::SetPatternList(&m_patternList);
    m_patternList.Sort();
}
