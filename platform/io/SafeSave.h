#pragma once

// Saving without ever leaving a half-written file in place of a good one:
// the bytes go to a temporary file beside the target, which replaces the
// target only once it is complete and flushed to disk. Dropped uncommitted,
// the temporary file is removed and the target is as it was. A target that
// is a symbolic link is saved into the file the link leads to, and a
// successful save removes what killed saves of the same file left behind.

#include "platform/text/CString.h"

#include <cstdio>
#include <string>

class CSafeSaveFile {
public:
    // A new file gets newFileMode; an existing target keeps its own mode.
    explicit CSafeSaveFile(const CString& target, unsigned newFileMode = 0644);
    CSafeSaveFile(const CSafeSaveFile&) = delete;
    CSafeSaveFile& operator=(const CSafeSaveFile&) = delete;
    ~CSafeSaveFile();

    // False when the temporary file could not be made (no such folder, no
    // right to write there); Error() tells the errno.
    bool IsOpen() const { return m_fd >= 0; }
    int Error() const { return m_error; }
    // The open temporary file, as a stdio stream for libraries that want one.
    FILE* Stream();
    int Descriptor() const { return m_fd; }
    const std::string& TempPath() const { return m_temp; }

    bool Write(const void* data, size_t size);
    // Flushes, syncs and renames over the target; false leaves the target as
    // it was.
    bool Commit();

private:
    void discard();
    void RemoveStaleTemporaries(const std::string& dir) const;

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    FILE* m_stream = nullptr;
    unsigned m_newFileMode;
    int m_error = 0;
    bool m_failed = false;
};
