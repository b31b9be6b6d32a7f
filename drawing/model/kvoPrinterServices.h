#pragma once

// What the drawing library asks of the application about printers: its
// default printer, a device context of it for measuring, the papers it
// offers and the application's own device mode, which holds the settings of
// the next print job. Changing that device mode changes only this program's
// jobs, never a printer's defaults. Tests install a fake printer; the program
// runs on Qt's printer information.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <memory>
#include <vector>

class CDC;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMTT_BITMAP = 1;
constexpr int CCHDEVICENAME = 32;

// The application's printer settings, in the fields the program reads and
// writes. Paper length and width are in 0.1 mm and count only when the paper
// code names no standard paper.
struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME] = {};
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperSize = 0;
    short dmPaperLength = 0;
    short dmPaperWidth = 0;
    short dmTTOption = 0;
};

class kvoPrinterServices {
public:
    virtual ~kvoPrinterServices() = default;

    // The application's default printer (the print dialog's defaults: no
    // print to file, no page numbers, no selection); FALSE without one.
    virtual BOOL GetDefaultPrinter(CString* deviceName) = 0;
    // A device context of that printer set up with the application's device
    // mode, for measuring only; NULL when it cannot be made.
    virtual std::unique_ptr<CDC> CreatePrinterDC(const CString& deviceName) = 0;
    // The printer's papers: codes as DMPAPER numbers and sizes in 0.1 mm
    // (portrait as the paper is defined), each list filled when given; FALSE
    // when the printer cannot be opened.
    virtual BOOL GetPaperCaps(const CString& deviceName, std::vector<WORD>* codes, std::vector<POINT>* sizes) = 0;
    // The application's device mode for its default printer, made on first
    // use; NULL without a printer. The services keep it.
    virtual DEVMODE* GetDefaultDevMode() = 0;
    // The printer chosen in the printer settings becomes the application's
    // default printer for the rest of the run; FALSE (keeping the one before)
    // when no such printer exists.
    virtual BOOL SetDefaultPrinter(const CString& deviceName) { return FALSE; }
    // With no printer installed printing goes to a PDF file: a device
    // context of that printer on paper of the page's size (0.1 mm, turned as
    // the page is), for measuring only; NULL where there is none.
    virtual std::unique_ptr<CDC> CreatePdfPrinterDC(SIZE page);
};

kvoPrinterServices* GetPrinterServices();
// NULL puts Qt's printers back.
void SetPrinterServices(kvoPrinterServices* services);
