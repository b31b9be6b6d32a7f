#pragma once

// Running a modal dialog of ours from a test: the scripted steps act on the
// open dialog, then its OK or Cancel is clicked by id unless they closed it.

#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include <functional>

template <typename W>
W* FindItem(QWidget& dialog, int id)
{
    auto* w = qobject_cast<W*>(GetDlgItem(&dialog, id));
    EXPECT_TRUE(w) << "control " << id;
    return w;
}

template <typename D>
int RunScripted(D& dialog, const std::function<void(D&)>& act, int button = IDOK)
{
    QTimer::singleShot(0, &dialog, [&] {
        act(dialog);
        if (dialog.isVisible())
            FindItem<QPushButton>(dialog, button)->click();
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.DoModal();
}
