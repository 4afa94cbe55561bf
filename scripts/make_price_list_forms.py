#!/usr/bin/env python3
"""Writes the report forms of the appraisal price list into resources/Cor_V8.

The list pages (part 1) put their column edges where the list routine draws its
right-aligned prices and left-aligned texts; rows are 12 mm apart from y = 5350
(site pages from y = 5400). The site pages of styles 1–11 put their
columns where the routine draws the record texts; those of styles 12–15 carry one
named item a value and row. Landscape A4; B4 and A3 are reached by the zoom.

Run from the repository root: scripts/make_price_list_forms.py
"""

import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "Cor_V8")

GOTHIC = "ＭＳ ゴシック"
MINCHO = "ＭＳ 明朝"


def font(w, h, name=GOTHIC):
    return {"name": name, "width": w, "height": h}


HEAD_TOP = 4150
LIST_TOP = 5350
SITE_TOP = 5400
PITCH = 1200
ROWS = 10

# Column heads of the price columns: caption, year item above it.
PRICE_HEADS = {
    "A": ("今回標準価格", "年度A"),
    "B": ("前回標準価格", "年度B"),
    "C": ("今回鑑定価格", "年度C"),
    "D": ("前回鑑定価格", "年度D"),
    "r1": ("率 A/B", None),
    "r2": ("率 C/D", None),
}

# Per list style: the columns left to right as (key, left, right). Keys: chk study
# lines (a column of their own, whatever the names beside them take), sub subcommittee and representative, muni municipality and appraiser, no
# order number, site site number, loc location, use use class, A–D prices, r1 r2
# ratios, op opinion.
LIST_STYLES = {
    1: [("no", 0, 2900), ("site", 2900, 6700), ("loc", 6700, 13700), ("use", 13700, 15200),
        ("A", 15200, 17500), ("B", 17500, 19900), ("C", 19900, 22400), ("D", 22400, 24800),
        ("r1", 24800, 26400), ("r2", 26400, 27900)],
    2: [("chk", 0, 2000), ("muni", 2000, 5300), ("no", 5300, 6300), ("site", 6300, 9700),
        ("loc", 9700, 15200), ("use", 15200, 16300), ("A", 16300, 18700), ("B", 18700, 20900),
        ("C", 20900, 23200), ("D", 23200, 25400), ("r1", 25400, 26700), ("r2", 26700, 28000)],
    3: [("chk", 0, 2000), ("muni", 2000, 5300), ("no", 5300, 6300), ("site", 6300, 9700),
        ("loc", 9700, 14300), ("use", 14300, 15400), ("A", 15400, 17700), ("B", 17700, 19600),
        ("C", 19600, 21600), ("D", 21600, 23500), ("r1", 23500, 24600), ("r2", 24600, 25700),
        ("op", 25700, 28000)],
    4: [("chk", 0, 2400), ("sub", 2400, 4400), ("muni", 4400, 6900), ("no", 6900, 7800), ("site", 7800, 11100),
        ("loc", 11100, 14300), ("use", 14300, 15400), ("A", 15400, 17700), ("B", 17700, 19600),
        ("C", 19600, 21600), ("D", 21600, 23500), ("r1", 23500, 24600), ("r2", 24600, 25700),
        ("op", 25700, 28000)],
    5: [("chk", 0, 2800), ("sub", 2800, 5000), ("muni", 5000, 8200), ("no", 8200, 9100), ("site", 9100, 12600),
        ("loc", 12600, 16400), ("use", 16400, 17600), ("A", 17600, 20000), ("B", 20000, 21900),
        ("C", 21900, 23900), ("D", 23900, 25800), ("r1", 25800, 26900), ("r2", 26900, 28000)],
    8: [("no", 0, 2900), ("site", 2900, 6700), ("loc", 6700, 11200), ("use", 11200, 12700),
        ("A", 12700, 15200), ("B", 15200, 17600), ("C", 17600, 20100), ("D", 20100, 22500),
        ("r1", 22500, 23800), ("r2", 23800, 25000), ("op", 25000, 28000)],
    9: [("no", 0, 2900), ("site", 2900, 6700), ("loc", 6700, 15000), ("use", 15000, 17000),
        ("A", 17000, 21200), ("op", 21200, 28000)],
    12: [("no", 0, 3400), ("site", 3400, 7200), ("loc", 7200, 11400), ("use", 11400, 12800),
         ("A", 12800, 15400), ("B", 15400, 17550), ("C", 17550, 19750), ("D", 19750, 21900),
         ("r1", 21900, 23400), ("r2", 23400, 24800), ("op", 24800, 28000)],
}
LIST_STYLES[11] = LIST_STYLES[8]
LIST_STYLES[10] = LIST_STYLES[9]
for s in (13, 14, 15):
    LIST_STYLES[s] = LIST_STYLES[12]

