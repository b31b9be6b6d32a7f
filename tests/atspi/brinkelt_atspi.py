"""Drives a running brinkelt through its accessibility tree and the X server.

Meant to run inside the private session `run-under-xvfb` sets up (Xvfb,
its own D-Bus session bus and, through it, the accessibility bus). The
program is found by its process id; menus are used by their accessible
names, as Qt exposes them (the mnemonic's "&" dropped, "(&N)" reads "(N)").
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402

# Nothing here runs the event loop that keeps libatspi's cache fresh: ask
# the program every time instead (checked states change under our feet).
Atspi.get_desktop(0).set_cache_mask(Atspi.Cache.NONE)
# A program under the sanitizers on a busy machine answers slower than the
# library's default of less than a second allows (milliseconds).
Atspi.set_timeout(20000, 30000)


# Qt names a menu window a popup menu, a menu bar's entry a menu item.
MENU_ROLES = (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU)


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=15.0, step=0.1):
    """Calls probe until it returns something true; fails with what."""
    end = time.monotonic() + timeout
    while True:
        try:
            got = probe()
        except Failure:
            raise
        except Exception:  # the tree changes while we walk it
            got = None
        if got:
            return got
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(step)


def children(acc):
    try:
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        return []


def walk(acc, depth=0, limit=40):
    """Every accessible under acc, acc first, breadth first."""
    level = [acc]
    while level and depth <= limit:
        nxt = []
        for a in level:
            if a is None:
                continue
            yield a
            nxt.extend(children(a))
        level = nxt
        depth += 1


def find(root, name=None, role=None, showing=False):
    """The first accessible under root with that name and role, or None."""
    for a in walk(root):
        try:
            if name is not None and a.name != name:
                continue
            if role is not None and a.getRole() != role:
                continue
            if showing and not a.getState().contains(pyatspi.STATE_SHOWING):
                continue
            return a
        except Exception:
            continue
    return None


def extents(acc):
    """Screen rectangle (x, y, w, h) of acc."""
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def centre(acc):
    x, y, w, h = extents(acc)
    return x + w // 2, y + h // 2


def is_checked(acc):
    return acc.getState().contains(pyatspi.STATE_CHECKED)


def is_enabled(acc):
    return acc.getState().contains(pyatspi.STATE_ENABLED)


def do_action(acc, wanted=None):
    """Does acc's action named wanted (its first one when None)."""
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if not names:
        raise Failure("%r offers no action" % acc.name)
    index = 0 if wanted is None else names.index(wanted)
    action.doAction(index)


# --- the X server ----------------------------------------------------------

def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def click(x, y, button=1):
    xdotool("mousemove", "--sync", x, y, "click", button)


