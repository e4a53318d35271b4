#!/usr/bin/env python3
"""Draws the pictures of the two address books and writes them as PNG files.

Our own artwork, drawn from simple shapes: a page of a telephone directory with a handset on
its header band and thumb tabs on its edge, in yellow for the Yellow Pages and in white for the
White Pages; and two small book icons for the edit window's save buttons. The large pictures
are the size of the list window's detail panel (358 x 232 pixels at 15 twips per pixel). Run it
again after changing a drawing:
    tools/make-book-pictures.py resources/addressbook
"""
import math
import struct
import sys
import zlib
from pathlib import Path


class Picture:
    def __init__(self, width, height, colour):
        self.w, self.h = width, height
        self.px = [[colour] * width for _ in range(height)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c, width=1):
        for i in range(width):
            self.rect(x0 + i, y0 + i, x1 - i, y0 + i, c)
            self.rect(x0 + i, y1 - i, x1 - i, y1 - i, c)
            self.rect(x0 + i, y0 + i, x0 + i, y1 - i, c)
            self.rect(x1 - i, y0 + i, x1 - i, y1 - i, c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def arc(self, cx, cy, r, start, end, c, width):
        steps = int(abs(end - start) * r) + 1
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            self.disc(int(round(cx + r * math.cos(a))), int(round(cy - r * math.sin(a))),
                      width // 2, c)

    def rounded(self, x0, y0, x1, y1, r, c):
        self.rect(x0 + r, y0, x1 - r, y1, c)
        self.rect(x0, y0 + r, x1, y1 - r, c)
        for cx, cy in ((x0 + r, y0 + r), (x1 - r, y0 + r), (x0 + r, y1 - r), (x1 - r, y1 - r)):
            self.disc(cx, cy, r, c)

    def png(self):
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        return (b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def handset(p, cx, cy, r, c):
    """A telephone handset lying on its back: the handle arching over (cx, cy) with radius r,
    the earpiece and the mouthpiece under its two ends."""
    thickness = max(2, r // 2)
    p.arc(cx, cy, r, 25, 155, c, thickness)
    half = max(2, (2 * r) // 5)
    for end in (25, 155):
        ex = int(round(cx + r * math.cos(math.radians(end))))
        ey = int(round(cy - r * math.sin(math.radians(end))))
        p.rounded(ex - half, ey, ex + half, ey + r // 2 + 1, max(1, half // 2), c)


def page(page_colour, band_colour, edge_colour, line_colour, tab_colours):
    w, h = 358, 232
    p = Picture(w, h, rgb(page_colour))
    band, edge, line = rgb(band_colour), rgb(edge_colour), rgb(line_colour)
    # Header band with the handset; the letter label sits on its right half.
    p.rect(0, 0, w - 1, 40, band)
    p.rect(0, 41, w - 1, 42, edge)
    handset(p, 28, 24, 13, rgb("#000000"))
    # Two columns of directory lines, faint, below the name rule.
    for col_x in (14, 186):
        for row_y in range(90, h - 14, 9):
            length = 120 + (row_y * 7 + col_x) % 40
            p.rect(col_x, row_y, col_x + length, row_y, line)
    # Thumb tabs down the outer edge, as a thick directory has them.
    for i, y in enumerate(range(48, h - 20, 22)):
        p.rect(w - 12, y, w - 3, y + 16, rgb(tab_colours[i % len(tab_colours)]))
    # The page's edge and a turned-up corner.
    p.frame(0, 0, w - 1, h - 1, edge, 2)
    for i in range(16):
        p.rect(w - 2 - 16 + i, h - 2 - i, w - 3, h - 3 - i, edge if i == 15 else band)
    return p


def book_icon(cover_colour, page_colour, edge_colour):
    p = Picture(32, 32, rgb("#C0C0C0"))
    cover, pages, edge = rgb(cover_colour), rgb(page_colour), rgb(edge_colour)
    p.rect(5, 3, 27, 28, edge)
    p.rect(6, 4, 26, 27, cover)
    p.rect(8, 25, 27, 28, pages)
    p.rect(8, 28, 27, 28, edge)
    p.rect(6, 4, 7, 27, edge)
    handset(p, 17, 14, 6, rgb("#000000"))
    return p


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "resources/addressbook")
    out.mkdir(parents=True, exist_ok=True)
    pictures = {
        "ylpgs.png": page("#FFF6A8", "#F2CC00", "#806000", "#D8C060",
                          ["#F2CC00", "#E0A000"]),
        "whipgs.png": page("#FFFFFF", "#D8D8E8", "#606070", "#C8C8D0",
                           ["#D8D8E8", "#B0B0C0"]),
        "book-yellow.png": book_icon("#F2CC00", "#FFF6A8", "#806000"),
        "book-white.png": book_icon("#F4F4F4", "#FFFFFF", "#606070"),
    }
    for name, picture in pictures.items():
        (out / name).write_bytes(picture.png())


if __name__ == "__main__":
    main()
