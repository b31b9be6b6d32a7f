"""The start screen's template gallery used as a person would: a fresh
start on a data root holding five templates and their Shift-JIS filter file
opens on the gallery; choosing "A4" and then a category narrows the tiles as
the file says, a category no A4 template has shows the picture for an empty
result with "決定" grey; "決定" on a tile gives an untitled document holding
that template's pages; ファイル > テンプレートから新規作成 opens the gallery
again."""

import os
import subprocess
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
CATEGORIES = ["すべて", "チラシ(物件･土地情報)", "チラシ(査定･募集)", "チラシ(オープンハウス･説明会)", "店頭掲示用",
              "物件管理用", "案内板・看板"]
SIZES = ["すべて", "B5", "A4", "B4", "A3･A2"]

# File name, pages, and its 13 filter fields: six categories, B5 A4 B4
# A3･A2, three selling points.
TEMPLATES = [
    ("001チラシ見本.kzb", 3, "1,0,0,0,0,0, 0,1,0,0, 0,1,0"),
    ("002査定募集.kzb", 1, "0,1,0,0,0,0, 0,1,0,0, 0,0,0"),
    ("003見学会.kzb", 1, "0,0,1,0,0,0, 0,0,1,0, 1,0,0"),
    ("004店頭掲示.kzb", 2, "0,0,0,1,0,0, 0,0,0,1, 0,0,0"),
    ("005案内看板.kzb", 1, "0,0,0,0,0,1, 0,1,0,0, 0,0,0"),
]


def caption(name):
    """The tile's caption: no extension, no three-digit number."""
    return os.path.splitext(name)[0][3:]


def write_data_root(root, kzbtool):
    common = os.path.join(root, "common", "Brinkelt")
    samples = os.path.join(common, "サンプル")
    os.makedirs(samples)
    for seed, (name, pages, _) in enumerate(TEMPLATES, start=1):
        subprocess.run([kzbtool, "generate", "--objects", "12", "--pages", str(pages), "--seed", str(seed),
                        "-o", os.path.join(samples, name)], check=True, stdout=subprocess.DEVNULL)
    os.makedirs(os.path.join(common, "絞込み"))
    lines = "".join("%s,%s\r\n" % (name, fields.replace(" ", "")) for name, _, fields in TEMPLATES)
    with open(os.path.join(common, "絞込み", "search.hdb"), "wb") as f:
        f.write(lines.encode("cp932"))


def shown_tiles(screen):
    """The captions of the tiles that show, as the tree names them."""
    wanted = {caption(name) for name, _, _ in TEMPLATES}
    return sorted(a.name for a in ui.walk(screen)
                  if a.name in wanted and a.getRole() == pyatspi.ROLE_FILLER
                  and a.getState().contains(pyatspi.STATE_SHOWING))


def wait_tiles(screen, names):
    names = sorted(names)
    ui.wait_for("tiles %r (shown: %r)" % (names, shown_tiles(screen)), lambda: shown_tiles(screen) == names,
                timeout=30)


def combo(screen, description):
    """A list of the gallery by its description (its name is its text)."""
    def probe():
        for a in ui.walk(screen):
            try:
                if a.getRole() == pyatspi.ROLE_COMBO_BOX and a.description == description \
                        and a.getState().contains(pyatspi.STATE_SHOWING):
                    return a
            except Exception:
                continue
        return None
    return ui.wait_for("list %r" % description, probe, timeout=60)


def choose_item(screen, description, items, item):
    """Opens the drop-down list by a click and picks the item by keys."""
    box = combo(screen, description)
    ui.click(*ui.centre(box))
    time.sleep(0.7)
    ui.key("Home")
    for _ in range(items.index(item)):
        ui.key("Down")
    ui.key("Return")
    ui.wait_for("%r to read %r (it reads %r)" % (description, item, box.name), lambda: box.name == item, timeout=20)


def press(widget):
    ui.click(*ui.centre(widget))


def start_screen(app, timeout=90):
    """The start screen, answering no to the company-information question."""
    def probe():
        for w in ui.children(app.app):
            if w.name == "自社情報登録" and w.getState().contains(pyatspi.STATE_SHOWING):
                ui.key("Escape")
                return None
        return app.start_screen()
    return ui.wait_for("the start screen", probe, timeout=timeout)


def gallery_list(screen):
    return combo(screen, "カテゴリ")


def body(args):
    missing = ui.missing_programs(["Xvfb", "xdotool", "import"])
    if missing or not args.kzbtool:
        print("skipped: missing %s" % (missing or ["--kzbtool"]))
        raise SystemExit(77)
    shots = ui.Shots(args.shots)
    root = tempfile.mkdtemp(prefix="brinkelt-gallery-")
    write_data_root(root, args.kzbtool)
    with ui.Brinkelt(args.brinkelt, root=root, past_start=False) as app:
        screen = start_screen(app)
        gallery_list(screen)
        wait_tiles(screen, [caption(n) for n, _, _ in TEMPLATES])
        shots.take("gallery-all")

        choose_item(screen, "用紙サイズ", SIZES, "A4")
        wait_tiles(screen, ["チラシ見本", "査定募集", "案内看板"])
        shots.take("gallery-a4")

        choose_item(screen, "カテゴリ", CATEGORIES, "店頭掲示用")
        wait_tiles(screen, [])
        nothing = ui.wait_for("the picture for an empty result",
                              lambda: ui.find(screen, name="条件に合うテンプレートはありません", showing=True))
        ui.check(nothing is not None, "no picture for an empty result")
        decide = ui.find(screen, name="決定", showing=True)
        ui.check(decide is not None and not ui.is_enabled(decide), "決定 is not grey with nothing shown")
        selling = combo(screen, "アピールポイント")
        ui.check(not ui.is_enabled(selling), "店頭掲示用 leaves the selling-point list enabled")
        shots.take("gallery-nothing")

        choose_item(screen, "カテゴリ", CATEGORIES, "チラシ(物件･土地情報)")
        wait_tiles(screen, ["チラシ見本"])
        tile = ui.find(screen, name="チラシ見本", showing=True)
        press(tile)
        decide = ui.wait_for("決定 enabled", lambda: ui.is_enabled(ui.find(screen, name="決定", showing=True)))
        press(ui.find(screen, name="決定", showing=True))

        app.frame = ui.wait_for("the main window", app._find_frame, timeout=90)
        app.menubar = ui.wait_for("the menu bar", lambda: ui.find(app.frame, role=pyatspi.ROLE_MENU_BAR))
        tabs = app.widget("ページタブ", role=pyatspi.ROLE_PAGE_TAB_LIST)
        ui.wait_for("the template's three pages (tabs %r)" % [t.name for t in ui.children(tabs)],
                    lambda: [t.name for t in ui.children(tabs)] == ["1ページ", "2ページ", "3ページ"], timeout=30)
        ui.check("チラシ見本" not in app.title(), "the template's name in the title: %r" % app.title())
        shots.take("from-template")

        app.click_entry(FILE, "テンプレートから新規作成(T)...")
        screen = start_screen(app)
        gallery_list(screen)
        wait_tiles(screen, [caption(n) for n, _, _ in TEMPLATES])
        shots.take("gallery-again")
        # Back to the window through the blank page.
        press(ui.find(screen, name="白紙から作成", showing=True))
        time.sleep(1.0)
        ui.key("Return")
        ui.wait_for("the start screen to close", lambda: app.start_screen() is None, timeout=60)
        app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
        code = app.end()
        ui.check(code == 0, "brinkelt ended with %r" % code)


if __name__ == "__main__":
    ui.main(body)
