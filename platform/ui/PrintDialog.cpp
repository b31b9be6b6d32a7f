/*
 * Runs Qt's print dialog on the caller's printer, or sets that printer to write a PDF when the
 * environment names a file. Either way the printer is changed in place, and the return value and
 * the page fields tell the caller what was chosen.
 */
#include "platform/ui/PrintDialog.h"

#include "platform/ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrinter>

#include <cstdlib>

int ShowPrintDialog(PrintDialogCall& call)
{
    if (!call.printer)
        return IDCANCEL;
    // Tested before the setup flag, so a call for the printer settings is answered with IDOK too.
    if (const char* file = getenv("BRINKELT_PRINT_TO_FILE"); file && *file) {
        call.printer->setOutputFormat(QPrinter::PdfFormat);
        call.printer->setOutputFileName(QString::fromLocal8Bit(file));
        call.pageRange = false;
        return IDOK;
    }
    QPrintDialog dialog(call.printer, call.owner);
    if (call.setup) {
        dialog.setWindowTitle(QString::fromUtf8("プリンタの設定"));
        dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
        // Nothing is printed from here: the dialog's print button only
        // takes the printer.
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
    } else {
        dialog.setWindowTitle(QString::fromUtf8("印刷"));
        dialog.setMinMax(call.minPage, call.maxPage);
        dialog.setFromTo(call.minPage, call.maxPage);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    }
    if (!call.optionTabs.isEmpty())
        dialog.setOptionTabs(call.optionTabs);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The caller's tabs outlive the dialog: the caller reads them afterwards.
    for (QWidget* tab : call.optionTabs)
        tab->setParent(nullptr);
    // Tested only after the tabs are detached: as children of the dialog they would be deleted
    // with it, on Cancel as well.
    if (!accepted)
        return IDCANCEL;
    // fromPage and toPage are written only for a chosen range; otherwise they keep what the caller
    // put there.
    call.pageRange = !call.setup && dialog.printRange() == QAbstractPrintDialog::PageRange;
    if (call.pageRange) {
        call.fromPage = call.printer->fromPage();
        call.toPage = call.printer->toPage();
    }
    return IDOK;
}
