"""The QR code, the text-and-shape picker and the locked-object guide, as a
person meets them.

A QR code: 挿入 > 画像パレット shows the palette bar, whose "QRコード"
opens "QRコードの編集"; a URL typed and OK put one selected
picture at the centre of the page view, the saved page rendered by kzbtool
decodes to the URL (zbarimg), and one undo takes the picture away.
The picker: the navigation palette's "文字図形" opens "文字・図形" with twelve
enabled buttons; "角丸" closes it and ticks 挿入 > 角丸(O), and 楕円形 chosen
from the menu checks that button when it opens again. The guide: a locked
rectangle clicked shows "操作説明ガイド"; its box ticked and OK stop it (the setting reads 0), and
ヘルプ > 操作ガイダンスを全て表示 brings it back."""

import glob
import os
import re
import subprocess
import sys
import time

import pyatspi

import brinkelt_atspi as ui
from first_flyer import answer_file_dialog

FILE = "ファイル(F)"
EDIT = "編集(E)"
INSERT = "挿入(I)"
ARRANGE = "配置(A)"
HELP = "ヘルプ(H)"
UNDO = "元に戻す(U)\tCtrl+Z"
GUIDANCE = "操作ガイダンスを全て表示"
URL = "https://example.jp/bukken/123"


def page_rect(app):
    return ui.extents(app.widget("ページ"))


def middle(rect):
    """The middle half of a rectangle each way, where the paper's own edges
    do not reach."""
    x, y, w, h = rect
    return (x + w // 4, y + h // 4, w // 2, h // 2)


def black_box(shot, rect):
    """The box of the black pixels of the screenshot inside rect (x, y, w, h)."""
    x, y, w, h = rect
    out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                          "-fill", "white", "+opaque", "black", "-format", "%@", "info:"],
                         capture_output=True, text=True, check=True).stdout
    m = re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", out)
    if not m:
        return None
    bw, bh, bx, by = [int(v) for v in m.groups()]
    # A crop without black gives an empty box (or the whole crop).
    return (x + bx, y + by, bw, bh) if 0 < bw < w and 0 < bh < h else None


def qr_code(app, shots, root):
    app.choose(INSERT, "画像パレット(E)")
    bar = app.widget("QRコード", role=pyatspi.ROLE_PUSH_BUTTON)
    ui.wait_for("QRコード to come alive", lambda: ui.is_enabled(bar))
    shots.take("picture-palette")
    ui.click(*ui.centre(bar))
    dialog = app.window("QRコードの編集")
    time.sleep(0.5)
    ok = app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)
    ui.check(not ui.is_enabled(ok), "OK is live over an empty edit")
    edit = app.widget("QRコードに埋め込むデータ", role=pyatspi.ROLE_TEXT, under=dialog)
    ui.click(*ui.centre(edit))
    ui.type_text(URL)
    ui.wait_for("OK to come alive", lambda: ui.is_enabled(ok))
    shots.take("qr-dialog")
    ui.click(*ui.centre(ok))
    app.no_window("QRコードの編集")
    time.sleep(1.0)
    shot = shots.take("qr-inserted")
    page = page_rect(app)
    box = black_box(shot, middle(page))
    ui.check(box is not None, "no code on the page")
    cx, cy = box[0] + box[2] / 2.0, box[1] + box[3] / 2.0
    px, py = page[0] + page[2] / 2.0, page[1] + page[3] / 2.0
    ui.check(abs(cx - px) <= 3 and abs(cy - py) <= 3,
             "the code's centre %r is not the view's %r" % ((cx, cy), (px, py)))
    ui.check(abs(box[2] - box[3]) <= 2, "the code is not square: %r" % (box,))
    ui.check(not glob.glob(os.path.join(root, "**", "qrc*"), recursive=True), "a file of the code is left")

    docs = os.path.join(root, "書類")
    os.makedirs(docs, exist_ok=True)
    app.click_entry(FILE, "名前を付けて保存(A)...")
    answer_file_dialog(app, "名前を付けて保存", os.path.join(docs, "qr"))
    saved = ui.wait_for("the saved file", lambda: (glob.glob(os.path.join(docs, "qr.*")) or [None])[0], timeout=60)
    png = os.path.join(root, "page.png")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    subprocess.run([app_kzbtool, "render", saved, "-o", png, "--dpi", "300"], env=env, check=True,
                   capture_output=True)
    decoded = subprocess.run(["zbarimg", "--raw", "-q", png], capture_output=True, text=True).stdout.strip()
    ui.check(decoded == URL, "the rendered page decodes to %r" % decoded)

    # One undo: the code is gone and nothing is left to undo.
    app.choose(EDIT, UNDO)
    time.sleep(0.8)
    shot = shots.take("qr-undone")
    ui.check(black_box(shot, middle(page_rect(app))) is None, "the code stays after one undo")
    ui.check(not app.entry_enabled(EDIT, UNDO), "more than one step to undo")


