"""Card pieces beside the faces and the turning frames: the dimming mask and the small pictures
that stand for another player's face-down hand (two cards, and four at Omaha tables)."""

import make_art as A

W, H, R = A.CARD_W, A.CARD_H, A.CARD_R


def card_mask():
    # Dark enough to read as "not in the best hand", light enough to keep the face legible.
    body = [A.el('rect', x=0, y=0, width=W, height=H, rx=R, fill='#000000', opacity=0.5)]
    return A.svg(W, H, body)


def small_back(cx, cy, angle, s):
    """A card back shrunk by s, centred at (cx, cy) and turned by angle degrees."""
    m = A.translate(-W / 2, -H / 2).then(A.scale(s)).then(A.rotate(angle)).then(A.translate(cx, cy))
    a, b, c, d, e, f = m.m
    shadow = A.el('rect', x=2, y=3, width=W, height=H, rx=R, fill='#000000', opacity=0.35)
    return ([f'<g transform="matrix({A.num(a)} {A.num(b)} {A.num(c)} {A.num(d)} {A.num(e)} {A.num(f)})">', shadow]
            + A.card_back_els() + ['</g>'])


def small_pokers(n):
    w, h = (76, 70) if n == 2 else (104, 72)
    s = 0.34
    spread = 14 if n == 2 else 10
    step = 16 if n == 2 else 14
    body = []
    for i in range(n):
        k = i - (n - 1) / 2
        body += small_back(w / 2 + k * step, h / 2 + abs(k) * 2, k * spread, s)
    return A.svg(w, h, body, A.BACK_DEFS)


def make(w):
    w.put('card/card_mask.svg', card_mask())
    w.put('card/img_double_small_poker.svg', small_pokers(2))
    w.put('card/img_four_small_poker.svg', small_pokers(4))
