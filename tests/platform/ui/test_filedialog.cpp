// The save dialog as the user works it: a name typed without an extension
// takes the extension of the type chosen in the dialog.
#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the dialog once it shows: the type of that index, then the name.
void AnswerWhenShown(int typeIndex, const QString& name)
{
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerWhenShown(typeIndex, name);
            return;
        }
        dialog->selectNameFilter(dialog->nameFilters().value(typeIndex));
        dialog->selectFile(name);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST(SaveFileDialog, ANameWithoutExtensionTakesTheChosenTypes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileDialogCall call;
    call.open = false;
    call.title = "save";
    call.folder = FromQString(dir.path());
    call.filters = {{CString("Bitmap(*.BMP)"), CString("*.BMP")},
                    {CString("JPEG(*.JPG)"), CString("*.JPG")},
                    {CString("Any(*.BMP;*.JPG)"), CString("*.BMP;*.JPG")}};
    call.defaultExtension = "bmp";
    const struct {
        int type;
        const char* typed;
        const char* chosen;
    } cases[] = {
        {0, "a", "a.BMP"},
        {1, "b", "b.JPG"},
        // A type of several patterns leaves the default extension.
        {2, "c", "c.bmp"},
        // A typed extension stands.
        {1, "d.png", "d.png"},
    };
    for (const auto& c : cases) {
        AnswerWhenShown(c.type, QString::fromLatin1(c.typed));
        CString chosen;
        ASSERT_TRUE(ShowFileDialog(call, chosen)) << c.typed;
        EXPECT_EQ(ToQString(chosen), dir.filePath(QString::fromLatin1(c.chosen))) << c.typed;
    }
}

} // namespace
