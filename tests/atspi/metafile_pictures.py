"""Windows metafiles as a person brings them in: 挿入 > 各種画像ファイル takes
a clip-art WMF written by a drawing program, which stands selected at the
view's centre in its own proportions; a WMF cut short gives the message of
an unreadable picture and nothing more; the same WMF dropped from another
program lands as a picture. The saved document, opened again after the file
is gone, still shows the clip art, and so does its page printed by kzbtool."""

import os
import shutil
import tempfile

import brinkelt_atspi as ui
from vector_pictures import bring_in_and_reopen

HERE = os.path.dirname(os.path.abspath(__file__))
# 80 x 60 mm of shapes: a blue rectangle, a red ellipse, a green triangle.
CLIP = os.path.join(HERE, "..", "platform", "image", "data", "wmf", "clip.wmf")
BLUE, RED = (0x20, 0x60, 0xD0), (0xE0, 0x30, 0x20)


def run(args):
    shots = ui.Shots(args.shots)
    folder = tempfile.mkdtemp(prefix="brinkelt-metafiles-")
    clip = os.path.join(folder, "clip.wmf")
    cut = os.path.join(folder, "cut.wmf")
    shutil.copy(CLIP, clip)
    with open(CLIP, "rb") as f:
        data = f.read()
    with open(cut, "wb") as f:
        f.write(data[:len(data) // 2 + 1])
    bring_in_and_reopen(args, shots, "wmf", clip, cut, os.path.join(folder, "metafiles.kzb"), 4 / 3, 0.02,
                        (("blue", BLUE), ("red", RED)), 500)


if __name__ == "__main__":
    ui.main(run)
