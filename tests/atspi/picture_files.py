"""Pictures and floor plans from files, as a person puts them on the page:
挿入 > 各種画像ファイル takes a 1,200 x 800 PNG, which stands selected alone
at the view's centre, and refuses a 2 MiB JPEG with the size message; a
floor plan through 間取り図（メタファイル） stands selected at 1/100 and one
元に戻す takes it away; the "b" start ("brinkelt -b -photo.png") opens a
blank page holding the picture; files dragged from another program land on the view, three
PNGs staggered, each its own undo step, and a list holding a document gives
its message once."""

import json
import os
import subprocess
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui
from floor_plan import write_qvt

FILE = "ファイル(F)"
SAVE = "上書き保存(S)\tCtrl+S"
QUIT = "ブリンケルトデザイナー3の終了(X)"
EDIT = "編集(E)"
UNDO = "元に戻す(U)\tCtrl+Z"
INSERT = "挿入(I)"
PICTURE = "各種画像ファイル(I)..."
PLAN = "間取り図（メタファイル）(M)..."

TOO_BIG = ("画像が大きすぎるため貼り付けることが出来ません。\n"
           "再度[画像挿入(編集付き)]ボタンから画像を開き直してください。")
NO_DOCUMENT_DROP = "ファイルドロップでブリンケルトファイルは開けません。"

PICTURE_KIND = "0x103"
PLAN_KIND = "0x400043"
SELECTED = 0x8
STAGGER = 50  # 0.1 mm


def make_png(path, width, height, colour="steelblue"):
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "xc:" + colour,
                    "-fill", "orange", "-draw", "rectangle %d,%d %d,%d" % (width // 4, height // 4,
                                                                           width * 3 // 4, height * 3 // 4),
                    path], check=True)


def make_big_jpeg(path, size=2 * 1024 * 1024):
    """A readable JPEG padded to size bytes: readers stop at its end mark."""
    subprocess.run(["convert", "-size", "64x64", "xc:gray", path], check=True)
    with open(path, "ab") as f:
        f.write(b"\0" * (size - os.path.getsize(path)))


def dump(kzbtool, path):
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([kzbtool, "dump", path], env=env, capture_output=True, check=True)
    return json.loads(out.stdout)["tree"]["children"][0]


def objects(page):
    return page.get("children", [])


def box(o):
    xs = [p[0] for p in o["points"]]
    ys = [p[1] for p in o["points"]]
    return min(xs), min(ys), max(xs), max(ys)


def box_centre(o):
    b = box(o)
    return (b[0] + b[2]) / 2, (b[1] + b[3]) / 2


def selected(o):
    return int(o["flags"], 16) & SELECTED != 0


def save_and_dump(app, kzbtool, path):
    before = os.path.getmtime(path) if os.path.exists(path) else None
    app.click_entry(FILE, SAVE)
    ui.wait_for("the document saved", lambda: os.path.exists(path) and os.path.getmtime(path) != before,
                timeout=30)
    time.sleep(0.5)
    return dump(kzbtool, path)


def message_box(app, text, timeout=30):
    """The showing window whose label reads text; fails on another message."""
    def probe():
        for w in ui.children(app.app):
            if w.getState().contains(pyatspi.STATE_SHOWING) and w is not None and w.name != app.frame.name:
                label = ui.find(w, role=pyatspi.ROLE_LABEL, name=text)
                if label is not None:
                    return w
        return None
    return ui.wait_for("a message reading %r" % text, probe, timeout=timeout)


def message_boxes(app):
    """The labels of every showing message box."""
    out = []
    for w in ui.children(app.app):
        try:
            if w.getState().contains(pyatspi.STATE_SHOWING) and w.getRole() in (pyatspi.ROLE_DIALOG,
                                                                                   pyatspi.ROLE_ALERT):
                out.extend(a.name for a in ui.walk(w) if a.getRole() == pyatspi.ROLE_LABEL and a.name)
        except Exception:
            continue
    return out


def close_box(app, box_window):
    ok = ui.find(box_window, name="OK", role=pyatspi.ROLE_PUSH_BUTTON)
    ui.check(ok is not None, "the message box has no OK button")
    ui.do_action(ok)
    ui.wait_for("the message box to close",
                lambda: not box_window.getState().contains(pyatspi.STATE_SHOWING), timeout=30)


def quit_app(app):
    app.click_entry(FILE, QUIT)
    code = app.end()
    ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()[-3000:]))


def page_centre(page):
    b = box(page)
    return (b[0] + b[2]) / 2, (b[1] + b[3]) / 2


def near(a, b, tolerance):
    return abs(a[0] - b[0]) <= tolerance and abs(a[1] - b[1]) <= tolerance


# --- the insert commands ---------------------------------------------------------