CAPTIONS = {
    "chk": "検討対象", "sub": "分科会／代表鑑定士", "muni": "市区町村／鑑定士", "no": "No.",
    "site": "標準宅地番号", "loc": "所在及び地番", "use": "用途区分", "op": "意　　見",
}

# List-page titles of the forms whose title the routine does not set.
LIST_TITLES = {
    "kl_03_11": "担当鑑定メモ価格（１）",
    "kl_03_21": "担当鑑定メモ価格一覧表（１）",
    "kl_03_23": "鑑定価格一覧表（１）",
    "kl_03_31": "分科会別鑑定メモ価格一覧表（１）",
    "kl_03_41": "全体鑑定メモ価格一覧表（１）",
    "kl_03_51": "最終鑑定メモ価格一覧表（１）",
    "kl_03_81": "鑑定価格一覧表（メモ価格用）（１）",
    "kl_03_91": "鑑定価格一覧表（メモ価格用）（１）",
    "kl_03_93": "鑑定価格一覧表（最終検討用）（１）",
    "kl_03_83": "鑑定価格一覧表（最終価格用）（１）",
    "Zkkl_03_11": "鑑定評価価格一覧表（１）",
    "Zkkl_03_51": "鑑定評価価格一覧表（１）",
    "Zkkl_03_53": "鑑定評価価格一覧表（１）",
}

LIST_FORMS = {
    "kl_03_11": 1, "kl_03_21": 2, "kl_03_23": 2, "kl_03_31": 3, "kl_03_41": 4, "kl_03_51": 5,
    "kl_03_81": 8, "kl_03_91": 9, "kl_03_93": 10, "kl_03_83": 11, "Zkkl_03_11": 12,
    "Zkkl_03_51": 13, "Zkkl_03_53": 14,
}

SITE_FORMS = {
    "kl_03_12": "担当鑑定メモ価格（２）",
    "kl_03_22": "担当鑑定メモ価格一覧表（２）",
    "kl_03_24": "鑑定価格一覧表（２）",
    "kl_03_32": "分科会別鑑定メモ価格一覧表（２）",
    "kl_03_42": "全体鑑定メモ価格一覧表（２）",
    "kl_03_52": "最終鑑定メモ価格一覧表（２）",
    "kl_03_82": "鑑定価格一覧表（メモ価格用）（２）",
    "kl_03_92": "鑑定価格一覧表（メモ価格用）（２）",
    "kl_03_94": "鑑定価格一覧表（最終検討用）（２）",
    "kl_03_84": "鑑定価格一覧表（最終価格用）（２）",
    "Zkkl_03_12": "鑑定評価価格一覧表（２）",
    "Zkkl_03_52": "鑑定評価価格一覧表（２）",
}

