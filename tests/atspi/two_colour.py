"""The two-colour and single-colour output mode as a user meets it, on a
two-page document: ファイル > 2色・単色出力, the palette's 2色・単色刷 and
Ctrl+L each enter it (title, the bar's buttons, the colour and page bars, the
menu bar hidden until Alt is held); the page bar's next page changes the
preview; 印刷 with "色1　版下" prints page 2 (to a PDF file) as a black
master; イメージ保存, EPSファイル出力 and PDFファイル出力 write their files;
Ctrl+N and the bar's 画面に戻る leave the mode."""

import os
import re
import subprocess
import sys
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
ENTRY = "2色・単色出力(L)...\tCtrl+L"
POPUP = "2色刷り"
MODE_TITLE = "2色・単色出力 - ブリンケルトデザイナー3"
CHOICE = "2色刷り出力選択"
BAR_BUTTONS = ["画面に戻る", "印刷", "イメージ保存", "EPSファイル出力", "PDFファイル出力", "画像が荒れる場合は"]


def ppm_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return data[pos + 1:pos + 1 + width * height * 3], width, height


def crop_pixels(x, y, w, h, path):
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "ppm:" + path], check=True)
    return ppm_pixels(path)[0]


def in_mode(app):
    return app.frame.name == MODE_TITLE


def enter(app, shots, how):
    if how == "menu":
        app.click_entry(FILE, ENTRY)
    elif how == "palette":
        palette = app.widget("ナビパレット")
        button = ui.wait_for("the palette's button", lambda: ui.find(palette, name="2色・単色刷", showing=True))
        ui.click(*ui.centre(button))
    else:
        ui.key(how)
    ui.wait_for("the two-colour mode by %s" % how, lambda: in_mode(app), timeout=60)
    ui.wait_for("the mode's bar", lambda: ui.find(app.frame, name="画面に戻る", showing=True), timeout=30)
    for name in BAR_BUTTONS:
        ui.check(ui.find(app.frame, name=name, showing=True) is not None, "no bar button %r" % name)
    ui.wait_for("the colour bar", lambda: ui.find(app.frame, name="2色刷り", role=pyatspi.ROLE_RADIO_BUTTON,
                                                 showing=True), timeout=30)
    ui.wait_for("the page bar", lambda: ui.find(app.frame, name="次ページ　>", showing=True), timeout=30)
    bar = ui.find(app.frame, role=pyatspi.ROLE_MENU_BAR)
    ui.check(not bar.getState().contains(pyatspi.STATE_SHOWING), "the menu bar shows in the mode")
    time.sleep(1.5)
    shots.take("mode-by-%s" % how)


def leave(app, shots, keys):
    ui.key(keys)
    ui.wait_for("the editing view after %s" % keys, lambda: not in_mode(app), timeout=60)
    time.sleep(1)
    bar = ui.find(app.frame, role=pyatspi.ROLE_MENU_BAR)
    ui.wait_for("the menu bar back", lambda: bar.getState().contains(pyatspi.STATE_SHOWING))


