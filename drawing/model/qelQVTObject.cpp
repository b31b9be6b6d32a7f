/*
 * Turns a floor-plan file into a metafile picture held as a child of a group, and keeps the
 * drawing scale and the picture's width in step. Loading runs from LoadFile through LoadMetafile
 * to LoadMetafileBytes, which checks the header, builds the picture and stores the plan size in
 * 0.1 mm; LoadFile then adds the child and records its index. SetScale sizes the picture from the
 * scale, while UpdateScale, run by each Recalc, goes the other way. Both storage paths share
 * ReadTail and WriteTail, which follow the group's own record. The services at the end reach a
 * plan through AsFloorPlan.
 */
#include "drawing/model/qelQVTObject.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoRecordWords.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/ImageIO.h"
#include "platform/io/CArchive.h"
#include "platform/io/CFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr DWORD kObjectFlags = 0x311;
constexpr DWORD kPictureKind = 0x103;
constexpr BYTE kMagic[4] = {'q', 'v', 't', 0};
// Scale, plan width, plan height and picture index.
constexpr ULONGLONG kTailBytes = 8 + 4 + 4 + 4;

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order. p must have eight readable bytes.
double LittleDouble(const BYTE* p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The inverse of LittleDouble: the lowest byte goes out first, whatever the host's order.
void WriteDouble(CFile* file, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    BYTE b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = BYTE(bits >> (8 * i));
    file->Write(b, 8);
}

// A plan of this many 0.1 mm or less has no size to scale by.
BOOL UsablePlanSide(double mm)
{
    // NaN and infinity are refused too, and the upper bound lets the side be truncated to an int
    // later. A side of 0.05 mm is 0.5 tenths and fails; 0.1 mm is the smallest meant to pass.
    const double tenths = mm * 10.0;
    return std::isfinite(tenths) && tenths >= 1.0 && tenths < 2147483647.0;
}

BOOL UsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0;
}

} // namespace

// The kind bit is tested before the cast, so an object without it is turned away cheaply, and a
// null object gives null.
qelQVTObject* AsFloorPlan(kvoGraphicObject* object)
{
    return object && (object->GetKind() & KVO_KIND_FLOOR_PLAN_BIT) ? dynamic_cast<qelQVTObject*>(object) : nullptr;
}

// --- construction ----------------------------------------------------------------

qelQVTObject::qelQVTObject(const char* path, kvoViewport* owner, kvoImagePool* pool, DWORD flags)
{
    m_dwKind = KVO_KIND_FLOOR_PLAN;
    // The result is dropped here, so a failed load shows only as a plan without a picture.
    // CreateFromFile calls LoadFile itself to learn the outcome.
    LoadFile(path, owner, pool, flags);
}

// The picture index is taken over as it stands, so it names the right child only while the
// children are copied in the same order.
qelQVTObject::qelQVTObject(const qelQVTObject& other)
    : kvoGroup(other, CopyChildrenOnly{}), m_nPlanWidth(other.m_nPlanWidth), m_nPlanHeight(other.m_nPlanHeight),
      m_dScale(other.m_dScale), m_nPictureIndex(other.m_nPictureIndex)
{
    m_dwKind = KVO_KIND_FLOOR_PLAN;
    qelQVTObject::Recalc();
    kvoGroup::SetDefaults();
    // A copy reports the scale of its source, not one worked out again.
    m_dScale = other.m_dScale;
}

qelQVTObject::~qelQVTObject() = default;

kvoGraphicObject* qelQVTObject::Clone()
{
    return new qelQVTObject(*this);
}

qelQVTObject* qelQVTObject::CreateFromFile(const char* path, kvoViewport* owner, kvoImagePool* pool, int denominator)
{
    // Built without a path, so the constructor loads nothing. The load below reports failure, and
    // the unique_ptr then deletes the half-made plan.
    auto plan = std::make_unique<qelQVTObject>(nullptr, nullptr, nullptr, kObjectFlags);
    if (!plan->LoadFile(path, owner, pool, kObjectFlags))
        return nullptr;
    // A denominator of 50 gives 0.02; zero or a negative one counts as 100. The caller owns the
    // returned plan.
    plan->SetScale(1.0 / double(denominator > 0 ? denominator : 100));
    return plan.release();
}

