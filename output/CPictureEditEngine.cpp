// Loading, the history of temporary PNG files, and the adoption of a new
// picture that every load and edit ends with.
#include "output/CPictureEditEngine.h"

#include "output/PictureConvert.h"
#include "platform/system/FileSystem.h"


#include <cmath>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace {

int canvasSideOf(int width, int height)
{
    const int64_t sum = int64_t(width) * width + int64_t(height) * height;
    return int(std::sqrt(double(sum))) + 2;
}

} // namespace

CPictureEditEngine::CPictureEditEngine() = default;

CPictureEditEngine::~CPictureEditEngine()
{
    FinishHistoryFile();
    // The file at the undo index is the editor's result; its caller removes it.
    for (int i = 0; i < int(m_undoFiles.size()); ++i)
        if (i != m_undoIndex)
            DeleteFile(m_undoFiles[size_t(i)]);
}

void CPictureEditEngine::AttachWorkSpace(const RECT& client)
{
    m_client = client;
    const int w = client.right - client.left, h = client.bottom - client.top;
    m_backBuffer = (w > 0 && h > 0) ? QImage(w, h, QImage::Format_RGB32) : QImage();
    if (!m_backBuffer.isNull())
        m_backBuffer.fill(Qt::black);
}

bool CPictureEditEngine::ReadPicture(const char* path, cv::Mat& out) const
{
    // The editor only hands over 8-bit colour files; anything else is refused
    // rather than worked on in a layout the edits do not expect.
    cv::Mat picture = ReadPictureAsStored(CString(path ? path : ""));
    if (!IsBgr8(picture))
        return false;
    out = picture;
    return true;
}

bool CPictureEditEngine::Adopt(const cv::Mat& picture, bool resetSize, bool record)
{
    CBitmap fresh;
    if (!IplImageToDibSection(picture, fresh))
        return false;
    CString historyFile;
    if (record && !WriteHistoryFile(picture, historyFile))
        return false;
    m_displayBitmap.DeleteObject();
    m_displayBitmap.CreateFromImage(fresh.Bitmap()->image);
    m_image = picture;
    if (resetSize) {
        m_width = picture.cols;
        m_height = picture.rows;
        m_canvasSide = canvasSideOf(m_width, m_height);
    }
    if (record)
        AppendHistoryFile(historyFile);
    return true;
}

int CPictureEditEngine::LoadPictureFile(const char* path)
{
    cv::Mat picture;
    if (!ReadPicture(path, picture))
        return 1;
    return LoadPicture(picture);
}

int CPictureEditEngine::LoadPicture(const cv::Mat& picture)
{
    // The name is taken at once, so that a folder that takes no file still
    // refuses the picture; the PNG (most of the time of a load) is encoded
    // and written behind the first paint.
    CString file;
    if (!IsBgr8(picture) || !CreateHistoryFile({}, file))
        return 1;
    if (!Adopt(picture, true, false)) {
        DeleteFile(file);
        return 1;
    }
    AppendHistoryFile(file);
    auto write = [picture, native = NativePath(file)] {
        std::vector<uchar> png;
        bool encoded = false;
        return RunGuarded([&] { encoded = EncodePng(picture, png); }) && encoded &&
               WriteNewPictureFileAt(native, png);
    };
    try {
        m_historyWriter = std::async(std::launch::async, write);
    } catch (const std::system_error&) {
        write();
    }
    m_shownWidth = picture.cols;
    m_shownHeight = picture.rows;
    RenderView();
    return 0;
}

int CPictureEditEngine::ReloadCurrentStep()
{
    CString file = GetCurrentStepFile();
    cv::Mat picture;
    if (file.IsEmpty() || !ReadPicture(file, picture) || !Adopt(picture, true, false))
        return 1;
    m_shownWidth = picture.cols;
    m_shownHeight = picture.rows;
    ApplyZoom();
    return 0;
}

void CPictureEditEngine::ApplyZoom()
{
    if (m_fitMode)
        FitToWorkSpace();
    else
        SetZoomPercent(m_zoom);
}

void CPictureEditEngine::StepBack()
{
    if (m_undoIndex > 0)
        --m_undoIndex;
}

void CPictureEditEngine::StepForward()
{
    if (m_undoIndex < int(m_undoFiles.size()) - 1)
        ++m_undoIndex;
}

CString CPictureEditEngine::GetCurrentStepFile() const
{
    FinishHistoryFile();
    if (m_undoIndex < 0 || m_undoIndex >= int(m_undoFiles.size()))
        return CString();
    return m_undoFiles[size_t(m_undoIndex)];
}

const std::vector<CString>& CPictureEditEngine::GetUndoFiles() const
{
    FinishHistoryFile();
    return m_undoFiles;
}

void CPictureEditEngine::FinishHistoryFile() const
{
    if (m_historyWriter.valid())
        m_historyWriter.get();
}

void CPictureEditEngine::DeleteTempFiles()
{
    FinishHistoryFile();
    for (const CString& file : m_undoFiles)
        DeleteFile(file);
}

bool CPictureEditEngine::SaveHistoryStep()
{
    CString file;
    if (!HasPicture() || !WriteHistoryFile(m_image, file))
        return false;
    AppendHistoryFile(file);
    return true;
}

bool CPictureEditEngine::WriteHistoryFile(const cv::Mat& picture, CString& path) const
{
    std::vector<uchar> png;
    bool encoded = false;
    return RunGuarded([&] { encoded = EncodePng(picture, png); }) && encoded && CreateHistoryFile(png, path);
}

bool CPictureEditEngine::CreateHistoryFile(const std::vector<uchar>& bytes, CString& path) const
{
    const CString folder = GetTempPath();
    if (folder.IsEmpty())
        return false;
    char stamp[16] = "";
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    strftime(stamp, sizeof(stamp), "%H%M%S", &local);
    // A name that is taken already is never reused: another number is drawn.
    for (int attempt = 0; attempt < 100; ++attempt) {
        CString candidate;
        candidate.Format("%s%s%s%d.png", folder.GetString(), kHistoryPrefix, stamp, rand());
        if (WriteUniquePictureFile(candidate, bytes)) {
            path = candidate;
            return true;
        }
        if (GetFileAttributes(candidate) == INVALID_FILE_ATTRIBUTES)
            return false;
    }
    return false;
}

void CPictureEditEngine::AppendHistoryFile(const CString& path)
{
    FinishHistoryFile();
    // A new step after an undo loses the redo step.
    while (m_undoIndex < int(m_undoFiles.size()) - 1) {
        DeleteFile(m_undoFiles.back());
        m_undoFiles.pop_back();
    }
    m_undoFiles.push_back(path);
    ++m_undoIndex;
    if (m_undoFiles.size() > 2) {
        DeleteFile(m_undoFiles.front());
        m_undoFiles.erase(m_undoFiles.begin());
    }
    if (m_undoIndex >= 2)
        m_undoIndex = 1;
}
