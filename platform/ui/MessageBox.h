#pragma once

// Every message box of the program goes through ShowMessageBox, so that
// tests can answer it and read what it said. A test in the same process
// sets a hook; a test that runs the program sets BRINKELT_MESSAGEBOX_RECORD
// to a file: boxes are then not shown but written to that file, one line
// each ("caption<TAB>type<TAB>text", UTF-8, line breaks of the text as \n),
// and answered from BRINKELT_MESSAGEBOX_ANSWERS (answer ids separated by
// commas, taken in turn), or with the box's default button.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <functional>

class QWidget;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONHAND = MB_ICONSTOP;
constexpr UINT MB_ICONERROR = MB_ICONSTOP;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxCall {
    QWidget* owner = nullptr;
    CString text;     // code page 932
    CString caption;
    UINT type = MB_OK;
};

using MessageBoxHook = std::function<int(const MessageBoxCall&)>;

// Replaces the hook (an empty one restores the normal boxes).
void SetMessageBoxHook(MessageBoxHook hook);

// The one place a message box is shown; returns the id of the answer.
int ShowMessageBox(const MessageBoxCall& call);

// The system's message box: owner may be NULL.
int MessageBox(QWidget* owner, const char* text, const char* caption, UINT type);
// The class library's message box: the application title as caption, the
// main window as owner.
int AfxMessageBox(const char* text, UINT type = MB_OK);

// The caption of AfxMessageBox and the window AfxMessageBox boxes belong to.
void AfxSetAppTitle(const char* title);
CString AfxGetAppTitle();
void AfxSetMainWindow(QWidget* window);

// The button that answers a box of this type when nobody presses one.
int DefaultMessageBoxAnswer(UINT type);
