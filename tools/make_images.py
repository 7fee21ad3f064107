#!/usr/bin/env python3
"""Renders the editor's bitmaps into resources/img/.

  BG.png                 800 x 371 amplifier panel (tolex, brushed faceplate, grille, labels)
  BASS/MID/TREB/SPEED/DEPTH.png
                         31-frame film-strip knobs, 80 x 80 frames stacked top to bottom
  ABYPASS/TBYPASS.png    2-frame slide switches, 44 x 24 frames (frame 1 off, frame 2 on)

Needs pycairo (Debian: python3-cairo). The build does not run this; it only
remakes the images. Everything is seeded, so a rerun gives the same pixels.

  make_images.py [--out DIR] [--preview FILE]

--preview composes the background with every knob at its middle frame and the
switches (Amp Bypass off, Tremolo Bypass on) at their editor positions.
"""
import argparse
import math
import os
import random

import cairo

WIDTH, HEIGHT = 800, 371
KNOB_SIZE = 80
KNOB_FRAMES = 31
SWITCH_W, SWITCH_H = 44, 24
KNOB_Y = 69
# (file, label, x) in the editor's order; all knobs sit at y 69.
KNOBS = [("BASS", "Bass", 113), ("MID", "Mid", 222), ("TREB", "Treble", 333),
         ("SPEED", "Speed", 482), ("DEPTH", "Depth", 588)]
SWITCHES = [("ABYPASS", "Amp Bypass", 249, 342), ("TBYPASS", "Tremolo Bypass", 561, 342)]
LINK_AREA = (703, 343, 800, 371)
LINK_TEXT = "brindlewood.example"
SWEEP_DEGREES = 135.0  # the pointer runs from -135 to +135 degrees (0 = straight up)

SANS = "DejaVu Sans"
SERIF = "DejaVu Serif"


# ----------------------------------------------------------------------------
# Textures
# ----------------------------------------------------------------------------

def value_noise(w, h, cell, rng):
    """Smooth noise in [0, 1] on a w x h grid, one random value every `cell` pixels."""
    gw, gh = w // cell + 2, h // cell + 2
    grid = [[rng.random() for _ in range(gw)] for _ in range(gh)]
    out = []
    for y in range(h):
        fy = y / cell
        iy = int(fy)
        ty = fy - iy
        ty = ty * ty * (3 - 2 * ty)
        row0, row1 = grid[iy], grid[iy + 1]
        line = []
        for x in range(w):
            fx = x / cell
            ix = int(fx)
            tx = fx - ix
            tx = tx * tx * (3 - 2 * tx)
            a = row0[ix] + (row0[ix + 1] - row0[ix]) * tx
            b = row1[ix] + (row1[ix + 1] - row1[ix]) * tx
            line.append(a + (b - a) * ty)
        out.append(line)
    return out


def tolex_surface(w, h, seed=7):
    """Black pebbled vinyl: a noise height field, lit from the top left."""
    rng = random.Random(seed)
    fine = value_noise(w + 2, h + 2, 3, rng)
    coarse = value_noise(w + 2, h + 2, 9, rng)
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    stride = surface.get_stride()
    data = bytearray(stride * h)
    for y in range(h):
        f0, f2 = fine[y], fine[y + 2]
        c0, c2 = coarse[y], coarse[y + 2]
        base = y * stride
        for x in range(w):
            slope = (f2[x + 2] - f0[x]) * 1.0 + (c2[x + 2] - c0[x]) * 0.5
            v = 30 - slope * 34 + (rng.random() - 0.5) * 5
            v = 0 if v < 0 else 255 if v > 255 else v
            i = base + x * 4
            data[i] = int(v * 0.92)      # blue
            data[i + 1] = int(v * 0.96)  # green
            data[i + 2] = int(v)         # red
    surface.get_data()[:] = data
    surface.mark_dirty()
    return surface


