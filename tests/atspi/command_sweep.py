"""Every command a person can reach, swept: in fixed states (blank, one
rectangle, a text, a banner, two rectangles, a locked rectangle, two pages)
each entry of the main menu and of the view's context menu, each button of
the main tool bar and of the navigation palette is read against the table
below, which gives each id the reason its update handler greys it; each
enabled one is done once and must show an effect (a window opens and is
closed again with Esc, or the screen, the entry's tick or the paste entry
changes), the context menu's entries through that menu. The rulers' menus
and a guide's menu are read and each of their entries done. Then the keys:
every key of the frame's table shows its effect or, greyed, does nothing;
Esc takes back a polyline begun, F2 brings back the last drawing tool,
Delete in the text dialog edits its text, the printer settings open the
print dialog, and the program ends with code 0 after texts and leaders were
made in a document holding balloons.

Prints one line per id and state: id, state, enabled or its reason, effect.
Fails on an enabled id without effect and on a state the table does not
give."""

import collections
import os
import subprocess
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
EDIT = "編集(E)"
VIEW = "表示(V)"
INSERT = "挿入(I)"
ARRANGE = "配置(A)"
SETTINGS = "設定(O)"
PAGE = "ページ(P)"
HELP = "ヘルプ(H)"

# Reasons of the entries whose feature comes with other work, by the start
# of that work's title.
FRAME_TITLE = "ブリンケルトデザイナー3"
OBJECT_FILES = 'waits for "Object files, the tile view …"'
FLOOR_PALETTE = 'waits for "Floor-plan palette and archive …"'
NO_OLE = "no object server"

STATES = ["blank", "rect", "two", "locked", "pages", "text", "banner"]


def state_facts(name):
    """What each state holds: selected objects, their kind, locked, pages."""
    return {
        "blank": dict(sel=0, kind=None, locked=False, pages=1, objects=0),
        "rect": dict(sel=1, kind="rect", locked=False, pages=1, objects=1),
        "two": dict(sel=2, kind="rect", locked=False, pages=1, objects=2),
        "locked": dict(sel=1, kind="rect", locked=True, pages=1, objects=2),
        "pages": dict(sel=0, kind=None, locked=False, pages=2, objects=0),
        "text": dict(sel=1, kind="text", locked=False, pages=2, objects=1),
        "banner": dict(sel=1, kind="banner", locked=False, pages=2, objects=2),
    }[name]


def unlocked(s):
    return None if s["sel"] and not s["locked"] else "no unlocked object selected"


def two_unlocked(s):
    return None if s["sel"] >= 2 and not s["locked"] else "fewer than two unlocked objects selected"


def only_in(reason, *states):
    # Forward and back pass only objects that overlap the selection; the
    # states' objects overlap nowhere.
    return lambda s: None if s["name"] in states else reason


def turnable(s):
    return None if s["sel"] else "nothing selected"


def lockable(s):
    return None if s["sel"] and not s["locked"] else "nothing unlocked selected"


def unlockable(s):
    return None if s["sel"] and s["locked"] else "nothing locked selected"


def two_pages(s):
    return None if s["pages"] >= 2 else "the only page"


def has_undo(s):
    return None if s["name"] != "blank" else "nothing to undo"


def has_objects(s):
    return None if s["objects"] else "no object on the page"


ALWAYS = None

