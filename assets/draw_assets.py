#!/usr/bin/env python3
"""Draws Quorvane's icon and logo.

Every picture is built from a few shapes (rounded rectangles, circles, strokes, arcs) placed for the size at
hand, so each size is drawn for itself rather than scaled from another. Coverage comes from the shapes'
signed distances, which keeps the output deterministic. Standard library only.

Usage: draw_assets.py OUTPUT_DIR
"""

import math
import os
import struct
import sys
import zlib

NAVY = (27, 42, 74)
DEEP_BLUE = (45, 91, 168)
BLUE = (74, 134, 216)
SKY = (169, 200, 240)
PALE = (220, 232, 248)
WHITE = (255, 255, 255)
GREY = (138, 148, 166)
LIGHT_GREY = (201, 206, 216)
ORANGE = (232, 131, 58)
DARK_ORANGE = (184, 94, 32)
PEACH = (246, 192, 138)
SLATE = (58, 79, 120)
STEEL = (110, 126, 156)
MIST = (238, 242, 248)
DUSK = (120, 110, 120)

# The program icon's sixteen colours; entry 0 is the transparent background.
ICON_PALETTE = [None, NAVY, DEEP_BLUE, BLUE, SKY, PALE, WHITE, GREY, LIGHT_GREY, ORANGE, DARK_ORANGE, PEACH,
                SLATE, STEEL, MIST, DUSK]


# --- shapes: each gives its signed distance in pixels (negative inside) and its bounding box ---------------------

class Shape:
    def __init__(self, colour, clip=None):
        self.colour = colour
        self.clip = clip

    def distance(self, x, y):
        d = self.own_distance(x, y)
        if self.clip:
            d = max(d, box_distance(x, y, *self.clip, 0.0))
        return d

    def bounds(self):
        x0, y0, x1, y1 = self.own_bounds()
        if self.clip:
            x0, y0 = max(x0, self.clip[0]), max(y0, self.clip[1])
            x1, y1 = min(x1, self.clip[2]), min(y1, self.clip[3])
        return x0 - 1, y0 - 1, x1 + 1, y1 + 1


def box_distance(x, y, x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    qx = abs(x - cx) - (x1 - x0) / 2 + radius
    qy = abs(y - cy) - (y1 - y0) / 2 + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


class RoundRect(Shape):
    def __init__(self, x0, y0, x1, y1, radius, colour, clip=None):
        super().__init__(colour, clip)
        self.box = (x0, y0, x1, y1)
        self.radius = radius

    def own_distance(self, x, y):
        return box_distance(x, y, *self.box, self.radius)

    def own_bounds(self):
        return self.box

    def svg(self):
        x0, y0, x1, y1 = self.box
        return (f'<rect x="{x0:g}" y="{y0:g}" width="{x1 - x0:g}" height="{y1 - y0:g}" rx="{self.radius:g}" '
                f'fill="{hex_colour(self.colour)}"')


class Circle(Shape):
    def __init__(self, cx, cy, radius, colour, clip=None):
        super().__init__(colour, clip)
        self.centre = (cx, cy)
        self.radius = radius

    def own_distance(self, x, y):
        return math.hypot(x - self.centre[0], y - self.centre[1]) - self.radius

    def own_bounds(self):
        cx, cy = self.centre
        r = self.radius
        return cx - r, cy - r, cx + r, cy + r

    def svg(self):
        cx, cy = self.centre
        return f'<circle cx="{cx:g}" cy="{cy:g}" r="{self.radius:g}" fill="{hex_colour(self.colour)}"'


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


class Stroke(Shape):
    """A polyline of the given width with round ends and joints."""

    def __init__(self, points, width, colour):
        super().__init__(colour)
        self.points = points
        self.width = width

    def own_distance(self, x, y):
        return min(segment_distance(x, y, *a, *b) for a, b in zip(self.points, self.points[1:])) - self.width / 2

    def own_bounds(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        h = self.width / 2
        return min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h

    def svg(self):
        points = " ".join(f"{x:g},{y:g}" for x, y in self.points)
        return (f'<polyline points="{points}" fill="none" stroke="{hex_colour(self.colour)}" '
                f'stroke-width="{self.width:g}" stroke-linecap="round" stroke-linejoin="round"')


class Arc(Shape):
    """A stroked arc with round ends; angles in degrees, 0 pointing right, 90 pointing down."""

    def __init__(self, cx, cy, radius, start, end, width, colour):
        super().__init__(colour)
        self.centre = (cx, cy)
        self.radius = radius
        self.start, self.end = start, end
        self.width = width

    def point(self, angle):
        a = math.radians(angle)
        return self.centre[0] + self.radius * math.cos(a), self.centre[1] + self.radius * math.sin(a)

    def own_distance(self, x, y):
        cx, cy = self.centre
        angle = math.degrees(math.atan2(y - cy, x - cx))
        ring = abs(math.hypot(x - cx, y - cy) - self.radius)
        if (angle - self.start) % 360 > self.end - self.start:
            ring = min(math.hypot(x - px, y - py) for px, py in (self.point(self.start), self.point(self.end)))
        return ring - self.width / 2

    def own_bounds(self):
        cx, cy = self.centre
        r = self.radius + self.width / 2
        return cx - r, cy - r, cx + r, cy + r


def hex_colour(rgb):
    return "#%02X%02X%02X" % rgb


# --- rendering ---------------------------------------------------------------------------------------------------

def render(width, height, shapes, background):
    """Paints the shapes in order over the background; a pixel is a list [r, g, b, alpha] of floats."""
    pixels = [[list(background(x, y)) for x in range(width)] for y in range(height)]
    for shape in shapes:
        bx0, by0, bx1, by1 = shape.bounds()
        for y in range(max(0, math.floor(by0)), min(height, math.ceil(by1))):
            row = pixels[y]
            for x in range(max(0, math.floor(bx0)), min(width, math.ceil(bx1))):
                cover = min(1.0, max(0.0, 0.5 - shape.distance(x + 0.5, y + 0.5)))
                if cover == 0.0:
                    continue
                pixel = row[x]
                alpha = cover + pixel[3] * (1 - cover)
                for i in range(3):
                    pixel[i] = (shape.colour[i] * cover + pixel[i] * pixel[3] * (1 - cover)) / alpha
                pixel[3] = alpha
    return pixels


def transparent(_x, _y):
    return (0.0, 0.0, 0.0, 0.0)


def nearest_index(pixel):
    if pixel[3] < 0.5:
        return 0
    return min(range(1, len(ICON_PALETTE)),
               key=lambda i: sum((pixel[c] - ICON_PALETTE[i][c]) ** 2 for c in range(3)))


# --- PNG writing -------------------------------------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, colour_type, bit_depth, rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def to_byte(value):
    return max(0, min(255, round(value)))


def indexed_png(pixels):
    """Four bits a pixel over ICON_PALETTE, entry 0 transparent."""
    rows = []
    for row in pixels:
        indices = [nearest_index(p) for p in row] + [0]
        rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, len(row), 2)))
    palette = b"".join(bytes(c or (0, 0, 0)) for c in ICON_PALETTE)
    extra = chunk(b"PLTE", palette) + chunk(b"tRNS", b"\0")
    return png(len(pixels[0]), len(pixels), 3, 4, rows, extra)


