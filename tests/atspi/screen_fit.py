"""Windows within a laptop's screen of 1400 x 900, on a fresh start with the
starter set: the fill popup opened from the property bar at the screen's
right edge, the picture palette, the floor-plan palette and the picture
bar, and the image export's file dialog. Every control each of them shows
lies wholly on the screen, and no button cuts its text: the text's ink
keeps clear of the control's edges; the file dialog shows its list's
columns side by side (see the screenshots)."""

import os
import subprocess
import time

import pyatspi

import brinkelt_atspi as ui

INSERT = "挿入(I)"
SCREEN = (1400, 900)
# Controls whose whole text must show, and the ones whose place is checked.
TEXT_ROLES = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PAGE_TAB)
PLACED_ROLES = TEXT_ROLES + (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX,
                             pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST,
                             pyatspi.ROLE_TABLE, pyatspi.ROLE_PAGE_TAB_LIST)
# The ink of a text lies this far from a control's edge at least; a cut
# text runs up to the edge of the area inside the frame.
EDGE = 5


def showing_controls(window, roles):
    """(name, role, extents) of every showing control of those roles."""
    out = []
    for a in ui.walk(window):
        try:
            if a.getRole() in roles and a.getState().contains(pyatspi.STATE_SHOWING):
                out.append((a.name, a.getRoleName(), ui.extents(a)))
        except Exception:
            continue
    return out


def off_screen(controls):
    w, h = SCREEN
    return ["%s %r at %r" % (role, name, e) for name, role, e in controls
            if e[2] > 0 and e[3] > 0 and (e[0] < 0 or e[1] < 0 or e[0] + e[2] > w or e[1] + e[3] > h)]


def pixels(shot, area):
    """Width, height and RGB bytes of area (x, y, w, h) of a screenshot."""
    x, y, w, h = area
    ppm = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "ppm:-"],
                         capture_output=True, check=True).stdout
    parts = ppm.split(maxsplit=4)
    return int(parts[1]), int(parts[2]), parts[4]


def ink_columns(shot, area):
    """The first and last column (from the area's left) holding ink: pixels
    far from the area's most common colour, its face. None without ink."""
    w, h, data = pixels(shot, area)
    counts = {}
    for i in range(0, len(data), 3):
        c = data[i:i + 3]
        counts[c] = counts.get(c, 0) + 1
    face = max(counts, key=counts.get)
    columns = [x for x in range(w)
               if any(sum(abs(data[3 * (y * w + x) + k] - face[k]) for k in range(3)) > 200 for y in range(h))]
    return (columns[0], columns[-1]) if columns else None


