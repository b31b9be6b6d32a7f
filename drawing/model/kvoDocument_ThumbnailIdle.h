#pragma once

// Draws the edited document's thumbnail once the program has been idle for
// a while after the last edit, so that a save finds it made. It is drawn in
// short slices between the window's events: a user who acts again waits for
// one slice at most, and a new edit starts the wait over.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class kvoDocument;

class kvoThumbnailOnIdle : public QObject {
public:
    // How long the program stays idle after an edit before the thumbnail
    // is drawn: a user pausing, not one between two keys.
    static constexpr int kQuietMs = 250;
    // How long the window's thread draws at a time: half a frame, so that
    // a key or a drag that comes meanwhile is answered within one.
    static constexpr double kSliceSeconds = 0.008;

    // document: the document being edited at the time, or NULL.
    explicit kvoThumbnailOnIdle(std::function<kvoDocument*()> document, int quietMs = kQuietMs,
                                QObject* parent = nullptr);

private:
    void OnAboutToBlock();
    void OnQuiet();

    std::function<kvoDocument*()> m_document;
    QTimer m_quiet;
    // The next slice, once the events waiting are handled.
    QTimer m_slice;
    const kvoDocument* m_seen = nullptr;
    uint64_t m_seenMarks = 0;
};
