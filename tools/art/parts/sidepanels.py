"""Pictures shared by the table's side panels and the dialogs drawn over the table: the sheet
behind a panel (nine-sliced, so any panel size and any corner inset of 6 to 45 keeps its frame)
and a section's title bar.
"""

import make_art as A
from make_art import el, svg


def sheet():
    """A dark teal sheet 100 x 100 framed by a gold rule on every side; square corners, so the
    nine-slice insets each panel chooses (6 to 45) never cut a curve."""
    defs = [A.linear_gradient('sheet', [(0, '#12292f'), (1, '#0a171b')])]
    body = [el('rect', x=0, y=0, width=100, height=100, fill='url(#sheet)'),
            el('rect', x=1, y=1, width=98, height=98, fill='none', stroke=A.GOLD_DARK, stroke_width=2),
            el('rect', x=4.5, y=4.5, width=91, height=91, fill='none', stroke=A.TEAL_LINE, stroke_width=1,
               opacity=0.6)]
    return svg(100, 100, body, defs)


def title_bar():
    """A section's title bar, nine-sliced: a lighter band with a gold rule along its foot."""
    defs = [A.linear_gradient('bar', [(0, '#1d3c44'), (1, '#152e35')])]
    body = [el('rect', x=0, y=0, width=30, height=30, fill='url(#bar)'),
            el('rect', x=0, y=28.5, width=30, height=1.5, fill=A.GOLD, opacity=0.6)]
    return svg(30, 30, body, defs)


def make(w):
    w.put('ui/global/img_global_bg.svg', sheet())
    w.put('ui/global/global_bg_title.svg', title_bar())
