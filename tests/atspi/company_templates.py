"""A new agent's first flyer: a fresh start with the program's own starter
set answers はい to the company question, registers the company through the
wizard "自社情報の登録", takes the template 新築戸建て from the gallery and
prints it (to a PDF file). The page shows the company's name, telephone and
address in the footer (see the screenshot), and pdftotext finds them in the
printed PDF, with no placeholder left."""

import os
import subprocess
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
QUESTION = "自社情報登録"
WIZARD = "自社情報の登録"
CONFIRM = "自社情報の登録 - 確認"
TEMPLATE = "新築戸建て"
COMPANY = [
    ("会社名：", "ブリンケルト不動産"),
    ("本支店名：", "港南台店"),
    ("電話番号：", "045-832-1234"),
    ("FAX番号：", "045-832-1235"),
    ("郵便番号：", "234-0054"),
    ("所在地：", "横浜市港南区港南台3-1-1"),
]
SHOWN = ["ブリンケルト不動産", "港南台店", "045-832-1234", "〒234-0054", "横浜市港南区港南台3-1-1"]


def press(widget):
    ui.click(*ui.centre(widget))


def button(window, name):
    return ui.wait_for("the button %r" % name, lambda: ui.find(window, name=name, showing=True), timeout=30)


def register(app, shots):
    app.window(QUESTION, timeout=90)
    ui.key("Return")  # はい is the question's default button
    wizard = app.window(WIZARD, timeout=90)
    ui.wait_for("page 1 to show", lambda: ui.find(wizard, name="会社名：", role=pyatspi.ROLE_TEXT, showing=True))
    for field, value in COMPANY:
        edit = app.widget(field, role=pyatspi.ROLE_TEXT, under=wizard)
        edit.queryEditableText().setTextContents(value)
    time.sleep(0.5)
    shots.take("wizard-page1")
    press(button(wizard, "次へ　＞"))
    ui.wait_for("page 2 to show",
                lambda: ui.find(wizard, name="免許/許可番号：", role=pyatspi.ROLE_TEXT, showing=True))
    press(button(wizard, "次へ　＞"))
    confirm = app.window(CONFIRM, timeout=60)
    time.sleep(1.0)
    shots.take("wizard-confirm")
    press(button(confirm, "登録"))
    app.no_window(WIZARD, timeout=60)


def open_template(app):
    screen = ui.wait_for("the start screen", app.start_screen, timeout=90)
    tile = ui.wait_for("the tile %r" % TEMPLATE, lambda: ui.find(screen, name=TEMPLATE, showing=True), timeout=60)
    press(tile)
    ui.wait_for("決定 enabled", lambda: ui.is_enabled(ui.find(screen, name="決定", showing=True)))
    press(ui.find(screen, name="決定", showing=True))
    app.frame = ui.wait_for("the main window", app._find_frame, timeout=90)
    app.menubar = ui.wait_for("the menu bar", lambda: ui.find(app.frame, role=pyatspi.ROLE_MENU_BAR))


def body(args):
    missing = ui.missing_programs(["Xvfb", "xdotool", "import", "pdftotext"])
    if missing:
        print("skipped: missing %s" % missing)
        raise SystemExit(77)
    starter = os.path.join(os.path.dirname(os.path.abspath(args.brinkelt)), "commondata")
    ui.check(os.path.isdir(starter), "no starter set at %s" % starter)
    shots = ui.Shots(args.shots)
    work = os.environ.get("ATSPI_WORK") or "/tmp"
    printed = os.path.join(work, "company_templates-printed.pdf")
    if os.path.exists(printed):
        os.remove(printed)
    env = {"BRINKELT_STARTER_SET": starter, "BRINKELT_PRINT_TO_FILE": printed}
    with ui.Brinkelt(args.brinkelt, past_start=False, env=env) as app:
        register(app, shots)
        open_template(app)
        time.sleep(3.0)
        shots.take("template")

        # The print button of the main bar: after the start screen the
        # window need not hold the keyboard, so no Ctrl+P.
        press(app.widget("印刷", role=pyatspi.ROLE_PUSH_BUTTON, under=app.frame))
        ui.wait_for("the printed PDF", lambda: os.path.exists(printed) and os.path.getsize(printed) > 0
                    and subprocess.run(["pdfinfo", printed], capture_output=True).returncode == 0, timeout=120)
        text = subprocess.run(["pdftotext", printed, "-"], capture_output=True, text=True, check=True).stdout
        print("printed text:", text.replace("\n", " | "), flush=True)
        for shown in SHOWN:
            ui.check(shown in text, "the printed PDF lacks %r" % shown)
        ui.check("%%" not in text, "a placeholder in the printed PDF")

        app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
        # Leaving may ask whether to save the new document: いいえ.
        def gone_or_asked():
            if app.process.poll() is not None:
                return "gone"
            try:
                for w in ui.children(app.app):
                    for name in ("いいえ(N)", "いいえ"):
                        no = ui.find(w, name=name, showing=True)
                        if no is not None:
                            return no
            except Exception:
                pass
            return None
        answer = ui.wait_for("the end or its question", gone_or_asked, timeout=60)
        if answer != "gone":
            press(answer)
        code = app.end()
        ui.check(code == 0, "brinkelt ended with %r" % code)


if __name__ == "__main__":
    ui.main(body)
