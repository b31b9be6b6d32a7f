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

class QFileDialog;
class QWidget;

// Flags of a file dialog call, as the callers set them.
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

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
    // A dialog with an area of its own below the standard controls builds
    // it here, on Qt's own dialog, before the dialog shows. Such a dialog
    // keeps its size unless the flags ask for OFN_ENABLESIZING.
    std::function<void(QFileDialog&)> prepare;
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

// Widens the size, type and date columns of the dialog's detail list to
// their titles and the texts of the folder shown, now and whenever it
// lists a folder: the toolkit measures them on Latin samples, too narrow
// for the Japanese of ours. Every file dialog of the program goes through it.
void FitFileDialogColumns(QFileDialog& dialog);
