"""Texts and titles already on the page, edited again as a person would: a
double click on a vertical text opens "文字の編集" over the in-place input,
what is typed lands in the saved file and one 元に戻す gives the saved bytes
back; with the text chosen, 編集 > 文字編集 and the text bar's 文字編集 both
reach the dialog; a double click on a title opens "タイトルの文字・形状編集";
with both titles chosen, 編集 > タイトルの文字・形状編集 is greyed (it takes
exactly one title) and one change through a double click on either restyles
both, and one 元に戻す takes both back; a double click on a locked
text opens nothing."""

import json
import os
import shutil
import subprocess
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
SAVE = "上書き保存(S)\tCtrl+S"
QUIT = "ブリンケルトデザイナー3の終了(X)"
EDIT = "編集(E)"
UNDO = "元に戻す(U)\tCtrl+Z"
DESELECT = "選択解除(R)\tCtrl+U"
TEXT_EDIT = "文字編集(T)"
BANNER_EDIT = "タイトルの文字・形状編集(D)..."
TEXT_DIALOG = "文字の編集"
BANNER_DIALOG = "タイトルの文字・形状編集"

# Where `kzbtool generate --texts` puts its objects (0.1 mm on A4 portrait).
PAGE = (2100, 2970)
VERTICAL_TEXT = (300, 300, 700, 1500)
FIRST_TITLE = (1100, 1300, 1900, 1600)
SECOND_TITLE = (1100, 1800, 1900, 2100)
LOCKED_TEXT = (1200, 2400, 1900, 2700)
TYPED = "Eki 5 min"


def kzb_env():
    return dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")


def dump(kzbtool, path):
    out = subprocess.run([kzbtool, "dump", path], env=kzb_env(), capture_output=True, check=True)
    return json.loads(out.stdout)


def live_objects(doc):
    page = doc["tree"]["children"][0]
    return [o for o in page.get("children", []) if int(o["flags"], 16) & 0x100]