// --- loading a file ------------------------------------------------------------------

BOOL qelQVTObject::LoadFile(const char* path, kvoViewport* owner, kvoImagePool* pool, DWORD flags)
{
    SetFlags(flags);
    m_pViewport = owner;
    const RECT start{0, 0, 100, 100};
    if (!SetRect(&start, owner, kObjectFlags))
        return FALSE;
    if (!path || !pool)
        return FALSE;
    kvoImage* picture = LoadMetafile(path, pool);
    if (!picture)
        return FALSE;
    picture->GetLineDraw()->SetStyle(PS_NULL);
    AddChild(picture);
    // The index is that of the child just added, so after a second load the newer picture is the
    // plan picture.
    m_nPictureIndex = GetChildCount() - 1;
    m_pViewport = owner;
    m_dwKind = KVO_KIND_FLOOR_PLAN;
    return TRUE;
}

BOOL qelQVTObject::ReadFileHeader(const BYTE* data, size_t size, FileHeader* out)
{
    // A file of exactly 24 bytes is refused, since no metafile follows the header. Bytes 4 to 7
    // are not examined, and out may be null when only the check is wanted.
    if (!data || size <= kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return FALSE;
    if (out) {
        out->widthMM = LittleDouble(data + 8);
        out->heightMM = LittleDouble(data + 16);
    }
    return TRUE;
}

kvoImage* qelQVTObject::LoadMetafile(const char* path, kvoImagePool* pool)
{
    std::vector<BYTE> bytes;
    if (!path || !ImageIO::ReadWholeFile(path, bytes))
        return nullptr;
    return LoadMetafileBytes(bytes.data(), bytes.size(), pool);
}

kvoImage* qelQVTObject::LoadMetafileBytes(const BYTE* data, size_t size, kvoImagePool* pool)
{
    FileHeader header;
    if (!ReadFileHeader(data, size, &header))
        return nullptr;
    // A plan without a size could never be scaled, and a picture the
    // player cannot read would show nothing: both are no plan.
    if (!UsablePlanSide(header.widthMM) || !UsablePlanSide(header.heightMM))
        return nullptr;
    auto metafile = std::make_unique<CMetafileImage>();
    if (!metafile->CreateFromBytes(data + kHeaderSize, size - kHeaderSize))
        return nullptr;
    // The new object stays owned here until the very end, so each early return deletes it; on
    // success the caller takes it over.
    std::unique_ptr<kvoGraphicObject> made(kvoObjectFactory::GetInstance()->CreateObjectOfKind(kPictureKind));
    auto* picture = dynamic_cast<kvoImage*>(made.get());
    if (!picture)
        return nullptr;
    if (!picture->GetOwnerViewport())
        picture->SetOwnerViewport(m_pViewport);
    if (!picture->SetImage(pool, metafile.release(), TRUE))
        return nullptr;
    // Millimetres become 0.1 mm units: a plan 10000 mm wide is stored as 100000, and at scale 0.01
    // its picture is 1000 units wide.
    const double w = header.widthMM * 10.0, h = header.heightMM * 10.0;
    m_nPlanWidth = TruncToInt(w);
    m_nPlanHeight = TruncToInt(h);
    const RECT r{0, 0, TruncToInt(w * m_dScale), TruncToInt(h * m_dScale)};
    // The line settings are saved before SetRect and put back after it, so the resize cannot leave
    // them changed.
    const kvoLineDraw line(*picture->GetLineDraw());
    picture->SetRect(&r, picture->GetOwnerViewport(), kObjectFlags);
    picture->GetLineDraw()->CopyFrom(line);
    made.release();
    return picture;
}

// --- scale -----------------------------------------------------------------------------

void qelQVTObject::SetScale(double scale)
{
    m_dScale = scale;
    // A fresh plan's picture is its first child; a grouped one's is named.
    kvoGraphicObject* picture = GetPicture() ? GetPicture() : GetChild(0);
    if (auto* rect = dynamic_cast<kvoRect*>(picture)) {
        const RECT r{0, 0, TruncToInt(m_nPlanWidth * scale), TruncToInt(m_nPlanHeight * scale)};
        const kvoLineDraw line(*rect->GetLineDraw());
        rect->SetRect(&r, rect->GetOwnerViewport(), kObjectFlags);
        rect->GetLineDraw()->CopyFrom(line);
    }
    // This reaches UpdateScale, which must not round the scale just set. For a plan width of
    // 100000 at 1/75 the picture is 1333 wide, within one unit of 1333.33, so 1/75 stays.
    Recalc();
}

void qelQVTObject::UpdateScale()
{
    kvoGraphicObject* picture = GetPicture();
    if (!picture || m_nPlanWidth <= 0)
        return;
    RECT r;
    picture->GetBoundRect(&r);
    // Subtracting as doubles keeps extreme coordinates from overflowing an int.
    const double w = double(r.right) - double(r.left);
    if (w <= 0.0)
        return;
    // A picture drawn at the scale held (a scale set, not a resize) keeps
    // it: what is stored is what is drawn, 1/75 included.
    if (m_dScale > 0.0 && std::abs(w - m_nPlanWidth * m_dScale) <= 1.0)
        return;
    // N = 1 / (w / plan width), taken as the plain quotient so that a
    // picture of exactly 1/75 of the plan gives 75 and not 74.999...
    const double inverse = double(m_nPlanWidth) / w;
    // Leaves room for the conversion to int and for rounding up by as much as 5 below.
    if (inverse >= 2147483600.0)
        return;
    int n = int(inverse);
    // Rounds the truncated N to a multiple of 10, with 5 going up. For a plan width of 100000, a
    // picture 1200 wide gives 83, then 80; one 1050 wide gives 95, then 100.
    const int rest = n - 10 * (n / 10);
    n = rest >= 5 ? n + 10 - rest : n - rest;
    // A picture wider than a fifth of the plan has no such N.
    if (n <= 0)
        return;
    m_dScale = 1.0 / double(n);
}

void qelQVTObject::Recalc()
{
    RecalcBounds();
    UpdateScale();
}

void qelQVTObject::RemoveAllChildren()
{
    kvoGroup::RemoveAllChildren();
    m_nPictureIndex = -1;
}

void qelQVTObject::CheckPictureIndex()
{
    if (m_nPictureIndex < 0 || m_nPictureIndex >= GetChildCount())
        m_nPictureIndex = -1;
}

// --- resizing by a frame handle ----------------------------------------------------------

void qelQVTObject::Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc)
{
    FrameDragRule rule;
    // A plan keeps its proportions unless Shift frees it, whatever the
    // rectangle's own preference says.
    rule.keepRatio = !(keyFlags & 0x4);
    // The turn that cancels the rotation, in whole degrees: 30.5 gives 329.
    rule.undoTurn = TruncToInt(360.0 - m_dRotation);
    rule.applyStill = true;
    TrackFrameHandle(prev, cur, keyFlags, handle, dc, rule);
}

