/*
 * Runs the modal text dialog and plays the user from a zero timer, since RunEditTextDialog blocks
 * until the dialog closes and the timer fires inside its event loop. The timer checks the dialog,
 * types and clicks; the returned button and the caller's string are compared afterwards. A second
 * test saves a picture of the dialog if BRINKELT_SHOT_DIR is set.
 */
#include "output/CdlgEditText.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

TEST(EditTextDialog, OkReturnsTheTypedTextAndCancelKeepsTheCallers)
{
    struct Case {
        int button;
        const char* typed; // UTF-8, LF line breaks
        CString expected;
    } cases[] = {
        {IDOK, "徒歩5分\n駐車場あり", "徒歩5分\r\n駐車場あり"_sj},
        {IDOK, "", CString()},
        {IDCANCEL, "書き換え", "元の\r\n文字"_sj},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CString text = "元の\r\n文字"_sj;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<CdlgEditText*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("文字の編集"));
            auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(d, IDC_EDITTEXT_TEXT));
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->accessibleName(), QStringLiteral("文字列"));
            // The caller's CR LF shows as a single LF in the box, and OK must turn it back into CR
            // LF.
            EXPECT_EQ(edit->toPlainText(), QStringLiteral("元の\n文字"));
            edit->setPlainText(QString::fromUtf8(c.typed));
            qobject_cast<QPushButton*>(GetDlgItem(d, c.button))->click();
        });
        EXPECT_EQ(RunEditTextDialog(nullptr, &text), c.button);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(Screens, EditTextDialog)
{
    const char* dir = std::getenv("BRINKELT_SHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    CdlgEditText d;
    d.m_strText = "駅徒歩5分"_sj;
    d.show();
    // Lets pending show and layout events run before the grab.
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(dir) + "/edit-text-dialog.png"));
}
