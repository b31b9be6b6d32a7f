/*
 * Lays out and paints a text inside an object's frame, and stores it as a record. The parameter
 * block m_params holds raw pointers into m_faceName and m_text, so a change to either string must
 * be followed by setting its pointer again. Paint resolves placeholders, takes frame and turn from
 * the object, expands tabs and draws a cached layout, then puts the stored text back into the
 * block. TakeDrawnState makes the same lasting changes without a DC. Write and Read can also note
 * where the words lie that a paint overwrites.
 */
#include "drawing/model/kvoTextDraw.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoPropertyDataServices.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/io/CFile.h"
#include "platform/textdraw/TextLayout.h"
#include "platform/textdraw/TextPaint.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The block as 32-bit words in the record; BlockToWords and WordsToBlock must agree on the
// position of each field.
constexpr int kBlockWords = 17;
constexpr int kTabWidth = 16;

// Where Write and Read note their ranges, or null when nobody collects them. One per thread, so
// that work on other threads is not noted.
thread_local kvoRecordRanges* t_drawnWords = nullptr;


void ZeroBlock(TextDrawParams& p)
{
    p = TextDrawParams{};
    // Set one by one so that they are zero whatever defaults the struct gives them.
    p.style = p.underline = p.charSpacing = p.alignment = p.lineSpacing = 0;
}

// The block as it is stored: the pointer fields carry no meaning in the file
// and are written as 0, so that a record written twice is the same.
void BlockToWords(const TextDrawParams& p, uint32_t* w)
{
    const int values[kBlockWords] = {0,           0,           p.charWidth, p.charHeight, p.style,     p.underline,
                                     p.charSpacing, p.alignment, p.lineSpacing, p.direction, p.rotation,
                                     p.lineBreak,   int(p.rect.left), int(p.rect.top), int(p.rect.right),
                                     int(p.rect.bottom), 0};
    for (int i = 0; i < kBlockWords; ++i)
        w[i] = uint32_t(values[i]);
}

// Words 0, 1 and 16 are the pointer fields and are skipped; the caller has to set face, text and
// DC itself.
void WordsToBlock(const uint32_t* w, TextDrawParams& p)
{
    p.charWidth = int(w[2]);
    p.charHeight = int(w[3]);
    p.style = int(w[4]);
    p.underline = int(w[5]);
    p.charSpacing = int(w[6]);
    p.alignment = int(w[7]);
    p.lineSpacing = int(w[8]);
    p.direction = int(w[9]);
    p.rotation = int(w[10]);
    p.lineBreak = int(w[11]);
    p.rect = RECT{LONG(int(w[12])), LONG(int(w[13])), LONG(int(w[14])), LONG(int(w[15]))};
}

// A length-prefixed string; the length is checked against what the file
// still holds before anything is allocated.
BOOL ReadCountedString(CFile* file, CString& out, uint32_t length)
{
    // The subtraction is unsigned, so the minimum keeps it from wrapping: at position 120 in a
    // file of 100 bytes it gives 0 left.
    const ULONGLONG left = file->GetLength() - std::min(file->GetLength(), file->GetPosition());
    if (int32_t(length) < 0 || length > left)
        return FALSE;
    std::string bytes(length, '\0');
    if (length && file->Read(bytes.data(), length) != length)
        return FALSE;
    out = CString(std::move(bytes));
    return TRUE;
}

// Underline is left out because it is handed to the drawing call and not to the layout. Face and
// text are compared by content in LayoutFor, as equal pointers would not prove equal strings.
bool SameLayoutFields(const TextDrawParams& a, const TextDrawParams& b)
{
    return a.charWidth == b.charWidth && a.charHeight == b.charHeight && a.style == b.style &&
           a.charSpacing == b.charSpacing && a.alignment == b.alignment &&
           a.lineSpacing == b.lineSpacing && a.direction == b.direction && a.rotation == b.rotation &&
           a.lineBreak == b.lineBreak && a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
           a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom;
}

} // namespace

kvoTextDraw::kvoTextDraw(const TextDrawParams* params)
{
    m_dwKind = KVO_TEXTDRAW_KIND;
    if (params)
        SetParams(params);
    else
        ZeroBlock(m_params);
}

kvoTextDraw::kvoTextDraw(const kvoTextDraw& other)
    : kvoFillDraw(other), m_params(other.m_params), m_faceName(other.m_faceName), m_text(other.m_text),
      m_color(other.m_color)
{
    // The copied block still points into the strings of other, which may die first. The layout
    // cache is not copied and fills again on the first paint.
    Repoint();
}

kvoTextDraw::~kvoTextDraw() = default;

// The result points either into face or into the static fallback, so it is valid only until face
// changes or dies.
const char* kvoTextDraw::DrawingFace(const CString& face)
{
    static const CString fallback = "ＭＳ ゴシック"_sj;
    if (face == "System" || face == "FixedSys")
        return fallback.GetString();
    return face.GetString();
}

