"""The main window used as a person would: read its menus, draw a rectangle,
add a page, go back to the first page by its tab, save under a new name and
open that file again; the saved file holds both pages, the rectangle on the
first."""

import json
import os
import subprocess
import time

import pyatspi

import brinkelt_atspi as ui
from main_menu import MAIN_MENU

FILE = "ファイル(F)"
EDIT = "編集(E)"
UNDO = "元に戻す(U)\tCtrl+Z"
INSERT = "挿入(I)"
PAGE = "ページ(P)"


def page_pane(app):
    """The status bar's page pane, which reads "ページ： n/m "."""
    bar = ui.find(app.frame, role=pyatspi.ROLE_STATUS_BAR)
    ui.check(bar is not None, "no status bar")
    for pane in ui.children(bar):
        if pane.name.startswith("ページ："):
            return pane.name
    return None


def wait_page_pane(app, text):
    ui.wait_for("page pane %r (it reads %r)" % (text, page_pane(app)), lambda: page_pane(app) == text, timeout=30)


def check_menus(app):
    try:
        ui.wait_for("the menus", lambda: app.menu_texts() == MAIN_MENU, timeout=20)
    except ui.Failure:
        got = app.menu_texts()
        ui.check([p for p, _ in got] == [p for p, _ in MAIN_MENU], "popups: %r" % [p for p, _ in got])
        for (popup, entries), (_, wanted) in zip(got, MAIN_MENU):
            ui.check(entries == wanted, "%s holds %r,\nnot %r" % (popup, entries, wanted))


def draw_rectangle(app):
    app.choose(INSERT, "四角(R)")
    x, y, w, h = ui.extents(app.widget("ページ"))
    ui.drag(x + w * 40 // 100, y + h * 25 // 100, x + w * 60 // 100, y + h * 40 // 100)


def save_as(app, path):
    app.click_entry(FILE, "名前を付けて保存(A)...")
    dialog = app.window("名前を付けて保存")
    time.sleep(0.3)
    ui.key("ctrl+a")
    ui.type_text(path)
    ui.key("Return")
    app.no_window(dialog.name)
    name = os.path.splitext(os.path.basename(path))[0]
    ui.wait_for("the title to name the file", lambda: name in app.title(), timeout=30)


def dump(kzbtool, path):
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([kzbtool, "dump", path], env=env, capture_output=True, check=True)
    return json.loads(out.stdout)


def check_saved(kzbtool, path):
    doc = dump(kzbtool, path)
    pages = doc["tree"]["children"]
    ui.check(doc["header"]["pageCount"] == 2 and len(pages) == 2, "saved pages: %d" % len(pages))
    first = [o["kind"] for o in pages[0].get("children", [])]
    second = [o["kind"] for o in pages[1].get("children", [])]
    ui.check(first == ["0x3"], "the first page holds %r, not one rectangle" % first)
    ui.check(second == [], "the added page holds %r" % second)


def run(args):
    shots = ui.Shots(args.shots)
    with ui.Brinkelt(args.brinkelt) as app:
        folder = os.path.join(app.root, "flyers")
        os.makedirs(folder)
        path = os.path.join(folder, "atspi-flyer.kzb")
        try:
            steps(app, shots, path, args.kzbtool)
        except ui.Failure:
            shots.take("failed")
            raise


def steps(app, shots, path, kzbtool):
    wait_page_pane(app, "ページ： 1/1 ")
    shots.take("start")
    check_menus(app)

    draw_rectangle(app)
    shots.take("rectangle")

    app.choose(PAGE, "白紙ページを追加(N)")
    wait_page_pane(app, "ページ： 2/2 ")
    shots.take("page-added")

    tabs = app.widget("ページタブ", role=pyatspi.ROLE_PAGE_TAB_LIST)
    ui.check([t.name for t in ui.children(tabs)] == ["1ページ", "2ページ"],
             "tabs: %r" % [t.name for t in ui.children(tabs)])
    first = ui.children(tabs)[0]
    ui.click(*ui.centre(first))
    wait_page_pane(app, "ページ： 1/2 ")
    ui.check(first.getState().contains(pyatspi.STATE_SELECTED), "the first tab does not read as selected")
    shots.take("first-tab")

    save_as(app, path)
    shots.take("saved")
    check_saved(kzbtool, path)

    # The open dialog starts in the folder just saved into, with the
    # file's tile chosen. The document read afresh has nothing to undo.
    ui.check(app.entry_enabled(EDIT, UNDO), "nothing to undo before opening")
    app.click_entry(FILE, "開く(O)...\tCtrl+O")
    dialog = app.window("ファイルを開く")
    time.sleep(0.5)
    shots.take("open-dialog")
    ui.click(*ui.centre(app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    app.no_window(dialog.name)
    wait_page_pane(app, "ページ： 1/2 ")
    ui.check("atspi-flyer" in app.title(), "title after opening: %r" % app.title())
    ui.check(not app.entry_enabled(EDIT, UNDO), "the opened document has something to undo")
    shots.take("reopened")

    app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
    code = app.end()
    ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()))
    check_saved(kzbtool, path)


if __name__ == "__main__":
    ui.main(run)
