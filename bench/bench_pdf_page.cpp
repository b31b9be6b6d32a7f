// Times turning page 1 of a 20-page PDF into a 300-dpi PNG, as PDFから画像挿入
// does for the page chosen, beside the desktop's pdftoppm on the same page
// (its time includes starting the program and opening the file, as ours
// includes opening the document). Best of five runs each.

#include "BenchSupport.h"
#include "platform/pdf/CPdfDocumentFile.h"
#include "platform/system/FileSystem.h"
#include "tests/PdfFixtures.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("twenty.pdf");
    if (!pdffix::WritePdf(pdf, 20)) {
        std::fprintf(stderr, "could not write the fixture\n");
        return 1;
    }
    const CString cpdf = PathFromNative(pdf.toStdString());
    const CString png = PathFromNative(dir.filePath("ours.png").toStdString());
    int failures = 0;
    const double ours = Best(5, [&] {
        CPdfDocumentFile doc;
        if (doc.Open(cpdf, nullptr) != PDF_OPEN_OK || doc.MakePngPage(1, png, 300) != 0)
            ++failures;
    });
    const double theirs = Best(5, [&] {
        if (!pdffix::Run("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-singlefile", "-png", pdf,
                                      dir.filePath("theirs")}))
            ++failures;
    });
    const QImage picture(dir.filePath("ours.png"));
    std::printf("page 1 of 20 at 300 dpi (%dx%d): CPdfDocumentFile %.3f s, pdftoppm %.3f s, ratio %.2f%s\n",
                picture.width(), picture.height(), ours, theirs, theirs > 0 ? ours / theirs : 0.0,
                failures ? " (some runs failed)" : "");
    return failures ? 1 : 0;
}
