#include "platform/print/EpsFromPdf.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

// poppler's own headers: found after every other include folder (CMake),
// so none of their plain names can stand in for one of ours.
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <PSOutputDev.h>
#include <Stream.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct Output {
    QIODevice* device;
    bool failed = false;
};

void WriteOutput(void* stream, const char* data, size_t length)
{
    auto* out = static_cast<Output*>(stream);
    if (!out->failed && out->device->write(data, qint64(length)) != qint64(length))
        out->failed = true;
}

// The number after a name such as "/ca"; -1 when there is none.
double NumberAfter(const QByteArray& pdf, qsizetype at)
{
    while (at < pdf.size() && std::isspace(static_cast<unsigned char>(pdf[at])))
        ++at;
    QByteArray digits;
    while (at < pdf.size() && (std::isdigit(static_cast<unsigned char>(pdf[at])) || pdf[at] == '.' || pdf[at] == '-'))
        digits += pdf[at++];
    bool ok = false;
    double value = digits.toDouble(&ok);
    return ok ? value : -1;
}

// A name followed by a delimiter, not the start of a longer name.
qsizetype FindName(const QByteArray& pdf, QByteArrayView name, qsizetype from)
{
    for (qsizetype at = pdf.indexOf(name, from); at >= 0; at = pdf.indexOf(name, at + 1)) {
        qsizetype end = at + name.size();
        if (end >= pdf.size() || !std::isalnum(static_cast<unsigned char>(pdf[end])))
            return at;
    }
    return -1;
}

// The file without the data of its streams: compressed or image data could
// hold any name by chance.
QByteArray Dictionaries(const QByteArray& pdf)
{
    QByteArray kept;
    qsizetype from = 0;
    for (qsizetype at = pdf.indexOf("stream", from); at >= 0; at = pdf.indexOf("stream", from)) {
        qsizetype before = at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(pdf[before - 1])))
            --before;
        qsizetype data = at + 6;
        if (data < pdf.size() && pdf[data] == '\r')
            ++data;
        bool starts = before >= 2 && pdf[before - 1] == '>' && pdf[before - 2] == '>' && data < pdf.size() &&
                      pdf[data] == '\n';
        if (!starts) {
            kept += QByteArrayView(pdf).sliced(from, at + 6 - from);
            from = at + 6;
            continue;
        }
        kept += QByteArrayView(pdf).sliced(from, data - from);
        qsizetype end = pdf.indexOf("endstream", data);
        if (end < 0)
            return kept;
        from = end + 9;
    }
    kept += QByteArrayView(pdf).sliced(from);
    return kept;
}

} // namespace

bool PdfMayNeedRasterising(const QByteArray& file)
{
    const QByteArray pdf = Dictionaries(file);
    // Dictionaries packed into compressed object streams are out of sight.
    for (QByteArrayView hidden : {"/ObjStm", "/BM", "/Group", "/ImageMask", "/Transparency"}) {
        if (FindName(pdf, hidden, 0) >= 0)
            return true;
    }
    // Qt writes "/SMask /None" into its plain graphics state; any other
    // soft mask is transparency.
    for (qsizetype at = FindName(pdf, "/SMask", 0); at >= 0; at = FindName(pdf, "/SMask", at + 1)) {
        qsizetype next = at + 6;
        while (next < pdf.size() && std::isspace(static_cast<unsigned char>(pdf[next])))
            ++next;
        if (!QByteArrayView(pdf).sliced(next).startsWith("/None"))
            return true;
    }
    // Constant opacity below one.
    for (QByteArrayView name : {"/ca", "/CA"}) {
        for (qsizetype at = FindName(pdf, name, 0); at >= 0; at = FindName(pdf, name, at + 1)) {
            if (NumberAfter(pdf, at + name.size()) != 1.0)
                return true;
        }
    }
    return false;
}

bool WriteEpsFromPdf(const QByteArray& pdf, QIODevice* out, const QString& title)
{
    if (pdf.isEmpty() || !out)
        return false;
    // poppler-qt6 makes and drops the same global while it has documents
    // open; ours is made whenever none is there.
    if (!globalParams)
        globalParams = std::make_unique<GlobalParams>();
    // The stream reads the array in place; the array outlives the document.
    auto* stream = new MemStream(pdf.constData(), 0, pdf.size(), Object(objNull));
    PDFDoc document(stream);
    if (!document.isOk() || document.getNumPages() != 1)
        return false;
    const int width = int(std::lround(document.getPageCropWidth(1)));
    const int height = int(std::lround(document.getPageCropHeight(1)));
    QByteArray name = title.toLocal8Bit();
    Output output{out};
    // Without transparency the look through the page finds nothing to
    // rasterise and only costs a second reading of the whole page.
    PSForceRasterize rasterise = PdfMayNeedRasterising(pdf) ? psRasterizeWhenNeeded : psNeverRasterize;
    {
        // The device writes the file's trailer when it goes.
        PSOutputDev device(WriteOutput, &output, name.isEmpty() ? nullptr : name.data(), &document, {1}, psModeEPS,
                           width, height, false, false, 0, 0, width, height, rasterise);
        if (!device.isOk())
            return false;
        document.displayPage(&device, 1, 72, 72, 0, false, true, false);
    }
    return !output.failed;
}
