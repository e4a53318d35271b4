#!/usr/bin/env python3
"""Draws Kestrel's 32x32 16-colour button icons and writes them as XPM files.

The icons are our own pixel art, drawn from simple shapes so they stay legible when the bar
shrinks them to its button size. Run it again after changing a drawing:
    tools/make-icons.py resources/icons

The program's own icon is a scalable drawing of its own, resources/icons/kestrel.svg.
"""
import sys
from pathlib import Path

PALETTE = {
    ".": None,        # transparent
    "k": "#000000", "m": "#800000", "g": "#008000", "o": "#808000",
    "n": "#000080", "p": "#800080", "t": "#008080", "s": "#C0C0C0",
    "d": "#808080", "r": "#FF0000", "l": "#00FF00", "y": "#FFFF00",
    "b": "#0000FF", "f": "#FF00FF", "a": "#00FFFF", "w": "#FFFFFF",
}

# A 3x5 pixel font for the few letters the icons need.
FONT = {
    "A": [".k.", "k.k", "kkk", "k.k", "k.k"],
    "H": ["k.k", "k.k", "kkk", "k.k", "k.k"],
    "C": [".kk", "k..", "k..", "k..", ".kk"],
    ">": ["k..", ".k.", "..k", ".k.", "k.."],
    "_": ["...", "...", "...", "...", "kkk"],
    ":": ["...", ".k.", "...", ".k.", "..."],
    "\\": ["k..", "k..", ".k.", "..k", "..k"],
}


class Icon:
    def __init__(self):
        self.px = [["."] * 32 for _ in range(32)]

    def put(self, x, y, c):
        if 0 <= x < 32 and 0 <= y < 32:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            for ox in range(width):
                for oy in range(width):
                    self.put(x0 + ox, y0 + oy, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r:
                    self.put(x, y, c)

    def ring(self, cx, cy, r, c):
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if r * r - r <= d <= r * r + r:
                    self.put(x, y, c)

    def polygon(self, points, c):
        ys = [p[1] for p in points]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            n = len(points)
            for i in range(n):
                (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
                if y0 == y1:
                    continue
                if min(y0, y1) <= y < max(y0, y1):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(round(xs[i])), int(round(xs[i + 1])) + 1):
                    self.put(x, y, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            glyph = FONT[ch]
            for gy, row in enumerate(glyph):
                for gx, v in enumerate(row):
                    if v == "k":
                        self.rect(x + gx * scale, y + gy * scale,
                                  x + gx * scale + scale - 1, y + gy * scale + scale - 1, c)
            x += 4 * scale

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row})
        lines = ["/* XPM */", f"static const char *{name.replace('-', '_')}[] = {{",
                 f'"32 32 {len(used)} 1",']
        for c in used:
            colour = PALETTE[c] or "None"
            lines.append(f'"{c} c {colour}",')
        for i, row in enumerate(self.px):
            lines.append('"' + "".join(row) + '"' + ("," if i < 31 else ""))
        lines.append("};")
        return "\n".join(lines) + "\n"


def arrow(down):
    i = Icon()
    bar_y = 27 if down else 1
    i.rect(3, bar_y, 28, bar_y + 3, "d")
    i.frame(3, bar_y, 28, bar_y + 3, "k")
    if down:
        i.rect(12, 3, 19, 13, "b")
        i.polygon([(5, 13), (26, 13), (15, 24), (16, 24)], "b")
        i.frame(12, 3, 19, 12, "n")
    else:
        i.rect(12, 18, 19, 28, "b")
        i.polygon([(5, 18), (26, 18), (16, 7), (15, 7)], "b")
        i.frame(12, 19, 19, 28, "n")
    return i


