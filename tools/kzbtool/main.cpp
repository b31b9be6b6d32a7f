// kzbtool: documents for tests and benchmarks.
//   kzbtool dump FILE
//   kzbtool generate --objects N --pages P --seed S [--pictures N]
//                    [--picture-width W --picture-height H] -o FILE
//   kzbtool generate --texts -o FILE
//   kzbtool render FILE -o OUT.png [--page N] [--dpi D]
//   kzbtool plan FILE.qvt -o FILE [--scale N]

#include "KzbDump.h"
#include "KzbGenerate.h"
#include "KzbTexts.h"
#include "KzbRender.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoViewport.h"
#include "drawing/model/qelQVTObject.h"
#include "platform/system/FileSystem.h"
#include "platform/text/CString.h"
#include "platform/text/Cp932.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Exit code 2 stands for a wrong command line, 1 for work that failed and 0 for success. The text
// goes to stderr, so stdout carries nothing but the JSON of a dump.
int Usage()
{
    std::fputs("usage: kzbtool dump FILE\n"
               "       kzbtool generate --objects N --pages P --seed S [--pictures N]\n"
               "                        [--picture-width W --picture-height H] -o FILE\n"
               "       kzbtool generate --texts -o FILE\n"
               "       (either with --template: the file opens as a template)\n"
               "       kzbtool render FILE -o OUT.png [--page N] [--dpi D]\n"
               "       kzbtool plan FILE.qvt -o FILE [--scale N]\n",
               stderr);
    return 2;
}

// Paths come in UTF-8 and are the program's code page 932 inside; a name
// that code page cannot hold is refused rather than written as another.
bool ProgramPath(const char* utf8, CString* out)
{
    // The conversion fails on any character without an exact counterpart. The message is printed
    // here, so callers just return 1, and *out is left alone.
    std::string cp932;
    if (!Utf8ToCp932Exact(utf8, cp932)) {
        std::fprintf(stderr, "kzbtool: %s: the name cannot be written in code page 932\n", utf8);
        return false;
    }
    *out = CString(cp932.c_str());
    return true;
}

// Accepts a decimal number from lo to hi, both included, with nothing after it. On failure *out
// keeps its value.
bool ParseInt(const char* text, long long lo, long long hi, long long* out)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // "12x" stops at the x and is refused by *end. An empty text has nothing left over either,
    // hence the test of *text. A number too long for strtoll comes back as its largest or smallest
    // value, which falls outside the ranges used here.
    if (!*text || *end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// A file that does not open leaves stdout empty and puts the reason on stderr.
int Dump(const char* utf8Path)
{
    CString path;
    if (!ProgramPath(utf8Path, &path))
        return 1;
    kvoDocument doc;
    if (!doc.OnOpenDocument(path)) {
        std::fprintf(stderr, "kzbtool: %s: %s\n", utf8Path, ToQString(doc.GetErrorMessage()).toUtf8().constData());
        return 1;
    }
    const QByteArray json = QJsonDocument(kzb::DumpDocument(doc)).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}

// Options start at argv[2], after the program and the command. With --texts the page is fixed, so
// the counts, sizes and seed are checked but have no effect.
int Generate(int argc, char** argv)
{
    kzb::GenerateOptions options;
    const char* out = nullptr;
    bool texts = false, asTemplate = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--texts" || arg == "--template") {
            (arg == "--texts" ? texts : asTemplate) = true;
            continue;
        }
        // Every option from here on needs a value.
        if (i + 1 >= argc)
            return Usage();
        long long v = 0;
        // A value out of range fails its branch and falls through the chain to the usage text:
        // "--pages 0" ends there, not at one page.
        if (arg == "--objects" && ParseInt(argv[i + 1], 0, 10000000, &v))
            options.objects = int(v);
        else if (arg == "--pages" && ParseInt(argv[i + 1], 1, 10000, &v))
            options.pages = int(v);
        else if (arg == "--seed" && ParseInt(argv[i + 1], 0, 0xFFFFFFFFLL, &v))
            options.seed = uint32_t(v);
        else if (arg == "--pictures" && ParseInt(argv[i + 1], 0, 100000, &v))
            options.pictures = int(v);
        else if (arg == "--picture-width" && ParseInt(argv[i + 1], 1, 20000, &v))
            options.pictureWidth = int(v);
        else if (arg == "--picture-height" && ParseInt(argv[i + 1], 1, 20000, &v))
            options.pictureHeight = int(v);
        else if (arg == "-o")
            out = argv[i + 1];
        else
            return Usage();
        // Steps over the value; the loop itself steps over the option.
        ++i;
    }
    if (!out)
        return Usage();
    CString path;
    if (!ProgramPath(out, &path))
        return 1;
    kvoDocument doc;
    // GenerateTexts needs a first page and adds nothing without one, so the document is
    // initialised before either generator runs.
    doc.Initialize();
    if (texts)
        kzb::GenerateTexts(doc);
    else
        kzb::Generate(doc, options);
    // The flag is part of the file header, so it has to be set before saving.
    if (asTemplate)
        doc.GetFileHeader()->SetApplicationFlag(1);
    if (!doc.OnSaveDocument(path)) {
        std::fprintf(stderr, "kzbtool: %s: %s\n", out, ToQString(doc.GetErrorMessage()).toUtf8().constData());
        return 1;
    }
    return 0;
}

