"""Pickers, palette drags and floor plans as a new user meets them.

A template opened from a file greys 設定 > お気に入りの整理. On a blank
page: the navigation palette's "文字・図形" closes on Escape, on a click
outside it and on a choice; a floor-plan tile dragged over the page
and let go after Escape drops nothing (the same drag without Escape drops
the plan). With no floor-plan program, この間取り図を編集 and
間取り図をコピーして編集 each say they could not start it, and the palette
keeps its plans, its choice and its tiles, with no copy left behind."""

import os
import subprocess
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui
from floor_plan import dark_box, write_qvt
from picture_files import message_box

SETTINGS = "設定(O)"
ARRANGE = "お気に入りの整理(N)..."
INSERT = "挿入(I)"
PALETTE = "間取り図パレット(M)"
PICKER = "文字・図形"
NOT_STARTED = "間取り作成画面の起動に失敗しました"


def prepare_plans(root):
    plans = os.path.join(root, "common", "Brinkelt", "間取り図")
    for name in ("B", "A"):
        folder = os.path.join(plans, name)
        os.makedirs(folder)
        # Made out of name order: the tiles come in name order all the same.
        for floor in ("2F", "1F"):
            write_qvt(os.path.join(folder, floor + ".qvt"), 8000, 6000)
        open(os.path.join(folder, name + ".rpz"), "wb").close()
    return plans


def template_greys_arranging(args, shots, folder):
    path = os.path.join(folder, "template.kzb")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    subprocess.run([args.kzbtool, "generate", "--objects", "3", "--pages", "1", "--seed", "7", "--template",
                    "-o", path], env=env, check=True)
    with ui.Brinkelt(args.brinkelt, args=[path]) as app:
        try:
            ui.wait_for("the template's title", lambda: "template" in app.title(), timeout=30)
            ui.check(not app.entry_enabled(SETTINGS, ARRANGE), "お気に入りの整理 is offered on a template")
            app.open_popup(SETTINGS)
            shots.take("template-settings-menu")
            app.close_popup(SETTINGS)
        except ui.Failure:
            shots.take("failed-template")
            raise


def picker_window(app):
    for w in ui.children(app.app):
        try:
            if w.name == PICKER and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
        except Exception:
            continue
    return None


def open_picker(app):
    palette = app.widget("ナビパレット")
    ui.click(*ui.centre(ui.wait_for("文字図形", lambda: ui.find(palette, name="文字図形"))))
    return app.window(PICKER, timeout=30)


def picker(app, shots):
    page = ui.extents(app.widget("ページ"))
    open_picker(app)
    shots.take("picker-open")
    ui.key("Escape")
    app.no_window(PICKER, timeout=30)
    shots.take("picker-after-escape")

    open_picker(app)
    # A click on the page, far from the picker.
    ui.click(page[0] + page[2] - 40, page[1] + page[3] - 40)
    app.no_window(PICKER, timeout=30)
    shots.take("picker-after-click-outside")

    window = open_picker(app)
    ellipse = ui.wait_for("楕円形", lambda: ui.find(window, name="楕円形", role=pyatspi.ROLE_PUSH_BUTTON))
    ui.click(*ui.centre(ellipse))
    app.no_window(PICKER, timeout=30)
    ui.wait_for("挿入 > 楕円形 ticked", lambda: app.entry_checked(INSERT, "楕円形(E)"), timeout=20)
    app.choose(INSERT, "選択(B)\tCtrl+B")