def rounded_rect(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def brushed_metal(cr, x, y, w, h, rng, tone=(0.78, 0.78, 0.76)):
    """Fills the current clip with brushed aluminium: a soft sheen and horizontal hairlines."""
    sheen = cairo.LinearGradient(x, y, x + w, y + h)
    r, g, b = tone
    sheen.add_color_stop_rgb(0.0, r + 0.08, g + 0.08, b + 0.08)
    sheen.add_color_stop_rgb(0.35, r - 0.04, g - 0.04, b - 0.04)
    sheen.add_color_stop_rgb(0.6, r + 0.05, g + 0.05, b + 0.05)
    sheen.add_color_stop_rgb(1.0, r - 0.10, g - 0.10, b - 0.10)
    cr.set_source(sheen)
    cr.rectangle(x, y, w, h)
    cr.fill()
    cr.set_line_width(1.0)
    for row in range(int(h)):
        yy = y + row + 0.5
        for _ in range(14):
            sx = x + rng.random() * w
            length = 20 + rng.random() * 160
            shade = 1.0 if rng.random() < 0.5 else 0.0
            cr.set_source_rgba(shade, shade, shade, 0.03 + rng.random() * 0.06)
            cr.move_to(sx, yy)
            cr.line_to(sx + length, yy)
            cr.stroke()


def grille_cloth(cr, x, y, w, h):
    """A woven oxblood-and-wheat grille cloth."""
    cr.save()
    cr.rectangle(x, y, w, h)
    cr.clip()
    cr.set_source_rgb(0.22, 0.10, 0.08)
    cr.paint()
    step = 4.0
    cr.set_line_width(1.6)
    n = int((w + h) / step) + 2
    for i in range(n):
        off = i * step
        cr.set_source_rgba(0.78, 0.62, 0.40, 0.42 if i % 2 else 0.30)
        cr.move_to(x + off - h, y + h)
        cr.line_to(x + off, y)
        cr.stroke()
    for i in range(n):
        off = i * step
        cr.set_source_rgba(0.10, 0.04, 0.03, 0.45 if i % 2 else 0.30)
        cr.move_to(x + off - h, y)
        cr.line_to(x + off, y + h)
        cr.stroke()
    # Falloff toward the edges so the cloth looks stretched behind a frame.
    vignette = cairo.RadialGradient(x + w / 2, y + h / 2, h * 0.3, x + w / 2, y + h / 2, w * 0.6)
    vignette.add_color_stop_rgba(0, 0, 0, 0, 0.0)
    vignette.add_color_stop_rgba(1, 0, 0, 0, 0.55)
    cr.set_source(vignette)
    cr.paint()
    cr.restore()


# ----------------------------------------------------------------------------
# Text helpers
# ----------------------------------------------------------------------------

def text_extents(cr, text, family, size, slant=cairo.FONT_SLANT_NORMAL, weight=cairo.FONT_WEIGHT_BOLD):
    cr.select_font_face(family, slant, weight)
    cr.set_font_size(size)
    return cr.text_extents(text)


def engraved_text(cr, text, cx, baseline, family=SANS, size=12.0, ink=(0.13, 0.13, 0.14),
                  slant=cairo.FONT_SLANT_NORMAL, weight=cairo.FONT_WEIGHT_BOLD, align="center"):
    """Dark text pressed into metal: a light edge one pixel below, then the ink."""
    ext = text_extents(cr, text, family, size, slant, weight)
    if align == "center":
        x = cx - ext.x_advance / 2
    elif align == "right":
        x = cx - ext.x_advance
    else:
        x = cx
    cr.set_source_rgba(1, 1, 1, 0.55)
    cr.move_to(x, baseline + 1)
    cr.show_text(text)
    cr.set_source_rgb(*ink)
    cr.move_to(x, baseline)
    cr.show_text(text)


def printed_text(cr, text, x, baseline, size, colour, family=SANS, align="left",
                 slant=cairo.FONT_SLANT_NORMAL, weight=cairo.FONT_WEIGHT_BOLD):
    """Light silk-screened text on the dark vinyl, with a faint shadow."""
    ext = text_extents(cr, text, family, size, slant, weight)
    if align == "right":
        x -= ext.x_advance
    elif align == "center":
        x -= ext.x_advance / 2
    cr.set_source_rgba(0, 0, 0, 0.8)
    cr.move_to(x + 1, baseline + 1)
    cr.show_text(text)
    cr.set_source_rgb(*colour)
    cr.move_to(x, baseline)
    cr.show_text(text)
    return x, ext


# ----------------------------------------------------------------------------
# Background
# ----------------------------------------------------------------------------

CREAM = (0.93, 0.88, 0.74)


def screw(cr, x, y, angle):
    grad = cairo.RadialGradient(x - 1.5, y - 1.5, 0.5, x, y, 5)
    grad.add_color_stop_rgb(0, 0.95, 0.95, 0.93)
    grad.add_color_stop_rgb(1, 0.45, 0.45, 0.44)
    cr.arc(x, y, 4.5, 0, 2 * math.pi)
    cr.set_source(grad)
    cr.fill_preserve()
    cr.set_source_rgba(0, 0, 0, 0.6)
    cr.set_line_width(0.8)
    cr.stroke()
    cr.set_line_width(1.2)
    for a in (angle, angle + math.pi / 2):
        cr.move_to(x - 3 * math.cos(a), y - 3 * math.sin(a))
        cr.line_to(x + 3 * math.cos(a), y + 3 * math.sin(a))
    cr.set_source_rgba(0.15, 0.15, 0.15, 0.9)
    cr.stroke()


def knob_scale(cr, cx, cy):
    """Eleven ticks from -135 to +135 degrees, longer at 0, 5 and 10."""
    for i in range(11):
        a = math.radians(-SWEEP_DEGREES + 2 * SWEEP_DEGREES * i / 10)
        major = i in (0, 5, 10)
        r0, r1 = 33.5, 39.0 if major else 37.0
        dx, dy = math.sin(a), -math.cos(a)
        cr.set_line_width(1.8 if major else 1.2)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_source_rgba(1, 1, 1, 0.5)
        cr.move_to(cx + dx * r0, cy + dy * r0 + 0.8)
        cr.line_to(cx + dx * r1, cy + dy * r1 + 0.8)
        cr.stroke()
        cr.set_source_rgb(0.12, 0.12, 0.13)
        cr.move_to(cx + dx * r0, cy + dy * r0)
        cr.line_to(cx + dx * r1, cy + dy * r1)
        cr.stroke()
    cr.set_line_cap(cairo.LINE_CAP_BUTT)


def section_heading(cr, text, x0, x1, baseline):
    """A small heading with engraved rules to either side."""
    cx = (x0 + x1) / 2
    ext = text_extents(cr, text, SANS, 10.0)
    engraved_text(cr, text, cx, baseline, size=10.0, ink=(0.25, 0.25, 0.27))
    gap = ext.x_advance / 2 + 8
    for a, b in ((x0, cx - gap), (cx + gap, x1)):
        cr.set_line_width(1.0)
        cr.set_source_rgba(1, 1, 1, 0.5)
        cr.move_to(a, baseline - 3.5 + 1)
        cr.line_to(b, baseline - 3.5 + 1)
        cr.stroke()
        cr.set_source_rgba(0.15, 0.15, 0.16, 0.8)
        cr.move_to(a, baseline - 3.5)
        cr.line_to(b, baseline - 3.5)
        cr.stroke()


def pilot_jewel(cr, cx, cy):
    """A red jewel lamp, lit."""
    bezel = cairo.RadialGradient(cx - 3, cy - 3, 1, cx, cy, 13)
    bezel.add_color_stop_rgb(0, 0.98, 0.98, 0.96)
    bezel.add_color_stop_rgb(1, 0.40, 0.40, 0.40)
    cr.arc(cx, cy, 12, 0, 2 * math.pi)
    cr.set_source(bezel)
    cr.fill()
    glow = cairo.RadialGradient(cx, cy, 2, cx, cy, 9)
    glow.add_color_stop_rgb(0, 1.0, 0.55, 0.35)
    glow.add_color_stop_rgb(0.6, 0.85, 0.08, 0.05)
    glow.add_color_stop_rgb(1, 0.35, 0.0, 0.0)
    cr.arc(cx, cy, 8.5, 0, 2 * math.pi)
    cr.set_source(glow)
    cr.fill()
    # Facets of the jewel.
    cr.set_line_width(0.6)
    cr.set_source_rgba(0.3, 0, 0, 0.5)
    for i in range(6):
        a = i * math.pi / 3
        cr.move_to(cx + 3 * math.cos(a), cy + 3 * math.sin(a))
        cr.line_to(cx + 8.5 * math.cos(a), cy + 8.5 * math.sin(a))
    cr.stroke()
    cr.arc(cx - 3, cy - 3.5, 2.2, 0, 2 * math.pi)
    cr.set_source_rgba(1, 1, 1, 0.75)
    cr.fill()


def logo(cr, cx, baseline):
    """The name as a chrome badge on the grille."""
    text = "Corvalune"
    size = 46.0
    ext = text_extents(cr, text, SERIF, size, cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_BOLD)
    x = cx - ext.x_advance / 2
    cr.move_to(x + 2, baseline + 3)
    cr.text_path(text)
    cr.set_source_rgba(0, 0, 0, 0.7)
    cr.fill()
    cr.move_to(x, baseline)
    cr.text_path(text)
    chrome = cairo.LinearGradient(0, baseline - ext.height, 0, baseline + 4)
    chrome.add_color_stop_rgb(0.0, 1.0, 1.0, 1.0)
    chrome.add_color_stop_rgb(0.45, 0.80, 0.80, 0.82)
    chrome.add_color_stop_rgb(0.55, 0.45, 0.45, 0.48)
    chrome.add_color_stop_rgb(1.0, 0.90, 0.90, 0.92)
    cr.set_source(chrome)
    cr.fill_preserve()
    cr.set_source_rgba(0.15, 0.15, 0.17, 0.9)
    cr.set_line_width(1.0)
    cr.stroke()
    return x, ext


def make_background(path):
    rng = random.Random(11)
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, WIDTH, HEIGHT)
    cr = cairo.Context(surface)
    cr.set_source_surface(tolex_surface(WIDTH, HEIGHT), 0, 0)
    cr.paint()

    # Cream piping around the cabinet's edge.
    rounded_rect(cr, 4.5, 4.5, WIDTH - 9, HEIGHT - 9, 10)
    cr.set_line_width(2.0)
    cr.set_source_rgb(*CREAM)
    cr.stroke()

    # Faceplate.
    fx, fy, fw, fh = 14, 14, WIDTH - 28, 182
    rounded_rect(cr, fx + 1, fy + 3, fw, fh, 6)
    cr.set_source_rgba(0, 0, 0, 0.6)
    cr.fill()
    cr.save()
    rounded_rect(cr, fx, fy, fw, fh, 6)
    cr.clip()
    brushed_metal(cr, fx, fy, fw, fh, rng)
    cr.restore()
    rounded_rect(cr, fx + 0.5, fy + 0.5, fw - 1, fh - 1, 6)
    cr.set_line_width(1.0)
    cr.set_source_rgba(1, 1, 1, 0.7)
    cr.stroke()
    rounded_rect(cr, fx + 1.5, fy + 1.5, fw - 3, fh - 3, 5)
    cr.set_source_rgba(0, 0, 0, 0.25)
    cr.stroke()
    for i, (sx, sy) in enumerate(((fx + 11, fy + 11), (fx + fw - 11, fy + 11),
                                  (fx + 11, fy + fh - 11), (fx + fw - 11, fy + fh - 11))):
        screw(cr, sx, sy, 0.3 + i * 0.7)

    # Controls' scales and labels.
    for _, label, x in KNOBS:
        cx, cy = x + KNOB_SIZE / 2, KNOB_Y + KNOB_SIZE / 2
        knob_scale(cr, cx, cy)
        engraved_text(cr, label, cx, KNOB_Y + KNOB_SIZE + 24, size=13.0)
    amp = [x for _, _, x in KNOBS[:3]]
    trem = [x for _, _, x in KNOBS[3:]]
    section_heading(cr, "AMPLIFIER", amp[0] + 6, amp[-1] + KNOB_SIZE - 6, 48)
    section_heading(cr, "TREMOLO", trem[0] + 6, trem[-1] + KNOB_SIZE - 6, 48)

    # Left end: pilot lamp; right end: the maker.
    pilot_jewel(cr, 62, KNOB_Y + KNOB_SIZE / 2)
    engraved_text(cr, "ON", 62, KNOB_Y + KNOB_SIZE / 2 + 30, size=9.0, ink=(0.25, 0.25, 0.27))
    maker_cx = (KNOBS[-1][2] + KNOB_SIZE + fx + fw) / 2
    engraved_text(cr, "Brindlewood", maker_cx, KNOB_Y + KNOB_SIZE / 2 + 2, family=SERIF, size=14.0,
                  slant=cairo.FONT_SLANT_ITALIC, ink=(0.18, 0.14, 0.10))
    engraved_text(cr, "AMPLIFICATION", maker_cx, KNOB_Y + KNOB_SIZE / 2 + 16, size=7.0,
                  ink=(0.30, 0.30, 0.32))

    # Grille with its frame and the name badge.
    gx, gy, gw, gh = 26, 206, WIDTH - 52, 120
    grille_cloth(cr, gx, gy, gw, gh)
    rounded_rect(cr, gx - 1, gy - 1, gw + 2, gh + 2, 4)
    cr.set_line_width(2.0)
    cr.set_source_rgb(*CREAM)
    cr.stroke()
    logo(cr, WIDTH / 2, gy + gh / 2 + 15)

    # Bottom rail: switch labels to the left of each switch, and the web link.
    for _, label, x, y in SWITCHES:
        printed_text(cr, label, x - 9, y + SWITCH_H / 2 + 4, 11.0, CREAM, align="right")
    lx0, ly0, lx1, ly1 = LINK_AREA
    tx, ext = printed_text(cr, LINK_TEXT, min(lx1, WIDTH) - 4, ly0 + 17, 8.5, (0.80, 0.76, 0.64), align="right",
                           weight=cairo.FONT_WEIGHT_NORMAL)
    assert tx >= lx0, "link text must fit the link area"
    cr.set_source_rgba(0.80, 0.76, 0.64, 0.7)
    cr.set_line_width(1.0)
    cr.move_to(tx, ly0 + 19.5)
    cr.line_to(tx + ext.x_advance, ly0 + 19.5)
    cr.stroke()

    surface.write_to_png(path)


