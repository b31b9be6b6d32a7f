"""Drawing-exchange files as a person brings them in: 挿入 > 各種画像ファイル
takes a DXF drawn by ezdxf (a red solid, a green hatch with a hole, a blue
trace and a patterned hatch), which stands selected in the drawing's own
proportions; a DXF cut short gives the message of an unreadable picture and
nothing more; the same DXF dropped from another program lands as a picture.
The saved document, opened again after the file is gone, still shows the
drawing, and so does its page printed by kzbtool."""

import json
import os
import shutil
import subprocess
import tempfile

import brinkelt_atspi as ui
from vector_pictures import bring_in_and_reopen

HERE = os.path.dirname(os.path.abspath(__file__))
DRAWINGS = os.path.join(HERE, "..", "platform", "image", "data", "dxf_drawings.py")
RED, GREEN = (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00)


def run(args):
    shots = ui.Shots(args.shots)
    folder = tempfile.mkdtemp(prefix="brinkelt-dxf-")
    made = os.path.join(folder, "made")
    os.mkdir(made)
    wrote = subprocess.run(["/usr/bin/python3", DRAWINGS, made], capture_output=True, text=True)
    ui.check(wrote.returncode == 0, "ezdxf could not write the drawings: %s" % wrote.stderr)
    drawing = os.path.join(folder, "site.dxf")
    cut = os.path.join(folder, "cut.dxf")
    shutil.copy(os.path.join(made, "fills.dxf"), drawing)
    with open(os.path.join(made, "expect.json"), encoding="utf-8") as f:
        x0, y0, x1, y1 = json.load(f)["fills"]["extents"]
    with open(drawing, "rb") as f:
        data = f.read()
    with open(cut, "wb") as f:
        f.write(data[:len(data) // 2])
    aspect = (x1 - x0) / (y1 - y0)
    bring_in_and_reopen(args, shots, "dxf", drawing, cut, os.path.join(folder, "drawings.kzb"), aspect,
                        0.03 * aspect, (("red", RED), ("green", GREEN)), 300)


if __name__ == "__main__":
    ui.main(run)
