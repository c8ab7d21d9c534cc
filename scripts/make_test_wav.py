#!/usr/bin/env python3
"""Writes resources/testWav.wav: one second of a 440 Hz tone, 16-bit mono at 16000 Hz, the
packaged sound the audio-conversion test component reads."""
import math
import os
import struct
import wave

RATE = 16000
here = os.path.dirname(os.path.abspath(__file__))
path = os.path.join(here, "..", "resources", "testWav.wav")
with wave.open(path, "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(RATE)
    frames = b"".join(struct.pack("<h", int(0.3 * 32767 * math.sin(2 * math.pi * 440 * i / RATE))) for i in range(RATE))
    out.writeframes(frames)
print(os.path.normpath(path))
