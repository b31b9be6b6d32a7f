"""Windows metafiles as a person brings them in: 挿入 > 各種画像ファイル takes
a clip-art WMF written by a drawing program, which stands selected at the
view's centre in its own proportions; a WMF cut short gives the message of
an unreadable picture and nothing more; the same WMF dropped from another
program lands as a picture. The saved document, opened again after the file
is gone, still shows the clip art, and so does its page printed by kzbtool."""

import os
import shutil
import subprocess
import tempfile
import time

import brinkelt_atspi as ui
from picture_files import (EDIT, INSERT, PICTURE, PICTURE_KIND, UNDO, box, close_box, drag_files, message_box,
                           objects, quit_app, save_and_dump, selected)

UNREADABLE = "画像ファイルの読み込みに失敗しました。"
HERE = os.path.dirname(os.path.abspath(__file__))
# 80 x 60 mm of shapes: a blue rectangle, a red ellipse, a green triangle.
CLIP = os.path.join(HERE, "..", "platform", "image", "data", "wmf", "clip.wmf")
BLUE, RED = (0x20, 0x60, 0xD0), (0xE0, 0x30, 0x20)


def colour_count(png, colour, tolerance=40):
    """Pixels of the picture within tolerance of colour on every channel."""
    out = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    n = 0
    for i in range(0, len(out) - 2, 3):
        if all(abs(out[i + k] - colour[k]) <= tolerance for k in range(3)):
            n += 1
    return n


def render(kzbtool, doc, png):
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    subprocess.run([kzbtool, "render", doc, "-o", png, "--dpi", "60"], env=env, check=True, capture_output=True)


def run(args):
    shots = ui.Shots(args.shots)
    folder = tempfile.mkdtemp(prefix="brinkelt-metafiles-")
    clip = os.path.join(folder, "clip.wmf")
    cut = os.path.join(folder, "cut.wmf")
    doc = os.path.join(folder, "metafiles.kzb")
    shutil.copy(CLIP, clip)
    with open(CLIP, "rb") as f:
        data = f.read()
    with open(cut, "wb") as f:
        f.write(data[:len(data) // 2 + 1])
    answers = "\n".join([clip, doc, cut])
    with ui.Brinkelt(args.brinkelt, env={"BRINKELT_FILEDIALOG_ANSWERS": answers}) as app:
        try:
            app.click_entry(INSERT, PICTURE)
            time.sleep(1.0)
            shots.take("wmf-inserted")
            page = save_and_dump(app, args.kzbtool, doc)
            items = objects(page)
            ui.check([o["kind"] for o in items] == [PICTURE_KIND], "the page holds %r" % items)
            ui.check(selected(items[0]), "the picture is not selected")
            b = box(items[0])
            ui.check(abs((b[2] - b[0]) / (b[3] - b[1]) - 4 / 3) < 0.02, "the picture measures %r" % (b,))

            app.click_entry(INSERT, PICTURE)
            box_window = message_box(app, UNREADABLE)
            shots.take("wmf-cut-short")
            close_box(app, box_window)
            page = save_and_dump(app, args.kzbtool, doc)
            ui.check(len(objects(page)) == 1, "the damaged file added %r" % objects(page))

            if args.dragsource:
                x, y, w, h = ui.extents(app.widget("ページ"))
                got = drag_files(args.dragsource, [clip], (x + w * 30 // 100, y + h * 30 // 100), shots,
                                 "wmf-drag")
                ui.check(got == "copied", "the view answered %r to the metafile" % got)
                time.sleep(1.5)
                shots.take("wmf-dropped")
                page = save_and_dump(app, args.kzbtool, doc)
                ui.check([o["kind"] for o in objects(page)] == [PICTURE_KIND] * 2,
                         "the drop gives %r" % objects(page))
                app.choose(EDIT, UNDO)
                time.sleep(0.5)
                page = save_and_dump(app, args.kzbtool, doc)
            quit_app(app)
        except ui.Failure:
            shots.take("failed-metafiles")
            raise

    # The picture lives in the document: the file is not needed again.
    os.remove(clip)
    printed = os.path.join(folder, "printed.png")
    render(args.kzbtool, doc, printed)
    for name, colour in (("blue", BLUE), ("red", RED)):
        n = colour_count(printed, colour)
        ui.check(n > 500, "the printed page holds %d %s pixels of the clip art" % (n, name))
    with ui.Brinkelt(args.brinkelt, args=[doc]) as app:
        try:
            time.sleep(1.5)
            shot = shots.take("wmf-reopened")
            for name, colour in (("blue", BLUE), ("red", RED)):
                n = colour_count(shot, colour)
                ui.check(n > 500, "the reopened page shows %d %s pixels of the clip art" % (n, name))
            quit_app(app)
        except ui.Failure:
            shots.take("failed-reopen")
            raise


if __name__ == "__main__":
    ui.main(run)
