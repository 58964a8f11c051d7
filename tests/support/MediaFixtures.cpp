/*
 * Makes small sound, music and video files for the media tests, and measures wave files that come
 * back. The wave, MIDI and module writers assemble their bytes in a vector and save it in one go,
 * so sizes that stand ahead of the data are worked out first. The video clip goes through a
 * GStreamer pipeline instead, fed with one flat colour per frame so that a test can recognise a
 * frame by its colour. The measuring functions assume 16-bit stereo at 44100 Hz behind a 44-byte
 * header.
 */
#include "support/MediaFixtures.h"

#include "media/GstSupport.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace qlx::test {

namespace {

// Writes the low bytes of value in either order, as RIFF is little-endian while MIDI and module
// files are big-endian: 0x1234 in two bytes gives 34 12, or 12 34 with bigEndian.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes, bool bigEndian = false)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * (bigEndian ? bytes - 1 - i : i))));
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// MIDI's variable-length number: 7 bits a byte, highest group first, with the top bit set on all
// but the last byte. The groups come out lowest first, so they are stored and then emitted
// backwards: 480 becomes 83 60. Five bytes are enough for 32 bits.
void PutVarLength(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = value & 0x7F;
    while (value >>= 7)
        bytes[n++] = uint8_t((value & 0x7F) | 0x80);
    while (n)
        out.push_back(bytes[--n]);
}

// A file that can't be opened gives an empty vector, which the measuring functions below report as
// -1.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

} // namespace

bool WriteToneWave(const std::string& path, int ms, double frequency, int amplitude, int rate, int channels)
{
    // The product is taken in 64 bits, because a minute at 44100 Hz is already 2646000000, beyond
    // a 32-bit int.
    const uint32_t frames = uint32_t(int64_t(ms) * rate / 1000);
    const uint32_t dataBytes = frames * uint32_t(channels) * 2;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's header make 36, plus the samples.
    Put(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    // Format 1 is plain PCM; the fields after it are channels, frame rate, bytes a second, bytes a
    // frame and bits a sample.
    Put(out, 1, 2);
    Put(out, uint32_t(channels), 2);
    Put(out, uint32_t(rate), 4);
    Put(out, uint32_t(rate * channels * 2), 4);
    Put(out, uint32_t(channels * 2), 2);
    Put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // The amplitude must not exceed 32767, or the peaks would not fit the 16-bit sample. The
        // same value goes to each channel.
        const int16_t v = int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
        for (int c = 0; c < channels; ++c)
            Put(out, uint16_t(v), 2);
    }
    return WriteBytes(path, out);
}

bool WriteMidiTune(const std::string& path, const std::vector<int>& notes, int noteMs)
{
    constexpr uint32_t kDivision = 480;   // ticks a beat; 120 beats a minute: 500 ms a beat
    // A note of 250 ms lasts 240 ticks. This holds only while the tempo event below says 500000 us
    // a beat.
    const uint32_t ticks = uint32_t(noteMs) * kDivision / 500;
    std::vector<uint8_t> track;
    // Every track event is preceded by its delay since the previous one, so even an immediate
    // event needs this zero.
    PutVarLength(track, 0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});   // tempo 500000 us a beat
    PutVarLength(track, 0);
    track.insert(track.end(), {0xC0, 0x00});   // piano
    for (int note : notes) {
        PutVarLength(track, 0);
        track.insert(track.end(), {0x90, uint8_t(note), 0x64});
        // The wait before the note-off is the note's length. The next note-on follows with delay
        // 0, so the notes join without a gap.
        PutVarLength(track, ticks);
        track.insert(track.end(), {0x80, uint8_t(note), 0x40});
    }
    PutVarLength(track, 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    // The header holds 6 bytes of data: format 0, one track, and the ticks a beat. The track was
    // built first because its length precedes it.
    Put(out, 6, 4, true);
    Put(out, 0, 2, true);
    Put(out, 1, 2, true);
    Put(out, kDivision, 2, true);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Put(out, uint32_t(track.size()), 4, true);
    out.insert(out.end(), track.begin(), track.end());
    return WriteBytes(path, out);
}

bool WriteTrackerModule(const std::string& path)
{
    constexpr uint32_t kSampleWords = 2048;
    std::vector<uint8_t> out(20, 0);   // title
    // The M.K. layout has 31 sample headers of 30 bytes, a 22-byte name and 8 bytes of settings,
    // so the unused ones must be written too.
    for (int sample = 0; sample < 31; ++sample) {
        std::vector<uint8_t> header(22, 0);
        if (sample == 0) {
            Put(header, kSampleWords, 2, true);           // length in words
            header.insert(header.end(), {0x00, 0x40});    // finetune, volume 64
            Put(header, 0, 2, true);                      // loop start
            Put(header, kSampleWords, 2, true);           // loop length: the whole sample loops
        } else {
            // An unused sample has length and volume 0, and a loop length of one word.
            header.insert(header.end(), {0, 0, 0, 0, 0, 0, 0, 1});
        }
        out.insert(out.end(), header.begin(), header.end());
    }
    out.push_back(1);      // song length
    out.push_back(127);
    out.resize(out.size() + 128, 0);   // order list: pattern 0
    out.insert(out.end(), {'M', '.', 'K', '.'});
    // 64 rows of 4 channels with 4 bytes a cell.
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    // Row 0, channel 0: sample 1 at period 428.
    pattern[0] = 0x01;
    // 0x01 and 0xAC together give the period 0x1AC, which is 428; the upper half of the next byte
    // holds the low digit of the sample number.
    pattern[1] = 0xAC;
    pattern[2] = 0x10;
    out.insert(out.end(), pattern.begin(), pattern.end());
    // The samples are signed bytes, so 0xA0 and 0x60 are -96 and 96: a square wave with a cycle of
    // 32 bytes. The 4096 bytes hold 128 whole cycles, so the loop closes without a jump.
    for (uint32_t i = 0; i < kSampleWords * 2; ++i)
        out.push_back((i / 16) % 2 ? 0x60 : 0xA0);
    return WriteBytes(path, out);
}

