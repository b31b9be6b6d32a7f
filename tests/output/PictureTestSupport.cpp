#include "PictureTestSupport.h"

#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QProcess>

#include <cstdlib>

ScopedDataRoot::ScopedDataRoot() : ScopedDataRoot(std::string()) {}

ScopedDataRoot::ScopedDataRoot(const std::string& root)
{
    if (const char* old = getenv("BRINKELT_ROOT")) {
        m_old = old;
        m_hadOld = true;
    }
    const std::string use = root.empty() ? m_dir.path().toStdString() : root;
    setenv("BRINKELT_ROOT", use.c_str(), 1);
}

ScopedDataRoot::~ScopedDataRoot()
{
    if (m_hadOld)
        setenv("BRINKELT_ROOT", m_old.c_str(), 1);
    else
        unsetenv("BRINKELT_ROOT");
}

std::string ScopedDataRoot::path(const std::string& name) const
{
    return m_dir.filePath(QString::fromStdString(name)).toStdString();
}

MessageRecorder::MessageRecorder()
{
    SetMessageBoxHook([this](const MessageBoxCall& call) {
        texts.push_back(Cp932ToUtf8(call.text.GetString()));
        return DefaultMessageBoxAnswer(call.type);
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageBoxHook(nullptr);
}

std::vector<std::string> TempFilesStartingWith(const char* prefix)
{
    std::vector<std::string> found;
    const CString folder = GetTempPath();
    for (const CString& name : ListFolderFiles(folder))
        if (name.Left(int(strlen(prefix))) == prefix)
            found.push_back(name.GetString());
    return found;
}

bool FileExists(const CString& path)
{
    return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

cv::Mat SolidPicture(int width, int height, cv::Scalar bgr)
{
    return cv::Mat(height, width, CV_8UC3, bgr);
}

cv::Mat NumberedPicture(int width, int height)
{
    cv::Mat m(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x), uchar(y), uchar(x + y));
    return m;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

std::string ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

std::string Identify(const std::string& path)
{
    QProcess p;
    p.start("identify", {"-format", "%w %h %[colorspace] %z", QString::fromStdString(path)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return std::string();
    return p.readAllStandardOutput().trimmed().toStdString();
}
