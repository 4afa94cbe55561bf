#!/usr/bin/env python3
"""Writes the report forms of the standard-site record sheet into resources/Cor_V8.

kl_02_1.crf is the landscape sheet (the page is shifted 5 mm right and down when it
prints), Zkkl_02_1.crf the portrait sheet with the road and straight-line markers of
the access block. Both are one table: a section caption on the left, then rows of
caption and value cells whose widths are given as shares of the row.

Run from the repository root: scripts/make_record_sheet_forms.py
"""

import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "Cor_V8")

GOTHIC = "ＭＳ ゴシック"


def font(w, h):
    return {"name": GOTHIC, "width": w, "height": h}


# A row: (share, caption, item) cells; an item of None leaves the value cell empty,
# a caption of None gives the whole cell to the item. Items named in WRAP take two
# lines.
def rows(portrait):
    business = "地域の種別" if portrait else "営業種別"
    sections = [
        ("所　在", [
            [(1, "所在及び地番", "所在")],
            [(1, "住居表示", "住居"), (1, "所有者", "所有"), (0.6, "地積(㎡)", "地積")],
            [(1, "近隣地域の範囲", "近隣")],
        ]),
        ("街路条件", [
            [(0.55, "幅員(m)", "幅員"), (0.55, "舗装", "舗装"), (0.6, "種別", "道路"), (1, "路線名", "路線"),
             (0.7, "系統", "系統")],
            [(1, "その他", "街路その他")],
        ]),
        ("交通接近条件", [
            [(1, "最寄駅", "駅"), (0.8, "距離", "駅距離"), (1, "最寄バス停", "バス停"), (0.8, "距離", "バス停距離")],
            [(1, "圏域中心", "圏域"), (0.8, "距離", "圏域距離"), (1, "商業中心", "商業"), (0.8, "距離", "商業距離")],
            [(1, "幹線道路", "幹線"), (0.8, "距離", "幹線距離"), (1.8, "その他", "交通その他")],
        ]),
        ("環境条件", [
            [(0.6, "上水道", "上水"), (0.6, "下水道", "下水"), (0.6, None, "ガス"), (1, "公害嫌悪", "公害"),
             (1, "施設名", "施設名")],
            [(1, "自然的状態", "自然"), (1, business, "営業"), (1, "土地区画", "区画")],
            [(1, "その他", "環境その他")],
        ]),
        ("行政的条件", [
            [(0.8, "区域", "区域"), (0.9, "用途地域", "用途"), (0.65, "建ぺい率%", "建ぺい"),
             (0.65, "容積率%", "容積指定"), (0.65, "基準容積率%", "容積基準"), (0.6, "防火", "防火")],
            [(1, "その他", "行政その他")],
        ]),
        ("標準的画地", [
            [(0.6, "規模(㎡)", "規模"), (0.6, "形状", "形状"), (0.5, "間口(m)", "間口"), (0.5, "奥行(m)", "奥行"),
             (1.2, "高低差", "高低")],
            [(1, "接面関係", "接面"), (1, "標準的使用", "標準的")],
            [(1, "その他", "標準その他")],
        ]),
        ("対象画地", [
            [(0.6, "地積(㎡)", "対象規模"), (0.6, "形状", "対象形状"), (0.5, "間口(m)", "対象間口"),
             (0.5, "奥行(m)", "対象奥行"), (1.2, "高低差", "対象高低")],
            [(1, "接面関係", "対象接面"), (1, "利用現況", "現況"), (1, "最有効使用", "最有効")],
            [(1, "その他", "対象その他")],
        ]),
    ]
    if not portrait:
        sections[-1][1].append([(1, "特記事項", "特記")])
    return sections


WIDE = {"所在", "近隣", "街路その他", "交通その他", "環境その他", "行政その他", "標準その他", "対象その他", "特記",
        "最有効", "現況", "標準的", "対象接面", "接面", "高低", "対象高低"}

# Access block of the portrait sheet: distance item → (road marker, straight marker).
MARKERS = {
    "駅距離": ("駅距離道路", "駅距離直線"),
    "バス停距離": ("バス停距離道路", "バス停距離直線"),
    "圏域距離": ("圏域道路", "圏域直線"),
    "商業距離": ("商業道路", "商業直線"),
    "幹線距離": ("幹線道路", "幹線直線"),
}


