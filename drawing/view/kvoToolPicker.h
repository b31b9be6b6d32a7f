#pragma once

// Until the main frame's tool bar and commands exist, the page view picks
// its tools by key: S select, R rectangle, O rounded rectangle, E ellipse,
// L line, P polyline, G polygon, C chord, I pie, A arc, Z zoom in, X zoom
// out, T rotate, V vertex, N insert vertex (these three keep the selection,
// whose handles they work on). Ctrl+Z undoes the last step. Escape and Backspace reach the tools as the editing view will
// route them, and a tool that has made its object gives way to the select
// tool after the release. This goes when the main tool bar comes.

#include "platform/base/Types.h"

class kvoMouseTool;
class kvoView;

// A new tool for the key's letter (upper case), NULL for other keys.
kvoMouseTool* kvoNewToolForKey(kvoView* view, UINT vk);
// Makes the key's tool current as a tool command does; FALSE for other keys.
BOOL kvoPickToolForKey(kvoView* view, UINT vk);
// Escape: cancels the current tool's gesture while its feedback is on the
// screen. TRUE when the tool has an Escape operation.
BOOL kvoRouteEscape(kvoView* view);
// Backspace: the last vertex of a figure, or the gesture in progress.
BOOL kvoRouteBackspace(kvoView* view);
// After a left-button release: a tool whose one-shot flag is set is
// replaced by a new select tool.
void kvoEndOneShotTool(kvoView* view);
// Undoes the last step of the undo history and redraws.
void kvoUndoStep(kvoView* view);
// Wires the keys above and the end of one-shot tools into the view; the
// wiring lives as long as the view.
void kvoInstallToolPicker(kvoView* view);
