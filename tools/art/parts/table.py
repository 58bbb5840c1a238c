"""The table's own pictures: the seat plates and head frame, the seat, invite and start buttons,
the blind markers, the bottom bar's buttons, the desk information plate, the board frame, the
status bar, the time-bank button, and the pieces of the action panel and the pre-select toggles.

Only the plain (default style) pictures are required; the head frame and the sit-down seat also
get the variants of the other table styles, which the resource table picks up when present.
"""

import math

import make_art as A
from make_art import el, svg

# Letters the shared stroke font lacks (glyph centre lines in a box 100 high, y down).
EXTRA_GLYPHS = {
    'S': (56, A.parse_path('M52,14 C46,5 38,0 28,0 C14,0 4,9 4,22 C4,36 14,42 29,47 '
                           'C45,52 56,59 56,75 C56,90 44,100 28,100 C16,100 6,94 1,84')),
    'T': (60, A.parse_path('M0,0 L60,0 M30,0 L30,100')),
    'I': (20, A.parse_path('M10,0 L10,100')),
    'B': (56, A.parse_path('M4,100 L4,0 L30,0 C45,0 52,9 52,23 C52,37 44,46 28,46 L4,46 '
                           'M28,46 C46,46 56,56 56,72 C56,89 45,100 30,100 L4,100')),
}
for _name, _glyph in EXTRA_GLYPHS.items():
    A.GLYPHS.setdefault(_name, _glyph)

# Ring colour of the head frame per table style (0 is the plain picture).
STYLE_RINGS = {0: (A.GOLD, A.GOLD_LIGHT), 1: ('#4aa3d9', '#9fd3f3'), 2: ('#4fcf7a', '#a9efc0'),
               3: ('#a66be0', '#d6b6f5')}


def rounded(x, y, w, h, r, **kw):
    return el('rect', x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), **kw)


def plate(w, h, r, fill, opacity, stroke=None, stroke_opacity=None):
    """A nine-slice friendly rounded plate (corners well inside a third of the picture)."""
    return svg(w, h, [rounded(1, 1, w - 2, h - 2, r, fill=fill, opacity=opacity, stroke=stroke,
                              stroke_width=1.5 if stroke else None, stroke_opacity=stroke_opacity)])


def head_frame(style):
    ring, light = STYLE_RINGS[style]
    defs = [A.radial_gradient('hf', [(0, '#1f4b54'), (1, '#081418')], 62, 54, 70)]
    body = [el('circle', cx=62, cy=63.5, r=60, fill='#000000', opacity=0.35),
            el('circle', cx=62, cy=62, r=59, fill='url(#hf)', stroke=ring, stroke_width=4),
            el('circle', cx=62, cy=62, r=53, fill='none', stroke=light, stroke_width=1.2, opacity=0.45)]
    return svg(124, 124, body, defs)


def sit_down_seat(style):
    """The button of an empty place a spectator may take: a bright plate with the word."""
    ring, light = STYLE_RINGS[style]
    defs = [A.radial_gradient('plate', [(0, '#2f7380'), (1, '#0d262c')], 60, 48, 66)]
    body = [el('circle', cx=60, cy=61.5, r=57, fill='#000000', opacity=0.35),
            el('circle', cx=60, cy=60, r=56, fill='url(#plate)', stroke=ring, stroke_width=4),
            el('circle', cx=60, cy=60, r=49, fill='none', stroke=light, stroke_width=1.5, opacity=0.5),
            A.text_centered('SIT', 60, 45, 30, 6, light)]
    return svg(120, 120, body, defs)


def sit_empty_seat(style):
    """An empty place while I sit elsewhere: only marks the seat, takes no tap."""
    ring, _ = STYLE_RINGS[style]
    body = [el('circle', cx=60, cy=60, r=54, fill='#000000', opacity=0.28, stroke=ring, stroke_width=2.5,
               stroke_opacity=0.45, stroke_dasharray='8 6'),
            el('circle', cx=60, cy=60, r=9, fill=ring, opacity=0.35)]
    return svg(120, 120, body)


