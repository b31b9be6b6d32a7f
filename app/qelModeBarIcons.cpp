#include "app/qelModeBarIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon ModeBarIcon(const char* drawing)
{
    QSvgRenderer renderer(QStringLiteral(":/modebar/%1.svg").arg(QLatin1String(drawing)));
    if (!renderer.isValid())
        return QIcon();
    QIcon icon;
    // Both sizes, so a high-density screen gets sharp lines; Qt greys the
    // disabled look itself.
    for (const int side : {24, 48}) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}
