"""The recording overlay of a voice clip: the card with the microphone (four frames of its level
bars) and the cancel card with a crossed-out bin.
"""

import make_art as A
from make_art import el, svg


def rounded(x, y, w, h, r, **kw):
    return el('rect', x=x, y=y, width=w, height=h, rx=r, ry=r, **kw)


def card():
    return [rounded(2, 2, 216, 216, 24, fill='#0b1417', stroke=A.GOLD_DARK, stroke_width=3)]


def microphone(level):
    # The microphone on the left, then up to four bars of the voice's level to its right.
    body = [
        rounded(14, 18, 30, 54, 15, fill=A.GOLD_LIGHT),
        el('path', d='M6,52 C6,74 20,86 29,86 C38,86 52,74 52,52', fill='none', stroke=A.GOLD_LIGHT,
           stroke_width=5, stroke_linecap='round'),
        el('path', d='M29,86 L29,102 M16,104 L42,104', fill='none', stroke=A.GOLD_LIGHT, stroke_width=5,
           stroke_linecap='round'),
    ]
    for k in range(4):
        h = 14 + 14 * k
        body.append(rounded(66 + 13 * k, 96 - h, 8, h, 3, fill=A.WHITE if k < level else '#5a5a5a'))
    return svg(120, 120, body)


def cancel():
    body = card()
    body += [
        el('path', d='M78,82 L142,82 L136,156 L84,156 Z', fill='none', stroke='#ff6161', stroke_width=6,
           stroke_linejoin='round'),
        el('path', d='M70,72 L150,72 M96,72 L100,60 L120,60 L124,72', fill='none', stroke='#ff6161', stroke_width=6,
           stroke_linecap='round', stroke_linejoin='round'),
        el('path', d='M60,48 L160,172', fill='none', stroke='#ff6161', stroke_width=7, stroke_linecap='round'),
    ]
    return svg(220, 220, body)


def make(w):
    w.put('ui/game_chat/img_record_bg.svg', svg(220, 220, card()))
    w.put('ui/game_chat/img_record_bg2.svg', cancel())
    for n in (1, 2, 3, 4):
        w.put(f'ui/game_chat/img_record_voice_{n}.svg', microphone(n))
