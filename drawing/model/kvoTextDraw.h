#pragma once

// The text painter: the whole text style of a text object as the text
// library's parameter block, its own face name, text and colour, and the
// drawing of that text into the object's frame.

#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoRecordRanges.h"
#include "platform/text/CString.h"
#include "platform/textdraw/TextDrawParams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace textdraw {
struct Layout;
}

// Kind word of the text painter's record.
constexpr DWORD KVO_TEXTDRAW_KIND = KVO_FILL_BASE | KVO_FILL_TEXT;

// While one lives, text records written or read on its thread note where
// the words lie that a paint sets from the object (direction, rotation,
// rectangle): two records of a page that differ only there draw alike.
class kvoDrawnWordsNote {
public:
    explicit kvoDrawnWordsNote(kvoRecordRanges& ranges);
    ~kvoDrawnWordsNote();
    kvoDrawnWordsNote(const kvoDrawnWordsNote&) = delete;
    kvoDrawnWordsNote& operator=(const kvoDrawnWordsNote&) = delete;

private:
    kvoRecordRanges* m_previous;
};

class kvoPropertyDataServices;

class kvoTextDraw : public kvoFillDraw {
public:
    // params NULL: an all-zero block (nothing is drawn until a style is set).
    explicit kvoTextDraw(const TextDrawParams* params = nullptr);
    kvoTextDraw(const kvoTextDraw& other);

    ~kvoTextDraw() override;
    // Draws the text, placeholders resolved, into the object's bounds less
    // the frame inset, clipped to the object's outline.
    void Paint(CDC* dc, kvoGraphicObject* object) override;
    // What Paint leaves in the painter, without drawing: the frame and turn
    // the text is drawn in, and link values folded into the text.
    void TakeDrawnState(kvoGraphicObject* object);
    kvoFillDraw* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

    // All seventeen fields; face name and text become the painter's own
    // copies. The colour stays.
    BOOL SetParams(const TextDrawParams* params);
    void SetText(const char* text);
    void SetFaceName(const char* face);
    // Anything but 90 (vertical) is horizontal, 0.
    void SetDirection(int direction);

    TextDrawParams* GetParams() { return &m_params; }
    const TextDrawParams* GetParams() const { return &m_params; }
    const CString& GetText() const { return m_text; }
    const CString& GetFaceName() const { return m_faceName; }
    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color) { m_color = color; }

    // The face the library is handed for a stored face name: "System" and
    // "FixedSys" have no Japanese glyphs and are drawn in the library-wide
    // fallback face.
    static const char* DrawingFace(const CString& face);
    // The text between the frame and the text for an object's line style.
    static int GetInset(int lineWidth, UINT lineStyle);


private:
    // Whether Paint draws anything (and so changes anything).
    bool Draws() const;
    // The face, turn, direction and frame a paint in object takes.
    void TakeFrame(kvoGraphicObject* object);
    // The text as a paint leaves it, stored being the text it drew.
    void KeepDrawnText(kvoPropertyDataServices* data, CString stored);
    // Points the block's face (fallback applied) and text at the own strings
    // and brings the direction to 0 or 90.
    void Repoint();

    // The layout of the block as it stands, made again only when something
    // it depends on changed: a repaint in bands draws a text once per band.
    const textdraw::Layout& LayoutFor(const TextDrawParams& block);

    TextDrawParams m_params;
    CString m_faceName;
    CString m_text;
    COLORREF m_color = 0;

    // Filled while drawing, under the object's drawing lock.
    struct LayoutCache {
        TextDrawParams block; // pointer fields cleared
        std::string face;
        std::string text;
        std::shared_ptr<const textdraw::Layout> layout;
    };
    LayoutCache m_layoutCache;
};
