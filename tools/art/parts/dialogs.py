"""The table dialogs' pictures: the dialog frame and its inner panel, the confirm and cancel
buttons, the dividing lines, the buy-chips track, knob and gold plate, the customer-service
contact buttons and icons by contact kind, the rules dialog's tab underline and its four rule
pictures (the ranking of hands, the insurance rules, the hold'em and the Omaha play rules).

The rule pictures carry their words, drawn with a stroke font of capitals kept here (the shared
font of make_art holds only what the cards need), so they read without a text renderer.
"""

import make_art as A
from make_art import el, svg

# --------------------------------------------------------------------------------------------
# A stroke font of capitals, digits and punctuation (centre lines in a box 100 high, y down)
# --------------------------------------------------------------------------------------------

P = A.parse_path
E = A.ellipse_path

FONT = {
    'A': (64, P('M0,100 L32,0 L64,100 M11.5,64 L52.5,64')),
    'B': (56, P('M4,100 L4,0 L30,0 C45,0 52,9 52,23 C52,37 44,46 28,46 L4,46 '
                'M28,46 C46,46 56,56 56,72 C56,89 45,100 30,100 L4,100')),
    'C': (58, P('M56,16 C50,5 41,0 31,0 C13,0 2,20 2,50 C2,80 13,100 31,100 C41,100 50,95 56,84')),
    'D': (58, P('M4,0 L4,100 L24,100 C46,100 58,80 58,50 C58,20 46,0 24,0 Z')),
    'E': (50, P('M50,0 L4,0 L4,100 L50,100 M4,48 L42,48')),
    'F': (48, P('M48,0 L4,0 L4,100 M4,48 L40,48')),
    'G': (62, P('M56,16 C50,5 41,0 31,0 C13,0 2,20 2,50 C2,80 13,100 31,100 '
                'C47,100 58,90 58,70 L58,56 L34,56')),
    'H': (56, P('M4,0 L4,100 M52,0 L52,100 M4,48 L52,48')),
    'I': (20, P('M10,0 L10,100')),
    'J': (48, P('M44,0 L44,70 C44,90 33,100 22,100 C10,100 3,92 1,80')),
    'K': (58, P('M4,0 L4,100 M56,0 L4,64 M22,42 L58,100')),
    'L': (46, P('M4,0 L4,100 L46,100')),
    'M': (70, P('M4,100 L4,0 L35,70 L66,0 L66,100')),
    'N': (58, P('M4,100 L4,0 L54,100 L54,0')),
    'O': (64, E(32, 50, 31, 50)),
    'P': (52, P('M4,100 L4,0 L28,0 C44,0 52,10 52,26 C52,42 44,52 28,52 L4,52')),
    'Q': (64, E(32, 50, 31, 50) + P('M36,68 L64,100')),
    'R': (56, P('M4,100 L4,0 L30,0 C46,0 54,10 54,25 C54,40 46,50 30,50 L4,50 M28,50 L56,100')),
    'S': (56, P('M52,14 C46,5 38,0 28,0 C14,0 4,9 4,22 C4,36 14,42 29,47 '
                'C45,52 56,59 56,75 C56,90 44,100 28,100 C16,100 6,94 1,84')),
    'T': (60, P('M0,0 L60,0 M30,0 L30,100')),
    'U': (56, P('M4,0 L4,68 C4,88 14,100 28,100 C42,100 52,88 52,68 L52,0')),
    'V': (64, P('M0,0 L32,100 L64,0')),
    'W': (84, P('M0,0 L20,100 L42,22 L64,100 L84,0')),
    'X': (60, P('M2,0 L58,100 M58,0 L2,100')),
    'Y': (60, P('M0,0 L30,50 L60,0 M30,50 L30,100')),
    'Z': (56, P('M4,0 L54,0 L2,100 L54,100')),
    ' ': (28, []),
    '-': (30, P('M2,58 L28,58')),
    '.': (8, P('M4,97 L4,100')),
    ',': (10, P('M6,94 L2,112')),
    ':': (8, P('M4,32 L4,35 M4,97 L4,100')),
    '/': (40, P('M40,0 L0,100')),
    '+': (44, P('M22,32 L22,80 M0,56 L44,56')),
    '=': (44, P('M2,42 L42,42 M2,70 L42,70')),
    '%': (62, E(14, 17, 11, 16) + E(48, 83, 11, 16) + P('M54,0 L8,100')),
    "'": (8, P('M4,0 L4,22')),
    '(': (24, P('M22,0 C6,22 6,78 22,100')),
    ')': (24, P('M2,0 C18,22 18,78 2,100')),
    '>': (40, P('M2,24 L38,56 L2,88')),
}
for _d in '0123456789':
    FONT[_d] = A.GLYPHS[_d]


