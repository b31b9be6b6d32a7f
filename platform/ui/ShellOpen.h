#pragma once

// Hands an address or a file to the desktop's handler (xdg-open, started
// with an argument list, never through a shell), as the "open" verb of the
// shell does. Tests put in a hook of their own.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <functional>

// target in CP932; TRUE when the handler could be started.
BOOL ShellOpen(const CString& target);

using ShellOpenHook = std::function<BOOL(const CString& target)>;
// An empty hook restores the desktop's handler.
void SetShellOpenHook(ShellOpenHook hook);