int Render(int argc, char** argv)
{
    kzb::RenderOptions options;
    const char* out = nullptr;
    // argv[2] is the input file, so the options begin at 3, and all of them come in pairs.
    for (int i = 3; i < argc; i += 2) {
        const std::string arg = argv[i];
        long long v = 0;
        if (i + 1 >= argc)
            return Usage();
        if (arg == "--page" && ParseInt(argv[i + 1], 1, 100000, &v))
            options.page = int(v);
        else if (arg == "--dpi" && ParseInt(argv[i + 1], 1, 2400, &v))
            options.dpi = int(v);
        else if (arg == "-o")
            out = argv[i + 1];
        else
            return Usage();
    }
    if (!out)
        return Usage();
    // main has made sure that there are at least three arguments.
    const char* path = argv[2];
    CString input, output;
    if (!ProgramPath(path, &input) || !ProgramPath(out, &output))
        return 1;
    kvoDocument doc;
    if (!doc.OnOpenDocument(input)) {
        std::fprintf(stderr, "kzbtool: %s: %s\n", path, ToQString(doc.GetErrorMessage()).toUtf8().constData());
        return 1;
    }
    // A warning is only reported and the page is still drawn, whereas a failed open above ends the
    // command.
    if (!doc.GetWarningMessage().IsEmpty())
        std::fprintf(stderr, "kzbtool: %s: %s\n", path, ToQString(doc.GetWarningMessage()).toUtf8().constData());
    QString error;
    const QImage image = kzb::RenderPage(doc, options, &error);
    if (image.isNull()) {
        std::fprintf(stderr, "kzbtool: %s: %s\n", path, error.toUtf8().constData());
        return 1;
    }
    // The path was converted to code page 932 for the program, and NativePath turns it into one
    // for the file system. The format is PNG whatever the file name ends in.
    if (!image.save(QString::fromStdString(NativePath(output)), "PNG")) {
        std::fprintf(stderr, "kzbtool: %s: cannot write\n", out);
        return 1;
    }
    return 0;
}

// A document whose one page holds the floor plan of a .qvt file at 1/N
// (100 unless given), its top-left 3 cm in from the page's.
int Plan(int argc, char** argv)
{
    const char* out = nullptr;
    long long scale = 100;
    for (int i = 3; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        // A value outside 10 to 10000 leaves the scale alone, and since "--scale" is not "-o"
        // either, the command ends with the usage text.
        if (arg == "--scale" && ParseInt(argv[i + 1], 10, 10000, &scale))
            continue;
        if (arg == "-o")
            out = argv[i + 1];
        else
            return Usage();
    }
    CString qvt, path;
    // The missing -o is tested first, so that it gives the usage text and 2. A path that cannot be
    // converted has printed its own message and gives 1.
    if (!out || !ProgramPath(argv[2], &qvt) || !ProgramPath(out, &path))
        return out ? 1 : Usage();
    // Static because the factory is given its address and is shared by the whole program, so the
    // viewport must outlive this function.
    static kvoViewport viewport;
    kvoObjectFactory::GetInstance()->SetOwnerViewport(&viewport);
    kvoDocument doc;
    doc.Initialize();
    // The pool is that of the document the plan will be added to, so the document has to be
    // initialised first.
    qelQVTObject* plan = qelQVTObject::CreateFromFile(qvt, &viewport, doc.GetImagePool(), int(scale));
    if (!plan) {
        std::fprintf(stderr, "kzbtool: %s: no floor-plan object file\n", argv[2]);
        return 1;
    }
    // In tenths of a millimetre, so 300 is 3 cm.
    const SIZE inset{300, 300};
    plan->MoveBy(&inset);
    doc.GetCanvas()->GetPage(0)->AddChild(plan);
    if (!doc.OnSaveDocument(path)) {
        std::fprintf(stderr, "kzbtool: %s: %s\n", out, ToQString(doc.GetErrorMessage()).toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts and images need a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform while this object is constructed, so the variable has to be set
    // earlier. A platform already named in the environment is kept.
    QGuiApplication app(argc, argv);
    // Documents holding floor plans are read like any other.
    static qelFloorPlanServices floorPlans;
    // Installed before any command opens or makes a document. The object is static, so the pointer
    // stays valid until the program ends.
    SetPaletteServices(&floorPlans);
    // The argument counts guard the use of argv[2] in the commands. A dump takes exactly one file,
    // and anything after it leads to the usage text. "generate" may come without options, and
    // Generate itself then finds that -o is missing.
    if (argc >= 3 && std::strcmp(argv[1], "plan") == 0)
        return Plan(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return Dump(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "generate") == 0)
        return Generate(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "render") == 0)
        return Render(argc, argv);
    return Usage();
}
