"""Seed inputs for fuzz targets that read a sliced in-memory link
(testsupport/slicedlink.h): a count of size bytes, the size bytes (length - 1,
high bit: the slice waits for the next write), then the bytes of the slices."""


def seed(answers):
    """Each answer released by one write, cut into slices of up to 128 bytes."""
    sizes = []
    for answer in answers:
        for at in range(0, len(answer), 128):
            sizes.append((len(answer[at:at + 128]) - 1) | (0x80 if at == 0 else 0))
    assert len(sizes) <= 15, len(sizes)
    return bytes([len(sizes)]) + bytes(sizes) + b"".join(answers)


def crc16(data):  # CRC-16/XMODEM
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021 if crc & 0x8000 else crc << 1) & 0xFFFF
    return crc


def xmodem_blocks(payload, size=128, pad=b"\x00"):
    """The CRC blocks a sender sends for `payload`, then EOT."""
    out = []
    for n, at in enumerate(range(0, len(payload), size), start=1):
        data = payload[at:at + size].ljust(size, pad)
        out.append(bytes([1 if size == 128 else 2, n & 0xFF, 0xFF - (n & 0xFF)]) + data + crc16(data).to_bytes(2, "big"))
    return out + [b"\x04"]