# ----------------------------------------------------------------------------
# Knob
# ----------------------------------------------------------------------------

def draw_knob(cr, cx, cy, angle):
    """One frame of the knob; angle in radians, 0 pointing straight up. Lighting stays put."""
    skirt_r, cap_r = 29.0, 20.0
    # Shadow on the panel below the knob.
    shadow = cairo.RadialGradient(cx + 1.5, cy + 2.5, skirt_r - 4, cx + 1.5, cy + 2.5, skirt_r + 4)
    shadow.add_color_stop_rgba(0, 0, 0, 0, 0.55)
    shadow.add_color_stop_rgba(1, 0, 0, 0, 0.0)
    cr.arc(cx + 1.5, cy + 2.5, skirt_r + 4, 0, 2 * math.pi)
    cr.set_source(shadow)
    cr.fill()

    # Black skirt.
    body = cairo.RadialGradient(cx - 9, cy - 11, 2, cx, cy, skirt_r)
    body.add_color_stop_rgb(0, 0.32, 0.32, 0.33)
    body.add_color_stop_rgb(0.7, 0.10, 0.10, 0.11)
    body.add_color_stop_rgb(1, 0.04, 0.04, 0.05)
    cr.arc(cx, cy, skirt_r, 0, 2 * math.pi)
    cr.set_source(body)
    cr.fill()

    # Knurled grip: ridges that turn with the knob.
    ridges = 40
    for i in range(ridges):
        a = angle + 2 * math.pi * i / ridges
        dx, dy = math.sin(a), -math.cos(a)
        light = 0.5 + 0.5 * math.cos(a + math.pi / 4)  # brighter toward the top left
        cr.set_source_rgba(0.55, 0.55, 0.57, 0.15 + 0.45 * light)
        cr.set_line_width(1.1)
        cr.move_to(cx + dx * (cap_r + 3), cy + dy * (cap_r + 3))
        cr.line_to(cx + dx * (skirt_r - 1), cy + dy * (skirt_r - 1))
        cr.stroke()
    # Rim highlight and edge.
    cr.arc(cx, cy, skirt_r - 0.5, math.radians(180), math.radians(300))
    cr.set_source_rgba(1, 1, 1, 0.35)
    cr.set_line_width(1.0)
    cr.stroke()
    cr.arc(cx, cy, skirt_r - 0.5, 0, 2 * math.pi)
    cr.set_source_rgba(0, 0, 0, 0.8)
    cr.set_line_width(0.8)
    cr.stroke()

    # Aluminium cap.
    cr.arc(cx + 0.5, cy + 1.5, cap_r + 0.5, 0, 2 * math.pi)
    cr.set_source_rgba(0, 0, 0, 0.6)
    cr.fill()
    cap = cairo.LinearGradient(cx - cap_r, cy - cap_r, cx + cap_r, cy + cap_r)
    cap.add_color_stop_rgb(0, 0.96, 0.96, 0.95)
    cap.add_color_stop_rgb(0.5, 0.70, 0.70, 0.70)
    cap.add_color_stop_rgb(1, 0.42, 0.42, 0.43)
    cr.arc(cx, cy, cap_r, 0, 2 * math.pi)
    cr.set_source(cap)
    cr.fill()
    # Spun-metal rings on the cap.
    for r in range(3, int(cap_r), 2):
        cr.arc(cx, cy, r, 0, 2 * math.pi)
        if r % 4 == 1:
            cr.set_source_rgba(0, 0, 0, 0.06)
        else:
            cr.set_source_rgba(1, 1, 1, 0.08)
        cr.set_line_width(0.7)
        cr.stroke()
    sheen = cairo.RadialGradient(cx - 7, cy - 8, 0, cx - 7, cy - 8, 12)
    sheen.add_color_stop_rgba(0, 1, 1, 1, 0.55)
    sheen.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    cr.arc(cx, cy, cap_r, 0, 2 * math.pi)
    cr.set_source(sheen)
    cr.fill()
    cr.arc(cx, cy, cap_r, 0, 2 * math.pi)
    cr.set_source_rgba(0, 0, 0, 0.5)
    cr.set_line_width(0.8)
    cr.stroke()

    # Pointer: a cream line across skirt and cap.
    dx, dy = math.sin(angle), -math.cos(angle)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(4.2)
    cr.set_source_rgba(0, 0, 0, 0.7)
    cr.move_to(cx + dx * 7, cy + dy * 7)
    cr.line_to(cx + dx * (skirt_r - 2.5), cy + dy * (skirt_r - 2.5))
    cr.stroke()
    cr.set_line_width(2.6)
    cr.set_source_rgb(0.98, 0.95, 0.86)
    cr.move_to(cx + dx * 7, cy + dy * 7)
    cr.line_to(cx + dx * (skirt_r - 2.5), cy + dy * (skirt_r - 2.5))
    cr.stroke()
    cr.set_line_cap(cairo.LINE_CAP_BUTT)


