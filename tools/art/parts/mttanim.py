"""The tournament table's enter animation "qianquan": one skeleton with a burst of light behind
two badges, of which the table shows one: "qianquan" (a stack of coins under the words IN THE
MONEY) when the field reaches the paid places, "juesai" (a trophy over the words FINAL TABLE)
when my table becomes the final one. The sheet holds the burst and both badges side by side.
"""

import json
import math

import make_art as A
from make_art import el, svg
from parts import dialogs as D

# Frames on the sheet: name -> (x, y, w, h).
BURST = (0, 0, 300, 300)
MONEY = (300, 0, 340, 230)
FINAL = (300, 230, 340, 230)


def dump(obj):
    return json.dumps(obj, indent=2, sort_keys=True) + '\n'


def burst():
    cx, cy = BURST[0] + BURST[2] / 2, BURST[1] + BURST[3] / 2
    r = BURST[2] / 2 - 2
    body = [el('circle', cx=cx, cy=cy, r=r * 0.55, fill='url(#mtt_glow)')]
    for k in range(16):
        a = math.radians(k * 22.5)
        half = 0.07 if k % 2 == 0 else 0.04
        reach = r if k % 2 == 0 else r * 0.8
        body.append(el('path', d=f'M{cx},{cy} L{cx + reach * math.cos(a - half):.1f},{cy + reach * math.sin(a - half):.1f} '
                                 f'L{cx + reach * math.cos(a + half):.1f},{cy + reach * math.sin(a + half):.1f} Z',
                       fill='#ffe27a', opacity=0.5))
    return body


def ribbon(x, y, w, text):
    """The word plate under a badge's picture: a red ribbon with folded ends and gold words."""
    h = 62
    tail = 22
    body = [
        el('path', d=f'M{x},{y + 12} L{x + tail},{y + 12} L{x + tail},{y + h + 8} L{x},{y + h + 8} '
                     f'L{x + 10},{y + (h + 20) / 2} Z', fill='#7a1020'),
        el('path', d=f'M{x + w},{y + 12} L{x + w - tail},{y + 12} L{x + w - tail},{y + h + 8} L{x + w},{y + h + 8} '
                     f'L{x + w - 10},{y + (h + 20) / 2} Z', fill='#7a1020'),
        D.rounded(x + 14, y, w - 28, h, 12, fill='url(#mtt_ribbon)', stroke=A.GOLD_LIGHT, stroke_width=3),
    ]
    height = 30
    while D.write_width(text, height, height * 0.16) > w - 56 and height > 12:
        height -= 1
    body += D.write(text, x + w / 2, y + (h - height) / 2, height, '#fff3b0', stroke=height * 0.16,
                    anchor='center')
    return body


def coins(x, y):
    """Three stacks of gold coins, the middle one tallest, seen slightly from above."""
    body = []
    for sx, count in ((x + 70, 4), (x + 170, 6), (x + 270, 3)):
        for k in range(count):
            cy = y + 120 - k * 16
            body.append(el('ellipse', cx=sx, cy=cy + 6, rx=44, ry=14, fill=A.GOLD_DARK))
            body.append(el('rect', x=sx - 44, y=cy - 2, width=88, height=8, fill=A.GOLD_DARK))
            body.append(el('ellipse', cx=sx, cy=cy - 2, rx=44, ry=14, fill='url(#mtt_coin)', stroke=A.GOLD_DARK,
                           stroke_width=2))
        top = y + 120 - (count - 1) * 16 - 2
        body.append(el('ellipse', cx=sx, cy=top, rx=26, ry=7, fill='none', stroke='#fff3b0', stroke_width=2,
                       opacity=0.8))
    return body


