#pragma once

// PDF fixtures the PDF picture tests make for themselves: a three-page
// document (A4 portrait blue, A3 landscape red with a black bar, A4
// portrait green), its protected copies made with qpdf, and the outside
// tools that check our pictures (pdftoppm, ImageMagick's compare).

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pdffix {

// One full-page colour per page, in page order; page 2 also carries a
// black bar across its upper third so that a page turned wrong shows.
inline const QColor kPageColours[] = {QColor(0, 0, 200), QColor(200, 0, 0), QColor(0, 160, 0)};

// Writes pages pages (at least 3 keep the sizes above; later ones repeat
// A4 portrait) to path.
inline bool WritePdf(const QString& path, int pages = 3)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            const bool a3 = i == 1;
            writer.setPageLayout(QPageLayout(QPageSize(a3 ? QPageSize::A3 : QPageSize::A4),
                                             a3 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
            writer.newPage();
        }
        const QRect page = writer.pageLayout().paintRectPixels(72);
        p.fillRect(page, kPageColours[std::min(i, 2)]);
        if (i == 1)
            p.fillRect(QRect(page.width() / 10, page.height() / 6, page.width() * 8 / 10, page.height() / 6), Qt::black);
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(40);
        p.setFont(font);
        p.drawText(page.adjusted(40, 40, -40, -40), Qt::AlignBottom | Qt::AlignLeft, QStringLiteral("Page %1").arg(i + 1));
    }
    return p.end();
}

// Runs a program, true when it ended with 0.
inline bool Run(const QString& program, const QStringList& args, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return false;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// qpdf --encrypt with AES-256: user and owner passwords, then restrictions
// such as "--extract=n" or "--print=none".
inline bool Encrypt(const QString& in, const QString& out, const QString& user, const QString& owner,
                    const QStringList& restrictions = {})
{
    QStringList args{QStringLiteral("--encrypt"), user, owner, QStringLiteral("256")};
    args += restrictions;
    args += {QStringLiteral("--"), in, out};
    return Run(QStringLiteral("qpdf"), args);
}

// The absolute-error count of ImageMagick's compare with a fuzz in percent;
// -1 when compare could not measure (different sizes, missing files).
inline long CompareAE(const QString& a, const QString& b, int fuzzPercent)
{
    QProcess process;
    process.start(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                                              QStringLiteral("%1%").arg(fuzzPercent), a, b, QStringLiteral("null:")});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
        return -1;
    bool ok = false;
    const long n = QString::fromLatin1(process.readAllStandardError()).trimmed().section(' ', 0, 0).toLong(&ok);
    return ok ? n : -1;
}

} // namespace pdffix
