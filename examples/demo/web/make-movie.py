#!/usr/bin/env python3
# Writes the Flash movie of the demo's web page: one frame on a blue stage whose frame script sends
# the player a script (FSCommand "qlx") and stops the movie.
#   python3 make-movie.py      (in this folder)
import struct


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack('<H', code << 6 | len(body)) + body
    return struct.pack('<HI', code << 6 | 0x3F, len(body)) + body


def rectangle(values, bits):
    text = format(bits, '05b') + ''.join(format(v & ((1 << bits) - 1), '0%db' % bits) for v in values)
    text += '0' * (-len(text) % 8)
    return bytes(int(text[i:i + 8], 2) for i in range(0, len(text), 8))


def get_url(url, target):
    body = url.encode() + b'\0' + target.encode() + b'\0'
    return b'\x83' + struct.pack('<H', len(body)) + body


script = 'Show("FlashSaid")\r\nflashruns = flashruns + 1'
body = rectangle([0, 176 * 20, 0, 136 * 20], 14) + struct.pack('<HH', 12 << 8, 1)
body += tag(9, bytes([0x1E, 0x5A, 0xB4]))                  # background
body += tag(12, get_url('FSCommand:qlx', script) + b'\x07\0')  # getURL, stop, end of actions
body += tag(1, b'') + tag(0, b'')                        # show frame, end
with open('demo.swf', 'wb') as f:
    f.write(b'FWS' + bytes([6]) + struct.pack('<I', 8 + len(body)) + body)
