#include "drawing/model/kvoDocument_ThumbnailIdle.h"

#include "drawing/model/kvoDocument.h"

#include <QAbstractEventDispatcher>

#include <utility>

kvoThumbnailOnIdle::kvoThumbnailOnIdle(std::function<kvoDocument*()> document, int quietMs, QObject* parent)
    : QObject(parent), m_document(std::move(document))
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &kvoThumbnailOnIdle::OnQuiet);
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &kvoThumbnailOnIdle::OnQuiet);
    // Every time the event loop runs dry: an edit since the last look
    // starts the wait again.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &kvoThumbnailOnIdle::OnAboutToBlock);
}

void kvoThumbnailOnIdle::OnAboutToBlock()
{
    const kvoDocument* doc = m_document();
    if (!doc || (doc == m_seen && doc->GetModifiedMarks() == m_seenMarks))
        return;
    m_seen = doc;
    m_seenMarks = doc->GetModifiedMarks();
    m_slice.stop();
    m_quiet.start();
}

void kvoThumbnailOnIdle::OnQuiet()
{
    kvoDocument* doc = m_document();
    // A document swapped or edited meanwhile waits for its own quiet time.
    if (!doc || doc != m_seen || doc->GetModifiedMarks() != m_seenMarks)
        return;
    if (!doc->PrepareThumbnail(kSliceSeconds) && doc->IsThumbnailUnderway())
        m_slice.start();
}
