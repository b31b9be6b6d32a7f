#pragma once

// The record dialogs' tests: a common data folder of their own, message
// boxes answered and recorded, file prompts answered, nested modal dialogs
// driven as they open.

#include "PropertyDataTestSupport.h"

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

// Acts on the next modal dialog of type D once it is the active one. The
// watch dies with its owner, so that one never met cannot act later.
template <typename D>
void OnNextModal(QObject* owner, std::function<void(D&)> act)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

// Runs the dialog's DoModal with `act` on the open dialog; a dialog the
// steps left open is closed with Cancel.
template <typename D>
int RunDialog(D& dialog, const std::function<void(D&)>& act)
{
    QTimer::singleShot(0, &dialog, [&] {
        act(dialog);
        if (dialog.isVisible())
            dialog.done(QDialog::Rejected);
    });
    return dialog.DoModal();
}

class ThingOutlineTest : public CommonDataFolderTest {
protected:
    void SetUp() override
    {
        CommonDataFolderTest::SetUp();
        watches = std::make_unique<QObject>();
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text));
            return answers.empty() ? DefaultMessageBoxAnswer(call.type) : answers.takeFirst();
        });
        SetFileDialogHook([this](const FileDialogCall& call, CString& chosen) {
            prompts.push_back(ToQString(call.title));
            if (files.empty())
                return false;
            const QString next = files.takeFirst();
            chosen = FromQString(next);
            return !next.isEmpty();
        });
    }
    void TearDown() override
    {
        watches.reset();
        SetFileDialogHook(nullptr);
        SetMessageBoxHook(nullptr);
        CommonDataFolderTest::TearDown();
    }
    QString DataPath(const char* name) const { return m_root.filePath(QString::fromUtf8(name)); }

    template <typename D>
    void OnNextModal(std::function<void(D&)> act)
    {
        ::OnNextModal<D>(watches.get(), std::move(act));
    }

    std::unique_ptr<QObject> watches;
    QStringList messages;
    QList<int> answers;
    // The paths the next file prompts answer; an empty one cancels.
    QStringList files;
    QStringList prompts;
};
