#pragma once

// What the owner of the bars asks of the palette bar, whose class lives with
// the object library above this layer: the owner only knows this face.

class qelPaletteBar {
public:
    virtual ~qelPaletteBar() = default;
    // The palette of the tool with that id, refilled when it changes.
    virtual void SetPaletteKind(int kind) = 0;
    // Control set, categories and tiles of the active view's tool.
    virtual int SwitchPalette() = 0;
    // Places the preview and the buttons for the bar's size.
    virtual void RepositionControls() = 0;
    // The floor-plan program for a new plan; the plan list read again after
    // the cloud-share program changed plans.
    virtual void OnStartFloorPlanEditor() {}
    virtual void RefreshFloorPlans() {}
    // A drag of a tile ends with nothing dropped; FALSE when none runs.
    virtual BOOL CancelDrag() { return FALSE; }
};
