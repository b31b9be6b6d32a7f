// A template as the start screen reads it: its stored picture told from its
// header alone, an old one's page looked for, then the folder's thumbnails
// read by the list's workers, two at once.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "library/dlgMainmenuTemplateList.h"
#include "library/qelDocumentPreview.h"

#include <QDir>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace fuzz {

int Template(const uint8_t* data, size_t size)
{
    const std::string folder = std::string(std::getenv("BRINKELT_ROOT")) + "/fuzz/templates/";
    QDir().mkpath(QString::fromStdString(folder));
    // The same bytes under both names the list takes.
    const std::string path = WriteScratch("templates/one.kzb", data, size);
    WriteScratch("templates/two.WQZ", data, size);
    CString info;
    BOOL needsDrawing = FALSE;
    if (qelDocumentPreview::CheckStoredThumbnail(path.c_str(), &info, &needsDrawing))
        Reached();
    if (needsDrawing && qelDocumentPreview::HasOldPage(path.c_str(), &info))
        Reached();
    dlgMainmenuTemplateList list({}, {}, 2);
    if (!list.BuildTemplateList(folder.c_str(), nullptr))
        std::abort(); // both files are templates
    list.StartNextThumbnail(0);
    while (list.IsRunning())
        if (list.TakeOverThumbnail() < 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    return 0;
}

} // namespace fuzz
