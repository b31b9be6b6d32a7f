/*
 * Builds the view's context menus from short runs of entries that several menus share. Menu joins
 * the runs into one flat list per menu, in which PopupBegin and PopupEnd work as brackets.
 * FindMenuResource hands out such a list as pointer and count, and LoadMenuResource turns it into
 * a QMenu through FillMenuEntries, which calls itself for each nested popup.
 */
#include "resources/ViewMenus.h"

#include <QMenu>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using K = MenuEntryKind;

// Ends with a separator because another block follows it in both menus that use it; kSelection
// starts with one for the same reason.
constexpr MenuEntry kEdit[] = {
    {K::Item, ID_EDIT_CUT, "切り取り(&X)\tCtrl+X"},
    {K::Item, ID_EDIT_COPY, "コピー(&C)\tCtrl+C"},
    {K::Item, ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"},
    {K::Item, ID_EDIT_CLEAR, "削除(&A)\tDel"},
    {K::Separator, 0, nullptr},
};

constexpr MenuEntry kOrder[] = {
    {K::Item, ID_ORDER_TOP, "最前面に移動(&T)\tCtrl+Shift+J"},
    {K::Item, ID_ORDER_FORWARD, "前面に移動(&F)\tCtrl+J"},
    {K::Item, ID_ORDER_BACKWARD, "背面に移動(&B)\tCtrl+K"},
    {K::Item, ID_ORDER_BOTTOM, "最背面に移動(&K)\tCtrl+Shift+K"},
    {K::Separator, 0, nullptr},
};

constexpr MenuEntry kVertexEdit[] = {
    {K::Item, ID_TOOL_VERTEX, "頂点編集(&E)"},
};

constexpr MenuEntry kAlign[] = {
    {K::PopupBegin, 0, "整列"},
    {K::Item, ID_ALIGN_LEFT, "左を揃える(&L)"},
    {K::Item, ID_ALIGN_HCENTER, "左右中央を揃える(&C)"},
    {K::Item, ID_ALIGN_RIGHT, "右を揃える(&R)"},
    {K::Item, ID_ALIGN_TOP, "上を揃える(&T)"},
    {K::Item, ID_ALIGN_VCENTER, "上下中央を揃える(&M)"},
    {K::Item, ID_ALIGN_BOTTOM, "下を揃える(&B)"},
    {K::PopupEnd, 0, nullptr},
};

// Each popup opened in a block is closed in the same block, so blocks can be joined in any order
// without upsetting the nesting.
constexpr MenuEntry kTransform[] = {
    {K::Item, ID_ROTATE_MODE, "回転モード(&M)"},
    {K::Item, ID_ROTATE_ANGLE, "回転（角度指定）(&R)..."},
    {K::PopupBegin, 0, "反転"},
    {K::Item, ID_FLIP_VERTICAL, "上下反転(&V)"},
    {K::Item, ID_FLIP_HORIZONTAL, "左右反転(&H)"},
    {K::PopupEnd, 0, nullptr},
    {K::PopupBegin, 0, "グループ操作"},
    {K::Item, ID_GROUP, "グループ化(&G)"},
    {K::Item, ID_UNGROUP, "グループ解除(&U)"},
    {K::PopupEnd, 0, nullptr},
    {K::PopupBegin, 0, "ロック操作"},
    {K::Item, ID_LOCK, "ロック(&L)"},
    {K::Item, ID_UNLOCK, "ロック解除(&U)"},
    {K::PopupEnd, 0, nullptr},
};

constexpr MenuEntry kFavorites[] = {
    {K::PopupBegin, 0, "お気に入りの登録(&O)"},
    {K::Item, ID_FAVORITE_DUMMY, "ダミー"},
    {K::PopupEnd, 0, nullptr},
};

constexpr MenuEntry kSelection[] = {
    {K::Separator, 0, nullptr},
    {K::Item, ID_DESELECT, "選択解除(&R)\tCtrl+U"},
    {K::Item, ID_TEXT_EDIT, "文字編集(&J)"},
    {K::Item, ID_BANNER_EDIT, "タイトルの文字・形状編集(&D)..."},
};

constexpr MenuEntry kPlanScale[] = {
    {K::Item, ID_PLAN_SCALE, "間取り図の縮尺変更(&S)..."},
};

constexpr MenuEntry kOleEdit[] = {
    {K::Item, ID_OLE_EDIT, "他のアプリケーションオブジェクトの編集(&I)"},
};

constexpr MenuEntry kVertexDelete[] = {
    {K::Item, ID_VERTEX_DELETE, "頂点削除(&D)"},
};

using Block = std::pair<const MenuEntry*, size_t>;

// Takes the length from the array type, so a block's count follows its table when entries are
// added.
template <size_t N>
constexpr Block B(const MenuEntry (&e)[N])
{
    return {e, N};
}

// One popup of the blocks, in order.
std::vector<MenuEntry> Popup(const char* name, std::initializer_list<Block> blocks)
{
    // The outer pair makes the result a complete popup: the vertex menu's single entry becomes a
    // list of three.
    std::vector<MenuEntry> out{{K::PopupBegin, 0, name}};
    for (const Block& b : blocks)
        out.insert(out.end(), b.first, b.first + b.second);
    out.push_back({K::PopupEnd, 0, nullptr});
    return out;
}

const std::vector<MenuEntry>& Menu(UINT menuId)
{
    // The lists are built on the first call and stay unchanged until the program ends, so pointers
    // into them remain valid.
    static const std::vector<MenuEntry> popup =
        Popup("ポップアップメニュー", {B(kEdit), B(kOrder), B(kVertexEdit), B(kTransform), B(kFavorites),
                                     B(kSelection), B(kPlanScale), B(kOleEdit)});
    static const std::vector<MenuEntry> multi = Popup(
        "ポップアップメニュー複数選択", {B(kEdit), B(kVertexEdit), B(kAlign), B(kTransform), B(kSelection), B(kOleEdit)});
    static const std::vector<MenuEntry> vertex = Popup("頂点", {B(kVertexDelete)});
    static const std::vector<MenuEntry> none;
    switch (menuId) {
    case IDR_VIEW_POPUP: return popup;
    case IDR_VIEW_POPUP_MULTI: return multi;
    case IDR_VIEW_POPUP_VERTEX: return vertex;
    default: return none;
    }
}

} // namespace

