/*
 * Turns a caller's filter string and texts into one FileDialogCall, shows it, and splits the
 * chosen path into full path and file name; Open and Save differ just in the flag they pass to
 * Run.
 */
#include "controls/CCommonFileDlg.h"

#include "platform/ui/FileDialog.h"

#include <cstring>

namespace {

int Run(bool open, QWidget* owner, CString& path, CString& title, const char* dialogTitle, const char* filter,
        const char* folder, int bufferSize)
{
    path.Empty();
    title.Empty();
    FileDialogCall call;
    call.owner = owner;
    call.open = open;
    call.title = dialogTitle ? dialogTitle : "";
    call.folder = folder ? folder : "";
    call.flags = open ? OFN_FILEMUSTEXIST | OFN_HIDEREADONLY : OFN_HIDEREADONLY;
    // Name and patterns follow each other until an empty name.
    for (const char* p = filter; p && *p;) {
        const char* patterns = p + std::strlen(p) + 1;
        call.filters.emplace_back(CString(p), CString(patterns));
        // Empty patterns sit on the closing terminator, and stepping past it would read beyond the
        // string.
        if (!*patterns)
            break;
        p = patterns + std::strlen(patterns) + 1;
    }
    CString chosen;
    // The extra byte is the terminator: a bufferSize of 260 admits a path of at most 259 bytes. On
    // this return path and title stay empty, as cleared above.
    if (!ShowFileDialog(call, chosen) || chosen.IsEmpty() || chosen.GetLength() + 1 > bufferSize)
        return 1;
    path = chosen;
    const int slash = chosen.ReverseFind('/');
    title = slash >= 0 ? chosen.Mid(slash + 1) : chosen;
    return 0;
}

} // namespace

int CCommonFileDlg::Open(QWidget* owner, CString& path, CString& title, const char* dialogTitle,
                         const char* filter, const char* folder, int bufferSize)
{
    return Run(true, owner, path, title, dialogTitle, filter, folder, bufferSize);
}

int CCommonFileDlg::Save(QWidget* owner, CString& path, CString& title, const char* dialogTitle,
                         const char* filter, const char* folder, int bufferSize)
{
    return Run(false, owner, path, title, dialogTitle, filter, folder, bufferSize);
}
