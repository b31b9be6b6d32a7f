"""Tools chosen through their menu entries read as checked, the others not."""

import brinkelt_atspi as ui

INSERT = "挿入(I)"
VIEW = "表示(V)"

# (popup, entry) of each tool whose entry ticks while it is current.
TOOLS = [
    (INSERT, "選択(B)\tCtrl+B"),
    (INSERT, "直線(L)"),
    (INSERT, "四角(R)"),
    (INSERT, "角丸(O)"),
    (INSERT, "楕円形(E)"),
    (INSERT, "扇形(P)"),
    (INSERT, "弓形(C)"),
    (INSERT, "円弧(A)"),
    (INSERT, "折れ線(I)"),
    (INSERT, "多角形(G)"),
    (INSERT, "文字(T)"),
    (INSERT, "引出線付き文字(H)"),
    (INSERT, "タイトル(B)"),
    (VIEW, "拡大(I)\tPageUp"),
    (VIEW, "縮小(O)\tPageDown"),
]


def run(args):
    shots = ui.Shots(args.shots)
    with ui.Brinkelt(args.brinkelt) as app:
        for popup, entry in TOOLS:
            ui.check(app.choose_and_read_checked(popup, entry), "%r is not checked once chosen" % entry)
            others = [e for p, e in TOOLS if e != entry and app.entry_checked(p, e)]
            ui.check(not others, "%r chosen, yet %r read as checked" % (entry, others))
        # The last tool chosen, ticked in its popup.
        app.open_popup(TOOLS[-1][0])
        shots.take("last-tool-ticked")
        app.close_popup(TOOLS[-1][0])


if __name__ == "__main__":
    ui.main(run)