def insert_commands(args, shots, folder):
    photo = os.path.join(folder, "photo.png")
    big = os.path.join(folder, "big.jpg")
    plan = os.path.join(folder, "rooms.qvt")
    doc = os.path.join(folder, "pictures.kzb")
    make_png(photo, 1200, 800)
    make_big_jpeg(big)
    write_qvt(plan, 8000, 6000)
    answers = "\n".join([photo, doc, big, plan])
    with ui.Brinkelt(args.brinkelt, env={"BRINKELT_FILEDIALOG_ANSWERS": answers}) as app:
        try:
            ui.check(app.entry_enabled(INSERT, PICTURE), "各種画像ファイル is greyed on a blank page")
            app.click_entry(INSERT, PICTURE)
            time.sleep(1.0)
            shots.take("picture-inserted")
            page = save_and_dump(app, args.kzbtool, doc)
            items = objects(page)
            ui.check([o["kind"] for o in items] == [PICTURE_KIND], "the page holds %r" % items)
            picture = items[0]
            ui.check(selected(picture), "the picture is not selected: %r" % picture)
            b = box(picture)
            ui.check(abs((b[2] - b[0]) / (b[3] - b[1]) - 1.5) < 0.02, "the picture measures %r" % (b,))
            # The fresh view shows the whole page centred: its centre is the page's.
            ui.check(near(box_centre(picture), page_centre(page), 20),
                     "the picture's centre %r, the page's %r" % (box_centre(picture), page_centre(page)))

            app.click_entry(INSERT, PICTURE)
            box_window = message_box(app, TOO_BIG)
            shots.take("too-big")
            close_box(app, box_window)

            ui.check(app.entry_enabled(INSERT, PLAN), "間取り図（メタファイル） is greyed")
            app.click_entry(INSERT, PLAN)
            time.sleep(1.0)
            shots.take("plan-inserted")
            page = save_and_dump(app, args.kzbtool, doc)
            kinds = [o["kind"] for o in objects(page)]
            ui.check(kinds == [PICTURE_KIND, PLAN_KIND], "with the plan, the page holds %r" % kinds)
            picture, plan_object = objects(page)
            ui.check(selected(plan_object) and not selected(picture),
                     "the plan does not stand selected alone: %r" % objects(page))
            # 8 m by 6 m at 1/100 is 80 by 60 mm on paper.
            pb = box(plan_object)
            ui.check(abs(pb[2] - pb[0] - 800) <= 8 and abs(pb[3] - pb[1] - 600) <= 8,
                     "the plan measures %r (0.1 mm), not 1/100" % (pb,))
            ui.check(near(box_centre(plan_object), page_centre(page), 20), "the plan is off the centre")

            app.choose(EDIT, UNDO)
            time.sleep(0.5)
            page = save_and_dump(app, args.kzbtool, doc)
            kinds = [o["kind"] for o in objects(page)]
            ui.check(kinds == [PICTURE_KIND], "one undo after the plan leaves %r" % kinds)
            shots.take("plan-undone")
            quit_app(app)
        except ui.Failure:
            shots.take("failed-insert")
            raise


def blank_start(args, shots, folder):
    photo = os.path.join(folder, "start.png")
    doc = os.path.join(folder, "start.kzb")
    make_png(photo, 600, 400, colour="seagreen")
    with ui.Brinkelt(args.brinkelt, args=["-b", "-" + photo], env={"BRINKELT_FILEDIALOG_ANSWERS": doc}) as app:
        try:
            time.sleep(1.0)
            shots.take("b-start")
            page = save_and_dump(app, args.kzbtool, doc)
            kinds = [o["kind"] for o in objects(page)]
            ui.check(kinds == [PICTURE_KIND], "a \"b\" start holds %r" % kinds)
            ui.check(near(box_centre(objects(page)[0]), page_centre(page), 20), "the picture is off the centre")
            quit_app(app)
        except ui.Failure:
            shots.take("failed-b-start")
            raise


# --- dropped files ------------------------------------------------------------

def source_env():
    """The drag source is a window of the X server, whatever platform the
    test run gives its offscreen programs."""
    return dict(os.environ, QT_QPA_PLATFORM="xcb", ASAN_OPTIONS="detect_leaks=0")


