#pragma once

// Photographs for the picture benchmarks: JPEGs of gradients and detail, so
// that they neither pack to nothing nor decode as noise, made once in a
// folder and reused; and djpeg over the same files, what decoding them costs
// at the least.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSize>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <functional>

// A photograph of the size, different for every index.
inline bool DrawBenchPhoto(const QString& path, QSize size, int index)
{
    const int w = size.width(), h = size.height();
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 255 / w + index * 23) & 255, (y * 255 / h) & 255, ((x ^ y) * 5 + index) & 255);
    }
    QPainter p(&image);
    p.setFont(QFont("Sans", std::max(12, h / 10)));
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(index + 1));
    p.end();
    return image.save(path, "JPEG", 90);
}

// count photographs named prefix + number (digits wide) + ".jpg" in the
// folder, sized by sizeOf(index); the first `distinct` are drawn, the rest
// are copies of them under other names. Files already there are kept.
// Empty when one cannot be written.
inline QStringList MakeBenchPhotos(const QString& folder, const QString& prefix, int digits, int count, int distinct,
                                   const std::function<QSize(int)>& sizeOf)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(prefix + QString("%1.jpg").arg(i + 1, digits, 10, QChar('0')));
        paths << path;
        if (QFileInfo::exists(path))
            continue;
        const bool made = i < distinct ? DrawBenchPhoto(path, sizeOf(i), i) : QFile::copy(paths[i % distinct], path);
        if (!made) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return {};
        }
    }
    return paths;
}

// Seconds of djpeg (with args) decoding the files one process after
// another; negative when one fails.
inline double DjpegSeconds(const QStringList& paths, const QStringList& args = {})
{
    const auto t = std::chrono::steady_clock::now();
    for (const QString& path : paths) {
        QProcess djpeg;
        djpeg.setStandardOutputFile(QProcess::nullDevice());
        djpeg.start("djpeg", args + QStringList{path});
        if (!djpeg.waitForFinished(120000) || djpeg.exitCode() != 0) {
            std::fprintf(stderr, "djpeg failed on %s\n", qPrintable(path));
            return -1;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}
