// Turns the manual's HTML into the PDF the help menu opens:
//   manualpdf MANUAL.html OUT.pdf
// A4 pages, the text in IPA Gothic so that its Japanese is embedded.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: manualpdf MANUAL.html OUT.pdf\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "manualpdf: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString html = QString::fromUtf8(in.readAll());
    // Written beside the target first, so that a failed run leaves no half a manual.
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString part = out + QStringLiteral(".part");
    {
        QPdfWriter pdf(part);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("ブリンケルトデザイナー3 ユーザーズマニュアル"));
        pdf.setCreator(QStringLiteral("ブリンケルトデザイナー3"));
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("IPAPGothic"), 10));
        doc.setDefaultStyleSheet(QStringLiteral("h1 { font-size: 18pt; } h2 { font-size: 13pt; margin-top: 14px; }"));
        doc.setHtml(html);
        doc.print(&pdf);
    }
    QFile::remove(out);
    if (!QFile::rename(part, out)) {
        std::fprintf(stderr, "manualpdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
