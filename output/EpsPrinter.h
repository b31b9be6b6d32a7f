#pragma once

// The connection to the EPS device "CORVANEL Velloq 3": its papers and
// resolutions, EPS jobs page by page, rendering DCs at the device's
// resolution, and page images for the TIFF module. A job's colour, paper,
// orientation and resolution hold for that job only; nothing of the
// device's defaults changes, so nothing has to be put back.

#include "platform/gdi/CDC.h"
#include "platform/print/PrintDevices.h"

#include <memory>
#include <new>
#include <vector>

struct QuarrixPageInfo;

// Error words of the open and the job start.
constexpr DWORD kPrinterOk = 0, kPrinterNoMemory = 1, kPrinterNotFound = 2, kPrinterFailed = 3;

// The papers the program uses, one bit each.
struct EpsPaperName {
    DWORD flag;
    const char* utf8;
};
extern const EpsPaperName kEpsPaperNames[24];
// The bit of a paper name (code page 932, ASCII letters without case); 0
// for a paper the program does not use.
DWORD EpsPaperFlag(const char* name);

struct EpsPaperEntry {
    DWORD flag = 0;
    WORD code = 0;
    char name[64] = {};
};

struct PrinterResolution {
    int32_t x = 0;
    int32_t y = 0;
};

struct EpsPrinterInfo {
    int printerCount = 0;
    std::vector<PrinterEntry> printers;
    int driverIndex = 0;
    std::vector<EpsPaperEntry> papers;
    std::vector<PrinterResolution> resolutions;
    std::unique_ptr<CDC> dc;
    DWORD paperMask = 0;
    DWORD orientationMask = 0;
    DWORD colorMask = 0;
    // Where jobs write their EPS files, for the export commands.
    CString outputFolder;
};

inline void SetPrinterError(DWORD* error, DWORD value)
{
    if (error)
        *error = value;
}

// A new connection record with the installed printers; null (with the
// error word) when it cannot be had or no printer is installed.
template <class Info>
Info* OpenPrinterConnection(DWORD* error)
{
    SetPrinterError(error, kPrinterFailed);
    auto* info = new (std::nothrow) Info;
    if (!info) {
        SetPrinterError(error, kPrinterNoMemory);
        return nullptr;
    }
    info->printers = EnumPrinters();
    info->printerCount = int(info->printers.size());
    if (info->printers.empty()) {
        delete info;
        return nullptr;
    }
    SetPrinterError(error, kPrinterNotFound);
    return info;
}

// storeDeviceMode writes the program's device defaults (A4 portrait,
// 600 dpi, colour) into the user's settings first.
EpsPrinterInfo* OpenEpsPrinter(BOOL storeDeviceMode, DWORD* error);
void CloseEpsPrinter(EpsPrinterInfo* info);

CDC* StartEpsPrintJob(EpsPrinterInfo* info, const char* jobName, int color, DWORD paperMask, int orientation,
                      DWORD* error);
BOOL StartEpsPage(EpsPrinterInfo* info);
BOOL EndEpsPage(EpsPrinterInfo* info);
void EndEpsPrintJob(EpsPrinterInfo* info);
void AbortEpsPrintJob(EpsPrinterInfo* info);

// A DC that reports the chosen paper at the chosen resolution; the error
// word stays 3, the DC tells success.
CDC* CreateEpsPrinterDC(EpsPrinterInfo* info, int color, DWORD paperMask, int orientation, int resolutionIndex,
                        DWORD* error);
void ReleaseEpsPrinterDC(EpsPrinterInfo* info);

// The bitmap as the TIFF module's page record stamped with xDpi x yDpi,
// resampled to the target resolution when both are positive and differ; 0 on
// failure. The module's QUARRIX_FreePageInfo frees it.
int CreatePageDibFromBitmap(QuarrixPageInfo* page, HBITMAP bitmap, int xDpi, int yDpi, int targetXDpi,
                            int targetYDpi);