// Tests can call this to learn which colour frame i was given. Frame 1 is 0x3010E0, and the
// colours repeat after 64 frames.
uint32_t ColourOfFrame(int i)
{
    // Far apart in every channel, so that a lossy picture still tells frames apart.
    const uint32_t r = uint32_t((i * 97) % 8) * 32 + 16;
    const uint32_t g = uint32_t((i / 8) % 8) * 32 + 16;
    const uint32_t b = uint32_t(i % 2) * 192 + 32;
    return (r << 16) | (g << 8) | b;
}

bool MakeColourClip(const std::string& path, int frames, int fps, int width, int height, bool withSound)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    std::string description = "appsrc name=pictures format=time ! videoconvert ! jpegenc quality=95 ! avimux name=mux ! "
                              "filesink location=\"" + path + "\"";
    // The sound is cut to whole buffers, so it never outlasts the pictures: 50 frames at 25 fps
    // need 88200 samples, which gives 86 buffers of 1024. The trailing "mux." links this branch to
    // the muxer named above.
    if (withSound)
        description += " audiotestsrc wave=sine freq=440 volume=0.5 num-buffers="
            + std::to_string(int64_t(frames) * 44100 / fps / 1024) + " samplesperbuffer=1024 ! "
              "audio/x-raw,rate=44100,channels=2,format=S16LE ! mux.";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    // gst_parse_launch can report an error and still return a partly built pipeline, so both are
    // released.
    if (error) {
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    // This returns a new reference, which is released after the run.
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "pictures");
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT, width,
                                        "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1, nullptr);
    g_object_set(source, "caps", caps, nullptr);
    // The source keeps its own reference to the caps, so ours is dropped here.
    gst_caps_unref(caps);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    for (int i = 0; i < frames; ++i) {
        const gsize bytes = gsize(width) * gsize(height) * 4;
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        const uint32_t colour = ColourOfFrame(i);
        for (gsize p = 0; p < bytes; p += 4) {
            // BGRx stores blue first, and the low byte of 0xRRGGBB is blue.
            map.data[p] = uint8_t(colour);
            map.data[p + 1] = uint8_t(colour >> 8);
            map.data[p + 2] = uint8_t(colour >> 16);
            map.data[p + 3] = 255;
        }
        gst_buffer_unmap(buffer, &map);
        // The time is computed from the frame number, not by adding durations, so rounding doesn't
        // build up: at 30 fps frame 3 falls on 100000000 ns, where three durations add up to
        // 99999999.
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(guint64(i), GST_SECOND, guint64(fps));
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, guint64(fps));
        // The push takes over the buffer, so it must not be released or used afterwards. By
        // default appsrc queues without blocking, so the loop needn't wait for the encoder.
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    }
    // Without the end of stream the muxer would not complete the file, and the run below would
    // have no end to wait for.
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    const bool ok = RunPipelineToEnd(pipeline, 30);
    gst_object_unref(source);
    gst_object_unref(pipeline);
    return ok;
}

int64_t WaveFrames(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadAll(path);
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF")
        return -1;
    // The header's format fields are not read; a frame is taken as 4 bytes. A bare 44-byte header
    // gives 0, which differs from the -1 for something that is no wave file.
    return int64_t(bytes.size() - 44) / 4;
}

int WavePeak(const std::string& path, int fromMs, int toMs)
{
    const std::vector<uint8_t> bytes = ReadAll(path);
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF")
        return -1;
    const int64_t frames = int64_t(bytes.size() - 44) / 4;
    // Both ends are clamped to the file, so a range wholly past its end gives a peak of 0. A start
    // of 500 ms is frame 22050, at byte 88244.
    const int64_t first = std::max<int64_t>(0, int64_t(fromMs) * 44100 / 1000);
    const int64_t last = std::min<int64_t>(frames, int64_t(toMs) * 44100 / 1000);
    int peak = 0;
    for (int64_t f = first; f < last; ++f)
        for (int c = 0; c < 2; ++c) {
            const size_t at = 44 + size_t(f) * 4 + size_t(c) * 2;
            // The cast to 16 bits restores the sign: bytes 00 80 give -32768. Its absolute value
            // doesn't fit 16 bits, so it is taken as an int below.
            const int16_t v = int16_t(bytes[at] | (bytes[at + 1] << 8));
            peak = std::max(peak, std::abs(int(v)));
        }
    return peak;
}

} // namespace qlx::test