# (id, where, accessible name, rule): where is a menu popup, "toolbar" or
# "navi"; rule None (enabled), a reason (always greyed) or a function of the
# state giving None or its reason.
TABLE = [
    (57600, FILE, "新規作成(N)\tCtrl+N", ALWAYS),
    (33029, FILE, "白紙から新規作成(W)...", ALWAYS),
    (33033, FILE, "テンプレートから新規作成(T)...", ALWAYS),
    (33034, FILE, "MYテンプレートから新規作成(Y)...", ALWAYS),
    (57601, FILE, "開く(O)...\tCtrl+O", ALWAYS),
    (57603, FILE, "上書き保存(S)\tCtrl+S", ALWAYS),
    (57604, FILE, "名前を付けて保存(A)...", ALWAYS),
    (32936, FILE, "MYテンプレートとして保存(I)...", ALWAYS),
    (32980, FILE, "イメージ保存(H)...\tCtrl+I", ALWAYS),
    (33003, FILE, "EPSファイル出力(E)...", ALWAYS),
    (33010, FILE, "PDFファイル出力(B)...", ALWAYS),
    (32987, FILE, "TRONVEXで送る(F)...", ALWAYS),
    (33042, FILE, "2色・単色出力(L)...\tCtrl+L", ALWAYS),
    (57607, FILE, "印刷(P)...\tCtrl+P", ALWAYS),
    (57609, FILE, "印刷プレビュー(V)", ALWAYS),
    (57606, FILE, "プリンタの設定(R)...", ALWAYS),
    (32974, FILE, "メインメニューに戻る(M)", ALWAYS),
    (57665, FILE, "ブリンケルトデザイナー3の終了(X)", ALWAYS),
    (57643, EDIT, "元に戻す(U)\tCtrl+Z", has_undo),
    (57644, EDIT, "やり直す(O)\tCtrl+Y", "nothing to redo"),
    (57635, EDIT, "切り取り(X)\tCtrl+X", unlocked),
    (57634, EDIT, "コピー(C)\tCtrl+C", unlocked),
    (57637, EDIT, "貼り付け(P)\tCtrl+V", "nothing to paste"),
    (57639, EDIT, "形式を選択して貼り付け(S)...", NO_OLE),
    (778, EDIT, "削除(A)\tDel", unlocked),
    (1182, EDIT, "すべて選択(L)\tCtrl+A", has_objects),
    (802, EDIT, "選択解除(R)\tCtrl+U", ALWAYS),
    (32963, EDIT, "文字編集(T)", only_in("no single text selected", "text")),
    (32966, EDIT, "タイトルの文字・形状編集(D)...", only_in("no title selected", "banner")),
    (32978, EDIT, "他のアプリケーションオブジェクトの編集(I)", NO_OLE),
    (32876, VIEW, "拡大(I)\tPageUp", ALWAYS),
    (32875, VIEW, "縮小(O)\tPageDown", ALWAYS),
    (32906, VIEW, "全体表示(W)\tHome", ALWAYS),
    (1188, VIEW, "ページ一覧(B)", ALWAYS),
    (1178, VIEW, "ルーラー(R)", ALWAYS),
    (32843, VIEW, "ガイド(H)", ALWAYS),
    (32841, VIEW, "ガイドをすべて削除(D)", "no guides"),
    (781, VIEW, "グリッド(G)", ALWAYS),
    (1181, VIEW, "グリッドに吸着(G)\tF8", ALWAYS),
    (32942, VIEW, "印刷可能範囲(P)", ALWAYS),
    (32931, VIEW, "通常表示(N)", ALWAYS),
    (32932, VIEW, "サムネイル表示(T)", ALWAYS),
    (32933, VIEW, "グレー表示(G)", ALWAYS),
    (59393, VIEW, "ステータス バー(S)", ALWAYS),
    (32847, INSERT, "選択(B)\tCtrl+B", ALWAYS),
    (32848, INSERT, "直線(L)", ALWAYS),
    (32849, INSERT, "四角(R)", ALWAYS),
    (32851, INSERT, "角丸(O)", ALWAYS),
    (32852, INSERT, "楕円形(E)", ALWAYS),
    (32853, INSERT, "扇形(P)", ALWAYS),
    (32854, INSERT, "弓形(C)", ALWAYS),
    (32855, INSERT, "円弧(A)", ALWAYS),
    (32877, INSERT, "折れ線(I)", ALWAYS),
    (32878, INSERT, "多角形(G)", ALWAYS),
    (32863, INSERT, "文字(T)", ALWAYS),
    (32900, INSERT, "引出線付き文字(H)", ALWAYS),
    (32864, INSERT, "タイトル(B)", ALWAYS),
    (32892, INSERT, "画像パレット(E)", ALWAYS),
    (32944, INSERT, "お気に入りパレット(F)", ALWAYS),
    (124, INSERT, "地図パレット(T)", ALWAYS),
    (1216, INSERT, "似顔絵パレット(L)", ALWAYS),
    (32997, INSERT, "自社情報パレット(C)", ALWAYS),
    (92, INSERT, "間取り図パレット(M)", ALWAYS),
    (91, INSERT, "パース図パレット(P)", ALWAYS),
    (32865, INSERT, "各種画像ファイル(I)...", ALWAYS),
    (33044, INSERT, "画像挿入(編集あり)(K)...", ALWAYS),
    (32901, INSERT, "間取り図（メタファイル）(M)...", ALWAYS),
    (32968, INSERT, "スキャナやカメラ(S)...", ALWAYS),
    (33069, INSERT, "PDFから画像挿入(P)", ALWAYS),
    (57856, INSERT, "他アプリケーションの図・表・文書(J)...", NO_OLE),
    (151, INSERT, "物件概要を入力(G)...", ALWAYS),
    (33039, INSERT, "物件一覧から物件概要を作成(Y)...", ALWAYS),
    (33027, INSERT, "間取り図新規作成(D)...", ALWAYS),
    (33026, INSERT, "zovazeを起動(H)...", ALWAYS),
    (33028, INSERT, "自社情報登録・編集(J)...", ALWAYS),
    (32844, ARRANGE, "最前面に移動(T)\tCtrl+Shift+J", only_in("already in front", "locked")),
    (1229, ARRANGE, "前面に移動(F)\tCtrl+J", "nothing overlapping in front"),
    (1227, ARRANGE, "背面に移動(B)\tCtrl+K", "nothing overlapping behind"),
    (32845, ARRANGE, "最背面に移動(K)\tCtrl+Shift+K", only_in("already at the back", "banner")),
    (1195, ARRANGE, "左を揃える(L)", two_unlocked),
    (1197, ARRANGE, "左右中央を揃える(C)", two_unlocked),
    (1199, ARRANGE, "右を揃える(R)", two_unlocked),
    (796, ARRANGE, "上を揃える(T)", two_unlocked),
    (1203, ARRANGE, "上下中央を揃える(M)", two_unlocked),
    (1204, ARRANGE, "下を揃える(B)", two_unlocked),
    (32859, ARRANGE, "頂点編集(E)", "no object with vertices selected"),
    (1021, ARRANGE, "回転モード(M)", turnable),
    (32869, ARRANGE, "回転（角度指定）(R)...", unlocked),
    (803, ARRANGE, "上下反転(V)", unlocked),
    (1213, ARRANGE, "左右反転(H)", unlocked),
    (1224, ARRANGE, "グループ化(G)", two_unlocked),
    (1225, ARRANGE, "グループ解除(U)", "no group selected"),
    (32908, ARRANGE, "ロック(L)", lockable),
    (32909, ARRANGE, "ロック解除(U)", unlockable),
    (33000, ARRANGE, "間取り図の縮尺変更(S)...", "no floor plan selected"),
    (1524, SETTINGS, "新規分類追加...", lambda s: None if s["sel"] == 1 else "not exactly one object selected"),
    (32967, SETTINGS, "お気に入りの整理(N)...", ALWAYS),
    (32922, SETTINGS, "用紙の設定(U)...", ALWAYS),
    (32920, SETTINGS, "グリッドの設定(S)...", ALWAYS),
    (32921, SETTINGS, "保存設定(A)...", ALWAYS),
    (32918, SETTINGS, "間取り図の縮尺の設定(C)...", ALWAYS),
    (33077, SETTINGS, "その他の設定(E)...", ALWAYS),
    (33074, SETTINGS, "共有設定(K)...", ALWAYS),
    (33075, SETTINGS, "共有設定を初期化(F)...", "no shared folder open"),
    (33076, SETTINGS, "共有データ更新(U)...", "no updates waiting"),
    (33078, SETTINGS, "共有状況(M)...", "no shared folder open"),
    (1187, PAGE, "白紙ページを追加(N)", ALWAYS),
    (32889, PAGE, "このページをすべてコピーして追加(C)", ALWAYS),
    (1217, PAGE, "ページ削除(G)...", two_pages),
    (32956, HELP, "ユーザーズマニュアル(U)...\tF1", ALWAYS),
    (32960, HELP, "ブリンケルトデザイナー3のページ(P)...", ALWAYS),
    (32959, HELP, "サポート情報ページ(S)...", ALWAYS),
    (32961, HELP, "コルバネルのトップページ(M)...", ALWAYS),
    (33067, HELP, "操作ガイダンスを全て表示", ALWAYS),
    (57664, HELP, "バージョン情報(A)...", ALWAYS),
    # The main tool bar: its tips name its buttons.
    (32847, "toolbar", "選択", ALWAYS),
    (57643, "toolbar", "元に戻す", has_undo),
    (57644, "toolbar", "やり直し", "nothing to redo"),
    (57607, "toolbar", "印刷", ALWAYS),
    (32987, "toolbar", "ＦＡＸで送信", ALWAYS),
    (57603, "toolbar", "保存", ALWAYS),
    (33074, "toolbar", "共有設定", ALWAYS),
    (33076, "toolbar", "更新", "no updates waiting"),
    (32906, "toolbar", "全体表示", ALWAYS),
    (32876, "toolbar", "表示の拡大", ALWAYS),
    (32875, "toolbar", "表示の縮小", ALWAYS),
    (781, "toolbar", "グリッド表示の切り替え", ALWAYS),
    (1181, "toolbar", "吸着の切り替え", ALWAYS),
    (1229, "toolbar", "前面に移動", "nothing overlapping in front"),
    (1227, "toolbar", "背面に移動", "nothing overlapping behind"),
    (32959, "toolbar", "サポート情報ページ", ALWAYS),
    # The navigation palette: each button by its label, with the command it sends.
    (32974, "navi", "メインメニュー", ALWAYS),
    (33027, "navi", "新規作成", ALWAYS),
    (92, "navi", "間取り図", ALWAYS),
    (32892, "navi", "画像", ALWAYS),
    (1216, "navi", "似顔絵", ALWAYS),
    (124, "navi", "地図", ALWAYS),
    (11700, "navi", "文字図形", ALWAYS),
    (151, "navi", "物件概要", ALWAYS),
    (32997, "navi", "自社情報", ALWAYS),
    (32944, "navi", "お気に入り", ALWAYS),
    (33042, "navi", "2色・単色刷", ALWAYS),
]

