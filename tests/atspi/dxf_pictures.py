"""Drawing-exchange files as a person brings them in: 挿入 > 各種画像ファイル
takes a DXF drawn by ezdxf (a red solid, a green hatch with a hole, a blue
trace and a patterned hatch), which stands selected in the drawing's own
proportions; a DXF cut short gives the message of an unreadable picture and
nothing more; the same DXF dropped from another program lands as a picture.
The saved document, opened again after the file is gone, still shows the
drawing, and so does its page printed by kzbtool."""

import json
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
DRAWINGS = os.path.join(HERE, "..", "platform", "image", "data", "dxf_drawings.py")
RED, GREEN = (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00)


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
    folder = tempfile.mkdtemp(prefix="brinkelt-dxf-")
    made = os.path.join(folder, "made")
    os.mkdir(made)
    wrote = subprocess.run(["/usr/bin/python3", DRAWINGS, made], capture_output=True, text=True)
    ui.check(wrote.returncode == 0, "ezdxf could not write the drawings: %s" % wrote.stderr)
    drawing = os.path.join(folder, "site.dxf")
    cut = os.path.join(folder, "cut.dxf")
    doc = os.path.join(folder, "drawings.kzb")
    shutil.copy(os.path.join(made, "fills.dxf"), drawing)
    with open(os.path.join(made, "expect.json"), encoding="utf-8") as f:
        x0, y0, x1, y1 = json.load(f)["fills"]["extents"]
    with open(drawing, "rb") as f:
        data = f.read()
    with open(cut, "wb") as f:
        f.write(data[:len(data) // 2])
    answers = "\n".join([drawing, doc, cut])
    with ui.Brinkelt(args.brinkelt, env={"BRINKELT_FILEDIALOG_ANSWERS": answers}) as app:
        try:
            app.click_entry(INSERT, PICTURE)
            time.sleep(1.0)
            shots.take("dxf-inserted")
            page = save_and_dump(app, args.kzbtool, doc)
            items = objects(page)
            ui.check([o["kind"] for o in items] == [PICTURE_KIND], "the page holds %r" % items)
            ui.check(selected(items[0]), "the picture is not selected")
            b = box(items[0])
            want = (x1 - x0) / (y1 - y0)
            ui.check(abs((b[2] - b[0]) / (b[3] - b[1]) - want) < 0.03 * want, "the picture measures %r" % (b,))

            app.click_entry(INSERT, PICTURE)
            box_window = message_box(app, UNREADABLE)
            shots.take("dxf-cut-short")
            close_box(app, box_window)
            page = save_and_dump(app, args.kzbtool, doc)
            ui.check(len(objects(page)) == 1, "the damaged file added %r" % objects(page))

            if args.dragsource:
                x, y, w, h = ui.extents(app.widget("ページ"))
                got = drag_files(args.dragsource, [drawing], (x + w * 30 // 100, y + h * 30 // 100), shots,
                                 "dxf-drag")
                ui.check(got == "copied", "the view answered %r to the drawing" % got)
                time.sleep(1.5)
                shots.take("dxf-dropped")
                page = save_and_dump(app, args.kzbtool, doc)
                ui.check([o["kind"] for o in objects(page)] == [PICTURE_KIND] * 2,
                         "the drop gives %r" % objects(page))
                app.choose(EDIT, UNDO)
                time.sleep(0.5)
                page = save_and_dump(app, args.kzbtool, doc)
            quit_app(app)
        except ui.Failure:
            shots.take("failed-dxf")
            raise

    # The picture lives in the document: the file is not needed again.
    os.remove(drawing)
    printed = os.path.join(folder, "printed.png")
    render(args.kzbtool, doc, printed)
    for name, colour in (("red", RED), ("green", GREEN)):
        n = colour_count(printed, colour)
        ui.check(n > 300, "the printed page holds %d %s pixels of the drawing" % (n, name))
    with ui.Brinkelt(args.brinkelt, args=[doc]) as app:
        try:
            time.sleep(1.5)
            shot = shots.take("dxf-reopened")
            for name, colour in (("red", RED), ("green", GREEN)):
                n = colour_count(shot, colour)
                ui.check(n > 300, "the reopened page shows %d %s pixels of the drawing" % (n, name))
            quit_app(app)
        except ui.Failure:
            shots.take("failed-reopen")
            raise


if __name__ == "__main__":
    ui.main(run)
