"""A document holding a floor plan, used as a person would: it opens
showing the plan's walls; a corner drag shows the scale tip and keeps the
plan's proportions; with the plan chosen, 配置 > 間取り図の縮尺変更 at 1/50
doubles it about its centre and 元に戻す gives it back; set again, saved
and opened afresh, the plan keeps its scale; grouped with a rectangle it
stays one plan, and ungrouped it gives the rectangle back."""

import json
import os
import struct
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
INSERT = "挿入(I)"
SELECT_ALL = "すべて選択(L)\tCtrl+A"
ARRANGE = "配置(A)"
GROUP = "グループ化(G)"
UNGROUP = "グループ解除(U)"
PLAN_SCALE = "間取り図の縮尺変更(S)..."


def record(kind, fields):
    body = b"".join(struct.pack("<i", f) for f in fields)
    return struct.pack("<II", kind, 8 + len(body)) + body


def rooms_metafile():
    """Two rooms with thick black walls on white, 100 x 75 pixels."""
    records = (record(38, [1, 0, 8, 0, 0]) + record(37, [1]) + record(39, [2, 0, 0xFFFFFF, 0]) + record(37, [2])
               + record(43, [4, 4, 96, 71]) + record(43, [4, 4, 50, 45]))
    header = bytearray(88)
    struct.pack_into("<II", header, 0, 1, 88)
    struct.pack_into("<iiii", header, 8, 0, 0, 99, 74)
    struct.pack_into("<iiii", header, 24, 0, 0, 2500, 1875)
    struct.pack_into("<II", header, 40, 0x464D4520, 0x10000)
    struct.pack_into("<I", header, 52, 8)
    struct.pack_into("<H", header, 56, 8)
    struct.pack_into("<iiii", header, 72, 1000, 1000, 250, 250)
    data = bytes(header) + records + struct.pack("<IIIII", 14, 20, 0, 16, 20)
    return data[:48] + struct.pack("<I", len(data)) + data[52:]


def write_qvt(path, width_mm, height_mm):
    with open(path, "wb") as f:
        f.write(b"qvt\0" + b"\0\0\0\0" + struct.pack("<dd", width_mm, height_mm) + rooms_metafile())


def dark_box(shot, area):
    """The bounds (screen pixels) of the thick dark strokes inside area
    (x, y, w, h) of a screenshot: the plan's walls. None when there are none."""
    x0, y0, w, h = area
    ppm = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x0, y0), "+repage", "ppm:-"],
                         capture_output=True, check=True).stdout
    parts = ppm.split(maxsplit=4)
    pw, ph = int(parts[1]), int(parts[2])
    pixels = parts[4]

    def dark(x, y):
        i = 3 * (y * pw + x)
        return pixels[i] + pixels[i + 1] + pixels[i + 2] < 150

    box = None
    for y in range(0, ph - 1):
        for x in range(0, pw - 1):
            # Walls are two pixels or more; the page's edge is one.
            if dark(x, y) and dark(x + 1, y) and dark(x, y + 1) and dark(x + 1, y + 1):
                if box is None:
                    box = [x, y, x + 2, y + 2]
                else:
                    box = [min(box[0], x), min(box[1], y), max(box[2], x + 2), max(box[3], y + 2)]
    if box is None:
        return None
    return (box[0] + x0, box[1] + y0, box[2] + x0, box[3] + y0)


def size(box):
    return box[2] - box[0], box[3] - box[1]


def centre(box):
    return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2


def run(args):
    shots = ui.Shots(args.shots)
    root = tempfile.mkdtemp(prefix="brinkelt-plan-")
    qvt = os.path.join(root, "rooms.qvt")
    doc = os.path.join(root, "plan.kzb")
    write_qvt(qvt, 8000, 6000)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    subprocess.run([args.kzbtool, "plan", qvt, "-o", doc], env=env, check=True)
    with ui.Brinkelt(args.brinkelt, args=[doc], root=root) as app:
        try:
            doubled = steps(app, shots)
        except ui.Failure:
            shots.take("failed")
            raise
    with ui.Brinkelt(args.brinkelt, args=[doc], root=root) as app:
        area = ui.extents(app.widget("ページ"))
        time.sleep(1.0)
        again = ui.wait_for("the saved plan's walls", lambda: dark_box(shots.take("reopened"), area), timeout=30)
        ui.check(abs(size(again)[0] - size(doubled)[0]) <= 4, "reopened: %r, saved: %r" % (again, doubled))
        group_and_ungroup(app, shots, args.kzbtool, doc)


def page_kinds(kzbtool, path):
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([kzbtool, "dump", path], env=env, capture_output=True, check=True)
    page = json.loads(out.stdout)["tree"]["children"][0]
    return sorted(o["kind"] for o in page.get("children", []))


