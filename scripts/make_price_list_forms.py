#!/usr/bin/env python3
"""Writes the report forms of the appraisal price list into resources/Cor_V8.

The list pages (part 1) put their column edges where the list routine draws its
right-aligned prices and left-aligned texts; rows are 12 mm apart from y = 5350
(site pages from y = 5400). Landscape A4; B4 and A3 are reached by the zoom.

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
# lines, sub subcommittee and representative, muni municipality and appraiser, no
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
    4: [("sub", 0, 4600), ("muni", 4600, 7300), ("no", 7300, 8300), ("site", 8300, 11700),
        ("loc", 11700, 14300), ("use", 14300, 15400), ("A", 15400, 17700), ("B", 17700, 19600),
        ("C", 19600, 21600), ("D", 21600, 23500), ("r1", 23500, 24600), ("r2", 24600, 25700),
        ("op", 25700, 28000)],
    5: [("sub", 0, 5000), ("muni", 5000, 8200), ("no", 8200, 9100), ("site", 9100, 12600),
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

SITE_COLUMNS = [("標準宅地番号", 0, 3600), ("所在及び地番", 3600, 8400), ("地積(㎡)", 8400, 10000),
                ("形状・間口・奥行", 10000, 13000), ("建物", 13000, 14800), ("前面道路", 14800, 18000),
                ("交通・接近条件", 18000, 21200), ("供給処理", 21200, 22800), ("用途地域等", 22800, 25400),
                ("標準画地・対象画地", 25400, 28000)]


def text(x, y, w, h, t, align="left", f=None):
    d = {"x": x, "y": y, "w": w, "h": h, "text": t, "align": align}
    if f:
        d["font"] = f
    return d


def item(name, x, y, w, h, align="left", f=None, value="", wrap=False):
    d = {"name": name, "x": x, "y": y, "w": w, "h": h, "align": align}
    if f:
        d["font"] = f
    if value:
        d["value"] = value
    if wrap:
        d["wrap"] = True
    return d


def line(x1, y1, x2, y2, pen=8):
    return {"x1": x1, "y1": y1, "x2": x2, "y2": y2, "pen": pen}


def page_head(title, style, items, texts, lines, right):
    head_font = font(300, 350)
    items.append(item("タイトル", 0, 900, right, 700, "center", font(550, 600), title))
    items.append(item("入力タイトル", 0, 900, right, 700, "center", font(550, 600)))
    lines.append(line(right // 2 - 6000, 1650, right // 2 + 6000, 1650, 10))
    texts.append(text(right - 2600, 1000, 1200, 400, "頁：", "right", head_font))
    items.append(item("頁", right - 1400, 1000, 1400, 400, "left", head_font))
    # Only the header texts the style's list fills are on its form.
    if style in (0, 1, 8, 9, 10, 12, 13, 14, 15):
        texts.append(text(0, 2300, 2200, 400, "市区町村：", "left", head_font))
        items.append(item("市区町村", 2200, 2300, 5000, 400, "left", head_font))
    if style in (2, 3, 8, 12, 13, 14, 15):
        texts.append(text(7400, 2300, 2000, 400, "分科会：", "left", head_font))
        items.append(item("分科会名", 9400, 2300, 7600, 400, "left", head_font))
    if style in (1, 8, 9, 10, 12, 13, 14, 15):
        texts.append(text(17200, 2300, 4200, 400, "担当不動産鑑定士：", "left", head_font))
        items.append(item("担当不動産鑑定士", 21400, 2100, right - 21400, 800, "left", head_font, wrap=True))
    if style == 3:
        texts.append(text(0, 3000, 3400, 400, "代表鑑定士：", "left", head_font))
        items.append(item("代表鑑定士", 3400, 3000, 13600, 400, "left", head_font))
    if style in (1, 8, 13, 14):
        items.append(item("記載年度1", 0, 1000, 3000, 400, "left", head_font))
        texts.append(text(3000, 1000, 3000, 400, "評価替え", "left", head_font))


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
                items.append(item(f"意見{n}", left + 100, top + 100, w - 200, 700, "left", font(200, 250), wrap=True))
                if style in (13, 14):
                    items.append(item(f"鑑定士{n}", left + 100, top + 850, w - 200, 300, "right", font(220, 260)))
            elif key == "muni":
                items.append(item(f"鑑定士{n}", left + 100, top + 850, w - 200, 300, "left", font(220, 260)))
            elif key == "sub":
                # Right-aligned: the study lines of the site start at the left edge.
                items.append(item(f"分科会{n}", left + 100, top + 150, w - 200, 350, "right", font(230, 280)))
                items.append(item(f"代表鑑定士{n}", left + 100, top + 650, w - 200, 350, "right", font(230, 280)))
    if style in (1, 8, 13, 14):
        texts.append(text(0, bottom + 200, 4000, 350, "価格時点：", "left", font(250, 300)))
        items.append(item("記載年度2", 2500, bottom + 200, 3000, 350, "left", font(250, 300)))
        texts.append(text(5500, bottom + 200, 3000, 350, "年１月１日", "left", font(250, 300)))
    return {"paper": "A4", "orientation": "landscape", "font": font(250, 300),
            "texts": texts, "lines": lines, "boxes": boxes, "items": items}


def site_form(name, title):
    right = SITE_COLUMNS[-1][2]
    texts, lines, boxes, items = [], [], [], []
    page_head(title, 0, items, texts, lines, right)
    head_top = SITE_TOP - 1000
    bottom = SITE_TOP + PITCH * ROWS
    boxes.append({"x": 0, "y": head_top, "w": right, "h": bottom - head_top, "pen": 20})
    lines.append(line(0, SITE_TOP, right, SITE_TOP, 14))
    for k in range(1, ROWS):
        y = SITE_TOP + PITCH * k
        lines.append(line(0, y, right, y, 6))
    for caption, left, r in SITE_COLUMNS:
        if left:
            lines.append(line(left, head_top, left, bottom, 8))
        texts.append(text(left, head_top + 330, r - left, 350, caption, "center", font(230, 280)))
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
        write(name, site_form(name, title))


if __name__ == "__main__":
    main()
