"""The reading-rule wizard as a person meets it, on a fresh data root.

挿入 > 物件一覧から物件概要を作成 with the sample list opens the import
dialog; "新規（&N）" walks the four pages: an item added, column C tied to
its first slot with the unit 万円, a replacement pair added, and the rule
saved as 新しいルール1. The import dialog then shows that rule selected with
the tied value and its unit in the preview, and its file passes xmllint.
"編集（&E）" on 参考ルール2（売買マンション） proposes the name of a copy.
Screenshots of the four pages and of "値を置換" are kept."""

import glob
import os
import subprocess
import sys
import time

import pyatspi

import brinkelt_atspi as ui
from first_flyer import answer_file_dialog, set_text
from picture_files import close_box, message_box

FILE = "ファイル(F)"
INSERT = "挿入(I)"
RULES = "読み込みルールを選択"
IMPORT = "物件一覧から物件概要を作成"
ITEMS = "読み込みルールの作成（項目の設定）"
ADD_ITEM = "項目を追加"
GUIDE = "読み込みルールの作成（説明）"
SETTINGS = "ルール・項目の設定"
REPLACE = "値を置換"
SAVE = "読み込みルールの保存"
NOTE = ("物件概要を自動作成しました。物件情報が正しくない場合は「新規」ボタンから"
        "新しいルールを作成してください。")
END_SAVING = "読み込みルールの作成を終了してよろしいですか？"


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def press(app, name, under):
    ui.click(*ui.centre(app.widget(name, role=pyatspi.ROLE_PUSH_BUTTON, under=under)))


def edit(app, name, under):
    return app.widget(name, role=pyatspi.ROLE_TEXT, under=under)


def open_import(app):
    app.click_entry(INSERT, "物件一覧から物件概要を作成(Y)...")
    sample = ui.wait_for("the seeded sample list",
                         lambda: (glob.glob(os.path.join(app.root, "**", "物件一覧サンプル.csv"), recursive=True)
                                  or [None])[0])
    answer_file_dialog(app, "物件一覧を開く", sample)
    rules = app.window(RULES)
    time.sleep(0.5)
    press(app, "OK", rules)
    app.no_window(RULES)
    dialog = app.window(IMPORT)
    close_box(app, message_box(app, NOTE))
    return dialog


def new_rule(app, shots, dialog):
    press(app, "新規（&N）", dialog)
    app.no_window(IMPORT)

    items = app.window(ITEMS)
    press(app, "追加（&A）", items)
    add = app.window(ADD_ITEM)
    name = edit(app, "項目名", add)
    ui.check(text_of(name) == "◆新しい項目／", "the new item reads %r" % text_of(name))
    set_text(name, "◆価格／")
    press(app, "追加", add)
    app.no_window(ADD_ITEM)
    ui.wait_for("the added item", lambda: ui.find(items, name="◆価格／") is not None)
    time.sleep(0.3)
    shots.take("items-page")
    press(app, "次へ（&N）＞", items)

    guide = app.window(GUIDE)
    time.sleep(0.5)
    shots.take("guide-page")
    press(app, "次へ（&N）＞", guide)

    settings = app.window(SETTINGS)
    time.sleep(0.5)
    column = ui.wait_for("column C", lambda: ui.find(settings, name="[C列] 価格"))
    ui.click(*ui.centre(column))
    press(app, "→設定１", settings)
    box = edit(app, "列１", settings)
    ui.wait_for("column C in slot 1", lambda: text_of(box) == "[C列] 価格")
    unit = edit(app, "単位１", settings)
    ui.click(*ui.centre(unit))
    set_text(unit, "万円")
    ui.click(*ui.centre(unit))
    ui.key("End")
    ui.key("Return")
    preview = edit(app, "プレビュー", settings)
    ui.wait_for("the unit in the preview (%r)" % text_of(preview), lambda: "4280万円" in text_of(preview))
    ui.check(app.window(SETTINGS) is not None, "Enter closed the settings")
    press(app, "列内の文字を置換１", settings)
    replace = app.window(REPLACE)
    ui.click(*ui.centre(app.widget("置換1", role=pyatspi.ROLE_CHECK_BOX, under=replace)))
    set_text(edit(app, "置換元1", replace), "0")
    set_text(edit(app, "置換後1", replace), "応相談")
    time.sleep(0.3)
    shots.take("replace-dialog")
    press(app, "OK", replace)
    app.no_window(REPLACE)
    time.sleep(0.3)
    shots.take("settings-page")
    press(app, "保存", settings)

    save = app.window(SAVE)
    name = edit(app, "ルール名", save)
    ui.check(text_of(name) == "新しいルール1", "the save page proposes %r" % text_of(name))
    time.sleep(0.3)
    shots.take("save-page")
    press(app, "OK", save)
    app.no_window(SAVE)

    dialog = app.window(IMPORT)
    preview = app.widget("物件概要", role=pyatspi.ROLE_TEXT, under=dialog)
    ui.wait_for("the saved rule's preview", lambda: "◆価格／4280万円" in text_of(preview))
    time.sleep(0.3)
    shots.take("import-with-new-rule")
    files = glob.glob(os.path.join(app.root, "**", "表示ルール", "新しいルール1.xml"), recursive=True)
    ui.check(len(files) == 1, "the rule file: %r" % files)
    lint = subprocess.run(["xmllint", "--noout", files[0]], capture_output=True)
    ui.check(lint.returncode == 0, "xmllint: %r" % lint.stderr)
    return dialog


