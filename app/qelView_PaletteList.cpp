// The palette's list commands: a favourite moved to another category, and
// the parts of the favourites or map palette deleted, renamed and
// reordered; their order files follow at once. Also the object file of the
// selected object (32891) and the placement scale of floor plans (32918).
#include "app/qelView.h"

#include "app/qelApp.h"
#include "app/qelFavoriteDialogs.h"
#include "app/qelObjectFileDialogs.h"
#include "app/qelSymbolToolBar.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/view/kvoMouseTool.h"
#include "library/qelFavorites.h"
#include "library/qelObjectPreviewView.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "resources/MainMenu.h"
#include "resources/navi/NaviIds.h"
#include "resources/ViewMenus.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <string>

// What a palette command works on, as GetPaletteSelection found it. The pointers are borrowed from
// the bar. The index goes out of date as soon as a tile is removed, while folder and name are
// copies that can still be used for the files.
struct qelView::PaletteSelection {
    qelSymbolToolBar* bar = nullptr;
    qelObjectPreviewView* preview = nullptr;
    CString folder;
    int index = -1;
    CString name;
};

namespace {

// Null when there are no bar services or another kind of bar is showing, so callers need the one
// test.
qelSymbolToolBar* ShownPaletteBar()
{
    kvoPropertyBarServices* bars = GetPropertyBarServices();
    return dynamic_cast<qelSymbolToolBar*>(bars ? bars->GetCurrentBar() : nullptr);
}

BOOL Exists(const CString& path)
{
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// The source's bytes as the target, written whole or not at all; an
// existing target is replaced only with overwrite set.
BOOL CopyWhole(const CString& source, const CString& target, BOOL overwrite)
{
    if (!overwrite && Exists(target))
        return FALSE;
    // The source is read completely before the target is touched, so a failed read leaves an
    // existing target as it was.
    std::string bytes;
    if (!ReadWholeFile(source, bytes))
        return FALSE;
    return WriteFileAtomically(target, bytes) ? TRUE : FALSE;
}

// Compares the cleaned texts first, then the canonical paths, which see through links.
// canonicalFilePath is empty for a file that does not exist, hence the test: two missing files
// must not count as the same.
BOOL SamePath(const CString& a, const CString& b)
{
    const QString qa = QDir::cleanPath(ToQString(a)), qb = QDir::cleanPath(ToQString(b));
    if (qa == qb)
        return TRUE;
    const QString ca = QFileInfo(qa).canonicalFilePath(), cb = QFileInfo(qb).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

// Lays the tiles out again and selects (and scrolls to) one when in range.
void Relayout(qelObjectPreviewView* preview, int select)
{
    preview->ResetScrollSizes();
    preview->LayoutItems();
    if (select >= 0 && select < preview->GetItemCount()) {
        preview->SetSelection(select);
        preview->ScrollToItem(select);
    }
    preview->viewport()->update();
}

} // namespace

// Registers handlers that look up the palette afresh when they run, so nothing here depends on a
// palette being open yet.
void qelView::MapPaletteListCommands()
{
    MapCommandRange(ID_MOVE_TO_CATEGORY_FIRST, ID_MOVE_TO_CATEGORY_LAST, [this](UINT id) { MoveToCategory(id); });
    MapUpdateRange(ID_MOVE_TO_CATEGORY_FIRST, ID_MOVE_TO_CATEGORY_LAST, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapCommand(ID_PALETTE_DELETE, [this](UINT) { DeletePaletteItem(); });
    MapCommand(ID_PALETTE_RENAME, [this](UINT) { RenamePaletteItem(); });
    MapCommand(ID_PALETTE_MOVE_UP, [this](UINT) { MovePaletteItem(-1); });
    MapCommand(ID_PALETTE_MOVE_DOWN, [this](UINT) { MovePaletteItem(1); });
    MapCommand(ID_PALETTE_MOVE_FIRST, [this](UINT) {
        // Steps until MovePaletteItem reports that the end is reached. Each step writes the order
        // file.
        while (MovePaletteItem(-1)) {
        }
    });
    MapCommand(ID_PALETTE_MOVE_LAST, [this](UINT) {
        while (MovePaletteItem(1)) {
        }
    });
    for (UINT id : {ID_PALETTE_DELETE, ID_PALETTE_RENAME})
        MapUpdate(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    // Up is grey on the first tile, down on the last, while a palette shows.
    auto atEnd = [](BOOL first) {
        qelSymbolToolBar* bar = ShownPaletteBar();
        qelObjectPreviewView* preview = bar ? bar->GetPreview() : nullptr;
        // Without a palette the tile is not at an end, so the four move commands stay enabled and
        // their handlers return without doing anything.
        if (!preview)
            return FALSE;
        const int i = preview->GetSelectedIndex();
        return first ? BOOL(i == 0) : BOOL(i == preview->GetItemCount() - 1);
    };
    for (UINT id : {ID_PALETTE_MOVE_UP, ID_PALETTE_MOVE_FIRST})
        MapUpdate(id, [atEnd](CCmdUI* ui) { ui->Enable(!atEnd(TRUE)); });
    for (UINT id : {ID_PALETTE_MOVE_DOWN, ID_PALETTE_MOVE_LAST})
        MapUpdate(id, [atEnd](CCmdUI* ui) { ui->Enable(!atEnd(FALSE)); });

    MapCommand(ID_SAVE_OBJECT_FILE, [this](UINT) { SaveSelectedObject(); });
    MapUpdate(ID_SAVE_OBJECT_FILE, [this](CCmdUI* ui) { ui->Enable(GetSelectedObjects().size() == 1); });
    MapCommand(ID_PLAN_LOAD_SCALE, [this](UINT) { OnLoadScale(); });
    MapUpdate(ID_PLAN_LOAD_SCALE, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

// TRUE promises a bar, a preview, an existing tile and a folder that is not empty. On FALSE the
// structure may be partly filled and must not be used.
BOOL qelView::GetPaletteSelection(PaletteSelection& out)
{
    out.bar = ShownPaletteBar();
    out.preview = out.bar ? out.bar->GetPreview() : nullptr;
    if (!out.preview)
        return FALSE;
    out.index = out.preview->GetSelectedIndex();
    qelObjectPreviewItem* item = out.preview->GetItem(out.index);
    if (!item)
        return FALSE;
    out.name = item->m_strName;
    out.folder = out.bar->GetCurrentFolder();
    return !out.folder.IsEmpty();
}

// Moves the part's file by copying it and deleting the source, then brings both order files up to
// date and shows the target category. The id's distance from the first one is the category's
// index; with four categories, FIRST + 4 asks for a new one.
void qelView::MoveToCategory(UINT id)
{
    setFocus();
    PaletteSelection s;
    if (!GetPaletteSelection(s))
        return;
    qelApp* app = AfxGetApp();
    const CString root = FavoritesRoot(app ? app->m_strCommonDataFolder : CString());
    ReloadFavoriteCategories();
    const size_t k = id - ID_MOVE_TO_CATEGORY_FIRST;
    CString category;
    if (k < m_favoriteCategories.size()) {
        category = m_favoriteCategories[k];
    } else {
        qelFavoriteFolderDialog dialog(window(), root);
        if (RunDialog(&dialog) != IDOK)
            return;
        category = dialog.m_strName;
    }
    // Read again because the dialog may have added a category, which the search for its index
    // below has to find.
    ReloadFavoriteCategories();

    const CString target = JoinPath(root, category);
    const CString source = JoinPath(s.folder, s.name + ".dmv");
    CString name = s.name;
    CString path = JoinPath(target, name + ".dmv");
    // This test must come before the one for a taken name, or a move into the part's own category
    // would turn into a renamed copy.
    if (SamePath(source, path))
        return;
    if (Exists(path)) {
        // The target already holds a part of this name, so a free one is sought on the base of the
        // name and an underscore.
        const char* unique = kvoLibrary::GetUniqueFileName(target, name + "_", "dmv", 1);
        if (!unique)
            return;
        name = unique;
        path = JoinPath(target, name + ".dmv");
    }
    if (!CopyWhole(source, path, TRUE))
        return;
    // A source that stays would leave the part twice: the copy goes instead.
    if (!DeleteFile(source)) {
        DeleteFile(path);
        return;
    }
    // The tile goes only after the file has moved, so a failed copy or delete leaves the palette
    // and its order file unchanged.
    s.preview->RemoveItem(s.index);
    s.preview->WriteOrderFile(JoinPath(s.folder, kOrderFileName));
    const CString order = JoinPath(target, kOrderFileName);
    // An existing order file gets the new name added; otherwise one is built from the folder,
    // which already contains the copy. If this fails the file stays moved, but the palette does
    // not change to the target.
    if (!(Exists(order) ? AppendOrderFile(order, name, FALSE) : RebuildOrderFile(target)))
        return;

    int index = 0;
    for (size_t i = 0; i < m_favoriteCategories.size(); ++i)
        if (m_favoriteCategories[i] == category) {
            index = int(i);
            break;
        }
    // Stored before the favourites are opened, so the target category is already the last selected
    // one by then.
    if (app)
        app->m_nFavoriteLastSelect = index;
    RunPaletteCommand(ID_NAVI_FAVOURITES_PALETTE);
    // The palette command may have put up another bar, so it is looked up anew instead of using
    // the one from the start.
    if (qelSymbolToolBar* bar = ShownPaletteBar())
        bar->ShowFolderSelectingLast(target);
}

// Works for favourites and maps alike; the palette's kind changes only the wording of the
// question. Nothing is altered until the user answers yes.
void qelView::DeletePaletteItem()
{
    PaletteSelection s;
    if (!GetPaletteSelection(s))
        return;
    const BOOL map = s.bar->GetPaletteKind() == KVO_TOOL_MAP;
    CString text;
    text.Format(CStringFromUtf8(map ? "%sを地図から削除します。よろしいですか?" : "%sをお気に入りから削除します。よろしいですか?"),
                s.name.GetString());
    const CString caption = CStringFromUtf8(map ? "地図リストからの削除" : "お気に入りからの削除");
    if (MessageBox(window(), text, caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    s.preview->RemoveItem(s.index);
    s.preview->WriteOrderFile(JoinPath(s.folder, kOrderFileName));
    s.bar->LoadFolder(s.folder);
    // The selection stays at the same position. Deleting tile 4 of 0 to 4 selects the new last
    // one, 3; when none are left the index becomes -1 and Relayout selects nothing.
    Relayout(s.preview, std::min(s.index, s.preview->GetItemCount() - 1));
    DeleteFile(JoinPath(s.folder, s.name + ".dmv"));
}

// Renames by copying to the new name and deleting the old file; if the old one cannot be deleted,
// the copy is removed again. A name already in use in the folder, the present one included, ends
// the command unchanged.
void qelView::RenamePaletteItem()
{
    setFocus();
    PaletteSelection s;
    if (!GetPaletteSelection(s))
        return;
    const BOOL map = s.bar->GetPaletteKind() == KVO_TOOL_MAP;
    qelObjectNameInputDialog dialog(window(), s.folder, s.name, map ? CStringFromUtf8("地図の名前変更") : CString());
    if (RunDialog(&dialog) != IDOK)
        return;
    const CString from = JoinPath(s.folder, s.name + ".dmv");
    const CString to = JoinPath(s.folder, dialog.m_strName + ".dmv");
    if (!CopyWhole(from, to, FALSE))
        return;
    if (!DeleteFile(from)) {
        DeleteFile(to);
        return;
    }
    // The tile takes the new name before the order file is written, so the part keeps its place in
    // the order when the folder is loaded again.
    s.preview->GetItem(s.index)->m_strName = dialog.m_strName;
    s.preview->WriteOrderFile(JoinPath(s.folder, kOrderFileName));
    s.bar->LoadFolder(s.folder);
    Relayout(s.preview, std::min(s.index, s.preview->GetItemCount() - 1));
}

// Swaps the selected tile with its neighbour and returns FALSE when there is none, which is what
// ends the loops behind the first and last commands. At index 0 with direction -1 the target is
// clamped to 0 and nothing is written.
BOOL qelView::MovePaletteItem(int direction)
{
    PaletteSelection s;
    if (!GetPaletteSelection(s))
        return FALSE;
    const int target = std::clamp(s.index + direction, 0, s.preview->GetItemCount() - 1);
    if (target == s.index)
        return FALSE;
    s.preview->SwapItems(s.index, target);
    s.preview->WriteOrderFile(JoinPath(s.folder, kOrderFileName));
    // The selection has to follow the tile: the loops read it again for the next step and would
    // otherwise swap the same pair back and forth without end.
    Relayout(s.preview, target);
    return TRUE;
}

// Tests for a single object again, as its menu update does, so a command sent directly cannot save
// one of several.
void qelView::SaveSelectedObject()
{
    const std::vector<kvoGraphicObject*> selected = GetSelectedObjects();
    if (selected.size() != 1)
        return;
    qelApp* app = AfxGetApp();
    qelSaveObjectDialog dialog(window(), JoinPath(app ? app->m_strAppFolder : CString(), "shapes"));
    if (RunDialog(&dialog) != IDOK)
        return;
    CString path = dialog.GetPathName();
    if (path.IsEmpty())
        return;
    // The last four characters are compared in capitals: "plan.DMV" stays as it is, "plan" becomes
    // "plan.dmv".
    if (ToQString(path).right(4).toUpper() != QStringLiteral(".DMV"))
        path += ".dmv";
    WriteObjectFile(path, selected.front(), GetDocument(), dialog.m_strTitle, dialog.m_strSecond, nullptr);
}

// Sets the denominator that LoadFloorPlanObject reads, so it applies to plans loaded from then on
// and leaves those on the page alone. It is also written to the profile to outlast the session.
void qelView::OnLoadScale()
{
    setFocus();
    qelApp* app = AfxGetApp();
    if (!app)
        return;
    if (app->m_nSymbolScale == 0)
        app->m_nSymbolScale = 100;
    qelScaleDialog dialog(window());
    dialog.m_nScale = app->m_nSymbolScale;
    if (RunDialog(&dialog) != IDOK)
        return;
    // 0 cannot serve as a denominator, so an answer of 0 is stored as 100.
    app->m_nSymbolScale = dialog.m_nScale != 0 ? dialog.m_nScale : 100;
    app->WriteProfileInt("Symbol", "Scale", app->m_nSymbolScale);
}
