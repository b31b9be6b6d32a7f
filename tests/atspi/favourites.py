"""The favourites' categories managed as a person would: on a data root with
two categories, 設定 > お気に入りの整理 adds "季節", moves it up and renames
the other; the folders change at once, closing writes the category order
file in the new order (code page 932, CR LF), and the view's お気に入りの登録
submenu is then shown for the screenshot."""

import os
import subprocess
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui

SETTINGS = "設定(O)"
ARRANGE = "お気に入りの整理(N)..."


def favourites_folder(root):
    return os.path.join(root, "common", "Brinkelt", "お気に入り")


def category_list(app, dialog):
    box = app.widget("お気に入りの分類", under=dialog)
    return box, [c.name for c in ui.children(box)]


def click_button(app, dialog, name):
    ui.click(*ui.centre(app.widget(name, role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))


def answer_name(app, caption, text):
    """Types the name through the edit's accessible interface (no keyboard
    layout has to know the characters) and presses OK."""
    dialog = app.window(caption)
    time.sleep(0.5)
    edit = app.widget("分類名", role=pyatspi.ROLE_TEXT, under=dialog)
    edit.queryEditableText().setTextContents(text)
    time.sleep(0.3)
    click_button(app, dialog, "OK")
    app.no_window(caption)


def select_row(app, dialog, name):
    box, _ = category_list(app, dialog)
    item = ui.wait_for("row %r" % name, lambda: ui.find(box, name=name), timeout=20)
    ui.click(*ui.centre(item))
    time.sleep(0.3)


def order_file(folder):
    path = os.path.join(folder, "info.txt")
    text = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8", path], capture_output=True, check=True).stdout
    kind = subprocess.run(["file", path], capture_output=True, text=True, check=True).stdout
    return text.decode("utf-8"), kind


def open_favourites_submenu(app):
    """Opens the view's お気に入りの登録 submenu by a right click on an empty
    part of the page and its key. Context menus do not show in the
    accessibility tree: the screenshot shows the entries, and the view's own
    test reads them."""
    page = app.widget("ページ")
    x, y, w, h = ui.extents(page)
    ui.click(x + w * 50 // 100, y + h * 80 // 100, button=3)
    time.sleep(1.0)
    ui.key("o")
    time.sleep(1.0)


def run(args):
    missing = ui.missing_programs(["iconv", "file"])
    if missing:
        print("skipped: %s missing" % ", ".join(missing))
        raise SystemExit(77)
    shots = ui.Shots(args.shots)
    root = tempfile.mkdtemp(prefix="brinkelt-atspi-")
    folder = favourites_folder(root)
    for name in ("住宅", "店舗"):
        os.makedirs(os.path.join(folder, name))
    with ui.Brinkelt(args.brinkelt, root=root) as app:
        try:
            steps(app, shots, folder)
        except ui.Failure:
            shots.take("failed")
            raise


def steps(app, shots, folder):
    ui.check(app.entry_enabled(SETTINGS, ARRANGE), "%s is greyed" % ARRANGE)
    app.click_entry(SETTINGS, ARRANGE)
    dialog = app.window("お気に入りの整理")
    time.sleep(0.5)
    _, names = category_list(app, dialog)
    ui.check(names == ["住宅", "店舗"], "the manager lists %r" % names)

    # Added before the selected category, then moved to the top.
    select_row(app, dialog, "店舗")
    click_button(app, dialog, "追加")
    answer_name(app, "お気に入りの分類の追加", "季節")
    ui.check(os.path.isdir(os.path.join(folder, "季節")), "no folder 季節 after adding")
    click_button(app, dialog, "上に移動↑")
    select_row(app, dialog, "店舗")
    click_button(app, dialog, "名称変更")
    answer_name(app, "お気に入りの分類の名称変更", "店舗物件")
    ui.wait_for("the renamed row", lambda: category_list(app, dialog)[1] == ["季節", "住宅", "店舗物件"],
                timeout=20)
    ui.check(os.path.isdir(os.path.join(folder, "店舗物件")) and not os.path.exists(os.path.join(folder, "店舗")),
             "the folder was not renamed at once: %r" % sorted(os.listdir(folder)))
    ui.check(not os.path.exists(os.path.join(folder, "info.txt")), "the order file was written before closing")
    shots.take("manager")

    click_button(app, dialog, "閉じる")
    app.no_window("お気に入りの整理")
    text, kind = order_file(folder)
    ui.check(text == "季節\r\n住宅\r\n店舗物件\r\n", "the order file reads %r" % text)
    ui.check("CRLF" in kind, "file says %r" % kind)

    open_favourites_submenu(app)
    shots.take("submenu")
    ui.key("Escape")
    time.sleep(0.3)
    ui.key("Escape")
    time.sleep(0.3)
    app.click_entry("ファイル(F)", "ブリンケルトデザイナー3の終了(X)")
    code = app.end()
    ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()[-3000:]))


if __name__ == "__main__":
    ui.main(run)
