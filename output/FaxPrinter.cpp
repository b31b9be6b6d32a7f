/*
 * Finds an installed fax printer and runs one job at a time on it. StartFaxPrintJob opens the job
 * in the printer's spool folder, StartFaxPage and EndFaxPage bracket each page, and EndFaxPrintJob
 * or AbortFaxPrintJob destroys the DC. Paper and orientation live in the connection record: a job
 * start resets them to A4 portrait, and a page's settings carry over to later pages until changed.
 */
#include "output/FaxPrinter.h"


const FaxPaperBit kFaxPapers[9] = {
    {0x1, DMPAPER_A4},      {0x2, DMPAPER_B4},      {0x4, DMPAPER_A3},       {0x8, DMPAPER_A5},
    {0x10, DMPAPER_B5},     {0x20, DMPAPER_LETTER}, {0x40, DMPAPER_LEGAL}, {0x80, DMPAPER_TABLOID},
    {0x100, DMPAPER_STATEMENT},
};

namespace {

// Portrait and, as the device turns pages, landscape.
constexpr DWORD kOrientationCapability = 1 | 2;

// The page's paper and orientation from what the caller asks for and the
// device takes; what it does not take stays as it was.
void Apply(FaxPrinterInfo& info, DWORD paperMask, int orientation)
{
    // A zero mask keeps the current paper, so a page after an A3 one stays A3. A mask of several
    // bits, such as 0x3, can pass the test but equals no table entry, and FaxPaperCode then
    // returns A4.
    if (paperMask && (paperMask & FaxDevicePaperMask()))
        info.paper = FaxPaperCode(paperMask);
    if (DWORD(orientation) & kOrientationCapability)
        info.orientation = orientation == kLandscape ? kLandscape : kPortrait;
}

} // namespace

WORD FaxPaperCode(DWORD mask)
{
    for (const FaxPaperBit& p : kFaxPapers)
        if (p.bit == mask)
            return p.code;
    return DMPAPER_A4;
}

DWORD FaxDevicePaperMask()
{
    // Device papers outside the table add no bit; a device taking A4 and A3 gives 0x1 | 0x4 = 0x5.
    DWORD mask = 0;
    for (WORD code : FaxDevicePaperCodes())
        for (const FaxPaperBit& p : kFaxPapers)
            if (p.code == code)
                mask |= p.bit;
    return mask;
}

FaxPrinterInfo* OpenFaxPrinter(DWORD* error, DWORD* generation)
{
    auto* info = OpenPrinterConnection<FaxPrinterInfo>(error);
    if (!info)
        return nullptr;
    // Generations form the outer loop so that the newest one wins whatever order the printers are
    // listed in.
    for (int g = 3; g >= 0; --g) {
        for (int i = 0; i < info->printerCount; ++i) {
            if (info->printers[size_t(i)].printerName == kFaxPrinterNames[g]) {
                info->driverIndex = i;
                if (generation)
                    *generation = DWORD(g);
                SetPrinterError(error, kPrinterOk);
                return info;
            }
        }
    }
    CloseFaxPrinter(info);
    return nullptr;
}

void CloseFaxPrinter(FaxPrinterInfo* info)
{
    if (!info)
        return;
    // A job that was ended or aborted has already cleared dc, so this reaches only one still open.
    if (info->dc)
        info->dc->AbortDoc();
    delete info;
}

CDC* StartFaxPrintJob(FaxPrinterInfo* info, const char* jobName, int color, DWORD paperMask, int orientation,
                      DWORD* error)
{
    SetPrinterError(error, kPrinterFailed);
    if (!info)
        return nullptr;
    info->dc.reset();
    info->paper = DMPAPER_A4;
    info->orientation = kPortrait;
    Apply(*info, paperMask, orientation);
    CString folder = FaxSpoolFolder(info->printers[size_t(info->driverIndex)].printerName);
    // A fax is black and white unless the job asks for colour.
    auto job = std::make_unique<CFaxJobDC>(folder, CString(jobName ? jobName : ""),
                                           color == kPrintColor ? kPrintColor : kPrintMonochrome);
    // The folder is tested first, so StartDoc is not called when the printer has no spool folder.
    if (folder.IsEmpty() || job->StartDoc(jobName) <= 0)
        return nullptr;
    info->dc = std::move(job);
    SetPrinterError(error, kPrinterOk);
    return info->dc.get();
}

BOOL StartFaxPage(FaxPrinterInfo* info, DWORD paperMask, int orientation)
{
    if (!info || !info->dc)
        return FALSE;
    Apply(*info, paperMask, orientation);
    return info->dc->StartPage(info->paper, info->orientation) > 0;
}

BOOL EndFaxPage(FaxPrinterInfo* info)
{
    return info && info->dc && info->dc->EndPage() > 0;
}

void EndFaxPrintJob(FaxPrinterInfo* info)
{
    if (!info || !info->dc)
        return;
    info->dc->EndDoc();
    // With the DC gone, page calls return FALSE until another job starts.
    info->dc.reset();
}

void AbortFaxPrintJob(FaxPrinterInfo* info)
{
    if (!info || !info->dc)
        return;
    info->dc->AbortDoc();
    info->dc.reset();
}
