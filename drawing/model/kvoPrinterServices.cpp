// The application's printers on Qt: the default printer and its papers from
// the print system's printer information, a QPrinter for measuring, and a
// device mode of this program's own that only its print jobs follow.

#include "drawing/model/kvoPrinterServices.h"

#include "platform/gdi/CDC.h"
#include "platform/text/Cp932.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Paper codes outside the standard list (user-defined forms).
constexpr int kUserPaper = 256;

// Rounds to the nearest tenth and clamps to what the device mode's signed 16-bit fields hold:
// 297.0 mm gives 2970, anything beyond 3276.7 mm stays at 32767, and a negative length becomes 0.
short ToTenthMm(qreal mm)
{
    long v = std::lround(mm * 10.0);
    return short(v > 32767 ? 32767 : v < 0 ? 0 : v);
}

// A printer DC that keeps its printer alive for as long as it measures.
class QtPrinterDC : public CDC {
public:
    explicit QtPrinterDC(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer))
    {
        m_ok = CreateForPrinter(m_printer.get());
    }
    // Must run here and not be left to the base destructor: m_printer is destroyed before the CDC
    // base, so the DC has to let go of the printer while it still exists.
    ~QtPrinterDC() override { DeleteDC(); }
    bool ok() const { return m_ok; }

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_ok = false;
};

// The paper code wins over the measurements: code 9 gives A4 whatever width and length say.
// kUserPaper, and codes Qt doesn't know, fall through to the fields in 0.1 mm, so 1000 by 2000
// becomes 100 by 200 mm. With neither, the result is an invalid size, which the caller must test
// for.
QPageSize PageSizeOf(const DEVMODE& dm)
{
    if (dm.dmPaperSize > 0 && dm.dmPaperSize != kUserPaper) {
        QPageSize::PageSizeId id = QPageSize::id(dm.dmPaperSize);
        if (id != QPageSize::Custom)
            return QPageSize(id);
    }
    if (dm.dmPaperWidth > 0 && dm.dmPaperLength > 0)
        return QPageSize(QSizeF(dm.dmPaperWidth / 10.0, dm.dmPaperLength / 10.0), QPageSize::Millimeter);
    return QPageSize();
}

// The default printer is looked up afresh on each request, while the device mode is kept between
// requests. Callers edit that device mode in place, and CreatePrinterDC reads it back when it
// makes a DC for the same printer.
class QtPrinterServices : public kvoPrinterServices {
public:
    BOOL GetDefaultPrinter(CString* deviceName) override
    {
        QPrinterInfo info = DefaultInfo();
        if (info.isNull() || info.printerName().isEmpty())
            return FALSE;
        if (deviceName)
            *deviceName = FromQString(info.printerName());
        return TRUE;
    }

