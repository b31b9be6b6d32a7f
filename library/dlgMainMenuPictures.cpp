/*
 * Renders a table of SVG drawings into opaque bitmaps and registers them under resource ids, the
 * further looks of a button taking the ids right after its first. The screen's background is
 * rendered before the rest, because tabs and top buttons have no transparency and carry the piece
 * of background they cover. Small helpers then derive the lit, washed, shifted and greyed looks
 * from that base or from a finished look. StartScreenImage reads a registered bitmap back as a
 * QImage, so registration has to come before the first lookup.
 */
#include "library/dlgMainMenuPictures.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ResourceLookup.h"
#include "resources/StartScreenIds.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Decides the number of looks and what lies under the drawing: Plain gives one bitmap, TopButton
// three, PageTab and ActionButton four. PageTab and TopButton stand on a cut of the background,
// the other two on white.
enum class Kind { Plain, PageTab, TopButton, ActionButton };

struct Picture {
    const char* drawing;
    // The looks are registered from this id upwards without gaps, so the ids after it must be kept
    // for them: three more for a tab or action button, two more for a top button.
    UINT firstId;
    Kind kind;
    int x, y; // place on the screen's background (page tabs, top buttons)
};

const Picture kPictures[] = {
    {"background.svg", IDB_MAINMENU_BACKGROUND, Kind::Plain, 0, 0},
    {"page_neutral.svg", IDB_MAINMENU_NEUTRAL, Kind::Plain, 0, 0},
    {"page_own.svg", IDB_MAINMENU_OWNTEMPLATES, Kind::Plain, 0, 0},
    {"page_open.svg", IDB_MAINMENU_OPEN, Kind::Plain, 0, 0},
    {"page_blank.svg", IDB_MAINMENU_BLANK, Kind::Plain, 0, 0},
    {"blank_paper.svg", IDB_BLANK_ILLUSTRATION, Kind::Plain, 0, 0},
    {"placeholder.svg", IDB_TEMPLATE_PLACEHOLDER, Kind::Plain, 0, 0},
    {"page_gallery.svg", IDB_GALLERY_BACKGROUND, Kind::Plain, 0, 0},
    {"gallery_nothing.svg", IDB_GALLERY_NOTHING, Kind::Plain, 0, 0},
    {"tab_gallery.svg", IDB_PAGE_GALLERY, Kind::PageTab, 13, 53},
    {"tab_own.svg", IDB_PAGE_OWNTEMPLATES, Kind::PageTab, 236, 53},
    {"tab_blank.svg", IDB_PAGE_BLANK, Kind::PageTab, 459, 53},
    {"tab_open.svg", IDB_PAGE_OPEN, Kind::PageTab, 623, 53},
    {"top_update.svg", IDB_TOP_UPDATE, Kind::TopButton, 526, 0},
    {"top_support.svg", IDB_TOP_SUPPORT, Kind::TopButton, 629, 0},
    {"top_close.svg", IDB_TOP_CLOSE, Kind::TopButton, 730, 0},
    {"decide.svg", IDB_BUTTON_DECIDE, Kind::ActionButton, 0, 0},
    {"delete.svg", IDB_BUTTON_DELETE, Kind::ActionButton, 0, 0},
    {"open_last.svg", IDB_BUTTON_OPEN_LAST, Kind::ActionButton, 0, 0},
    {"open_choose.svg", IDB_BUTTON_OPEN_CHOOSE, Kind::ActionButton, 0, 0},
};

QString DrawingPath(const char* name)
{
    return QStringLiteral(":/startscreen/") + QString::fromLatin1(name);
}

// Draws over a copy of base, scaled to base's size. The shift moves the drawing but not the base,
// so at (1, 1) the drawing's last row and column fall outside the image.
QImage Render(QSvgRenderer& drawing, const QImage& base, QPointF shift = {})
{
    QImage image = base;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawing.render(&p, QRectF(shift, QSizeF(base.size())));
    return image;
}

QImage Washed(QImage image, const QColor& colour)
{
    QPainter p(&image);
    p.fillRect(image.rect(), colour);
    return image;
}

// Black (grey 0) becomes 255 - 114 = 141 while white stays 255, so the picture keeps 45 percent of
// its contrast.
QImage Greyed(const QImage& normal)
{
    // RGB32 gives one 32-bit QRgb per pixel, which the cast of the scan line below relies on.
    QImage image = normal.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Grey, faded towards the page's white.
            const int g = 255 - (255 - qGray(row[x])) * 45 / 100;
            row[x] = qRgb(g, g, g);
        }
    }
    return image;
}

