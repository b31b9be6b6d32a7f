"""The picture palettes as a person sees them, on a data root with a scene
"パース図/x.xvb", a product picture "商品画像/a.bmp" described by a.txt and
one favourites category: a start with "T" renders the scene through the fake
renderer libraries (found by the system's library search) and shows the
perspective palette, its menu entry ticked; the command 32987 sent over the
second-start channel shows the parts palette with a.txt in its description
box; a tile dragged onto the page is one object that 元に戻す removes again;
a catalogue record offered by the drag source onto the favourites palette
becomes a new part of the category."""

import os
import socket
import struct
import subprocess
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui

INSERT = "挿入(I)"
EDIT = "編集(E)"
PERSPECTIVE = "パース図パレット(P)"
FAVOURITES = "お気に入りパレット(F)"
UNDO = "元に戻す(U)\tCtrl+Z"
WM_COMMAND = 0x111


def source_env():
    return dict(os.environ, QT_QPA_PLATFORM="xcb", ASAN_OPTIONS="detect_leaks=0")


def send_command(root, pid, command):
    """What an outside program does to reach the running program: one
    WM_COMMAND on the main window's channel."""
    path = os.path.join(root, "tmp", "qelwnd-%d" % pid)
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(path)
        s.sendall(struct.pack("<IQQI", WM_COMMAND, command, 0, 0))


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def run(args):
    missing = ui.missing_programs(["convert", "identify", "xdotool"])
    fake = os.environ.get("FAKE_RENDERER_DIR", "")
    if missing or not os.path.isfile(os.path.join(fake, "libkeltzbuff.so")):
        print("skipped: %s missing" % (", ".join(missing) or "the fake renderer"))
        raise SystemExit(77)
    ui.check(args.dragsource, "--dragsource is needed")
    shots = ui.Shots(args.shots)
    root = tempfile.mkdtemp(prefix="brinkelt-atspi-")
    common = os.path.join(root, "common", "Brinkelt")
    scenes = os.path.join(common, "パース図")
    parts = os.path.join(common, "商品画像")
    category = os.path.join(common, "お気に入り", "住宅")
    for folder in (scenes, parts, category):
        os.makedirs(folder)
    with open(os.path.join(scenes, "x.xvb"), "w") as f:
        f.write("40 90 160\n\n現在の視点\n")
    subprocess.run(["convert", "-size", "80x60", "xc:orange", os.path.join(parts, "a.bmp")], check=True)
    with open(os.path.join(parts, "a.txt"), "wb") as f:
        f.write("キッチン水栓".encode("cp932"))
    env = {"LD_LIBRARY_PATH": fake + os.pathsep + os.environ.get("LD_LIBRARY_PATH", "")}
    with ui.Brinkelt(args.brinkelt, args=["-T"], root=root, env=env) as app:
        try:
            steps(app, shots, args, root, scenes, parts, category)
        except ui.Failure:
            shots.take("failed")
            raise


def steps(app, shots, args, root, scenes, parts, category):
    bitmap = os.path.join(scenes, "パース図.bmp")
    ui.wait_for("the rendered bitmap", lambda: os.path.isfile(bitmap), timeout=60)
    size = subprocess.run(["identify", "-format", "%w %h", bitmap], capture_output=True, text=True, check=True)
    ui.check(size.stdout.strip() == "1000 750", "the bitmap is %r" % size.stdout)
    ui.wait_for("the perspective palette", lambda: ui.find(app.frame, name="パレット"), timeout=60)
    ui.check(app.entry_checked(INSERT, PERSPECTIVE), "%s is not ticked" % PERSPECTIVE)
    time.sleep(1.0)
    shots.take("perspective")

    send_command(root, app.process.pid, 32987)
    description = app.widget("説明", role=pyatspi.ROLE_TEXT, timeout=60)
    ui.wait_for("a.txt described", lambda: text_of(description) == "キッチン水栓", timeout=30)
    ui.check(not app.entry_checked(INSERT, PERSPECTIVE), "%s stays ticked" % PERSPECTIVE)
    time.sleep(0.5)
    shots.take("parts")

    tiles = app.widget("パレット")
    x, y, w, h = ui.extents(tiles)
    page = app.widget("ページ")
    px, py = ui.centre(page)
    ui.check(not app.entry_enabled(EDIT, UNDO), "undo is alive before the drop")
    ui.drag(x + w // 2, y + 30, px, py, steps=12)
    time.sleep(1.0)
    shots.take("dropped")
    ui.check(app.entry_enabled(EDIT, UNDO), "the drop left nothing to undo")
    app.choose(EDIT, UNDO)
    time.sleep(0.5)
    ui.check(not app.entry_enabled(EDIT, UNDO), "one undo did not take the drop back")

    app.choose(INSERT, FAVOURITES)
    tiles = ui.wait_for("the favourites palette", lambda: ui.find(app.frame, name="パレット"), timeout=60)
    time.sleep(1.0)
    record = os.path.join(root, "record.bin")
    with open(record, "wb") as f:
        for text in (os.path.join(parts, "a.bmp"), "", "南町の家", "南町の家 3LDK", "", "■価格 3,000万円\r\n\r\n3LDK"):
            f.write(text.encode("cp932") + b"\0")
    x, y, w, h = ui.extents(tiles)
    source = subprocess.Popen([args.dragsource, "--record", record], stdout=subprocess.PIPE, text=True,
                              env=source_env())
    try:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^dragsource$"],
                       check=True, capture_output=True, timeout=60)
        time.sleep(0.5)
        ui.xdotool("mousemove", "--sync", 80, 40, "mousedown", 1)
        tx, ty = x + w // 2, y + h // 2
        for i in range(1, 13):
            ui.xdotool("mousemove", 80 + (tx - 80) * i // 12, 40 + (ty - 40) * i // 12)
            time.sleep(0.08)
        ui.xdotool("mousemove", tx, ty)
        time.sleep(1.0)
        ui.xdotool("mouseup", 1)
        out, _ = source.communicate(timeout=120)
    finally:
        if source.poll() is None:
            source.kill()
            source.wait()
    ui.check(out.strip() == "copied", "the palette answered %r" % out)
    part = os.path.join(category, "南町の家.dmv")
    ui.wait_for("the new part", lambda: os.path.isfile(part), timeout=30)
    time.sleep(1.0)
    shots.take("favourite")
    app.click_entry("ファイル(F)", "ブリンケルトデザイナー3の終了(X)")
    # The dropped picture left the document changed: its question is
    # answered with いいえ.
    time.sleep(2.0)
    if app.process.poll() is None:
        ui.key("n")
    code = app.end()
    ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()[-3000:]))


if __name__ == "__main__":
    ui.main(run)
