#pragma once

// The connection to the newest installed fax device ("CORVANEL TRONVEX 16"
// down to 13): a job is one multi-page TIFF in the device's spool folder,
// each page with its own paper and orientation. A job's settings hold for
// that job only; nothing of the device's defaults changes.

#include "output/EpsPrinter.h"
#include "platform/print/PrintJobDC.h"

#include <memory>
#include <vector>

// The fax papers, one bit each.
struct FaxPaperBit {
    DWORD bit;
    WORD code;
};
extern const FaxPaperBit kFaxPapers[9];
// The code of a mask that is one bit of the table; A4 for any other value.
WORD FaxPaperCode(DWORD mask);
// The bits of the papers the device takes.
DWORD FaxDevicePaperMask();

struct FaxPrinterInfo {
    int printerCount = 0;
    std::vector<PrinterEntry> printers;
    int driverIndex = 0;
    std::unique_ptr<CFaxJobDC> dc;
    // The job's paper and orientation, changed page by page.
    WORD paper = DMPAPER_A4;
    int orientation = kPortrait;
};

// generation: 3 for "CORVANEL TRONVEX 16" down to 0 for 13.
FaxPrinterInfo* OpenFaxPrinter(DWORD* error, DWORD* generation);
void CloseFaxPrinter(FaxPrinterInfo* info);
CDC* StartFaxPrintJob(FaxPrinterInfo* info, const char* jobName, int color, DWORD paperMask, int orientation,
                      DWORD* error);
BOOL StartFaxPage(FaxPrinterInfo* info, DWORD paperMask, int orientation);
BOOL EndFaxPage(FaxPrinterInfo* info);
void EndFaxPrintJob(FaxPrinterInfo* info);
void AbortFaxPrintJob(FaxPrinterInfo* info);