// Adds entries from index i up to the PopupEnd of its own level and returns the index after it.
// For the vertex menu, a start at 1 adds the item, meets PopupEnd at 2 and returns 3.
int FillMenuEntries(QMenu* menu, const MenuEntry* e, int count, int i)
{
    while (i < count) {
        const MenuEntry& entry = e[i++];
        switch (entry.kind) {
        case K::PopupEnd: return i;
        case K::Separator: menu->addSeparator(); break;
        case K::Item: {
            // Qt shows the part after the tab in the shortcut column; it does not bind the key.
            QAction* a = menu->addAction(QString::fromUtf8(entry.text));
            a->setData(entry.id);
            a->setObjectName(QString::number(entry.id));
            a->setToolTip(QString::fromUtf8(entry.text));
            break;
        }
        case K::PopupBegin: {
            QMenu* sub = menu->addMenu(QString::fromUtf8(entry.text));
            sub->setObjectName(QString::fromUtf8(entry.text));
            sub->setAccessibleName(QString::fromUtf8(entry.text));
            // Taking over the returned index skips the entries the submenu has used; otherwise
            // they would appear again in the parent.
            i = FillMenuEntries(sub, e, count, i);
            break;
        }
        }
    }
    return i;
}

const MenuEntry* FindMenuResource(UINT menuId, int* count)
{
    const std::vector<MenuEntry>& menu = Menu(menuId);
    if (count)
        *count = int(menu.size());
    // An unknown id gives null and a count of 0; data() of an empty vector need not be null.
    return menu.empty() ? nullptr : menu.data();
}

BOOL LoadMenuResource(UINT menuId, QMenu* menu)
{
    int count = 0;
    const MenuEntry* e = FindMenuResource(menuId, &count);
    if (!e || !menu || count == 0 || e[0].kind != K::PopupBegin)
        return FALSE;
    menu->setObjectName(QString::number(menuId));
    menu->setAccessibleName(QString::fromUtf8(e[0].text));
    // Starts at 1 because menu itself stands for entry 0; from 0 everything would land in a
    // submenu. Entries are appended, so a second load doubles them.
    FillMenuEntries(menu, e, count, 1);
    return TRUE;
}
