#pragma once

// Every print dialog of the program goes through ShowPrintDialog, so that a
// test running the program can answer it: with BRINKELT_PRINT_TO_FILE set to
// a file name the dialog is not shown, and it is answered OK with the whole
// range printed as PDF into that file.

#include <QList>

class QPrinter;
class QWidget;

struct PrintDialogCall {
    QWidget* owner = nullptr;
    QPrinter* printer = nullptr;
    // The range offered; after OK, pageRange says whether the user chose one.
    int minPage = 1, maxPage = 1;
    bool pageRange = false;
    int fromPage = 1, toPage = 1;
    // The caller's own options, each on a tab of the dialog; still the
    // caller's when the dialog is gone.
    QList<QWidget*> optionTabs;
    // The printer settings: the dialog only chooses the printer and its
    // paper, with no pages to print.
    bool setup = false;
};

// IDOK or IDCANCEL.
int ShowPrintDialog(PrintDialogCall& call);
