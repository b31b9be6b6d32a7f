/*
 * Drives the paper size dialog through its own edit controls, once for each width and height pair,
 * and checks the result code, the stored sizes and the message boxes. Each pass queues its typing
 * before DoModal blocks, so the dialog's own event loop runs it. A hook collects the box texts in
 * place of a real box and comes off again after each pass. A second test saves a picture of the
 * dialog when an environment variable names a directory.
 */
#include "app/qelPaperSizeDialog.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

QLineEdit* Edit(qelPaperSizeDialog& d, int id)
{
    return qobject_cast<QLineEdit*>(GetDlgItem(&d, id));
}

} // namespace

TEST(PaperSizeDialog, OpensWithZerosAndTakesSizesOnlyFrom50To2000)
{
    struct Case {
        const char *width, *height;
        bool accepted;
    } cases[] = {
        {"50", "2000", true}, {"2000", "50", true}, {"49", "300", false},
        {"300", "2001", false}, {"abc", "300", false}, {"210", "297", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        qelPaperSizeDialog d;
        ASSERT_TRUE(Edit(d, IDC_PAPER_WIDTH));
        EXPECT_EQ(Edit(d, IDC_PAPER_WIDTH)->text(), QStringLiteral("0"));
        EXPECT_EQ(Edit(d, IDC_PAPER_HEIGHT)->text(), QStringLiteral("0"));
        std::vector<CString> boxes;
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            boxes.push_back(call.text);
            return IDOK;
        });
        int result = -1;
        // Runs once DoModal has entered its loop. A refused size such as 49 x 300 leaves the
        // dialog visible, so reject() must end the loop, and the result is then IDCANCEL.
        QTimer::singleShot(0, &d, [&] {
            Edit(d, IDC_PAPER_WIDTH)->setText(QString::fromUtf8(c.width));
            Edit(d, IDC_PAPER_HEIGHT)->setText(QString::fromUtf8(c.height));
            d.accept();
            if (d.isVisible())
                d.reject();
        });
        result = d.DoModal();
        SetMessageBoxHook({});
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
        if (c.accepted) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(d.m_nWidth, std::atoi(c.width));
            EXPECT_EQ(d.m_nHeight, std::atoi(c.height));
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "50 から 2000 までの整数を入力してください。"_sj);
        }
    }
}

TEST(Screens, PaperSizeDialog)
{
    const char* dir = std::getenv("BRINKELT_SHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    qelPaperSizeDialog d;
    d.show();
    QTest::qWait(200);
    EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(dir) + "/paper-size-dialog.png"));
}
