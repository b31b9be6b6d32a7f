#pragma once

// Draws the edited document's thumbnail once the program has been idle for
// a while after the last edit, so that a save finds it made.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class kvoDocument;

class kvoThumbnailOnIdle : public QObject {
public:
    // How long the program stays idle after an edit before the thumbnail
    // is drawn: a user pausing, not one between two keys.
    static constexpr int kQuietMs = 500;

    // document: the document being edited at the time, or NULL.
    explicit kvoThumbnailOnIdle(std::function<kvoDocument*()> document, int quietMs = kQuietMs,
                                QObject* parent = nullptr);

private:
    void OnAboutToBlock();
    void OnQuiet();

    std::function<kvoDocument*()> m_document;
    QTimer m_quiet;
    const kvoDocument* m_seen = nullptr;
    uint64_t m_seenMarks = 0;
};