// --- records -----------------------------------------------------------------------------

BOOL qelQVTObject::ReadTail(CFile* file, BOOL withIndex)
{
    // The tail is 20 bytes with the index and 16 without. Checking first means a short record
    // changes no field.
    const ULONGLONG need = withIndex ? kTailBytes : kTailBytes - 4;
    if (BytesLeft(file) < need)
        return FALSE;
    BYTE d[8];
    if (file->Read(d, 8) != 8)
        return FALSE;
    const double scale = LittleDouble(d);
    m_nPlanWidth = ReadInt32(file);
    m_nPlanHeight = ReadInt32(file);
    if (withIndex)
        m_nPictureIndex = ReadInt32(file);
    m_dScale = scale;
    // A scale no drawing can have is taken again from the picture.
    if (!UsableScale(m_dScale)) {
        // The default goes in first, so the scale is usable even when UpdateScale finds nothing to
        // work from.
        m_dScale = kNewScale;
        UpdateScale();
    }
    return TRUE;
}

// The order and widths must match ReadTail. The index is a parameter because Serialize passes a
// renumbered one.
void qelQVTObject::WriteTail(CFile* file, int pictureIndex, BOOL withIndex)
{
    WriteDouble(file, m_dScale);
    WriteInt32(file, m_nPlanWidth);
    WriteInt32(file, m_nPlanHeight);
    if (withIndex)
        WriteInt32(file, pictureIndex);
}