def text_width(s, f):
    return sum(f["width"] if ord(ch) > 0xff else f["width"] // 2 for ch in s)


def build(portrait):
    if portrait:
        left, top, width, bottom = 1000, 1000, 19000, 28700
        row_h, caption_w = 1250, 1700
        label_font, value_font = font(200, 260), font(200, 260)
    else:
        left, top, width, bottom = 0, 0, 28700, 19900
        row_h, caption_w = 900, 1900
        label_font, value_font = font(220, 260), font(220, 260)

    texts, boxes, lines, items = [], [], [], []

    def text(x, y, w, h, s, align="center", f=None):
        t = {"x": x, "y": y, "w": w, "h": h, "text": s, "align": align}
        if f:
            t["font"] = f
        texts.append(t)

    def item(name, x, y, w, h, align="left", f=None, wrap=False, value=None, visible=True, fit=False):
        it = {"name": name, "x": x, "y": y, "w": w, "h": h, "align": align, "font": f or value_font}
        if wrap:
            it["wrap"] = True
        if fit:
            it["fit"] = True
        if value is not None:
            it["value"] = value
        if not visible:
            it["visible"] = False
        items.append(it)

    # Title and the site's numbers.
    title_h = 1400
    text(left, top, width, 900, "標　準　宅　地　調　書", "center", font(500, 600))
    num_y = top + 1000 if portrait else top + 150
    num_x = left + width - (7600 if portrait else 8200)
    boxes.append({"x": num_x, "y": num_y - 100, "w": (7600 if portrait else 8200), "h": 700, "pen": 15})
    text(num_x, num_y, 1500, 500, "整理番号", "center", label_font)
    item("整理", num_x + 1500, num_y, 1100, 500, "center")
    text(num_x + 2600, num_y, 1800, 500, "標準宅地番号", "center", label_font)
    sx = num_x + 4400
    item("宅地1", sx, num_y, 1300, 500, "right")
    item("宅地2", sx + 1300, num_y, 900, 500, "left")
    item("宅地3", sx + 2200, num_y, 1400, 500, "left")
    item("宅地4", sx, num_y, 3600, 500, "center")
    y = top + (title_h + 900 if portrait else title_h)

    table_top = y
    inner_x = left + caption_w
    inner_w = width - caption_w
    pad = 80
    for caption, section_rows in rows(portrait):
        sec_top = y
        for cells in section_rows:
            total = sum(c[0] for c in cells)
            x = inner_x
            for i, (share, label, name) in enumerate(cells):
                w = round(inner_w * share / total) if i < len(cells) - 1 else inner_x + inner_w - x
                label_w = 0 if label is None else min(max(1300, text_width(label, label_font) + 240), w * 3 // 5)
                if name == "ガス":
                    label_w = min(1400, w // 2)
                    item("都市ガスタイトル", x, y, label_w, row_h, "center", label_font, value="都市ガス")
                elif label is not None:
                    text(x, y + (row_h - 300) // 2, label_w, 300, label, "center", label_font)
                if label_w:
                    lines.append({"x1": x + label_w, "y1": y, "x2": x + label_w, "y2": y + row_h, "pen": 10})
                vx, vw = x + label_w + pad, w - label_w - 2 * pad
                if name in MARKERS and portrait:
                    mw = 1100
                    item(name, vx, y, vw - mw, row_h, "right", fit=True)
                    road, straight = MARKERS[name]
                    for marker, caption2 in ((road, "（道路）"), (straight, "（直線）")):
                        item(marker, vx + vw - mw, y, mw, row_h, "left", font(180, 240), value=caption2,
                             visible=False)
                elif name:
                    # A value a little longer than its cell ("準防火地域") is set
                    # narrower instead of touching the rule after it.
                    item(name, vx, y, vw, row_h, "left", wrap=name in WIDE, fit=name not in WIDE)
                if i < len(cells) - 1:
                    lines.append({"x1": x + w, "y1": y, "x2": x + w, "y2": y + row_h, "pen": 15})
                x += w
            y += row_h
            lines.append({"x1": inner_x, "y1": y, "x2": left + width, "y2": y, "pen": 10})
        lines.append({"x1": left, "y1": y, "x2": left + width, "y2": y, "pen": 20})
        text(left, sec_top + (y - sec_top - 300) // 2, caption_w, 300, caption, "center", label_font)
        lines.append({"x1": inner_x, "y1": sec_top, "x2": inner_x, "y2": y, "pen": 20})
    boxes.append({"x": left, "y": table_top, "w": width, "h": y - table_top, "pen": 30})
    assert y <= bottom, (portrait, y)

    return {
        "paper": "A4",
        "orientation": "portrait" if portrait else "landscape",
        "font": font(300, 300),
        "texts": texts,
        "lines": lines,
        "boxes": boxes,
        "items": items,
    }


def main():
    for name, portrait in (("kl_02_1.crf", False), ("Zkkl_02_1.crf", True)):
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            json.dump(build(portrait), f, ensure_ascii=False, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
