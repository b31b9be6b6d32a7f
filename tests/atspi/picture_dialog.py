"""The picture-file dialog from the start screen: the blank page's
背景 > ﾌｧｲﾙ > 参照... opens 「画像ファイルを開く」 with プレビュー表示
ticked and a thumbnail per picture of a folder (BMP, JPEG, PNG, TIFF, a
Windows metafile, one damaged file); the window keeps its size. A double click on
the PNG's cell chooses it and brings the palette back with its path; its OK
gives the swatch that picture, 決定 makes the blank page, and the saved
document's page background (kzbtool dump) is that picture's texture."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui

DIALOG = "画像ファイルを開く"


# A Windows metafile written by a drawing program: 80 x 60 mm of shapes.
CLIP_WMF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "image", "data", "wmf",
                        "clip.wmf")


def make_pictures(folder):
    os.makedirs(folder)
    shapes = {
        "photo.png": ["-size", "212x106", "gradient:#2050d0-#f0c020"],
        "street.jpg": ["-size", "300x200", "plasma:fractal", "-seed", "3"],
        "roof.bmp": ["-size", "50x25", "xc:#20a040"],
        "scan.tif": ["-size", "80x120", "pattern:checkerboard"],
    }
    for name, look in shapes.items():
        subprocess.run(["convert"] + look + [os.path.join(folder, name)], check=True)
    with open(CLIP_WMF, "rb") as src, open(os.path.join(folder, "plan.wmf"), "wb") as f:
        f.write(src.read())
    with open(os.path.join(folder, "broken.jpg"), "wb") as f:
        f.write(b"\xff\xd8\xff\xe0 no picture follows")


class StartScreen(ui.Brinkelt):
    """brinkelt on a fresh root, stopped at its start screen: the question
    about company information is answered No through the message-box
    record, so nothing else needs a key."""

    def __init__(self, binary):
        self.root = tempfile.mkdtemp(prefix="brinkelt-atspi-")
        env = dict(os.environ)
        env.update({
            "BRINKELT_ROOT": self.root,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "ASAN_OPTIONS": "detect_leaks=0",
            "BRINKELT_MESSAGEBOX_RECORD": os.path.join(self.root, "boxes.txt"),
            "BRINKELT_MESSAGEBOX_ANSWERS": "7",
        })
        self.log = open(os.path.join(self.root, "brinkelt-output.txt"), "wb")
        self.process = subprocess.Popen([binary], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.app = ui.wait_for("brinkelt on the accessibility bus", self._find_app, timeout=60)
        self.frame = None
        self.screen = self.window("ブリンケルトデザイナー", timeout=90)

    def main_window(self):
        self.frame = ui.wait_for("the main window", self._find_frame, timeout=60)
        self.menubar = ui.wait_for("the menu bar", lambda: ui.find(self.frame, role=pyatspi.ROLE_MENU_BAR))


def window_id(title):
    out = subprocess.run(["xdotool", "search", "--name", "^%s$" % title], capture_output=True, text=True).stdout
    ids = out.split()
    ui.check(ids, "no X window is named %r" % title)
    return ids[-1]


def fixed_size(title):
    hints = subprocess.run(["xprop", "-id", window_id(title), "WM_NORMAL_HINTS"],
                           capture_output=True, text=True).stdout
    low = re.search(r"minimum size: (\d+) by (\d+)", hints)
    high = re.search(r"maximum size: (\d+) by (\d+)", hints)
    return bool(low and high and low.groups() == high.groups()), hints


def run(args):
    missing = ui.missing_programs(["convert", "xprop"])
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(77)
    shots = ui.Shots(args.shots)
    try:
        started = StartScreen(args.brinkelt)
    except ui.Failure:
        shots.take("not-started")
        raise
    with started as app:
        try:
            steps(app, shots, args.kzbtool)
        except ui.Failure:
            shots.take("failed")
            raise


def steps(app, shots, kzbtool):
    pictures = os.path.join(app.root, "写真")
    make_pictures(pictures)

    ui.click(*ui.centre(app.widget("白紙から作成", under=app.screen)))
    swatch = app.widget("背景", under=app.screen)
    time.sleep(0.5)
    ui.click(*ui.centre(swatch))
    # The palette is a popup, which the accessibility tree does not list:
    # its tab and button are found by where the palette drops below the swatch.
    x, y, w, h = ui.extents(swatch)
    time.sleep(1)
    ui.click(x + 257, y + h + 27)
    time.sleep(1)
    ui.click(x + 226, y + h + 68)

    dialog = app.window(DIALOG)
    name_edit = ui.wait_for("the file name edit", lambda: next(
        (a for a in ui.walk(dialog) if a.getRole() == pyatspi.ROLE_TEXT
         and a.getState().contains(pyatspi.STATE_EDITABLE) and a.getState().contains(pyatspi.STATE_SHOWING)), None))
    # Into the pictures' folder, as a person types it.
    name_edit.queryEditableText().setTextContents(pictures)
    ui.click(*ui.centre(name_edit))
    ui.key("End")
    ui.key("Return")
    grid = app.widget("サムネイル", under=dialog)
    cell = app.widget("photo.png", under=grid)
    preview = app.widget("プレビュー表示", role=pyatspi.ROLE_CHECK_BOX, under=dialog)
    ui.check(ui.is_checked(preview), "プレビュー表示 is not ticked")
    for name in ["broken.jpg", "plan.wmf", "roof.bmp", "scan.tif", "street.jpg"]:
        app.widget(name, under=grid)
    time.sleep(1.5)
    shots.take("grid")
    fixed, hints = fixed_size(DIALOG)
    ui.check(fixed, "the dialog can be resized: %s" % hints)

    x0, y0 = ui.centre(cell)
    ui.xdotool("mousemove", str(x0), str(y0), "click", "--repeat", "2", "--delay", "80", "1")
    app.no_window(DIALOG)
    # The palette comes back over the swatch with the picture's path on its
    # page "ﾌｧｲﾙ"; its OK hands the picture to the swatch, and the palette
    # opened again shows that page (the popup is not in the accessibility
    # tree: see the shots).
    time.sleep(1)
    shots.take("palette-back")
    ui.click(x + 139, y + h + 229)
    time.sleep(1)
    ui.click(*ui.centre(swatch))
    time.sleep(1)
    shots.take("palette-again")
    ui.key("Escape")
    time.sleep(1)

    # 決定 makes the blank page with that picture as its background.
    ui.click(*ui.centre(app.widget("決定", under=app.screen)))
    app.main_window()
    time.sleep(2)
    shots.take("page")
    path = os.path.join(app.root, "background.kzb")
    app.click_entry("ファイル(F)", "名前を付けて保存(A)...")
    app.window("名前を付けて保存")
    time.sleep(0.5)
    ui.key("ctrl+a")
    ui.type_text(path)
    ui.key("Return")
    app.no_window("名前を付けて保存")
    ui.wait_for("the saved document", lambda: os.path.exists(path), timeout=30)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    doc = json.loads(subprocess.run([kzbtool, "dump", path], env=env, capture_output=True, check=True).stdout)
    fill = doc["tree"]["children"][0].get("fill", {})
    print("page background:", fill, flush=True)
    # The document keeps the picture's pixels rather than its path.
    ui.check(fill.get("kind") == "0x200000" and fill.get("size") == [212, 106],
             "the page's background is %r" % fill)

    app.click_entry("ファイル(F)", "ブリンケルトデザイナー3の終了(X)")
    app.end()


if __name__ == "__main__":
    ui.main(run)