def round_button(icon_body, size=84, top='#2a5d66', bottom='#0f2b31'):
    defs = [A.linear_gradient('rb', [(0, top), (1, bottom)])]
    c = size / 2
    body = [el('circle', cx=c, cy=c + 2, r=c - 2, fill='#000000', opacity=0.35),
            el('circle', cx=c, cy=c, r=c - 3, fill='url(#rb)', stroke=A.GOLD, stroke_width=2, stroke_opacity=0.7)]
    return svg(size, size, body + icon_body, defs)


def line(d, width=5, color=A.GOLD_LIGHT, opacity=None):
    return el('path', d=d, fill='none', stroke=color, stroke_width=float(width), stroke_linecap='round',
              stroke_linejoin='round', opacity=opacity)


def make_seat(w):
    for style in STYLE_RINGS:
        suffix = '' if style == 0 else f'_{style}'
        w.put(f'ui/playgame/game_player_bg{suffix}.svg', head_frame(style))
    for style in STYLE_RINGS:
        suffix = '' if style == 0 else f'_{style}'
        w.put(f'ui/playgame/playgame_sitdown_seat{suffix}.svg', sit_down_seat(style))
        w.put(f'ui/playgame/playgame_sitempty_seat{suffix}.svg', sit_empty_seat(style))
    w.put('ui/playgame/seat_name_bg.svg', plate(42, 42, 10, '#050b0d', 0.72, A.GOLD_LIGHT, 0.25))
    w.put('ui/playgame/seat_gold_bg.svg', plate(42, 42, 12, '#000000', 0.62, A.GOLD, 0.55))
    # The back-to-seat label: an arrow curling back.
    w.put('ui/playgame/btn_im_back.svg', svg(96, 44, [
        rounded(1, 1, 94, 42, 21, fill='#1e9a4b', stroke='#125f2f', stroke_width=2),
        line('M62,14 C78,14 78,32 62,32 L34,32', 5, A.WHITE),
        line('M42,24 L32,32 L42,40', 5, A.WHITE)]))