def write_width(text, height, stroke, gap=None):
    return A.text_width(text, height, stroke, gap, glyphs=FONT) + stroke


def write(text, x, y, height, color, stroke=None, gap=None, anchor='left', opacity=None):
    """`text` in the stroke font, its ink box's top at y; x is its left, centre or right."""
    stroke = stroke if stroke is not None else max(1.6, height * 0.13)
    w = write_width(text, height, stroke, gap)
    if anchor == 'center':
        x -= w / 2
    elif anchor == 'right':
        x -= w
    if not text.strip():
        return []
    return [A.text_el(text, x, y, height, stroke, color, gap, opacity=opacity, glyphs=FONT)]


# --------------------------------------------------------------------------------------------
# Frames, buttons and lines
# --------------------------------------------------------------------------------------------

def rounded(x, y, w, h, r, **kw):
    return el('rect', x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), **kw)


def dialog_frame():
    """The dialog's frame, nine-sliced by the layouts (corners inside the outer third)."""
    defs = [A.linear_gradient('frame', [(0, '#1d4148'), (1, '#0c2226')])]
    body = [rounded(1, 1, 58, 58, 16, fill='url(#frame)', stroke=A.GOLD, stroke_width=2),
            rounded(5, 5, 50, 50, 12, fill='none', stroke=A.GOLD_LIGHT, stroke_width=1, opacity=0.25)]
    return svg(60, 60, body, defs)


def inner_panel():
    return svg(30, 30, [rounded(0.5, 0.5, 29, 29, 8, fill='#061417', opacity=0.75, stroke=A.TEAL_LINE,
                                stroke_width=1, stroke_opacity=0.8)])


def list_panel():
    return svg(30, 30, [rounded(0.5, 0.5, 29, 29, 6, fill='#0a1c20', opacity=0.85)])


def pill_button(top, bottom, lip, w=240, h=84):
    return A.button_svg(top, bottom, lip, False, w, h, 24)


def line_h():
    defs = [A.linear_gradient('fade', [(0, A.GOLD, 0), (0.5, A.GOLD, 0.9), (1, A.GOLD, 0)], 0, 0, 1, 0)]
    return svg(200, 2, [el('rect', x=0, y=0, width=200, height=2, fill='url(#fade)')], defs)


def line_v():
    defs = [A.linear_gradient('fade', [(0, A.GOLD, 0), (0.5, A.GOLD, 0.9), (1, A.GOLD, 0)])]
    return svg(2, 200, [el('rect', x=0, y=0, width=2, height=200, fill='url(#fade)')], defs)


def make_frames(w):
    w.put('ui/global/global_dialog_bg.svg', dialog_frame())
    w.put('ui/global/global_dialog_content_bg.svg', inner_panel())
    w.put('ui/common/img_list_bg.svg', list_panel())
    top, bottom, lip = A.BUTTON_COLOURS['green']
    w.put('ui/global/global_btn_nor.svg', pill_button(top, bottom, lip))
    top, bottom, lip = A.BUTTON_COLOURS['gray']
    w.put('ui/global/global_btn_cancel.svg', pill_button(top, bottom, lip))
    w.put('ui/common/img_line.svg', line_h())
    w.put('ui/common/img_line_v.svg', line_v())


# --------------------------------------------------------------------------------------------
# Buying chips
# --------------------------------------------------------------------------------------------