def programs():
    i = Icon()
    i.rect(1, 4, 30, 27, "s")
    i.frame(1, 4, 30, 27, "k")
    i.rect(2, 5, 29, 8, "n")
    colours = ["r", "g", "b", "y", "t", "f"]
    for n, c in enumerate(colours):
        x = 4 + (n % 3) * 9
        y = 11 + (n // 3) * 8
        i.rect(x, y, x + 6, y + 5, c)
        i.frame(x, y, x + 6, y + 5, "k")
    return i


def calculator():
    i = Icon()
    i.rect(6, 1, 25, 30, "d")
    i.frame(6, 1, 25, 30, "k")
    i.rect(9, 4, 22, 9, "l")
    i.frame(9, 4, 22, 9, "k")
    for row in range(4):
        for col in range(4):
            x, y = 9 + col * 4, 12 + row * 4
            i.rect(x, y, x + 2, y + 2, "r" if col == 3 else "w")
    i.rect(9, 28, 22, 28, "s")
    return i


def write():
    i = Icon()
    i.polygon([(5, 2), (21, 2), (26, 7), (26, 29), (5, 29)], "w")
    i.line(5, 2, 21, 2, "k")
    i.line(21, 2, 26, 7, "k")
    i.line(26, 7, 26, 29, "k")
    i.line(5, 29, 26, 29, "k")
    i.line(5, 2, 5, 29, "k")
    i.line(21, 2, 21, 7, "d")
    i.line(21, 7, 26, 7, "d")
    for y in range(10, 27, 3):
        i.line(8, y, 22, y, "d")
    i.line(29, 9, 14, 24, "g", 2)
    i.line(30, 8, 29, 9, "m", 2)
    i.polygon([(12, 27), (14, 22), (17, 25)], "y")
    i.put(12, 27, "k")
    return i


def terminal():
    i = Icon()
    i.rect(1, 3, 30, 24, "s")
    i.frame(1, 3, 30, 24, "k")
    i.rect(4, 6, 27, 21, "k")
    i.text(6, 9, "C:", "l")
    i.text(14, 9, "\\", "l")
    i.text(18, 9, ">", "l")
    i.rect(6, 17, 9, 18, "w")
    i.rect(10, 25, 21, 27, "d")
    i.rect(6, 28, 25, 30, "s")
    i.frame(6, 28, 25, 30, "k")
    return i


def notepad():
    i = Icon()
    i.rect(5, 4, 26, 30, "y")
    i.frame(5, 4, 26, 30, "k")
    i.rect(5, 4, 26, 7, "b")
    i.frame(5, 4, 26, 7, "k")
    for x in range(8, 25, 4):
        i.rect(x, 1, x + 1, 6, "d")
        i.frame(x, 1, x + 1, 6, "k")
    for y in range(11, 29, 3):
        i.line(7, y, 24, y, "t")
    i.line(10, 8, 10, 29, "r")
    return i


def filemanager():
    i = Icon()
    i.polygon([(2, 7), (11, 7), (14, 10), (29, 10), (29, 27), (2, 27)], "o")
    i.rect(3, 12, 28, 26, "y")
    i.polygon([(2, 13), (29, 13), (27, 27), (2, 27)], "y")
    i.line(2, 7, 11, 7, "k")
    i.line(11, 7, 14, 10, "k")
    i.line(14, 10, 29, 10, "k")
    i.line(29, 10, 29, 27, "k")
    i.line(2, 27, 29, 27, "k")
    i.line(2, 7, 2, 27, "k")
    i.line(2, 13, 29, 13, "o")
    i.line(3, 14, 28, 14, "w")
    return i


def floppy(letter, body):
    i = Icon()
    i.polygon([(3, 2), (26, 2), (29, 5), (29, 29), (3, 29)], body)
    i.line(3, 2, 26, 2, "k")
    i.line(26, 2, 29, 5, "k")
    i.line(29, 5, 29, 29, "k")
    i.line(3, 29, 29, 29, "k")
    i.line(3, 2, 3, 29, "k")
    i.rect(9, 3, 23, 11, "s")
    i.rect(18, 4, 21, 10, body)
    i.rect(7, 15, 25, 28, "w")
    i.frame(7, 15, 25, 28, "k")
    i.text(11, 17, letter, "r", 2)
    return i


def dialer():
    i = Icon()
    i.rect(4, 16, 27, 29, "k")
    i.polygon([(8, 16), (23, 16), (26, 12), (5, 12)], "k")
    i.rect(8, 18, 23, 27, "d")
    for row in range(3):
        for col in range(3):
            x, y = 9 + col * 5, 19 + row * 3
            i.rect(x, y, x + 3, y + 1, "w")
    i.rect(2, 4, 29, 8, "r")
    i.rect(2, 4, 7, 12, "r")
    i.rect(24, 4, 29, 12, "r")
    i.frame(2, 4, 29, 8, "k")
    i.frame(2, 4, 7, 12, "k")
    i.frame(24, 4, 29, 12, "k")
    return i


def exit_door():
    i = Icon()
    i.rect(6, 2, 25, 30, "d")
    i.frame(6, 2, 25, 30, "k")
    i.polygon([(8, 4), (19, 7), (19, 31), (8, 28)], "m")
    i.line(8, 4, 19, 7, "k")
    i.line(19, 7, 19, 31, "k")
    i.line(8, 4, 8, 28, "k")
    i.disc(16, 18, 1, "y")
    i.rect(21, 15, 28, 17, "r")
    i.polygon([(27, 11), (31, 16), (27, 21)], "r")
    return i


def alarm():
    i = Icon()
    i.disc(6, 6, 4, "y")
    i.disc(25, 6, 4, "y")
    i.ring(6, 6, 4, "k")
    i.ring(25, 6, 4, "k")
    i.disc(16, 17, 12, "r")
    i.disc(16, 17, 9, "w")
    i.ring(16, 17, 12, "k")
    i.line(16, 17, 16, 10, "k")
    i.line(16, 17, 21, 19, "k")
    i.line(8, 27, 5, 31, "k", 2)
    i.line(23, 27, 26, 31, "k", 2)
    return i


ICONS = {
    "move-down": lambda: arrow(True),
    "move-up": lambda: arrow(False),
    "programs": programs,
    "calculator": calculator,
    "write": write,
    "terminal": terminal,
    "notepad": notepad,
    "filemanager": filemanager,
    "backup-a": lambda: floppy("A", "n"),
    "backup-h": lambda: floppy("H", "m"),
    "dialer": dialer,
    "exit": exit_door,
    "alarm": alarm,
}


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "resources/icons")
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in ICONS.items():
        (out / f"{name}.xpm").write_text(draw().xpm(name))


if __name__ == "__main__":
    main()
