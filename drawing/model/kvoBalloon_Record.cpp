/*
 * Writes a balloon as its own base record, then the records of its body and its text, then three
 * points: the tip and the two base handles' centres. Read takes them back in that same order, as
 * each part begins where the one before it ended, and rebuilds the vertex handles from the points.
 * A CException while the records are read or written ends as FALSE.
 */
#include "drawing/model/kvoBalloon.h"

#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoRecordWords.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoText.h"

#include <memory>

namespace {

bool IsBodyKind(DWORD kind)
{
    return kind == KVO_KIND_RECT || kind == kvoRoundRect::KIND || kind == kvoEllipse::KIND;
}

// One part of the record: its kind word, which must be one the balloon
// accepts, then its own record. NULL for damage.
kvoGraphicObject* ReadPart(CFile* file, kvoFileHeader* header, bool (*accepts)(DWORD))
{
    const DWORD kind = DWORD(ReadInt32(file));
    if (!accepts(kind))
        return nullptr;
    // The unique_ptr owns the part until release, so a Read that fails or throws deletes it.
    std::unique_ptr<kvoGraphicObject> part(kvoObjectFactory::GetInstance()->CreateObjectOfKind(kind));
    if (!part || !part->Read(file, header))
        return nullptr;
    return part.release();
}

} // namespace

BOOL kvoBalloon::Write(CFile* file, kvoFileHeader* header)
{
    if (!file || !m_pBody || !m_pText)
        return FALSE;
    try {
        if (!kvoGraphicObject::Write(file, header) || !m_pBody->Write(file, header) || !m_pText->Write(file, header))
            return FALSE;
        kvoGeometryData tail;
        for (kvoHandle* h : {GetTipHandle(), GetBaseHandle1(), GetBaseHandle2()}) {
            // A missing handle is stored as (0, 0), which keeps the count at the three points Read
            // insists on.
            POINT c{0, 0};
            if (h)
                h->GetCenter(&c);
            tail.Add(&c);
        }
        return tail.Write(file, header);
    } catch (CException&) {
        return FALSE;
    }
}

BOOL kvoBalloon::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    // A failed part leaves the balloon without it, never pointing at what
    // was deleted.
    delete m_pBody;
    m_pBody = nullptr;
    delete m_pText;
    m_pText = nullptr;
    kvoGeometryData tail;
    try {
        // Read on after a damaged head, the rest would start inside it.
        if (!kvoGraphicObject::Read(file, header))
            return FALSE;
        m_pBody = ReadPart(file, header, &IsBodyKind);
        if (!m_pBody)
            return FALSE;
        // The cast rests on the lambda, which lets through no kind but KVO_KIND_TEXT.
        m_pText = static_cast<kvoText*>(ReadPart(file, header, [](DWORD kind) { return kind == KVO_KIND_TEXT; }));
        if (!m_pText)
            return FALSE;
        if (!tail.Read(file, header) || tail.GetCount() != 3)
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    m_vertexHandles.DeleteAll();
    kvoHandle* made[3];
    for (int i : {1, 2, 0}) {
        made[i] = new kvoHandle;
        made[i]->Create(&tail.GetAt(i), m_pViewport, this, KVO_VERTEX_HANDLE);
    }
    HideBodyHandles();
    // Added in record order whatever the order of creation, so index 0 is the tip and 1 and 2 are
    // the base points.
    for (kvoHandle* h : made)
        m_vertexHandles.Add(h);
    // The record has no positions for the frame handles, so new ones all start at the tip.
    if (m_frameHandles.GetCount() != 8) {
        m_frameHandles.DeleteAll();
        const POINT at[8] = {tail.GetAt(0), tail.GetAt(0), tail.GetAt(0), tail.GetAt(0),
                             tail.GetAt(0), tail.GetAt(0), tail.GetAt(0), tail.GetAt(0)};
        m_frameHandles.Defer(at, 8, m_pViewport, this, KVO_FRAME_HANDLE);
    }
    Recalc();
    return TRUE;
}