def make_buttons(w):
    # Invite: a dashed ring with a person and a plus.
    body = [el('circle', cx=55, cy=55, r=51, fill='#000000', opacity=0.35, stroke=A.WHITE, stroke_width=2.5,
               stroke_opacity=0.5, stroke_dasharray='8 6'),
            el('circle', cx=48, cy=44, r=12, fill=A.GOLD_LIGHT, opacity=0.9),
            el('path', d='M26,78 C28,62 36,58 48,58 C60,58 68,62 70,78 Z', fill=A.GOLD_LIGHT, opacity=0.9),
            line('M78,40 L78,62 M67,51 L89,51', 5, A.WHITE)]
    w.put('ui/playgame/invite_friend_btn.svg', svg(110, 110, body))

    # Start: a green pill with a play mark and the word.
    defs = [A.linear_gradient('go', [(0, '#5bd884'), (1, '#1e9a4b')])]
    body = [rounded(2, 5, 236, 78, 39, fill='#000000', opacity=0.3),
            rounded(2, 2, 236, 76, 38, fill='url(#go)', stroke='#125f2f', stroke_width=2.5),
            el('path', d='M34,22 L62,40 L34,58 Z', fill=A.WHITE),
            A.text_el('START', 80, 22, 36, 6, A.WHITE)]
    w.put('ui/playgame/img_begingame.svg', svg(240, 84, body, defs))

    # Blind markers.
    for name, text, colour in (('game_small_blind_icon', 'SB', '#3b7bd6'), ('game_big_blind_icon', 'BB', '#d6493b')):
        body = [el('circle', cx=22, cy=23, r=20, fill='#000000', opacity=0.3),
                el('circle', cx=22, cy=22, r=19.5, fill=colour, stroke=A.WHITE, stroke_width=2),
                A.text_centered(text, 22, 13, 18, 3.4, A.WHITE)]
        w.put(f'ui/playgame/{name}.svg', svg(44, 44, body))

    # Rest of the board: two cards with an eye.
    body = [rounded(18, 14, 40, 56, 6, fill=A.WHITE, stroke=A.INK, stroke_width=2, transform='rotate(-12 38 42)'),
            rounded(34, 18, 40, 56, 6, fill=A.WHITE, stroke=A.INK, stroke_width=2, transform='rotate(10 54 46)'),
            el('ellipse', cx=52, cy=50, rx=18, ry=10, fill='none', stroke=A.RED, stroke_width=3),
            el('circle', cx=52, cy=50, r=4.5, fill=A.RED)]
    w.put('ui/playgame/left_card.svg', svg(90, 90, body))

    # Bottom bar and corner buttons.
    smile = [el('circle', cx=42, cy=42, r=20, fill='none', stroke=A.GOLD_LIGHT, stroke_width=4),
             el('circle', cx=35, cy=37, r=3, fill=A.GOLD_LIGHT), el('circle', cx=49, cy=37, r=3, fill=A.GOLD_LIGHT),
             line('M32,48 C37,55 47,55 52,48', 4)]
    w.put('ui/playgame/btn_chat_face.svg', round_button(smile))
    bubble = [el('path', d='M20,24 L64,24 C67,24 68,25 68,28 L68,52 C68,55 67,56 64,56 L38,56 L28,66 L30,56 '
                           'L20,56 C17,56 16,55 16,52 L16,28 C16,25 17,24 20,24 Z', fill='none', stroke=A.GOLD_LIGHT,
                  stroke_width=4, stroke_linejoin='round'),
              line('M27,35 L57,35 M27,45 L49,45', 4)]
    w.put('ui/playgame/btn_chat_text.svg', round_button(bubble))
    mic = [rounded(34, 18, 16, 30, 8, fill=A.GOLD_LIGHT),
           line('M26,40 C26,54 58,54 58,40 M42,52 L42,64 M33,64 L51,64', 4)]
    w.put('ui/playgame/btn_chat_audio.svg', round_button(mic))
    records = [line('M26,28 L58,28 M26,42 L58,42 M26,56 L48,56', 5)]
    w.put('ui/playgame/btn_game_record.svg', round_button(records))
    bars = [line('M28,60 L28,46 M42,60 L42,30 M56,60 L56,38', 7)]
    w.put('ui/playgame/btn_rt_record.svg', round_button(bars))
    menu = [line('M26,30 L58,30 M26,42 L58,42 M26,54 L58,54', 5)]
    w.put('ui/playgame/btn_menu.svg', round_button(menu, 76))
    w.put('ui/playgame/img_red_dot.svg', svg(30, 30, [el('circle', cx=15, cy=15, r=14, fill=A.RED,
                                                         stroke=A.WHITE, stroke_width=2)]))
    w.put('ui/playgame/img_red_more.svg', svg(30, 30, [
        el('circle', cx=15, cy=15, r=14, fill=A.RED, stroke=A.WHITE, stroke_width=2),
        el('circle', cx=9, cy=15, r=2.2, fill=A.WHITE), el('circle', cx=15, cy=15, r=2.2, fill=A.WHITE),
        el('circle', cx=21, cy=15, r=2.2, fill=A.WHITE)]))


def make_panels(w):
    # The desk information plate, a light band that the dark info texts sit on.
    w.put('ui/playgame/desk_info_bg.svg', plate(42, 42, 14, '#e8f3ee', 0.34))
    # The board frame: five faint card outlines are drawn by the board; this is its dashed border.
    w.put('ui/playgame/card_kuang.svg', svg(42, 42, [
        rounded(2, 2, 38, 38, 10, fill='#000000', opacity=0.12, stroke=A.GOLD_LIGHT, stroke_width=1.5,
                stroke_opacity=0.35, stroke_dasharray='5 4')]))
    w.put('ui/playgame/img_blind_chips.svg', svg(26, 26, [
        el('circle', cx=13, cy=13, r=12, fill='#f28a1e', stroke=A.WHITE, stroke_width=2),
        el('circle', cx=13, cy=13, r=6, fill='none', stroke=A.WHITE, stroke_width=1.5, stroke_dasharray='3 2')]))
    # Status bar: battery and the four network strengths.
    w.put('ui/playgame/battery_bg.svg', svg(44, 22, [
        rounded(1, 1, 38, 20, 4, fill='none', stroke=A.WHITE, stroke_width=2, stroke_opacity=0.8),
        rounded(40, 7, 3, 8, 1, fill=A.WHITE, opacity=0.8)]))
    w.put('ui/playgame/battery_bar.svg', svg(34, 14, [rounded(0, 0, 34, 14, 2, fill=A.WHITE)]))
    for n in range(1, 5):
        body = []
        for k in range(4):
            h = 6 + k * 5
            body.append(rounded(2 + k * 8, 24 - h, 6, h, 1.5, fill=A.WHITE, opacity=0.95 if k < n else 0.25))
        w.put(f'ui/playgame/img_wifi_signals_{n}.svg', svg(34, 26, body))
    # Time bank: an hourglass on a round button, and the diamond of its price.
    glass = [line('M30,22 L54,22 M30,62 L54,62', 4),
             el('path', d='M32,24 C32,36 52,38 52,42 C52,46 32,48 32,60 L52,60 C52,48 32,46 32,42 '
                          'C32,38 52,36 52,24 Z', fill='none', stroke=A.GOLD_LIGHT, stroke_width=3.5,
                stroke_linejoin='round')]
    w.put('ui/playgame/btn_calltime.svg', round_button(glass))
    w.put('ui/playgame/img_calltimecoin.svg', svg(26, 26, [
        el('path', d='M13,2 L24,12 L13,24 L2,12 Z', fill='#5ad3f2', stroke=A.WHITE, stroke_width=1.5)]))