// The page now shown: its tab lit with a bar along the top and joined to
// the page below.
QImage CurrentTab(const QImage& normal)
{
    QImage image = normal;
    QPainter p(&image);
    p.fillRect(QRect(3, image.height() - 3, image.width() - 6, 3), Qt::white);
    p.fillRect(QRect(4, 4, image.width() - 8, 4), QColor(0xe8, 0x89, 0x3a));
    return image;
}

// Looks 1 and 2 put a translucent white plate on the base before the drawing is rendered, so the
// drawing itself is not paled. Look 2 has the stronger plate and also moves the drawing by one
// pixel.
QImage TopLook(QSvgRenderer& drawing, const QImage& base, int look)
{
    QImage image = base;
    if (look > 0) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, look == 1 ? 45 : 80));
        p.drawRoundedRect(QRectF(1, 3, image.width() - 2, image.height() - 6), 4, 4);
    }
    return Render(drawing, image, look == 2 ? QPointF(1, 1) : QPointF());
}

} // namespace

BOOL RegisterStartScreenPictures()
{
    // Needed when the compiled resources sit in a static library, and it must run before the first
    // ":/startscreen/" path is opened. The macro cannot be used inside a namespace.
    Q_INIT_RESOURCE(startscreen_pictures);
    QSvgRenderer backgroundDrawing(DrawingPath("background.svg"));
    QImage background(800, 654, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels. The white also serves as the base of tabs and top
    // buttons if the background drawing is invalid.
    background.fill(Qt::white);
    if (backgroundDrawing.isValid())
        background = Render(backgroundDrawing, background);
    BOOL ok = backgroundDrawing.isValid();
    for (const Picture& picture : kPictures) {
        QSvgRenderer drawing(DrawingPath(picture.drawing));
        if (!drawing.isValid()) {
            // One bad drawing costs only its own ids; the loop goes on with the rest and the
            // result reports the failure.
            ok = FALSE;
            continue;
        }
        const QSize size = drawing.defaultSize();
        QImage base(size, QImage::Format_RGB32);
        base.fill(Qt::white);
        // The tab at (236, 53), for example, cuts its base from exactly that spot, so it blends in
        // only while the table's place matches the button's place on the screen.
        if (picture.kind == Kind::PageTab || picture.kind == Kind::TopButton)
            base = background.copy(QRect(QPoint(picture.x, picture.y), size));
        const UINT id = picture.firstId;
        switch (picture.kind) {
        case Kind::Plain:
            // The background was already rendered above for the cuts, so that image is registered
            // instead of being drawn again.
            RegisterBitmapResource(id, picture.firstId == IDB_MAINMENU_BACKGROUND ? background : Render(drawing, base));
            break;
        case Kind::PageTab: {
            const QImage normal = Render(drawing, base);
            RegisterBitmapResource(id, normal);
            RegisterBitmapResource(id + 1, Washed(normal, QColor(0xfd, 0xe8, 0xd2, 90)));
            // Only the base is darkened here, then the drawing goes on top one pixel down and
            // right; washing the finished look would darken the lettering too.
            RegisterBitmapResource(id + 2, Render(drawing, Washed(base, QColor(0, 0, 0, 30)), QPointF(1, 1)));
            RegisterBitmapResource(id + 3, CurrentTab(normal));
            break;
        }
        case Kind::TopButton:
            for (int look = 0; look < 3; ++look)
                RegisterBitmapResource(id + UINT(look), TopLook(drawing, base, look));
            break;
        case Kind::ActionButton: {
            const QImage normal = Render(drawing, base);
            RegisterBitmapResource(id, normal);
            RegisterBitmapResource(id + 1, Washed(normal, QColor(255, 255, 255, 50)));
            RegisterBitmapResource(id + 2, Render(drawing, base, QPointF(1, 1)));
            RegisterBitmapResource(id + 3, Greyed(normal));
            break;
        }
        }
    }
    return ok;
}

QImage StartScreenImage(UINT id)
{
    CBitmap bitmap;
    if (!LoadBitmapResource(id, &bitmap) || !bitmap.Bitmap())
        return QImage();
    return bitmap.Bitmap()->image;
}