# Site pages of the styles that draw their record columns at coordinates: the
# columns left to right as (key, left, right), lined up with the x positions the
# list routine draws at (texts start 100 right of a column's left edge). The right
# frame ends at 287 mm: with the 5 mm the page is set in, 5 mm from the paper's edge.
SITE_STYLES = {
    1: [("no", 0, 2400), ("site", 2400, 5200), ("area", 5200, 7900), ("shape", 7900, 10500),
        ("use", 10500, 14100), ("road", 14100, 17400), ("svc", 17400, 21100), ("trn", 21100, 25200),
        ("plan", 25200, 28700)],
    2: [("muni", 0, 3900), ("no", 3900, 4900), ("site", 4900, 7400), ("area", 7400, 9900),
        ("shape", 9900, 11900), ("use", 11900, 15400), ("road", 15400, 18300), ("svc", 18300, 21700),
        ("trn", 21700, 25600), ("plan", 25600, 28700)],
    4: [("sub", 0, 3800), ("muni", 3800, 6100), ("no", 6100, 7200), ("site", 7200, 9900),
        ("area", 9900, 11900), ("shape", 11900, 13900), ("use", 13900, 16900), ("road", 16900, 19600),
        ("svc", 19600, 22700), ("trn", 22700, 25900), ("plan", 25900, 28700)],
    8: [("area", 0, 3700), ("shape", 3700, 6700), ("use", 6700, 10200), ("road", 10200, 13600),
        ("svc", 13600, 17100), ("trn", 17100, 21400), ("plan", 21400, 24300), ("site", 24300, 26900),
        ("no", 26900, 28700)],
}
SITE_STYLES[3] = SITE_STYLES[2]
for s_ in (9, 10, 11):
    SITE_STYLES[s_] = SITE_STYLES[8]
SITE_STYLES[5] = SITE_STYLES[4]

SITE_CAPTIONS = {
    "no": "No.", "site": "標準宅地番号", "area": "地積(㎡)", "shape": "形状／形状比", "use": "利用現況／構造",
    "road": "前面道路／側道", "svc": "供給処理", "trn": "交通・接近条件", "plan": "法規制",
    "muni": "市区町村／鑑定士", "sub": "分科会／代表鑑定士",
}

# Style of each coordinate site form.
SITE_FORM_STYLES = {
    "kl_03_12": 1, "kl_03_22": 2, "kl_03_24": 2, "kl_03_32": 3, "kl_03_42": 4, "kl_03_52": 5,
    "kl_03_82": 8, "kl_03_92": 9, "kl_03_94": 10, "kl_03_84": 11,
}

# The named-item site forms (styles 12–15): groups of columns, each with its lines
# of (base name, left offset, width, line) items; lines are 350 apart from top + 100.
NAMED_COLUMNS = [
    ("No.", 0, 1200, [("整理番号", 0, 1200, 1, "right")]),
    ("標準宅地番号", 1200, 4300, [("標準宅地番号", 0, 3100, 0, "wrap")]),
    ("前面道路", 4300, 8600, [("幅員", 0, 1600, 0, ""), ("舗装の有無", 1600, 2700, 0, ""),
                          ("道路の種別", 0, 4300, 1, ""), ("系統連続性", 0, 4300, 2, "")]),
    ("交通・接近条件", 8600, 12200, [("最寄駅への距離", 0, 3600, 0, "wrap2"),
                               ("最寄ﾊﾞｽ停への距離", 0, 3600, 1, "wrap2")]),
    ("供給処理", 12200, 13800, [("上水道", 0, 1600, 0, ""), ("下水道", 0, 1600, 1, ""), ("都市ガス", 0, 1600, 2, "")]),
    ("行政的条件", 13800, 17300, [("区域", 0, 3500, 0, ""), ("用途地域", 0, 3500, 1, ""),
                             ("指定建ぺい率", 0, 1750, 2, ""), ("指定容積率", 1750, 1750, 2, "")]),
    ("標準的画地", 17300, 23000, [("標準的画地_規模", 0, 2200, 0, ""), ("標準的画地_形状", 2200, 3500, 0, ""),
                             ("標準的画地_間口", 0, 1100, 1, ""), ("標準的画地_奥行", 1100, 1100, 1, ""),
                             ("標準的画地_接面関係", 2200, 3500, 1, ""), ("標準的画地_高低差", 0, 2200, 2, ""),
                             ("標準的画地_標準的使用", 2200, 3500, 2, "")]),
    ("評価対象地", 23000, 28700, [("評価対象地_規模", 0, 2200, 0, ""), ("評価対象地_形状", 2200, 1700, 0, ""),
                             ("評価対象地_利用の現況", 3900, 1800, 0, ""), ("評価対象地_間口", 0, 1100, 1, ""),
                             ("評価対象地_奥行", 1100, 1100, 1, ""), ("評価対象地_接面関係", 2200, 3500, 1, ""),
                             ("評価対象地_高低差", 0, 2200, 2, ""), ("評価対象地_最有効使用", 2200, 3500, 2, "")]),
]

