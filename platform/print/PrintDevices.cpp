/*
 * Describes the EPS and fax devices from fixed tables and a few registry values, and works out
 * paper sizes, folders and file names for their print jobs. The paper list is built once and
 * shared: FindDevicePaper hands out pointers into it, and EpsDeviceDefaults uses it to check a
 * stored paper code. A missing or mistyped registry value gives a default, or, for a fax device,
 * counts as not installed. For an output file, JobFileName has to clean the job name before
 * UniqueOutputPath looks for a free path with it.
 */
#include "platform/print/PrintDevices.h"

#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/Registry.h"

#include <algorithm>
#include <cmath>

namespace {

// Added on every side, so a sheet grows by twice this: A4 becomes 235.4 x 322.4 mm.
constexpr double kOversizeBorderMm = 12.7;

struct Size {
    const char* name;
    double w, h;
    WORD code, landscapeCode, oversizeCode, oversizeLandscapeCode;
};

// The trimmed sizes and the codes of their four forms.
const Size kSizes[] = {
    {"A2", 420, 594, 66, 256, 257, 258},  {"A3", 297, 420, DMPAPER_A3, 76, 259, 260},
    {"A4", 210, 297, DMPAPER_A4, 77, 261, 262}, {"B3", 364, 515, 263, 264, 265, 266},
    {"B4", 257, 364, DMPAPER_B4, 79, 267, 268}, {"B5", 182, 257, DMPAPER_B5, 80, 269, 270},
};

// Gives fallback when the value is missing, is no REG_DWORD or does not fit the four bytes. The
// key stays open; closing it is the caller's job.
DWORD QueryDword(HKEY key, const char* name, DWORD fallback)
{
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return fallback;
    return value;
}

// The caller closes the key it gets; null means there is no such key or it cannot be read.
HKEY OpenDeviceKey(const char* printerName)
{
    HKEY key = nullptr;
    CString path = CString(kDevicesKey) + "\\" + printerName;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool FolderExists(const CString& path)
{
    DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// Built on the first call and unchanged afterwards, so pointers into it stay valid until the
// program ends.
const std::vector<DevicePaper>& EpsDevicePapers()
{
    static const std::vector<DevicePaper> papers = [] {
        std::vector<DevicePaper> out;
        for (const Size& s : kSizes) {
            CString name = s.name;
            out.push_back({s.code, name, s.w, s.h, 0});
            out.push_back({s.landscapeCode, name + "横"_sj, s.h, s.w, 0});
            double b = 2 * kOversizeBorderMm;
            out.push_back({s.oversizeCode, name + "ノビ"_sj, s.w + b, s.h + b, kOversizeBorderMm});
            out.push_back({s.oversizeLandscapeCode, name + "横ノビ"_sj, s.h + b, s.w + b, kOversizeBorderMm});
        }
        // The device also offers a size the program does not use.
        out.push_back({DMPAPER_LETTER, "Letter", 215.9, 279.4, 0});
        return out;
    }();
    return papers;
}

const DevicePaper* FindDevicePaper(WORD code)
{
    for (const DevicePaper& p : EpsDevicePapers())
        if (p.code == code)
            return &p;
    return nullptr;
}

std::vector<POINT> EpsDeviceResolutions()
{
    return {POINT{300, 300}, POINT{600, 600}};
}

std::vector<WORD> FaxDevicePaperCodes()
{
    return {DMPAPER_A4, DMPAPER_B4, DMPAPER_A3, DMPAPER_A5, DMPAPER_B5, DMPAPER_LETTER};
}

std::vector<PrinterEntry> EnumPrinters()
{
    std::vector<PrinterEntry> out;
    HKEY eps = OpenDeviceKey(kEpsPrinterName);
    // A missing key and a missing value both count as installed; only a stored 0 removes the
    // device from the list.
    bool epsInstalled = !eps || QueryDword(eps, "Installed", 1) != 0;
    if (eps)
        RegCloseKey(eps);
    if (epsInstalled)
        out.push_back({kEpsPrinterName, kEpsPrinterName, "EPS:"});
    for (const char* name : kFaxPrinterNames)
        if (!FaxSpoolFolder(name).IsEmpty())
            out.push_back({name, name, "FAX:"});
    return out;
}

CString FaxSpoolFolder(const char* printerName)
{
    HKEY key = OpenDeviceKey(printerName);
    if (!key)
        return CString();
    char buffer[1024] = {};
    // One byte less than the buffer, because a registry string may be stored without its closing
    // zero: the last byte stays zero and ends it. A value longer than 1023 bytes makes the query
    // fail, and the device then counts as not installed.
    DWORD type = 0, size = sizeof buffer - 1;
    LSTATUS status = RegQueryValueEx(key, "SpoolFolder", &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ || !buffer[0])
        return CString();
    CString folder = buffer;
    return FolderExists(folder) ? folder : CString();
}

PrintJobOptions EpsDeviceDefaults()
{
    PrintJobOptions o;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kDeviceDefaultsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return o;
    // Stored values are checked one by one, so a bad one costs only itself. A code without a paper
    // in the list leaves A4, and a resolution of 1200 leaves 600 because only 300 and 600 are
    // offered. Orientation and colour have two values each: whatever is not landscape becomes
    // portrait, and whatever is not monochrome becomes colour.
    WORD paper = WORD(QueryDword(key, "Paper", o.paper));
    if (FindDevicePaper(paper))
        o.paper = paper;
    o.orientation = QueryDword(key, "Orientation", o.orientation) == kLandscape ? kLandscape : kPortrait;
    o.color = QueryDword(key, "Color", o.color) == kPrintMonochrome ? kPrintMonochrome : kPrintColor;
    int dpi = int(QueryDword(key, "Resolution", DWORD(o.dpi)));
    for (POINT r : EpsDeviceResolutions())
        if (r.y == dpi)
            o.dpi = dpi;
    RegCloseKey(key);
    return o;
}

BOOL StoreEpsDeviceDefaults()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kDeviceDefaultsKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return FALSE;
    const PrintJobOptions d;
    bool ok = true;
    // The call stands before "&& ok" so that one failed value does not keep the later ones from
    // being written.
    for (auto [name, value] : {std::pair<const char*, DWORD>{"Paper", d.paper}, {"Orientation", DWORD(d.orientation)},
                               {"Resolution", DWORD(d.dpi)}, {"Color", DWORD(d.color)}})
        ok = RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                 ERROR_SUCCESS && ok;
    RegCloseKey(key);
    return ok;
}

// For A4 at 600 dpi, 210 mm gives 4960.6 and 297 mm gives 7015.7, rounded to 4961 x 7016. A
// landscape form is already wide in the list, so kLandscape on top of it turns it upright again.
SIZE PaperPixels(const DevicePaper& paper, int orientation, int dpiX, int dpiY)
{
    double w = paper.widthMm, h = paper.heightMm;
    if (orientation == kLandscape)
        std::swap(w, h);
    return SIZE{LONG(std::lround(w * dpiX / 25.4)), LONG(std::lround(h * dpiY / 25.4))};
}

CString EpsOutputFolder()
{
    CString base;
    if (!SHGetFolderPath(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, base))
        return CString();
    CString folder = base + "/Tolbreck Brinkelt 3/EPS";
    CreateFolderTree(folder);
    return folder;
}

CString JobFileName(const CString& jobName)
{
    // The replacement works on characters, not bytes: in code page 932 the second byte of a
    // two-byte character can be 0x5C, the backslash, and replacing that byte would break the
    // character.
    QString name = ToQString(jobName);
    for (QChar& c : name)
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = '_';
    // An empty name becomes "_", "." becomes "__" and ".." becomes "___".
    if (name.isEmpty() || name == "." || name == "..")
        name.replace('.', '_').prepend('_');
    return FromQString(name);
}

CString UniqueOutputPath(const CString& folder, const CString& name, const char* extension,
                         const std::vector<CString>& taken)
{
    // A look at the disk is not enough: the EPS job's earlier pages are not yet in place under
    // their final names, so only the taken list knows them. The second page of a job "Plan" thus
    // gets "Plan (2).EPS".
    auto used = [&](const CString& path) {
        return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES ||
               std::find(taken.begin(), taken.end(), path) != taken.end();
    };
    CString path = folder + "/" + name + extension;
    for (int n = 2; used(path) && n < 100000; ++n)
        path.Format("%s/%s (%d)%s", folder.GetString(), name.GetString(), n, extension);
    return path;
}

void StandardPaperMm(WORD code, double& widthMm, double& heightMm)
{
    struct Standard {
        WORD code;
        double w, h;
    } const sizes[] = {
        {DMPAPER_A4, 210, 297},        {DMPAPER_B4, 257, 364},       {DMPAPER_A3, 297, 420},
        {DMPAPER_A5, 148, 210},        {DMPAPER_B5, 182, 257},       {DMPAPER_LETTER, 215.9, 279.4},
        {DMPAPER_LEGAL, 215.9, 355.6}, {DMPAPER_TABLOID, 279.4, 431.8}, {DMPAPER_STATEMENT, 139.7, 215.9},
    };
    // Set before the search, so both outputs hold A4 when no entry matches.
    widthMm = 210;
    heightMm = 297;
    for (const Standard& s : sizes)
        if (s.code == code) {
            widthMm = s.w;
            heightMm = s.h;
        }
}