def toggle(selected, colour):
    defs = [A.linear_gradient('tg', [(0, A.shade(colour, 1.25)), (1, colour)])]
    body = [rounded(2, 4, 196, 68, 18, fill='#000000', opacity=0.3),
            rounded(2, 2, 196, 66, 18, fill='url(#tg)' if selected else '#0d1f24', opacity=None if selected else 0.85,
                    stroke=colour, stroke_width=3),
            rounded(14, 21, 26, 26, 6, fill='none', stroke=A.WHITE, stroke_width=3, stroke_opacity=0.9)]
    if selected:
        body.append(line('M18,34 L25,41 L37,26', 4, A.WHITE))
    return svg(200, 72, body, defs)


def make_action_panel(w):
    # Pre-select toggles: check-or-fold, call, check; each plain and marked.
    for n, colour in ((5, '#cf3128'), (6, '#1f6ed0'), (8, '#1e9a4b')):
        w.put(f'ui/playgame/btn_bet_{n}.svg', toggle(False, colour))
        w.put(f'ui/playgame/btn_bet_{n}_sel.svg', toggle(True, colour))
    # Raise slider: the track, the fill (plain and damped), the thumb, the help bubble and +/-.
    w.put('ui/playgame/img_lagan_bet1.svg', svg(40, 120, [rounded(6, 2, 28, 116, 14, fill='#000000', opacity=0.55,
                                                                   stroke=A.GOLD, stroke_width=2)]))
    defs = [A.linear_gradient('fill', [(0, '#f3d77a'), (1, '#d9893a')])]
    w.put('ui/playgame/img_lagan_bet2.svg', svg(40, 120, [rounded(9, 4, 22, 112, 11, fill='url(#fill)')], defs))
    defs = [A.linear_gradient('fill', [(0, '#ff7a6a'), (1, '#cf3128')])]
    w.put('ui/playgame/img_lagan_bet3.svg', svg(40, 120, [rounded(9, 4, 22, 112, 11, fill='url(#fill)')], defs))
    defs = [A.linear_gradient('th', [(0, '#55abff'), (1, '#1f6ed0')])]
    w.put('ui/playgame/img_add_bet_bg_2.svg', svg(130, 56, [
        rounded(2, 4, 126, 50, 25, fill='#000000', opacity=0.3),
        rounded(2, 2, 126, 50, 25, fill='url(#th)', stroke='#134784', stroke_width=2)], defs))
    w.put('ui/playgame/img_add_help_bg.svg', plate(42, 42, 12, '#050b0d', 0.85, A.GOLD, 0.7))
    plus = [line('M42,28 L42,56 M28,42 L56,42', 6, A.WHITE)]
    minus = [line('M28,42 L56,42', 6, A.WHITE)]
    w.put('ui/playgame/btn_help_add.svg', round_button(plus))
    w.put('ui/playgame/btn_help_reduce.svg', round_button(minus))
    w.put('ui/playgame/image_allin.svg', plate(42, 42, 12, '#2a0606', 0.9, '#ff4747', 0.9))


def make(w):
    make_seat(w)
    make_buttons(w)
    make_panels(w)
    make_action_panel(w)
