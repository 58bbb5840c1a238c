"""My seat's own pictures: the eye that marks a card to be shown after the hand, and the guide
that rises from my cards while I drag them up to fold."""

import make_art as A


def show_card_eye():
    # An open eye on a dark round badge, small enough for a card's corner.
    s = 36
    c = s / 2
    lid = (f'M{A.num(c - 13)},{A.num(c)} C{A.num(c - 7)},{A.num(c - 9)} {A.num(c + 7)},{A.num(c - 9)} '
           f'{A.num(c + 13)},{A.num(c)} C{A.num(c + 7)},{A.num(c + 9)} {A.num(c - 7)},{A.num(c + 9)} '
           f'{A.num(c - 13)},{A.num(c)} Z')
    body = [A.el('circle', cx=c, cy=c, r=c - 1, fill=A.TEAL_DARK, stroke=A.GOLD, stroke_width=2, opacity=0.92),
            A.el('path', d=lid, fill=A.WHITE),
            A.el('circle', cx=c, cy=c, r=5, fill=A.TEAL),
            A.el('circle', cx=c + 1.5, cy=c - 1.5, r=1.6, fill=A.WHITE)]
    return A.svg(s, s, body)


def give_up_master():
    # A tall fading column with chevrons pointing up: where the cards go to fold.
    w, h = 120, 300
    defs = [A.linear_gradient('fade', [(0, A.GOLD_LIGHT, 0), (0.55, A.GOLD_LIGHT, 0.18), (1, A.GOLD_LIGHT, 0.35)],
                              0, 0, 0, 1)]
    body = [A.el('path', d=A.path_d(A.parse_path(f'M10,0 L110,0 L110,{h} L10,{h} Z')), fill='url(#fade)')]
    for k, y in enumerate((40, 95, 150)):
        op = 0.9 - 0.25 * k
        body.append(A.el('path', d=f'M30,{y + 28} L60,{y} L90,{y + 28}', fill='none', stroke=A.GOLD_LIGHT,
                         stroke_width=8, stroke_linecap='round', stroke_linejoin='round', opacity=op))
    return A.svg(w, h, body, defs)


def make(w):
    w.put('ui/playgame/img_show_card.svg', show_card_eye())
    w.put('ui/playgame/img_give_up_master.svg', give_up_master())
