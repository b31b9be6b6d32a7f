#pragma once

// Small pattern and texture lists of the tests' own, and a way to script a
// palette while its modal loop runs.

#include "drawing/model/kvoImageList.h"
#include "propbars/qelFillSelectCtrl.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

// count entries named "柄1".."柄N", each a 4 x 4 picture; the entries
// listed in missing point at files that do not exist.
inline std::unique_ptr<kvoImageList> MakeFillList(const QTemporaryDir& dir, int count, std::initializer_list<int> missing = {})
{
    auto list = std::make_unique<kvoImageList>();
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.bmp").arg(i));
        bool skip = false;
        for (int m : missing)
            skip = skip || m == i;
        if (!skip) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(i % 2 ? Qt::black : Qt::white);
            image.setPixel(0, 0, qRgb(0, 0, 0));
            image.save(path, "BMP");
        }
        const std::string name = "柄" + std::to_string(i + 1);
        list->Add(new _kvoImageListItem(i + 1, FromQString(QString::fromStdString(name)).GetString(),
                                        path.toLocal8Bit().constData()));
    }
    return list;
}

// Runs the swatch's palette; script acts on it while its loop runs and must
// end it.
inline void RunPalette(qelFillSelectCtrl* swatch, const std::function<void(qelFillSelectPopup*)>& script)
{
    QTimer::singleShot(0, swatch, [swatch, script] {
        qelFillSelectPopup* popup = swatch->GetPopup();
        if (!popup)
            return;
        script(popup);
        // A script that forgot to end the palette must not hang the test.
        if (swatch->GetPopup() && swatch->GetPopup()->isVisible())
            swatch->GetPopup()->reject();
    });
    swatch->OnClicked();
}