def make_knob(path):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES)
    cr = cairo.Context(surface)
    for frame in range(KNOB_FRAMES):
        degrees = -SWEEP_DEGREES + 2 * SWEEP_DEGREES * frame / (KNOB_FRAMES - 1)
        cr.save()
        cr.rectangle(0, frame * KNOB_SIZE, KNOB_SIZE, KNOB_SIZE)
        cr.clip()
        draw_knob(cr, KNOB_SIZE / 2, frame * KNOB_SIZE + KNOB_SIZE / 2, math.radians(degrees))
        cr.restore()
    surface.write_to_png(path)


# ----------------------------------------------------------------------------
# Switch
# ----------------------------------------------------------------------------

def draw_switch(cr, y0, on):
    """A slide switch: recessed track, metal thumb left (off) or right (on); the track glows when on."""
    x, y, w, h = 3.0, y0 + 4.0, SWITCH_W - 6.0, SWITCH_H - 8.0
    r = h / 2
    # Chromed bezel around the slot.
    rounded_rect(cr, x - 2, y - 2, w + 4, h + 4, r + 2)
    bezel = cairo.LinearGradient(0, y - 2, 0, y + h + 2)
    bezel.add_color_stop_rgb(0, 0.92, 0.92, 0.90)
    bezel.add_color_stop_rgb(0.5, 0.55, 0.55, 0.56)
    bezel.add_color_stop_rgb(1, 0.80, 0.80, 0.78)
    cr.set_source(bezel)
    cr.fill()
    rounded_rect(cr, x, y + 1, w, h, r)
    cr.set_source_rgba(1, 1, 1, 0.18)  # lit lower lip of the recess
    cr.fill()
    rounded_rect(cr, x, y, w, h, r)
    track = cairo.LinearGradient(0, y, 0, y + h)
    if on:
        track.add_color_stop_rgb(0, 0.45, 0.12, 0.02)
        track.add_color_stop_rgb(0.5, 0.95, 0.45, 0.08)
        track.add_color_stop_rgb(1, 0.70, 0.25, 0.03)
    else:
        track.add_color_stop_rgb(0, 0.02, 0.02, 0.02)
        track.add_color_stop_rgb(1, 0.16, 0.16, 0.17)
    cr.set_source(track)
    cr.fill_preserve()
    cr.set_source_rgba(0, 0, 0, 0.9)
    cr.set_line_width(1.0)
    cr.stroke()

    cx = x + w - r if on else x + r
    cy = y + r
    cr.arc(cx + 0.5, cy + 1.5, r + 0.5, 0, 2 * math.pi)
    cr.set_source_rgba(0, 0, 0, 0.6)
    cr.fill()
    thumb = cairo.RadialGradient(cx - 3, cy - 3, 0.5, cx, cy, r + 1)
    thumb.add_color_stop_rgb(0, 1.0, 1.0, 0.98)
    thumb.add_color_stop_rgb(0.6, 0.72, 0.72, 0.72)
    thumb.add_color_stop_rgb(1, 0.38, 0.38, 0.39)
    cr.arc(cx, cy, r + 0.5, 0, 2 * math.pi)
    cr.set_source(thumb)
    cr.fill_preserve()
    cr.set_source_rgba(0, 0, 0, 0.7)
    cr.set_line_width(0.8)
    cr.stroke()
    # Grip lines on the thumb.
    cr.set_line_width(0.8)
    for k in (-2.5, 0.0, 2.5):
        cr.move_to(cx + k, cy - 4)
        cr.line_to(cx + k, cy + 4)
    cr.set_source_rgba(0.2, 0.2, 0.2, 0.5)
    cr.stroke()


