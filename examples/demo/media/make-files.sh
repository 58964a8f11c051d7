#!/usr/bin/env bash
# Writes the files of the demo's media page: a short chime (wave), a tune of a few notes (MIDI) and
# a clip of a bouncing ball with a tone (AVI, Motion JPEG and PCM), all made from nothing but
# GStreamer's test sources and the few bytes below. They were made for this project and may be
# used, copied and changed by anyone without conditions (CC0).
#   bash make-files.sh      (in this folder; needs gstreamer1.0-tools and python3)
set -euo pipefail
cd "$(dirname "$0")"
gst-launch-1.0 -q audiotestsrc wave=sine freq=880 volume=0.4 num-buffers=30 samplesperbuffer=735 \
  ! audio/x-raw,rate=22050,channels=1,format=S16LE ! wavenc ! filesink location=chime.wav
gst-launch-1.0 -q avimux name=mux ! filesink location=ball.avi \
  videotestsrc pattern=ball num-buffers=40 ! video/x-raw,width=160,height=120,framerate=10/1 \
  ! videoconvert ! jpegenc quality=60 ! mux. \
  audiotestsrc wave=sine freq=330 volume=0.2 num-buffers=40 samplesperbuffer=800 \
  ! audio/x-raw,rate=8000,channels=1,format=S16LE ! mux.
python3 - <<'PY'
import struct
def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)
track = vlq(0) + b'\xff\x51\x03\x07\xa1\x20' + vlq(0) + b'\xc0\x0b'   # 120 beats a minute, vibraphone
for note in (60, 64, 67, 72, 67, 64, 60):
    track += vlq(0) + bytes([0x90, note, 0x60]) + vlq(240) + bytes([0x80, note, 0x40])
track += vlq(0) + b'\xff\x2f\x00'
data = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480) + b'MTrk' + struct.pack('>I', len(track)) + track
open('tune.mid', 'wb').write(data)
PY
