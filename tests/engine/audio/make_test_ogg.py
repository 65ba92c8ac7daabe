#!/usr/bin/env python3
"""Writes assets/Sounds/Test/Tone.ogg: 0.5 s of a 440 Hz sine at half scale, mono,
22050 Hz, for the decoder test. Uses the system's libvorbisenc through ctypes, so no
encoder package is needed. Run from the repository root."""
import ctypes as C
import math
import os

ogg = C.CDLL("libogg.so.0")
vorbis = C.CDLL("libvorbis.so.0")
enc = C.CDLL("libvorbisenc.so.2")


class OggPage(C.Structure):
    _fields_ = [("header", C.c_void_p), ("header_len", C.c_long), ("body", C.c_void_p), ("body_len", C.c_long)]


class OggPacket(C.Structure):
    _fields_ = [("packet", C.c_void_p), ("bytes", C.c_long), ("b_o_s", C.c_long), ("e_o_s", C.c_long),
                ("granulepos", C.c_int64), ("packetno", C.c_int64)]


def state():  # opaque library structs, generously sized
    return C.create_string_buffer(16384)


RATE, SECONDS, FREQ = 22050, 0.5, 440.0
vi, vc, vd, vb, os_ = state(), state(), state(), state(), state()
vorbis.vorbis_analysis_buffer.restype = C.POINTER(C.POINTER(C.c_float))

vorbis.vorbis_info_init(vi)
assert enc.vorbis_encode_init_vbr(vi, C.c_long(1), C.c_long(RATE), C.c_float(0.1)) == 0
vorbis.vorbis_comment_init(vc)
vorbis.vorbis_analysis_init(vd, vi)
vorbis.vorbis_block_init(vd, vb)
ogg.ogg_stream_init(os_, 1234)

out = bytearray()
page = OggPage()


def write_page():
    out.extend(C.string_at(page.header, page.header_len))
    out.extend(C.string_at(page.body, page.body_len))


h, hc, hcode = OggPacket(), OggPacket(), OggPacket()
vorbis.vorbis_analysis_headerout(vd, vc, C.byref(h), C.byref(hc), C.byref(hcode))
for p in (h, hc, hcode):
    ogg.ogg_stream_packetin(os_, C.byref(p))
while ogg.ogg_stream_flush(os_, C.byref(page)):
    write_page()

n = int(RATE * SECONDS)
buf = vorbis.vorbis_analysis_buffer(vd, n)
for i in range(n):
    buf[0][i] = 0.5 * math.sin(2 * math.pi * FREQ * i / RATE)
vorbis.vorbis_analysis_wrote(vd, n)
vorbis.vorbis_analysis_wrote(vd, 0)

packet = OggPacket()
while vorbis.vorbis_analysis_blockout(vd, vb) == 1:
    vorbis.vorbis_analysis(vb, None)
    vorbis.vorbis_bitrate_addblock(vb)
    while vorbis.vorbis_bitrate_flushpacket(vd, C.byref(packet)):
        ogg.ogg_stream_packetin(os_, C.byref(packet))
        while ogg.ogg_stream_pageout(os_, C.byref(page)):
            write_page()
while ogg.ogg_stream_flush(os_, C.byref(page)):
    write_page()

path = os.path.join("assets", "Sounds", "Test", "Tone.ogg")
os.makedirs(os.path.dirname(path), exist_ok=True)
with open(path, "wb") as f:
    f.write(out)
print(path, len(out), "bytes")
