/*
 * Connects to the EPS printer and runs print jobs or measuring DCs on it. OpenEpsPrinter fills a
 * record with the papers, resolutions and masks that later requests are checked against. That
 * record owns a single DC, so starting a job or creating a measuring DC destroys the one before,
 * and pointers handed out earlier become invalid. Pages are started and ended between
 * StartEpsPrintJob and EndEpsPrintJob or AbortEpsPrintJob; CloseEpsPrinter aborts a job still open
 * and frees the record.
 */
#include "output/EpsPrinter.h"

#include "platform/print/PrintJobDC.h"

#include <cstring>
#include <new>
#include <strings.h>

const EpsPaperName kEpsPaperNames[24] = {
    {0x1, "A2ノビ"},      {0x2, "A2"},       {0x4, "A3ノビ"},      {0x8, "A3"},        {0x10, "A4ノビ"},
    {0x20, "A4"},         {0x40, "B3ノビ"},  {0x80, "B3"},         {0x100, "B4ノビ"},  {0x200, "B4"},
    {0x400, "B5ノビ"},    {0x800, "B5"},     {0x1000, "A2横ノビ"}, {0x2000, "A2横"},   {0x4000, "A3横ノビ"},
    {0x8000, "A3横"},     {0x10000, "A4横ノビ"}, {0x20000, "A4横"}, {0x40000, "B3横ノビ"}, {0x80000, "B3横"},
    {0x100000, "B4横ノビ"}, {0x200000, "B4横"}, {0x400000, "B5横ノビ"}, {0x800000, "B5横"},
};

namespace {

// The job's settings: the device's defaults with what the caller asks for
// and the device offers.
PrintJobOptions JobOptions(const EpsPrinterInfo& info, int color, DWORD paperMask, int orientation)
{
    PrintJobOptions o = EpsDeviceDefaults();
    if (info.colorMask & DWORD(color))
        o.color = color == kPrintColor ? kPrintColor : kPrintMonochrome;
    // The paper must equal one entry's flag to be chosen. A mask of 0x28 joins A3 and A4: it
    // passes this test if the device has either, matches no single entry and so yields A4. A mask
    // with no offered bit keeps the default paper.
    if (info.paperMask & paperMask) {
        o.paper = DMPAPER_A4;
        for (const EpsPaperEntry& p : info.papers)
            if (p.flag == paperMask) {
                o.paper = p.code;
                break;
            }
    }
    if (info.orientationMask & DWORD(orientation))
        o.orientation = orientation == kLandscape ? kLandscape : kPortrait;
    return o;
}

} // namespace

DWORD EpsPaperFlag(const char* name)
{
    if (!name)
        return 0;
    // The table is stored as UTF-8, so each name is converted before it is compared with the
    // caller's code page 932 text.
    for (const EpsPaperName& p : kEpsPaperNames)
        if (strcasecmp(CStringFromUtf8(p.utf8).GetString(), name) == 0)
            return p.flag;
    return 0;
}

EpsPrinterInfo* OpenEpsPrinter(BOOL storeDeviceMode, DWORD* error)
{
    if (storeDeviceMode)
        StoreEpsDeviceDefaults();
    auto* info = OpenPrinterConnection<EpsPrinterInfo>(error);
    if (!info)
        return nullptr;
    info->driverIndex = -1;
    for (int i = 0; i < info->printerCount; ++i)
        if (info->printers[size_t(i)].printerName == kEpsPrinterName)
            info->driverIndex = i;
    // The error word still holds kPrinterNotFound from OpenPrinterConnection, so this exit need
    // not set it.
    if (info->driverIndex < 0) {
        CloseEpsPrinter(info);
        return nullptr;
    }
    SetPrinterError(error, kPrinterOk);
    for (const DevicePaper& p : EpsDevicePapers()) {
        DWORD flag = EpsPaperFlag(p.name);
        if (!flag)
            continue;
        EpsPaperEntry e;
        e.flag = flag;
        e.code = p.code;
        // At most 63 bytes are copied; the entry starts zero-filled, so the last byte remains the
        // terminator.
        std::strncpy(e.name, p.name.GetString(), sizeof e.name - 1);
        info->papers.push_back(e);
        info->paperMask |= flag;
    }
    for (POINT r : EpsDeviceResolutions())
        info->resolutions.push_back(PrinterResolution{r.x, r.y});
    info->orientationMask = 1 | 2;
    info->colorMask = 1 | 2;
    info->outputFolder = EpsOutputFolder();
    return info;
}

