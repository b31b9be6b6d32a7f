#pragma once

// The owner of the property bars: the table of bar ids and classes, the
// choice of the one bar that fits the active tool and the selection, and
// the swap of the shown bar. Exactly one bar exists at a time; it is built
// afresh whenever a bar of another id replaces it.

#include "drawing/model/kvoPropertyBarServices.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/text/CString.h"

#include <functional>

#include <vector>

class kvoGraphicObject;
class kvoView;
class qelBarHost;
class qelDialogBar;
class qelTextInputCtrl;

// One row of the bar table. create is NULL for a bar this program does not
// have yet: its row yields no bar, so the current bar stays.
struct qelDialogBarEntry {
    UINT nID;
    qelDialogBar* (*create)();
    const char* className;
};

// The rows in table order; the row number matters to the choice.
const qelDialogBarEntry* GetDialogBarTable(int* count);
// The maker of the rows of a class built above this layer (the palette bar);
// NULL takes it back.
void SetDialogBarMaker(const char* className, qelDialogBar* (*create)());

// What the choice looks at of one selected object.
struct qelSelectedKind {
    DWORD kind = 0;
    BOOL open = FALSE;    // polygons: an open polyline
    DWORD bodyKind = 0;   // balloons: the kind of the body
};

struct qelBarChoice {
    int row = -1;                 // -1: no bar
    BOOL keepCurrent = FALSE;     // the current bar, unchanged
    BOOL floorPlanCommand = FALSE;  // send the view command 93 first
    int paletteKind = 0;          // the symbol bar's palette kind, else 0
};

// The choice of the bar row for a tool id and the selection, in order.
qelBarChoice ChooseBarRow(int toolId, const std::vector<qelSelectedKind>& selection);

class qelDialogBars : public kvoPropertyBarServices {
public:
    explicit qelDialogBars(qelBarHost* host = nullptr);
    ~qelDialogBars() override;
    qelDialogBars(const qelDialogBars&) = delete;
    qelDialogBars& operator=(const qelDialogBars&) = delete;

    BOOL Create(qelBarHost* host);
    void Initialize();
    kvoView* GetActiveKvoView();
    BOOL IsBarVisible();
    qelDialogBar* GetBar(const qelDialogBarEntry& row);
    qelDialogBar* FindBarForSelection();
    void ShowBar(qelDialogBar* current, BOOL force) override;
    void ShowBars(BOOL show);
    void UpdateBar();
    void OnObjectCreated(kvoGraphicObject*) {}
    // The frame was resized: the select bar places its box again.
    void OnFrameResized();
    // The palette bar, when shown, takes the active tool's palette.
    void SwitchPalette(int toolId) override;
    void StartFloorPlanEditor() override;

    qelDialogBar* GetCurrentBar() override { return m_pCurrentBar; }
    qelBarHost* GetHost() const { return m_pHost; }

    // The text dialog "文字の詳細設定"; the returned face and text are this
    // object's copies.
    int RunTextDialog(CWnd* parent, TextDrawParams* params, COLORREF* textColor, BOOL balloon) override;
    // Runs in place of the dialog when set (scripted sessions).
    using TextDialogRunner = std::function<int(CWnd*, TextDrawParams*, COLORREF*, BOOL)>;
    void SetTextDialogRunner(TextDialogRunner runner) { m_textDialogRunner = std::move(runner); }
    // The active view's in-place editor, when it has one.
    void AttachText(kvoText* text, int mode, int x, int y) override;
    int CommitText() override;
    qelTextInputCtrl* GetTextInput();

private:
    qelBarHost* m_pHost = nullptr;
    TextDialogRunner m_textDialogRunner;
    std::vector<qelDialogBarEntry> m_table;
    qelDialogBar* m_pCurrentBar = nullptr;
    kvoPropertyBarServices* m_pPrevious = nullptr;
    // What the last text dialog returned, outliving the dialog.
    CString m_strDialogFace;
    CString m_strDialogText;
};

// Set by Create: how every bar reaches its owner.
extern qelDialogBars* g_pDialogBars;
