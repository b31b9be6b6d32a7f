/*
 * Keeps the table that pairs target names with entry points, prepares the process they run in, and
 * does their shared work. Initialize has to come first, because WriteScratch builds its paths from
 * the BRINKELT_ROOT it leaves set. The reach count and the pixel limit are plain process-wide
 * variables without locking.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/image/CMetafileImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImageReader>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

const std::vector<Target>& AllTargets()
{
    static const std::vector<Target> targets = {
        {"document", Document}, {"picture", Picture}, {"imagepool", ImagePool}, {"csv", Csv},
        {"ini", Ini},           {"registry", Registry}, {"gzip", Gzip},
        {"preview", DocumentPreview}, {"floorplan", FloorPlan}, {"objectfile", ObjectFile},
        {"workbook", Workbook}, {"tiffmodule", TiffModule},
        {"readingrule", ReadingRuleFile}, {"davlisting", DavListing},
        {"picturefile", PictureFile}, {"userinfo", UserInfo}, {"linkfile", LinkFile},
        {"floorplanpayload", FloorPlanPayload},
        {"syncerrorlist", SyncErrorList}, {"orderfile", OrderFile}, {"ostrel", OstrelDrawing},
        {"corrector", CorrectorPicture}, {"proxystore", ProxyStore},
        {"pdf", Pdf}, {"propertylist", PropertyList}, {"relationrule", RelationRule},
        {"outlinesamples", OutlineSamplesFile}, {"objectpreview", ObjectPreview},
        {"template", Template}, {"symbol", Symbol},
        {"dxf", DxfDrawing}, {"wmf", Wmf},
        {"page", DocumentPage}, {"metafile", MetafileMappings}, {"pictureindex", PictureIndex},
        {"outlinestore", OutlineStore}, {"linename", LineNameStore},
    };
    return targets;
}

// Values already in the environment win. The caller's argc and argv must outlive the call, as
// QGuiApplication keeps referring to them.
void Initialize(int* argc, char*** argv)
{
    static QTemporaryDir* root = nullptr;
    if (!std::getenv("BRINKELT_ROOT")) {
        // Never deleted, because QTemporaryDir removes its folder when destroyed.
        root = new QTemporaryDir;
        setenv("BRINKELT_ROOT", root->path().toLocal8Bit().constData(), 1);
    }
    // Must precede the application object, which picks its platform plugin on construction.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!QGuiApplication::instance())
        new QGuiApplication(*argc, *argv);
    SetScreenMetrics(ScreenMetrics{});
}

namespace {
int64_t pixelLimit = 0;
int64_t reached = 0;
}

void Reached()
{
    ++reached;
}

int64_t ReachedCount()
{
    return reached;
}

void SetPixelLimit(int64_t pixels)
{
    pixelLimit = pixels;
}

bool OverPixelLimit(const uint8_t* data, size_t size)
{
    if (pixelLimit <= 0)
        return false;
    // Wraps the caller's bytes without copying, so they must stay valid until the size is read.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stated = reader.size();
    // A top-down bitmap states its height negative.
    return OverPixelLimit(std::llabs(int64_t(stated.width())) * std::llabs(int64_t(stated.height())));
}

bool OverPixelLimit(int64_t pixels)
{
    // A picture exactly at the limit passes: with 16777216, 4096 x 4096 is let through and 4096 x
    // 4097 is not.
    return pixelLimit > 0 && pixels > pixelLimit;
}

// Size 0 leaves an empty file, and data may then be null. The path is returned even if the file
// could not be opened.
std::string WriteScratch(const char* name, const uint8_t* data, size_t size)
{
    const std::string folder = std::string(std::getenv("BRINKELT_ROOT")) + "/fuzz";
    QDir().mkpath(QString::fromStdString(folder));
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

int ReadAndDrawVectorPicture(const uint8_t* data, size_t size)
{
    CMetafileImage picture;
    if (!picture.CreateFromFileBytes(data, size))
        return 0;
    Reached();
    QImage target(48, 48, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    picture.Draw(&dc, CPoint(0, 0), CSize(48, 48));
    // Starting at x = 48 with width -48 covers the same square, flipped left to right.
    picture.Draw(&dc, CPoint(48, 0), CSize(-48, 48));
    dc.Flush();
    return 0;
}

} // namespace fuzz