def rgba_png(pixels):
    rows = [bytes(to_byte(v * 255 if i == 3 else v) for p in row for i, v in enumerate(p)) for row in pixels]
    return png(len(pixels[0]), len(pixels), 6, 8, rows)


def rgb_png(pixels):
    rows = [bytes(to_byte(v) for p in row for v in p[:3]) for row in pixels]
    return png(len(pixels[0]), len(pixels), 2, 8, rows)


# --- the icon: a stack of two cards, the front one with a person and three lines of details ----------------------

def icon_shapes(size, left=0.0, top=0.0):
    """The icon laid out for a square of `size` pixels, edges on whole pixels."""
    unit = size / 32

    def px(value):
        return round(value * unit)

    def rect(x0, y0, x1, y1, radius, colour, clip=None):
        return RoundRect(left + px(x0), top + px(y0), left + px(x1), top + px(y1), radius * unit, colour, clip)

    line_width = max(1, round(1.6 * unit))
    # An odd width sits on a pixel's centre, an even one between two pixels.
    line_offset = 0.5 if line_width % 2 else 0.0
    photo = (left + px(5), top + px(15), left + px(13), top + px(26))
    head_x = (photo[0] + photo[2]) / 2
    shapes = [
        rect(7, 2, 31, 24, 3, NAVY),
        rect(8, 3, 30, 23, 2, SKY),
        rect(1, 7, 26, 30, 3, NAVY),
        rect(2, 8, 25, 29, 2, WHITE),
        rect(2, 8, 25, 13, 2, BLUE),
        rect(2, 11, 25, 13, 0, BLUE),
        RoundRect(*photo, 0, PALE),
    ]
    if size >= 24:
        shapes += [
            Circle(head_x, top + 19.2 * unit, 2.6 * unit, ORANGE),
            Circle(head_x, top + 27.5 * unit, 4.6 * unit, ORANGE, clip=photo),
        ]
    else:
        # Too few pixels for round shapes: a square head over squared-off shoulders stays crisp.
        shapes += [
            RoundRect(head_x - 1, photo[1] + 1, head_x + 1, photo[1] + 3, 0.5, ORANGE),
            RoundRect(photo[0], photo[3] - 2, photo[2], photo[3] + 1, 1, ORANGE, clip=photo),
        ]
    # Small sizes show two lines of details, larger ones three.
    rows = (17.5, 21.5, 25) if size >= 24 else (18, 24)
    lengths = (22.5, 21, 19)
    for row, end in zip(rows, lengths):
        y = top + px(row) + line_offset
        shapes.append(Stroke([(left + px(15.5), y), (left + px(end), y)], line_width, GREY))
    return shapes


