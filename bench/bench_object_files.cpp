// A palette folder of 300 object files, a third of them without a stored
// preview, one in five a picture: the files' bytes read alone, the files
// read as objects, the folder listed into the tile view (reading and the
// pictures of the files without preview), the layout alone, and the memory
// the listing adds (resident size, the image pool's pictures included).

#include "BenchSupport.h"

#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoViewport.h"
#include "library/qelObjectPreviewView.h"
#include "library/qelOrderFile.h"
#include "platform/text/CString.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 300;
constexpr int kRounds = 5;

double OwnRssMiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kib = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %lf", &kib) == 1)
            break;
    if (status)
        std::fclose(status);
    return kib / 1024.0;
}

kvoGraphicObject* MakeObject(int i, kvoDocument& doc, const std::string& picture, kvoViewport* viewport)
{
    if (i % 5 == 4)
        return new kvoImage(doc.GetImagePool(), picture.c_str(), viewport);
    const RECT r{0, 0, 300 + 7 * i, 200 + 3 * (i % 11)};
    if (i % 2)
        return new kvoRect(&r, viewport, 0x301);
    auto* group = new kvoGroup;
    for (int k = 0; k < 3; ++k) {
        const RECT c{k * 120, k * 40, k * 120 + 100, k * 40 + 90};
        group->AddChild(new kvoRect(&c, viewport, 0x301));
    }
    group->Recalc();
    return group;
}

// The same file without its preview: the version, then the record.
void DropPreview(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray bytes = f.readAll();
    f.close();
    const qint32 size = *reinterpret_cast<const qint32*>(bytes.constData() + 9);
    bytes.remove(4, 5 + 4 + size);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    setenv("BRINKELT_ROOT", root.path().toLocal8Bit().constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    kvoViewport viewport;
    kvoObjectFactory::GetInstance()->SetOwnerViewport(&viewport);

    const QString dir = root.path() + "/palette";
    QDir().mkpath(dir);
    QImage photo(200, 150, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const std::string picture = (root.path() + "/photo.bmp").toStdString();
    photo.save(QString::fromStdString(picture), "BMP");
    {
        kvoDocument doc;
        doc.Initialize();
        for (int i = 0; i < kFiles; ++i) {
            std::unique_ptr<kvoGraphicObject> object(MakeObject(i, doc, picture, &viewport));
            const QString path = dir + QString::asprintf("/obj%03d.dmv", i);
            if (!WriteObjectFile(path.toLocal8Bit().constData(), object.get(), &doc, "t", "t", nullptr))
                return 1;
            if (i % 3 == 2)
                DropPreview(path);
        }
    }
    const CString folder(dir.toLocal8Bit().constData());
    std::vector<CString> paths;
    for (const CString& name : ListObjectFileNames(folder))
        paths.push_back(JoinPath(folder, name + ".dmv"));

    qint64 total = 0;
    const double bytesOnly = Best(kRounds, [&] {
        total = 0;
        for (const CString& p : paths) {
            QFile f(QString::fromLocal8Bit(p.GetString()));
            f.open(QIODevice::ReadOnly);
            total += f.readAll().size();
        }
    });

    // Into one document: from the second round on, its pool holds the
    // pictures already, as it does for a palette listed again.
    kvoDocument readDoc;
    readDoc.Initialize();
    const double reading = Best(kRounds, [&] {
        kvoDocument& doc = readDoc;
        for (const CString& p : paths) {
            kvoGraphicObject* object = nullptr;
            CDib* preview = nullptr;
            if (ReadObjectFile(p, &object, &doc, nullptr, nullptr, &preview)) {
                delete preview;
                delete object;
            }
        }
    });

    kvoDocument doc;
    doc.Initialize();
    qelObjectPreviewView view;
    view.SetDocument(&doc);
    view.SetTileSize(60, 80);
    view.resize(260, 700);
    view.show();
    // The memory of one listing, before the timed rounds read the files again.
    const double before = OwnRssMiB();
    const auto first = std::chrono::steady_clock::now();
    view.ListFolder(folder);
    const double cold = Seconds(first);
    const double added = OwnRssMiB() - before;
    const int pictures = doc.GetImagePool()->GetCount();
    const double listing = Best(kRounds, [&] { view.ListFolder(folder); });
    const double layout = Best(kRounds * 20, [&] { view.LayoutItems(); });

    std::printf("object files: %d (%lld bytes), a third without preview, %d pictures in the pool\n", kFiles,
                static_cast<long long>(total), pictures);
    std::printf("  read the bytes alone       %8.2f ms\n", bytesOnly * 1e3);
    std::printf("  read as objects            %8.2f ms  (pool after %d rounds: %d pictures)\n", reading * 1e3,
                kRounds, readDoc.GetImagePool()->GetCount());
    std::printf("  list into the tile view    %8.2f ms  (%d tiles; the first time %.2f ms)\n", listing * 1e3,
                view.GetItemCount(), cold * 1e3);
    std::printf("  lay the tiles out          %8.3f ms\n", layout * 1e3);
    std::printf("  memory the listing added   %8.1f MiB resident\n", added);
    return 0;
}
