#pragma once

// Turns the kind word of a stored record into a new, empty object of the
// right class. The kind word's class bits are tested in a fixed order and
// the first one set decides; a bit whose class has not registered a maker
// gives NULL rather than some other class, so that a reader never takes a
// record for something it is not.

#include "platform/base/Types.h"
#include "platform/base/qelOwnedPtrArray.h"

class kvoDocument;
class kvoGraphicObject;
class kvoText;
class kvoViewport;

// A new text with the default style (10 mm characters) that says what to do
// with it; flags 0x311.
kvoText* CreateDefaultText(const RECT* rect, kvoViewport* owner);

class kvoObjectFactory {
public:
    // Makes the object of one class bit from a rectangle, with the factory's
    // owner viewport.
    using Maker = kvoGraphicObject* (*)(const RECT* rect, kvoViewport* owner);

    static kvoObjectFactory* GetInstance();
    static void DestroyInstance();
    // The factory when one exists, without making one.
    static kvoObjectFactory* GetExistingInstance();

    kvoObjectFactory();
    kvoObjectFactory(const kvoObjectFactory&) = delete;
    kvoObjectFactory& operator=(const kvoObjectFactory&) = delete;
    virtual ~kvoObjectFactory();

    // NULL when no registered class answers to the kind word.
    kvoGraphicObject* CreateObject(UINT kind, const RECT* rect);
    // CreateObject with the empty rectangle, or 800 x 500 for OLE objects.
    kvoGraphicObject* CreateObjectOfKind(UINT kind);

    // A class registers the maker for its bit; returns the maker it
    // replaces. Bits the factory does not test are refused (NULL).
    Maker RegisterMaker(DWORD kindBit, Maker maker);

    // The prototypes: one ready-made object per kind whose line, flags,
    // fill and kind-specific attributes new objects of that kind receive.
    // NULL is ignored; a second prototype of a kind is kept but not used.
    virtual void AddPrototype(kvoGraphicObject* prototype);
    // Swaps the first prototype of p's kind for p (moved to the end). When
    // no prototype has that kind, nothing happens and p stays the caller's.
    virtual void ReplacePrototype(kvoGraphicObject* p);
    // Gives obj the line, flags, fill and kind attributes of its kind's
    // prototype (never its geometry, except a page's size). FALSE for NULL
    // or a kind without a prototype.
    virtual BOOL ApplyPrototype(kvoGraphicObject* obj);
    // A clone of the kind's prototype; NULL when there is none.
    virtual kvoGraphicObject* ClonePrototype(UINT kind);
    // The first prototype of exactly that kind word; NULL when there is none.
    kvoGraphicObject* FindPrototype(UINT kind);
    int GetPrototypeCount() const { return m_prototypes.GetCount(); }
    kvoGraphicObject* GetPrototype(int i) const { return m_prototypes.GetAt(i); }
    // The defaults with an index of first or more; start-up calls it with 0.
    void CreateDefaultPrototypes(int first);

    kvoViewport* GetOwnerViewport() const { return m_pViewport; }
    void SetOwnerViewport(kvoViewport* owner) { m_pViewport = owner; }
    // A view goes: no prototype, nor any part or handle of one, keeps its
    // viewport, and objects made later do not get it either.
    void ForgetViewport(const kvoViewport* viewport);
    // The document objects are made for: on a thread reading a document,
    // that one; elsewhere the program's current document.
    kvoDocument* GetDocument() const { return t_reading ? t_reading : m_pDocument; }
    void SetDocument(kvoDocument* doc) { m_pDocument = doc; }

    // While it lives, objects made on this thread belong to `doc`: a
    // document read aside (a preview, on any thread) gets its own floor
    // plans' pictures and OLE items, and the current document keeps its.
    class ReadingScope {
    public:
        explicit ReadingScope(kvoDocument* doc) : m_outer(t_reading) { t_reading = doc; }
        ~ReadingScope() { t_reading = m_outer; }
        ReadingScope(const ReadingScope&) = delete;
        ReadingScope& operator=(const ReadingScope&) = delete;

    private:
        kvoDocument* m_outer;
    };

private:
    struct Entry {
        DWORD bit;
        Maker make;
    };
    static constexpr int kEntryCount = 18;

    Entry m_makers[kEntryCount];
    qelOwnedPtrArray<kvoGraphicObject> m_prototypes{TRUE};
    kvoViewport* m_pViewport = nullptr;
    kvoDocument* m_pDocument = nullptr;
    static inline thread_local kvoDocument* t_reading = nullptr;
};