def drag_files(dragsource, files, target, shots=None, shot_name=None):
    """Drags the files from the drag source onto target (screen x, y) by the
    mouse; takes a screenshot while the drag hovers there. The source's
    answer: "copied" or "refused"."""
    source = subprocess.Popen([dragsource] + list(files), stdout=subprocess.PIPE, text=True, env=source_env())
    try:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^dragsource$"],
                       check=True, capture_output=True, timeout=60)
        time.sleep(0.5)
        ui.xdotool("mousemove", "--sync", 80, 40, "mousedown", 1)
        time.sleep(0.3)
        x0, y0 = 80, 40
        tx, ty = target
        for i in range(1, 13):
            ui.xdotool("mousemove", x0 + (tx - x0) * i // 12, y0 + (ty - y0) * i // 12)
            time.sleep(0.08)
        # The last moves settle the outline under the pointer.
        ui.xdotool("mousemove", tx + 1, ty + 1)
        time.sleep(0.2)
        ui.xdotool("mousemove", tx, ty)
        time.sleep(1.0)
        if shots:
            shots.take(shot_name)
        ui.xdotool("mouseup", 1)
        out, _ = source.communicate(timeout=120)
        return out.strip()
    finally:
        if source.poll() is None:
            source.kill()
            source.wait()


def drops(args, shots, folder):
    ui.check(args.dragsource, "--dragsource is needed")
    pngs = []
    for i, colour in enumerate(("tomato", "gold", "plum", "skyblue")):
        path = os.path.join(folder, "drop%d.png" % i)
        # One size: the staggering shows in the corners as in the centres.
        make_png(path, 400, 250, colour=colour)
        pngs.append(path)
    doc = os.path.join(folder, "drops.kzb")
    with ui.Brinkelt(args.brinkelt, env={"BRINKELT_FILEDIALOG_ANSWERS": doc}) as app:
        try:
            x, y, w, h = ui.extents(app.widget("ページ"))
            target = (x + w * 40 // 100, y + h * 40 // 100)

            # One picture: its outline follows the pointer over the page.
            got = drag_files(args.dragsource, pngs[3:], target, shots, "one-picture-drag")
            ui.check(got == "copied", "the view answered %r to one picture" % got)
            time.sleep(1.0)
            page = save_and_dump(app, args.kzbtool, doc)
            ui.check([o["kind"] for o in objects(page)] == [PICTURE_KIND], "one drop gives %r" % objects(page))
            app.choose(EDIT, UNDO)
            time.sleep(0.5)

            got = drag_files(args.dragsource, pngs[:3], target, shots, "three-pictures-drag")
            ui.check(got == "copied", "the view answered %r to three pictures" % got)
            time.sleep(1.5)
            shots.take("three-dropped")
            page = save_and_dump(app, args.kzbtool, doc)
            items = objects(page)
            ui.check([o["kind"] for o in items] == [PICTURE_KIND] * 3, "three drops give %r" % items)
            corners = [box(o)[:2] for o in items]
            for a, b in zip(corners, corners[1:]):
                ui.check((b[0] - a[0], b[1] - a[1]) == (STAGGER, STAGGER),
                         "the pictures are not staggered by %d: %r" % (STAGGER, corners))
            # Each dropped file is its own undo step.
            for left in (2, 1, 0):
                app.choose(EDIT, UNDO)
                time.sleep(0.5)
                page = save_and_dump(app, args.kzbtool, doc)
                ui.check(len(objects(page)) == left, "after an undo %d objects stay, not %d" %
                         (len(objects(page)), left))
            shots.take("drops-undone")

            # A list holding a document: its message once, nothing inserted.
            kzb = os.path.join(folder, "other.kzb")
            with open(doc, "rb") as src, open(kzb, "wb") as dst:
                dst.write(src.read())
            source = subprocess.Popen([args.dragsource, kzb, pngs[0]], stdout=subprocess.PIPE, text=True,
                                      env=source_env())
            try:
                subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^dragsource$"],
                               check=True, capture_output=True, timeout=60)
                time.sleep(0.5)
                ui.xdotool("mousemove", "--sync", 80, 40, "mousedown", 1)
                for i in range(1, 13):
                    ui.xdotool("mousemove", 80 + (target[0] - 80) * i // 12, 40 + (target[1] - 40) * i // 12)
                    time.sleep(0.08)
                time.sleep(0.5)
                ui.xdotool("mouseup", 1)
                box_window = message_box(app, NO_DOCUMENT_DROP)
                shots.take("document-drop")
                close_box(app, box_window)
                time.sleep(2.0)
                again = [m for m in message_boxes(app) if m == NO_DOCUMENT_DROP]
                ui.check(not again, "the document message came again")
                source.communicate(timeout=120)
            finally:
                if source.poll() is None:
                    source.kill()
                    source.wait()
            page = save_and_dump(app, args.kzbtool, doc)
            ui.check(objects(page) == [], "the document drop inserted %r" % objects(page))
            quit_app(app)
        except ui.Failure:
            shots.take("failed-drops")
            raise


def run(args):
    shots = ui.Shots(args.shots)
    folder = tempfile.mkdtemp(prefix="brinkelt-pictures-")
    # PICTURE_PHASES=drops runs only that part, for work on one of them.
    phases = os.environ.get("PICTURE_PHASES", "insert,start,drops").split(",")
    if "insert" in phases:
        insert_commands(args, shots, folder)
    if "start" in phases:
        blank_start(args, shots, folder)
    if "drops" in phases:
        drops(args, shots, folder)


if __name__ == "__main__":
    ui.main(run)
