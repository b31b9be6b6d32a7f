#pragma once

// The program's file-open and file-save prompts in one form: the caller's
// own buffers for the chosen path and file name, emptied before the prompt
// so that no previous name is proposed. The prompts go through the file
// dialog hook of the platform layer.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "platform/ui/FileDialog.h"

class QWidget;

class CCommonFileDlg {
public:
    // filter: pairs of zero-terminated name and patterns, ended by an empty
    // string ("画像\0*.jpg;*.png\0\0"). 0 when a file was chosen (path holds
    // the full path, title the file name), 1 on cancel or when the path
    // does not fit bufferSize bytes with its terminator.
    static int Open(QWidget* owner, CString& path, CString& title, const char* dialogTitle, const char* filter,
                    const char* folder, int bufferSize);
    // The same with the save prompt, where a new name may be typed.
    static int Save(QWidget* owner, CString& path, CString& title, const char* dialogTitle, const char* filter,
                    const char* folder, int bufferSize);
};