def choose_red_plate(app):
    dialog = app.window(CHOICE)
    time.sleep(0.5)
    radio = app.widget("色1　版下", role=pyatspi.ROLE_RADIO_BUTTON, under=dialog)
    x, y, w, h = ui.extents(radio)
    ui.click(x + 8, y + h // 2)
    ui.wait_for("色1　版下 chosen", lambda: ui.is_checked(radio))
    ok = app.widget("OK", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)
    ui.click(*ui.centre(ok))
    app.no_window(CHOICE)


def bar_button(app, name):
    button = ui.find(app.frame, name=name, showing=True)
    ui.check(button is not None, "no bar button %r" % name)
    ui.click(*ui.centre(button))


def grey_and_dark(pixels):
    coloured = dark = 0
    for i in range(0, len(pixels), 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if max(r, g, b) - min(r, g, b) > 24:
            coloured += 1
        if max(r, g, b) < 200:
            dark += 1
    return coloured, dark


def run(args):
    missing = ui.missing_programs(["gs", "pdftoppm", "pdfinfo", "identify", "import"])
    if missing or not args.kzbtool:
        print("skipped: %s not installed" % ", ".join(missing or ["kzbtool"]))
        sys.exit(77)
    shots = ui.Shots(args.shots)
    work = os.path.join(os.environ.get("ATSPI_WORK", os.environ.get("TMPDIR", "/tmp")), "two-colour")
    os.makedirs(work, exist_ok=True)
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    doc = os.path.join(work, "two-pages.kzb")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    subprocess.run([args.kzbtool, "generate", "--objects", "30", "--pages", "2", "--seed", "7", "-o", doc],
                   env=env, check=True, capture_output=True)
    printed = os.path.join(work, "printed.pdf")
    os.environ["BRINKELT_PRINT_TO_FILE"] = printed
    os.environ["BRINKELT_FILEDIALOG_ANSWERS"] = "\n".join([os.path.join(work, "plate"), os.path.join(work, "plate")])

    with ui.Brinkelt(args.brinkelt, [doc]) as app:
        try:
            editing = app.title()
            ui.check(app.entry_enabled(FILE, ENTRY), "2色・単色出力 is greyed")
            enter(app, shots, "menu")
            leave(app, shots, "ctrl+l")
            ui.check(app.title() == editing, "the title after leaving is %r" % app.title())
            enter(app, shots, "palette")
            # Alt held shows the menu bar with the mode's popup.
            ui.xdotool("keydown", "alt")
            time.sleep(0.8)
            popup = ui.find(app.menubar, name=POPUP)
            shown = app.menubar.getState().contains(pyatspi.STATE_SHOWING)
            shots.take("alt-held")
            ui.xdotool("keyup", "alt")
            ui.check(popup is not None and shown, "Alt does not show %s" % POPUP)
            time.sleep(0.5)
            leave(app, shots, "ctrl+n")
            enter(app, shots, "ctrl+l")

            # The preview follows the page bar.
            view = ui.find(app.frame, name="2色・単色出力", showing=True)
            ui.check(view is not None, "no preview")
            x, y, w, h = ui.extents(view)
            before = crop_pixels(x, y, w, h, os.path.join(work, "before.ppm"))
            bar_button(app, "次ページ　>")
            # The next page is separated before it shows: on a loaded
            # machine under the sanitizers that takes seconds.
            end = time.time() + 30
            while True:
                time.sleep(1.0)
                after = crop_pixels(x, y, w, h, os.path.join(work, "after.ppm"))
                changed = sum(1 for i in range(0, min(len(before), len(after)), 3)
                              if before[i:i + 3] != after[i:i + 3])
                if changed > 1000 or time.time() > end:
                    break
            print("preview pixels changed by the next page: %d" % changed, flush=True)
            ui.check(changed > 1000, "the next page did not change the preview")
            shots.take("page-2")

            # 印刷 with the red plate: page 2 as a black master.
            bar_button(app, "印刷")
            choose_red_plate(app)
            # Whole once pdfinfo reads its page count: on a busy machine the
            # file is there well before its last bytes are.
            def printed_info():
                if not os.path.exists(printed):
                    return ""
                return subprocess.run(["pdfinfo", printed], capture_output=True, text=True).stdout

            ui.wait_for("the printed PDF", lambda: re.search(r"Pages:\s+(\d+)", printed_info()), timeout=120)
            info = printed_info()
            print(info, flush=True)
            pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
            subprocess.run(["pdftoppm", "-r", "30", "-f", "2", "-l", "2", "-singlefile", printed,
                            os.path.join(work, "printed-2")], check=True)
            coloured, dark = grey_and_dark(ppm_pixels(os.path.join(work, "printed-2.ppm"))[0])
            print("printed page 2 of %d: %d coloured, %d dark pixels" % (pages, coloured, dark), flush=True)
            ui.check(coloured < 50 and dark > 50, "page 2 is not a black master")
            subprocess.run(["pdftoppm", "-r", "30", "-f", "2", "-l", "2", "-singlefile", "-png", printed,
                            os.path.join(shots.folder, "printed-page-2")], check=True)

            # The EPS and PDF entries write their files (answered by script).
            bar_button(app, "EPSファイル出力")
            choose_red_plate(app)
            eps_dialog = app.window("EPSファイル出力")
            time.sleep(1)
            shots.take("eps-dialog")
            out = app.widget("出力", role=pyatspi.ROLE_PUSH_BUTTON, under=eps_dialog)
            ui.click(*ui.centre(out))
            eps = os.path.join(work, "plate.EPS")
            ui.wait_for("the EPS", lambda: os.path.exists(eps), timeout=120)
            time.sleep(1)
            box = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", eps],
                                 capture_output=True, text=True).stderr
            ui.check("%%HiResBoundingBox" in box, "gs bbox said %r" % box)
            bar_button(app, "PDFファイル出力")
            choose_red_plate(app)
            pdf = os.path.join(work, "plate.PDF")
            ui.wait_for("the PDF", lambda: os.path.exists(pdf), timeout=120)
            time.sleep(1)
            info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
            ui.check(re.search(r"Pages:\s+1\b", info) is not None, "the PDF: %r" % info)

            # The image entry: its dialog typed into.
            bar_button(app, "イメージ保存")
            choose_red_plate(app)
            dialog = app.window("イメージ保存")
            time.sleep(1)
            shots.take("image-dialog")
            image = os.path.join(work, "plate.BMP")
            ui.key("ctrl+a")
            ui.type_text(image)
            ui.key("Return")
            ui.wait_for("the image", lambda: os.path.exists(image), timeout=120)
            time.sleep(1)
            size = subprocess.run(["identify", "-units", "PixelsPerInch", "-format", "%w %h %x", image],
                                  capture_output=True, text=True).stdout
            print("image:", size, flush=True)
            # Page 2 is A3 landscape: 420 mm at 96 dpi.
            ui.check(size.split()[0] in ("1587", "1588"), "the image is %r" % size)

            leave(app, shots, "ctrl+n")
            shots.take("back-to-editing")
            enter(app, shots, "ctrl+l")
            # The bar's first button leaves too (closing the window, which
            # does the same, needs a window manager this X server lacks).
            bar_button(app, "画面に戻る")
            ui.wait_for("the editing view after 画面に戻る", lambda: not in_mode(app), timeout=60)
            shots.take("back-by-button")
            app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
            app.end()
        except ui.Failure:
            shots.take("failed")
            raise


if __name__ == "__main__":
    ui.main(run)
