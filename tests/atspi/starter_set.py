"""The first start of an installed program: this build put by `cmake
--install` into a temporary prefix, its brinkelt started on a fresh data
root. The installed set is read-only; the start seeds the common data folder
from it, the start screen opens on the gallery with the eight templates and
their pictures; 挿入 > 画像パレット lists the 21 categories and shows the
parts of each, and the favourites, map, portrait and company palettes show
theirs (see the screenshots)."""

import os
import shutil
import stat
import subprocess
import tempfile
import time

import pyatspi

import brinkelt_atspi as ui

FILE = "ファイル(F)"
INSERT = "挿入(I)"
TEMPLATES = ["新築戸建て", "売地", "中古マンション", "売却査定", "オープンハウス", "店頭掲示", "物件管理表",
             "現地案内板"]
PICTURE_CATEGORIES = ["設備マーク", "看板", "アイコン", "交通", "季節", "文具", "手・マウス・検索", "スタンプ",
                      "吹き出し1", "吹き出し2", "人物・ペット", "方位", "円", "四角", "多角", "星", "矢印1", "矢印2",
                      "装飾", "タイトル", "コーナー"]
PALETTES = [("お気に入りパレット(F)", "favourites"), ("地図パレット(T)", "maps"), ("似顔絵パレット(L)", "portraits"),
            ("自社情報パレット(C)", "company")]


def install(build, prefix):
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    share = os.path.join(prefix, "share", "brinkelt", "commondata")
    ui.check(os.path.isdir(share), "no set in %s" % share)
    for folder, _, files in os.walk(share):
        for name in files:
            mode = os.stat(os.path.join(folder, name)).st_mode
            ui.check(not mode & (stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH),
                     "%s is writable in the installation" % name)
    return os.path.join(prefix, "bin", "brinkelt")


def start_screen(app, timeout=90):
    def probe():
        for w in ui.children(app.app):
            if w.name == "自社情報登録" and w.getState().contains(pyatspi.STATE_SHOWING):
                ui.key("Escape")
                return None
        return app.start_screen()
    return ui.wait_for("the start screen", probe, timeout=timeout)


def shown_tiles(screen):
    return sorted(a.name for a in ui.walk(screen)
                  if a.name in TEMPLATES and a.getRole() == pyatspi.ROLE_FILLER
                  and a.getState().contains(pyatspi.STATE_SHOWING))


def category_combo(app, shown):
    """The palette bar's category list, its accessible name the category shown."""
    def probe():
        for a in ui.walk(app.frame):
            try:
                if a.getRole() == pyatspi.ROLE_COMBO_BOX and a.name == shown \
                        and a.getState().contains(pyatspi.STATE_SHOWING):
                    return a
            except Exception:
                continue
        return None
    return ui.wait_for("the category list showing %r" % shown, probe, timeout=30)


def combo_items(combo):
    items = []
    for child in ui.children(combo):
        if child.getRole() == pyatspi.ROLE_LIST or child.getRole() == pyatspi.ROLE_MENU:
            items += [c.name for c in ui.children(child)]
    return items


def body(args):
    missing = ui.missing_programs(["Xvfb", "xdotool", "import", "cmake"])
    if missing:
        print("skipped: missing %s" % missing)
        raise SystemExit(77)
    shots = ui.Shots(args.shots)
    prefix = tempfile.mkdtemp(prefix="brinkelt-prefix-")
    build = os.path.dirname(os.path.dirname(os.path.abspath(args.brinkelt)))
    try:
        brinkelt = install(build, prefix)
        os.environ.pop("BRINKELT_STARTER_SET", None)
        with ui.Brinkelt(brinkelt, past_start=False) as app:
            screen = start_screen(app)
            ui.wait_for("the eight templates (shown: %r)" % shown_tiles(screen),
                        lambda: shown_tiles(screen) == sorted(TEMPLATES), timeout=60)
            time.sleep(3.0)  # the pictures come in one by one
            shots.take("gallery")
            common = os.path.join(app.root, "common", "Brinkelt")
            ui.check(os.path.isfile(os.path.join(common, ".starter-seeded")), "nothing seeded")
            app.wait_for_frame()

            app.choose(INSERT, "画像パレット(E)")
            combo = category_combo(app, PICTURE_CATEGORIES[0])
            items = combo_items(combo)
            ui.check(items == PICTURE_CATEGORIES, "picture categories %r" % items)
            # The first, a middle and the last category, chosen in the opened list
            # (the set's own tests read every category's parts).
            where = ui.centre(combo)
            shown = 0
            for i in (0, 10, 20):
                if i:
                    ui.click(*where)
                    time.sleep(0.5)
                    for _ in range(i - shown):
                        ui.key("Down")
                    ui.key("Return")
                    shown = i
                time.sleep(0.8)
                shots.take("pictures-%02d" % (i + 1))
            category_combo(app, PICTURE_CATEGORIES[-1])
            for menu, name in PALETTES:
                app.choose(INSERT, menu)
                time.sleep(2.0)
                shots.take(name + "-palette")

            app.click_entry(FILE, "ブリンケルトデザイナー3の終了(X)")
            code = app.end()
            ui.check(code == 0, "brinkelt ended with %r" % code)
    finally:
        # The installed set is read-only: made writable to be removed.
        for folder, _, _ in os.walk(prefix):
            os.chmod(folder, 0o755)
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    ui.main(body)