def make_supply(w):
    # The track (nine-sliced along its length) and the knob.
    defs = [A.linear_gradient('track', [(0, '#04090b'), (1, '#1b3a40')])]
    w.put('ui/dialog/img_slider_bg.svg', svg(48, 18, [
        rounded(1, 1, 46, 16, 8, fill='url(#track)', stroke=A.GOLD, stroke_width=1.5, stroke_opacity=0.7)], defs))
    defs = [A.radial_gradient('knob', [(0, A.GOLD_LIGHT), (0.7, A.GOLD), (1, A.GOLD_DARK)], 26, 24, 34)]
    w.put('ui/dialog/img_slider_ball.svg', svg(60, 60, [
        el('circle', cx=30, cy=32, r=26, fill='#000000', opacity=0.35),
        el('circle', cx=30, cy=30, r=25, fill='url(#knob)', stroke='#6f5515', stroke_width=2),
        el('path', d='M23,21 L23,39 M30,21 L30,39 M37,21 L37,39', fill='none', stroke='#6f5515',
           stroke_width=2.5, stroke_linecap='round', opacity=0.7)], defs))
    # The plate under the gold, nine-sliced to fit its two texts.
    w.put('ui/dialog/img_gold_bg.svg', svg(44, 44, [
        rounded(1, 1, 42, 42, 20, fill='#000000', opacity=0.5, stroke=A.GOLD, stroke_width=1.5,
                stroke_opacity=0.6)]))


# --------------------------------------------------------------------------------------------
# Customer service
# --------------------------------------------------------------------------------------------

# Contact kind -> the button's colours (top, bottom, lip). Kind 0 is the layout's own look.
CONTACT_COLOURS = {
    0: ('#54666c', '#2c3a3e', '#1a2326'),
    1: ('#4fd67c', '#1f9a50', '#115c2e'),
    2: ('#52b4f0', '#1f79c4', '#124a7a'),
    3: ('#f4b55a', '#cf7d22', '#7c4a12'),
}


def contact_icon(kind):
    """A round white badge with the app's mark: a phone in a bubble, a paper plane, an envelope."""
    colour = CONTACT_COLOURS[kind][1]
    body = [el('circle', cx=30, cy=30, r=28, fill=A.WHITE)]
    if kind == 1:
        body += [el('path', d='M30,10 C41,10 50,18 50,29 C50,40 41,48 30,48 C27,48 24,47 21,46 L11,50 L14,41 '
                              'C11,38 10,34 10,29 C10,18 19,10 30,10 Z', fill=colour),
                 el('path', d='M23,20 C21,22 21,26 24,31 C27,36 32,39 36,39 L39,36 L34,32 L31,34 '
                              'C29,33 26,30 25,28 L27,25 L24,20 Z', fill=A.WHITE)]
    elif kind == 2:
        body += [el('path', d='M11,29 L48,14 L41,46 L31,38 L25,44 L25,35 L42,20 L22,33 Z', fill=colour)]
    elif kind == 3:
        body += [rounded(12, 18, 36, 25, 3, fill=colour),
                 el('path', d='M13,20 L30,33 L47,20', fill='none', stroke=A.WHITE, stroke_width=3,
                    stroke_linejoin='round')]
    else:
        body += [el('circle', cx=30, cy=24, r=9, fill=colour),
                 el('path', d='M14,46 C15,36 22,33 30,33 C38,33 45,36 46,46 Z', fill=colour)]
    return svg(60, 60, body)


def make_contacts(w):
    for kind, (top, bottom, lip) in CONTACT_COLOURS.items():
        w.put(f'ui/dialog/btn_contact_{kind}.svg', pill_button(top, bottom, lip, 520, 96))
        w.put(f'ui/dialog/contact_icon_{kind}.svg', contact_icon(kind))


# --------------------------------------------------------------------------------------------
# Rules
# --------------------------------------------------------------------------------------------

RW, RH = 640, 900
INK_LIGHT = '#e8eef0'
MUTED = '#9fb3b8'


def mini_card(x, y, rank, shape, w=50, h=70):
    """A small face-up card: the rank over its suit."""
    colour = A.STYLE_COLORS[0][shape]
    out = [rounded(x + 1, y + 2, w, h, 6, fill='#000000', opacity=0.35),
           rounded(x, y, w, h, 6, fill=A.WHITE, stroke='#9aa5a8', stroke_width=1)]
    rank_h, stroke = 24, 4.2
    gap = stroke * (1.45 if rank == '10' else 0.9)
    rw = A.ink_width(rank, rank_h, stroke, gap)
    out.append(A.text_el(rank, x + (w - rw) / 2, y + 8, rank_h, stroke, colour, gap))
    out += A.suit_els(shape, x + w / 2 - 12, y + 38, 24, colour)
    return out


