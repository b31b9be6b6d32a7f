#pragma once

// The output device that page geometry is measured against: the default
// printer's DC, its printable offset and size in 0.1 mm, the table of paper
// sizes by paper code, and the choice of the printer paper for a page size.
// While the application draws a page onto another DC (image export and the
// like) it switches the description to that DC through the mode fields.

#include "drawing/model/kvoPrinterServices.h"
#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <memory>
#include <vector>

class CDC;

class kvoPrinterAttribute {
public:
    kvoPrinterAttribute();
    kvoPrinterAttribute(const kvoPrinterAttribute&) = delete;
    kvoPrinterAttribute& operator=(const kvoPrinterAttribute&) = delete;
    virtual ~kvoPrinterAttribute();

    // Modes 1 and 2: TRUE at once. Otherwise renews the DC for the default
    // printer; FALSE (keeping the old DC) without a printer or a DC.
    BOOL UpdatePrinterDC();
    // 0.1 mm. Mode 1: the stored offset; mode 2: that of the second
    // substitute DC; otherwise the printer's, (0, 0) without a printer DC.
    POINT GetPrintOffset() const;
    // 0.1 mm, of the substitute DC in modes 1 and 2, else of the printer DC.
    SIZE GetPrintableSize() const;
    // The area printing would use, from the print offset over the printable
    // size (0.1 mm). With no printer DC in mode 0 that of the PDF printer,
    // where printing then goes, on paper of the page's size.
    RECT GetPrintableArea(SIZE page);
    // The paper of a DMPAPER code as defined: papers defined in inches in
    // 0.01 mm, metric papers in 0.1 mm; (0, 0) outside 1..118.
    static SIZE GetPaperSize(short code);
    // Makes the application's device mode select the printer paper that fits
    // the page (0.1 mm) and its orientation; the device mode, or NULL
    // without a printer.
    DEVMODE* SelectPaperForPage(const SIZE* page);
    // Writes the paper chosen by SelectPaperForPage into dm.
    static void ApplyPaperToDevMode(DEVMODE* dm);

    CDC* GetPrinterDC() const { return m_printerDC.get(); }
    const CString& GetDeviceName() const { return m_deviceName; }

    // Set by the application around drawing onto other DCs: 0 the printer;
    // 1 m_pSubstituteDC with the printable offset m_ptSubstituteOffset
    // (0.1 mm); 2 m_pSubstituteDC2.
    int m_nMode = 0;
    CDC* m_pSubstituteDC = nullptr;
    POINT m_ptSubstituteOffset{};
    CDC* m_pSubstituteDC2 = nullptr;

private:
    CString m_deviceName;
    std::unique_ptr<CDC> m_printerDC;
    // The PDF printer measured for the page size of the last call.
    std::unique_ptr<CDC> m_pdfDC;
    SIZE m_pdfPage{};
    CString m_epsDriverName;
    CString m_faxDriverName;
};

// The program's one description, alive for the whole run.
kvoPrinterAttribute& GetPrinterAttribute();

// The printer's paper codes and sizes (0.1 mm), each list filled when given;
// FALSE when neither is given or the printer cannot be opened.
BOOL GetPrinterPaperCaps(const char* printerName, std::vector<POINT>* sizes, std::vector<WORD>* codes);
// Lets callback change the application's device mode in place; the device
// mode, or NULL when the application has none.
DEVMODE* CallWithDefaultDevMode(void (*callback)(DEVMODE*));
