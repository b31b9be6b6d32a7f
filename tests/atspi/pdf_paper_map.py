"""PDF pages, paper and map as a user meets them: 挿入 > PDFから画像挿入
with a PDF locked by a user password (qpdf) asks "パスワード", then
"PDFを読み込む" shows its pages, page 2 being A3 landscape, whose picture
goes through the picture editor onto the page; 設定 >
用紙の設定 with A3(横) asks before resizing and the saved page is
4200 x 2970 (kzbtool dump); 挿入 > zovazeを起動 shows "地図を作成", whose
map-program button without the program says to install it. Screenshots of
each dialog."""

import json
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
INSERT = "挿入(I)"
SETTINGS = "設定(O)"


def write_pdf(path, pages):
    """A PDF of one filled page per (width, height, rgb) in points."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for width, height, rgb in pages:
        content = ("%.2f %.2f %.2f rg 0 0 %d %d re f" % (rgb + (width, height))).encode("ascii")
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content.decode("ascii")))
        content_id = len(objects)
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R >>"
                       % (width, height, content_id))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(kids))
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (number, body)).encode("ascii")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode("ascii")
    for offset in offsets:
        out += ("%010d 00000 n \n" % offset).encode("ascii")
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objects) + 1, xref)).encode("ascii")
    with open(path, "wb") as f:
        f.write(out)


def make_pdf(work):
    """Two pages, A4 portrait blue and A3 landscape red, locked by "secret"."""
    plain = os.path.join(work, "plain.pdf")
    write_pdf(plain, [(595, 842, (0.1, 0.25, 0.75)), (1191, 842, (0.75, 0.2, 0.1))])
    locked = os.path.join(work, "locked.pdf")
    subprocess.run(["qpdf", "--encrypt", "secret", "owner", "256", "--", plain, locked], check=True)
    return locked


def button(app, window, name):
    def probe():
        return next((a for a in ui.walk(window)
                     if a.name == name and a.getState().contains(pyatspi.STATE_SHOWING)), None)
    return ui.wait_for("button %r" % name, probe, timeout=30)


def boxes(root):
    path = os.path.join(root, "boxes.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def pdf_pages(app, shots):
    app.click_entry(INSERT, "PDFから画像挿入(P)")
    password = app.window("パスワード")
    shots.take("password")
    edit = app.widget("パスワードを入力", role=pyatspi.ROLE_PASSWORD_TEXT, under=password)
    ui.click(*ui.centre(edit))
    ui.type_text("secret")
    ui.click(*ui.centre(button(app, password, "OK")))
    pages = app.window("PDFを読み込む")
    shots.take("pdf-page-1")
    ui.click(*ui.centre(button(app, pages, "次ページ　＞")))
    time.sleep(1.0)
    shots.take("pdf-page-2-landscape")
    ui.check(not ui.is_enabled(button(app, pages, "次ページ　＞")), "a next page after the last")
    ui.click(*ui.centre(button(app, pages, "開く(&O)")))
    app.no_window("PDFを読み込む")
    # The page at 300 dpi is larger than the editor takes as it is.
    question = app.window("画像サイズの変更", timeout=90)
    time.sleep(0.5)
    ui.click(*ui.centre(button(app, question, "OK")))
    editor = app.window("画像編集(切り抜き・回転)", timeout=90)
    time.sleep(1.0)
    shots.take("pdf-page-in-editor")
    ui.click(*ui.centre(button(app, editor, "チラシに貼り付け")))
    app.no_window("画像編集(切り抜き・回転)")
    time.sleep(1.0)
    shots.take("pdf-page-on-flyer")


def paper(app, shots):
    ui.check(app.entry_enabled(SETTINGS, "用紙の設定(U)..."), "用紙の設定 is greyed")
    app.click_entry(SETTINGS, "用紙の設定(U)...")
    dialog = app.window("用紙の設定")
    time.sleep(0.5)
    shots.take("paper")
    combo = ui.wait_for("the size list", lambda: ui.find(dialog, role=pyatspi.ROLE_COMBO_BOX))
    ui.click(*ui.centre(combo))
    time.sleep(0.7)
    # A4(縦) is chosen; A3(横) is the entry above it.
    ui.key("Up")
    ui.key("Return")
    time.sleep(0.7)
    shots.take("paper-a3-landscape")
    ui.click(*ui.centre(button(app, dialog, "OK")))
    app.no_window("用紙の設定")
    said = boxes(app.root)
    ui.check(any("サイズを変更するとレイアウトはくずれます。" in b for b in said), "no question before resizing: %r" % said)
    time.sleep(1.0)
    shots.take("page-a3-landscape")


def map_dialog(app, shots):
    app.click_entry(INSERT, "zovazeを起動(H)...")
    dialog = app.window("地図を作成")
    time.sleep(0.5)
    shots.take("map")
    ui.click(*ui.centre(button(app, dialog, "zovazeを起動")))
    app.no_window("地図を作成")
    ui.wait_for("the install message", lambda: any("zovazeをインストールしてください。" in b for b in boxes(app.root)))


def run(args):
    missing = ui.missing_programs(["qpdf", "import"])
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(77)
    if not args.kzbtool:
        print("skipped: no kzbtool")
        sys.exit(77)
    shots = ui.Shots(args.shots)
    work = tempfile.mkdtemp(prefix="pdf-paper-map-")
    locked = make_pdf(work)
    saved = os.path.join(work, "a3")
    root = tempfile.mkdtemp(prefix="brinkelt-atspi-")
    env = {
        "BRINKELT_FILEDIALOG_ANSWERS": locked + "\n" + saved,
        "BRINKELT_MESSAGEBOX_RECORD": os.path.join(root, "boxes.txt"),
        # No to the company-information question of a first start, OK to
        # the resize question and to the map program's message.
        "BRINKELT_MESSAGEBOX_ANSWERS": "7,1,1",
    }
    with ui.Brinkelt(args.brinkelt, root=root, env=env) as app:
        try:
            pdf_pages(app, shots)
            paper(app, shots)
            map_dialog(app, shots)
            app.click_entry(FILE, "名前を付けて保存(A)...")
            path = ui.wait_for("the saved document",
                               lambda: next((os.path.join(work, f) for f in os.listdir(work) if f == "a3" or f.startswith("a3.")),
                                            None), timeout=20)
            time.sleep(1.0)
            dump_env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
            doc = json.loads(subprocess.run([args.kzbtool, "dump", path], env=dump_env, capture_output=True,
                                            check=True).stdout)
            outline = doc["tree"]["children"][0]["points"]
            print("page outline:", outline, flush=True)
            xs = [p[0] for p in outline]
            ys = [p[1] for p in outline]
            ui.check(max(xs) - min(xs) == 4200 and max(ys) - min(ys) == 2970, "the page is %r" % outline)
            kinds = [o["kind"] for o in doc["tree"]["children"][0].get("children", [])]
            ui.check("0x103" in kinds, "no picture from the PDF on the page: %r" % kinds)
            app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
            code = app.end()
            ui.check(code == 0, "brinkelt ended with %r" % code)
        except ui.Failure:
            shots.take("failed")
            print("work:", os.listdir(work), "boxes:", boxes(root), file=sys.stderr)
            raise


if __name__ == "__main__":
    ui.main(run)
