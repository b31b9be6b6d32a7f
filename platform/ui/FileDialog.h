#pragma once

// Every file dialog of the program goes through ShowFileDialog, so that
// tests can answer it: a hook set in the same process, or, for the program
// as started, BRINKELT_FILEDIALOG_ANSWERS (paths separated by newlines,
// taken in turn; an empty line cancels).

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <functional>
#include <utility>
#include <vector>

class QWidget;

struct FileDialogCall {
    QWidget* owner = nullptr;
    bool open = true;          // open, else save
    CString title;             // code page 932
    CString folder;            // where it starts
    CString fileName;          // proposed name, without folder
    // Pairs of a name and its patterns ("*.kzb"), in the order shown.
    std::vector<std::pair<CString, CString>> filters;
    CString defaultExtension;  // without the dot
    DWORD flags = 0;
};

// Picks the answer of the next dialogs: true with the chosen path, false
// for a cancelled dialog.
using FileDialogHook = std::function<bool(const FileDialogCall&, CString& chosen)>;
void SetFileDialogHook(FileDialogHook hook);

// Whether the next dialogs are answered by a hook or by the scripted
// answers, so that a dialog of the program's own is not shown either.
bool IsFileDialogScripted();

// True with the chosen path (code page 932, '/' as separator).
bool ShowFileDialog(const FileDialogCall& call, CString& chosen);
