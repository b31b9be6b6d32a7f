// Shows the property record dialogs on a fresh common data folder with a few
// records and saves a picture of each into the folder given:
//   with-xvfb "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb thing_outline_shots DIR
// Each dialog is grabbed by itself and the whole screen by ImageMagick's import.
#include "platform/text/CString.h"
#include "propertydata/PropertyDataRecords.h"
#include "propertydata/ThingOutlineStore.h"
#include "propertydata/dlgThingOutline.h"
#include "propertydata/dlgThingOutlineDataBase.h"
#include "propertydata/dlgThingOutlineDataSet.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

// The font and desktop-bus libraries keep caches for the life of the
// process that LeakSanitizer would count.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

bool Shoot(QWidget& dialog, const QString& dir, const QString& name)
{
    dialog.show();
    dialog.raise();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    const bool grabbed = dialog.grab().save(dir + "/" + name + ".png");
    const int screen = QProcess::execute("import", {"-window", "root", dir + "/" + name + "-screen.png"});
    dialog.hide();
    std::printf("%s: %s, screen %s\n", qPrintable(name), grabbed ? "saved" : "FAILED", screen == 0 ? "saved" : "FAILED");
    return grabbed && screen == 0;
}

OutlineRecord Record(std::initializer_list<std::pair<int, const char*>> cells)
{
    OutlineRecord r;
    for (int f = 0; f < kOutlineFieldCount; ++f)
        r << QString();
    for (auto [f, text] : cells)
        r[f] = QString::fromUtf8(text);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: thing_outline_shots DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    QTemporaryDir root;
    SetCommonDataFolder(FromQString(root.path() + "/"));

    ThingOutlineStore store;
    const bool seeded = store.Add({
        Record({{0, "1"}, {1, "2026/12/01"}, {2, "桜ヶ丘ハイツ 305号室"}, {3, "桜ヶ丘市中町2丁目"}, {4, "桜ヶ丘電鉄本線 桜ヶ丘駅 徒歩5分"},
                {5, "2012年3月"}, {6, "RC造7階建"}, {12, "3LDK"}, {10, "72.30㎡"}, {13, "月額12,000円"}}),
        Record({{0, "2"}, {1, "2026/12/05"}, {2, "緑町の家"}, {3, "緑町1丁目"}, {4, "緑町駅 徒歩12分"}, {16, "120.50㎡"},
                {17, "88.20㎡"}, {12, "4LDK"}, {25, "駐車2台可"}}),
        Record({{0, "3"}, {1, "2026/12/10"}, {2, "港台 売地"}, {3, "港台3丁目"}, {4, "港台駅 徒歩9分"}, {16, "165.30㎡"},
                {18, "60%"}, {19, "200%"}, {20, "宅地"}}),
    });
    if (!seeded) {
        std::fprintf(stderr, "%s\n", qPrintable(store.LastError()));
        return 1;
    }
    bool ok = true;
    {
        dlgThingOutline start;
        ok = Shoot(start, dir, "550-start") && ok;
    }
    {
        dlgThingOutlineDataBase records;
        records.OnInitDialog();
        ok = Shoot(records, dir, "553-records") && ok;
        records.OnNext();
        records.OnEdit();
        ok = Shoot(records, dir, "553-editing") && ok;
    }
    {
        dlgThingOutlineDataSet compose;
        compose.m_names = {"名称", "所在地", "交通", "間取り"};
        compose.m_values = {"桜ヶ丘ハイツ 305号室", "桜ヶ丘市中町2丁目", "桜ヶ丘電鉄本線 桜ヶ丘駅 徒歩5分", "3LDK"};
        compose.OnInitDialog();
        compose.OnAddAll();
        ok = Shoot(compose, dir, "554-compose") && ok;
    }
    return ok ? 0 : 1;
}