# How the effect of an id is seen and taken back: "window" (a window opens,
# Esc closes it), "tick" (its entry's tick changes; done again to undo),
# "screen" (the screen changes; "undo" after it: Ctrl+Z takes it back,
# "select": the select tool), "paste" (the paste entry is alive after it). Ids left out are
# not done in the effect run, with the reason given.
EFFECTS = {
    57604: "window", 33028: "window", 32936: "window", 32980: "window", 33003: "window", 33010: "window",
    57601: "window", 32987: "window", 57607: "window", 57606: "window", 32920: "window", 32921: "window", 33077: "window",
    32869: "window", 1217: "window", 32865: "window", 33044: "window", 32901: "window", 57664: "window",
    151: "window", 33039: "window", 33069: "window", 33026: "window", 32922: "window", 32918: "window",
    1178: "tick", 32843: "tick", 781: "tick", 1181: "tick", 32942: "tick", 59393: "tick",
    32932: "tick", 32933: "tick", 33067: "tick",
    57634: "paste", 57637: "screen undo",
    32876: "screen select", 32875: "screen select", 32906: "screen",
    32848: "screen select", 32849: "screen select", 32851: "screen select", 32852: "screen select",
    32853: "screen select", 32854: "screen select", 32855: "screen select", 32877: "screen select",
    32878: "screen select", 32863: "screen select", 32900: "screen select", 32864: "screen select",
    32892: "screen select", 32944: "screen select", 124: "screen select", 1216: "screen select",
    32997: "screen select", 92: "screen select", 91: "screen select", 32859: "screen select",
    1021: "screen select",
    778: "screen undo", 57635: "screen undo", 803: "screen undo", 1213: "screen undo",
    32908: "screen undo", 1187: "screen", 32889: "screen undo", 802: "screen select",
}
NOT_DONE = {
    33074: "talks to the cloud-share program, which this run does not start",
    32967: "closing it wants a category: done by favourites.py",
    1524: "files the selection as a favourite: done by palette_lists.py",
    32931: "already the current mode: chosen to take back 32932 and 32933",
    57600: "leaves the document for the start screen",
    33029: "leaves the document for the start screen",
    33033: "leaves the document for the start screen",
    33034: "leaves the document for the start screen",
    32974: "leaves the document for the start screen",
    57665: "ends the run: done last",
    57603: "writes the document (done by the save-as run of main_frame)",
    57609: "print preview takes the window: done by its own script",
    1188: "the page list takes the window: done by its own script",
    33042: "the two-colour mode takes the window: done by its own script",
    32847: "the select tool is already current",
    1182: "done as part of building the states",
    57643: "done as part of taking effects back",
    32956: "opens the desktop's PDF viewer: done by help_menu with a stub",
    32960: "opens the desktop's browser: done by help_menu with a stub",
    32959: "opens the desktop's browser: done by help_menu with a stub",
    32961: "opens the desktop's browser: done by help_menu with a stub",
    32968: "runs scanimage: done by help_menu with a fake one",
}


def rule_reason(rule, facts):
    if rule is None:
        return None
    if isinstance(rule, str):
        return rule
    return rule(facts)


# --- reading -------------------------------------------------------------------

def menu_states(app, popup_text):
    """{name: (enabled, checked)} of every entry of the popup, submenus too."""
    popup = app.open_popup(popup_text)
    out = {}

    def menu_of(item):
        return next((c for c in ui.children(item) if c.getRole() in ui.MENU_ROLES), None)

    def walk(menu):
        for e in ui.children(menu):
            if e.getRole() == pyatspi.ROLE_SEPARATOR:
                continue
            sub = menu_of(e)
            if sub is not None:
                walk(sub)
                continue
            st = e.getState()
            out[e.name] = (st.contains(pyatspi.STATE_ENABLED), st.contains(pyatspi.STATE_CHECKED))

    try:
        walk(menu_of(popup))
    finally:
        app.close_popup(popup_text)
    return out


def toolbar(app):
    return app.widget("メインツールバー", role=pyatspi.ROLE_TOOL_BAR)


def toolbar_states(app):
    out = {}
    for b in ui.children(toolbar(app)):
        st = b.getState()
        out[b.name] = (st.contains(pyatspi.STATE_ENABLED), st.contains(pyatspi.STATE_CHECKED))
    return out


def navi_states(app):
    palette = app.widget("ナビパレット")
    out = {}
    for id_, where, name, rule in TABLE:
        if where != "navi":
            continue
        b = ui.find(palette, name=name)
        if b is not None:
            st = b.getState()
            out[name] = (st.contains(pyatspi.STATE_ENABLED), False)
    return out


def read_all(app):
    states = {}
    for popup in (FILE, EDIT, VIEW, INSERT, ARRANGE, SETTINGS, PAGE, HELP):
        states[popup] = menu_states(app, popup)
    # The bars' update passes run when the program goes idle.
    time.sleep(0.5)
    states["toolbar"] = toolbar_states(app)
    states["navi"] = navi_states(app)
    return states


def check_state(name, states, report, failures):
    facts = dict(state_facts(name), name=name)
    for id_, where, entry, rule in TABLE:
        got = states.get(where, {}).get(entry)
        if got is None:
            failures.append("%s %r: not found in state %s" % (where, entry, name))
            continue
        enabled = got[0]
        reason = rule_reason(rule, facts)
        line = "%5d  %-7s  %-8s  %s" % (id_, name, where if where in ("toolbar", "navi") else "menu",
                                        "enabled" if enabled else "greyed: " + (reason or "?"))
        report.append(line)
        if enabled != (reason is None):
            print("OFF THE TABLE: " + line, flush=True)
            failures.append("%d (%s %r) in state %s reads %s; the table says %s" % (
                id_, where, entry, name, "enabled" if enabled else "greyed", reason or "enabled"))


# --- building the states -----------------------------------------------------------

def page_rect(app):
    return ui.extents(app.widget("ページ"))


