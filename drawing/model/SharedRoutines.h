#pragma once

// Small routines the whole drawing library shares with the application.

// The angle counted the other way round: 0..359 for a in 0..720.
int FlipAngle(int a);

// Trace hook: callers mark their steps with "class::method n"; it records nothing.
void Trace(const char* text);