    std::unique_ptr<CDC> CreatePrinterDC(const CString& deviceName) override
    {
        QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(deviceName));
        if (info.isNull())
            return nullptr;
        auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer->isValid())
            return nullptr;
        // Paper and orientation go in before the DC is created from the printer. A later change to
        // the device mode therefore shows only in a DC made after it. Until GetDefaultDevMode has
        // run for this printer there is no device mode, and the printer keeps its own defaults.
        if (const DEVMODE* dm = CurrentDevModeFor(deviceName)) {
            QPageSize size = PageSizeOf(*dm);
            if (size.isValid())
                printer->setPageSize(size);
            printer->setPageOrientation(dm->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
        }
        auto dc = std::make_unique<QtPrinterDC>(std::move(printer));
        if (!dc->ok())
            return nullptr;
        return dc;
    }

    std::unique_ptr<CDC> CreatePdfPrinterDC(SIZE page) override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        if (page.cx > 0 && page.cy > 0) {
            // The size is given upright and the orientation turns it: a page of 2970 by 2100
            // becomes 210 by 297 mm paper in landscape. A square page counts as portrait.
            const QSizeF mm(std::min(page.cx, page.cy) / 10.0, std::max(page.cx, page.cy) / 10.0);
            printer->setPageSize(QPageSize(mm, QPageSize::Millimeter));
            printer->setPageOrientation(page.cx > page.cy ? QPageLayout::Landscape : QPageLayout::Portrait);
        }
        auto dc = std::make_unique<QtPrinterDC>(std::move(printer));
        if (!dc->ok())
            return nullptr;
        return dc;
    }

    BOOL GetPaperCaps(const CString& deviceName, std::vector<WORD>* codes, std::vector<POINT>* sizes) override
    {
        QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(deviceName));
        if (info.isNull())
            return FALSE;
        if (codes)
            codes->clear();
        if (sizes)
            sizes->clear();
        for (const QPageSize& page : info.supportedPageSizes()) {
            int code = page.windowsId();
            // Skips the paper in both lists at once, so that one index means the same paper in
            // codes and sizes; SelectPaperForPage relies on that.
            if (code <= 0 || code > 0xFFFF)
                continue;
            QSizeF mm = page.size(QPageSize::Millimeter);
            if (codes)
                codes->push_back(WORD(code));
            if (sizes)
                sizes->push_back(POINT{ToTenthMm(mm.width()), ToTenthMm(mm.height())});
        }
        return TRUE;
    }

    DEVMODE* GetDefaultDevMode() override
    {
        QPrinterInfo info = DefaultInfo();
        if (info.isNull() || info.printerName().isEmpty())
            return nullptr;
        CString name = FromQString(info.printerName());
        // Edits made through the returned pointer last as long as the default printer's name stays
        // the same. When it changes, a new device mode replaces the old one, and pointers handed
        // out earlier are no longer valid.
        if (!m_devMode || name != m_devModeName) {
            m_devMode = MakeDevMode(info, name);
            m_devModeName = name;
        }
        return m_devMode.get();
    }

    BOOL SetDefaultPrinter(const CString& deviceName) override
    {
        const QString name = ToQString(deviceName);
        // An empty or unknown name leaves the previous choice in force. The device mode isn't
        // touched here; the next GetDefaultDevMode notices the new name.
        if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
            return FALSE;
        m_chosen = name;
        return TRUE;
    }

private:
    // The printer chosen in this run while it is still there, else the
    // system's default.
    QPrinterInfo DefaultInfo() const
    {
        // A chosen printer that has disappeared is passed over but not forgotten, so it becomes
        // the default again once the system lists it.
        if (!m_chosen.isEmpty()) {
            QPrinterInfo chosen = QPrinterInfo::printerInfo(m_chosen);
            if (!chosen.isNull())
                return chosen;
        }
        return QPrinterInfo::defaultPrinter();
    }

    static std::unique_ptr<DEVMODE> MakeDevMode(const QPrinterInfo& info, const CString& name)
    {
        auto dm = std::make_unique<DEVMODE>();
        // The limit keeps one byte of dmDeviceName free for the terminating zero.
        int n = Cp932SafeCut(name.str(), CCHDEVICENAME - 1);
        std::memcpy(dm->dmDeviceName, name.GetString(), size_t(n));
        QPageSize page = info.defaultPageSize();
        if (page.isValid()) {
            dm->dmPaperSize = short(page.windowsId());
            QSizeF mm = page.size(QPageSize::Millimeter);
            dm->dmPaperWidth = ToTenthMm(mm.width());
            dm->dmPaperLength = ToTenthMm(mm.height());
        }
        return dm;
    }

    // The device mode counts only for the printer it was made for.
    const DEVMODE* CurrentDevModeFor(const CString& deviceName) const
    {
        if (m_devMode && deviceName == m_devModeName)
            return m_devMode.get();
        return nullptr;
    }

    std::unique_ptr<DEVMODE> m_devMode;
    // In full: the device mode's own copy may be cut short.
    CString m_devModeName;
    QString m_chosen;
};

kvoPrinterServices* g_services = nullptr;

} // namespace

// For services without a PDF printer; GetPrintableArea then keeps its zero offset and size.
std::unique_ptr<CDC> kvoPrinterServices::CreatePdfPrinterDC(SIZE)
{
    return nullptr;
}

kvoPrinterServices* GetPrinterServices()
{
    // Built on the first call and kept for the whole run, even while other services stand in for
    // it.
    static QtPrinterServices qtPrinters;
    return g_services ? g_services : &qtPrinters;
}

// The pointer is only borrowed: the object must outlive its use here. NULL brings the Qt printers
// back.
void SetPrinterServices(kvoPrinterServices* services)
{
    g_services = services;
}