def drag(x1, y1, x2, y2, steps=8):
    """Presses at (x1, y1), moves in steps and lets go at (x2, y2)."""
    xdotool("mousemove", "--sync", x1, y1, "mousedown", 1)
    for i in range(1, steps + 1):
        xdotool("mousemove", "--sync", x1 + (x2 - x1) * i // steps, y1 + (y2 - y1) * i // steps)
        time.sleep(0.03)
    xdotool("mouseup", 1)


def key(*keys):
    xdotool("key", "--clearmodifiers", *keys)


def type_text(text):
    xdotool("type", "--delay", 20, text)


class Shots:
    """Numbered screenshots of the whole screen in one folder."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.start = time.monotonic()
        os.makedirs(folder, exist_ok=True)
        # Pictures of an earlier run would mix with this one's.
        for name in os.listdir(folder):
            if name.endswith(".png"):
                os.remove(os.path.join(folder, name))

    def take(self, name):
        self.count += 1
        path = os.path.join(self.folder, "%02d-%s.png" % (self.count, name))
        time.sleep(0.3)  # let the last repaint reach the screen
        subprocess.run(["import", "-window", "root", path], check=True)
        # When each step was done, for a run that took long.
        print("%6.1f s  %s" % (time.monotonic() - self.start, os.path.basename(path)), flush=True)
        return path


# --- the program -----------------------------------------------------------

class Brinkelt:
    """One brinkelt started on a fresh data root, with its accessible tree."""

    def __init__(self, binary, args=(), root=None, env=None, past_start=True):
        self.root = root or tempfile.mkdtemp(prefix="brinkelt-atspi-")
        env = dict(os.environ, **(env or {}))
        env.update({
            "BRINKELT_ROOT": self.root,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            # A run under the sanitizers must not fail its end over leaks
            # of the toolkit's accessibility bridge.
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        self.log = open(os.path.join(self.root, "brinkelt-output.txt"), "wb")
        self.process = subprocess.Popen([binary] + list(args), env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.app = wait_for("brinkelt on the accessibility bus", self._find_app, timeout=60)
        if past_start:
            self.wait_for_frame()

    def wait_for_frame(self):
        """The main window, once past what a start asks; with
        past_start=False a script answers those itself first."""
        self.frame = wait_for("the main window", self._find_frame_past_start, timeout=90)
        self.menubar = wait_for("the menu bar", lambda: find(self.frame, role=pyatspi.ROLE_MENU_BAR))

    def _find_app(self):
        if self.process.poll() is not None:
            raise Failure("brinkelt ended with %s" % self.process.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            try:
                if app.get_process_id() == self.process.pid:
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except Exception:
                continue
        return None

    def _find_frame_past_start(self):
        """The main window, answering on the way what a fresh start asks:
        Escape says no to the company-information question (so it is not
        asked again) and closes the gallery's note of a missing filter file,
        the start screen's page button "白紙から作成" and Return take the
        blank page (A4)."""
        frame = self._find_frame()
        if frame:
            return frame
        now = time.monotonic()
        if now - getattr(self, "_last_return", 0) > 2.0:
            self._last_return = now
            subprocess.run(["xdotool", "key", "Escape"], check=False)
            time.sleep(0.7)
            if not self._find_frame():
                self._to_blank_page()
                subprocess.run(["xdotool", "key", "Return"], check=False)
        return None

    def _to_blank_page(self):
        screen = self.start_screen()
        button = find(screen, name="白紙から作成", showing=True) if screen else None
        if button is not None and is_enabled(button):
            x, y = centre(button)
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=False)
            time.sleep(0.7)

    def start_screen(self):
        """The start screen's window while it shows, else None."""
        for w in children(self.app):
            try:
                if w.name == "ブリンケルトデザイナー" and w.getState().contains(pyatspi.STATE_SHOWING):
                    return w
            except Exception:
                continue
        return None

    def _find_frame(self):
        for w in children(self.app):
            if w.getRole() == pyatspi.ROLE_FRAME and w.getState().contains(pyatspi.STATE_SHOWING):
                if find(w, role=pyatspi.ROLE_MENU_BAR):
                    return w
        return None

    # Menus ---------------------------------------------------------------

    # A call into a busy program may time out and leave a walk short:
    # looking up is retried for a while before it counts as missing.

    def popup(self, text):
        """The menu bar's popup with that accessible name."""
        def probe():
            return next((m for m in children(self.menubar) if m.name == text), None)
        try:
            return wait_for("popup %r" % text, probe, timeout=20)
        except Failure:
            raise Failure("no popup %r in %r" % (text, [m.name for m in children(self.menubar)]))

    def entry(self, popup_text, entry_text):
        """The entry with that name in the popup, looked for in its submenus too."""
        popup = self.popup(popup_text)
        try:
            return wait_for("entry", lambda: find(popup, name=entry_text), timeout=20)
        except Failure:
            raise Failure("no entry %r under %r" % (entry_text, popup_text))

    def open_popup(self, popup_text):
        """Opens the popup as a click on the bar would; its entries are
        brought up to date as it opens."""
        popup = self.popup(popup_text)
        end = time.monotonic() + 20
        while not self._popup_open(popup):
            if time.monotonic() > end:
                raise Failure("popup %r does not open" % popup_text)
            # The bar may still be closing the last popup and drop the
            # request: ask again until it shows.
            do_action(popup)
            try:
                wait_for("popup %r to open" % popup_text, lambda: self._popup_open(popup), timeout=3)
            except Failure:
                pass
        return popup

    def close_popup(self, popup_text):
        """Closes the popup through the bar's entry again: no key reaches
        the window, where Esc would step back in a drawing tool."""
        popup = self.popup(popup_text)
        if self._popup_open(popup):
            do_action(popup)
        wait_for("popup %r to close" % popup_text, lambda: not self._popup_open(popup), timeout=20)

    @staticmethod
    def _popup_open(popup):
        # The popup's entries show only while it is open.
        for e in children(popup):
            if e.getRole() in MENU_ROLES and e.getState().contains(pyatspi.STATE_SHOWING):
                return True
        return False

    def choose(self, popup_text, entry_text):
        """Opens the popup and does the entry's action by its accessible
        name, then closes the popup."""
        self.open_popup(popup_text)
        try:
            entry = self.entry(popup_text, entry_text)
            if not is_enabled(entry):
                raise Failure("entry %r is greyed" % entry_text)
            do_action(entry)
        finally:
            self.close_popup(popup_text)

    def click_entry(self, popup_text, entry_text):
        """Opens the popup and clicks the entry, as a person would; for
        entries that open a modal dialog, whose action would not return
        before the dialog closes."""
        popup = self.open_popup(popup_text)
        menu = next(c for c in children(popup) if c.getRole() in MENU_ROLES)
        entry = self.entry(popup_text, entry_text)

        def where():
            # The menu window is placed and laid out a moment after it shows.
            if not is_enabled(entry) or not entry.getState().contains(pyatspi.STATE_SHOWING):
                return None
            mx, my, mw, mh = extents(menu)
            x, y = centre(entry)
            return (x, y) if mw > 0 and mx <= x < mx + mw and my <= y < my + mh else None

        x, y = wait_for("entry %r placed and enabled" % entry_text, where, timeout=20)
        time.sleep(0.2)
        click(*where() or (x, y))

    def entry_reads(self, popup_text, entry_text, state):
        """Whether the entry has the state once its popup is open."""
        self.open_popup(popup_text)
        try:
            entry = self.entry(popup_text, entry_text)
            return wait_for("the state of %r" % entry_text, lambda: (entry.getState().contains(state),))[0]
        finally:
            self.close_popup(popup_text)

    def entry_checked(self, popup_text, entry_text):
        return self.entry_reads(popup_text, entry_text, pyatspi.STATE_CHECKED)

    def entry_enabled(self, popup_text, entry_text):
        return self.entry_reads(popup_text, entry_text, pyatspi.STATE_ENABLED)

    def choose_and_read_checked(self, popup_text, entry_text):
        """Chooses the entry through its action, then opens its popup and
        reads whether the entry is checked."""
        self.choose(popup_text, entry_text)
        return self.entry_checked(popup_text, entry_text)

    def menu_texts(self):
        """[(popup, [entry, ...]), ...] of the bar, as the accessibility tree
        names them; a submenu's entries follow its own name."""

        def menu_of(item):
            # A popup's or submenu's item holds the menu window itself.
            return next((c for c in children(item) if c.getRole() in MENU_ROLES), None)

        def entries(menu):
            out = []
            for e in children(menu):
                if e.getRole() == pyatspi.ROLE_SEPARATOR:
                    continue
                out.append(e.name)
                sub = menu_of(e)
                if sub is not None:
                    out.extend(entries(sub))
            return out

        return [(popup.name, entries(menu_of(popup))) for popup in children(self.menubar)]

    # Windows -------------------------------------------------------------

    # Dialogs take their time on a busy machine under the sanitizers: the
    # open dialog needs seconds of its own to fill its folder tree.
    def window(self, name, timeout=60):
        """A showing top-level window (a dialog) of the program by its name."""
        def probe():
            for w in children(self.app):
                if w.name == name and w.getState().contains(pyatspi.STATE_SHOWING):
                    return w
            return None
        return wait_for("window %r" % name, probe, timeout=timeout)

    def no_window(self, name, timeout=60):
        def probe():
            return not any(w.name == name and w.getState().contains(pyatspi.STATE_SHOWING)
                           for w in children(self.app))
        wait_for("window %r to close" % name, probe, timeout=timeout)

    def widget(self, name, role=None, under=None, timeout=30):
        return wait_for("widget %r" % name, lambda: find(under or self.frame, name=name, role=role), timeout=timeout)

    def title(self):
        return self.frame.name

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        # A failed run shows what the program said; the program never
        # outlives the script.
        if kind is not None:
            print("brinkelt's output:\n" + self.output()[-4000:], file=sys.stderr)
        if self.process.poll() is None:
            self.process.kill()
        self.end()
        return False

    def end(self, timeout=60):
        """Waits for the program to end, killing it when it will not."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        finally:
            if not self.log.closed:
                self.log.close()

    def output(self):
        with open(os.path.join(self.root, "brinkelt-output.txt"), "rb") as f:
            return f.read().decode("utf-8", "replace")


def missing_programs(names):
    return [n for n in names if shutil.which(n) is None]


def check(condition, message):
    if not condition:
        raise Failure(message)


def arguments():
    """--brinkelt, --kzbtool, --dragsource and --shots (the screenshots' folder)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--brinkelt", required=True)
    parser.add_argument("--kzbtool")
    parser.add_argument("--dragsource")
    parser.add_argument("--shots", required=True)
    return parser.parse_args()


def main(body):
    """Runs body(args) and turns a Failure into exit code 1 with its message."""
    try:
        body(arguments())
    except Failure as e:
        print("FAILED: %s" % e, file=sys.stderr)
        sys.exit(1)