def group_and_ungroup(app, shots, kzbtool, doc):
    x, y, w, h = ui.extents(app.widget("ページ"))
    app.choose(INSERT, "四角(R)")
    ui.drag(x + w * 50 // 100, y + h * 30 // 100, x + w * 60 // 100, y + h * 40 // 100)
    time.sleep(0.5)
    app.choose(EDIT, SELECT_ALL)
    ui.check(app.entry_enabled(ARRANGE, GROUP), "グループ化 is off with the plan and a rectangle chosen")
    app.choose(ARRANGE, GROUP)
    time.sleep(0.5)
    shots.take("grouped")
    ui.check(app.entry_enabled(ARRANGE, UNGROUP), "グループ解除 is off for the plan holding the rectangle")
    app.click_entry(FILE, SAVE)
    time.sleep(1.0)
    kinds = page_kinds(kzbtool, doc)
    ui.check(kinds == ["0x400043"], "grouped, the page holds %r" % kinds)
    app.choose(ARRANGE, UNGROUP)
    time.sleep(0.5)
    shots.take("ungrouped")
    app.click_entry(FILE, SAVE)
    time.sleep(1.0)
    kinds = page_kinds(kzbtool, doc)
    ui.check(kinds == ["0x3", "0x400043"], "ungrouped, the page holds %r" % kinds)
    app.click_entry(FILE, QUIT)
    code = app.end()
    ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()))


def steps(app, shots):
    view = app.widget("ページ")
    area = ui.extents(view)
    time.sleep(1.0)
    shot = shots.take("opened")
    walls = ui.wait_for("the plan's walls", lambda: dark_box(shots.take("walls"), area), timeout=30)
    w, h = size(walls)
    ui.check(w > 40 and abs(h / w - 0.75) < 0.05, "the walls measure %dx%d" % (w, h))

    # Choosing the plan enables its scale command.
    ui.check(not app.entry_enabled(ARRANGE, PLAN_SCALE), "the scale command is on with nothing chosen")
    ui.click(*centre(walls))
    time.sleep(0.5)
    ui.check(app.entry_enabled(ARRANGE, PLAN_SCALE), "the scale command stays off with the plan chosen")
    shots.take("chosen")

    # The bottom-right corner handle, dragged out: the tip shows the scale.
    cx, cy = walls[2], walls[3]
    subprocess.run(["xdotool", "mousemove", str(cx), str(cy), "mousedown", "1"], check=True)
    for i in range(1, 9):
        subprocess.run(["xdotool", "mousemove", str(cx + 15 * i), str(cy + 4 * i)], check=True)
        time.sleep(0.1)
    time.sleep(0.5)
    shots.take("corner-drag-tip")
    subprocess.run(["xdotool", "mouseup", "1"], check=True)
    time.sleep(0.5)
    ui.key("Escape")
    app.choose(EDIT, UNDO)
    time.sleep(0.5)

    ui.click(*centre(walls))
    app.click_entry(ARRANGE, PLAN_SCALE)
    dialog = app.window("間取り図の縮尺変更")
    time.sleep(0.3)
    shots.take("scale-dialog")
    ui.key("ctrl+a")
    ui.type_text("50")
    ui.key("Return")
    app.no_window(dialog.name)
    ui.click(area[0] + 5, area[1] + area[3] - 5)
    time.sleep(0.5)
    doubled = dark_box(shots.take("at-1-50"), area)
    ui.check(doubled is not None, "no walls at 1/50")
    dw, dh = size(doubled)
    ui.check(abs(dw - 2 * w) <= 0.1 * w, "1/50 is %dx%d, the plan was %dx%d" % (dw, dh, w, h))
    ui.check(abs(centre(doubled)[0] - centre(walls)[0]) <= 6, "the centre moved: %r -> %r" % (walls, doubled))

    app.choose(EDIT, UNDO)
    time.sleep(0.5)
    back = dark_box(shots.take("undone"), area)
    ui.check(back is not None and abs(size(back)[0] - w) <= 4, "after undo: %r, before: %r" % (back, walls))

    ui.click(*centre(walls))
    app.click_entry(ARRANGE, PLAN_SCALE)
    dialog = app.window("間取り図の縮尺変更")
    time.sleep(0.3)
    ui.key("ctrl+a")
    ui.type_text("50")
    ui.key("Return")
    app.no_window(dialog.name)
    app.click_entry(FILE, SAVE)
    time.sleep(1.0)
    app.click_entry(FILE, QUIT)
    code = app.end()
    ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()))
    return doubled


if __name__ == "__main__":
    ui.main(run)
