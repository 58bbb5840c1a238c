"""The tournament information dialog's and ranking panel's pictures: the selection line under a
tab, the mark of the current blind level (a gold frame round its row), the registration-deadline
flag, and the backgrounds of the two lists and of their header and striped rows. None carries
words, so they read in every language.
"""

import make_art as A
from make_art import el, svg

ROW_TOP = '#2a3a40'
ROW_ODD = '#1b1c27'
ROW_EVEN = '#23252f'
LIST_BG = '#14151d'
LIST_LINE = '#34364a'
FLAG = '#d64545'
FLAG_DARK = '#8e2424'


def tab_line():
    """The selection line 140 x 6: a gold bar with rounded ends, lighter in the middle."""
    defs = [A.linear_gradient('tabline', [(0, A.GOLD_DARK), (0.5, A.GOLD_LIGHT), (1, A.GOLD_DARK)],
                              x1=0, y1=0, x2=1, y2=0)]
    return svg(140, 6, [el('rect', x=0, y=0, width=140, height=6, rx=3, fill='url(#tabline)')], defs)


def current_mark():
    """The current level's frame 60 x 60 (nine-sliced round its row): a gold border over a faint
    gold wash."""
    return svg(60, 60, [
        el('rect', x=1, y=3, width=58, height=54, rx=8, fill=A.GOLD, opacity=0.18),
        el('rect', x=1.5, y=3.5, width=57, height=53, rx=8, fill='none', stroke=A.GOLD_LIGHT, stroke_width=2.5),
    ])


def deadline_flag():
    """The deadline flag 28 x 28: a pole with a pennant."""
    return svg(28, 28, [
        el('rect', x=5, y=2, width=3, height=24, rx=1.5, fill=A.GOLD_LIGHT),
        el('path', d='M8,3 L25,8.5 L8,14 Z', fill=FLAG, stroke=FLAG_DARK, stroke_width=1.2,
           stroke_linejoin='round'),
        el('rect', x=2, y=24, width=9, height=3, rx=1.5, fill=A.GOLD),
    ])


def panel(color, line=None, r=6):
    """A flat background 40 x 40 to nine-slice, with a border line when given."""
    body = [el('rect', x=0, y=0, width=40, height=40, rx=r, fill=color)]
    if line:
        body.append(el('rect', x=0.5, y=0.5, width=39, height=39, rx=r, fill='none', stroke=line, stroke_width=1))
    return svg(40, 40, body)


def make(w):
    w.put('ui/mttinfo/img_mtt_tab_line.svg', tab_line())
    w.put('ui/mttinfo/img_mtt_cur_blind.svg', current_mark())
    w.put('ui/mttinfo/img_mtt_deadline.svg', deadline_flag())
    w.put('ui/mttinfo/img_mtt_list_bg.svg', panel(LIST_BG, LIST_LINE, 8))
    w.put('ui/mttinfo/img_mtt_row_top.svg', panel(ROW_TOP, r=4))
    w.put('ui/mttinfo/img_mtt_row_1.svg', panel(ROW_ODD, r=4))
    w.put('ui/mttinfo/img_mtt_row_2.svg', panel(ROW_EVEN, r=4))
