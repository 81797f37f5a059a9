#!/usr/bin/env python3
# Writes the seed inputs of nerabell_hlq_fuzz_port: a receiver answering each
# command the host writes with one slice (testsupport/slicedlink.h). Every
# write releases one slice, even a command whose answer the host never reads
# (the next command discards it), and the size bytes repeat once used up; so
# text answers are brought to a common length with the ACK bytes a receiver
# sends around its replies, which the host drops, and the size bytes are
# laid out so that their repeat fits every answer read.
import pathlib, sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "testsupport"))
from slicedseeds import xmodem_blocks  # noqa: E402

ACK = b"\x06"

def reply(body):
    x = 0
    for c in body[1:]:
        x ^= ord(c)
    return f"{body}*{x:02X}\r\n".encode()

def padded(line, length):
    assert len(line) <= length
    return ACK * (length - len(line)) + line

here = pathlib.Path(__file__).parent / "port-seeds"

def laid_out(first, slices):
    """slices: (bytes, waits for a write) each, or None for the answer to a
    command whose answer is never read (any size). Finds the fewest size
    bytes whose repeat gives every slice its size and wait."""
    for k in range(1, 16):
        sizes = [None] * k
        fits = True
        for i, s in enumerate(slices):
            if s is None:
                continue
            code = (len(s[0]) - 1) | (0x80 if s[1] else 0)
            if sizes[i % k] not in (None, code):
                fits = False
                break
            sizes[i % k] = code
        if not fits:
            continue
        sizes = [0xFF if c is None else c for c in sizes]
        stream = b"".join(ACK * ((sizes[i % k] & 0x7F) + 1) if s is None else s[0] for i, s in enumerate(slices))
        return bytes([first, k]) + bytes(sizes) + stream
    raise ValueError("no layout of 15 size bytes or fewer")

# File system, plain files: text answers of 128 bytes; an XMODEM block of
# 133 as 128 released by the host's request and 5 more after a look.
width = 128
def text(body):
    return (padded(reply(body), width), True)
unread = None
link = [unread] * 6 + [text("$PASHR,PRT,A,5"), text("$PASHR,RID,UZ,30,UF00,ZC00"), unread]
payload = bytes((i * 7 + 3) & 0xFF for i in range(300))
listing = [text("$PASHR,RID,UZ,30,UF00,ZC00"), text("$PASHR,ACK"),
           text("$PASHR,FIL,0,OK,0,LOG01.DAT,0,0,0,0,0000001,300"), text("$PASHR,FIL,0,NOMATCH")]
download = [text("$PASHR,ACK"), text("$PASHR,FIL,0,OK,0,LOG01.DAT,0,0,0,0,0000001,300")]
blocks = []
for b in xmodem_blocks(payload, pad=b"\x1a"):
    blocks += [(b[:128], True), (b[128:], False)] if len(b) > 128 else [(b.ljust(width, b"\x1a"), True)]
(here / "files-list-and-download").write_bytes(laid_out(1, link + link + listing + link + download + blocks))

# File system, series: a DAY directory holding one V file.
series_link = [unread] * 6 + [text("$PASHR,PRT,A,5"), text("$PASHR,RID,UZ,30,UE00,ZC00"), unread]
series = [text("$PASHR,RID,UZ,30,UE00,ZC00"), text("$PASHR,ACK"),
          text("$PASHR,FIL,0,OK,0,DAY123,0,0,0,0,0000010,0"), text("$PASHR,FIL,0,NOMATCH"), text("$PASHR,ACK"),
          text("$PASHR,FIL,0,OK,0,VSIT1A01.123,0,0,0,0,0000001,500"), text("$PASHR,FIL,0,NOMATCH"),
          text("$PASHR,ACK")]
(here / "series-list").write_bytes(laid_out(1, series_link + series_link + series))

# Host mode: text answers of 80 bytes; a host command's echo, then the
# 80-byte header its index asks for.
def host_text(body):
    return (padded(reply(body), 80), True)
header = bytearray(0xA0 + i for i in range(80))
header[0:8] = (0x1000).to_bytes(4, "big") + (200).to_bytes(4, "big")
header[8:12] = b"SIT1"
header[14:16] = (1100).to_bytes(2, "big")
header[16:20] = (86400 * 2).to_bytes(4, "big")
def host_read(answer):
    return [(b"\x02", True), (bytes(answer), True)] * 2
host = ([host_text("$PASHR,PRT,A,5"), unread] + [unread] * 4 +
        [host_text("$PASHR,PRT,A,5"), host_text("$PASHR,RID,ZM,30,ZC00,BD00"), unread, host_text("$PASHR,HOS,ACK")] +
        host_read(header) + host_read(bytes(80)) + [unread])
(here / "host-list").write_bytes(laid_out(0, host))
