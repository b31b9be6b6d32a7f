// Resizing by the frame handles, and the floor-plan resize with its scale tip.
#include "drawing/view/kvoSelectTool.h"

#include "drawing/view/kvoView.h"

void kvoSelectTool::BeginResize(UINT, int, int) {}
void kvoSelectTool::TrackResize(UINT, int, int) {}
void kvoSelectTool::EndResize(UINT, int, int) {}
void kvoSelectTool::BeginResizeScaled(UINT, int, int) {}
void kvoSelectTool::TrackResizeScaled(UINT, int, int) {}
void kvoSelectTool::EndResizeScaled(UINT, int, int) {}
int kvoSelectTool::GetResizeMode(kvoHandle*) { return 3; }
int kvoSelectTool::GetPlanScale(kvoGraphicObject*) { return 0; }
POINT kvoSelectTool::SnapToPlanScale(UINT, int x, int y, kvoGraphicObject*) { return POINT{x, y}; }
void kvoSelectTool::ShowScaleTip(UINT, const POINT*) {}
const int* kvoSelectTool::CoarsePlanScales(int* count) { *count = 0; return nullptr; }
const int* kvoSelectTool::FinePlanScales(int* count) { *count = 0; return nullptr; }
