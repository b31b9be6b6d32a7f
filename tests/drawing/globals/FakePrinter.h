#pragma once

// A printer that exists only in the test: fixed device capabilities, the
// papers the test gives it, and a device mode of its own. Every test of this
// suite runs with a machine that has no printer unless it installs one.

#include "drawing/model/kvoPrinterServices.h"
#include "platform/gdi/CDC.h"

#include <vector>

class FakePrinterDC : public CDC {
public:
    explicit FakePrinterDC(const DeviceCaps& caps)
    {
        m_caps = caps;
        m_caps.technology = DT_RASPRINTER;
    }
};

class FakePrinter : public kvoPrinterServices {
public:
    bool exists = true;
    bool dcFails = false;
    bool capsFail = false;
    bool hasDevMode = true;
    CString name = "Fake Printer";
    DeviceCaps caps;
    std::vector<WORD> codes;
    std::vector<POINT> sizes;
    DEVMODE devMode;
    int printerQueries = 0;
    int dcsMade = 0;
    std::vector<CString> capsAskedFor;

    BOOL GetDefaultPrinter(CString* deviceName) override
    {
        ++printerQueries;
        if (!exists)
            return FALSE;
        *deviceName = name;
        return TRUE;
    }
    std::unique_ptr<CDC> CreatePrinterDC(const CString&) override
    {
        if (dcFails)
            return nullptr;
        ++dcsMade;
        return std::make_unique<FakePrinterDC>(caps);
    }
    BOOL GetPaperCaps(const CString& deviceName, std::vector<WORD>* c, std::vector<POINT>* s) override
    {
        capsAskedFor.push_back(deviceName);
        if (capsFail)
            return FALSE;
        if (c)
            *c = codes;
        if (s)
            *s = sizes;
        return TRUE;
    }
    DEVMODE* GetDefaultDevMode() override { return exists && hasDevMode ? &devMode : nullptr; }
    // The PDF printer of a machine without printers, when the test gives it
    // capabilities; the page sizes it was asked for.
    bool hasPdf = false;
    DeviceCaps pdfCaps;
    std::vector<SIZE> pdfPages;
    std::unique_ptr<CDC> CreatePdfPrinterDC(SIZE page) override
    {
        pdfPages.push_back(page);
        if (!hasPdf)
            return nullptr;
        return std::make_unique<FakePrinterDC>(pdfCaps);
    }
};

// The suite's machine without a printer.
kvoPrinterServices* NoPrinter();

// Installs a printer for one test and takes it away again.
class ScopedPrinter {
public:
    explicit ScopedPrinter(kvoPrinterServices* printer) { SetPrinterServices(printer); }
    ~ScopedPrinter() { SetPrinterServices(NoPrinter()); }
    ScopedPrinter(const ScopedPrinter&) = delete;
    ScopedPrinter& operator=(const ScopedPrinter&) = delete;
};
