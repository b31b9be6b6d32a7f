"""The picture editor as a person uses it: 挿入 > 画像挿入(編集あり) on a
3,000 x 2,000 JPEG asks the size question; OK, "90度右", zoom in until both
bars show, a crop range dragged and "切抜", then "チラシに貼り付け" put one
selected picture of the cropped shape on the page. A second run through the
colour stage with +2 and red gives a red-tinted picture; a third ended by
"キャンセル" and Yes inserts nothing; no temporary file of the editor stays."""

import json
import os
import subprocess
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
SAVE = "上書き保存(S)\tCtrl+S"
QUIT = "ブリンケルトデザイナー3の終了(X)"
INSERT = "挿入(I)"
EDITED = "画像挿入(編集あり)(K)..."
QUESTION = "画像サイズの変更"
EDITOR = "画像編集(切り抜き・回転)"
COLOUR = "画像編集（色調補正）"
PICTURE_KIND = "0x103"
SELECTED = 0x8


def make_jpeg(path):
    subprocess.run(["convert", "-size", "3000x2000", "xc:#808080", "-fill", "#e08030",
                    "-draw", "rectangle 1000,600 2000,1400", "-quality", "92", path], check=True)


def dump(kzbtool, path):
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([kzbtool, "dump", path], env=env, capture_output=True, check=True)
    return json.loads(out.stdout)["tree"]["children"][0]


def box(o):
    xs = [p[0] for p in o["points"]]
    ys = [p[1] for p in o["points"]]
    return min(xs), min(ys), max(xs), max(ys)


def temp_files(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.join(folder, n) for n in names if n.startswith("_Brinkelt_temp_")]
    return found


def button(window, name, index=0):
    def probe():
        hits = [a for a in ui.walk(window) if a.name == name and a.getState().contains(pyatspi.STATE_SHOWING)]
        return hits[index] if len(hits) > index else None
    return ui.wait_for("button %r" % name, probe, timeout=20)


def press(window, name, index=0):
    target = button(window, name, index)
    ui.check(ui.is_enabled(target), "%r is greyed" % name)
    ui.click(*ui.centre(target))
    time.sleep(0.6)


def open_editor(app, shots, shot_question=False):
    app.click_entry(INSERT, EDITED)
    question = app.window(QUESTION)
    time.sleep(0.5)
    if shot_question:
        shots.take("size-question")
    press(question, "OK")
    editor = app.window(EDITOR)
    time.sleep(0.8)
    return editor


