#include "drawing/model/kvoText.h"

#include "drawing/model/kvoTextDraw.h"
#include "platform/io/CFile.h"

#include <cstdint>

namespace {

void PutLE32(BYTE* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

uint32_t GetLE32(const BYTE* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

BOOL kvoText::Write(CFile* file, kvoFileHeader* header)
{
    if (!kvoGraphicObject::Write(file, header))
        return FALSE;
    try {
        BYTE present[4];
        PutLE32(present, m_pTextDraw ? 1 : 0);
        file->Write(present, 4);
        if (m_pTextDraw && !m_pTextDraw->Write(file, header))
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoText::Read(CFile* file, kvoFileHeader* header)
{
    // The rectangle's read rebuilds the frame outline, the eight frame
    // handles and the centre handle from the stored corners.
    if (!kvoRect::Read(file, header))
        return FALSE;
    delete m_pTextDraw;
    m_pTextDraw = nullptr;
    try {
        BYTE buf[4];
        if (file->Read(buf, 4) != 4)
            return FALSE;
        if (GetLE32(buf) != 0) {
            // The painter's kind word; the painter is always a text painter.
            if (file->Read(buf, 4) != 4)
                return FALSE;
            m_pTextDraw = new kvoTextDraw;
            // A painter cut short leaves the records after it out of step:
            // the object fails with it.
            if (!m_pTextDraw->Read(file, header))
                return FALSE;
            m_text = m_pTextDraw->GetText();
        }
    } catch (CException&) {
        return FALSE;
    }
    m_pointTypes.assign(8, 2);
    m_pointTypes[0] = 1;
    return TRUE;
}