def draw_rect(app, fx1, fy1, fx2, fy2):
    app.choose(INSERT, "四角(R)")
    x, y, w, h = page_rect(app)
    ui.drag(x + w * fx1 // 100, y + h * fy1 // 100, x + w * fx2 // 100, y + h * fy2 // 100)
    time.sleep(0.5)


def click_page(app, fx, fy):
    x, y, w, h = page_rect(app)
    ui.click(x + w * fx // 100, y + h * fy // 100)
    time.sleep(0.4)


def press_ok(app, dialog):
    ui.click(*ui.centre(app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    app.no_window(dialog.name)
    time.sleep(0.5)


def make_text(app, text, fx, fy):
    app.choose(INSERT, "文字(T)")
    x, y, w, h = page_rect(app)
    ui.drag(x + w * fx // 100, y + h * fy // 100, x + w * (fx + 15) // 100, y + h * (fy + 5) // 100)
    dialog = app.window("文字の編集")
    time.sleep(0.5)
    ui.type_text(text)
    press_ok(app, dialog)


def make_banner(app, fx, fy):
    app.choose(INSERT, "タイトル(B)")
    x, y, w, h = page_rect(app)
    ui.drag(x + w * fx // 100, y + h * fy // 100, x + w * (fx + 30) // 100, y + h * (fy + 8) // 100)
    dialog = app.window("タイトルの文字・形状編集")
    time.sleep(0.5)
    press_ok(app, dialog)


def choose_key(app, *keys):
    """Keys for the page: the view takes the focus first."""
    ui.key(*keys)
    time.sleep(0.4)


# --- effects -------------------------------------------------------------------

def shot(path):
    subprocess.run(["import", "-window", "root", path], check=True)


def differs(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    try:
        return float(out.stderr.split()[0]) > 0
    except (ValueError, IndexError):
        return True


def showing_windows(app):
    """The showing top-level windows, by name and count."""
    names = collections.Counter()
    for w in ui.children(app.app):
        try:
            if w.getState().contains(pyatspi.STATE_SHOWING):
                names[w.name] += 1
        except Exception:
            continue
    return names


def answers(app):
    """Whether the program answers a question now: its event loop turns.
    While it builds a window it does not, and the question times out."""
    try:
        app.app.get_child_count()
        return True
    except Exception:
        return False


def window_effect(app, windows, what, popup=None):
    """The window a command opened, closed again; None when none opened.

    What counts is the program's own state, not a time: a loaded machine
    may take minutes to build a dialog, and meanwhile the program answers
    nothing. A command done through a menu has been taken once the menu's
    popup is closed; a program that has taken it, answers, and still shows
    no new window for a while has opened none. A key gives no such sign:
    the program must answer, showing nothing new, for longer."""
    quiet_for = 3.0 if popup else 8.0
    end = time.monotonic() + 600
    quiet_since = None
    opened = None
    while time.monotonic() < end:
        if not answers(app):
            quiet_since = None
            continue
        opened = showing_windows(app) - windows
        if opened:
            break
        taken = popup is None or not app._popup_open(app.popup(popup))
        if not taken or not answers(app):
            quiet_since = None
        elif quiet_since is None:
            quiet_since = time.monotonic()
        elif time.monotonic() - quiet_since >= quiet_for:
            return None
        time.sleep(0.3)
    if not opened:
        return None
    time.sleep(0.5)
    close_window(app, opened)
    ui.wait_for("the window to close", lambda: answers(app) and not (showing_windows(app) - windows), timeout=300)
    return "window %s" % sorted(opened)


def gone_windows(before, after):
    """The windows of before that no longer show. The main window's title
    follows the document's name and its changed mark, which a loaded
    machine may update late: a main window under another title is not gone."""
    gone = before - after
    frames_after = sum(n for name, n in after.items() if name.endswith(FRAME_TITLE))
    for name in [name for name in gone if name.endswith(FRAME_TITLE)]:
        if frames_after:
            frames_after -= 1
            del gone[name]
    return gone


def do_entry(app, where, entry):
    if where == "toolbar":
        button = ui.find(toolbar(app), name=entry)
        ui.do_action(button)
    else:
        app.click_entry(where, entry)


def effect_run(app, shots, report, failures, tmp):
    """Each enabled entry of the one-rectangle state, done once."""
    for id_, where, entry, rule in TABLE:
        if where in ("toolbar", "navi") or id_ not in EFFECTS:
            continue
        menu = menu_states(app, where)
        if not menu.get(entry, (False, False))[0]:
            report.append("%5d  effect   greyed here, not done" % id_)
            continue
        one_effect(app, shots, report, failures, tmp, id_, EFFECTS[id_], where, entry,
                   lambda: do_entry(app, where, entry), "effect", menu)
    for id_, why in sorted(NOT_DONE.items()):
        report.append("%5d  effect   not done: %s" % (id_, why))


def one_effect(app, shots, report, failures, tmp, id_, kind, where, entry, do, label, menu=None):
    """Does the id through do and looks for the effect its kind gives;
    where and entry name its main-menu entry, whose tick a "tick" reads."""
    before_png = os.path.join(tmp, "before.png")
    after_png = os.path.join(tmp, "after.png")
    windows = showing_windows(app)
    if kind == "tick":
        menu = menu or menu_states(app, where)
        checked_before = menu.get(entry, (False, False))[1]
    paste_before = menu_states(app, EDIT).get("貼り付け(P)\tCtrl+V", (False, False))[0] \
        if kind == "paste" else None
    shot(before_png)
    do()
    time.sleep(1.0)
    seen = None
    if kind == "window":
        seen = window_effect(app, windows, id_, None if where in ("toolbar", "navi") else where)
    elif kind == "tick":
        after = menu_states(app, where).get(entry, (False, False))[1]
        if after != checked_before:
            seen = "tick %s -> %s" % (checked_before, after)
        # Image modes are radio entries: the normal one ends the run.
        if id_ in (32932, 32933):
            app.choose(VIEW, "通常表示(N)")
        else:
            app.choose(where, entry)
    elif kind == "paste":
        # The cut before it may have filled the clipboard already.
        if menu_states(app, EDIT).get("貼り付け(P)\tCtrl+V", (False, False))[0]:
            seen = "paste enabled" if not paste_before else "paste enabled (it was after the cut too)"
    else:
        shot(after_png)
        if differs(before_png, after_png) or (showing_windows(app) - windows):
            seen = "screen changed"
        if "undo" in kind:
            app.choose(EDIT, "元に戻す(U)\tCtrl+Z")
        if "select" in kind:
            app.choose(INSERT, "選択(B)\tCtrl+B")
        if "home" in kind:
            app.choose(VIEW, "全体表示(W)\tHome")
        if "undo" in kind or "select" in kind or "home" in kind:
            # The rectangle selected again for the next one.
            click_page(app, 50, 32)
    gone = gone_windows(windows, showing_windows(app))
    if gone:
        shots.take("gone-%d" % id_)
        raise ui.Failure("%d (%r) took away %r" % (id_, entry, sorted(gone)))
    report.append("%5d  %-7s  %s" % (id_, label, seen or "NONE"))
    print(report[-1], flush=True)
    if not seen:
        shots.take("no-effect-%s-%d" % (label, id_))
        failures.append("%d (%r, %s) is enabled but shows no effect" % (id_, entry, label))


def close_window(app, opened):
    """Esc closes a dialog; the start screen has its own button."""
    for w in ui.children(app.app):
        try:
            if w.name in opened and w.getState().contains(pyatspi.STATE_SHOWING):
                close = ui.find(w, name="閉じる")
                if close is not None:
                    ui.click(*ui.centre(close))
                    return
        except Exception:
            continue
    ui.key("Escape")


# --- the context menus ------------------------------------------------------------

# The view's context menus name their entries as the main menu does, but
# for these.
CONTEXT_NAMES = {"文字編集(J)": 32963}
SINGLE_MENU = "ポップアップメニュー"
MULTI_MENU = "ポップアップメニュー複数選択"
FAVOURITES = "お気に入りの登録(O)"
# Where a right click leaves the selection as it is: no object lies there.
EMPTY_SPOT = (88, 90)


def menu_rows():
    """{accessible name: (id, rule)} of the main menu's entries."""
    out = {}
    for id_, where, name, rule in TABLE:
        if where not in ("toolbar", "navi"):
            out.setdefault(name, (id_, rule))
    return out


def context_row(name, path):
    """(id, rule) of a context-menu entry; None for one off the table."""
    if FAVOURITES in path:
        # The categories to add the selection to, and a new one.
        return FAVOURITE_ID, FAVOURITE_RULE
    rows = menu_rows()
    if name in CONTEXT_NAMES:
        id_ = CONTEXT_NAMES[name]
        return id_, next(r for i, r in rows.values() if i == id_)
    return rows.get(name)


def showing_popup(host):
    for c in ui.children(host):
        try:
            if c.getRole() == pyatspi.ROLE_POPUP_MENU and c.getState().contains(pyatspi.STATE_SHOWING):
                return c
        except Exception:
            continue
    return None


def open_context(app, host, x, y):
    """Right-clicks at (x, y) and waits for host's context menu."""
    ui.click(x, y, button=3)
    return ui.wait_for("the context menu", lambda: showing_popup(host), timeout=20)


def close_context(host):
    ui.key("Escape")
    ui.wait_for("the context menu to close", lambda: showing_popup(host) is None, timeout=20)


def popup_entries(menu):
    """{name: (enabled, [submenu names on the way])} of a context menu."""
    out = {}

    def walk(m, path):
        for e in ui.children(m):
            if e.getRole() == pyatspi.ROLE_SEPARATOR:
                continue
            sub = next((c for c in ui.children(e) if c.getRole() in ui.MENU_ROLES), None)
            if sub is not None:
                walk(sub, path + [e.name])
                continue
            out[e.name] = (e.getState().contains(pyatspi.STATE_ENABLED), path)

    walk(menu, [])
    return out


def view_spot(app, fx, fy):
    x, y, w, h = page_rect(app)
    return x + w * fx // 100, y + h * fy // 100


def read_context(app, name, report, failures):
    """The view's context menu in this state against the table."""
    view = app.widget("ページ")
    facts = dict(state_facts(name), name=name)
    menu = open_context(app, view, *view_spot(app, *EMPTY_SPOT))
    try:
        title = menu.name
        entries = popup_entries(menu)
    finally:
        close_context(view)
    unlocked_sel = facts["sel"] - (1 if facts["locked"] else 0)
    wanted = MULTI_MENU if unlocked_sel >= 2 else SINGLE_MENU
    if title != wanted:
        failures.append("the context menu in state %s is %r, not %r" % (name, title, wanted))
    for entry, (enabled, path) in entries.items():
        row = context_row(entry, path)
        if row is None:
            failures.append("context %r in state %s is not on the table" % (entry, name))
            continue
        id_, rule = row
        reason = rule_reason(rule, facts)
        line = "%5d  %-7s  context  %s" % (id_, name, "enabled" if enabled else "greyed: " + (reason or "?"))
        report.append(line)
        if enabled != (reason is None):
            print("OFF THE TABLE: " + line, flush=True)
            failures.append("context %d (%r) in state %s reads %s; the table says %s" % (
                id_, entry, name, "enabled" if enabled else "greyed", reason or "enabled"))


def press_context(app, host, spot, entry, path):
    """Opens host's context menu at spot and clicks the entry, through
    its submenus."""
    menu = open_context(app, host, *spot)
    for step in path:
        item = ui.wait_for("submenu %r" % step, lambda: ui.find(menu, name=step), timeout=20)
        ui.xdotool("mousemove", "--sync", *ui.centre(item))
        time.sleep(0.3)
        ui.click(*ui.centre(item))
        menu = ui.wait_for("submenu %r to open" % step,
                           lambda: next((c for c in ui.children(item) if c.getRole() in ui.MENU_ROLES
                                         and c.getState().contains(pyatspi.STATE_SHOWING)), None), timeout=20)

    def placed():
        e = ui.find(menu, name=entry)
        if e is None or not e.getState().contains(pyatspi.STATE_SHOWING):
            return None
        x, y, w, h = ui.extents(e)
        return (x + w // 2, y + h // 2) if w > 0 else None

    where = ui.wait_for("context entry %r" % entry, placed, timeout=20)
    time.sleep(0.2)
    ui.xdotool("mousemove", "--sync", *where)
    time.sleep(0.2)
    ui.click(*where)


def context_effects(app, shots, report, failures, tmp):
    """Each enabled entry of the one-rectangle context menu, done once
    through it."""
    click_page(app, 50, 32)
    view = app.widget("ページ")
    menu = open_context(app, view, *view_spot(app, *EMPTY_SPOT))
    try:
        entries = popup_entries(menu)
    finally:
        close_context(view)
    for entry, (enabled, path) in entries.items():
        row = context_row(entry, path)
        if row is None or not enabled:
            continue
        id_ = row[0]
        kind = EFFECTS.get(id_)
        if kind is None or kind == "tick":
            report.append("%5d  context  not done: %s" % (id_, NOT_DONE.get(id_, "no effect to look for")))
            continue
        one_effect(app, shots, report, failures, tmp, id_, kind, None, entry,
                   lambda: press_context(app, view, view_spot(app, *EMPTY_SPOT), entry, path), "context")


def vertex_menu(app, shots, report, failures, tmp):
    """The third context menu: a right click on a polygon's vertex in the
    vertex tool offers to delete it."""
    app.choose(INSERT, "多角形(G)")
    points = [view_spot(app, *p) for p in ((12, 72), (30, 70), (34, 86), (14, 88))]
    for p in points:
        ui.click(*p)
        time.sleep(0.3)
    ui.click(*points[-1], button=3)
    time.sleep(0.5)
    app.choose(INSERT, "選択(B)\tCtrl+B")
    click_page(app, 22, 80)
    app.choose(ARRANGE, "頂点編集(E)")
    time.sleep(0.5)
    view = app.widget("ページ")
    menu = open_context(app, view, *points[1])
    try:
        title, entries = menu.name, popup_entries(menu)
    finally:
        close_context(view)
    report.append("32899  vertex   %s %r" % (title, sorted(entries)))
    if title != "頂点" or list(entries) != ["頂点削除(D)"] or not entries["頂点削除(D)"][0]:
        failures.append("the vertex menu is %r holding %r" % (title, entries))
    else:
        one_effect(app, shots, report, failures, tmp, 32899, "screen", None, "頂点削除(D)",
                   lambda: press_context(app, view, points[1], "頂点削除(D)", []), "vertex")
    # The polygon stays, away from the rectangle, which is chosen for what
    # follows.
    choose_key(app, "Escape")
    app.choose(INSERT, "選択(B)\tCtrl+B")
    click_page(app, 50, 32)


# The rulers' menus: every entry is alive, without update handlers.
RULER_ENTRIES = ["ガイドをすべて削除(A)", "ガイド表示/非表示(H)", "ルーラーの表示(R)"]
GUIDE_ENTRIES = ["選択ガイドの削除(D)", "ガイドをすべて削除(A)", "ガイド表示/非表示(H)", "ルーラーの表示(S)"]


def rulers(app):
    """The top ruler's and the left ruler's hosts and a spot on each."""
    x, y, w, h = page_rect(app)
    return (x + w // 2, y - 10), (x - 10, y + h // 3)


def ruler_host(app, spot):
    """The accessible of the ruler under spot."""
    def probe():
        for a in ui.walk(app.frame, limit=8):
            try:
                if a.getRole() != pyatspi.ROLE_FILLER or a.name == "ページ":
                    continue
                ax, ay, aw, ah = ui.extents(a)
                if ax <= spot[0] < ax + aw and ay <= spot[1] < ay + ah and aw * ah < 40000 * 4:
                    if max(aw, ah) > 8 * min(aw, ah):
                        return a
            except Exception:
                continue
        return None
    return ui.wait_for("the ruler at %r" % (spot,), probe, timeout=20)


def make_guide(app, top):
    """A guide dragged out of the top ruler onto the page: it stands
    upright, its mark on the top ruler where the drag began."""
    x, y, w, h = page_rect(app)
    ui.drag(top[0], top[1], top[0], y + h // 3)
    time.sleep(0.5)


def read_ruler_menu(app, host, spot, label, wanted, report, failures):
    menu = open_context(app, host, *spot)
    try:
        entries = popup_entries(menu)
    finally:
        close_context(host)
    check_ruler_menu(label, entries, wanted, report, failures)


def ruler_run(app, shots, report, failures, tmp):
    top, left = rulers(app)
    top_host = ruler_host(app, top)
    left_host = ruler_host(app, left)
    read_ruler_menu(app, top_host, top, "ruler", RULER_ENTRIES, report, failures)
    read_ruler_menu(app, left_host, left, "ruler", RULER_ENTRIES, report, failures)

    # A guide has its own menu, at its mark.
    make_guide(app, top)
    read_ruler_menu(app, top_host, top, "guide", GUIDE_ENTRIES, report, failures)
    one_effect(app, shots, report, failures, tmp, ID_GUIDE_DELETE, "screen", None, GUIDE_ENTRIES[0],
               lambda: press_context(app, top_host, top, GUIDE_ENTRIES[0], []), "guide")
    make_guide(app, top)
    one_effect(app, shots, report, failures, tmp, ID_GUIDE_DELETE_ALL, "screen", None, RULER_ENTRIES[0],
               lambda: press_context(app, left_host, left, RULER_ENTRIES[0], []), "ruler")
    one_effect(app, shots, report, failures, tmp, 32843, "tick", VIEW, "ガイド(H)",
               lambda: press_context(app, left_host, left, RULER_ENTRIES[1], []), "ruler")
    one_effect(app, shots, report, failures, tmp, 1178, "tick", VIEW, "ルーラー(R)",
               lambda: press_context(app, top_host, top, RULER_ENTRIES[2], []), "ruler")


def check_ruler_menu(label, entries, wanted, report, failures):
    names = list(entries)
    if names != wanted:
        failures.append("the %s menu holds %r, not %r" % (label, names, wanted))
    for name, (enabled, path) in entries.items():
        report.append("       %-7s  %s  %s" % (label, name.split("(")[0], "enabled" if enabled else "GREYED"))
        if not enabled:
            failures.append("%s menu entry %r is greyed" % (label, name))


# --- the frame's keys -------------------------------------------------------------

ID_GUIDE_DELETE = 32840
ID_GUIDE_DELETE_ALL = 32841
# The favourites submenu's categories (from 1524; with none yet, its one
# entry makes the first).
FAVOURITE_ID = 1524
FAVOURITE_RULE = lambda s: None if s["sel"] == 1 else "not exactly one object selected"

# Every key of the frame's table, pressed in the one-rectangle state with
# the select tool: (key, id, setup, kind). The kind is one of EFFECTS' (the
# zoom keys take the zoom tool, as their entries do) or
# "greyed" (the id's table row gives its reason here; the key does
# nothing) or "not done" (NOT_DONE gives where it is done). The setup makes the effect visible: "zoomed" (a zoom in first),
# "deleted" (the rectangle deleted first), "undone" (deleted and undone),
# "deselected", "rect tool". A "mode" key is pressed again to go back. Esc, F2 and the keys without an entry are
# done by keys_run.
KEYS = [
    ("Prior", 32876, None, "screen select home"),
    ("Next", 32875, None, "screen select home"),
    ("Home", 32906, "zoomed", "screen select"),
    ("ctrl+c", 57634, None, "paste"),
    ("ctrl+v", 57637, None, "screen undo"),
    ("ctrl+z", 57643, "deleted", "screen select"),
    ("ctrl+y", 57644, "undone", "screen undo"),
    ("Delete", 778, None, "screen undo"),
    ("ctrl+x", 57635, None, "screen undo"),
    ("ctrl+u", 802, None, "screen select"),
    ("ctrl+a", 1182, "deselected", "screen"),
    ("ctrl+b", 32847, "rect tool", "tick"),
    ("F8", 1181, None, "tick"),
    ("ctrl+j", 1229, None, "greyed"),
    ("ctrl+shift+j", 32844, None, "greyed"),
    ("ctrl+k", 1227, None, "greyed"),
    ("ctrl+shift+k", 32845, None, "greyed"),
    ("F1", 32956, None, "not done"),
    ("ctrl+l", 33042, None, "screen mode"),
    ("ctrl+s", 57603, None, "window"),
    ("ctrl+p", 57607, None, "window"),
    ("ctrl+i", 32980, None, "window"),
    ("ctrl+o", 57601, None, "window"),
    ("ctrl+n", 33042, None, "screen mode"),
]
# Keys whose command has no entry: F6 and Shift+F6 move between split
# panes, which the window does not have.
KEYS_WITHOUT_ENTRY = [("F6", "no split panes"), ("shift+F6", "no split panes")]


def key_setup(app, setup):
    """Keys, not menus, where they can: the sweep runs long enough."""
    if setup == "zoomed":
        # The zoom key takes the zoom tool; its click zooms in.
        choose_key(app, "Prior")
        click_page(app, 50, 50)
        choose_key(app, "ctrl+b")
    elif setup in ("deleted", "undone"):
        choose_key(app, "Delete")
        if setup == "undone":
            choose_key(app, "ctrl+z")
            click_page(app, 50, 32)
    elif setup == "deselected":
        choose_key(app, "ctrl+u")
    elif setup == "rect tool":
        app.choose(INSERT, "四角(R)")


def key_effect(app, shots, report, failures, tmp, keys, id_, kind, where, entry):
    """The key's effect, seen on the screen or in a window; taken back by
    keys again."""
    if kind == "tick":
        # The tool bar's button shows the tick without a menu opened.
        button = next(name for i, w, name, r in TABLE if i == id_ and w == "toolbar")
        before = toolbar_states(app)[button][1]
        choose_key(app, keys)
        time.sleep(0.5)
        after = toolbar_states(app)[button][1]
        seen = "tick %s -> %s" % (before, after) if after != before else None
        choose_key(app, keys)
        report.append("%5d  key      %-12s %s" % (id_, keys, seen or "NONE"))
        print(report[-1], flush=True)
        if not seen:
            shots.take("no-effect-key-%d" % id_)
            failures.append("key %s (%d) is enabled but shows no effect" % (keys, id_))
        return
    if kind == "paste":
        one_effect(app, shots, report, failures, tmp, id_, kind, where, entry,
                   lambda: choose_key(app, keys), "key " + keys)
        return
    before_png = os.path.join(tmp, "before.png")
    after_png = os.path.join(tmp, "after.png")
    windows = showing_windows(app)
    shot(before_png)
    choose_key(app, keys)
    seen = None
    if kind == "window":
        seen = window_effect(app, windows, keys)
    else:
        # A loaded machine may take a while to repaint: look again for a
        # few seconds before calling the key dead.
        end = time.time() + 6
        while True:
            time.sleep(0.4)
            shot(after_png)
            if differs(before_png, after_png):
                seen = "screen changed"
                break
            if time.time() > end:
                break
        if "undo" in kind:
            choose_key(app, "ctrl+z")
        if "select" in kind:
            choose_key(app, "ctrl+b")
        if "home" in kind:
            choose_key(app, "Home")
        if "mode" in kind:
            choose_key(app, keys)
            time.sleep(1)
    gone = gone_windows(windows, showing_windows(app))
    if gone:
        shots.take("gone-key-%d" % id_)
        raise ui.Failure("key %s took away %r" % (keys, sorted(gone)))
    report.append("%5d  key      %-12s %s" % (id_, keys, seen or "NONE"))
    print(report[-1], flush=True)
    if not seen:
        shots.take("no-effect-key-%d" % id_)
        failures.append("key %s (%d) is enabled but shows no effect" % (keys, id_))


def one_page_again(app, shots):
    """The menu's part leaves the blank page 1187 added after the
    rectangle's page, shown, and the parts after it drew there: it goes, so
    the keys work on the one page with its rectangle, as the states read
    in the table say."""
    if not app.entry_enabled(PAGE, "ページ削除(G)..."):
        return
    app.click_entry(PAGE, "ページ削除(G)...")
    box = app.window("ブリンケルトデザイナー3", timeout=30)
    question = " ".join(a.name for a in ui.walk(box, limit=6) if a.getRole() == pyatspi.ROLE_LABEL)
    if "(2ページ)" not in question:
        shots.take("failed-one-page")
        ui.key("Escape")
        raise ui.Failure("the blank second page is not the one shown before the keys: %r" % question)
    # Yes is the question's default answer.
    ui.key("Return")
    app.no_window("ブリンケルトデザイナー3")
    time.sleep(0.5)


def frame_keys(app, shots, report, failures, tmp):
    """Each key of the frame's table: its effect, or its entry's reason
    and nothing done."""
    one_page_again(app, shots)
    rows = {}
    for id_, where, entry, rule in TABLE:
        if where not in ("toolbar", "navi"):
            rows.setdefault(id_, (where, entry, rule))
    facts = dict(state_facts("rect"), name="rect")
    for keys, id_, setup, kind in KEYS:
        where, entry, rule = rows[id_]
        if kind == "not done":
            report.append("%5d  key      %-12s not done: %s" % (id_, keys, NOT_DONE[id_]))
            print(report[-1], flush=True)
            continue
        click_page(app, 50, 32)
        key_setup(app, setup)
        # The entries' states in this state were read against the table
        # already: a key greyed here must do nothing, the others show
        # their effect.
        reason = rule_reason(rule, facts)
        # Paste and redo come alive by the keys before them.
        if kind == "greyed" and reason is None:
            failures.append("key %s (%d) is greyed here; the table says enabled" % (keys, id_))
        if kind == "greyed":
            pressed_does_nothing(app, shots, report, failures, tmp, keys, id_, reason)
            continue
        if kind == "tick" and id_ == 32847:
            # The select tool's tick comes back: the rectangle tool's goes.
            before = app.entry_checked(INSERT, "四角(R)")
            choose_key(app, keys)
            after = app.entry_checked(INSERT, "四角(R)")
            seen = "rectangle tool ticked %s -> %s" % (before, after) if before and not after else None
            report.append("%5d  key      %-12s %s" % (id_, keys, seen or "NONE"))
            if not seen:
                shots.take("no-effect-key-%d" % id_)
                failures.append("key %s (%d) shows no effect" % (keys, id_))
            continue
        key_effect(app, shots, report, failures, tmp, keys, id_, kind, where, entry)
    for keys, why in KEYS_WITHOUT_ENTRY:
        pressed_does_nothing(app, shots, report, failures, tmp, keys, 0, why)


def pressed_does_nothing(app, shots, report, failures, tmp, keys, id_, reason):
    before_png = os.path.join(tmp, "before.png")
    after_png = os.path.join(tmp, "after.png")
    windows = showing_windows(app)
    shot(before_png)
    choose_key(app, keys)
    time.sleep(0.6)
    shot(after_png)
    opened = showing_windows(app) - windows
    report.append("%5d  key      %-12s greyed: %s" % (id_, keys, reason))
    # The page only: the status bar's prompt comes and goes on its own.
    x, y, w, h = page_rect(app)
    crop = "%dx%d+%d+%d" % (w, h, x, y)
    for png in (before_png, after_png):
        subprocess.run(["convert", png, "-crop", crop, "+repage", png], check=True)
    if opened or differs(before_png, after_png):
        shots.take("greyed-key-acts-%s" % keys)
        failures.append("key %s (greyed: %s) did something: %r" % (keys, reason, sorted(opened) or "the screen"))
        if opened:
            ui.key("Escape")


# --- the run -------------------------------------------------------------------

def build_and_read(app, shots, report, failures):
    for name in STATES:
        if name == "rect":
            draw_rect(app, 40, 25, 60, 40)
        elif name == "two":
            draw_rect(app, 20, 50, 35, 65)
            choose_key(app, "ctrl+a")
        elif name == "locked":
            choose_key(app, "ctrl+u")
            click_page(app, 50, 32)
            app.choose(ARRANGE, "ロック(L)")
        elif name == "pages":
            app.choose(PAGE, "白紙ページを追加(N)")
            time.sleep(1)
        elif name == "text":
            make_text(app, "abc", 30, 30)
        elif name == "banner":
            make_banner(app, 30, 60)
        shots.take("state-" + name)
        check_state(name, read_all(app), report, failures)
        read_context(app, name, report, failures)


def keys_run(app, shots, failures):
    # F2 after a rectangle gives the rectangle tool again.
    app.choose(PAGE, "白紙ページを追加(N)")
    draw_rect(app, 40, 25, 60, 40)
    ui.check(not app.entry_checked(INSERT, "四角(R)"), "the rectangle tool stays after drawing")
    ui.check(app.entry_enabled(INSERT, "四角(R)"), "the rectangle entry is greyed")
    click_page(app, 80, 80)
    choose_key(app, "F2")
    ui.wait_for("F2 to bring back the rectangle tool", lambda: app.entry_checked(INSERT, "四角(R)"), timeout=20)
    shots.take("f2-rectangle-tool")
    app.choose(INSERT, "選択(B)\tCtrl+B")

    # Esc in the middle of a polyline takes back the points clicked so far.
    app.choose(INSERT, "折れ線(I)")
    x, y, w, h = page_rect(app)
    ui.click(x + w * 20 // 100, y + h * 80 // 100)
    time.sleep(0.3)
    ui.click(x + w * 40 // 100, y + h * 85 // 100)
    time.sleep(0.3)
    ui.xdotool("mousemove", "--sync", x + w * 50 // 100, y + h * 88 // 100)
    time.sleep(0.5)
    tmp = os.environ.get("TMPDIR", "/tmp")
    shot(os.path.join(tmp, "esc-before.png"))
    choose_key(app, "Escape")
    shot(os.path.join(tmp, "esc-after.png"))
    if not differs(os.path.join(tmp, "esc-before.png"), os.path.join(tmp, "esc-after.png")):
        shots.take("no-effect-key-escape")
        failures.append("Esc in a polyline shows no effect")
    app.choose(INSERT, "選択(B)\tCtrl+B")

    # Delete while typing a text edits the text, not the selected rectangle.
    click_page(app, 50, 32)
    app.choose(INSERT, "文字(T)")
    x, y, w, h = page_rect(app)
    ui.drag(x + w * 20 // 100, y + h * 70 // 100, x + w * 40 // 100, y + h * 75 // 100)
    dialog = app.window("文字の編集")
    time.sleep(0.5)
    ui.type_text("xyz")
    ui.key("Home")
    ui.key("Delete")
    time.sleep(0.3)
    edit = ui.find(dialog, role=pyatspi.ROLE_TEXT)
    typed = edit.queryText().getText(0, -1) if edit else None
    ui.check(typed == "yz", "Delete in the text left %r" % typed)
    shots.take("delete-in-text")
    press_ok(app, dialog)

    # The printer settings open the print dialog; Esc keeps the printer.
    app.click_entry(FILE, "プリンタの設定(R)...")
    app.window("プリンタの設定")
    shots.take("printer-settings")
    ui.key("Escape")
    app.no_window("プリンタの設定")


def end_run(args, shots):
    """Texts and leaders made in a document holding balloons, then the end:
    code 0 and no sanitizer report."""
    folder = os.path.join(os.environ.get("TMPDIR", "/tmp"), "sweep-end")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "balloons.kzb")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    subprocess.run([args.kzbtool, "generate", "--objects", "60", "--pages", "1", "--seed", "7", "-o", path],
                   env=env, check=True, capture_output=True)
    with ui.Brinkelt(args.brinkelt, [path]) as app:
        try:
            make_text(app, "end", 60, 80)
            app.choose(INSERT, "引出線付き文字(H)")
            # A leader is drawn as a polyline: its points clicked, a right
            # click ends it, then its text is asked for.
            x, y, w, h = page_rect(app)
            ui.click(x + w * 70 // 100, y + h * 60 // 100)
            time.sleep(0.3)
            ui.click(x + w * 85 // 100, y + h * 75 // 100)
            time.sleep(0.3)
            ui.click(x + w * 85 // 100, y + h * 75 // 100, button=3)
            dialog = app.window("文字の編集")
            time.sleep(0.5)
            ui.type_text("lead")
            press_ok(app, dialog)
            app.choose(INSERT, "選択(B)\tCtrl+B")
            shots.take("texts-and-leaders")
            app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
            # Asked to save the changes: no.
            app.window("ブリンケルトデザイナー3", timeout=30)
            time.sleep(0.5)
            ui.key("n")
            code = app.end()
            out = app.output()
            ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, out[-3000:]))
            ui.check("AddressSanitizer" not in out and "runtime error" not in out,
                     "a sanitizer report at the end:\n" + out[-3000:])
        except ui.Failure:
            shots.take("failed-end")
            raise


def run(args):
    shots = ui.Shots(args.shots)
    report, failures = [], []
    # SWEEP_PHASES=effects,end runs only those parts, for work on one of them.
    phases = os.environ.get("SWEEP_PHASES", "states,effects,end").split(",")
    try:
        run_phases(args, shots, report, failures, phases)
    finally:
        print("\n".join(report))
    if failures:
        raise ui.Failure("\n".join(failures))


def run_phases(args, shots, report, failures, phases):
    if "states" in phases:
        states_phase(args, shots, report, failures)
    if "effects" in phases:
        effects_phase(args, shots, report, failures)
    if "end" in phases and args.kzbtool:
        end_run(args, shots)


def states_phase(args, shots, report, failures):
    with ui.Brinkelt(args.brinkelt) as app:
        tmp = os.path.join(app.root, "sweep")
        os.makedirs(tmp)
        try:
            build_and_read(app, shots, report, failures)
        except ui.Failure:
            shots.take("failed-states")
            raise


def effects_phase(args, shots, report, failures):
    """A fresh run for the effects: one rectangle, selected."""
    with ui.Brinkelt(args.brinkelt) as app:
        tmp = os.path.join(app.root, "sweep")
        os.makedirs(tmp)
        try:
            draw_rect(app, 40, 25, 60, 40)
            # SWEEP_EFFECTS=context,keys does only those, for work on them.
            parts = os.environ.get("SWEEP_EFFECTS", "menu,context,vertex,rulers,keys").split(",")
            if "menu" in parts:
                effect_run(app, shots, report, failures, tmp)
            if "context" in parts:
                context_effects(app, shots, report, failures, tmp)
            if "vertex" in parts:
                vertex_menu(app, shots, report, failures, tmp)
            if "rulers" in parts:
                ruler_run(app, shots, report, failures, tmp)
            if "keys" in parts:
                frame_keys(app, shots, report, failures, tmp)
                keys_run(app, shots, failures)
        except ui.Failure:
            shots.take("failed-effects")
            raise


if __name__ == "__main__":
    ui.main(run)
