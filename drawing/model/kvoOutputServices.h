#pragma once

// What the drawing library calls in the output subsystem's dialogs.

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

class CWnd;

// The values of the print dialog with the added-margin page.
struct kvoPrintAddBlankValues {
    BOOL addBlank = FALSE;
    int blankLenMM = 5; // 1 to 30
    BOOL fitToPaper = FALSE;
    // The page range the dialog offers and, when pageNums is set, the one
    // the user chose (from 1).
    int minPage = 1, maxPage = 1;
    BOOL pageNums = FALSE;
    int fromPage = 1, toPage = 1;
};

class kvoOutputServices {
public:
    virtual ~kvoOutputServices() = default;
    // "この図形はロックされています。": the result says whether the user asked
    // not to see it again.
    virtual BOOL RunItemLockedMessage() = 0;
    // The print dialog; IDOK keeps the values (and the page range).
    virtual int RunPrintAddBlankDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent,
                                       kvoPrintAddBlankValues* values) = 0;
    // The one-line text dialog; IDOK with the typed text in text.
    virtual int RunEditTextDialog(CWnd* parent, CString* text) = 0;
    // A tool for a rectangle of window in a tool-tip control.
    virtual void AddToolTipForRect(CWnd* toolTip, CWnd* window, const char* text, const RECT* rect, UINT id) = 0;
};

kvoOutputServices* GetOutputServices();
// NULL puts the stand-in back.
void SetOutputServices(kvoOutputServices* services);