def icon_svg():
    shapes = icon_shapes(32)
    x0, y0, x1, y1 = next(shape.clip for shape in shapes if shape.clip)
    body = "\n".join(f"  {shape.svg()}{clip_attribute(shape)}/>" for shape in shapes)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            f'  <defs><clipPath id="photo"><rect x="{x0:g}" y="{y0:g}" width="{x1 - x0:g}" height="{y1 - y0:g}"/>'
            f"</clipPath></defs>\n{body}\n</svg>\n")


def clip_attribute(shape):
    return ' clip-path="url(#photo)"' if shape.clip else ""


# --- the logo: the icon above the word "Quorvane" -----------------------------------------------------------------

def word_shapes(scale, left, baseline):
    """"Quorvane" in round strokes: x-height 11, capital 15, at 1:1 pixels for scale 1."""
    w = 2.4 * scale
    half = w / 2
    r = (11 * scale - w) / 2
    shapes = []
    x = left

    def mid():
        return baseline - 5.5 * scale

    def top():
        return baseline - 11 * scale + half

    def bottom():
        return baseline - half

    def advance(width):
        nonlocal x
        x += (width + 1.8) * scale

    big = (15 * scale - w) / 2
    cy = baseline - 7.5 * scale
    shapes.append(Arc(x + 7.5 * scale, cy, big, 0, 360, w, NAVY))
    shapes.append(Stroke([(x + 9.8 * scale, baseline - 3.8 * scale), (x + 14 * scale, baseline + 0.6 * scale)], w,
                         DEEP_BLUE))
    advance(15)
    # u
    cx = x + 5.5 * scale
    shapes.append(Stroke([(cx - r, top()), (cx - r, mid())], w, NAVY))
    shapes.append(Arc(cx, mid(), r, 0, 180, w, NAVY))
    shapes.append(Stroke([(cx + r, top()), (cx + r, bottom())], w, NAVY))
    advance(11)
    # o
    shapes.append(Arc(x + 5.5 * scale, mid(), r, 0, 360, w, NAVY))
    advance(11)
    # r
    cx = x + 5.5 * scale
    shapes.append(Stroke([(cx - r, top()), (cx - r, bottom())], w, NAVY))
    shapes.append(Arc(cx, mid(), r, 180, 290, w, NAVY))
    advance(9)
    # v
    shapes.append(Stroke([(x + half, top()), (x + 5.5 * scale, bottom()), (x + 11 * scale - half, top())], w, NAVY))
    advance(11)
    # a
    cx = x + 5.5 * scale
    shapes.append(Arc(cx, mid(), r, 0, 360, w, NAVY))
    shapes.append(Stroke([(cx + r, top()), (cx + r, bottom())], w, NAVY))
    advance(11)
    # n
    cx = x + 5.5 * scale
    shapes.append(Stroke([(cx - r, top()), (cx - r, bottom())], w, NAVY))
    shapes.append(Arc(cx, mid(), r, 180, 360, w, NAVY))
    shapes.append(Stroke([(cx + r, mid()), (cx + r, bottom())], w, NAVY))
    advance(11)
    # e
    cx = x + 5.5 * scale
    shapes.append(Arc(cx, mid(), r, 40, 360, w, NAVY))
    shapes.append(Stroke([(cx - r, mid()), (cx + r, mid())], w, NAVY))
    return shapes


WORD_WIDTH = 15 + 11 + 11 + 9 + 11 + 11 + 11 + 11 + 7 * 1.8


def logo(scale):
    width, height = 126 * scale, 70 * scale

    def sky(_x, y):
        t = y / height
        return tuple(PALE[i] + (WHITE[i] - PALE[i]) * t for i in range(3)) + (1.0,)

    icon_size = 32 * scale
    shapes = icon_shapes(icon_size, (width - icon_size) // 2, 4 * scale)
    shapes += word_shapes(scale, (width - WORD_WIDTH * scale) / 2, 55 * scale)
    shapes.append(Stroke([(14 * scale, 60 * scale), (112 * scale, 60 * scale)], scale, SKY))
    return render(width, height, shapes, sky)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    files = {
        "icon.png": indexed_png(render(32, 32, icon_shapes(32), transparent)),
        "icon@2x.png": indexed_png(render(64, 64, icon_shapes(64), transparent)),
        "logo.png": rgb_png(logo(1)),
        "logo@2x.png": rgb_png(logo(2)),
        "org.quorvane.Quorvane.svg": icon_svg().encode(),
    }
    for size in (16, 32, 48, 64, 128, 256):
        files[f"hicolor/{size}/org.quorvane.Quorvane.png"] = rgba_png(render(size, size, icon_shapes(size), transparent))
    for name, data in files.items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