def rules_frame(title):
    defs = [A.linear_gradient('paper', [(0, '#12323a'), (1, '#081a1e')])]
    body = [rounded(0, 0, RW, RH, 18, fill='url(#paper)')]
    body += write(title, RW / 2, 26, 34, A.GOLD_LIGHT, stroke=4.2, anchor='center')
    body.append(el('rect', x=60, y=80, width=RW - 120, height=2, fill=A.GOLD, opacity=0.6))
    return body, defs


def paragraph(lines, x, y, height=22, step=38, color=INK_LIGHT):
    out = []
    for i, line in enumerate(lines):
        if line:
            out += write(line, x, y + i * step, height, color)
    return out


def card_type_picture():
    body, defs = rules_frame('HAND RANKINGS')
    H, S, C, D = 'heart', 'spade', 'club', 'diamond'
    rows = [
        ('ROYAL FLUSH', [('A', S), ('K', S), ('Q', S), ('J', S), ('10', S)]),
        ('STRAIGHT FLUSH', [('9', H), ('8', H), ('7', H), ('6', H), ('5', H)]),
        ('FOUR OF A KIND', [('Q', S), ('Q', H), ('Q', C), ('Q', D), ('7', S)]),
        ('FULL HOUSE', [('K', H), ('K', C), ('K', D), ('4', S), ('4', H)]),
        ('FLUSH', [('A', D), ('J', D), ('8', D), ('6', D), ('2', D)]),
        ('STRAIGHT', [('10', C), ('9', D), ('8', S), ('7', H), ('6', C)]),
        ('THREE OF A KIND', [('8', S), ('8', H), ('8', D), ('K', C), ('3', S)]),
        ('TWO PAIRS', [('J', H), ('J', C), ('5', S), ('5', D), ('A', H)]),
        ('ONE PAIR', [('10', S), ('10', H), ('K', D), ('7', C), ('2', H)]),
        ('HIGH CARD', [('A', C), ('Q', D), ('9', S), ('6', H), ('3', C)]),
    ]
    top, step = 100, 75
    for i, (name, cards) in enumerate(rows):
        y = top + i * step
        if i % 2 == 0:
            body.append(rounded(24, y - 4, RW - 48, step - 4, 10, fill=A.WHITE, opacity=0.05))
        body += write(str(i + 1), 58, y + 24, 24, A.GOLD_LIGHT, anchor='center')
        body += write(name, 86, y + 25, 22, INK_LIGHT)
        for k, (rank, shape) in enumerate(cards):
            body += mini_card(340 + k * 56, y, rank, shape)
    body += write('1 IS THE STRONGEST HAND', RW / 2, RH - 36, 18, MUTED, anchor='center')
    return svg(RW, RH, body, defs)


def out_card(x, y, rank, shape):
    """A card drawn with a gold ring: an out."""
    return [rounded(x - 5, y - 5, 60, 80, 9, fill='none', stroke=A.GOLD_LIGHT, stroke_width=3)] + \
        mini_card(x, y, rank, shape)


def risk_rule_picture():
    body, defs = rules_frame('INSURANCE RULES')
    H, S, C, D = 'heart', 'spade', 'club', 'diamond'
    body += paragraph([
        'WHEN PLAYERS ARE ALL IN BEFORE THE RIVER,',
        'THE PLAYER AHEAD MAY INSURE HIS POT',
        'AGAINST THE CARDS THAT WOULD BEAT HIM:',
        'THE OUTS.',
    ], 40, 112)
    # The board so far, and two of the outs still in the deck.
    body += write('BOARD', 40, 290, 18, MUTED)
    for k, (rank, shape) in enumerate([('K', S), ('9', H), ('4', H), ('2', C)]):
        body += mini_card(40 + k * 58, 318, rank, shape)
    body += write('OUTS', 330, 290, 18, MUTED)
    body += out_card(336, 318, 'A', H) + out_card(406, 318, '7', H)
    body += write('...', 486, 372, 18, MUTED)
    body += paragraph([
        'THE PREMIUM IS PAID AT ONCE.',
        'IF AN INSURED OUT COMES, THE INSURANCE',
        'PAYS THE PREMIUM TIMES THE ODDS.',
        'FEWER OUTS: HIGHER ODDS.',
        '',
        'RUN IT TWICE OR THREE TIMES:',
        'THE REST OF THE BOARD IS DEALT SEVERAL',
        'TIMES AND THE POT IS SPLIT BY THE RUNS,',
        'WHEN EVERY PLAYER IN THE POT AGREES.',
    ], 40, 430)
    body += write('A DECISION MUST BE MADE BEFORE THE TIMER ENDS', RW / 2, RH - 40, 16, MUTED, anchor='center')
    return svg(RW, RH, body, defs)


