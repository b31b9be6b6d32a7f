// Renders the tool-bar drawings into the 24-bit BMP files the main tool bar
// loads: tbrender <list> <drawings folder> <output folder>.
// BMP has no transparency, so every picture is drawn over the bar's own
// background as it lies at the picture's row, and the four looks of a
// button come from one drawing.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

QImage Background(const QString& folder, int width, int height, int top)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xd4, 0xd0, 0xc8));
    QSvgRenderer tile(folder + QStringLiteral("/background.svg"));
    if (!tile.isValid())
        return image;
    const QSize size = tile.defaultSize();
    QPainter p(&image);
    for (int x = 0; x < width; x += size.width())
        tile.render(&p, QRectF(x, -top, size.width(), size.height()));
    return image;
}

bool Save(QImage image, const QString& path)
{
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "tbrender: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// state 0 normal, 1 pressed, 2 disabled, 3 hot.
QImage ButtonLook(QSvgRenderer& drawing, QImage base, int state)
{
    const QRectF box(0, 0, base.width(), base.height());
    QPainter p(&base);
    p.setRenderHint(QPainter::Antialiasing);
    if (state == 1 || state == 3) {
        const QColor fill = state == 1 ? QColor(0xf6, 0xc9, 0x9f) : QColor(0xfd, 0xe8, 0xd2);
        p.setPen(QPen(QColor(0xe8, 0x89, 0x3a), 1));
        p.setBrush(fill);
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
    if (state == 2) {
        QImage glyph(base.size(), QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::transparent);
        QPainter g(&glyph);
        drawing.render(&g, box);
        g.end();
        // Greyed and faded, so that the white parts stay apart from the lines.
        for (int y = 0; y < glyph.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(glyph.scanLine(y));
            for (int x = 0; x < glyph.width(); ++x) {
                const int a = qAlpha(row[x]);
                const int grey = qGray(row[x]);
                row[x] = qRgba(grey, grey, grey, a);
            }
        }
        p.setOpacity(0.4);
        p.drawImage(0, 0, glyph);
    } else {
        drawing.render(&p, state == 1 ? box.translated(1, 1) : box);
    }
    return base;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: tbrender <list> <drawings folder> <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "tbrender: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextStream in(&list);
    bool ok = true;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        if (f.size() != 6) {
            std::fprintf(stderr, "tbrender: bad line: %s\n", qPrintable(line));
            return 1;
        }
        const int width = f[3].toInt(), height = f[4].toInt(), top = f[5].toInt();
        QSvgRenderer drawing(folder + u'/' + f[1]);
        if (!drawing.isValid() || width <= 0 || height <= 0) {
            std::fprintf(stderr, "tbrender: cannot draw %s\n", qPrintable(f[1]));
            return 1;
        }
        const QImage base = Background(folder, width, height, top);
        if (f[0] == u"tile") {
            ok &= Save(base, out + u'/' + f[2]);
        } else if (f[0] == u"picture") {
            QImage image = base;
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            drawing.render(&p, QRectF(0, 0, width, height));
            p.end();
            ok &= Save(image, out + u'/' + f[2]);
        } else if (f[0] == u"button") {
            for (int state = 0; state < 4; ++state)
                ok &= Save(ButtonLook(drawing, base, state), out + u'/' + f[2] + QStringLiteral("_%1.bmp").arg(state));
        } else {
            std::fprintf(stderr, "tbrender: unknown kind %s\n", qPrintable(f[0]));
            return 1;
        }
    }
    return ok ? 0 : 1;
}
