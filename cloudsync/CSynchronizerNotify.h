#pragma once

// The sink nimbrel gives the component. The component calls it on its own
// thread; each call only queues a message for the window the sink is aimed
// at, so every reaction runs on the UI thread. Before each component call
// the UI thread aims the sink (window and tag); the tag says which operation
// the next notification answers.

#include "platform/cloud/ISynchronizer.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <mutex>

class CSynchronizerNotify : public ISyncNotify {
public:
    CSynchronizerNotify(QObject* target, UINT message);

    // UI thread only.
    void SetTarget(QObject* target, int tag);
    void SetTag(int tag) { m_nTag = tag; }
    int GetTag() const { return m_nTag; }

    // Posts (message, hr, tag).
    HRESULT OnComplete(HRESULT hr) override;
    // Keeps the list, then posts like OnComplete.
    HRESULT OnCompleteWithList(HRESULT hr, std::shared_ptr<ISyncFileList> list) override;
    // Posts (message, percent, 14).
    HRESULT OnProgress(int percent) override;

    // The list of the last synchronisation, or null.
    std::shared_ptr<ISyncFileList> GetFileList() const;

private:
    void Post(WPARAM wParam, LPARAM lParam);

    mutable std::mutex m_lock;
    QPointer<QObject> m_target;
    UINT m_nMessage;
    std::atomic<int> m_nTag {0};
    std::shared_ptr<ISyncFileList> m_list;
};

constexpr int kNotifyTagProgress = 14;
