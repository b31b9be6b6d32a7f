// The autosave settings dialog and the start screen's save question, driven
// by control id. With BRINKELT_SHOT_DIR set, each dialog is also saved as a
// picture there (for a look under a real X server).
#include "DocumentTestSupport.h"
#include "GuiApp.h"

#include "app/qelAutoSaveDialog.h"
#include "app/qelQuerySaveDialog.h"
#include "platform/ui/ControlId.h"
#include "resources/DocumentIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Does nothing unless the folder is set, so ordinary runs leave no pictures. The dialog is shown
// and pending events are handled first, so that it is laid out before it is grabbed.
void Shoot(QWidget* w, const char* name)
{
    const QByteArray dir = qgetenv("BRINKELT_SHOT_DIR");
    if (dir.isEmpty())
        return;
    w->show();
    QApplication::processEvents();
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// Gives null when the id is missing or the control is of another type. Callers use the result
// unchecked, so the type has to match the control.
template <typename T>
T* Item(QWidget* dialog, int id)
{
    return qobject_cast<T*>(GetDlgItem(dialog, id));
}

TEST(AutoSaveDialog, IntervalsInAndOut)
{
    GuiApp();
    // Milliseconds in, whole minutes shown, milliseconds out. 90000 / 60000 is cut to 1, 30000
    // would give 0 and is raised to 1, and 7200000 would give 120 and is held at 60. Zero means
    // off, yet the field still offers 10.
    const struct {
        int in;
        bool checked;
        QString shown;
        int out;
    } cases[] = {
        {0, false, "10", 0},
        {90000, true, "1", 60000},            // whole minutes, cut
        {30000, true, "1", 60000},            // at least one
        {300000, true, "5", 300000},
        {3600000, true, "60", 3600000},
        {7200000, true, "60", 3600000},       // at most sixty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        qelAutoSaveDialog dialog;
        dialog.SetInterval(c.in);
        EXPECT_EQ(Item<QCheckBox>(&dialog, IDC_AUTOSAVE_CHECK)->isChecked(), c.checked);
        EXPECT_EQ(Item<QLineEdit>(&dialog, IDC_AUTOSAVE_INTERVAL)->text(), c.shown);
        // The interval and its labels are usable only with autosave on.
        for (int id : {IDC_AUTOSAVE_INTERVAL, IDC_AUTOSAVE_LABEL, IDC_AUTOSAVE_UNIT})
            EXPECT_EQ(GetDlgItem(&dialog, id)->isEnabled(), c.checked) << id;
        EXPECT_EQ(dialog.GetInterval(), c.out);
    }
}

TEST(AutoSaveDialog, TheCheckBoxTurnsTheIntervalOnAndOff)
{
    GuiApp();
    qelAutoSaveDialog dialog;
    dialog.SetInterval(0);
    auto* check = Item<QCheckBox>(&dialog, IDC_AUTOSAVE_CHECK);
    check->click();
    EXPECT_TRUE(GetDlgItem(&dialog, IDC_AUTOSAVE_INTERVAL)->isEnabled());
    // Ticking the box brings the offered 10 minutes into force: 10 x 60000.
    EXPECT_EQ(dialog.GetInterval(), 600000);
    check->click();
    EXPECT_FALSE(GetDlgItem(&dialog, IDC_AUTOSAVE_INTERVAL)->isEnabled());
    // Unticked, the answer is 0 whatever the field still shows.
    EXPECT_EQ(dialog.GetInterval(), 0);
}

TEST(AutoSaveDialog, AValueOutsideOneToSixtyIsRefused)
{
    GuiApp();
    MessageRecorder messages;
    const struct {
        const char* typed;
        bool refused;
        int minutes;
    } cases[] = {{"0", true, 7}, {"61", true, 7}, {"abc", true, 7}, {"2.5", true, 7}, {"", true, 7},
                 {"1", false, 1}, {"60", false, 60}, {" 12 ", false, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.texts.clear();
        qelAutoSaveDialog dialog;
        // A valid starting value for a refusal to fall back to; 7 appears in none of the typed
        // texts.
        dialog.SetInterval(7 * 60000);
        auto* edit = Item<QLineEdit>(&dialog, IDC_AUTOSAVE_INTERVAL);
        edit->setText(QString::fromUtf8(c.typed));
        // The dialog is never shown, so no real focus change happens and the handler is called
        // directly.
        dialog.OnIntervalKillFocus();
        ASSERT_EQ(messages.texts.size(), c.refused ? 1u : 0u);
        if (c.refused)
            EXPECT_EQ(messages.texts[0], "入力値は1～60の範囲で指定してください"_sj);
        // The field itself is rewritten: a refused entry returns to 7, and " 12 " loses its
        // blanks.
        EXPECT_EQ(edit->text(), QString::number(c.minutes));
        EXPECT_EQ(dialog.GetInterval(), c.minutes * 60000);
    }
}

TEST(AutoSaveDialog, OkStoresTheSettingsAndRestartsTheTimer)
{
    GuiApp();
    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup(app, root.path());
    FakeHost host;
    const struct {
        bool tick;
        int minutes;
        int folderId;
        int interval;
        bool timer;
    } cases[] = {{true, 15, IDC_AUTOSAVE_FOLDER_KEEP, 900000, true}, {false, 15, IDC_AUTOSAVE_FOLDER_RESET, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        // Differs from both expected results, 900000 and 0, so a setting that was not stored
        // cannot pass.
        app.m_nAutoSaveInterval = 300000;
        host.timerRunning = true;
        // Queued before the dialog opens, as RunAutoSaveSettings returns only when it is closed.
        // The timer fires inside the dialog's own event loop. The references stay valid because
        // the call is still running then.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            // The timer is off while the dialog is open.
            EXPECT_FALSE(host.timerRunning);
            auto* check = Item<QCheckBox>(dialog, IDC_AUTOSAVE_CHECK);
            // A click toggles the box, so it is given only when the state has to change.
            if (check->isChecked() != c.tick)
                check->click();
            Item<QLineEdit>(dialog, IDC_AUTOSAVE_INTERVAL)->setText(QString::number(c.minutes));
            Item<QRadioButton>(dialog, c.folderId)->click();
            Shoot(dialog, c.tick ? "autosave-dialog" : "autosave-dialog-off");
            Item<QAbstractButton>(dialog, IDOK)->click();
        });
        RunAutoSaveSettings(app, &host, nullptr);
        EXPECT_EQ(app.m_nAutoSaveInterval, c.interval);
        EXPECT_EQ(app.m_bRememberFolders, c.folderId == IDC_AUTOSAVE_FOLDER_KEEP);
        // With 15 minutes the timer is started again at 15 x 60000 = 900000 ms. With the box off
        // it stays stopped, although it ran before and the field also says 15.
        EXPECT_EQ(host.timerRunning, c.timer);
        if (c.timer)
            EXPECT_EQ(host.timerInterval, c.interval);
    }
}

TEST(QuerySaveDialog, EachButtonGivesItsAnswer)
{
    GuiApp();
    for (int id : {IDYES, IDNO, IDCANCEL}) {
        qelQuerySaveDialog dialog("チラシ.kzb"_sj);
        EXPECT_EQ(dialog.windowTitle(), "メインメニューを開く");
        EXPECT_EQ(GetDlgItem(&dialog, IDC_QUERYSAVE_TEXT)->accessibleName(),
                  "作業中のファイル\"チラシ.kzb\"は編集中です。\r\n保存しますか？");
        // The click has to be queued first, since DoModal blocks until a button ends it and then
        // returns that button's id.
        QTimer::singleShot(0, [&] {
            if (id == IDYES)
                Shoot(&dialog, "query-save-dialog");
            Item<QAbstractButton>(&dialog, id)->click();
        });
        EXPECT_EQ(dialog.DoModal(), id);
    }
    // Escape goes back to editing.
    qelQuerySaveDialog dialog("a.kzb");
    // Qt turns the Escape key in a dialog into reject(), so the call stands for the key.
    QTimer::singleShot(0, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
