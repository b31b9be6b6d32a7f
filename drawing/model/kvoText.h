#pragma once

// The text object: a rectangle on a white background whose content is drawn
// by its text painter, kept clear of the frame line, and able to fit its
// frame to the laid-out text.

#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoKinds.h"
#include "platform/text/CString.h"

struct TextDrawParams;
class kvoTextDraw;

// The kind bit a text object adds to the rectangle's kind word.

class kvoText : public kvoRect {
public:
    kvoText(const RECT* frame, kvoViewport* owner, const TextDrawParams* params, DWORD flags);
    kvoText(const kvoText& other);

    // A new painter from params (the whole style) and a new white fill.
    BOOL SetTextParams(const TextDrawParams* params);
    // The painter's and the object's text.
    void SetText(const char* text);
    const CString& GetText() const { return m_text; }
    kvoTextDraw* GetTextDraw() const { return m_pTextDraw; }

    // out = the box the text of block occupies, laid out on dc; the block's
    // rectangle and DC field are left as they were.
    void GetDrawRect(RECT* out, TextDrawParams* block, CDC* dc);

    BOOL Flip(int mode) override;
    ~kvoText() override;
    void OnDraw(CDC* dc) override;
    BOOL HitTestInside(int x, int y) override;
    kvoGraphicObject* Clone() override;
    void BeginTrack(int dragMode, kvoGraphicObject* handle) override;
    void EndTrack(int dragMode, kvoGraphicObject* handle) override;
    // The characters scale with the frame, so that a text in a group made
    // smaller still fits where it did.
    void Scale(double sx, double sy) override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
    void OnDrawContent(CDC* dc) override;
    // What OnDrawContent on dc leaves in the object, without drawing: a
    // text painted over still takes the frame a drawing gives it.
    void TakeDrawnState(CDC* dc);

    // Fits the frame to the text: exact sets the right and bottom edges,
    // otherwise they only grow. Returns what SetRect returned.
    virtual BOOL AutoSize(BOOL exact);

private:
    // Steps shared by OnDraw and OnDrawContent: fill, text, frame line.
    void DrawText(CDC* dc);

    kvoTextDraw* m_pTextDraw = nullptr;
    CString m_text;
};