def copy_of_reference(app, shots, dialog):
    # The rule box is the dialog's only combo box; its name is its text.
    combo = ui.wait_for("the rule box", lambda: next(
        (a for a in ui.walk(dialog) if a.getRole() == pyatspi.ROLE_COMBO_BOX), None))
    ui.check(combo.name == "新しいルール1", "the rule box reads %r" % combo.name)
    ui.click(*ui.centre(combo))
    time.sleep(0.7)
    ui.key("Home")
    ui.key("Down")
    ui.key("Return")
    time.sleep(0.7)
    press(app, "編集（&E）", dialog)
    press(app, "次へ（&N）＞", app.window(ITEMS))
    press(app, "次へ（&N）＞", app.window(GUIDE))
    press(app, "保存", app.window(SETTINGS))
    save = app.window(SAVE)
    name = edit(app, "ルール名", save)
    ui.check(text_of(name) == "参考ルール2（売買マンション）のコピー1", "the copy is named %r" % text_of(name))
    press(app, "キャンセル", save)
    close_box_yes(app, message_box(app, END_SAVING))
    app.no_window(SAVE)
    return app.window(IMPORT)


def close_box_yes(app, box):
    yes = next((a for a in ui.walk(box) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON
                and a.name.replace("&", "") in ("Yes", "はい", "はい(Y)")), None)
    if yes is not None:
        ui.do_action(yes)
    else:
        # Yes is the question's default button.
        ui.key("Return")


def run(args):
    missing = ui.missing_programs(["xdotool", "xmllint"])
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(77)
    shots = ui.Shots(args.shots)
    # The seeded sample list and reading rules come with the program's set.
    starter = {"BRINKELT_STARTER_SET": os.path.join(os.path.dirname(args.brinkelt), "commondata")}
    with ui.Brinkelt(args.brinkelt, env=starter) as app:
        try:
            dialog = open_import(app)
            dialog = new_rule(app, shots, dialog)
            dialog = copy_of_reference(app, shots, dialog)
            press(app, "閉じる（&C）", dialog)
            app.no_window(IMPORT)
        except ui.Failure:
            shots.take("failed")
            raise
        app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
        code = app.end()
        ui.check(code == 0, "brinkelt ended with %r" % code)


if __name__ == "__main__":
    ui.main(run)