int kvoTextDraw::GetInset(int lineWidth, UINT lineStyle)
{
    return (lineWidth > 10 && lineStyle != PS_NULL) ? lineWidth : 10;
}

void kvoTextDraw::Repoint()
{
    m_params.face = DrawingFace(m_faceName);
    m_params.text = m_text.GetString();
    if (m_params.direction != textdraw::kDirectionVertical)
        m_params.direction = textdraw::kDirectionHorizontal;
}

BOOL kvoTextDraw::SetParams(const TextDrawParams* params)
{
    if (!params)
        return TRUE;
    // The block may be our own, its strings our own buffers: copy first.
    const TextDrawParams copy = *params;
    CString face(copy.face ? copy.face : "");
    CString text(copy.text ? copy.text : "");
    // Until Repoint runs, the block holds the caller's pointers, which the two moves may already
    // have made invalid.
    m_params = copy;
    m_faceName = std::move(face);
    m_text = std::move(text);
    Repoint();
    return TRUE;
}

void kvoTextDraw::SetText(const char* text)
{
    m_text = CString(text ? text : "");
    // Assigning the string may move its buffer, so the old pointer must not be kept.
    m_params.text = m_text.GetString();
}

void kvoTextDraw::SetFaceName(const char* face)
{
    m_faceName = CString(face ? face : "");
    m_params.face = DrawingFace(m_faceName);
}

void kvoTextDraw::SetDirection(int direction)
{
    m_params.direction = direction == textdraw::kDirectionVertical ? direction : textdraw::kDirectionHorizontal;
}

kvoFillDraw* kvoTextDraw::Clone()
{
    return new kvoTextDraw(*this);
}

bool kvoTextDraw::Draws() const
{
    // A zero character size, an empty text or an empty face name stops both Paint and
    // TakeDrawnState before they change anything.
    return m_params.charWidth != 0 && m_params.charHeight != 0 && m_params.text && !m_text.IsEmpty() &&
           !m_faceName.IsEmpty();
}

// Sets what a paint derives from the object and leaves the DC and the text to the caller. The turn
// is kept in tenths and made positive: 45.5 degrees gives 455 + 3600 = 4055, and -90 gives -900 +
// 3600 = 2700.
void kvoTextDraw::TakeFrame(kvoGraphicObject* object)
{
    m_params.face = DrawingFace(m_faceName);
    // The library takes the rotation as a positive count of tenths.
    m_params.rotation = TruncToInt(object->GetRotationAngle() * 10.0) % 3600 + 3600;
    if (m_params.direction != textdraw::kDirectionVertical)
        m_params.direction = textdraw::kDirectionHorizontal;

    RECT r;
    object->GetBoundRect(&r);
    kvoLineDraw* line = object->GetLineDraw();
    const int inset = GetInset(line->GetWidth(), line->GetStyle());
    r.left += inset;
    r.top += inset;
    r.right -= inset;
    r.bottom -= inset;
    // In a small frame the insets cross over: 0 to 12 with an inset of 10 becomes 10 to 2 and is
    // swapped to 2 to 10.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    m_params.rect = r;
}

// The text comes by value, since TakeDrawnState passes m_text itself, which is assigned here.
// Clearing the DC keeps the block from holding one that is valid only during the paint.
void kvoTextDraw::KeepDrawnText(kvoPropertyDataServices* data, CString stored)
{
    // A link-file token keeps the value it was drawn with in its brackets.
    if (!stored.IsEmpty())
        stored = data->ResolveLinkPlaceholder(stored, FALSE);
    m_text = std::move(stored);
    m_params.text = m_text.GetString();
    m_params.dc = nullptr;
}

void kvoTextDraw::TakeDrawnState(kvoGraphicObject* object)
{
    if (!object || !Draws())
        return;
    TakeFrame(object);
    KeepDrawnText(GetPropertyDataServices(), m_text);
}

void kvoTextDraw::Paint(CDC* dc, kvoGraphicObject* object)
{
    if (!dc || !object || !Draws())
        return;

    kvoPropertyDataServices* data = GetPropertyDataServices();
    // Two copies with different fates: shown gets all values filled in and is only drawn, while
    // stored goes back into m_text. A user-info placeholder therefore survives the paint and is
    // resolved afresh next time.
    CString stored = m_text;
    CString shown = m_text;
    if (!shown.IsEmpty()) {
        shown = data->ResolveUserInfoPlaceholder(shown);
        shown = data->ResolveLinkPlaceholder(shown, TRUE);
    }

    m_params.dc = dc;
    TakeFrame(object);
    const COLORREF oldColour = dc->SetTextColor(m_color);

    // Without a holder, or when it returns no text, the resolved text is drawn with its tabs
    // unexpanded.
    std::unique_ptr<kvoTextHolder> holder(data->NewTextHolder(shown.GetString()));
    CString expanded = shown;
    if (holder) {
        holder->ExpandTabs(kTabWidth);
        if (const char* all = holder->GetAt(-1))
            expanded = CString(all);
    }
    // Points at a local string, so KeepDrawnText must set the pointer back to m_text before this
    // method returns.
    m_params.text = expanded.GetString();

    CRgn outline;
    // Without a device region nothing is drawn, but the colour is still restored and the drawn
    // state kept.
    if (object->GetDeviceRegion(dc, &outline)) {
        kvoFillClip clip(dc, &outline);
        textdraw::DrawLayout(dc, LayoutFor(m_params), m_params.underline);
    }
    dc->SetTextColor(oldColour);
    KeepDrawnText(data, std::move(stored));
}

