"""The floor-plan palette and the sharing status, used as a person would: on
a data root holding the plans "B" and "A", 挿入 > 間取り図パレット lists A
and B with A's information and A's picture as a tile; dragging the tile
onto the page inserts the plan; with [Cloud] OpenFolder set and a sharing-
error list in the Share folder, 設定 > 共有状況 shows the list's rows."""

import os
import subprocess
import tempfile

import pyatspi

import brinkelt_atspi as ui
from floor_plan import write_qvt, dark_box

INSERT = "挿入(I)"
PALETTE = "間取り図パレット(M)"
SETTINGS = "設定(O)"
STATUS = "共有状況(M)..."


def prepare(root):
    plans = os.path.join(root, "common", "Brinkelt", "間取り図")
    for name, info in (("B", "PreparedBy=Bさん\nHousingAddress=北町2"), ("A", "PreparedBy=山田\nHousingAddress=南町1-2")):
        folder = os.path.join(plans, name)
        os.makedirs(folder)
        write_qvt(os.path.join(folder, "1F.qvt"), 8000, 6000)
        open(os.path.join(folder, name + ".rpz"), "wb").close()
        with open(os.path.join(folder, "vorlan.ini"), "wb") as f:
            f.write(("[Data]\r\n" + info.replace("\n", "\r\n") + "\r\n").encode("cp932"))
    share = os.path.join(root, "common", "Share")
    os.makedirs(share, exist_ok=True)
    ini = os.path.join(share, "Tolbreck Brinkelt3.ini")
    open(ini, "a").close()
    subprocess.run(["crudini", "--set", ini, "Cloud", "OpenFolder", "1"], check=True)
    rows = "桜ヶ丘マンション\t2026年12月01日 09:05:07\r\nlost line\r\n本町\tjunk\t2026年12月03日 10:00:00"
    with open(os.path.join(share, "VorlanSyncError.lst"), "wb") as f:
        f.write(rows.encode("cp932") + b"\x1a")


def run(args):
    if ui.missing_programs(["crudini"]):
        raise SystemExit(77)
    shots = ui.Shots(args.shots)
    root = tempfile.mkdtemp(prefix="brinkelt-palette-")
    prepare(root)
    with ui.Brinkelt(args.brinkelt, root=root) as app:
        try:
            app.choose(INSERT, PALETTE)
            info = app.widget("間取り図の情報")
            ui.wait_for("A's information", lambda: "山田" in info.queryText().getText(0, -1), timeout=30)
            tiles = app.widget("パレット")
            shots.take("palette")
            sort = app.widget("並び順")
            ui.check(ui.extents(sort)[0] + ui.extents(sort)[2] <= ui.extents(tiles)[0] + ui.extents(tiles)[2] + 4,
                     "the sort button runs past the palette")
            x, y, w, h = ui.extents(tiles)
            page = ui.extents(app.widget("ページ"))
            ui.drag(x + 40, y + 40, page[0] + page[2] // 2, page[1] + page[3] // 2)
            ui.wait_for("the dropped plan's walls", lambda: dark_box(shots.take("dropped"), page), timeout=30)

            ui.check(app.entry_enabled(SETTINGS, STATUS), "共有状況 is off with OpenFolder set")
            app.click_entry(SETTINGS, STATUS)
            dialog = app.window("共有状況")
            shots.take("sharing-status")
            text = " ".join(c.name for c in ui.walk(dialog) if c.name)
            ui.check("桜ヶ丘マンション" in text and "本町" in text, "the list shows: %r" % text)
            ui.check("lost line" not in text, "a line without TAB is shown")
            ui.key("Escape")
            app.no_window("共有状況")
        except ui.Failure:
            shots.take("failed")
            raise


if __name__ == "__main__":
    ui.main(run)
