// Renders the drawings of a bar into the 24-bit BMP files it loads:
// tbrender <list> <drawings folder> <output folder>. The main tool bar and
// the navigation palette each have a folder of drawings with its list.
// BMP has no transparency, so every picture is drawn over the bar's own
// background as it lies at the picture's place, and the looks of a button
// come from one drawing.

#include <QFile>
#include <QFont>
#include <QFontMetrics>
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
    if (!QFile::exists(folder + QStringLiteral("/background.svg")))
        return image;
    QSvgRenderer tile(folder + QStringLiteral("/background.svg"));
    if (!tile.isValid())
        return image;
    const QSize size = tile.defaultSize();
    QPainter p(&image);
    for (int y = -(top % size.height()); y < height; y += size.height())
        for (int x = 0; x < width; x += size.width())
            tile.render(&p, QRectF(x, y, size.width(), size.height()));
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

// look 0 normal, 1 hot, 2 pressed, 3 checked: a navigation palette button,
// its symbol in a square at the left and its label beside it.
QImage NaviLook(QSvgRenderer& drawing, const QString& label, QImage base, int look)
{
    const int h = base.height();
    QPainter p(&base);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, base.width(), h);
    if (look == 1 || look == 2) {
        p.setPen(QPen(QColor(0xe8, 0x89, 0x3a), 1));
        p.setBrush(look == 2 ? QColor(0xf6, 0xc9, 0x9f) : QColor(0xfd, 0xe8, 0xd2));
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -2.5, -1.5), 4, 4);
    } else if (look == 3) {
        // The page now shown: a firmer fill and a mark along the left edge.
        p.setPen(QPen(QColor(0xc8, 0x66, 0x1a), 1));
        p.setBrush(QColor(0xfb, 0xd3, 0xa6));
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -2.5, -1.5), 4, 4);
        p.fillRect(QRectF(2, 3, 3, h - 6), QColor(0xe8, 0x89, 0x3a));
    }
    const qreal shift = look == 2 ? 1 : 0;
    drawing.render(&p, QRectF(6 + shift, shift, h, h));
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(13);
    font.setBold(look == 3);
    font.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(font);
    p.setPen(QColor(0x1f, 0x36, 0x52));
    p.drawText(QRectF(h + 10 + shift, shift, base.width() - h - 12, h), Qt::AlignLeft | Qt::AlignVCenter, label);
    return base;
}

// look 0 normal, 1 hot, 2 pressed or checked, 3 disabled, 4 checked and
// disabled: an ink button of the two-colour bar.
QImage InkLook(QSvgRenderer& drawing, QImage base, int look)
{
    if (look == 0 || look == 1 || look == 3)
        return ButtonLook(drawing, base, look == 0 ? 0 : look == 1 ? 3 : 2);
    const QRectF box(0, 0, base.width(), base.height());
    QPainter p(&base);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look == 2 ? QColor(0xc8, 0x66, 0x1a) : QColor(0x90, 0x90, 0x90), 2));
    p.setBrush(look == 2 ? QColor(0xfb, 0xd3, 0xa6) : QColor(0xe4, 0xe2, 0xde));
    p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    p.end();
    if (look == 2) {
        QPainter d(&base);
        d.setRenderHint(QPainter::Antialiasing);
        drawing.render(&d, box.translated(1, 1));
        return base;
    }
    return ButtonLook(drawing, base, 2);
}

// look 0 normal, 1 hot, 2 pressed, 3 checked: a button of the text-and-shape
// picker, a framed tile with the symbol above its label. The label is made
// smaller until it fits the tile.
QImage ToolLook(QSvgRenderer& drawing, const QString& label, int width, int height, int look)
{
    QImage base(width, height, QImage::Format_RGB32);
    base.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&base);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, width - 1, height - 1);
    const QColor fills[] = {QColor(0xfa, 0xfb, 0xfd), QColor(0xfd, 0xe8, 0xd2), QColor(0xf6, 0xc9, 0x9f),
                            QColor(0xfb, 0xd3, 0xa6)};
    const QColor edges[] = {QColor(0x9f, 0xb0, 0xc4), QColor(0xe8, 0x89, 0x3a), QColor(0xe8, 0x89, 0x3a),
                            QColor(0xc8, 0x66, 0x1a)};
    p.setPen(QPen(edges[look], look == 3 ? 1.5 : 1));
    p.setBrush(fills[look]);
    p.drawRoundedRect(box, 3, 3);
    const qreal shift = look == 2 ? 1 : 0;
    const qreal side = height - 13;
    drawing.render(&p, QRectF((width - side) / 2 + shift, 1 + shift, side, side));
    QFont font(QStringLiteral("IPAGothic"));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setBold(look == 3);
    // Smaller down to 9 pixels, then narrower, so that a long label stays legible.
    font.setPixelSize(10);
    if (QFontMetrics(font).horizontalAdvance(label) > width - 3)
        font.setPixelSize(9);
    for (int stretch = 100; stretch > 60 && QFontMetrics(font).horizontalAdvance(label) > width - 3; stretch -= 5)
        font.setStretch(stretch - 5);
    p.setFont(font);
    p.setPen(QColor(0x1f, 0x36, 0x52));
    p.drawText(QRectF(shift, height - 12 + shift, width, 11), Qt::AlignHCenter | Qt::AlignVCenter, label);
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
        if (f.size() != (f[0] == u"navi" || f[0] == u"tool" ? 7 : 6)) {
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
        } else if (f[0] == u"figure") {
            // A picture of a dialog, on white.
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            drawing.render(&p, QRectF(0, 0, width, height));
            p.end();
            ok &= Save(image, out + u'/' + f[2]);
        } else if (f[0] == u"tool") {
            const QStringList looks = f[2].split(u',');
            if (looks.size() != 4) {
                std::fprintf(stderr, "tbrender: a button has four looks: %s\n", qPrintable(line));
                return 1;
            }
            for (int look = 0; look < 4; ++look)
                ok &= Save(ToolLook(drawing, f[6], width, height, look), out + u'/' + looks[look]);
        } else if (f[0] == u"navi") {
            const QStringList looks = f[2].split(u',');
            if (looks.size() != 4) {
                std::fprintf(stderr, "tbrender: a button has four looks: %s\n", qPrintable(line));
                return 1;
            }
            for (int look = 0; look < 4; ++look)
                if (looks[look] != u"-")
                    ok &= Save(NaviLook(drawing, f[6], base, look), out + u'/' + looks[look]);
        } else if (f[0] == u"ink") {
            const QStringList looks = f[2].split(u',');
            if (looks.size() != 5) {
                std::fprintf(stderr, "tbrender: an ink button has five looks: %s\n", qPrintable(line));
                return 1;
            }
            for (int look = 0; look < 5; ++look)
                if (looks[look] != u"-")
                    ok &= Save(InkLook(drawing, base, look), out + u'/' + looks[look]);
        } else {
            std::fprintf(stderr, "tbrender: unknown kind %s\n", qPrintable(f[0]));
            return 1;
        }
    }
    return ok ? 0 : 1;
}