def page_box(shot, area):
    """The page inside the view area (x, y, w, h), in screen pixels: its
    frame is the only dark line that runs across most of the view."""
    x0, y0, w, h = area
    ppm = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x0, y0), "+repage", "ppm:-"],
                         capture_output=True, check=True).stdout
    parts = ppm.split(maxsplit=4)
    pw, ph = int(parts[1]), int(parts[2])
    pixels = parts[4]

    def dark(x, y):
        i = 3 * (y * pw + x)
        return pixels[i] + pixels[i + 1] + pixels[i + 2] < 200

    columns = [x for x in range(pw) if sum(dark(x, y) for y in range(0, ph, 3)) > ph // 3 * 0.6]
    rows = [y for y in range(ph) if sum(dark(x, y) for x in range(0, pw, 3)) > pw // 3 * 0.4]
    ui.check(columns and rows, "no page frame in the view")
    return (x0 + columns[0], y0 + rows[0], columns[-1] - columns[0], rows[-1] - rows[0])


class Page:
    """Logical points of the page as screen pixels."""

    def __init__(self, box):
        self.box = box

    def at(self, lx, ly):
        x, y, w, h = self.box
        return x + lx * w // PAGE[0], y + ly * h // PAGE[1]

    def centre(self, rect):
        return self.at((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)


def double_click(x, y):
    ui.xdotool("mousemove", "--sync", x, y, "click", "--repeat", 2, "--delay", 80, 1)


GUIDE = "操作説明ガイド"


def showing(app, name):
    return any(w.name == name and w.getState().contains(pyatspi.STATE_SHOWING) for w in ui.children(app.app))


def input_showing(app):
    box = ui.find(app.frame, name="文字入力")
    return box is not None and box.getState().contains(pyatspi.STATE_SHOWING)


def press_ok(app, dialog):
    ui.click(*ui.centre(app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    app.no_window(dialog.name)
    time.sleep(0.5)


def cancel(app, name):
    ui.key("Escape")
    app.no_window(name)
    time.sleep(0.5)


def save(app, path):
    before = os.path.getmtime(path)
    app.choose(FILE, SAVE)
    ui.wait_for("the file to be written", lambda: os.path.getmtime(path) != before, timeout=30)
    time.sleep(0.5)
    with open(path, "rb") as f:
        return f.read()


def titles(doc):
    return sorted((o["points"][0][1], o["fill"]["horizontal"], o["fill"]["text"])
                  for o in live_objects(doc) if o["kind"] == "0x100003")


def run(args):
    shots = ui.Shots(args.shots)
    root = tempfile.mkdtemp(prefix="brinkelt-textedit-")
    path = os.path.join(root, "texts.kzb")
    subprocess.run([args.kzbtool, "generate", "--texts", "-o", path], env=kzb_env(), check=True)
    with ui.Brinkelt(args.brinkelt, args=[path], root=root) as app:
        try:
            steps(app, shots, args.kzbtool, path)
        except ui.Failure:
            shots.take("failed")
            raise


def steps(app, shots, kzbtool, path):
    area = ui.extents(app.widget("ページ"))
    time.sleep(1.0)
    page = Page(page_box(shots.take("opened"), area))

    # The file as this program saves it, nothing chosen.
    app.choose(EDIT, DESELECT)
    saved = save(app, path)

    # A double click on the vertical text: the dialog over the input.
    double_click(*page.centre(VERTICAL_TEXT))
    dialog = app.window(TEXT_DIALOG)
    ui.check(input_showing(app), "the in-place input is not shown under the dialog")
    time.sleep(0.5)
    shots.take("text-dialog-over-vertical-text")
    ui.key("ctrl+a")
    ui.type_text(TYPED)
    press_ok(app, dialog)
    shots.take("text-edited")
    save(app, path)
    texts = [o.get("text") for o in live_objects(dump(kzbtool, path)) if o["kind"] == "0x403"]
    ui.check(TYPED in texts, "the saved texts are %r" % texts)
    ui.check("駅から徒歩五分" not in texts, "the old text is still on the page: %r" % texts)

    app.choose(EDIT, UNDO)
    app.choose(EDIT, DESELECT)
    ui.check(save(app, path) == saved, "after one undo the saved bytes differ from the ones before the edit")
    shots.take("text-undone")

    # Chosen, the text opens the dialog through the menu and the text bar.
    ui.click(*page.centre(VERTICAL_TEXT))
    time.sleep(0.5)
    ui.check(app.entry_enabled(EDIT, TEXT_EDIT), "文字編集 is greyed with the text chosen")
    app.click_entry(EDIT, TEXT_EDIT)
    app.window(TEXT_DIALOG)
    shots.take("text-dialog-from-menu")
    cancel(app, TEXT_DIALOG)
    ui.click(*page.centre(VERTICAL_TEXT))
    time.sleep(0.5)
    button = app.widget("文字編集", role=pyatspi.ROLE_PUSH_BUTTON)
    ui.wait_for("the text bar's button to be enabled", lambda: ui.is_enabled(button), timeout=20)
    ui.click(*ui.centre(button))
    app.window(TEXT_DIALOG)
    shots.take("text-dialog-from-bar")
    cancel(app, TEXT_DIALOG)

    # A double click on a title opens the title dialog.
    double_click(*page.centre(FIRST_TITLE))
    app.window(BANNER_DIALOG)
    time.sleep(1.0)
    shots.take("banner-dialog")
    cancel(app, BANNER_DIALOG)

    # Both titles chosen: one change styles both, one undo takes both back.
    app.choose(EDIT, DESELECT)
    ui.click(*page.centre(FIRST_TITLE))
    time.sleep(0.3)
    ui.xdotool("keydown", "shift")
    ui.click(*page.centre(SECOND_TITLE))
    ui.xdotool("keyup", "shift")
    time.sleep(0.5)
    ui.check(not app.entry_enabled(EDIT, BANNER_EDIT), "the title entry is live with two titles chosen")
    before = titles(dump(kzbtool, path))
    ui.check([t[1] for t in before] == [1, 1], "the titles start as %r" % before)
    double_click(*page.centre(FIRST_TITLE))
    dialog = app.window(BANNER_DIALOG)
    time.sleep(0.5)
    ui.click(*ui.centre(app.widget("縦書", under=dialog)))
    time.sleep(0.5)
    shots.take("banner-dialog-vertical")
    press_ok(app, dialog)
    shots.take("banners-restyled")
    after = titles(dump_saved(app, kzbtool, path))
    ui.check([t[1] for t in after] == [0, 0], "after the change the titles are %r" % after)
    app.choose(EDIT, UNDO)
    back = titles(dump_saved(app, kzbtool, path))
    ui.check(back == before, "one undo gives %r, before %r" % (back, before))
    shots.take("banners-undone")

    # The locked text: a double click opens no editing dialog, only the
    # guide that says how to unlock it.
    double_click(*page.centre(LOCKED_TEXT))
    time.sleep(3.0)
    ui.check(not showing(app, TEXT_DIALOG), "a double click on the locked text opened the text dialog")
    shots.take("locked-text-double-clicked")
    if showing(app, GUIDE):
        guide = app.window(GUIDE)
        ui.click(*ui.centre(app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=guide)))
        app.no_window(GUIDE)
    ui.check(not showing(app, TEXT_DIALOG), "the text dialog opened behind the guide")

    app.click_entry(FILE, QUIT)
    try:
        app.window("ブリンケルトデザイナー3", timeout=10)
        time.sleep(0.5)
        ui.key("n")
    except ui.Failure:
        pass
    code = app.end()
    ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()[-3000:]))


def dump_saved(app, kzbtool, path):
    save(app, path)
    return dump(kzbtool, path)


if __name__ == "__main__":
    ui.main(run)
