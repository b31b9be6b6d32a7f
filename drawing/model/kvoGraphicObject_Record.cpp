#include "drawing/model/kvoGraphicObject.h"

#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoReadTrace.h"
#include "platform/io/CArchive.h"
#include "platform/io/CFile.h"

#include <cstdint>
#include <cstring>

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

void PutDouble(BYTE* p, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = BYTE(bits >> (8 * i));
}

double GetDouble(const BYTE* p)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

} // namespace

BOOL kvoGraphicObject::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        BYTE head[8];
        PutLE32(head, m_dwKind);
        PutLE32(head + 4, m_dwFlags);
        file->Write(head, 8);
        if (!m_points.Write(file, header) || !m_lineDraw.Write(file, header))
            return FALSE;
        file->Flush();
        if (m_pFillDraw) {
            // A painter that cannot write its record would leave the
            // following fields out of step: the object fails with it.
            if (!m_pFillDraw->Write(file, header))
                return FALSE;
        } else {
            BYTE none[4] = {0, 0, 0, 0};
            file->Write(none, 4);
        }
        file->Flush();
        BYTE angle[8];
        PutDouble(angle, m_dRotation);
        file->Write(angle, 8);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoGraphicObject::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        kvoReadTrace trace(this, file, "flags");
        BYTE buf[8];
        if (file->Read(buf, 4) != 4)
            return FALSE;
        SetFlags(GetLE32(buf));
        m_points.RemoveAll();
        trace.Field("points");
        const BOOL pointsRead = m_points.Read(file, header);
        m_pointTypes.assign(size_t(m_points.GetCount()), 2);
        if (!m_pointTypes.empty())
            m_pointTypes[0] = 1;
        if (!pointsRead)
            return FALSE;
        trace.Field("line style");
        if (!m_lineDraw.Read(file, header))
            return FALSE;
        trace.Field("fill kind");
        if (file->Read(buf, 4) != 4)
            return FALSE;
        const DWORD fillKind = GetLE32(buf);
        SetFillDraw(nullptr);
        if (fillKind != 0) {
            // An unknown painter kind has a body of unknown length: reading
            // on would take its bytes for the angle and the records after it.
            kvoFillDraw* fill = kvoLibrary::CreateFillDraw(fillKind);
            if (!fill)
                return FALSE;
            SetFillDraw(fill);
            trace.Field("fill");
            if (!fill->Read(file, header))
                return FALSE;
        }
        trace.Field("rotation");
        if (file->Read(buf, 8) != 8)
            return FALSE;
        m_dRotation = GetDouble(buf);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

void kvoGraphicObject::Serialize(CArchive& ar, kvoDocument* doc)
{
    kvoFileHeader* header = GetDocumentFileHeader(doc);
    // A record that fails stops the document there: read on, the next
    // record would start inside this one; written on, the file would be
    // saved short and look sound.
    ar.Flush();
    if (ar.IsLoading()) {
        if (!Read(ar.GetFile(), header))
            throw CArchiveException(CArchiveException::badSchema);
        ar.Flush();
    } else {
        if (!Write(ar.GetFile(), header))
            throw CArchiveException(CArchiveException::genericException);
    }
}