def make_switch(path):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SWITCH_W, SWITCH_H * 2)
    cr = cairo.Context(surface)
    for frame in range(2):
        cr.save()
        cr.rectangle(0, frame * SWITCH_H, SWITCH_W, SWITCH_H)
        cr.clip()
        draw_switch(cr, frame * SWITCH_H, on=frame == 1)
        cr.restore()
    surface.write_to_png(path)


# ----------------------------------------------------------------------------

def check_layout():
    knob_xs = sorted(x for _, _, x in KNOBS)
    for a, b in zip(knob_xs, knob_xs[1:]):
        assert a + KNOB_SIZE <= b, "knobs overlap"
    assert knob_xs[-1] + KNOB_SIZE <= WIDTH and KNOB_Y + KNOB_SIZE <= HEIGHT
    for _, _, x, y in SWITCHES:
        assert y + SWITCH_H <= HEIGHT and x + SWITCH_W <= WIDTH, "switch leaves the editor"


def make_preview(out_dir, path):
    surface = cairo.ImageSurface.create_from_png(os.path.join(out_dir, "BG.png"))
    cr = cairo.Context(surface)
    mid = KNOB_FRAMES // 2
    for name, _, x in KNOBS:
        strip = cairo.ImageSurface.create_from_png(os.path.join(out_dir, name + ".png"))
        cr.set_source_surface(strip, x, KNOB_Y - mid * KNOB_SIZE)
        cr.rectangle(x, KNOB_Y, KNOB_SIZE, KNOB_SIZE)
        cr.fill()
    for frame, (name, _, x, y) in enumerate(SWITCHES):
        strip = cairo.ImageSurface.create_from_png(os.path.join(out_dir, name + ".png"))
        cr.set_source_surface(strip, x, y - frame * SWITCH_H)
        cr.rectangle(x, y, SWITCH_W, SWITCH_H)
        cr.fill()
    surface.write_to_png(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(here, "..", "resources", "img"))
    parser.add_argument("--preview", help="also write a composite preview to this file")
    args = parser.parse_args()
    check_layout()
    os.makedirs(args.out, exist_ok=True)
    make_background(os.path.join(args.out, "BG.png"))
    for name, _, _ in KNOBS:
        make_knob(os.path.join(args.out, name + ".png"))
    for name, _, _, _ in SWITCHES:
        make_switch(os.path.join(args.out, name + ".png"))
    if args.preview:
        make_preview(args.out, args.preview)


if __name__ == "__main__":
    main()
