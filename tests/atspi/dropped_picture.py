"""A picture file dragged from another program shows on the page as soon as
it is let go, with the pointer still where it dropped it: the screen at the
drop point holds the picture's own colour, not the page and the drag's
dashed outline. Several drops, each taken back with 元に戻す, since a
repaint that waits for the next mouse move shows only some of the time."""

import os
import subprocess
import tempfile
import time

import brinkelt_atspi as ui
from picture_files import EDIT, UNDO, drag_files

# The picture's colour, far from the page's white and the outline's black.
COLOUR = (30, 160, 60)
ROUNDS = 5


def pixel(shot, x, y):
    out = subprocess.run(["convert", shot, "-crop", "1x1+%d+%d" % (x, y), "+repage", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return tuple(out[:3])


def close_to(a, b, tolerance=24):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def run(args):
    if ui.missing_programs(["convert", "xdotool"]):
        raise SystemExit(77)
    ui.check(args.dragsource, "--dragsource is needed")
    shots = ui.Shots(args.shots)
    folder = tempfile.mkdtemp(prefix="brinkelt-dropped-")
    png = os.path.join(folder, "green.png")
    subprocess.run(["convert", "-size", "300x200", "xc:rgb(%d,%d,%d)" % COLOUR, png], check=True)
    with ui.Brinkelt(args.brinkelt) as app:
        try:
            x, y, w, h = ui.extents(app.widget("ページ"))
            target = (x + w * 40 // 100, y + h * 40 // 100)
            for round in range(ROUNDS):
                got = drag_files(args.dragsource, [png], target)
                ui.check(got == "copied", "the view answered %r to the picture" % got)
                # The pointer stays where the drop left it; a loaded machine
                # is given a moment, far less than the selection's time-out.
                started = time.monotonic()
                while True:
                    shot = shots.take("dropped-%d" % round)
                    seen = pixel(shot, *target)
                    if close_to(seen, COLOUR) or time.monotonic() - started > 2.5:
                        break
                ui.check(close_to(seen, COLOUR),
                         "drop %d: the screen shows %r at the drop point, not the picture's %r" %
                         (round + 1, seen, COLOUR))
                app.choose(EDIT, UNDO)
                time.sleep(0.5)
        except ui.Failure:
            shots.take("failed")
            raise


if __name__ == "__main__":
    ui.main(run)
