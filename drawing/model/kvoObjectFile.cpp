/*
 * Stores a drawing object as one block of bytes, rebuilds it from such a block, and draws the
 * small pictures that go with it. Writing assembles version, preview, record and texts in memory
 * and touches the disk only when all of that has succeeded; reading loads the whole file first and
 * then parses the bytes. Both picture functions go through RenderFitted, which changes the
 * object's position, flags and owner while it works, so nothing else may use the object meanwhile.
 * Stream exceptions are caught here and come out as FALSE.
 */
#include "drawing/model/kvoObjectFile.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoMemFile.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoRecordWords.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CDib.h"
#include "platform/io/CFile.h"
#include "platform/io/SafeSave.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Written and compared with sizeof, so the array must hold just these five characters; a
// terminating NUL would shift everything after it.
constexpr char kPreviewTag[5] = {'i', 'm', 'a', 'g', 'e'};
constexpr int kPreviewSize = 60;
// Far beyond any object a palette holds; a larger file is not read into memory.
constexpr ULONGLONG kMaxObjectFileBytes = ULONGLONG(512) << 20;

void WriteText(CFile* file, const char* text)
{
    // The stored length counts the NUL: "abc" gives a length of 4 and four bytes.
    const size_t length = std::strlen(text) + 1;
    WriteInt32(file, int32_t(length));
    file->Write(text, UINT(length));
}

// A length and its bytes, bounded by what is left; a file that ends before
// the length leaves the text empty.
void ReadText(CFile* file, CString* out)
{
    const ULONGLONG left = BytesLeft(file);
    if (left == 0)
        return;
    // One to three bytes left cannot be a length, so this is damage and not a file that ends
    // early.
    if (left < 4)
        ThrowDamaged(file);
    const int32_t length = ReadInt32(file);
    if (length < 0 || ULONGLONG(length) > BytesLeft(file))
        ThrowDamaged(file);
    // The extra zero byte ends the string even when the stored bytes have no NUL of their own; a
    // length of 0 gives an empty text.
    std::vector<char> bytes(size_t(length) + 1, '\0');
    if (length && file->Read(bytes.data(), UINT(length)) != UINT(length))
        ThrowDamaged(file);
    if (out)
        *out = CString(bytes.data());
}

// Restores an object's state flags and owner when the drawing is done.
class DrawingState {
public:
    DrawingState(kvoGraphicObject* object, kvoViewport* viewport, DWORD drawFlags)
        : m_object(object), m_flags(object->GetFlags()), m_owner(object->GetOwnerViewport())
    {
        // Flags are only added for the drawing; those the object already has stay set.
        m_object->SetFlags(m_flags | drawFlags);
        SetOwnerRecursive(m_object, viewport);
    }
    ~DrawingState()
    {
        // Only the top object's owner was saved, and every nested child receives that same one.
        // This must run while the temporary viewport still exists, or the object would be left
        // pointing at a dead one.
        SetOwnerRecursive(m_object, m_owner);
        m_object->SetFlags(m_flags);
    }
    DrawingState(const DrawingState&) = delete;
    DrawingState& operator=(const DrawingState&) = delete;

private:
    kvoGraphicObject* m_object;
    DWORD m_flags;
    kvoViewport* m_owner;
};

} // namespace

int ObjectFileVersion(DWORD kind)
{
    // WriteObjectFile puts this number both in the file and in the header handed to the record
    // writer; the two must agree for the reader to choose the right layout.
    return (kind & (KVO_KIND_PICTURE_BIT | KVO_KIND_GROUP_BIT)) ? KVO_VERSION_CLIPBOARD : KVO_VERSION_CURRENT;
}

void SetOwnerRecursive(kvoGraphicObject* object, kvoViewport* owner)
{
    if (!object)
        return;
    object->SetOwnerViewport(owner);
    if (!(object->GetKind() & KVO_KIND_GROUP_BIT))
        return;
    // The kind bit alone does not prove the class, so the cast is checked too. Empty child slots
    // are harmless because the call returns at once for NULL.
    if (auto* group = dynamic_cast<kvoGroup*>(object))
        for (int i = 0; i < group->GetChildCount(); ++i)
            SetOwnerRecursive(group->GetChild(i), owner);
}

