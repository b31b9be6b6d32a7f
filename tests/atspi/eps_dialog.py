"""The EPS output dialog as a user meets it: ファイル > EPSファイル出力 shows
"EPSファイル出力" with the page's preview; unticking the crop marks, choosing
モノクロ and 出力 writes an EPS (the save dialog answered by
BRINKELT_FILEDIALOG_ANSWERS) whose drawing lies on the page, with no marks
around it, and whose picture holds no colour. With the EPS device switched
off (its "Installed" value 0) the dialog says to re-install and only
キャンセル is enabled."""

import os
import re
import subprocess
import sys
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
EPS = "EPSファイル出力(E)..."
TITLE = "EPSファイル出力"
MISSING = "CORVANEL Velloq 3 が入っていません。\nプログラムを再インストールしてください。"
DEVICE_KEY = "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Devices\\CORVANEL Velloq 3"


def open_dialog(app):
    app.click_entry(FILE, EPS)
    dialog = app.window(TITLE)
    time.sleep(1.0)
    return dialog


def control(app, dialog, name, role):
    return app.widget(name, role=role, under=dialog)


def ppm_pixels(path):
    """The pixels of a binary PPM (P6, 8 bits) as bytes, with its size."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    ui.check(fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit PPM: %r" % fields)
    width, height = int(fields[1]), int(fields[2])
    return data[pos + 1:pos + 1 + width * height * 3], width, height


def switch_device_off(root):
    """Sets the device's Installed value to 0 in the user's registry file."""
    folder = os.path.join(root, "config", "brinkelt")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "HKEY_CURRENT_USER.reg")
    lines = []
    if os.path.exists(path):
        with open(path, "rb") as f:
            lines = f.read().decode("cp932").splitlines()
    if not lines:
        lines = ["REGEDIT4", ""]
    section = "[%s]" % DEVICE_KEY
    value = '"Installed"=dword:00000000'
    found = [i for i, line in enumerate(lines) if line.strip().lower() == section.lower()]
    if found:
        i = found[0] + 1
        while i < len(lines) and lines[i].strip() and not lines[i].startswith("["):
            if lines[i].lower().startswith('"installed"='):
                del lines[i]
                continue
            i += 1
        lines.insert(found[0] + 1, value)
    else:
        lines += ["", section, value, ""]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def run(args):
    missing = ui.missing_programs(["gs", "ps2pdf", "pdftoppm", "import"])
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(77)
    shots = ui.Shots(args.shots)
    work = os.path.join(os.environ.get("ATSPI_WORK", os.environ.get("TMPDIR", "/tmp")), "eps-dialog")
    os.makedirs(work, exist_ok=True)
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    doc = os.path.join(work, "colours.kzb")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    subprocess.run([args.kzbtool, "generate", "--objects", "40", "--pages", "1", "--seed", "11", "-o", doc],
                   env=env, check=True, capture_output=True)
    target = os.path.join(work, "mono")
    os.environ["BRINKELT_FILEDIALOG_ANSWERS"] = target

    app = ui.Brinkelt(args.brinkelt, [doc])
    root = app.root
    with app:
        try:
            write_monochrome(app, shots, target + ".EPS", work)
            app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
            app.end()
        except ui.Failure:
            shots.take("failed")
            raise

    switch_device_off(root)
    with ui.Brinkelt(args.brinkelt, [doc], root=root) as app:
        try:
            without_device(app, shots)
            app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
            app.end()
        except ui.Failure:
            shots.take("failed-without-device")
            raise


def write_monochrome(app, shots, eps, work):
    dialog = open_dialog(app)
    shots.take("eps-dialog")
    marks = control(app, dialog, "トンボを付ける", pyatspi.ROLE_CHECK_BOX)
    mono = control(app, dialog, "モノクロ", pyatspi.ROLE_RADIO_BUTTON)
    colour = control(app, dialog, "カラー", pyatspi.ROLE_RADIO_BUTTON)
    out = control(app, dialog, "出力", pyatspi.ROLE_PUSH_BUTTON)
    ui.check(ui.is_checked(marks), "the crop marks start unticked")
    ui.check(ui.is_checked(colour), "colour is not the first choice")
    header = control(app, dialog, "説明", None)
    ui.check(header.description.startswith("データとして出力する場合は"), "the band says %r" % header.description)
    ui.click(*ui.centre(marks))
    ui.wait_for("the marks unticked", lambda: not ui.is_checked(marks))
    ui.click(*ui.centre(mono))
    ui.wait_for("monochrome chosen", lambda: ui.is_checked(mono))
    shots.take("eps-dialog-monochrome")
    ui.click(*ui.centre(out))
    app.no_window(TITLE)
    ui.wait_for("the EPS", lambda: os.path.exists(eps), timeout=120)
    time.sleep(1)

    # Its own box is the page: A4 portrait, no room for marks around it.
    with open(eps, "rb") as f:
        head = f.read(4096).decode("latin-1")
    own = re.search(r"%%BoundingBox: (\d+) (\d+) (\d+) (\d+)", head)
    ui.check(own is not None, "no bounding box in the EPS")
    box = [int(v) for v in own.groups()]
    print("the EPS's box:", box, flush=True)
    ui.check(box[0] == 0 and box[1] == 0 and abs(box[2] - 595) <= 1 and abs(box[3] - 842) <= 1,
             "the EPS's box is %r, not the A4 page" % box)
    # What is drawn lies on the page: no mark outside it.
    drawn = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", eps],
                           capture_output=True, text=True).stderr
    m = re.search(r"%%HiResBoundingBox: ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)", drawn)
    ui.check(m is not None, "gs bbox said %r" % drawn)
    ink = [float(v) for v in m.groups()]
    print("ink box:", ink, flush=True)
    ui.check(ink[0] >= -0.5 and ink[1] >= -0.5 and ink[2] <= 595.5 and ink[3] <= 842.5,
             "ink outside the page: %r" % ink)

    pdf = os.path.join(work, "mono.pdf")
    subprocess.run(["ps2pdf", "-dEPSCrop", eps, pdf], check=True)
    picture = os.path.join(work, "mono-page")
    subprocess.run(["pdftoppm", "-r", "40", "-singlefile", pdf, picture], check=True)
    pixels, width, height = ppm_pixels(picture + ".ppm")
    coloured = dark = 0
    for i in range(0, len(pixels), 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if max(r, g, b) - min(r, g, b) > 10:
            coloured += 1
        if max(r, g, b) < 200:
            dark += 1
    print("page %dx%d: %d coloured, %d dark pixels" % (width, height, coloured, dark), flush=True)
    ui.check(coloured == 0, "%d coloured pixels in the monochrome EPS" % coloured)
    ui.check(dark > 100, "the EPS shows nothing")
    subprocess.run(["pdftoppm", "-r", "40", "-singlefile", "-png", pdf,
                    os.path.join(shots.folder, "eps-page")], check=True)


def without_device(app, shots):
    dialog = open_dialog(app)
    shots.take("eps-dialog-without-device")
    header = control(app, dialog, "説明", None)
    ui.check(header.description == MISSING, "the band says %r" % header.description)
    for name, role in (("トンボを付ける", pyatspi.ROLE_CHECK_BOX), ("カラー", pyatspi.ROLE_RADIO_BUTTON),
                       ("モノクロ", pyatspi.ROLE_RADIO_BUTTON), ("出力", pyatspi.ROLE_PUSH_BUTTON)):
        ui.check(not ui.is_enabled(control(app, dialog, name, role)), "%s is enabled" % name)
    cancel = control(app, dialog, "キャンセル", pyatspi.ROLE_PUSH_BUTTON)
    ui.check(ui.is_enabled(cancel), "キャンセル is greyed")
    ui.click(*ui.centre(cancel))
    app.no_window(TITLE)


if __name__ == "__main__":
    ui.main(run)
