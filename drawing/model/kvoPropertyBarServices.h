#pragma once

// What the drawing library calls in the property bars and style pages.

#include "platform/base/Types.h"

class CDC;
class CWnd;
class kvoText;
class qelDialogBar;
struct TextDrawParams;

// How a line-end combo box draws an item: the bars supply these.
using kvoLineEndDrawFn = void (*)(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color);

class kvoPropertyBarServices {
public:
    virtual ~kvoPropertyBarServices() = default;
    // qelDialogBars::ShowBar: brings the property bar in line with the
    // active tool and the selection.
    virtual void ShowBar(qelDialogBar* current, BOOL force) = 0;
    // The bar shown now, handed back to ShowBar.
    virtual qelDialogBar* GetCurrentBar() = 0;
    // The text dialog on params and textColor; IDOK or IDCANCEL. At IDOK
    // both hold what the user chose, the block with the device-context word
    // 0 and its face and text pointing at strings of the services that stay
    // valid until the next call (apply them before that). Cancel changes
    // neither. balloon hides the position lock.
    virtual int RunTextDialog(CWnd* parent, TextDrawParams* params, COLORREF* textColor, BOOL balloon) = 0;
    // qelTextInputCtrl::AttachText: the in-place editor on a text object.
    virtual void AttachText(kvoText* text, int mode, int x, int y) = 0;
    // The in-place editor takes over its contents at once, as on losing the
    // focus: 1 when its text stays, 0 when it removed a new empty text, -1
    // when there is no editor to do it.
    virtual int CommitText() { return -1; }
    // The palette bar shows the root folder and categories of the palette
    // whose insert tool has that id; the floor-plan program is started from
    // it. Nothing without a palette bar.
    virtual void SwitchPalette(int) {}
    virtual void StartFloorPlanEditor() {}
};

kvoPropertyBarServices* GetPropertyBarServices();
// NULL puts the stand-in back.
void SetPropertyBarServices(kvoPropertyBarServices* services);
