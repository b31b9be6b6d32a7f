/*
 * Turns a Qt font into a GDI font, replacing whatever the caller's CFont held before.
 */
#include "controls/ControlPaint.h"

#include "platform/text/CString.h"

#include <QFontInfo>

#include <cstring>

void MakeFontOf(const QFont& font, CFont* out)
{
    LOGFONTA lf{};
    // A negative height asks for the character height without internal leading.
    lf.lfHeight = -QFontInfo(font).pixelSize();
    lf.lfWeight = font.bold() ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    const CString face = FromQString(font.family());
    std::strncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    out->DeleteObject();
    out->CreateFontIndirect(&lf);
}
