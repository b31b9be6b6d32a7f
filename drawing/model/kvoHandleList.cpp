/*
 * Holds an object's handles in one of two forms, light pending records or real kvoHandle objects,
 * never both at once. Defer appends records, and moves, flag changes and queries work on them
 * directly while they last. A call that needs an actual handle goes through Build, which turns all
 * the records into handles in order; after that the same methods pass their work to the handles.
 * Each pending branch must therefore leave the state that its handle branch would.
 */
#include "drawing/model/kvoHandleList.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoHandle.h"

#include <cstdint>
#include <utility>

namespace {

// The flags of a handle just made; Create sets them the same whatever the
// position, viewport or kind.
DWORD FreshHandleFlags()
{
    static const DWORD flags = [] {
        kvoHandle h;
        const POINT p{0, 0};
        h.Create(&p, nullptr, nullptr, 0);
        return h.GetFlags();
    }();
    return flags;
}

POINT Plus(const POINT& p, LONG dx, LONG dy)
{
    return POINT{SaturateToInt(int64_t(p.x) + dx), SaturateToInt(int64_t(p.y) + dy)};
}

} // namespace

kvoHandleList::~kvoHandleList() = default;

int kvoHandleList::GetCount() const
{
    return m_pending.empty() ? m_items.GetCount() : int(m_pending.size());
}

BOOL kvoHandleList::DeleteAll()
{
    m_pending.clear();
    return m_items.DeleteAll();
}

void kvoHandleList::Defer(const POINT* points, int n, kvoViewport* owner, kvoGraphicObject* parent, DWORD handleBits)
{
    if (!points || n < 1)
        return;
    // The records share one viewport, parent and set of kind bits, so points with any of these
    // different cannot join them: what is pending is built and the new handles are made at once.
    const bool sameMaker = owner == m_pOwner && parent == m_pParent && handleBits == m_handleBits;
    if (m_items.GetCount() > 0 || (!m_pending.empty() && !sameMaker)) {
        Build();
        for (int i = 0; i < n; ++i) {
            auto* h = new kvoHandle;
            h->Create(&points[i], owner, parent, handleBits);
            m_items.Add(h);
        }
        return;
    }
    m_pOwner = owner;
    m_pParent = parent;
    m_handleBits = handleBits;
    m_pending.reserve(m_pending.size() + size_t(n));
    for (int i = 0; i < n; ++i)
        m_pending.push_back(Pending{points[i], points[i], points[i], 0, 0, false});
}

void kvoHandleList::MoveHandleTo(int i, const POINT* p)
{
    if (i < 0 || i >= GetCount() || !p)
        return;
    if (m_pending.empty()) {
        if (kvoHandle* h = m_items.GetAt(i))
            h->MoveTo(p, 1);
        return;
    }
    // MoveTo moves the centre by the difference (the square follows), then
    // sets the centre to the target itself.
    Pending& e = m_pending[size_t(i)];
    const LONG dx = SaturateToInt(int64_t(p->x) - e.position.x);
    const LONG dy = SaturateToInt(int64_t(p->y) - e.position.y);
    // Normally this is the target itself. It differs when the step saturates: from x = -2000000000
    // to 2000000000 dx stops at 2147483647, which puts the square at 147483647 while the centre
    // still reaches the target.
    e.square = Plus(e.position, dx, dy);
    e.position = *p;
    e.moved = true;
}

void kvoHandleList::MoveAllBy(const SIZE* size)
{
    if (!size)
        return;
    if (m_pending.empty()) {
        for (kvoHandle* h : m_items)
            if (h)
                h->MoveBy(size);
        return;
    }
    for (Pending& e : m_pending) {
        e.position = Plus(e.position, size->cx, size->cy);
        e.square = e.position;
        e.moved = true;
    }
}

void kvoHandleList::SetFlagBitsAt(int i, DWORD bits, bool on)
{
    if (i < 0 || i >= GetCount())
        return;
    if (m_pending.empty()) {
        if (kvoHandle* h = m_items.GetAt(i))
            h->SetFlags(on ? h->GetFlags() | bits : h->GetFlags() & ~bits);
        return;
    }
    Pending& e = m_pending[size_t(i)];
    // A bit stands in at most one of the two masks, so the last call wins: set and then cleared,
    // it ends up cleared.
    if (on) {
        e.setBits |= bits;
        e.clearBits &= ~bits;
    } else {
        e.clearBits |= bits;
        e.setBits &= ~bits;
    }
}

