"""Property outlines as a person meets them, on a fresh data root whose
common data folder the starter set has just filled.

The navigation palette's "物件概要" asks how the outline is made; "物件一覧
から物件概要を作成" leads to the open dialog, answered with the sample list,
then "読み込みルールを選択" and, after OK, the import dialog with the list's
records. Record 2 chosen, its outline shows; "チラシに貼り付け" twice gives
two text objects 50 units apart on both axes in the saved document (kzbtool
dump), and one 元に戻す takes one away. 挿入 > 物件概要を入力 then inserts
a sample chosen with "▼", selected at the centre. Screenshots of each
dialog and of the page are kept."""

import glob
import json
import os
import subprocess
import sys
import time

import pyatspi

import brinkelt_atspi as ui
from first_flyer import answer_file_dialog
from picture_files import close_box, message_box

FILE = "ファイル(F)"
EDIT = "編集(E)"
INSERT = "挿入(I)"
UNDO = "元に戻す(U)\tCtrl+Z"
START = "物件概要枠の作成"
RULES = "読み込みルールを選択"
IMPORT = "物件一覧から物件概要を作成"
PASTED = "物件概要をチラシ作成画面に貼り付けました。"
NOTE = ("物件概要を自動作成しました。物件情報が正しくない場合は「新規」ボタンから"
        "新しいルールを作成してください。")


def outline_texts(kzbtool, path):
    """(left, top, text) of every text object of the saved document."""
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    dump = json.loads(subprocess.run([kzbtool, "dump", path], env=env, capture_output=True,
                                     check=True).stdout)
    out = []

    def walk(o):
        if int(o.get("kind", "0x0"), 16) == 0x403 and "text" in o:
            xs = [p[0] for p in o["points"]]
            ys = [p[1] for p in o["points"]]
            out.append((min(xs), min(ys), o["text"]))
        for c in o.get("children", []):
            walk(c)
    walk(dump["tree"])
    return out


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def save(app, docs, name):
    app.click_entry(FILE, "名前を付けて保存(A)...")
    answer_file_dialog(app, "名前を付けて保存", os.path.join(docs, name))
    saved = ui.wait_for("the saved document", lambda: (glob.glob(os.path.join(docs, name + ".*")) or [None])[0],
                        timeout=60)
    time.sleep(1.0)
    return saved


def from_list(app, shots, kzbtool, docs):
    palette = app.widget("ナビパレット")
    ui.click(*ui.centre(ui.wait_for("物件概要", lambda: ui.find(palette, name="物件概要"))))
    start = app.window(START)
    time.sleep(0.5)
    shots.take("outline-start")
    ui.click(*ui.centre(app.widget("物件一覧から物件概要を作成（&A）", role=pyatspi.ROLE_PUSH_BUTTON, under=start)))
    app.no_window(START)
    sample = ui.wait_for("the seeded sample list",
                         lambda: (glob.glob(os.path.join(app.root, "**", "物件一覧サンプル.csv"), recursive=True)
                                  or [None])[0])
    answer_file_dialog(app, "物件一覧を開く", sample)
    rules = app.window(RULES)
    time.sleep(0.5)
    shots.take("rule-choice")
    ui.click(*ui.centre(app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=rules)))
    app.no_window(RULES)
    dialog = app.window(IMPORT)
    # The automatic rule, chosen for a first run, tells once how it works.
    note = message_box(app, NOTE)
    shots.take("automatic-rule-note")
    close_box(app, note)
    time.sleep(0.5)
    cell = app.widget("2", role=pyatspi.ROLE_TABLE_CELL, under=dialog)
    ui.click(*ui.centre(cell))
    preview = app.widget("物件概要", role=pyatspi.ROLE_TEXT, under=dialog)
    ui.wait_for("record 2's outline", lambda: "3650万円" in text_of(preview))
    shots.take("import-record-2")
    paste = app.widget("チラシに貼り付け（&P）", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)
    for _ in range(2):
        ui.click(*ui.centre(paste))
        close_box(app, message_box(app, PASTED))
    shots.take("after-two-pastes")
    ui.click(*ui.centre(app.widget("閉じる（&C）", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    app.no_window(IMPORT)

    texts = outline_texts(kzbtool, save(app, docs, "two"))
    print("texts:", [(x, y) for x, y, _ in texts], flush=True)
    ui.check(len(texts) == 2, "the document holds %d texts" % len(texts))
    (x1, y1, t1), (x2, y2, t2) = texts
    ui.check((x2 - x1, y2 - y1) == (50, 50), "the second paste lies at %r from the first" % ((x2 - x1, y2 - y1),))
    ui.check("3650万円" in t1 and t1 == t2, "the pasted text is %r" % t1)
    app.choose(EDIT, UNDO)
    time.sleep(0.5)
    ui.check(len(outline_texts(kzbtool, save(app, docs, "undone"))) == 1, "one undo left not one text")


def from_sample(app, shots, kzbtool, docs):
    app.click_entry(INSERT, "物件概要を入力(G)...")
    dialog = app.window(START)
    time.sleep(0.5)
    ui.click(*ui.centre(app.widget("▼", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    edit = app.widget("物件概要", role=pyatspi.ROLE_TEXT, under=dialog)
    ui.wait_for("the first sample", lambda: text_of(edit).startswith("◆価格／"))
    shots.take("sample-dialog")
    ui.click(*ui.centre(app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    app.no_window(START)
    time.sleep(1.0)
    shots.take("sample-inserted")
    texts = outline_texts(kzbtool, save(app, docs, "sample"))
    ui.check(len(texts) == 2, "after the sample the document holds %d texts" % len(texts))


def run(args):
    missing = ui.missing_programs(["xdotool"])
    if missing or not args.kzbtool:
        print("skipped: %s not installed" % ", ".join(missing or ["kzbtool"]))
        sys.exit(77)
    shots = ui.Shots(args.shots)
    # The seeded sample list and reading rules come with the program's set.
    starter = {"BRINKELT_STARTER_SET": os.path.join(os.path.dirname(args.brinkelt), "commondata")}
    with ui.Brinkelt(args.brinkelt, env=starter) as app:
        docs = os.path.join(app.root, "書類")
        os.makedirs(docs, exist_ok=True)
        try:
            from_list(app, shots, args.kzbtool, docs)
            from_sample(app, shots, args.kzbtool, docs)
        except ui.Failure:
            shots.take("failed")
            raise
        app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
        code = app.end()
        ui.check(code == 0, "brinkelt ended with %r" % code)


if __name__ == "__main__":
    ui.main(run)
