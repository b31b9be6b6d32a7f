"""The help menu and the picture wizard on a desktop of the script's own:
a stub browser and a stub PDF viewer, named by desktop entries and a
mimeapps.list in the session's XDG data folder, log the arguments they are
started with; a fake scanimage first on the PATH lists one scanner and
scans a picture. Every ヘルプ entry and the tool bar's サポート情報ページ are
enabled; each web entry starts the browser with its address as one argument;
F1 starts the viewer with the shipped manual, which pdfinfo reads;
バージョン情報 shows the version; スキャナやカメラ shows the wizard, whose
picture kzbtool dump then finds in the saved document. Screenshots of the
about box and the wizard are kept."""

import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.parse

import pyatspi

import brinkelt_atspi as ui
from first_flyer import answer_file_dialog

FILE = "ファイル(F)"
INSERT = "挿入(I)"
HELP = "ヘルプ(H)"
WEB_ENTRIES = [
    ("ブリンケルトデザイナー3のページ(P)...", "product.html"),
    ("サポート情報ページ(S)...", "support.html"),
    ("コルバネルのトップページ(M)...", "maker.html"),
]
ALL_ENTRIES = ["ユーザーズマニュアル(U)...\tF1"] + [e for e, _ in WEB_ENTRIES] + ["バージョン情報(A)..."]
ABOUT = "ブリンケルトデザイナー3のバージョン情報"
WIZARD = "スキャナやカメラ"