def trophy(x, y):
    """A two-handled cup with a star, over a two-step base."""
    cx = x + 170
    return [
        el('path', d=f'M{cx - 50},{y + 22} C{cx - 92},{y + 22} {cx - 88},{y + 74} {cx - 36},{y + 92}', fill='none',
           stroke=A.GOLD, stroke_width=10, stroke_linecap='round'),
        el('path', d=f'M{cx + 50},{y + 22} C{cx + 92},{y + 22} {cx + 88},{y + 74} {cx + 36},{y + 92}', fill='none',
           stroke=A.GOLD, stroke_width=10, stroke_linecap='round'),
        el('path', d=f'M{cx - 58},{y + 8} L{cx + 58},{y + 8} C{cx + 58},{y + 78} {cx + 36},{y + 110} {cx},{y + 114} '
                     f'C{cx - 36},{y + 110} {cx - 58},{y + 78} {cx - 58},{y + 8} Z', fill='url(#mtt_cup)',
           stroke=A.GOLD_DARK, stroke_width=3),
        el('path', d=f'M{cx},{y + 30} L{cx + 8},{y + 50} L{cx + 30},{y + 50} L{cx + 12},{y + 63} L{cx + 19},{y + 84} '
                     f'L{cx},{y + 71} L{cx - 19},{y + 84} L{cx - 12},{y + 63} L{cx - 30},{y + 50} L{cx - 8},{y + 50} Z',
           fill='#fff3b0', stroke=A.GOLD_DARK, stroke_width=1.5),
        el('rect', x=cx - 10, y=y + 112, width=20, height=22, fill=A.GOLD_DARK),
        el('rect', x=cx - 40, y=y + 132, width=80, height=16, rx=4, fill=A.GOLD, stroke=A.GOLD_DARK, stroke_width=2),
    ]


def make(w):
    defs = [A.radial_gradient('mtt_glow', [(0, '#fff6c8', 0.9), (1, '#ffd24a', 0)], BURST[2] / 2, BURST[3] / 2,
                              BURST[2] * 0.3),
            A.linear_gradient('mtt_ribbon', [(0, '#d8263a'), (1, '#8e1222')]),
            A.linear_gradient('mtt_coin', [(0, '#fff3b0'), (0.5, A.GOLD_LIGHT), (1, A.GOLD)]),
            A.linear_gradient('mtt_cup', [(0, '#fbe7a1'), (0.55, A.GOLD), (1, A.GOLD_DARK)], x1=0, y1=0, x2=1, y2=0)]
    mx, my, mw, _ = MONEY
    fx, fy, fw, _ = FINAL
    body = burst() + coins(mx, my) + ribbon(mx + 4, my + 150, mw - 8, 'IN THE MONEY')
    body += trophy(fx, fy) + ribbon(fx + 4, fy + 150, fw - 8, 'FINAL TABLE')
    w.put('animations/qianquan/qianquan0.svg', svg(MONEY[0] + MONEY[2], FINAL[1] + FINAL[3], body, defs))
    frames = {name: {'x': f[0], 'y': f[1], 'w': f[2], 'h': f[3]}
              for name, f in (('qianquan_guang.png', BURST), ('qianquan_money.png', MONEY),
                              ('qianquan_final.png', FINAL))}
    w.put('animations/qianquan/qianquan0.plist', dump({'image': 'qianquan0.png', 'frames': frames}))
    # The burst swells and turns behind the badge; the badge drops in, settles, stands and fades.
    burst_track = [{'t': 0, 'scale': 0.3, 'opacity': 0, 'rotation': 0},
                   {'t': 0.4, 'scale': 1.15, 'opacity': 255, 'rotation': 20},
                   {'t': 2.2, 'scale': 1.0, 'opacity': 220, 'rotation': 80},
                   {'t': 2.6, 'scale': 1.0, 'opacity': 0, 'rotation': 95}]
    badge_track = [{'t': 0, 'scale': 2.2, 'opacity': 0, 'y': 60},
                   {'t': 0.3, 'scale': 0.92, 'opacity': 255, 'y': 0},
                   {'t': 0.45, 'scale': 1.05},
                   {'t': 0.6, 'scale': 1.0},
                   {'t': 2.3, 'scale': 1.0, 'opacity': 255},
                   {'t': 2.6, 'scale': 1.1, 'opacity': 0}]
    w.put('animations/qianquan/qianquan.ExportJson', dump({
        'sheets': ['qianquan0.plist'],
        'parts': [{'name': 'guang', 'frame': 'qianquan_guang.png', 'x': 0, 'y': 20, 'z': 0},
                  {'name': 'qianquan', 'frame': 'qianquan_money.png', 'x': 0, 'y': 0, 'z': 1},
                  {'name': 'juesai', 'frame': 'qianquan_final.png', 'x': 0, 'y': 0, 'z': 1}],
        'movements': [{'name': 'Animation1', 'duration': 2.6, 'loop': False,
                       'tracks': {'guang': burst_track, 'qianquan': badge_track, 'juesai': badge_track}}]}))
