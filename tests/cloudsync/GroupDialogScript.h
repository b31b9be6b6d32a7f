#pragma once

// Answers nimbrel's group dialogs and message boxes from a test: each step
// waits for the dialog of its id to show and then acts on it; message boxes
// are recorded and answered in turn (Yes for a question without an answer).

#include "cloudsync/GroupDialogs.h"
#include "platform/text/CStringW.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct RecordedBox {
    std::string caption;
    std::string text;
    UINT type;
};

class GroupDialogScript {
public:
    using Step = std::function<void(QWidget&)>;

    GroupDialogScript()
    {
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back({CStringW(call.caption).ToUtf8(), CStringW(call.text).ToUtf8(), call.type});
            if (!m_answers.empty()) {
                const int a = m_answers.front();
                m_answers.pop_front();
                return a;
            }
            return (call.type & 0xF) == MB_YESNO ? IDYES : IDOK;
        });
        Schedule();
    }
    ~GroupDialogScript() { SetMessageBoxHook({}); }

    void On(int idd, Step step) { m_steps.push_back({idd, std::move(step)}); }
    void Answer(int id) { m_answers.push_back(id); }
    bool Done() const { return m_steps.empty(); }

    std::vector<int> seen;       // the ids of the dialogs that were acted on
    std::vector<int> unscripted; // dialogs nobody expected, closed after a while
    std::vector<RecordedBox> boxes;

    static void Type(QWidget& dlg, int id, const char* text)
    {
        qobject_cast<QLineEdit*>(GetDlgItem(&dlg, id))->setText(QString::fromUtf8(text));
    }
    static QString Text(QWidget& dlg, int id) { return qobject_cast<QLineEdit*>(GetDlgItem(&dlg, id))->text(); }
    static void Click(QWidget& dlg, int id) { qobject_cast<QPushButton*>(GetDlgItem(&dlg, id))->click(); }
    static void Follow(QWidget& dlg, int id) { emit qobject_cast<QLabel*>(GetDlgItem(&dlg, id))->linkActivated("#"); }

private:
    // A fresh single shot each round, so that the script goes on inside
    // the nested loops of the dialogs a step opens.
    void Schedule()
    {
        QTimer::singleShot(5, &m_context, [this] {
            Schedule();
            Poll();
        });
    }

    void Poll()
    {
        // A dialog over another one: the step's own dialog first.
        if (!m_steps.empty()) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && dynamic_cast<CGroupDialog*>(w) && GetDlgCtrlID(w) == m_steps.front().first) {
                    Step step = std::move(m_steps.front().second);
                    m_steps.pop_front();
                    seen.push_back(GetDlgCtrlID(w));
                    m_idle = 0;
                    step(*w);
                    return;
                }
            }
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !dynamic_cast<CGroupDialog*>(w))
                continue;
            const int id = GetDlgCtrlID(w);
            if (!m_steps.empty() && m_steps.front().first == id) {
                Step step = std::move(m_steps.front().second);
                m_steps.pop_front();
                seen.push_back(id);
                m_idle = 0;
                step(*w);
                return;
            }
            if (++m_idle > 400) {
                unscripted.push_back(id);
                m_idle = 0;
                static_cast<QDialog*>(w)->reject();
            }
            return;
        }
    }

    QObject m_context;
    std::deque<std::pair<int, Step>> m_steps;
    std::deque<int> m_answers;
    int m_idle = 0;
};
