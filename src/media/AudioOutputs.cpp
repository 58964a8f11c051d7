/*
 * Takes blocks of mixed samples, each labelled with the number of its first frame, and either
 * stores them in a wave file or plays them through a GStreamer pipeline. The recorder writes a
 * placeholder header on opening, keeps the file gapless by its frame count, and fills in the real
 * sizes on closing. The live output builds its pipeline at the first write and stamps each buffer
 * with a time counted from that first block. A failure is remembered in both: later blocks are
 * then dropped instead of tried again.
 */
#include "media/AudioOutputs.h"

#include "media/GstSupport.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>
#include <string>
#include <vector>

namespace qlx {

namespace {

// Appends the lowest `bytes` bytes, lowest first: 44100 (0xAC44) in four bytes becomes 44 AC 00
// 00.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The automatic sink picks its device when it starts; when no device answers it takes a fake sink
// that swallows the sound, which is no device at all for the listener.
bool FellBackToFakeSink(GstElement* pipeline)
{
    // The lookup returns a reference of its own, given back below. A pipeline without the named
    // sink counts as having no device.
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    if (!out)
        return true;
    bool fake = false;
    if (GST_IS_BIN(out)) {
        GstIterator* children = gst_bin_iterate_elements(GST_BIN(out));
        GValue item = G_VALUE_INIT;
        // Any result other than OK ends the walk. The reset in the loop drops the reference the
        // value holds on each child.
        while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
            GstElement* child = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory* factory = gst_element_get_factory(child);
            if (factory && std::string(GST_OBJECT_NAME(factory)) == "fakesink")
                fake = true;
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(children);
    }
    gst_object_unref(out);
    return fake;
}

} // namespace

CWaveRecorder::~CWaveRecorder()
{
    Close();
}

bool CWaveRecorder::Open(const std::string& hostPath)
{
    // A recording still open is finished first, so its header gets its sizes before the handle is
    // replaced.
    Close();
    m_file = std::fopen(hostPath.c_str(), "wb");
    m_frames = 0;
    m_failed = false;
    // Writing the header now, with a data size of zero, reserves its 44 bytes so that the samples
    // land behind it.
    return m_file && WriteHeader();
}

bool CWaveRecorder::WriteHeader()
{
    // Counted in 64 bits and then capped, since the size fields have 32 bits: at most 4294967244
    // bytes of data, which with the 36 header bytes after the first size field gives 4294967280.
    const uint64_t dataBytes = uint64_t(m_frames) * kMixChannels * 2;
    const uint32_t data = dataBytes > 0xFFFFFFF0u - 36 ? 0xFFFFFFF0u - 36 : uint32_t(dataBytes);
    std::vector<uint8_t> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    PutLe(header, 36 + data, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(header, 16, 4);
    PutLe(header, 1, 2);   // PCM
    PutLe(header, kMixChannels, 2);
    PutLe(header, kMixRate, 4);
    PutLe(header, kMixRate * kMixChannels * 2, 4);
    PutLe(header, kMixChannels * 2, 2);
    PutLe(header, 16, 2);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    PutLe(header, data, 4);
    // Going back to the end matters when the file is opened: the next write must append after the
    // header.
    return std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), m_file) == header.size()
        && std::fseek(m_file, 0, SEEK_END) == 0;
}

void CWaveRecorder::Write(int64_t firstFrame, const int16_t* samples, size_t frameCount)
{
    if (!m_file || m_failed)
        return;
    // Samples are little-endian on the machines the player runs on, as in the file.
    static const int16_t silence[1024 * kMixChannels] = {};
    // Fills a gap with silence in pieces of at most 1024 frames: from frame 0 to 2500 it writes
    // 1024, 1024 and 452.
    while (m_frames < firstFrame) {
        const size_t gap = size_t(std::min<int64_t>(firstFrame - m_frames, 1024));
        m_failed |= std::fwrite(silence, sizeof(int16_t) * kMixChannels, gap, m_file) != gap;
        m_frames += int64_t(gap);
    }
    // Frames already in the file are not written twice. With 1000 frames written, a block of 300
    // starting at 900 loses its first 100, and the count ends at 1200.
    const int64_t skip = std::max<int64_t>(0, m_frames - firstFrame);
    if (skip >= int64_t(frameCount))
        return;
    const size_t count = frameCount - size_t(skip);
    m_failed |= std::fwrite(samples + skip * kMixChannels, sizeof(int16_t) * kMixChannels, count, m_file) != count;
    m_frames += int64_t(count);
}