def body(args):
    shots = ui.Shots(args.shots)
    folder = tempfile.mkdtemp(prefix="picture-editor-")
    photo = os.path.join(folder, "photo.jpg")
    doc = os.path.join(folder, "edited.kzb")
    make_jpeg(photo)
    answers = "\n".join([photo, photo, photo, doc])
    # The start's company-information question says No, the editor's
    # cancel question Yes; nothing else may ask.
    env = {"BRINKELT_FILEDIALOG_ANSWERS": answers,
           "BRINKELT_MESSAGEBOX_RECORD": os.path.join(folder, "boxes.txt"),
           "BRINKELT_MESSAGEBOX_ANSWERS": "7,6"}
    with ui.Brinkelt(args.brinkelt, env=env) as app:
        try:
            ui.check(app.entry_enabled(INSERT, EDITED), "画像挿入(編集あり) is greyed")
            # Turned, zoomed, cropped.
            editor = open_editor(app, shots, shot_question=True)
            shots.take("editor-fit")
            press(editor, "90度右")
            for _ in range(4):
                press(editor, "+")
            press(editor, "範囲指定", 0)
            space = ui.centre(button(editor, "作業領域"))
            ui.drag(space[0] - 150, space[1] - 125, space[0] + 150, space[1] + 125)
            time.sleep(0.8)
            shots.take("editor-zoomed-selection")
            press(editor, "切抜")
            shots.take("editor-cropped")
            press(editor, "チラシに貼り付け")
            app.no_window(EDITOR)
            ui.check(not temp_files(app.root), "left behind: %r" % temp_files(app.root))

            # Through the colour stage with +2 and red.
            editor = open_editor(app, shots)
            press(editor, "単色化・明るさ補正 >>>")
            stage = app.window(COLOUR)
            time.sleep(0.8)
            slider = button(stage, "明るさ補正", 1)
            ui.click(*ui.centre(slider))
            ui.key("End")
            press(stage, "赤")
            time.sleep(0.5)
            shots.take("colour-stage")
            press(stage, "チラシに貼り付け")
            app.no_window(COLOUR)
            time.sleep(0.8)
            shots.take("colour-inserted")

            # キャンセル, answered Yes: nothing comes.
            editor = open_editor(app, shots)
            press(editor, "キャンセル")
            app.no_window(EDITOR)
            ui.check(not temp_files(app.root), "left behind: %r" % temp_files(app.root))

            before = os.path.getmtime(doc) if os.path.exists(doc) else None
            app.click_entry(FILE, SAVE)
            ui.wait_for("the document saved", lambda: os.path.exists(doc) and os.path.getmtime(doc) != before,
                        timeout=30)
            time.sleep(0.5)
            page = dump(args.kzbtool, doc)
            items = page.get("children", [])
            ui.check([o["kind"] for o in items] == [PICTURE_KIND, PICTURE_KIND], "the page holds %r" % items)
            cropped, tinted = items
            ui.check(not (int(cropped["flags"], 16) & SELECTED) and int(tinted["flags"], 16) & SELECTED,
                     "the last picture does not stand selected alone")
            b = box(cropped)
            # The range was 300 x 250 screen pixels of the turned picture.
            ratio = (b[2] - b[0]) / (b[3] - b[1])
            ui.check(abs(ratio - 1.2) < 0.05, "the cropped picture measures %r" % (b,))
            t = box(tinted)
            ui.check(abs((t[2] - t[0]) / (t[3] - t[1]) - 1.5) < 0.02, "the tinted picture measures %r" % (t,))

            png = os.path.join(folder, "page.png")
            renv = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
            subprocess.run([args.kzbtool, "render", doc, "-o", png, "--dpi", "72"], env=renv, check=True,
                           capture_output=True)
            page_box = box(page)
            cx = ((t[0] + t[2]) / 2 - page_box[0]) / 254.0 * 72
            cy = ((t[1] + t[3]) / 2 - page_box[1]) / 254.0 * 72
            out = subprocess.run(["convert", png, "-format", "%%[pixel:p{%d,%d}]" % (cx, cy), "info:"],
                                 capture_output=True, text=True, check=True).stdout
            values = out[out.index("(") + 1:out.index(")")].split(",")[:3]
            rgb = [round(float(v[:-1]) * 2.55) if v.endswith("%") else int(float(v)) for v in values]
            # Grey plus full red: red saturates, green and blue stay equal.
            ui.check(rgb[0] >= 250 and rgb[0] - rgb[1] >= 40 and abs(rgb[1] - rgb[2]) <= 12,
                     "the tinted centre reads %r" % rgb)
            print("tinted centre", rgb)
            app.click_entry(FILE, QUIT)
            code = app.end()
            ui.check(code == 0, "brinkelt ended with %r" % code)
            ui.check(not temp_files(app.root), "left behind: %r" % temp_files(app.root))
            with open(os.path.join(folder, "boxes.txt"), encoding="utf-8") as f:
                boxes = [line.split("\t")[2].strip() for line in f if line.strip()]
            ui.check(len(boxes) == 2 and boxes[1] == "画像編集を終了します。よろしいですか？",
                     "the boxes were %r" % boxes)
        except ui.Failure:
            shots.take("failed")
            raise


if __name__ == "__main__":
    ui.main(body)
