#!/usr/bin/python3
"""Renders velstrand.svg into the bundle icons in the parent folder.

Needs rsvg-convert (Debian package librsvg2-bin); everything else is the
Python standard library. Run it after changing the SVG and commit the results:

    icons/source/make_icons.py

The ICO is written here rather than by ImageMagick so that its image order and
layout are fixed: the first image is the 32 x 32 one, stored as an
uncompressed 32-bit BMP whose pixels are exactly those of 32x32.png, because
the build embeds that image as the default window icon.
"""

import struct
import subprocess
import sys
import zlib
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parent
ICONS_DIR = SOURCE_DIR.parent
SVG = SOURCE_DIR / "velstrand.svg"

# (size, stored as PNG) in directory order; the first one is embedded.
ICO_IMAGES = [(32, False), (16, False), (24, False), (48, False), (64, False), (256, True)]

# (OSType, size) of the PNG-based ICNS entries.
ICNS_ENTRIES = [
    (b"icp4", 16),
    (b"icp5", 32),
    (b"ic11", 32),  # 16 x 16 @2x
    (b"ic12", 64),  # 32 x 32 @2x
    (b"ic07", 128),
    (b"ic08", 256),
    (b"ic13", 256),  # 128 x 128 @2x
]

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def render_png(size: int) -> bytes:
    result = subprocess.run(
        ["rsvg-convert", "--width", str(size), "--height", str(size), "--format", "png", str(SVG)],
        check=True,
        stdout=subprocess.PIPE,
    )
    return result.stdout


def decode_rgba_png(data: bytes) -> tuple[int, int, bytes]:
    """Decodes the 8-bit RGBA, non-interlaced PNGs that rsvg-convert writes."""
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG")
    pos = len(PNG_SIGNATURE)
    width = height = 0
    idat = bytearray()
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace != 0:
                raise ValueError(f"unsupported PNG layout: depth {depth}, colour type {colour}, interlace {interlace}")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(bytes(idat))
    stride = width * 4
    out = bytearray(stride * height)
    prev = bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if filt == 0:
                pred = 0
            elif filt == 1:
                pred = a
            elif filt == 2:
                pred = b
            elif filt == 3:
                pred = (a + b) // 2
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            else:
                raise ValueError(f"bad PNG filter {filt}")
            line[i] = (line[i] + pred) & 0xFF
        out[y * stride : (y + 1) * stride] = line
        prev = line
    return width, height, bytes(out)


def bmp_dib(size: int, rgba: bytes) -> bytes:
    """A 32-bit BGRA DIB with doubled height, bottom-up rows and an AND mask."""
    mask_stride = ((size + 31) // 32) * 4
    pixels = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        mask_row = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4 : (y * size + x) * 4 + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                mask_row[x // 8] |= 0x80 >> (x % 8)
        mask += mask_row
    body = bytes(pixels) + bytes(mask)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(body), 0, 0, 0, 0)
    return header + body


def build_ico(pngs: dict[int, bytes]) -> bytes:
    images = []
    for size, as_png in ICO_IMAGES:
        if as_png:
            images.append(pngs[size])
        else:
            width, height, rgba = decode_rgba_png(pngs[size])
            assert width == height == size
            images.append(bmp_dib(size, rgba))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (size, _), image in zip(ICO_IMAGES, images):
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    return bytes(out)


def build_icns(pngs: dict[int, bytes]) -> bytes:
    body = bytearray()
    for kind, size in ICNS_ENTRIES:
        body += kind + struct.pack(">I", 8 + len(pngs[size])) + pngs[size]
    return b"icns" + struct.pack(">I", 8 + len(body)) + bytes(body)


def main() -> int:
    sizes = {16, 24, 32, 48, 64, 128, 256}
    pngs = {size: render_png(size) for size in sorted(sizes)}
    (ICONS_DIR / "32x32.png").write_bytes(pngs[32])
    (ICONS_DIR / "128x128.png").write_bytes(pngs[128])
    (ICONS_DIR / "128x128@2x.png").write_bytes(pngs[256])
    (ICONS_DIR / "icon.ico").write_bytes(build_ico(pngs))
    (ICONS_DIR / "icon.icns").write_bytes(build_icns(pngs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
