"""ファイル > 開く over a changed flyer, and Qt's own windows in Japanese.

Under LANG=ja_JP.UTF-8: the open dialog comes up over the document (no
start screen); its path box refuses typing; Enter on a folder tile shows
that folder's tiles; キャンセル leaves the same document, title and undo
steps. The picture file dialog's columns, types and dates read in Japanese.
Neither the start nor the dialogs print a Qt warning. 印刷可能範囲 frames the
PDF printer's area on a machine without printers."""

import os
import re
import shutil
import time

import pyatspi

import brinkelt_atspi as ui
from main_frame import FILE, EDIT, UNDO, INSERT, draw_rectangle, save_as

REDO = "やり直す(O)\tCtrl+Y"
OPEN = "開く(O)...\tCtrl+O"
PICTURE = "各種画像ファイル(I)..."
QUIT = "ブリンケルトデザイナー3の終了(X)"
VIEW = "表示(V)"
PRINTABLE = "印刷可能範囲(P)"
# How Qt's messages begin: a class and its function, or a logging category.
QT_MESSAGE = re.compile(r"^(Q[A-Za-z]+::|qt\.|This plugin|Detected locale)")
JAPANESE_DATE = re.compile(r"^\d{4}/\d{2}/\d{2} \d{1,2}:\d{2}$")


def qt_messages(app):
    return [line for line in app.output().splitlines() if QT_MESSAGE.match(line)]


def check_quiet(app, when):
    found = qt_messages(app)
    ui.check(not found, "Qt printed %s: %r" % (when, found))


def text_of(acc):
    return acc.queryText().getText(0, -1)


def cells(table):
    """The names of the table's cells, row by row, and its column headers."""
    headers, rows = [], []
    for a in ui.children(table):
        try:
            role = a.getRole()
        except Exception:
            continue
        if role in (pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_TABLE_COLUMN_HEADER):
            headers.append(a.name)
        elif role in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM):
            rows.append(a.name)
    return headers, rows