def write(path, text, mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    if mode is not None:
        os.chmod(path, mode)


def make_desktop(work):
    """Stub programs, their entries and the defaults; returns the logs."""
    data_home = os.environ["XDG_DATA_HOME"]
    bin_dir = os.path.join(work, "bin")
    logs = {"browser": os.path.join(work, "browser.log"), "viewer": os.path.join(work, "viewer.log"),
            "scanner": os.path.join(work, "scanner.log")}
    for stub in ("browser", "viewer"):
        # One line a start: the arguments separated by \037.
        write(os.path.join(bin_dir, "stub-" + stub),
              "#!/bin/sh\nprintf '%%s\\037' \"$@\" >> '%s'\nprintf '\\n' >> '%s'\n" % (logs[stub], logs[stub]),
              0o755)
    apps = os.path.join(data_home, "applications")
    write(os.path.join(apps, "stub-browser.desktop"),
          "[Desktop Entry]\nType=Application\nName=Stub browser\nExec=%s/stub-browser %%u\n" % bin_dir)
    write(os.path.join(apps, "stub-viewer.desktop"),
          "[Desktop Entry]\nType=Application\nName=Stub viewer\nExec=%s/stub-viewer %%f\n" % bin_dir)
    write(os.path.join(apps, "mimeapps.list"),
          "[Default Applications]\ntext/html=stub-browser.desktop\napplication/pdf=stub-viewer.desktop\n")
    # The scanner: one device; a scan writes a picture of 300 x 200 pixels.
    picture = os.path.join(work, "fixture-picture.png")
    subprocess.run(["convert", "-size", "300x200", "gradient:#3060c0-#f0d040", "-fill", "#c03030",
                    "-draw", "circle 150,100 150,40", "-density", "100", "-units", "PixelsPerInch", picture],
                   check=True)
    write(os.path.join(bin_dir, "scanimage"),
          "#!/bin/sh\nprintf '%%s\\037' \"$@\" >> '%s'\nprintf '\\n' >> '%s'\n"
          "case \"$1\" in -L) echo \"device \\`fake:flatbed' is a Fakery flatbed scanner\"; exit 0;; esac\n"
          "cat '%s'\n" % (logs["scanner"], logs["scanner"], picture), 0o755)
    # Only our entries and defaults count; the system's stay out.
    empty = os.path.join(work, "etc-xdg")
    os.makedirs(empty, exist_ok=True)
    os.environ["XDG_CONFIG_DIRS"] = empty
    os.environ["XDG_DATA_DIRS"] = os.path.join(work, "share") + ":/usr/share"
    os.environ["PATH"] = bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")
    return logs


def starts(log):
    if not os.path.exists(log):
        return []
    with open(log, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\037")[:-1] for line in f if line.strip("\n")]


def wait_start(log, count, what):
    return ui.wait_for(what, lambda: starts(log) if len(starts(log)) >= count else None, timeout=30)


def button(app, window, name):
    return app.widget(name, role=pyatspi.ROLE_PUSH_BUTTON, under=window)


def run(args):
    missing = ui.missing_programs(["convert", "pdfinfo"])
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(77)
    if not args.kzbtool:
        print("skipped: no kzbtool")
        sys.exit(77)
    shots = ui.Shots(args.shots)
    work = tempfile.mkdtemp(prefix="help-menu-")
    logs = make_desktop(work)
    program_folder = os.path.dirname(os.path.abspath(args.brinkelt))
    try:
        started = ui.Brinkelt(args.brinkelt)
    except ui.Failure:
        shots.take("not-started")
        raise
    with started as app:
        try:
            steps(app, shots, logs, program_folder, args.kzbtool)
        except ui.Failure:
            shots.take("failed")
            raise


def steps(app, shots, logs, program_folder, kzbtool):
    app.open_popup(HELP)
    for entry in ALL_ENTRIES:
        ui.check(ui.is_enabled(app.entry(HELP, entry)), "%r is greyed" % entry)
    app.close_popup(HELP)
    bar = app.widget("メインツールバー", role=pyatspi.ROLE_TOOL_BAR)
    support = ui.wait_for("the support button", lambda: ui.find(bar, name="サポート情報ページ"))
    ui.wait_for("the support button enabled", lambda: ui.is_enabled(support))
    shots.take("help-menu-ready")

    # The web pages: each address, and only it, reaches the browser.
    for n, (entry, page) in enumerate(WEB_ENTRIES, start=1):
        app.choose(HELP, entry)
        got = wait_start(logs["browser"], n, "the browser for %r" % entry)[-1]
        want = "file://" + urllib.parse.quote(os.path.join(program_folder, "help", page))
        print("browser:", got, flush=True)
        ui.check(got == [want], "%r started the browser with %r, not %r" % (entry, got, [want]))
    ui.do_action(support)
    got = wait_start(logs["browser"], len(WEB_ENTRIES) + 1, "the browser for the support button")[-1]
    ui.check(got == ["file://" + urllib.parse.quote(os.path.join(program_folder, "help", "support.html"))],
             "the support button started the browser with %r" % (got,))

    # F1: the viewer with the shipped manual.
    ui.click(*ui.centre(app.widget("ページ")))
    ui.key("F1")
    got = wait_start(logs["viewer"], 1, "the PDF viewer for F1")[-1]
    manual = os.path.join(program_folder, "help", "Brinkelt.pdf")
    print("viewer:", got, flush=True)
    ui.check(got == [manual], "F1 started the viewer with %r" % (got,))
    info = subprocess.run(["pdfinfo", manual], capture_output=True, text=True).stdout
    ui.check(re.search(r"^Pages:\s+[1-9]", info, re.M) is not None, "pdfinfo reads %r" % info)

    # The about box.
    app.click_entry(HELP, "バージョン情報(A)...")
    about = app.window(ABOUT)
    label = ui.wait_for("the version", lambda: next(
        (a for a in ui.walk(about) if a.getRole() == pyatspi.ROLE_LABEL and a.name.startswith("バージョン ")), None))
    version = label.name[len("バージョン "):]
    print("version:", version, flush=True)
    ui.check(re.fullmatch(r"\d+\.\d\d\.\d\d\d", version) is not None, "the about box shows %r" % version)
    shots.take("about-box")
    ui.click(*ui.centre(button(app, about, "OK")))
    app.no_window(ABOUT)

    # The picture wizard: the scanner, a preview, the scan onto the page.
    app.click_entry(INSERT, "スキャナやカメラ(S)...")
    wizard = app.window(WIZARD)
    ui.wait_for("the scanner listed",
                lambda: ui.find(wizard, name="Fakery flatbed scanner (fake:flatbed)"))
    shots.take("wizard-scanners")
    ui.click(*ui.centre(button(app, wizard, "次へ >")))
    preview = button(app, wizard, "プレビュー")
    ui.wait_for("the preview button showing", lambda: preview.getState().contains(pyatspi.STATE_SHOWING))
    ui.click(*ui.centre(preview))
    wait_start(logs["scanner"], 2, "the preview scan")
    time.sleep(1.0)
    shots.take("wizard-preview")
    ui.click(*ui.centre(button(app, wizard, "完了")))
    app.no_window(WIZARD)
    scans = starts(logs["scanner"])
    print("scanner:", scans, flush=True)
    ui.check(scans[-1] == ["--device-name=fake:flatbed", "--format=png", "--resolution=300"],
             "the scan ran with %r" % (scans[-1],))
    time.sleep(1.0)
    shots.take("scanned-onto-page")

    docs = os.path.join(app.root, "書類")
    os.makedirs(docs)
    app.click_entry(FILE, "名前を付けて保存(A)...")
    answer_file_dialog(app, "名前を付けて保存", os.path.join(docs, "scan"))
    saved = ui.wait_for("the saved document", lambda: glob.glob(os.path.join(docs, "scan*")), timeout=60)
    time.sleep(1.0)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    dump = json.loads(subprocess.run([kzbtool, "dump", saved[0]], env=env, capture_output=True,
                                     check=True).stdout)
    pictures = [(p.get("width"), p.get("height")) for p in dump["pictures"]]
    print("pictures:", pictures, flush=True)
    ui.check((300, 200) in pictures, "the saved document holds the pictures %r" % pictures)
    left = [f for folder in (os.environ.get("TMPDIR", "/tmp"), app.root)
            for f in glob.glob(os.path.join(folder, "**", "scan*.png"), recursive=True)]
    ui.check(not left, "scan files left behind: %r" % left)

    app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
    code = app.end()
    ui.check(code == 0, "brinkelt ended with %r" % code)


if __name__ == "__main__":
    ui.main(run)
