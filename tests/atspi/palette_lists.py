"""The favourites palette's list commands as a person would use them: on a
data root with the categories チラシ素材 and 外観, a rectangle is filed
through 設定 > お気に入りの登録 > チラシ素材 (tile 新規1), renamed through the
palette's menu (a/b refused, 玄関 taken), found with 上へ移動 greyed, moved to
外観 (files and both order files follow) and deleted after the question.
The rectangle dragged onto the palette's tiles becomes 新規1 of the shown
category; 新規分類追加... opens the category dialog; 間取り図の縮尺の設定
refuses 9, takes "1,000", and the settings file holds [Symbol] Scale 1000
once the program has ended."""

import glob
import os
import subprocess
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui

SETTINGS = "設定(O)"
INSERT = "挿入(I)"
FILE = "ファイル(F)"
QUIT = "ブリンケルトデザイナー3の終了(X)"
ADD_CATEGORY = "新規分類追加..."
SCALE = "間取り図の縮尺の設定(C)..."


def favourites_folder(root):
    return os.path.join(root, "common", "Brinkelt", "お気に入り")


def order_file(folder):
    """The order file's text and what `file` says of it."""
    path = os.path.join(folder, "info.txt")
    if not os.path.exists(path):
        return None, ""
    text = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8", path], capture_output=True, check=True).stdout
    kind = subprocess.run(["file", path], capture_output=True, text=True, check=True).stdout
    return text.decode("utf-8"), kind


def parts(folder):
    return sorted(f for f in os.listdir(folder) if f.endswith(".dmv"))


def page_rect(app):
    return ui.extents(app.widget("ページ"))


def palette(app):
    return app.widget("パレット")


def open_palette_menu(app):
    """Right-clicks the tiles' area. The palette's menu (削除, 移動 >,
    別の分類へ移動 >, 名前変更) does not show in the accessibility tree: it is
    worked with keys, and the screenshots show it."""
    x, y, w, h = ui.extents(palette(app))
    ui.click(x + w // 2, y + h - 20, button=3)
    time.sleep(1.0)


def keys(*names):
    for name in names:
        ui.key(name)
        time.sleep(0.3)


def message_box(app, text, timeout=30):
    """The showing window with a label that starts with text."""
    def probe():
        for w in ui.children(app.app):
            if w is not None and w.getState().contains(pyatspi.STATE_SHOWING) and w.name != app.frame.name:
                if any(a.getRole() == pyatspi.ROLE_LABEL and (a.name or "").startswith(text) for a in ui.walk(w)):
                    return w
        return None
    return ui.wait_for("a message reading %r" % text, probe, timeout=timeout)


def press_button(box, name):
    button = ui.find(box, name=name, role=pyatspi.ROLE_PUSH_BUTTON)
    ui.check(button is not None, "no button %r in %r" % (name, box.name))
    ui.do_action(button)
    ui.wait_for("%r to close" % box.name, lambda: not box.getState().contains(pyatspi.STATE_SHOWING), timeout=30)


def type_into(app, dialog, field, text):
    edit = app.widget(field, role=pyatspi.ROLE_TEXT, under=dialog)
    edit.queryEditableText().setTextContents(text)
    time.sleep(0.3)


def click_ok(app, dialog):
    ui.do_action(app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog))


def run(args):
    missing = ui.missing_programs(["iconv", "file", "crudini", "xdotool"])
    if missing:
        print("skipped: %s missing" % ", ".join(missing))
        raise SystemExit(77)
    shots = ui.Shots(args.shots)
    root = tempfile.mkdtemp(prefix="brinkelt-atspi-")
    folder = favourites_folder(root)
    for name in ("チラシ素材", "外観"):
        os.makedirs(os.path.join(folder, name))
    with ui.Brinkelt(args.brinkelt, root=root) as app:
        try:
            steps(app, shots, folder)
        except ui.Failure:
            shots.take("failed")
            raise
    scale = None
    for ini in glob.glob(os.path.join(root, "**", "*.ini"), recursive=True):
        utf8 = ini + ".utf8"
        subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8", "-o", utf8, ini], check=False)
        got = subprocess.run(["crudini", "--get", utf8, "Symbol", "Scale"], capture_output=True, text=True)
        if got.returncode == 0:
            scale = got.stdout.strip()
    ui.check(scale == "1000", "[Symbol] Scale reads %r after closing" % scale)