def open_dialog_steps(app, shots, folder):
    title = app.title()
    ui.check(app.entry_enabled(EDIT, UNDO), "nothing to undo on the changed flyer")
    ui.check(not app.entry_enabled(EDIT, REDO), "something to redo on the changed flyer")

    app.click_entry(FILE, OPEN)
    dialog = app.window("ファイルを開く")
    time.sleep(0.5)
    # Over the document: the editor stays, no start screen.
    ui.check(app.start_screen() is None, "the start screen shows under the open dialog")
    ui.check(app.frame.getState().contains(pyatspi.STATE_SHOWING), "the editor left for the open dialog")
    shots.take("open-over-the-flyer")

    # The path box shows the chosen path and takes no keys.
    box = app.widget("ファイルのパス", under=dialog)
    ui.wait_for("the path box to show the first tile's path", lambda: text_of(box), timeout=30)
    shown = text_of(box)
    ui.check(not box.getState().contains(pyatspi.STATE_EDITABLE), "the path box reads editable")
    try:
        box.queryEditableText().setTextContents("/tmp/typed")
    except NotImplementedError:
        pass
    ui.check(text_of(box) == shown, "the accessibility tree wrote %r into the path box" % text_of(box))
    ui.click(*ui.centre(box))
    ui.type_text("/tmp")
    ui.key("BackSpace")
    time.sleep(0.3)
    ui.check(text_of(box) == shown, "typing into the path box made it %r" % text_of(box))
    ui.check(app.window("ファイルを開く"), "typing into the path box closed the dialog")

    # The first tile is the folder "archive"; Enter shows its tiles.
    ui.check(text_of(app.widget("ファイル名 1", under=dialog)) == "archive",
             "the first tile names %r" % text_of(app.widget("ファイル名 1", under=dialog)))
    ui.click(*ui.centre(app.widget("ファイル 1", under=dialog)))
    ui.key("Return")
    ui.wait_for("the folder's tiles", lambda: text_of(app.widget("ファイル名 1", under=dialog)) == "old.kzb",
                timeout=30)
    ui.check(app.window("ファイルを開く"), "Enter on a folder tile closed the dialog")
    ui.check(text_of(app.widget("ファイル名 2", under=dialog)) == "", "the folder shows a second tile")
    shots.take("folder-entered")

    ui.click(*ui.centre(app.widget("キャンセル", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    app.no_window(dialog.name)
    time.sleep(0.5)
    shots.take("open-cancelled")
    ui.check(app.start_screen() is None, "a cancelled open leaves for the start screen")
    ui.check(app.title() == title, "the title became %r, was %r" % (app.title(), title))
    ui.check(app.entry_enabled(EDIT, UNDO), "the undo step went with the cancelled open")
    # The step is the rectangle's: undone, it can be redone.
    app.choose(EDIT, UNDO)
    ui.check(app.entry_enabled(EDIT, REDO), "the undone step cannot be redone")
    check_quiet(app, "around the open dialog")


def picture_dialog_steps(app, shots, folder):
    app.click_entry(INSERT, PICTURE)
    dialog = app.window("画像ファイルを開く")
    time.sleep(0.5)
    # The name box takes a folder: Return goes there. The list of a folder
    # with no picture, read through, printed Qt's invalid-index warnings.
    for shown in (os.path.join(folder, "archive"), folder):
        ui.key("ctrl+a")
        ui.type_text(shown)
        ui.key("Return")
        time.sleep(0.5)
        sum(1 for _ in ui.walk(dialog))
    # The list shows names only: the details show the columns.
    ui.click(*ui.centre(app.widget("詳細表示", under=dialog)))
    time.sleep(0.5)

    def table():
        for a in ui.walk(dialog):
            try:
                if a.getRole() in (pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE) and \
                        a.getState().contains(pyatspi.STATE_SHOWING):
                    return a
            except Exception:
                continue
        return None

    view = ui.wait_for("the details of the picture dialog", table, timeout=30)
    ui.wait_for("the folder's rows", lambda: "フォルダ" in cells(view)[1], timeout=30)
    shots.take("picture-dialog-details")
    headers, texts = cells(view)
    ui.check(headers[:4] == ["名前", "サイズ", "タイプ", "更新日"], "the columns read %r" % headers)
    dates = [t for t in texts if re.search(r"\d:\d\d", t)]
    ui.check(dates and all(JAPANESE_DATE.match(d) for d in dates), "the dates read %r" % dates)
    english = [t for t in texts if t in ("Folder",) or re.search(r"\b(image|File|bytes)\b", t)]
    ui.check(not english, "cells read in English: %r" % english)
    ui.click(*ui.centre(app.widget("キャンセル", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
    app.no_window(dialog.name)
    check_quiet(app, "around the picture file dialog")


def run(args):
    shots = ui.Shots(args.shots)
    env = {"LANG": "ja_JP.UTF-8", "LC_ALL": "", "LANGUAGE": ""}
    with ui.Brinkelt(args.brinkelt, env=env) as app:
        try:
            check_quiet(app, "at the start")
            folder = os.path.join(app.root, "flyers")
            os.makedirs(os.path.join(folder, "archive"))
            path = os.path.join(folder, "flyer.kzb")
            save_as(app, path)
            shutil.copy(path, os.path.join(folder, "archive", "old.kzb"))
            shutil.copy(path, os.path.join(folder, "photo.png"))
            draw_rectangle(app)
            time.sleep(0.5)
            shots.take("changed-flyer")
            open_dialog_steps(app, shots, folder)
            picture_dialog_steps(app, shots, folder)
            # No printer here: the frame is the PDF printer's, a few
            # millimetres inside the page.
            ui.check(app.choose_and_read_checked(VIEW, PRINTABLE), "印刷可能範囲 is not ticked")
            shots.take("printable-area")
            app.choose(VIEW, PRINTABLE)
        except ui.Failure:
            shots.take("failed")
            raise
        app.click_entry(FILE, QUIT)
        # The changed flyer asks to be saved: いいえ.
        no = ui.wait_for("the save question", lambda: next(
            (b for w in ui.children(app.app) if w.name != app.frame.name
             for b in [ui.find(w, name="いいえ(N)", role=pyatspi.ROLE_PUSH_BUTTON)
                       or ui.find(w, name="いいえ", role=pyatspi.ROLE_PUSH_BUTTON)] if b is not None), None),
            timeout=60)
        ui.do_action(no)
        code = app.end(timeout=120)
        ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()))


if __name__ == "__main__":
    ui.main(run)