// Unlike Serialize, this record holds the picture index whatever the document version, and damage
// in the tail comes back as FALSE instead of an exception.
BOOL qelQVTObject::Read(CFile* file, kvoFileHeader* header)
{
    if (!file || !kvoGroup::Read(file, header))
        return FALSE;
    try {
        if (!ReadTail(file, TRUE))
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    CheckPictureIndex();
    return TRUE;
}

BOOL qelQVTObject::Write(CFile* file, kvoFileHeader* header)
{
    if (!file || !kvoGroup::Write(file, header))
        return FALSE;
    try {
        WriteTail(file, m_nPictureIndex, TRUE);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

void qelQVTObject::Serialize(CArchive& ar, kvoDocument* doc)
{
    kvoGroup::Serialize(ar, doc);
    // The tail bypasses the archive and uses the file directly, so the archive's buffer must be
    // settled first or the two would disagree on the position.
    ar.Flush();
    CFile* file = ar.GetFile();
    const BOOL withIndex = HeaderVersion(GetDocumentFileHeader(doc)) >= KVO_VERSION_PLAN_PICTURE_INDEX;
    if (ar.IsStoring()) {
        // Only live children are stored, so the picture is named by its
        // place among them; a picture that is not stored is none.
        int live = 0, index = -1;
        for (int i = 0; i < GetChildCount(); ++i) {
            kvoGraphicObject* child = GetChild(i);
            if (!child || !(child->GetFlags() & KVO_LIVE))
                continue;
            // With children live, not live, live and the picture at 2, the stored index is 1.
            if (i == m_nPictureIndex)
                index = live;
            ++live;
        }
        WriteTail(file, index, withIndex);
        return;
    }
    if (!ReadTail(file, withIndex))
        ThrowDamaged(file);
    // Without a stored index the picture is found by kind; when several children match, the last
    // one wins.
    if (!withIndex)
        for (int i = 0; i < GetChildCount(); ++i)
            if (GetChild(i)->GetKind() == kPictureKind)
                m_nPictureIndex = i;
    CheckPictureIndex();
}

// --- the palette services' floor-plan half -------------------------------------------------

kvoGraphicObject* qelFloorPlanServices::CreateFloorPlanObject(kvoViewport* owner, kvoImagePool* pool, DWORD flags)
{
    return new qelQVTObject(nullptr, owner, pool, flags);
}

void qelFloorPlanServices::UpdateFloorPlanScale(kvoGraphicObject* floorPlan)
{
    if (qelQVTObject* plan = AsFloorPlan(floorPlan))
        plan->UpdateScale();
}

BOOL qelFloorPlanServices::GetFloorPlanSize(kvoGraphicObject* floorPlan, int* width, int* height)
{
    qelQVTObject* plan = AsFloorPlan(floorPlan);
    *width = plan ? plan->GetPlanWidth() : 0;
    *height = plan ? plan->GetPlanHeight() : 0;
    // Both sizes are written in either case, as 0 for anything but a plan.
    return plan != nullptr;
}

kvoGraphicObject* qelFloorPlanServices::GetFloorPlanCurrentFloor(kvoGraphicObject* floorPlan)
{
    qelQVTObject* plan = AsFloorPlan(floorPlan);
    return plan ? plan->GetPicture() : nullptr;
}

CString qelFloorPlanServices::GetFloorPlanCategory(kvoGraphicObject* floorPlan)
{
    qelQVTObject* plan = AsFloorPlan(floorPlan);
    auto* picture = plan ? dynamic_cast<kvoImage*>(plan->GetPicture()) : nullptr;
    if (!picture)
        return CString();
    const std::string path = picture->GetFilePath().GetString();
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return CString();
    // For "/plans/condo/a.qvt" this yields "condo". With no earlier slash the name starts at 0, so
    // "condo/a.qvt" gives the same; "/a.qvt" has already returned empty.
    const size_t before = path.find_last_of('/', slash - 1);
    const size_t from = before == std::string::npos ? 0 : before + 1;
    return CString(path.substr(from, slash - from).c_str());
}