def cut_texts(shot, controls):
    """Texts a control cuts: its ink reaches its edge. The control's frame
    (two pixels) and its first and last rows are left out of the look. Only
    ink centred in the control is a button's text, whole or cut on both
    sides alike; a colour well's arrow or a picture button's drawing stand
    to one side."""
    cut = []
    for name, role, (x, y, w, h) in controls:
        if not name or w <= 2 * EDGE or h <= 6:
            continue
        inner = (x + 2, y + 3, w - 4, h - 6)
        ink = ink_columns(shot, inner)
        if ink is None:
            continue
        left, right = ink[0] + 2, w - 2 - ink[1] - 1
        if abs(left - right) > max(6, w // 10):
            continue
        if left < EDGE or right < EDGE:
            cut.append("%s %r (%d wide; ink %d from its left, %d from its right)" % (role, name, w, left, right))
    return cut


def check_window(shots, window, what):
    """Every control of window on the screen, every text whole."""
    time.sleep(1.0)
    shot = shots.take(what)
    placed = showing_controls(window, PLACED_ROLES)
    ui.check(placed, "nothing of %s shows" % what)
    outside = off_screen(placed)
    ui.check(not outside, "%s leaves the screen: %s" % (what, "; ".join(outside)))
    cut = cut_texts(shot, showing_controls(window, TEXT_ROLES))
    ui.check(not cut, "%s cuts texts: %s" % (what, "; ".join(cut)))
    print("%s: %d controls on the screen, texts whole" % (what, len(placed)), flush=True)


def page_rect(app):
    return ui.extents(app.widget("ページ"))


def fill_swatch(app):
    """The fill swatch of the property bar (its label bears the same name)."""
    def probe():
        return next((a for a in ui.walk(app.frame)
                     if a.name == "塗りつぶし" and a.getRole() != pyatspi.ROLE_LABEL
                     and a.getState().contains(pyatspi.STATE_SHOWING)), None)
    return ui.wait_for("the fill swatch", probe, timeout=30)


def program_windows(pid):
    """{window: (x, y, w, h)} of the program's windows that show, as the X
    server has them."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    out = {}
    for i in ids:
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", i], capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in shell.split() if "=" in line)
        try:
            out[i] = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        except (KeyError, ValueError):
            continue
    return out


def fill_popup(app, shots):
    """Qt keeps popup windows out of the accessibility tree: the popup is
    the window the click on the swatch's arrow brings, as the X server has
    it, and must lie whole on the screen. (That each tab shows its whole
    name, the palette's own tests measure.)"""
    app.choose(INSERT, "四角(R)")
    x, y, w, h = page_rect(app)
    ui.drag(x + w * 40 // 100, y + h * 25 // 100, x + w * 60 // 100, y + h * 40 // 100)
    time.sleep(0.5)
    swatch = fill_swatch(app)
    sx, sy, sw, sh = ui.extents(swatch)
    ui.check(sx + sw > SCREEN[0] - 200, "the property bar is not at the screen's right edge: %r" % ((sx, sy, sw, sh),))
    before = program_windows(app.process.pid)
    ui.click(sx + sw - 6, sy + sh // 2)
    popups = ui.wait_for("the fill popup", lambda: {k: v for k, v in program_windows(app.process.pid).items()
                                                    if k not in before}, timeout=60)
    time.sleep(1.0)
    shots.take("fill-popup")
    print("the fill popup at %r" % list(popups.values()), flush=True)
    outside = off_screen([("塗りつぶしの選択", "popup", g) for g in popups.values()])
    ui.check(not outside, "the fill popup leaves the screen: %s" % "; ".join(outside))
    ui.key("Escape")
    ui.wait_for("the fill popup to close", lambda: not (set(program_windows(app.process.pid)) - set(before)))


def palette(app, shots, entry, what, buttons):
    """The palette of the entry; buttons name some of its own."""
    app.choose(INSERT, entry)
    bar = app.widget(buttons[0], role=pyatspi.ROLE_PUSH_BUTTON, timeout=60).parent
    for name in buttons[1:]:
        app.widget(name, role=pyatspi.ROLE_PUSH_BUTTON, under=bar)
    check_window(shots, bar, what)


def picture_bar(app, shots):
    """A picture inserted with the select tool stands selected: the picture
    bar shows."""
    app.choose(INSERT, "選択(B)\tCtrl+B")
    app.click_entry(INSERT, "各種画像ファイル(I)...")
    bar = app.widget("画像ファイル入替...", role=pyatspi.ROLE_PUSH_BUTTON, timeout=60).parent
    check_window(shots, bar, "picture-bar")


def file_dialog(app, shots):
    """The image export's file dialog: on the screen, and its list's columns
    side by side within the list, the dialog grown for them. (Whether each
    column holds its title and texts, the list's own tests measure.)"""
    # A folder and files to list, in the folder the dialog starts in.
    folder = os.path.join(app.root, "pictures")
    os.makedirs(os.path.join(folder, "物件写真 12月"), exist_ok=True)
    for name in ("桜ヶ丘三丁目 外観.BMP", "間取り.JPG"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"\0" * 123456)
    app.click_entry("ファイル(F)", "イメージ保存(H)...\tCtrl+I")
    dialog = app.window("イメージ保存", timeout=120)
    time.sleep(2.0)
    shots.take("file-dialog")
    outside = off_screen([("イメージ保存", "dialog", ui.extents(dialog))])
    ui.check(not outside, "the file dialog leaves the screen: %s" % outside)
    lists = [a for a in ui.walk(dialog)
             if a.getRole() in (pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE)
             and a.getState().contains(pyatspi.STATE_SHOWING) and a.name == "ファイル"]
    ui.check(lists, "the file dialog shows no list of files")
    lx, ly, lw, lh = ui.extents(lists[0])
    headers = [(a.name, ui.extents(a)) for a in ui.children(lists[0])
               if a.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]
    print("columns: %r" % headers, flush=True)
    ui.check(len(headers) >= 4, "the list shows %d columns" % len(headers))
    cut = [name for name, (x, y, w, h) in headers if x < lx or x + w > lx + lw]
    ui.check(not cut, "columns reach past the list: %r" % cut)
    ui.key("Escape")
    app.no_window("イメージ保存")


def body(args):
    missing = ui.missing_programs(["Xvfb", "xdotool", "import", "convert"])
    if missing:
        print("skipped: missing %s" % missing)
        raise SystemExit(77)
    geometry = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, check=True).stdout
    ui.check(tuple(int(v) for v in geometry.split()) == SCREEN, "the screen is %s" % geometry.strip())
    starter = os.path.join(os.path.dirname(os.path.abspath(args.brinkelt)), "commondata")
    shots = ui.Shots(args.shots)
    photo = os.path.join(os.environ.get("TMPDIR", "/tmp"), "photo.png")
    subprocess.run(["convert", "-size", "600x400", "xc:steelblue", photo], check=True)
    env = {"BRINKELT_STARTER_SET": starter, "BRINKELT_FILEDIALOG_ANSWERS": photo}
    with ui.Brinkelt(args.brinkelt, env=env) as app:
        try:
            fx, fy, fw, fh = ui.extents(app.frame)
            print("main window at %r" % ((fx, fy, fw, fh),), flush=True)
            palette(app, shots, "画像パレット(E)", "picture-palette", ["スキャナ", "QRコード"])
            palette(app, shots, "間取り図パレット(M)", "floor-plan-palette", ["この間取り図を編集"])
            picture_bar(app, shots)
            file_dialog(app, shots)
            fill_popup(app, shots)
        except ui.Failure:
            shots.take("failed")
            raise


if __name__ == "__main__":
    ui.main(body)
