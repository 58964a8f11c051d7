#pragma once
// Media files that tests make for themselves: wave tones written byte by byte, small MIDI tunes,
// and video clips whose frames are flat colours that tell their index (made with GStreamer).

#include <cstdint>
#include <string>
#include <vector>

namespace qlx::test {

// A sine tone of `ms` milliseconds: 16-bit PCM, peak `amplitude`.
bool WriteToneWave(const std::string& path, int ms, double frequency = 440.0, int amplitude = 16000,
                   int rate = 44100, int channels = 1);

// A type 0 MIDI file: the notes one after the other, each `noteMs` long, at 120 beats a minute.
bool WriteMidiTune(const std::string& path, const std::vector<int>& notes, int noteMs = 500);

// A four-channel tracker module ("M.K.") of one pattern (64 rows at speed 6, 125 beats a minute:
// 7.68 s) whose first row starts a square-wave sample.
bool WriteTrackerModule(const std::string& path);

// The colour of frame i of MakeColourClip: red, green and blue as 0x00RRGGBB.
uint32_t ColourOfFrame(int i);

// An AVI of `frames` frames at `fps`, frame i a flat ColourOfFrame(i), with a tone beside it when
// asked. False when GStreamer could not write it.
bool MakeColourClip(const std::string& path, int frames, int fps, int width, int height, bool withSound);

// Peak of the absolute sample values of a 16-bit wave file's data between two times (ms); -1 when
// the file is not such a file.
int WavePeak(const std::string& path, int fromMs, int toMs);
// Frames (per channel) in a 44100 Hz 16-bit stereo wave file; -1 when it is not one.
int64_t WaveFrames(const std::string& path);

} // namespace qlx::test
