#pragma once

// The narrow bar at the left of the main window: a column of picture
// buttons that switch the working palette, start a new floor plan, open the
// text-and-shape tool picker, insert a property outline, go back to the main
// menu or enter two-colour output. The button of the page now shown is
// drawn checked; the application and the view tell the palette when the
// page changes elsewhere.

#include "platform/base/Types.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/text/CString.h"
#include "platform/ui/Messages.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CImageButtonEx;

// Bar styles the main frame gives the palette; the border bits are dropped.
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;

// The text-and-shape tool picker as the palette drives it.
class nqGraphicsPicker {
public:
    virtual ~nqGraphicsPicker() = default;
    virtual QWidget* GetWindow() = 0;
    // Marks the button of a drawing-tool command; any other id unmarks all.
    virtual void SelectToolButton(int toolCommand) = 0;
};

// What the palette needs of the program around it. The main frame gives
// one; until the outline dialog and the symbol bar exist, the defaults stand
// in for them. The default picker sends its tools' commands through
// SendCommand.
class nqNaviHost {
public:
    virtual ~nqNaviHost() = default;
    // Null while the program has no main window.
    virtual QWidget* GetMainWindow() = 0;
    virtual void SetFocusToMainWindow() = 0;
    // A menu command of the main window, handled before this returns.
    virtual void SendCommand(UINT id) = 0;
    // The property-outline dialog, modal: 0 nothing, 1 insert an outline,
    // 2 an outline from a property list.
    virtual int RunOutlineDialog() { return 0; }
    // Starts the floor-plan program when the current property bar is the
    // symbol bar.
    virtual void StartFloorPlanEditor() {}
    virtual std::unique_ptr<nqGraphicsPicker> CreateGraphicsPicker(QWidget* parent);
};

class nqNaviPalette : public QWidget, public qelMessageTarget {
    Q_OBJECT
public:
    struct Button {
        CString label; // not drawn: the pictures carry it
        UINT id = 0;
        int kind = 0; // 0 plain, 1 checked by mode, 2 checked by sub-mode and shown by mode
        int mode = 0;
        int subMode = 0;
        UINT bitmaps[8] = {};
        CImageButtonEx* button = nullptr;
        BOOL shown = FALSE;
        int x = 0;
        int y = 0;
        int cx = 0;
        int cy = 0;
    };
    static constexpr int kButtonCount = 18;
    static constexpr int kClientWidth = 138;

    explicit nqNaviPalette(nqNaviHost* host, QWidget* parent = nullptr);
    ~nqNaviPalette() override;
    void SetHost(nqNaviHost* host) { m_host = host; }

    // Becomes a child bar of parent with the id; the width is 138.
    BOOL Create(QWidget* parent, UINT templateId, DWORD style, UINT id);
    DWORD GetBarStyle() const { return m_dwStyle; }

    void ResetSelection();
    // Selects the page of id without sending its command.
    void UpdateSelectButton(UINT id);
    // -1 for no tool.
    void SetGraphicsTool(int toolCommand);
    // 0 hides the picker, anything else shows it.
    void ShowGraphicsPicker(int show);

    void LayoutButtons();
    void OnButton(UINT id);
    // The commands a button sends (none: 0); a button whose commands nobody
    // runs is greyed by UpdateButtons.
    static std::vector<UINT> CommandsOfButton(UINT id);
    // enabled answers for one command id; run at every idle moment.
    void UpdateButtons(const std::function<BOOL(UINT)>& enabled);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetMode() const { return m_nMode; }
    int GetSubMode() const { return m_nSubMode; }
    const Button& GetButton(int index) const { return m_buttons[index]; }
    nqGraphicsPicker* GetGraphicsPicker() const { return m_pGraphicsPicker.get(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceButton(Button& b);
    void DestroyButton(Button& b);
    void mySelectButton(UINT id, BOOL run);
    void HideGraphicsPicker();

    nqNaviHost* m_host;
    BOOL m_bInSelect = FALSE;
    Button m_buttons[kButtonCount];
    int m_nMode = 0;
    int m_nSubMode = 0;
    CBitmap m_bmpBackground;
    CBitmap m_bmpBottom;
    std::unique_ptr<nqGraphicsPicker> m_pGraphicsPicker;
    DWORD m_dwStyle = 0;
};

// Registers every <id>.bmp of folder under its id in the bitmap lookup, as
// the palette's pictures are rendered at build time; the count registered.
int RegisterNaviPictures(const CString& folder);