def picker(app, shots):
    names = ["文字", "タイトル", "引き出し線", "直線", "折れ線", "多角形",
             "四角形", "角丸", "楕円形", "扇形", "弓形", "円弧"]

    def open_picker():
        palette = app.widget("ナビパレット")
        ui.click(*ui.centre(ui.wait_for("文字図形", lambda: ui.find(palette, name="文字図形"))))
        window = app.window("文字・図形")
        time.sleep(0.5)
        return {n: ui.wait_for(n, lambda n=n: ui.find(window, name=n, role=pyatspi.ROLE_PUSH_BUTTON)) for n in names}

    def close_picker():
        ui.key("Escape")
        app.no_window("文字・図形")

    buttons = open_picker()
    for n, b in buttons.items():
        ui.check(ui.is_enabled(b), "the picker's %s is greyed" % n)
    shots.take("picker")
    # A choice closes the picker, as a popup does.
    ui.click(*ui.centre(buttons["角丸"]))
    app.no_window("文字・図形")
    ui.wait_for("挿入 > 角丸 ticked", lambda: app.entry_checked(INSERT, "角丸(O)"), timeout=20)
    buttons = open_picker()
    ui.check(ui.is_checked(buttons["角丸"]), "角丸 is not checked in the picker")
    close_picker()
    app.choose(INSERT, "楕円形(E)")
    buttons = open_picker()
    ui.wait_for("楕円形 checked in the picker", lambda: ui.is_checked(buttons["楕円形"]), timeout=20)
    ui.check(not ui.is_checked(buttons["角丸"]), "角丸 stays checked")
    shots.take("picker-ellipse")
    close_picker()
    app.choose(INSERT, "選択(B)\tCtrl+B")
    buttons = open_picker()
    ui.wait_for("no button checked", lambda: not any(ui.is_checked(b) for b in buttons.values()), timeout=20)
    close_picker()


def settings_value(root):
    """The stored "TemplateOpen" value, read from the settings files."""
    for path in glob.glob(os.path.join(root, "**", "*"), recursive=True):
        if not os.path.isfile(path) or os.path.getsize(path) > 1 << 20:
            continue
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        m = re.search(r'"?TemplateOpen"?\s*=\s*dword:([0-9a-fA-F]+)', text, re.IGNORECASE)
        if m:
            return int(m.group(1), 16)
    return None


def guide(app, shots, root):
    x, y, w, h = page_rect(app)
    app.choose(INSERT, "四角(R)")
    ui.drag(x + w * 25 // 100, y + h * 25 // 100, x + w * 40 // 100, y + h * 40 // 100)
    time.sleep(0.5)
    app.choose(ARRANGE, "ロック(L)")
    at = (x + w * 32 // 100, y + h * 32 // 100)
    ui.check(app.entry_checked(HELP, GUIDANCE), "the guidance entry is not ticked at first")

    def click_locked():
        ui.click(x + w * 80 // 100, y + h * 80 // 100)
        time.sleep(0.4)
        ui.click(*at)

    click_locked()
    dialog = app.window("操作説明ガイド")
    shots.take("guide")
    box = app.widget("次回からこのメッセージを表示しない", under=dialog)
    ui.click(*ui.centre(box))
    ui.wait_for("the box ticked", lambda: ui.is_checked(box))
    ui.click(*ui.centre(app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    app.no_window("操作説明ガイド")
    ui.wait_for("the setting stored as 0", lambda: settings_value(root) == 0, timeout=20)
    ui.check(not app.entry_checked(HELP, GUIDANCE), "the guidance entry stays ticked")

    click_locked()
    time.sleep(2)
    ui.check(not any(c.name == "操作説明ガイド" and c.getState().contains(pyatspi.STATE_SHOWING)
                     for c in ui.children(app.app)), "the guide shows after it was stopped")

    app.choose(HELP, GUIDANCE)
    ui.wait_for("the setting stored as 1", lambda: settings_value(root) == 1, timeout=20)
    ui.check(app.entry_checked(HELP, GUIDANCE), "the guidance entry is not ticked again")
    click_locked()
    dialog = app.window("操作説明ガイド")
    ui.click(*ui.centre(app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    app.no_window("操作説明ガイド")


app_kzbtool = None


def run(args):
    global app_kzbtool
    missing = ui.missing_programs(["zbarimg", "convert", "xdotool"])
    if missing or not args.kzbtool:
        print("skipped: %s not installed" % ", ".join(missing or ["kzbtool"]))
        sys.exit(77)
    app_kzbtool = args.kzbtool
    shots = ui.Shots(args.shots)
    with ui.Brinkelt(args.brinkelt) as app:
        try:
            qr_code(app, shots, app.root)
            picker(app, shots)
            guide(app, shots, app.root)
        except ui.Failure:
            shots.take("failed")
            raise


if __name__ == "__main__":
    ui.main(run)
