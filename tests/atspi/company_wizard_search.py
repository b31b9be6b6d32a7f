"""A fresh start answered with はい opens the company wizard "自社情報の登録"
on page 1 with its fields; the page offers no postal-code and station search:
"郵便番号から住所と駅名を検索する" is not shown (see the screenshot)."""

import pyatspi

import brinkelt_atspi as ui

QUESTION = "自社情報登録"
WIZARD = "自社情報の登録"
SEARCH = "郵便番号から住所と駅名を検索する"


def run(args):
    shots = ui.Shots(args.shots)
    with ui.Brinkelt(args.brinkelt, past_start=False) as app:
        app.window(QUESTION, timeout=90)
        # はい is the question's default button.
        ui.key("Return")
        wizard = app.window(WIZARD, timeout=90)
        for field in ("会社名：", "郵便番号：", "所在地：", "最寄駅（路線名）：", "最寄駅（駅名）："):
            app.widget(field, role=pyatspi.ROLE_TEXT, under=wizard)
        ui.wait_for("page 1 to show", lambda: ui.find(wizard, name="会社名：", role=pyatspi.ROLE_TEXT, showing=True))
        shots.take("wizard-page1")
        shown = ui.find(wizard, name=SEARCH, showing=True)
        ui.check(shown is None, "page 1 shows %r" % SEARCH)
        button = ui.find(wizard, name=SEARCH)
        ui.check(button is None or not ui.is_enabled(button), "%r is enabled" % SEARCH)
        print("page 1 holds no search button to press", flush=True)


if __name__ == "__main__":
    ui.main(run)
