"""The open dialog's folder tree as a person sees it: after a save into a
sub-folder of the documents folder, ファイル > 開く shows the tree from the
desktop with the documents folder and the computer first, the sub-folder
selected and its document in the first tile."""

import os
import time

import pyatspi

import brinkelt_atspi as ui
from main_frame import FILE, save_as

# The home run-under-xvfb made names its folders through the XDG file.
USER_DIRS = 'XDG_DESKTOP_DIR="$HOME/Desk"\nXDG_DOCUMENTS_DIR="$HOME/Docs"\n'


def tree_items(tree):
    """The names of the tree's items, in the order the tree shows them."""
    names = []
    for a in ui.walk(tree):
        try:
            if a.getRole() in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL) and a.name:
                names.append(a.name)
        except Exception:
            continue
    return names


def selected_items(tree):
    found = []
    for a in ui.walk(tree):
        try:
            if a.getRole() in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL) and \
                    a.getState().contains(pyatspi.STATE_SELECTED):
                found.append(a.name)
        except Exception:
            continue
    return found


def run(args):
    home = os.environ["HOME"]
    os.makedirs(os.path.join(home, ".config"), exist_ok=True)
    with open(os.path.join(os.environ.get("XDG_CONFIG_HOME", os.path.join(home, ".config")),
                           "user-dirs.dirs"), "w") as f:
        f.write(USER_DIRS)
    sub = os.path.join(home, "Docs", "sub")
    os.makedirs(sub)
    os.makedirs(os.path.join(home, "Desk", "plans"))
    shots = ui.Shots(args.shots)
    with ui.Brinkelt(args.brinkelt) as app:
        try:
            save_as(app, os.path.join(sub, "tree-flyer.kzb"))
            app.click_entry(FILE, "開く(O)...\tCtrl+O")
            dialog = app.window("ファイルを開く")
            tree = app.widget("フォルダ", under=dialog)
            ui.wait_for("the tree's items", lambda: "sub" in selected_items(tree), timeout=30)
            time.sleep(0.5)
            shots.take("open-dialog-tree")
            names = tree_items(tree)
            # The computer is open down to sub; the network and the
            # desktop's own folders follow it.
            ui.check(names[:3] == ["デスクトップ", "マイ ドキュメント", "マイ コンピュータ"],
                     "the tree begins %r" % names[:6])
            ui.check("ネットワーク" in names and "plans" in names[names.index("ネットワーク"):],
                     "the network and the desktop's folder: %r" % names)
            ui.check(selected_items(tree) == ["sub"], "selected: %r" % selected_items(tree))
            # The wheel brings the tree's top back into sight for the picture.
            ui.xdotool("mousemove", *ui.centre(tree))
            for _ in range(40):
                ui.xdotool("click", "4")
            time.sleep(0.3)
            shots.take("open-dialog-tree-top")
            tile = app.widget("ファイル名 1", under=dialog)
            text = tile.queryText().getText(0, -1)
            ui.check(text == "tree-flyer.kzb", "the first tile names %r" % text)
            ui.click(*ui.centre(app.widget("キャンセル", role=pyatspi.ROLE_PUSH_BUTTON, under=dialog)))
            app.no_window(dialog.name)
        except ui.Failure:
            shots.take("failed")
            raise
        app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
        # Leaving may pass through the start screen; its own button ends it.
        ui.wait_for("the program to end or show its start screen",
                    lambda: app.process.poll() is not None or app.start_screen() is not None, timeout=60)
        screen = app.start_screen() if app.process.poll() is None else None
        if screen is not None:
            time.sleep(0.5)
            ui.click(*ui.centre(ui.find(screen, name="閉じる")))
        code = app.end(timeout=120)
        ui.check(code == 0, "brinkelt ended with %r:\n%s" % (code, app.output()))


if __name__ == "__main__":
    ui.main(run)