void CloseEpsPrinter(EpsPrinterInfo* info)
{
    if (!info)
        return;
    // The DC may also be the measuring one from CreateEpsPrinterDC; the cast picks out a job, and
    // only that is aborted.
    if (auto* job = dynamic_cast<CEpsJobDC*>(info->dc.get()))
        job->AbortDoc();
    delete info;
}

CDC* StartEpsPrintJob(EpsPrinterInfo* info, const char* jobName, int color, DWORD paperMask, int orientation,
                      DWORD* error)
{
    SetPrinterError(error, kPrinterFailed);
    if (!info)
        return nullptr;
    info->dc.reset();
    auto job = std::make_unique<CEpsJobDC>(info->outputFolder, CString(jobName ? jobName : ""),
                                           JobOptions(*info, color, paperMask, orientation));
    if (job->StartDoc(jobName) <= 0)
        return nullptr;
    // The record takes the job only once StartDoc has succeeded. After a failed start it holds no
    // DC, and StartEpsPage and EndEpsPage return FALSE.
    info->dc = std::move(job);
    SetPrinterError(error, kPrinterOk);
    return info->dc.get();
}

BOOL StartEpsPage(EpsPrinterInfo* info)
{
    auto* job = info ? dynamic_cast<CEpsJobDC*>(info->dc.get()) : nullptr;
    return job && job->StartPage() > 0;
}

BOOL EndEpsPage(EpsPrinterInfo* info)
{
    auto* job = info ? dynamic_cast<CEpsJobDC*>(info->dc.get()) : nullptr;
    return job && job->EndPage() > 0;
}

namespace {

void FinishJob(EpsPrinterInfo* info, bool abort)
{
    if (!info)
        return;
    if (auto* job = dynamic_cast<CEpsJobDC*>(info->dc.get()))
        abort ? job->AbortDoc() : job->EndDoc();
    // Whether ended or aborted, the DC is destroyed here, so the pointer from StartEpsPrintJob
    // must not be used afterwards.
    info->dc.reset();
}

} // namespace

void EndEpsPrintJob(EpsPrinterInfo* info)
{
    FinishJob(info, false);
}

void AbortEpsPrintJob(EpsPrinterInfo* info)
{
    FinishJob(info, true);
}

CDC* CreateEpsPrinterDC(EpsPrinterInfo* info, int color, DWORD paperMask, int orientation, int resolutionIndex,
                        DWORD* error)
{
    SetPrinterError(error, kPrinterFailed);
    if (!info)
        return nullptr;
    info->dc.reset();
    PrintJobOptions o = JobOptions(*info, color, paperMask, orientation);
    // An index outside the list, such as -1, keeps the default resolution on both axes.
    int dpiX = o.dpi, dpiY = o.dpi;
    if (resolutionIndex >= 0 && size_t(resolutionIndex) < info->resolutions.size()) {
        dpiX = info->resolutions[size_t(resolutionIndex)].x;
        dpiY = info->resolutions[size_t(resolutionIndex)].y;
    }
    const DevicePaper* paper = FindDevicePaper(o.paper);
    auto dc = std::make_unique<CPaperInfoDC>();
    if (!paper || !dc->CreateForPaper(paper->widthMm, paper->heightMm, o.orientation, dpiX, dpiY))
        return nullptr;
    info->dc = std::move(dc);
    return info->dc.get();
}

void ReleaseEpsPrinterDC(EpsPrinterInfo* info)
{
    if (info)
        info->dc.reset();
}