NAMED_SITE_FORMS = {"Zkkl_03_12": 12, "Zkkl_03_52": 13}


def text(x, y, w, h, t, align="left", f=None):
    d = {"x": x, "y": y, "w": w, "h": h, "text": t, "align": align}
    if f:
        d["font"] = f
    return d


def item(name, x, y, w, h, align="left", f=None, value="", wrap=False, fit=False):
    d = {"name": name, "x": x, "y": y, "w": w, "h": h, "align": align}
    if f:
        d["font"] = f
    if value:
        d["value"] = value
    if wrap:
        d["wrap"] = True
    if fit:
        d["fit"] = True
    return d


def line(x1, y1, x2, y2, pen=8):
    return {"x1": x1, "y1": y1, "x2": x2, "y2": y2, "pen": pen}


def page_head(title, style, items, texts, lines, right, site=False):
    head_font = font(300, 350)
    items.append(item("タイトル", 0, 900, right, 700, "center", font(550, 600), title))
    items.append(item("入力タイトル", 0, 900, right, 700, "center", font(550, 600)))
    lines.append(line(right // 2 - 6000, 1650, right // 2 + 6000, 1650, 10))
    texts.append(text(right - 2600, 1000, 1200, 400, "頁：", "right", head_font))
    items.append(item("頁", right - 1400, 1000, 1400, 400, "left", head_font))
    # Only the header texts the style's list fills are on its form; site pages
    # name the municipality only.
    if site:
        if style in (1, 8, 9, 10, 11, 12, 15):
            texts.append(text(0, 2300, 2200, 400, "市区町村：", "left", head_font))
            items.append(item("市区町村", 2200, 2300, 5000, 400, "left", head_font))
        return
    if style in (0, 1, 8, 9, 10, 11, 12, 13, 14, 15):
        texts.append(text(0, 2300, 2200, 400, "市区町村：", "left", head_font))
        items.append(item("市区町村", 2200, 2300, 5000, 400, "left", head_font))
    if style in (2, 3, 8, 11, 12, 13, 14, 15):
        texts.append(text(7400, 2300, 2000, 400, "分科会：", "left", head_font))
        items.append(item("分科会名", 9400, 2300, 7600, 400, "left", head_font))
    if style in (1, 8, 9, 10, 11, 12, 13, 14, 15):
        texts.append(text(17200, 2300, 4200, 400, "担当不動産鑑定士：", "left", head_font))
        # The names come three to a line; a line too long is set narrower rather than
        # broken inside a name.
        items.append(item("担当不動産鑑定士", 21400, 2100, right - 21400, 800, "left", head_font, fit=True))
    if style == 3:
        texts.append(text(0, 3000, 3400, 400, "代表鑑定士：", "left", head_font))
        items.append(item("代表鑑定士", 3400, 3000, 13600, 400, "left", head_font))
    if style in (1, 8, 13, 14):
        # The era year ("令和 9") runs straight into the words after it.
        items.append(item("記載年度1", 0, 1000, 1200, 400, "right", head_font, fit=True))
        texts.append(text(1250, 1000, 3000, 400, "評価替え", "left", head_font))


def list_form(name, style):
    cols = LIST_STYLES[style]
    right = cols[-1][2]
    texts, lines, boxes, items = [], [], [], []
    page_head(LIST_TITLES[name], style, items, texts, lines, right)
    bottom = LIST_TOP + PITCH * ROWS
    boxes.append({"x": 0, "y": HEAD_TOP, "w": right, "h": bottom - HEAD_TOP, "pen": 20})
    lines.append(line(0, LIST_TOP, right, LIST_TOP, 14))
    for k in range(1, ROWS):
        y = LIST_TOP + PITCH * k
        lines.append(line(0, y, right, y, 6))
    year_font = font(230, 280)
    cap_font = font(250, 300)
    for key, left, r in cols[1:]:
        lines.append(line(left, HEAD_TOP, left, bottom, 8))
    for key, left, r in cols:
        w = r - left
        if key in PRICE_HEADS:
            caption, year = PRICE_HEADS[key]
            if style in (9, 10) and key == "A":
                caption = "鑑定評価額"
            if year:
                items.append(item(year, left, HEAD_TOP + 100, w, 350, "center", year_font))
                if style in (13, 14):
                    items.append(item(year + "1", left, HEAD_TOP + 850, w, 300, "center", font(200, 250)))
            texts.append(text(left, HEAD_TOP + 480, w, 350, caption, "center", cap_font))
        else:
            texts.append(text(left, HEAD_TOP + 400, w, 350, CAPTIONS[key], "center", cap_font))
    for n in range(1, ROWS + 1):
        top = LIST_TOP + PITCH * (n - 1)
        for key, left, r in cols:
            w = r - left
            if key == "loc":
                items.append(item(f"所在{n}", left + 100, top + 150, w - 200, 900, "left", font(250, 300), wrap=True))
            elif key == "use":
                items.append(item(f"用途区分{n}", left + 50, top + 500, w - 100, 350, "center", font(250, 300)))
            elif key == "op":
                # The whole row's height unless the appraiser's name stands under it; a
                # long opinion is set smaller to stay in the row, its lines close enough
                # for five at the floor. A name that needs two lines takes them from the
                # opinion's last (the list routine moves both boxes).
                op_font = dict(font(200, 250), linePitch=270)
                op_h = 790 if style in (13, 14) else 1140
                items.append(item(f"意見{n}", left + 100, top + 30, w - 200, op_h, "left", op_font, wrap=True))
                if style in (13, 14):
                    items.append(item(f"鑑定士{n}", left + 100, top + 850, w - 200, 300, "right",
                                      dict(font(220, 260), linePitch=281)))
            elif key == "muni":
                items.append(item(f"鑑定士{n}", left + 100, top + 850, w - 200, 300, "left", font(220, 260)))
            elif key == "sub":
                # The study lines have a column of their own: each name takes half the
                # row and a long one breaks onto a second line instead of losing its end.
                items.append(item(f"分科会{n}", left + 100, top + 80, w - 200, 500, "left", font(230, 280), wrap=True))
                items.append(item(f"代表鑑定士{n}", left + 100, top + 620, w - 200, 500, "left", font(230, 280),
                                  wrap=True))
    if style in (1, 8, 13, 14):
        texts.append(text(0, bottom + 200, 1300, 350, "価格時点：", "left", font(250, 300)))
        items.append(item("記載年度2", 1300, bottom + 200, 900, 350, "right", font(250, 300), fit=True))
        texts.append(text(2250, bottom + 200, 3000, 350, "年１月１日", "left", font(250, 300)))
    return {"paper": "A4", "orientation": "landscape", "font": font(250, 300),
            "texts": texts, "lines": lines, "boxes": boxes, "items": items}


def site_frame(title, style, bounds, items, texts, lines, boxes):
    right = bounds[-1][2]
    page_head(title, style, items, texts, lines, right, site=True)
    head_top = SITE_TOP - 1000
    bottom = SITE_TOP + PITCH * ROWS
    boxes.append({"x": 0, "y": head_top, "w": right, "h": bottom - head_top, "pen": 20})
    lines.append(line(0, SITE_TOP, right, SITE_TOP, 14))
    for k in range(1, ROWS):
        y = SITE_TOP + PITCH * k
        lines.append(line(0, y, right, y, 6))
    for caption, left, r in bounds:
        if left:
            lines.append(line(left, head_top, left, bottom, 8))
        texts.append(text(left, head_top + 330, r - left, 350, caption, "center", font(230, 280)))


def site_form(name, title):
    style = SITE_FORM_STYLES[name]
    cols = SITE_STYLES[style]
    texts, lines, boxes, items = [], [], [], []
    site_frame(title, style, [(SITE_CAPTIONS[k], l, r) for k, l, r in cols], items, texts, lines, boxes)
    for n in range(1, ROWS + 1):
        top = SITE_TOP + PITCH * (n - 1)
        for key, left, r in cols:
            w = r - left
            if key == "use":
                items.append(item(f"利用の現況{n}", left + 100, top + 250, w - 200, 350, "left", font(250, 280)))
            elif key == "trn":
                items.append(item(f"駅名{n}", left + 100, top + 250, w - 200, 350, "left", font(250, 280)))
            elif key == "muni" and style in (2, 3, 4, 5):
                items.append(item(f"鑑定士{n}", left + 100, top + 850, w - 200, 300, "left", font(220, 260)))
            elif key == "sub":
                items.append(item(f"分科会{n}", left + 100, top + 80, w - 200, 500, "left", font(230, 280), wrap=True))
                items.append(item(f"代表鑑定士{n}", left + 100, top + 620, w - 200, 500, "left", font(230, 280),
                                  wrap=True))
    return {"paper": "A4", "orientation": "landscape", "font": font(250, 280),
            "texts": texts, "lines": lines, "boxes": boxes, "items": items}


def named_site_form(name, title):
    style = NAMED_SITE_FORMS[name]
    texts, lines, boxes, items = [], [], [], []
    site_frame(title, style, [(c, l, r) for c, l, r, _ in NAMED_COLUMNS], items, texts, lines, boxes)
    for n in range(1, ROWS + 1):
        top = SITE_TOP + PITCH * (n - 1)
        for _, left, r, cells in NAMED_COLUMNS:
            for base, dx, w, row, kind in cells:
                x = left + dx + 60
                y = top + 80 + 350 * row
                if kind == "wrap":
                    items.append(item(f"{base}{n}", x, top + 150, w - 120, 900, "left", font(230, 280), wrap=True))
                elif kind == "wrap2":
                    # Two lines each: the name and its distance.
                    items.append(item(f"{base}{n}", x, top + 60 + 540 * row, w - 120, 520, "left", font(200, 240),
                                      wrap=True))
                else:
                    align = "right" if kind == "right" else "left"
                    items.append(item(f"{base}{n}", x, y, w - 120, 330, align, font(200, 250)))
    return {"paper": "A4", "orientation": "landscape", "font": font(250, 280),
            "texts": texts, "lines": lines, "boxes": boxes, "items": items}


def write(name, form):
    path = os.path.join(OUT, name + ".crf")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(form, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    for name, style in LIST_FORMS.items():
        write(name, list_form(name, style))
    for name, title in SITE_FORMS.items():
        if name in NAMED_SITE_FORMS:
            write(name, named_site_form(name, title))
        else:
            write(name, site_form(name, title))


if __name__ == "__main__":
    main()
