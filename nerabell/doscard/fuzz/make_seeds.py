#!/usr/bin/env python3
"""Writes the hand-made seed images of nerabell_doscard_fuzz: an 8 K card with
a file, an empty file and a folder tree, and a 64 K card with a looping chain
and a folder that holds itself. The first byte of a seed picks the card size
(0: 8 K ... 3: 64 K). duplicate-names.img is a kept fuzz finding."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def card(size_k, fat_blocks, root_blocks, descriptor):
    img = bytearray(size_k * 1024)

    def set_fat(c, v):
        at = 256 + (c // 2) * 3
        if c % 2 == 0:
            img[at] = v & 0xFF
            img[at + 1] = (img[at + 1] & 0xF0) | ((v >> 8) & 0xF)
        else:
            img[at + 1] = (img[at + 1] & 0x0F) | ((v & 0xF) << 4)
            img[at + 2] = (v >> 4) & 0xFF

    set_fat(0, 0xF00 | descriptor)
    set_fat(1, 0xFFF)
    root = (fat_blocks + 1) * 256
    for k in range(root_blocks * 8):
        img[root + k * 32] = 0
        img[root + k * 32 + 1:root + k * 32 + 32] = b"\xE5" * 31

    def block(c):
        return fat_blocks + root_blocks + c - 1

    def entry(at, name, attr, cluster, size):
        img[at:at + 11] = name.encode()
        img[at + 11] = attr
        img[at + 12:at + 22] = bytes(10)
        struct.pack_into("<HHHI", img, at + 22, 0, 0, cluster, size)

    return img, set_fat, root, block, entry


def main():
    os.makedirs(OUT, exist_ok=True)
    img, set_fat, root, block, entry = card(8, 1, 4, 0xC0)
    entry(root, "A       CRD", 0x20, 2, 300)
    set_fat(2, 3)
    set_fat(3, 0xFFF)
    img[block(2) * 256:block(2) * 256 + 300] = bytes(i & 0xFF for i in range(300))
    entry(root + 32, "EMPTY      ", 0x20, 0xFFFF, 0)
    entry(root + 64, "SUB        ", 0x10, 4, 0)
    set_fat(4, 0xFFF)
    entry(block(4) * 256, ".          ", 0x10, 4, 0)
    entry(block(4) * 256 + 32, "..         ", 0x10, 0, 0)
    entry(block(4) * 256 + 64, "IN      TXT", 0x20, 5, 5)
    set_fat(5, 0xFFF)
    img[block(5) * 256:block(5) * 256 + 5] = b"inner"
    img[root + 96] = 0
    with open(os.path.join(OUT, "tree8k.img"), "wb") as f:
        f.write(bytes([0]) + img)

    img, set_fat, root, block, entry = card(64, 2, 4, 0xC3)
    entry(root, "LOOP    CRD", 0x20, 2, 2000)
    set_fat(2, 3)
    set_fat(3, 2)
    entry(root + 32, "SELF       ", 0x10, 4, 0)
    set_fat(4, 0xFFF)
    entry(block(4) * 256, "SELF       ", 0x10, 4, 0)
    img[root + 64] = 0
    with open(os.path.join(OUT, "damaged64k.img"), "wb") as f:
        f.write(bytes([3]) + img)


if __name__ == "__main__":
    main()
