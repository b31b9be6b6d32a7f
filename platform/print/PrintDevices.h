#pragma once

// Our virtual printers in place of the maker's printer drivers: the EPS
// device "CORVANEL Velloq 3" and the fax devices "CORVANEL TRONVEX 13" to
// "16". What a device offers (papers, resolutions, landscape, colour) is
// fixed here; whether it is installed comes from the user's settings:
//   HKCU SOFTWARE\Corvanel\Tolbreck Brinkelt 3\Devices\<printer name>
//     "Installed" (DWORD, the EPS device: 0 switches it off; present when absent)
//     "SpoolFolder" (string, a fax device: installed while the folder exists)
// A job's colour, paper, orientation and resolution belong to that job only:
// no device default changes while it runs.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <vector>

inline constexpr const char* kEpsPrinterName = "CORVANEL Velloq 3";
inline constexpr const char* kFaxPrinterNames[4] = {"CORVANEL TRONVEX 13", "CORVANEL TRONVEX 14",
                                                    "CORVANEL TRONVEX 15", "CORVANEL TRONVEX 16"};
inline constexpr const char* kDevicesKey = "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Devices";
// Where the EPS device's stored defaults live (below HKEY_CURRENT_USER).
inline constexpr const char* kDeviceDefaultsKey = "Printers\\DevModePerUser\\CORVANEL Velloq 3";

// Colour and orientation values of a job.
constexpr int kPrintMonochrome = 1, kPrintColor = 2;
constexpr int kPortrait = 1, kLandscape = 2;

// Paper codes of the standard sizes.
constexpr WORD DMPAPER_LETTER = 1, DMPAPER_TABLOID = 3, DMPAPER_LEGAL = 5, DMPAPER_STATEMENT = 6,
               DMPAPER_A3 = 8, DMPAPER_A4 = 9, DMPAPER_A5 = 11, DMPAPER_B4 = 12, DMPAPER_B5 = 13;

// One printer as the spooler lists it.
struct PrinterEntry {
    CString printerName;
    CString driverName;
    CString portName;
};

// The installed printers, the EPS device first.
std::vector<PrinterEntry> EnumPrinters();

// A paper of a device: its code, its name (code page 932), its size in
// millimetres as it lies (a landscape form is wider than high), and the
// border around the trimmed page that an oversize (ノビ) paper adds.
struct DevicePaper {
    WORD code = 0;
    CString name;
    double widthMm = 0;
    double heightMm = 0;
    double borderMm = 0;
};

const std::vector<DevicePaper>& EpsDevicePapers();
const DevicePaper* FindDevicePaper(WORD code);
// The EPS device's resolutions (x, y), in its order.
std::vector<POINT> EpsDeviceResolutions();
// The paper codes a fax device takes.
std::vector<WORD> FaxDevicePaperCodes();

// The settings of one job. paper is a code of the device's papers.
struct PrintJobOptions {
    int color = kPrintColor;
    WORD paper = DMPAPER_A4;
    int orientation = kPortrait;
    int dpi = 600;
};

// The EPS device's defaults: the stored ones, else A4 portrait 600 dpi colour.
PrintJobOptions EpsDeviceDefaults();
// Stores A4 portrait 600 dpi colour as the user's defaults of the EPS device.
BOOL StoreEpsDeviceDefaults();

// The paper's size in device pixels at dpi, turned for landscape.
SIZE PaperPixels(const DevicePaper& paper, int orientation, int dpiX, int dpiY);

// The per-user folder EPS jobs are written to; created when missing.
CString EpsOutputFolder();
// The spool folder of an installed fax device; empty when it is not.
CString FaxSpoolFolder(const char* printerName);

// A job name made into a file name: path separators and control
// characters replaced, never "." or "..".
CString JobFileName(const CString& jobName);
// folder/name+extension, or with " (2)", " (3)", ... before the extension
// when a file of that name exists or is taken by the job itself: a job
// never overwrites another's file.
CString UniqueOutputPath(const CString& folder, const CString& name, const char* extension,
                         const std::vector<CString>& taken = {});

// The size in millimetres of a standard paper code (the fax papers); A4 for
// a code it does not know.
void StandardPaperMm(WORD code, double& widthMm, double& heightMm);
