// The program itself started by a launcher with "S" and a link file, on a
// virtual X server: its main window's title says that it runs linked, and
// the folders of the save file are made.
#include "PropertyDataTestSupport.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Starts the program, says no to the company question and takes a blank
// page from its start screen, waits for its
// main window, prints the window's line of the X window tree and ends the
// program.
const char* const kScript = R"sh(
"$1" S "$2" &
pid=$!
end=$(($(date +%s) + 150))
while [ $(date +%s) -lt $end ]; do
  tree=$(xwininfo -root -tree 2>/dev/null)
  line=$(echo "$tree" | grep -a "$3")
  [ -n "$line" ] && break
  # One key per window while it shows (the tree lists hidden windows too),
  # sent with the window given the input focus first: there is no window
  # manager, and an Escape that reached the start screen would close it.
  w=$(xdotool search --onlyvisible --name '^自社情報登録$' 2>/dev/null | head -1)
  if [ -n "$w" ]; then
    xdotool windowfocus --sync $w key Escape; sleep 0.7
  else
    w=$(xdotool search --onlyvisible --name '^ブリンケルトデザイナー$' 2>/dev/null | head -1)
    [ -n "$w" ] && { xdotool windowfocus --sync $w key Return; sleep 0.7; }
  fi
  sleep 0.5
done
if [ -z "$line" ]; then
  # What was on the screen instead, for the failure's message.
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "visible: $(xdotool getwindowname $w)"
  done
  kill -0 $pid 2>/dev/null || echo "the program had ended"
  import -window root "$4" 2>/dev/null && echo "screen: $4"
fi
kill $pid
wait $pid 2>/dev/null
echo "$line"
)sh";

QString MainWindowLine(const QString& root, const QString& linkFile)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRINKELT_ROOT", root);
    env.insert("BRINKELT_MESSAGEBOX_RECORD", root + "/messageboxes.txt");
    // No to the company question, which is the first box: yes would open
    // the company-information wizard.
    env.insert("BRINKELT_MESSAGEBOX_ANSWERS", "7");
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    p.start(BRINKELT_SOURCE_DIR "/tests/with-xvfb", {"-screen 0 1024x768x24", "sh", "-c", kScript, "sh", BRINKELT_BINARY, linkFile,
                         "ブリンケルトデザイナー3",
                         QDir::current().filePath("start-link-" + QFileInfo(root).fileName() + "-screen.png")});
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return "no answer in 180 s\n" + QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError().right(6000));
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (out.contains(QLatin1String("visible: ")) || out.contains(QLatin1String("had ended")))
        return out + "\nprogram's errors:\n" + QString::fromUtf8(p.readAllStandardError().right(6000));
    return out;
}

// The keys go to a virtual screen without a window manager; on a machine busy
// with other tests a start has been seen to show no main window within the
// wait, which no run here reproduced. Such a start is reported on the log
// with what the screen showed, and made once more in a data root of its own.
QString MainWindowLineOnceMore(const QString& root, const QString& linkFile, const QString& title)
{
    const QString first = MainWindowLine(root, linkFile);
    if (first.contains(title))
        return first;
    std::fprintf(stderr, "no main window on the first start, once more:\n%s\n", qPrintable(first));
    return MainWindowLine(root + "-again", linkFile);
}

} // namespace

TEST(StartLinkProgram, ALinkedStartSaysSoInTheTitleAndMakesTheSaveFolders)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("Xvfb").isEmpty()) << "xvfb is listed in the packages";
    QTemporaryDir dir;
    const QString link = dir.filePath("link.txt");
    ASSERT_TRUE(WriteBytes(link, "SAVE_FILE," + dir.filePath("saved/here/doc.kzb").toUtf8() + "\r\n"));

    const QString linked = MainWindowLineOnceMore(dir.filePath("linked"), link, "ブリンケルトデザイナー3 システム連携\"");
    EXPECT_TRUE(linked.contains("ブリンケルトデザイナー3 システム連携\""))
        << linked.toStdString() << "\nboxes:\n" << ReadBytes(dir.filePath("linked/messageboxes.txt")).toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("saved/here")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("saved/here/doc.kzb")));

    const QString unlinked =
        MainWindowLineOnceMore(dir.filePath("unlinked"), dir.filePath("missing.txt"), "ブリンケルトデザイナー3\"");
    EXPECT_TRUE(unlinked.contains("ブリンケルトデザイナー3\""))
        << unlinked.toStdString() << "\nboxes:\n" << ReadBytes(dir.filePath("unlinked/messageboxes.txt")).toStdString();
}