namespace {

// What differs between a thumbnail and a palette tile; RenderFitted holds everything they have in
// common.
struct PictureRule {
    QRgb background;
    double shrink;       // times the fitting zoom
    bool margins;        // 5 % of the bounds kept free at the sides
    bool restorePosition;
    DWORD drawFlags;
    bool roundZoom;      // the zoom rounded (MulDiv) rather than truncated
};

// Moves the object to the origin, measures it, works out a whole percentage that fits it into cx
// by cy, and draws it through a temporary viewport at that zoom times the rule's shrink. The
// caller owns the returned picture.
CDib* RenderFitted(CDC* reference, kvoGraphicObject* object, int cx, int cy, const PictureRule& rule)
{
    // The product is taken in 64 bits so that it cannot overflow; 8192 x 8192 is the largest
    // square accepted. These checks come before the first move, so a refusal leaves the object
    // untouched.
    if (!object || cx < 1 || cy < 1 || int64_t(cx) * cy > int64_t(1) << 26)
        return nullptr;
    QImage image(cx, cy, QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    image.fill(rule.background);

    POINT centre{0, 0};
    object->GetCenter(&centre);
    const POINT origin{0, 0};
    object->MoveTo(&origin, 2);
    object->MoveTo(&origin, 3);
    RECT bounds{};
    object->GetBoundRect(&bounds);
    // A flat line has no width or height; at least 1 keeps the fitting and the mapping from
    // working with an empty extent. The 64-bit subtraction avoids overflow with far-off
    // coordinates.
    const LONG w = std::max<LONG>(1, SaturateToInt(int64_t(bounds.right) - bounds.left));
    const LONG h = std::max<LONG>(1, SaturateToInt(int64_t(bounds.bottom) - bounds.top));
    bool drawn = false;
    {
        CDC dc;
        if (dc.CreateForImage(&image)) {
            // The size at 100 % in the mapping the object is drawn with
            // below (the picture's own metrics), not the screen's logical
            // dpi: where the two disagree the drawing missed its fitting.
            (void)reference;
            kvoViewportMapping unit;
            unit.horzSize = dc.GetDeviceCaps(HORZSIZE);
            unit.vertSize = dc.GetDeviceCaps(VERTSIZE);
            unit.horzRes = dc.GetDeviceCaps(HORZRES);
            unit.vertRes = dc.GetDeviceCaps(VERTRES);
            unit.Compute(1.0, cx, cy, w, h, 0, 0);
            // Pixels per drawing unit at 100 %. With a viewport extent of 96 over a window extent
            // of 254, an object 800 units wide takes 302 pixels.
            const double perUnit =
                unit.windowExt != 0 ? std::abs(double(unit.viewportExt) / unit.windowExt) : 1.0;
            const SIZE pixels{SaturateToInt(int64_t(std::llround(w * perUnit))),
                              SaturateToInt(int64_t(std::llround(h * perUnit)))};
            RECT fitted{0, 0, w, h};
            kvoLibrary::FitRectKeepAspect(fitted, RECT{0, 0, cx, cy});
            // The percentage that brings the full-size pixels to the fitted length. For 60 over
            // 302 (19.87) the thumbnail truncates to 19 and the tile rounds to 20.
            auto ratio = [&rule](LONG fittedLength, LONG pixelLength) -> int64_t {
                if (pixelLength <= 0)
                    return 1;
                return rule.roundZoom ? MulDiv(100, fittedLength, pixelLength)
                                      : 100 * int64_t(fittedLength) / pixelLength;
            };
            const int64_t zx = ratio(fitted.right - fitted.left, pixels.cx);
            const int64_t zy = ratio(fitted.bottom - fitted.top, pixels.cy);
            // A very large object can truncate to 0 %, which would draw nothing usable, so 1 % is
            // the least.
            const int64_t zoom = std::max<int64_t>(1, std::max(zx, zy));

            // No owner window: the mapping fills the picture and centres the
            // object's bounds in it.
            kvoViewport viewport(nullptr);
            viewport.m_clientCx = cx;
            viewport.m_clientCy = cy;
            viewport.m_pageCx = w;
            viewport.m_pageCy = h;
            if (rule.margins) {
                viewport.m_minMarginX = int(w * 0.05);
                viewport.m_minMarginY = int(h * 0.05);
            }
            // The shrink is applied after the whole percentage is settled: 19 becomes 18.05 for a
            // thumbnail, 20 becomes 16 for a tile.
            viewport.m_zoom = double(zoom) * rule.shrink;
            {
                // Declared after the viewport and in a block of its own, so that the object's old
                // owner and flags are back before the viewport goes.
                DrawingState drawing(object, &viewport, rule.drawFlags);
                viewport.PrepareDC(&dc);
                object->OnDrawContent(&dc);
            }
            // Pending drawing must reach the image before it is copied into the CDib below.
            dc.Flush();
            drawn = true;
        }
    }
    // Done before the result is checked, so that a failed drawing also puts the object back.
    if (rule.restorePosition)
        object->MoveTo(&centre, 1);
    auto dib = std::make_unique<CDib>();
    if (!drawn || !dib->CreateFromImage(image, 24))
        return nullptr;
    return dib.release();
}

} // namespace

CDib* CreateThumbNail(CDC* reference, kvoGraphicObject* object, int cx, int cy)
{
    return RenderFitted(reference, object, cx, cy, PictureRule{qRgb(255, 255, 255), 0.95, false, true,
                                                                KVO_VISIBLE | KVO_DRAW_FILL, false});
}

CDib* RenderTilePicture(CDC* reference, kvoGraphicObject* object, int cx, int cy, COLORREF background)
{
    // COLORREF keeps red in the lowest byte and QRgb keeps blue there, so the channels are
    // repacked one by one.
    const QRgb bg = qRgb(GetRValue(background), GetGValue(background), GetBValue(background));
    return RenderFitted(reference, object, cx, cy, PictureRule{bg, 0.8, true, false, KVO_VISIBLE, true});
}

BOOL WriteObjectFile(const char* path, kvoGraphicObject* object, kvoDocument* doc, const char* title,
                     const char* text2, CDib* preview)
{
    // Takes ownership before the first return, so a refused call frees the preview as well.
    std::unique_ptr<CDib> picture(preview);
    if (!path || !*path || !object)
        return FALSE;
    kvoFileHeader header;
    header.SetVersion(ObjectFileVersion(object->GetKind()));
    header.SetDocument(doc);

    kvoMemFile file(64 * 1024);
    const DWORD flags = object->GetFlags();
    // The locked flag is cleared only around the record's Write; the normal path and the handler
    // both put the caller's flags back.
    try {
        WriteInt32(&file, header.GetVersion());
        file.Write(kPreviewTag, sizeof kPreviewTag);
        if (!picture)
            picture.reset(CreateThumbNail(nullptr, object, kPreviewSize, kPreviewSize));
        if (picture) {
            WriteInt32(&file, int32_t(picture->GetSize()));
            picture->Write(static_cast<CFile*>(&file));
        } else {
            // The tag is already written, so the reader expects a length here even when there is
            // no picture.
            WriteInt32(&file, 0);
        }
        picture.reset();

        // Templates lock their objects when loaded; a stored object must
        // come back free to edit.
        object->SetFlags(flags & ~KVO_LOCKED);
        const BOOL written = object->Write(&file, &header);
        object->SetFlags(flags);
        if (!written)
            return FALSE;
        if (title)
            WriteText(&file, title);
        if (text2)
            WriteText(&file, text2);
    } catch (CException&) {
        object->SetFlags(flags);
        return FALSE;
    }

    // Reached only with a complete block in memory; an object that fails to write its record
    // leaves the disk alone.
    CSafeSaveFile out{CString(path)};
    if (!out.IsOpen() || !out.Write(file.GetData(), size_t(file.GetLength())) || !out.Commit())
        return FALSE;
    return title && text2;
}

// Results gather in local owners and are handed out only at the very end, so any earlier return
// frees them and the caller sees NULL.
BOOL ReadObjectData(const BYTE* data, size_t size, kvoGraphicObject** object, kvoDocument* doc, CString* text1,
                    CString* text2, CDib** picture)
{
    if (!object)
        return FALSE;
    *object = nullptr;
    if (picture)
        *picture = nullptr;
    if (!data || size > kMaxObjectFileBytes)
        return FALSE;
    // The size limit above, 512 MB, also guarantees that this cast to UINT loses nothing.
    kvoMemFile file(data, UINT(size), 1024);
    std::unique_ptr<CDib> preview;
    std::unique_ptr<kvoGraphicObject> made;
    CString first, second;
    try {
        kvoFileHeader header;
        header.SetVersion(ReadInt32(&file));
        char tag[sizeof kPreviewTag];
        if (file.Read(tag, sizeof tag) == sizeof tag && std::memcmp(tag, kPreviewTag, sizeof tag) == 0) {
            const int32_t length = ReadInt32(&file);
            // A preview that does not decode costs only itself: the object
            // then gets a drawn picture.
            preview = ReadPackedPicture<CDib>(&file, length);
        } else {
            // Without the tag, the bytes just read belong to the record; reading resumes at offset
            // 4, right behind the version.
            file.Seek(4, CFile::begin);
        }
        // The kind word is consumed here to choose the class, so the object's Read starts behind
        // it.
        const DWORD kind = DWORD(ReadInt32(&file));
        made.reset(kvoObjectFactory::GetInstance()->CreateObjectOfKind(kind));
        if (!made)
            return FALSE;
        // The document has to be in the header before Read, which receives it only that way.
        header.SetDocument(doc);
        if (!made->Read(&file, &header))
            return FALSE;
        ReadText(&file, &first);
        ReadText(&file, &second);
    } catch (CException&) {
        return FALSE;
    }
    made->Recalc();
    if (text1)
        *text1 = first;
    if (text2)
        *text2 = second;
    if (picture)
        *picture = preview.release();
    *object = made.release();
    return TRUE;
}

BOOL ReadObjectFile(const char* path, kvoGraphicObject** object, kvoDocument* doc, CString* text1, CString* text2,
                    CDib** picture)
{
    if (object)
        *object = nullptr;
    if (picture)
        *picture = nullptr;
    if (!path || !*path || !object)
        return FALSE;
    // The bytes outlive the CFile, so the file is closed again before parsing begins.
    std::vector<BYTE> bytes;
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
            return FALSE;
        const ULONGLONG length = file.GetLength();
        if (length > kMaxObjectFileBytes)
            return FALSE;
        bytes.resize(size_t(length));
        if (length && file.Read(bytes.data(), UINT(length)) != UINT(length))
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    return ReadObjectData(bytes.data(), bytes.size(), object, doc, text1, text2, picture);
}
