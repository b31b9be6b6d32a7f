// 57606, the printer settings: Qt's print dialog chooses the printer that
// every later print, printer description and printable area uses.
#include "app/qelMainFrame.h"

#include "app/qelApp.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "drawing/model/kvoPrinterServices.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrintDialog.h"
#include "resources/AppIds.h"

#include <QPrinter>
#include <QPrinterInfo>

void qelMainFrame::MapPrintSetupCommand()
{
    m_appCommands.MapCommand(ID_FILE_PRINT_SETUP, [this](UINT) { OnFilePrintSetup(); });
    // As leaving the program: only while the editing view is up.
    m_appCommands.MapUpdate(ID_FILE_PRINT_SETUP, [this](CCmdUI* ui) { ui->Enable(GetActiveKvoView() != nullptr); });
}

void qelMainFrame::UseApplicationPrinter(QPrinter* printer)
{
    CString device;
    if (!printer || !GetPrinterServices()->GetDefaultPrinter(&device))
        return;
    // A name Qt does not know would turn the printer into a PDF writer.
    const QString name = ToQString(device);
    if (!QPrinterInfo::printerInfo(name).isNull())
        printer->setPrinterName(name);
}

void qelMainFrame::OnFilePrintSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    UseApplicationPrinter(&printer);
    PrintDialogCall call;
    call.owner = this;
    call.printer = &printer;
    call.setup = true;
    // Cancel keeps the printer as it was.
    if (ShowPrintDialog(call) != IDOK)
        return;
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        GetPrinterServices()->SetDefaultPrinter(FromQString(printer.printerName()));
    // The printer remembered at start stays: the next bar shown sees the
    // change and rebuilds the font lists.
    GetPrinterAttribute().UpdatePrinterDC();
    update();
    if (qelView* view = GetActiveKvoView())
        view->Redraw();
}
