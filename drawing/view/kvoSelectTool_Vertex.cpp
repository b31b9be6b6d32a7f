// Dragging a vertex, and turning an object by its centre handle.
#include "drawing/view/kvoSelectTool.h"

#include "drawing/view/kvoView.h"

void kvoSelectTool::BeginVertexDrag(UINT, int, int) {}
void kvoSelectTool::TrackVertex(UINT, int, int) {}
void kvoSelectTool::EndVertexDrag(UINT, int, int) {}
POINT kvoSelectTool::ConstrainVertex(int x, int y) { return POINT{x, y}; }
POINT kvoSelectTool::AlignToAxis(int x, int y, int, int) { return POINT{x, y}; }
void kvoSelectTool::BeginRotate(UINT, int, int) {}
void kvoSelectTool::TrackRotate(UINT, int, int) {}
void kvoSelectTool::EndRotate(UINT, int, int) {}
