// The font lists of the text and banner bars, and the texture and pattern
// lists of the fill painters, read from the common data folder.
#include "app/qelApp.h"

#include "drawing/model/kvoGraphics.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoTextureDraw.h"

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
