"""A new user's first flyer: a bold vertical text pasted onto the page, the
document saved as 「見本」, then イメージ保存 as JPEG at 300 dpi and
PDFファイル出力 into a folder named 「書き出し」. The folder then holds the
two files and nothing else; the JPEG is a JPEG (identify), the PDF a PDF
(pdfinfo). A picture of the window, the JPEG and the PDF side by side is
kept with the screenshots."""

import os
import re
import subprocess
import sys
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
EDIT = "編集(E)"
PASTE = "貼り付け(P)\tCtrl+V"
TEXT = "見本太字"


def set_text(widget, text):
    """Puts text into an edit through its accessible interface: no keyboard
    layout has to know the characters."""
    widget.queryEditableText().setTextContents(text)


def file_name_edit(dialog):
    def probe():
        for a in ui.walk(dialog):
            try:
                if a.getRole() == pyatspi.ROLE_TEXT and a.getState().contains(pyatspi.STATE_EDITABLE) \
                        and a.getState().contains(pyatspi.STATE_SHOWING):
                    return a
            except Exception:
                continue
        return None
    return ui.wait_for("the file name edit", probe)


def answer_file_dialog(app, title, path, type_index=None, dpi_300=False):
    dialog = app.window(title)
    time.sleep(0.5)
    if type_index is not None:
        combo = ui.wait_for("the type list", lambda: next(
            (a for a in ui.walk(dialog) if a.getRole() == pyatspi.ROLE_COMBO_BOX
             and "JPEG" in "".join(c.name for c in ui.walk(a))), None))
        ui.click(*ui.centre(combo))
        time.sleep(0.5)
        for _ in range(type_index):
            ui.key("Down")
        ui.key("Return")
        time.sleep(0.3)
    if dpi_300:
        radio = app.widget("解像度大( 印刷加工用 ) ( 300 dpi )", role=pyatspi.ROLE_RADIO_BUTTON, under=dialog)
        ui.click(*ui.centre(radio))
    edit = file_name_edit(dialog)
    set_text(edit, path)
    ui.click(*ui.centre(edit))
    ui.key("End")
    ui.key("Return")
    app.no_window(title)


def paste_bold_vertical_text(app):
    # The clipboard holds plain text; the paste makes a text of it, chosen.
    clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=subprocess.PIPE)
    clip.communicate(TEXT.encode("utf-8"))
    app.choose(EDIT, PASTE)
    bold = app.widget("太字")
    ui.click(*ui.centre(bold))
    vertical = app.widget("縦書", role=pyatspi.ROLE_RADIO_BUTTON)
    ui.click(*ui.centre(vertical))
    ui.wait_for("vertical writing", lambda: ui.is_checked(vertical))


def handles_box(shots):
    """The box of the chosen object's green handles on the screen."""
    shot = shots.take("handles")
    box = subprocess.run(["convert", shot, "-fill", "black", "+opaque", "#00FF00", "-format", "%@", "info:"],
                         capture_output=True, text=True, check=True).stdout
    m = re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", box)
    ui.check(m is not None, "no handles: %r" % box)
    return [int(v) for v in m.groups()]


def make_frame_tall(shots):
    """Drags the text frame's bottom handle down, so that the column fits."""
    w, h, x, y = handles_box(shots)
    ui.drag(x + w // 2, y + h - 3, x + w // 2, y + h - 3 + 5 * h)
    time.sleep(0.5)


def run(args):
    missing = ui.missing_programs(["xclip", "identify", "convert", "pdfinfo", "pdftoppm"])
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(77)
    shots = ui.Shots(args.shots)
    try:
        started = ui.Brinkelt(args.brinkelt, root=os.environ.get("FIRST_FLYER_ROOT"))
    except ui.Failure:
        shots.take("not-started")
        raise
    with started as app:
        root = app.root
        try:
            steps(app, shots, root)
        except ui.Failure:
            shots.take("failed")
            raise


def steps(app, shots, root):
    docs = os.path.join(root, "書類")
    out = os.path.join(root, "書き出し")
    os.makedirs(docs)
    os.makedirs(out)
    paste_bold_vertical_text(app)
    make_frame_tall(shots)
    shots.take("pasted")

    app.click_entry(FILE, "名前を付けて保存(A)...")
    answer_file_dialog(app, "名前を付けて保存", os.path.join(docs, "見本"))
    ui.wait_for("the title to name the file", lambda: "見本" in app.title(), timeout=30)

    app.click_entry(FILE, "イメージ保存(H)...\tCtrl+I")
    answer_file_dialog(app, "イメージ保存", os.path.join(out, "見本"), type_index=1, dpi_300=True)
    jpg = os.path.join(out, "見本.JPG")
    ui.wait_for("the JPEG", lambda: os.path.exists(jpg), timeout=120)

    app.click_entry(FILE, "PDFファイル出力(B)...")
    answer_file_dialog(app, "PDFファイル出力", os.path.join(out, "見本"))
    pdf = os.path.join(out, "見本.PDF")
    ui.wait_for("the PDF", lambda: os.path.exists(pdf), timeout=120)
    time.sleep(2)
    flyer = shots.take("flyer")

    kind = subprocess.run(["identify", "-format", "%m %w %x", jpg], capture_output=True, text=True).stdout
    print("identify:", kind, flush=True)
    ui.check(kind.startswith("JPEG 2480"), "the image reads %r" % kind)
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    ui.check(re.search(r"^Pages:\s+1$", info, re.M) is not None, "pdfinfo: %r" % info)
    left = sorted(os.listdir(out))
    ui.check(left == ["見本.JPG", "見本.PDF"], "the folder holds %r" % left)

    # The window, the JPEG and the PDF's page side by side, for review.
    page = os.path.join(root, "pdf-page")
    subprocess.run(["pdftoppm", "-r", "60", "-singlefile", "-png", pdf, page], check=True)
    subprocess.run(["convert", flyer, "-resize", "x700",
                    "(", jpg, "-resize", "x700", ")",
                    "(", page + ".png", "-resize", "x700", ")",
                    "-bordercolor", "gray", "-border", "4", "+append",
                    os.path.join(shots.folder, "side-by-side.png")], check=True)

    app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
    app.end()


if __name__ == "__main__":
    ui.main(run)