def press_drag(start, end, escape, shots=None):
    ui.xdotool("mousemove", "--sync", start[0], start[1], "mousedown", 1)
    time.sleep(0.3)
    for i in range(1, 11):
        ui.xdotool("mousemove", start[0] + (end[0] - start[0]) * i // 10, start[1] + (end[1] - start[1]) * i // 10)
        time.sleep(0.08)
    time.sleep(0.5)
    if escape:
        # Without --clearmodifiers, which would let go of the held button.
        ui.xdotool("key", "Escape")
        time.sleep(0.5)
        if shots:
            shots.take("drag-after-escape-button-held")
    ui.xdotool("mouseup", 1)
    time.sleep(1.0)


def palette_drag_escape(app, shots):
    tiles = app.widget("パレット")
    page = ui.extents(app.widget("ページ"))
    x, y, w, h = ui.extents(tiles)
    start = (x + 40, y + 40)
    end = (page[0] + page[2] // 2, page[1] + page[3] // 2)
    inner = (page[0] + 20, page[1] + 20, page[2] - 40, page[3] - 40)
    press_drag(start, end, escape=True, shots=shots)
    shot = shots.take("drag-escaped")
    ui.check(dark_box(shot, inner) is None, "a drag ended by Escape dropped the plan")
    # The same drag without Escape drops it: the look above can see a plan.
    press_drag(start, end, escape=False)
    ui.wait_for("the dropped plan's walls", lambda: dark_box(shots.take("drag-dropped"), inner), timeout=30)
    app.choose("編集(E)", "元に戻す(U)\tCtrl+Z")


def palette_look(app, shots, name):
    """The palette bar's pixels, from the plan list down to the tiles (the
    tiles are drawn, not listed in the accessibility tree)."""
    combo = ui.extents(app.widget("物件", role=pyatspi.ROLE_COMBO_BOX))
    tiles = ui.extents(app.widget("パレット"))
    x, y = tiles[0], combo[1]
    w, h = tiles[2], tiles[1] + tiles[3] - combo[1]
    return subprocess.run(["convert", shots.take(name), "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "ppm:-"],
                          capture_output=True, check=True).stdout


def plans_without_program(app, shots, plans):
    before = palette_look(app, shots, "palette-before")
    ui.click(*ui.centre(app.widget("この間取り図を編集", role=pyatspi.ROLE_PUSH_BUTTON)))
    box = message_box(app, NOT_STARTED)
    shots.take("edit-message")
    ui.key("Return")
    app.no_window(box.name)
    time.sleep(0.5)
    ui.check(palette_look(app, shots, "palette-after-edit") == before, "編集 changed the palette")

    ui.click(*ui.centre(app.widget("間取り図をコピーして編集", role=pyatspi.ROLE_PUSH_BUTTON)))
    app.window("間取り図名の入力", timeout=30)
    time.sleep(0.5)
    ui.type_text("C")
    ui.key("Return")
    app.no_window("間取り図名の入力")
    box = message_box(app, NOT_STARTED)
    shots.take("copy-message")
    ui.key("Return")
    app.no_window(box.name)
    time.sleep(0.5)
    ui.check(not os.path.exists(os.path.join(plans, "C")), "the copy made for editing stays")
    ui.check(palette_look(app, shots, "palette-after-copy") == before, "コピーして編集 changed the palette")


def run(args):
    if ui.missing_programs(["convert", "xdotool"]):
        raise SystemExit(77)
    ui.check(args.kzbtool, "--kzbtool is needed")
    shots = ui.Shots(args.shots)
    folder = tempfile.mkdtemp(prefix="brinkelt-popups-")
    template_greys_arranging(args, shots, folder)

    root = tempfile.mkdtemp(prefix="brinkelt-popups-root-")
    plans = prepare_plans(root)
    with ui.Brinkelt(args.brinkelt, root=root) as app:
        try:
            ui.check(app.entry_enabled(SETTINGS, ARRANGE), "お気に入りの整理 is greyed on a page of one's own")
            picker(app, shots)
            app.choose(INSERT, PALETTE)
            app.widget("パレット")
            time.sleep(1.0)
            shots.take("floor-palette")
            palette_drag_escape(app, shots)
            plans_without_program(app, shots, plans)
        except ui.Failure:
            shots.take("failed")
            raise


if __name__ == "__main__":
    ui.main(run)
