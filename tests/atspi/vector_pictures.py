"""What the metafile and drawing-exchange scripts share: a vector picture
brought in as a person does (挿入 > 各種画像ファイル, then a file cut short,
then a drop from another program), and the saved document printed and
opened again once the file is gone."""

import os
import subprocess
import time

import brinkelt_atspi as ui
from picture_files import (EDIT, INSERT, PICTURE, PICTURE_KIND, UNDO, box, close_box, drag_files, message_box,
                           objects, quit_app, save_and_dump, selected)

UNREADABLE = "画像ファイルの読み込みに失敗しました。"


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


def bring_in_and_reopen(args, shots, kind, picture, cut, doc, aspect, tolerance, colours, least):
    """kind names the shots; picture is inserted and must stand selected in
    proportions within tolerance of aspect, cut must be refused, and the document
    printed and reopened without picture must hold at least `least` pixels
    of each named colour."""
    folder = os.path.dirname(doc)
    answers = "\n".join([picture, doc, cut])
    with ui.Brinkelt(args.brinkelt, env={"BRINKELT_FILEDIALOG_ANSWERS": answers}) as app:
        try:
            app.click_entry(INSERT, PICTURE)
            time.sleep(1.0)
            shots.take(kind + "-inserted")
            page = save_and_dump(app, args.kzbtool, doc)
            items = objects(page)
            ui.check([o["kind"] for o in items] == [PICTURE_KIND], "the page holds %r" % items)
            ui.check(selected(items[0]), "the picture is not selected")
            b = box(items[0])
            ui.check(abs((b[2] - b[0]) / (b[3] - b[1]) - aspect) < tolerance, "the picture measures %r" % (b,))

            app.click_entry(INSERT, PICTURE)
            box_window = message_box(app, UNREADABLE)
            shots.take(kind + "-cut-short")
            close_box(app, box_window)
            page = save_and_dump(app, args.kzbtool, doc)
            ui.check(len(objects(page)) == 1, "the damaged file added %r" % objects(page))

            if args.dragsource:
                x, y, w, h = ui.extents(app.widget("ページ"))
                got = drag_files(args.dragsource, [picture], (x + w * 30 // 100, y + h * 30 // 100), shots,
                                 kind + "-drag")
                ui.check(got == "copied", "the view answered %r to the picture" % got)
                time.sleep(1.5)
                shots.take(kind + "-dropped")
                page = save_and_dump(app, args.kzbtool, doc)
                ui.check([o["kind"] for o in objects(page)] == [PICTURE_KIND] * 2,
                         "the drop gives %r" % objects(page))
                app.choose(EDIT, UNDO)
                time.sleep(0.5)
                page = save_and_dump(app, args.kzbtool, doc)
            quit_app(app)
        except ui.Failure:
            shots.take("failed-" + kind)
            raise

    # The picture lives in the document: the file is not needed again.
    os.remove(picture)
    printed = os.path.join(folder, "printed.png")
    render(args.kzbtool, doc, printed)
    for name, colour in colours:
        n = colour_count(printed, colour)
        ui.check(n > least, "the printed page holds %d %s pixels of the picture" % (n, name))
    with ui.Brinkelt(args.brinkelt, args=[doc]) as app:
        try:
            time.sleep(1.5)
            shot = shots.take(kind + "-reopened")
            for name, colour in colours:
                n = colour_count(shot, colour)
                ui.check(n > least, "the reopened page shows %d %s pixels of the picture" % (n, name))
            quit_app(app)
        except ui.Failure:
            shots.take("failed-reopen")
            raise
