#pragma once

// Helpers of the picture editor tests: a data root of the test's own (so the
// temporary folder holds only what the test made), small pictures, a record
// of message boxes, and ImageMagick's identify as an independent reader.

#include "platform/text/CString.h"

#include <opencv2/core.hpp>

#include <QTemporaryDir>

#include <string>
#include <vector>

// Moves the data root, and with it the temporary folder, for the test's life.
class ScopedDataRoot {
public:
    // An empty folder of its own; or root as given (a path that cannot be a
    // folder makes the temporary folder unavailable).
    ScopedDataRoot();
    explicit ScopedDataRoot(const std::string& root);
    ~ScopedDataRoot();
    ScopedDataRoot(const ScopedDataRoot&) = delete;
    ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;
    std::string path(const std::string& name) const;

private:
    QTemporaryDir m_dir;
    std::string m_old;
    bool m_hadOld = false;
};

// Answers every message box with its default and keeps the texts (UTF-8).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    std::vector<std::string> texts;
};

// Names of the files in the temporary folder that begin with prefix.
std::vector<std::string> TempFilesStartingWith(const char* prefix);
bool FileExists(const CString& path);

cv::Mat SolidPicture(int width, int height, cv::Scalar bgr);
// A picture whose every pixel is different: (x, y, x + y) in B, G, R.
cv::Mat NumberedPicture(int width, int height);
bool WriteFile(const std::string& path, const std::string& bytes);
// The picture (8 or 16 bits; one, three or four channels, BGR order) as a
// file of the type its name ends in: TIFF through libtiff, the rest through
// Qt (a JPEG of the quality given).
bool WritePicture(const std::string& path, const cv::Mat& picture, int jpegQuality = 95);
std::string EncodeJpeg(const cv::Mat& picture, int quality = 95);
// A JPEG of the picture that says, in its EXIF block, it is to be shown
// turned a quarter clockwise (orientation 6).
std::string JpegTurnedByExif(const cv::Mat& picture);
// The file as 8-bit BGR, read by Qt; empty when it cannot be read.
cv::Mat ReadBgr(const std::string& path);
std::string ReadAll(const std::string& path);

// `identify` on the file: "width height colourspace depth", e.g. "3 2 sRGB 8";
// empty when it fails.
std::string Identify(const std::string& path);
