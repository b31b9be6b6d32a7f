/*
 * Describes the application's menu bar as one flat table and builds the Qt menus from it. Nesting
 * is given by order alone: a popup entry opens a level and the matching end entry closes it, as
 * with 整列 inside 配置. LoadMainMenu walks the table once, makes a menu for each top-level popup and
 * leaves the entries inside it to FillMenuEntries, which hands back the index to go on from.
 * FindMainMenu gives other code the same table to read. A missing or surplus end entry therefore
 * puts the popups after it on the wrong level.
 */
#include "resources/MainMenu.h"

#include "resources/AppIds.h"
#include "resources/DocumentIds.h"
#include "resources/navi/NaviIds.h"
#include "resources/view/ViewIds.h"

#include <QMenu>
#include <QMenuBar>

namespace {

using K = MenuEntryKind;

// Needs an End() of its own further down the table. The id is 0 because a popup sends no command.
// The entry keeps only the pointer to its text, so the text must live as long as the table, as
// string literals do.
constexpr MenuEntry Popup(const char* text) { return {K::PopupBegin, 0, text}; }
// Closes the innermost popup still open, so after 整列 the first End() returns to 配置 and a later one
// closes 配置 itself.
constexpr MenuEntry End() { return {K::PopupEnd, 0, nullptr}; }
constexpr MenuEntry Sep() { return {K::Separator, 0, nullptr}; }
// In the text, & stands before the access key's letter and a tab parts the caption from the
// shortcut, as in 開く(&O)...\tCtrl+O.
constexpr MenuEntry Item(UINT id, const char* text) { return {K::Item, id, text}; }

// The debug popup of the development builds is not part of the bar.
constexpr MenuEntry kMainMenu[] = {
    Popup("ファイル(&F)"),
    Item(ID_FILE_NEW, "新規作成(&N)\tCtrl+N"),
    Item(ID_NEW_FROM_BLANK, "白紙から新規作成(&W)..."),
    Item(ID_NEW_FROM_TEMPLATE, "テンプレートから新規作成(&T)..."),
    Item(ID_NEW_FROM_MY_TEMPLATE, "MYテンプレートから新規作成(&Y)..."),
    Item(ID_FILE_OPEN, "開く(&O)...\tCtrl+O"),
    Sep(),
    Item(ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S"),
    Item(ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."),
    Item(ID_SAVE_MY_TEMPLATE, "MYテンプレートとして保存(&I)..."),
    Sep(),
    Item(ID_SAVE_IMAGE, "イメージ保存(&H)...\tCtrl+I"),
    Item(ID_EXPORT_EPS, "EPSファイル出力(&E)..."),
    Item(ID_EXPORT_PDF, "PDFファイル出力(&B)..."),
    Item(ID_SEND_FAX, "TRONVEXで送る(&F)..."),
    Sep(),
    Item(ID_NAVI_TWOCOLOUR, "2色・単色出力(&L)...\tCtrl+L"),
    Item(ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"),
    Item(ID_PREVIEW_PRINT, "印刷プレビュー(&V)"),
    Item(ID_FILE_PRINT_SETUP, "プリンタの設定(&R)..."),
    Sep(),
    Item(ID_NAVI_MAINMENU, "メインメニューに戻る(&M)"),
    Item(ID_APP_EXIT, "ブリンケルトデザイナー3の終了(&X)"),
    End(),

    Popup("編集(&E)"),
    Item(ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"),
    Item(ID_EDIT_REDO, "やり直す(&O)\tCtrl+Y"),
    Sep(),
    Item(ID_EDIT_CUT, "切り取り(&X)\tCtrl+X"),
    Item(ID_EDIT_COPY, "コピー(&C)\tCtrl+C"),
    Item(ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"),
    Item(ID_PASTE_SPECIAL, "形式を選択して貼り付け(&S)..."),
    Item(ID_EDIT_CLEAR, "削除(&A)\tDel"),
    Sep(),
    Item(ID_EDIT_SELECT_ALL, "すべて選択(&L)\tCtrl+A"),
    Item(ID_DESELECT, "選択解除(&R)\tCtrl+U"),
    Sep(),
    Item(ID_TEXT_EDIT, "文字編集(&T)"),
    Item(ID_BANNER_EDIT, "タイトルの文字・形状編集(&D)..."),
    Item(ID_OLE_EDIT, "他のアプリケーションオブジェクトの編集(&I)"),
    End(),

    Popup("表示(&V)"),
    Item(ID_ZOOM_IN, "拡大(&I)\tPageUp"),
    Item(ID_ZOOM_OUT, "縮小(&O)\tPageDown"),
    Item(ID_FIT_PAGE, "全体表示(&W)\tHome"),
    Sep(),
    Item(ID_PAGE_LIST, "ページ一覧(&B)"),
    Sep(),
    Item(ID_KVO_RULER_SHOW, "ルーラー(&R)"),
    Item(ID_KVO_GUIDE_SHOW, "ガイド(&H)"),
    Item(ID_KVO_GUIDE_DELETE_ALL, "ガイドをすべて削除(&D)"),
    Item(ID_GRID_SHOW, "グリッド(&G)"),
    Item(ID_GRID_SNAP, "グリッドに吸着(&G)\tF8"),
    Item(ID_PRINTABLE_AREA, "印刷可能範囲(&P)"),
    Sep(),
    Item(ID_IMAGE_NORMAL, "通常表示(&N)"),
    Item(ID_IMAGE_THUMBNAIL, "サムネイル表示(&T)"),
    Item(ID_IMAGE_GREY, "グレー表示(&G)"),
    Sep(),
    Item(ID_VIEW_STATUS_BAR, "ステータス バー(&S)"),
    End(),

    Popup("挿入(&I)"),
    Item(ID_TOOL_SELECT, "選択(&B)\tCtrl+B"),
    Item(ID_TOOL_LINE, "直線(&L)"),
    Item(ID_TOOL_RECT, "四角(&R)"),
    Item(ID_TOOL_ROUNDRECT, "角丸(&O)"),
    Item(ID_TOOL_ELLIPSE, "楕円形(&E)"),
    Item(ID_TOOL_PIE, "扇形(&P)"),
    Item(ID_TOOL_CHORD, "弓形(&C)"),
    Item(ID_TOOL_ARC, "円弧(&A)"),
    Item(ID_TOOL_POLYLINE, "折れ線(&I)"),
    Item(ID_TOOL_POLYGON, "多角形(&G)"),
    Item(ID_TOOL_TEXT, "文字(&T)"),
    Item(ID_TOOL_LINETEXT, "引出線付き文字(&H)"),
    Item(ID_TOOL_BANNER, "タイトル(&B)"),
    Sep(),
    Item(ID_NAVI_PICTURE_PALETTE, "画像パレット(&E)"),
    Item(ID_NAVI_FAVOURITES_PALETTE, "お気に入りパレット(&F)"),
    Item(ID_NAVI_MAP_PALETTE, "地図パレット(&T)"),
    Item(ID_NAVI_PORTRAIT_PALETTE, "似顔絵パレット(&L)"),
    Item(ID_NAVI_COMPANY_PALETTE, "自社情報パレット(&C)"),
    Item(ID_FLOORPLAN_PALETTE, "間取り図パレット(&M)"),
    Item(ID_PERSPECTIVE_PALETTE, "パース図パレット(&P)"),
    Sep(),
    Item(ID_INSERT_PICTURE, "各種画像ファイル(&I)..."),
    Item(ID_INSERT_PICTURE_EDIT, "画像挿入(編集あり)(&K)..."),
    Item(ID_INSERT_PLAN_METAFILE, "間取り図（メタファイル）(&M)..."),
    Item(ID_INSERT_SCANNER, "スキャナやカメラ(&S)..."),
    Item(ID_INSERT_PDF_IMAGE, "PDFから画像挿入(&P)"),
    Item(ID_INSERT_OLE_OBJECT, "他アプリケーションの図・表・文書(&J)..."),
    Sep(),
    Item(ID_NAVI_INSERT_OUTLINE, "物件概要を入力(&G)..."),
    Item(ID_NAVI_OUTLINE_FROM_LIST, "物件一覧から物件概要を作成(&Y)..."),
    Item(ID_NEW_FLOORPLAN, "間取り図新規作成(&D)..."),
    Item(ID_START_MAP_PROGRAM, "zovazeを起動(&H)..."),
    Item(ID_COMPANY_INFO_EDIT, "自社情報登録・編集(&J)..."),
    End(),

    Popup("配置(&A)"),
    Item(ID_ORDER_TOP, "最前面に移動(&T)\tCtrl+Shift+J"),
    Item(ID_ORDER_FORWARD, "前面に移動(&F)\tCtrl+J"),
    Item(ID_ORDER_BACKWARD, "背面に移動(&B)\tCtrl+K"),
    Item(ID_ORDER_BOTTOM, "最背面に移動(&K)\tCtrl+Shift+K"),
    Sep(),
    Popup("整列"),
    Item(ID_ALIGN_LEFT, "左を揃える(&L)"),
    Item(ID_ALIGN_HCENTER, "左右中央を揃える(&C)"),
    Item(ID_ALIGN_RIGHT, "右を揃える(&R)"),
    Item(ID_ALIGN_TOP, "上を揃える(&T)"),
    Item(ID_ALIGN_VCENTER, "上下中央を揃える(&M)"),
    Item(ID_ALIGN_BOTTOM, "下を揃える(&B)"),
    End(),
    Sep(),
    Item(ID_TOOL_VERTEX, "頂点編集(&E)"),
    Item(ID_ROTATE_MODE, "回転モード(&M)"),
    Item(ID_ROTATE_ANGLE, "回転（角度指定）(&R)..."),
    Item(ID_FLIP_VERTICAL, "上下反転(&V)"),
    Item(ID_FLIP_HORIZONTAL, "左右反転(&H)"),
    Sep(),
    Item(ID_GROUP, "グループ化(&G)"),
    Item(ID_UNGROUP, "グループ解除(&U)"),
    Item(ID_LOCK, "ロック(&L)"),
    Item(ID_UNLOCK, "ロック解除(&U)"),
    Sep(),
    Item(ID_PLAN_SCALE, "間取り図の縮尺変更(&S)..."),
    End(),

    Popup("設定(&O)"),
    Popup(kMainFavoriteMenuText),
    Item(ID_FAVORITE_DUMMY, "ダミー"),
    End(),
    Item(ID_ARRANGE_FAVORITES, "お気に入りの整理(&N)..."),
    Sep(),
    Item(ID_PAPER_SETTINGS, "用紙の設定(&U)..."),
    Item(ID_GRID_SETTINGS, "グリッドの設定(&S)..."),
    Item(ID_AUTOSAVE_SETTINGS, "保存設定(&A)..."),
    Item(ID_PLAN_LOAD_SCALE, "間取り図の縮尺の設定(&C)..."),
    Item(ID_OTHER_SETTINGS, "その他の設定(&E)..."),
    Sep(),
    Item(ID_SHARE_SETTINGS, "共有設定(&K)..."),
    Item(ID_SHARE_RESET, "共有設定を初期化(&F)..."),
    Item(ID_SHARE_UPDATE, "共有データ更新(&U)..."),
    Item(ID_SHARE_STATUS, "共有状況(&M)..."),
    End(),

    Popup("ページ(&P)"),
    Item(ID_PAGE_ADD_BLANK, "白紙ページを追加(&N)"),
    Item(ID_PAGE_ADD_COPY, "このページをすべてコピーして追加(&C)"),
    Item(ID_PAGE_DELETE, "ページ削除(&G)..."),
    End(),

    Popup("ヘルプ(&H)"),
    Item(ID_HELP_MANUAL, "ユーザーズマニュアル(&U)...\tF1"),
    Sep(),
    Item(ID_HELP_PRODUCT_PAGE, "ブリンケルトデザイナー3のページ(&P)..."),
    Item(ID_HELP_SUPPORT_PAGE, "サポート情報ページ(&S)..."),
    Item(ID_HELP_MAKER_PAGE, "コルバネルのトップページ(&M)..."),
    Item(ID_HELP_GUIDANCE, "操作ガイダンスを全て表示"),
    Sep(),
    Item(ID_APP_ABOUT, "バージョン情報(&A)..."),
    End(),
};

} // namespace

// The table is static and constant: the pointer stays valid while the program runs and must not be
// freed. The count takes in popup, end and separator entries as well as commands. No entry marks
// the table's end, so a caller that passes null for count has to learn the length elsewhere.
const MenuEntry* FindMainMenu(int* count)
{
    if (count)
        *count = int(std::size(kMainMenu));
    return kMainMenu;
}

// Adds to whatever the bar already holds, so a second call on the same bar would show the popups
// twice. The bar owns the menus made here. A null bar is ignored.
void LoadMainMenu(QMenuBar* bar)
{
    if (!bar)
        return;
    // The bar is named by its resource id in decimal, "1317", so it can be looked up by that
    // number.
    bar->setObjectName(QString::number(IDR_MAINFRAME));
    const int count = int(std::size(kMainMenu));
    // The loop header has no step because the body moves i twice: once past the popup entry and
    // once past its contents. For ファイル, i goes from 0 to 1, and FillMenuEntries must then return
    // 24, the index of 編集, just after the End() at 23.
    for (int i = 0; i < count;) {
        // The kind is not checked: what stands here must be a popup entry. An item or separator
        // placed between two top-level popups would be taken for a menu.
        const MenuEntry& popup = kMainMenu[i++];
        // The table holds narrow strings that are read as UTF-8, so this source has to be compiled
        // with that encoding for the captions to come out right.
        QMenu* menu = bar->addMenu(QString::fromUtf8(popup.text));
        // The object name is the full caption with its & and letter, so a search has to use
        // "ファイル(&F)", and rewording a caption changes the name too.
        menu->setObjectName(QString::fromUtf8(popup.text));
        menu->setAccessibleName(QString::fromUtf8(popup.text));
        // The whole table and its full count are passed, not a slice, so that the returned value
        // is again an index into kMainMenu.
        i = FillMenuEntries(menu, kMainMenu, count, i);
    }
}
