/*
 * Turns the component's callbacks into window messages: each callback packs its code or percentage
 * into wParam and a tag into lParam, and Post queues the delivery through the application object.
 * The mutex guards the target and the list, which both threads use. The tag is read when the
 * callback arrives, so a later SetTag leaves queued messages unchanged.
 */
#include "cloudsync/CSynchronizerNotify.h"

#include "platform/ui/Messages.h"

#include <QCoreApplication>

CSynchronizerNotify::CSynchronizerNotify(QObject* target, UINT message)
    : m_target(target)
    , m_nMessage(message)
{
}

void CSynchronizerNotify::SetTarget(QObject* target, int tag)
{
    std::lock_guard lock(m_lock);
    m_target = target;
    m_nTag = tag;
}

HRESULT CSynchronizerNotify::OnComplete(HRESULT hr)
{
    Post(WPARAM(uint32_t(hr)), m_nTag);
    return S_OK;
}

HRESULT CSynchronizerNotify::OnCompleteWithList(HRESULT hr, std::shared_ptr<ISyncFileList> list)
{
    {
        std::lock_guard lock(m_lock);
        if (list != m_list)
            m_list = std::move(list);
    }
    // Post takes m_lock itself and the mutex is not recursive, so the block above must release it
    // first.
    Post(WPARAM(uint32_t(hr)), m_nTag);
    return S_OK;
}

HRESULT CSynchronizerNotify::OnProgress(int percent)
{
    Post(WPARAM(percent), kNotifyTagProgress);
    return S_OK;
}

std::shared_ptr<ISyncFileList> CSynchronizerNotify::GetFileList() const
{
    std::lock_guard lock(m_lock);
    return m_list;
}

void CSynchronizerNotify::Post(WPARAM wParam, LPARAM lParam)
{
    QPointer<QObject> target;
    {
        std::lock_guard lock(m_lock);
        target = m_target;
    }
    // The application object lives as long as the program; the window is
    // looked at only on the UI thread, where it may have gone meanwhile.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    const UINT message = m_nMessage;
    QMetaObject::invokeMethod(
        app,
        [target, message, wParam, lParam] {
            if (target)
                PostMessage(target.data(), message, wParam, lParam);
        },
        Qt::QueuedConnection);
}
