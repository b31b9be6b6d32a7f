// お気に入りの登録 (1524 and up): the selected object written as a new part
// of a favourites category, listed last in its order file, and shown
// selected in the favourites palette. Also a picture file made into a part
// of its own, which the map palette's 追加 uses.
#include "app/qelView.h"

#include "app/qelApp.h"
#include "app/qelFavoriteDialogs.h"
#include "app/qelSymbolToolBar.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "resources/navi/NaviIds.h"
#include "resources/ViewMenus.h"

#include <QFile>

#include <memory>

namespace {

const char* const kOleRefused = "OLEオブジェクトはお気に入りに登録することはできません。";
const char* const kOleGroupRefused = "OLEオブジェクトを含むグループオブジェクトはお気に入りに登録することはできません。";
const char* const kPictureFailed = "画像ファイルの読み込みに失敗しました。";
// A part the order file does not list would never show: it is taken back.
const char* const kNotListed = "お気に入りの一覧を書き込めないため、登録できませんでした。";
const char* const kNotWritten = "お気に入りのファイルを書き込めませんでした。";

// The message constants are held as UTF-8 bytes, so they go through CStringFromUtf8 before being
// displayed.
void Tell(const char* utf8)
{
    AfxMessageBox(CStringFromUtf8(utf8));
}

// Searches the children depth first and stops at the first OLE object. The object passed in is not
// itself tested for the OLE bit, so callers check that first; anything that is not a kvoGroup,
// null included, gives false.
bool HoldsOle(kvoGraphicObject* object)
{
    auto* group = dynamic_cast<kvoGroup*>(object);
    if (!group)
        return false;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        kvoGraphicObject* child = group->GetChild(i);
        if (!child)
            continue;
        if (child->GetKind() & KVO_KIND_OLE_BIT)
            return true;
        // A group nested in a group is searched too: for a group holding a group holding an OLE
        // object, the inner call returns true and that ends the outer loop.
        if ((child->GetKind() & KVO_KIND_GROUP_BIT) && HoldsOle(child))
            return true;
    }
    return false;
}

CString FavoritesFolder()
{
    const qelApp* app = AfxGetApp();
    return FavoritesRoot(app ? app->m_strCommonDataFolder : CString());
}

} // namespace

void qelView::MapFavoriteCommands()
{
    MapCommandRange(ID_FAVORITE_FIRST, ID_FAVORITE_LAST, [this](UINT id) { AddToFavorites(id); });
    // Enabled for exactly one selected object, since AddToFavorites writes just the front one.
    MapUpdateRange(ID_FAVORITE_FIRST, ID_FAVORITE_LAST,
                   [this](CCmdUI* ui) { ui->Enable(GetSelectedObjects().size() == 1); });
}

// A failed picture load is reported here, but a missing document or a failed write only comes back
// as FALSE, so the caller has to handle those.
BOOL qelView::ImageToObjectFile(const char* picture, const char* objectFile, const char* name)
{
    setFocus();
    kvoDocument* doc = GetDocument();
    if (!doc)
        return FALSE;
    // The image is a temporary owned by this function: it borrows the document's image pool for
    // loading and is destroyed on return, without being inserted into the drawing.
    auto image = std::make_unique<kvoImage>(nullptr, nullptr, GetViewport());
    if (!image->SetImageFile(doc->GetImagePool(), picture, TRUE)) {
        Tell(kPictureFailed);
        return FALSE;
    }
    return WriteObjectFile(objectFile, image.get(), doc, name, name, nullptr);
}

void qelView::AddToFavorites(UINT id)
{
    setFocus();
    const std::vector<kvoGraphicObject*> selected = GetSelectedObjects();
    if (selected.empty())
        return;
    kvoGraphicObject* object = selected.front();
    if (object->GetKind() & KVO_KIND_OLE_BIT) {
        Tell(kOleRefused);
        return;
    }
    if ((object->GetKind() & KVO_KIND_GROUP_BIT) && HoldsOle(object)) {
        Tell(kOleGroupRefused);
        return;
    }
    ReloadFavoriteCategories();
    const CString root = FavoritesFolder();
    // The command id is an offset into the category list. With three categories, ID_FAVORITE_FIRST
    // + 1 gives k = 1, the second one, while ID_FAVORITE_FIRST + 3 fails the size test and opens
    // the folder dialog.
    const size_t k = id - ID_FAVORITE_FIRST;
    CString category;
    if (k < m_favoriteCategories.size()) {
        category = m_favoriteCategories[k];
    } else {
        qelFavoriteFolderDialog dialog(window(), root);
        if (RunDialog(&dialog) != IDOK)
            return;
        category = dialog.m_strName;
    }
    // Reloaded because the dialog may have run since the first load, and the index search below
    // needs the current list. The chosen name is already held in category, so k is not used again.
    ReloadFavoriteCategories();

    const CString folder = JoinPath(root, category);
    const char* unique = kvoLibrary::GetUniqueFileName(folder, CStringFromUtf8("新規"), "dmv", 0);
    if (!unique)
        return;
    const CString name = unique;
    const CString path = JoinPath(folder, name + ".dmv");
    if (!WriteObjectFile(path, object, GetDocument(), name, name, nullptr)) {
        Tell(kNotWritten);
        return;
    }
    const CString order = JoinPath(folder, kOrderFileName);
    // The part must already be on disk here, because without an order file the list is rebuilt
    // from the folder.
    const BOOL listed = GetFileAttributes(order) != INVALID_FILE_ATTRIBUTES ? AppendOrderFile(order, name, FALSE)
                                                                             : RebuildOrderFile(folder);
    if (!listed) {
        QFile::remove(ToQString(path));
        Tell(kNotListed);
        return;
    }

    // Stays 0, the first category, if the name is not found.
    int index = 0;
    for (size_t i = 0; i < m_favoriteCategories.size(); ++i)
        if (m_favoriteCategories[i] == category) {
            index = int(i);
            break;
        }
    if (qelApp* app = AfxGetApp())
        app->m_nFavoriteLastSelect = index;
    RunPaletteCommand(ID_NAVI_FAVOURITES_PALETTE);
    kvoPropertyBarServices* bars = GetPropertyBarServices();
    if (auto* bar = dynamic_cast<qelSymbolToolBar*>(bars ? bars->GetCurrentBar() : nullptr))
        bar->ShowFolderSelectingLast(folder);
    DeselectAll();
    Redraw();
}