def play_rule_picture(omaha):
    title = 'OMAHA' if omaha else "TEXAS HOLD'EM"
    body, defs = rules_frame(title)
    H, S, C, D = 'heart', 'spade', 'club', 'diamond'
    hole = [('A', S), ('K', H), ('Q', D), ('J', C)] if omaha else [('A', S), ('K', H)]
    body += write('YOUR CARDS', 40, 110, 18, MUTED)
    for k, (rank, shape) in enumerate(hole):
        body += mini_card(40 + k * 56, 138, rank, shape)
    body += write('THE BOARD', 300, 110, 18, MUTED)
    for k, (rank, shape) in enumerate([('10', S), ('7', D), ('4', C), ('9', H), ('2', S)]):
        body += mini_card(300 + k * 56, 138, rank, shape)
    body += write('FLOP', 300 + 80, 218, 14, MUTED, anchor='center')
    body += write('TURN', 300 + 3 * 56 + 25, 218, 14, MUTED, anchor='center')
    body += write('RIVER', 300 + 4 * 56 + 25, 218, 14, MUTED, anchor='center')
    if omaha:
        lines = [
            'EACH PLAYER GETS 4 HOLE CARDS.',
            'THE HAND IS MADE OF EXACTLY 2 OF YOUR',
            'CARDS AND EXACTLY 3 OF THE BOARD.',
            '',
            'POT LIMIT: A BET OR RAISE IS AT MOST',
            'THE SIZE OF THE POT.',
            '',
            'BLINDS: THE SMALL AND BIG BLIND POST',
            'BEFORE THE CARDS ARE DEALT.',
            'BETTING ROUNDS: PRE-FLOP, FLOP, TURN, RIVER.',
            'ACTIONS: FOLD, CHECK, CALL, RAISE.',
            '',
            'THE BEST HAND AT THE SHOWDOWN WINS.',
        ]
    else:
        lines = [
            'EACH PLAYER GETS 2 HOLE CARDS.',
            '5 CARDS ARE SHARED ON THE BOARD:',
            'FLOP 3, TURN 1, RIVER 1.',
            '',
            'MAKE THE BEST 5-CARD HAND FROM ANY OF',
            'YOUR 2 CARDS AND THE 5 ON THE BOARD.',
            '',
            'BLINDS: THE SMALL AND BIG BLIND POST',
            'BEFORE THE CARDS ARE DEALT.',
            'BETTING ROUNDS: PRE-FLOP, FLOP, TURN, RIVER.',
            'ACTIONS: FOLD, CHECK, CALL, RAISE, ALL IN.',
            '',
            'THE BEST HAND AT THE SHOWDOWN WINS.',
        ]
    body += paragraph(lines, 40, 262)
    return svg(RW, RH, body, defs)


def make_rules(w):
    w.put('ui/dialog/img_game_explain_card_type.svg', card_type_picture())
    w.put('ui/dialog/img_game_explain_rule.svg', risk_rule_picture())
    w.put('ui/dialog/img_game_dz_rule.svg', play_rule_picture(False))
    w.put('ui/dialog/img_game_omaha_rule.svg', play_rule_picture(True))
    # The selected tab's underline.
    w.put('ui/dialog/img_tab_line.svg', svg(120, 6, [rounded(0, 0, 120, 6, 3, fill=A.GOLD_LIGHT)]))


def make(w):
    make_frames(w)
    make_supply(w)
    make_contacts(w)
    make_rules(w)