bool CWaveRecorder::Close()
{
    if (!m_file)
        return !m_failed;
    bool ok = !m_failed && WriteHeader();
    // fclose stands first in the condition so that the file is closed even after an earlier
    // failure.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

// ---------------------------------------------------------------------------------------------

CLiveAudioOutput::CLiveAudioOutput(std::function<void(std::string_view)> say) : m_say(std::move(say))
{
}

CLiveAudioOutput::~CLiveAudioOutput()
{
    if (m_pipeline) {
        // GStreamer wants an element back in the NULL state before its last reference goes.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
}

bool CLiveAudioOutput::Start()
{
    // Set before anything can fail, so that Write makes only one attempt to start.
    m_started = true;
    if (!EnsureGStreamer()) {
        m_unavailable = true;
        return false;
    }
    GError* error = nullptr;
    m_pipeline = gst_parse_launch("appsrc name=mix format=time ! audioconvert ! audioresample ! autoaudiosink name=out",
                                  &error);
    if (error)
        g_error_free(error);
    GstElement* source = m_pipeline ? gst_bin_get_by_name(GST_BIN(m_pipeline), "mix") : nullptr;
    if (source) {
        // No reference is kept: the pipeline owns the source, so m_source is valid only as long as
        // m_pipeline.
        m_source = GST_APP_SRC(source);
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                            int(kMixRate), "channels", G_TYPE_INT, kMixChannels, "layout",
                                            G_TYPE_STRING, "interleaved", nullptr);
        // The queue limit is one second of sound (44100 frames of 4 bytes), and a push does not
        // wait for room.
        g_object_set(source, "caps", caps, "max-bytes", guint64(kMixRate * 4), "block", FALSE, nullptr);
        gst_caps_unref(caps);
        gst_object_unref(source);
    }
    bool ok = m_source && gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    if (ok) {
        // The sink finds its device while it goes to playing; a failure shows on the bus at once.
        GstState state;
        // The zero timeout makes this a glance at the state, not a wait for it.
        gst_element_get_state(m_pipeline, &state, nullptr, 0);
        ok = BusErrorText(m_pipeline).empty() && !FellBackToFakeSink(m_pipeline);
    }
    if (!ok) {
        m_unavailable = true;
        if (m_say)
            m_say("qlxplayer: no sound device could be opened; media plays without sound\n");
        if (m_pipeline) {
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
            m_pipeline = nullptr;
            m_source = nullptr;
        }
    }
    return ok;
}

void CLiveAudioOutput::Write(int64_t firstFrame, const int16_t* samples, size_t frameCount)
{
    if (m_unavailable || (!m_started && !Start()))
        return;
    if (!BusErrorText(m_pipeline).empty()) {
        m_unavailable = true;
        if (m_say)
            m_say("qlxplayer: the sound device failed; media plays without sound\n");
        return;
    }
    if (m_firstFrame < 0)
        m_firstFrame = firstFrame;
    const gsize bytes = frameCount * kMixChannels * sizeof(int16_t);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(buffer, 0, samples, bytes);
    // Times count from the first block, so sound that begins at frame 88200 still starts at zero;
    // frame 110250 is then due at 0.5 seconds.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(guint64(firstFrame - m_firstFrame), GST_SECOND, kMixRate);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frameCount, GST_SECOND, kMixRate);
    // The push takes over the buffer, so it is not released here; the samples were copied into it.
    gst_app_src_push_buffer(m_source, buffer);
}

} // namespace qlx