void kvoHandleList::SetFlagBits(DWORD bits, bool on)
{
    for (int i = 0; i < GetCount(); ++i)
        SetFlagBitsAt(i, bits, on);
}

void kvoHandleList::SetParentAt(int i, kvoGraphicObject* parent)
{
    if (i < 0 || i >= GetCount())
        return;
    // The records already carry this parent, so the list can stay deferred. A different parent for
    // one handle has no place in a record, so GetAt builds the whole list first.
    if (!m_pending.empty() && parent == m_pParent)
        return;
    if (kvoHandle* h = GetAt(i))
        h->SetParent(parent);
}

DWORD kvoHandleList::GetFlagsAt(int i) const
{
    if (i < 0 || i >= GetCount())
        return 0;
    if (m_pending.empty()) {
        const kvoHandle* h = m_items.GetAt(i);
        return h ? h->GetFlags() : 0;
    }
    const Pending& e = m_pending[size_t(i)];
    // The same formula as in Build: if the fresh flags were 0x5, clearing 0x1 and setting 0x8
    // would give 0xC.
    return (FreshHandleFlags() & ~e.clearBits) | e.setBits;
}

POINT kvoHandleList::GetPositionAt(int i) const
{
    if (i < 0 || i >= GetCount())
        return POINT{0, 0};
    if (m_pending.empty()) {
        const kvoHandle* h = m_items.GetAt(i);
        return h ? h->GetPosition() : POINT{0, 0};
    }
    return m_pending[size_t(i)].position;
}

void kvoHandleList::CopyFrom(const kvoHandleList& src, kvoGraphicObject* parent)
{
    // Copying a list onto itself would lose everything at the DeleteAll below.
    if (&src == this)
        return;
    DeleteAll();
    if (!src.m_pending.empty()) {
        m_pOwner = src.m_pOwner;
        m_pParent = parent;
        m_handleBits = src.m_handleBits;
        m_pending = src.m_pending;
        // A clone works its square out again where it stands.
        for (Pending& e : m_pending) {
            e.square = e.position;
            e.moved = true;
        }
        return;
    }
    for (kvoHandle* h : src.m_items) {
        // A null slot is copied as null, so indices match those in src.
        auto* copy = h ? static_cast<kvoHandle*>(h->Clone()) : nullptr;
        if (copy)
            copy->SetParent(parent);
        m_items.Add(copy);
    }
}

void kvoHandleList::Build() const
{
    if (m_pending.empty())
        return;
    std::vector<Pending> todo;
    // Emptied before any handle is made, so a call that comes back into the list during Create
    // finds nothing pending and does not build again.
    todo.swap(m_pending);
    for (const Pending& e : todo) {
        auto* h = new kvoHandle;
        h->Create(&e.made, m_pOwner, m_pParent, m_handleBits);
        if (e.moved)
            h->Place(e.square, e.position);
        if (e.setBits || e.clearBits)
            h->SetFlags((h->GetFlags() & ~e.clearBits) | e.setBits);
        m_items.Add(h);
    }
}

kvoHandle* kvoHandleList::GetAt(int i) const
{
    Build();
    return m_items.GetAt(i);
}

// Building first keeps the index meaningful and stops records and handles from existing side by
// side; the other methods that change the list below depend on the same step.
void kvoHandleList::SetAt(int i, kvoHandle* h)
{
    Build();
    m_items.SetAt(i, h);
}

void kvoHandleList::Add(kvoHandle* h)
{
    Build();
    m_items.Add(h);
}

void kvoHandleList::InsertAt(int i, kvoHandle* h)
{
    Build();
    m_items.InsertAt(i, h);
}

void kvoHandleList::RemoveAt(int i)
{
    Build();
    m_items.RemoveAt(i);
}

int kvoHandleList::Find(const kvoHandle* h) const
{
    Build();
    return m_items.Find(h);
}

std::vector<kvoHandle*>::const_iterator kvoHandleList::begin() const
{
    Build();
    return m_items.begin();
}

// Whichever of begin and end runs first does the building; the other finds nothing pending, so
// both iterators belong to the same finished vector.
std::vector<kvoHandle*>::const_iterator kvoHandleList::end() const
{
    Build();
    return m_items.end();
}
