// The view's command 693 "QRコード" offscreen: the dialog answered by script,
// the code's picture centred on the view and selected alone, one undo step,
// no file of it left behind, and a refusal that inserts nothing.
#include "ViewEditFixture.h"

#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoKinds.h"
#include "output/qelEditQRCodeDialog.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/AppIds.h"

#include <QDir>
#include <QPlainTextEdit>

namespace {

// The runner fills in typed and ends the dialog with answer, both read at the time of the call, so
// a table of cases can change them between runs. Messages are collected and answered with OK.
class InsertQRCode : public ViewEditing {
protected:
    void SetUp() override
    {
        ViewEditing::SetUp();
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text));
            return IDOK;
        });
        qelView::SetDialogRunner([this](QDialog* d) {
            ++dialogs;
            auto* dialog = qobject_cast<qelEditQRCodeDialog*>(d);
            if (!dialog)
                return IDCANCEL;
            // Stored before answer is looked at, so a cancelled dialog leaves its title too.
            title = dialog->windowTitle();
            dialog->show();
            qobject_cast<QPlainTextEdit*>(GetDlgItem(dialog, IDC_QRCODE_DATA))->setPlainText(typed);
            // Calling accept() goes past the OK button and its enabled state, which the case
            // without a code depends on.
            if (answer == IDOK)
                dialog->accept();
            dialog->hide();
            return answer;
        });
    }
    void TearDown() override
    {
        // Both hooks hold this and would outlive the fixture if they were left in place.
        SetMessageBoxHook(nullptr);
        qelView::SetDialogRunner(nullptr);
        ViewEditing::TearDown();
    }
    // Other programs may own files matching qrc* in the shared temporary folder, so the tests
    // compare the list before and after a command instead of expecting it to be empty.
    static QStringList TempFiles()
    {
        return QDir(ToQString(GetTempPath())).entryList({QStringLiteral("qrc*")}, QDir::Files);
    }

    QString typed = QStringLiteral("https://example.jp/bukken/7");
    int answer = IDOK;
    int dialogs = 0;
    QString title;
    QStringList messages;
};

TEST_F(InsertQRCode, TheCodeStandsSelectedAloneAtTheViewsCentre)
{
    kvoRect* before = AddRect(100, 100, 300, 300);
    Select({before});
    const QStringList tempBefore = TempFiles();
    ASSERT_TRUE(Enabled(ID_INSERT_QRCODE));
    Run(ID_INSERT_QRCODE);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(title, QStringLiteral("QRコードの編集"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    kvoGraphicObject* picture = live[1];
    EXPECT_EQ(picture->GetKind(), 0x103u);
    EXPECT_EQ(Selected(), std::vector<kvoGraphicObject*>{picture});
    CPoint centre;
    view->GetClientCenter(&centre);
    POINT c;
    picture->GetCenter(&c);
    // Halving an odd width or height loses half a unit, hence the tolerance of 1.
    EXPECT_NEAR(c.x, centre.x, 1);
    EXPECT_NEAR(c.y, centre.y, 1);
    const RECT r = Bounds(picture);
    EXPECT_EQ(r.right - r.left, r.bottom - r.top) << "a code is square";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(TempFiles(), tempBefore) << "the picture's file is gone";
}

TEST_F(InsertQRCode, OneUndoTakesTheCodeAway)
{
    // With an object already on the page, taking back the code can be told apart from emptying the
    // page.
    AddRect(100, 100, 300, 300);
    ExpectOneUndoStep(ID_INSERT_QRCODE);
}

TEST_F(InsertQRCode, CancelAndAMissingCodeInsertNothing)
{
    // Both rows leave the page, the undo state, the modified flag and the temporary files as they
    // were; they differ in the number of messages, none for a cancel and one for the missing code.
    const struct {
        const char* name;
        int answer;
        QString typed;
        int messages;
    } cases[] = {
        {"cancel", IDCANCEL, QStringLiteral("abc"), 0},
        // OK cannot be pressed without a code; here it is forced.
        {"no code", IDOK, QString(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        answer = c.answer;
        typed = c.typed;
        const QStringList tempBefore = TempFiles();
        // Cleared in each round, so that the flag read below can only have been set by this run of
        // the command.
        doc->SetModifiedFlag(FALSE);
        Run(ID_INSERT_QRCODE);
        EXPECT_TRUE(Live().empty());
        EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
        EXPECT_FALSE(doc->IsModified());
        // Fatal on a mismatch, so messages[0] below is not read from an empty list.
        ASSERT_EQ(messages.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(messages[0], QStringLiteral("メモリが不足しているため、データを貼り付けることができません。"));
        }
        EXPECT_EQ(TempFiles(), tempBefore);
    }
}

} // namespace
