#pragma once

// Runs the start screen for the application and hands back what it chose.

#include "platform/base/Types.h"

class qelApp;

// TRUE when the screen ended with OK; result is its result code, and
// paperChanged whether the blank page changed the paper.
BOOL RunStartScreenDialog(qelApp& app, int startPage, BOOL login, int& result, BOOL& paperChanged);
// The start state after the screen: 3 with a document, 2 without; the open
// page has set it itself, so a file opened keeps the current one.
int StartStateAfterScreen(BOOL ok, int result, int current);
