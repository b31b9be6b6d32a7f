#pragma once

// A fresh folder per test, removed afterwards.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

class TempDir {
public:
    std::string path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::string root() const { return m_dir.path().toStdString(); }

private:
    QTemporaryDir m_dir;
};