// The reference points into the cache and holds only until the next call.
const textdraw::Layout& kvoTextDraw::LayoutFor(const TextDrawParams& block)
{
    LayoutCache& c = m_layoutCache;
    // A missing face lays out as an empty one; a missing text lays out nothing.
    const char* face = block.face ? block.face : "";
    if (!block.text)
        c = LayoutCache{};
    else if (!c.layout || !SameLayoutFields(c.block, block) || c.face != face || c.text != block.text) {
        c.layout = std::make_shared<const textdraw::Layout>(textdraw::LayoutText(block));
        c.block = block;
        c.block.dc = nullptr;
        // The pointers may outlive their strings, as Paint passes a local text; the copies in face
        // and text serve for the comparison instead.
        c.block.face = c.block.text = nullptr;
        c.face = face;
        c.text = block.text;
    }
    if (!c.layout)
        c.layout = std::make_shared<const textdraw::Layout>();
    return *c.layout;
}

// --- record ---------------------------------------------------------------------

kvoDrawnWordsNote::kvoDrawnWordsNote(kvoRecordRanges& ranges) : m_previous(t_drawnWords)
{
    t_drawnWords = &ranges;
}

kvoDrawnWordsNote::~kvoDrawnWordsNote()
{
    // Putting the previous list back lets notes nest, provided they end in reverse order on the
    // same thread.
    t_drawnWords = m_previous;
}

BOOL kvoTextDraw::Write(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    try {
        // The record is the kind word, the block, the face and the text each with its length in
        // front, and the colour.
        uint32_t words[1 + kBlockWords];
        words[0] = m_dwKind;
        BlockToWords(m_params, words + 1);
        if (t_drawnWords) {
            // Direction and rotation (block words 9 and 10), the rectangle (12 to 15).
            const uint64_t at = file->GetPosition() + 4;
            // For a record starting at byte 100, the block starts at 104: direction and rotation
            // take bytes 140 to 147, the rectangle 152 to 167. Each range ends one past its last
            // byte.
            t_drawnWords->emplace_back(at + 9 * 4, at + 11 * 4);
            t_drawnWords->emplace_back(at + 12 * 4, at + 16 * 4);
        }
        WriteWords(file, words, 1 + kBlockWords);
        const uint32_t faceLength = uint32_t(m_faceName.GetLength());
        WriteWords(file, &faceLength, 1);
        if (faceLength)
            file->Write(m_faceName.GetString(), faceLength);
        // The length must be that of the converted text, which can differ from m_text.
        const CString text = TextForRecord(m_text);
        const uint32_t textLength = uint32_t(text.GetLength());
        WriteWords(file, &textLength, 1);
        if (textLength)
            file->Write(text.GetString(), textLength);
        const uint32_t colour = m_color;
        WriteWords(file, &colour, 1);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoTextDraw::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (t_drawnWords) {
            // As Write notes them, the kind word read before.
            const uint64_t at = file->GetPosition();
            t_drawnWords->emplace_back(at + 9 * 4, at + 11 * 4);
            t_drawnWords->emplace_back(at + 12 * 4, at + 16 * 4);
        }
        // All parts are read into locals first, so a record cut short leaves the painter's style,
        // strings and colour as they were.
        uint32_t words[kBlockWords];
        uint32_t length = 0;
        CString face, text;
        if (!ReadWords(file, words, kBlockWords) || !ReadWords(file, &length, 1) ||
            !ReadCountedString(file, face, length) || !ReadWords(file, &length, 1) ||
            !ReadCountedString(file, text, length))
            return FALSE;
        // Files up to the colour version hold no colour: their texts are black.
        uint32_t colour = 0;
        if (HeaderVersion(header) > KVO_VERSION_COLOURS && !ReadWords(file, &colour, 1))
            return FALSE;
        WordsToBlock(words, m_params);
        m_params.dc = nullptr;
        m_faceName = std::move(face);
        m_text = std::move(text);
        m_color = colour;
        // The strings have been replaced, so both pointers are set again. The direction stays as
        // stored until TakeFrame normalises it for a paint.
        m_params.face = DrawingFace(m_faceName);
        m_params.text = m_text.GetString();
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
