// The favourites palette on a category of 300 parts in the main window:
// switching to it from the picture palette, beside reading the same 300
// object files alone; and moving the last part to the first place (299
// steps, each writing the order file), beside one write of that file.

#include "BenchSupport.h"

#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "app/qelSymbolToolBar.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoRect.h"
#include "library/qelFavorites.h"
#include "library/qelObjectPreviewView.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "propertydata/CUserInfo.h"
#include "resources/ViewMenus.h"
#include "resources/navi/NaviIds.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kParts = 300;
constexpr int kRounds = 5;

void Report(const char* what, double seconds)
{
    std::printf("%-52s %9.2f ms\n", what, seconds * 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while the QApplication is built, so the default has to be set
    // before that. A value the caller has already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared ahead of the application objects so that it is destroyed after them; its destructor
    // removes the folder.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    UseFreshDataRootWithAnsweredBoxes(dir.path());
    QApplication qapp(argc, argv);
    CUserInfo().Reset();
    qelApp app;
    app.PrepareFolders();
    app.UseUserSettingsFile();
    app.m_bShowStartScreen = FALSE;
    app.ShowMainMenu(TRUE);
    qelMainFrame* frame = app.GetMainWnd();
    if (!frame)
        return 1;
    frame->resize(1100, 760);
    frame->show();
    kvoDocument* doc = frame->GetAppDocument();

    const CString folder = JoinPath(FavoritesRoot(app.m_strCommonDataFolder), "parts");
    CreateFolderTree(folder);
    std::vector<CString> names, paths;
    for (int i = 0; i < kParts; ++i) {
        // Each part gets its own width: part 12 is 384 x 203, part 299 is 2393 x 206.
        const RECT r{0, 0, 300 + 7 * i, 200 + 3 * (i % 11)};
        kvoRect rect(&r, nullptr, 0x311);
        names.push_back(CString(QString::asprintf("part%03d", i).toLatin1().constData()));
        paths.push_back(JoinPath(folder, names.back() + ".dmv"));
        if (!WriteObjectFile(paths.back(), &rect, doc, names.back(), names.back(), nullptr))
            return 1;
    }
    // The names are listed in creation order, which puts part299 last.
    if (!WriteOrderFile(JoinPath(folder, kOrderFileName), names))
        return 1;

    std::printf("favourites category of %d parts\n", kParts);
    const double readAlone = Best(kRounds, [&] {
        for (const CString& p : paths) {
            // A successful read hands the object to the caller, so deleting it is part of the
            // measured time.
            kvoGraphicObject* object = nullptr;
            if (ReadObjectFile(p, &object, doc, nullptr, nullptr, nullptr))
                delete object;
        }
    });
    Report("ReadObjectFile over the 300 files alone", readAlone);
    // Start on the picture palette so that the first round makes a real switch; each round ends
    // there again for the next one.
    frame->OnCommand(ID_NAVI_PICTURE_PALETTE);
    const double switching = Best(kRounds, [&] {
        frame->OnCommand(ID_NAVI_FAVOURITES_PALETTE);
        frame->OnCommand(ID_NAVI_PICTURE_PALETTE);
    });
    Report("picture palette -> favourites -> picture palette", switching);

    frame->OnCommand(ID_NAVI_FAVOURITES_PALETTE);
    auto* bar = frame->findChild<qelSymbolToolBar*>();
    qelObjectPreviewView* preview = bar ? bar->GetPreview() : nullptr;
    // Index kParts - 1 is the last part only if the view lists exactly these 300 parts.
    if (!preview || preview->GetItemCount() != kParts)
        return 1;
    const double toFirst = Best(kRounds, [&] {
        // The move leaves the selection at index 0, so each round selects the end again. The
        // second round therefore moves part298, still over 299 steps.
        preview->SetSelection(kParts - 1);
        frame->OnCommand(ID_PALETTE_MOVE_FIRST);
    });
    // A move that did not run would leave the selection at 299 and make the timing meaningless.
    if (preview->GetSelectedIndex() != 0)
        return 1;
    Report("last part moved to first (299 order-file writes)", toFirst);
    // This puts the original order back in the file, so it runs only after the moves have been
    // timed and checked.
    const double oneWrite = Best(kRounds, [&] { WriteOrderFile(JoinPath(folder, kOrderFileName), names); });
    Report("one write of the order file", oneWrite);
    return 0;
}