def steps(app, shots, folder):
    flyers = os.path.join(folder, "チラシ素材")
    outside = os.path.join(folder, "外観")

    # A rectangle, filed into the first category through the settings menu.
    app.choose(INSERT, "四角(R)")
    x, y, w, h = page_rect(app)
    ui.drag(x + w * 40 // 100, y + h * 25 // 100, x + w * 60 // 100, y + h * 40 // 100)
    time.sleep(0.8)
    app.choose(SETTINGS, "チラシ素材")
    ui.wait_for("新規1 in チラシ素材", lambda: parts(flyers) == ["新規1.dmv"], timeout=30)
    text, kind = order_file(flyers)
    ui.check(text == "新規1\r\n", "チラシ素材's order file reads %r" % text)
    ui.check("CRLF" in kind, "file says %r" % kind)
    time.sleep(1.0)
    shots.take("filed")

    # 名前変更: a slash is refused with the dialog staying, 玄関 is taken.
    open_palette_menu(app)
    keys("Up", "Return")
    dialog = app.window("お気に入りの名前変更")
    time.sleep(0.5)
    type_into(app, dialog, "新しい名前を入力してください", "a/b")
    click_ok(app, dialog)
    box = message_box(app, "以下の半角文字はお使いいただけません。")
    shots.take("rename-refused")
    press_button(box, "OK")
    ui.check(dialog.getState().contains(pyatspi.STATE_SHOWING), "the rename dialog closed on a/b")
    type_into(app, dialog, "新しい名前を入力してください", "玄関")
    click_ok(app, dialog)
    app.no_window("お気に入りの名前変更")
    ui.wait_for("the file renamed", lambda: parts(flyers) == ["玄関.dmv"], timeout=30)
    ui.check(order_file(flyers)[0] == "玄関\r\n", "after renaming the order reads %r" % order_file(flyers)[0])

    # The only tile is the first and the last: the moves are greyed, so
    # Return in their submenu does nothing (the screenshot shows them grey).
    open_palette_menu(app)
    keys("Down", "Down", "Right")
    time.sleep(0.5)
    shots.take("move-menu")
    keys("Return", "Escape", "Escape")
    ui.check(parts(flyers) == ["玄関.dmv"] and order_file(flyers)[0] == "玄関\r\n", "a greyed move changed the list")

    # 別の分類へ移動 > 外観: the file and both order files follow.
    open_palette_menu(app)
    keys("Down", "Down", "Down", "Right", "Down", "Return")
    ui.wait_for("玄関 in 外観", lambda: parts(outside) == ["玄関.dmv"] and parts(flyers) == [], timeout=30)
    ui.check(order_file(flyers)[0] == "", "チラシ素材's order reads %r" % order_file(flyers)[0])
    ui.check(order_file(outside)[0] == "玄関\r\n", "外観's order reads %r" % order_file(outside)[0])
    time.sleep(1.0)
    shots.take("moved")

    # 削除 asks first.
    open_palette_menu(app)
    keys("Down", "Return")
    box = message_box(app, "玄関をお気に入りから削除します。よろしいですか?")
    ui.check(box.name == "お気に入りからの削除", "the question's caption is %r" % box.name)
    shots.take("delete-question")
    press_button(box, "はい(Y)")
    ui.wait_for("玄関 deleted", lambda: parts(outside) == [], timeout=30)

    # The rectangle dragged onto the tiles becomes a part of 外観.
    x, y, w, h = page_rect(app)
    px, py, pw, ph = ui.extents(palette(app))
    ui.drag(x + w * 50 // 100, y + h * 32 // 100, px + pw // 2, py + ph // 3, steps=16)
    ui.wait_for("新規1 in 外観", lambda: parts(outside) == ["新規1.dmv"], timeout=30)
    text, kind = order_file(outside)
    ui.check(text.endswith("新規1\r\n"), "外観's order reads %r" % text)
    ui.check("CRLF" in kind, "file says %r" % kind)
    time.sleep(1.0)
    shots.take("dropped")

    # 新規分類追加... opens the category dialog; cancelled, nothing is made.
    x, y, w, h = page_rect(app)
    ui.click(x + w * 50 // 100, y + h * 32 // 100)
    time.sleep(0.5)
    app.open_popup(SETTINGS)
    submenu = app.entry(SETTINGS, "お気に入りの登録(R)")
    ui.xdotool("mousemove", "--sync", *ui.centre(submenu))
    time.sleep(0.3)
    ui.click(*ui.centre(submenu))
    entry = app.entry(SETTINGS, ADD_CATEGORY)

    def placed():
        if not (ui.is_enabled(entry) and entry.getState().contains(pyatspi.STATE_SHOWING)):
            return None
        ex, ey, ew, eh = ui.extents(entry)
        return (ex + ew // 2, ey + eh // 2) if ew > 0 else None

    where = ui.wait_for("%s placed and enabled" % ADD_CATEGORY, placed, timeout=20)
    time.sleep(0.5)
    shots.take("settings-submenu")
    ui.xdotool("mousemove", "--sync", *where)
    time.sleep(0.2)
    ui.click(*where)
    dialog = app.window("お気に入りの分類作成")
    time.sleep(0.5)
    shots.take("new-category")
    ui.do_action(app.widget("キャンセル", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog))
    app.no_window("お気に入りの分類作成")

    # The placement scale: 9 refused, "1,000" taken.
    app.click_entry(SETTINGS, SCALE)
    dialog = app.window("間取り図の縮尺の設定")
    time.sleep(0.5)
    type_into(app, dialog, "縮尺", "9")
    click_ok(app, dialog)
    box = message_box(app, "間取り図の縮尺は1/10～1/10000の範囲で入力してください。")
    press_button(box, "OK")
    type_into(app, dialog, "縮尺", "1,000")
    shown = app.widget("縮尺", role=pyatspi.ROLE_TEXT, under=dialog).queryText().getText(0, -1)
    ui.check(shown == "1000", "the scale field shows %r" % shown)
    shots.take("scale")
    click_ok(app, dialog)
    app.no_window("間取り図の縮尺の設定")

    app.click_entry(FILE, QUIT)
    # A new document asks nothing; a changed one may ask to save.
    time.sleep(2.0)
    for w in ui.children(app.app):
        try:
            if w is not None and w.getState().contains(pyatspi.STATE_SHOWING) and w.name != app.frame.name:
                no = ui.find(w, name="いいえ(N)", role=pyatspi.ROLE_PUSH_BUTTON) or ui.find(
                    w, name="いいえ", role=pyatspi.ROLE_PUSH_BUTTON)
                if no is not None:
                    ui.do_action(no)
        except Exception:
            continue
    code = app.end()
    ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()[-3000:]))


if __name__ == "__main__":
    ui.main(run)
