/*
 * Decodes one media file through a GStreamer pipeline and lets the caller pull its sound and
 * pictures by media time. Build makes a file source and a decoder; for each stream the decoder
 * finds, OnPadAdded attaches a converting branch, and the first sound and first picture stream end
 * in an appsink. ReadAudio and FrameAt pull from those sinks into a kept sound buffer and a frame
 * queue, and Seek empties both before it moves the pipeline. The two streams share one source and
 * their sinks block when full, so waiting for one stream also takes data from the other.
 */
#include "media/MediaClip.h"

#include "media/GstSupport.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>

namespace qlx {

namespace {

// How long the decoder may take for one piece of data before the clip counts as ended; only a
// broken file or a stuck decoder ever reaches it.
constexpr gint64 kDecodeLimitUs = 5 * G_USEC_PER_SEC;
// How long opening may take to find the streams and their first data.
constexpr GstClockTime kPrerollLimit = 10 * GST_SECOND;
// With dropping turned off in OnPadAdded, a full sink blocks its decoder thread, so these two
// limits bound the memory held before a pull.
constexpr guint kAudioQueueBuffers = 32;
constexpr guint kVideoQueueBuffers = 4;
// Frames pulled ahead of the picture shown, at most (sound pulled past them drains them).
constexpr size_t kMaxQueuedFrames = 8;
// Kept sound is trimmed from the front once this much lies before the reading point.
constexpr size_t kTrimFrames = 1 << 16;
// A read this far ahead of the decoded sound seeks instead of decoding what lies between.
constexpr int64_t kSkipAheadFrames = 5 * int64_t(kMixRate);

// Rounds to the nearest frame: 10 ms gives 441 and 1 ms (44.1) gives 44. Negative times count as 0
// because the scaling works on unsigned values; it also avoids overflow in the product of time and
// rate.
int64_t FramesOfNs(gint64 ns)
{
    return int64_t(gst_util_uint64_scale_round(guint64(std::max<gint64>(0, ns)), kMixRate, GST_SECOND));
}

// Media time of a decoded sample (where it stands in the file, whatever seek led to it), or none.
std::optional<int64_t> StreamTimeNs(GstSample* sample)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (!buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer))
        return std::nullopt;
    // The buffer's own timestamp need not equal its place in the file after a seek; the segment
    // maps it back. A timestamp outside the segment has no stream time and gives none.
    const guint64 time = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    if (time == GST_CLOCK_TIME_NONE)
        return std::nullopt;
    return int64_t(time);
}

} // namespace

// Holds the static functions that the C signal interface needs; being nested in the class, it may
// call the private OnPadAdded. The signals can arrive on a GStreamer streaming thread rather than
// the caller's.
struct CMediaClip::SBranch {
    static void PadAdded(GstElement*, GstPad* pad, gpointer self) { static_cast<CMediaClip*>(self)->OnPadAdded(pad); }
    static void ElementAdded(GstBin*, GstBin*, GstElement* element, gpointer)
    {
        ConfigureDecoderElement(element);
    }
};

std::unique_ptr<CMediaClip> CMediaClip::Open(const std::string& hostPath, std::string& error)
{
    if (!EnsureGStreamer()) {
        error = "GStreamer cannot start";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used. When Build fails, the
    // destructor releases whatever was built so far.
    std::unique_ptr<CMediaClip> clip(new CMediaClip());
    if (!clip->Build(hostPath, error))
        return nullptr;
    return clip;
}

CMediaClip::~CMediaClip()
{
    if (m_pipeline) {
        // The NULL state stops the streaming threads before the pipeline is released. The sinks
        // are released separately below because OnPadAdded took an extra reference on each.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    if (m_audioSink)
        gst_object_unref(m_audioSink);
    if (m_videoSink)
        gst_object_unref(m_videoSink);
}

bool CMediaClip::Build(const std::string& hostPath, std::string& error)
{
    m_pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    m_decoder = gst_element_factory_make("decodebin", nullptr);
    // Nothing is in the pipeline yet, so source and decoder are released by hand here; the
    // pipeline itself is left to the destructor.
    if (!m_pipeline || !source || !m_decoder) {
        error = "the GStreamer decoding elements are missing";
        if (source)
            gst_object_unref(source);
        if (m_decoder)
            gst_object_unref(m_decoder);
        return false;
    }
    g_object_set(source, "location", hostPath.c_str(), nullptr);
    // From here on the pipeline owns both elements, and they go away with it.
    gst_bin_add_many(GST_BIN(m_pipeline), source, m_decoder, nullptr);
    gst_element_link(source, m_decoder);
    // The signals must be connected before the state change below, since the decoder may add its
    // pads as soon as it starts reading.
    g_signal_connect(m_decoder, "pad-added", G_CALLBACK(&SBranch::PadAdded), this);
    g_signal_connect(m_decoder, "deep-element-added", G_CALLBACK(&SBranch::ElementAdded), nullptr);

    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    GstState state = GST_STATE_NULL;
    // Waits until the sinks hold their first data. By then OnPadAdded has normally filled m_info
    // and the sink pointers that the checks below read. A result still ASYNC means the time limit
    // ran out.
    GstStateChangeReturn result = gst_element_get_state(m_pipeline, &state, nullptr, kPrerollLimit);
    if (result != GST_STATE_CHANGE_SUCCESS && result != GST_STATE_CHANGE_NO_PREROLL) {
        error = BusErrorText(m_pipeline);
        if (error.empty())
            error = result == GST_STATE_CHANGE_ASYNC ? "the file took too long to open" : "the file cannot be played";
        return false;
    }
    if (!m_audioSink && !m_videoSink) {
        error = "the file holds no sound or pictures that can be played";
        return false;
    }
    gint64 duration = 0;
    // Rounds to the nearest millisecond: 1234500000 ns becomes 1235. When the length is unknown,
    // durationMs stays 0.
    if (gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) && duration > 0)
        m_info.durationMs = (duration + GST_MSECOND / 2) / GST_MSECOND;
    // An appsink hands out samples to a pull only in the PLAYING state; in PAUSED it just holds
    // the preroll data. With sync off, this does not tie delivery to a clock.
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    return true;
}

// Builds a small bin for the new stream, chosen by its caps: a converter chain ending in an
// appsink, or a fakesink. The bin is then started and linked to the decoder's pad.
void CMediaClip::OnPadAdded(GstPad* pad)
{
    // Prefers the caps already negotiated, which carry the real rate or size; the query is the
    // fallback when none are set yet.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const std::string kind = structure ? gst_structure_get_name(structure) : "";
    GstElement* bin = GST_ELEMENT(gst_bin_new(nullptr));
    std::vector<GstElement*> chain;
    GstAppSink** sink = nullptr;
    if (kind == "audio/x-raw" && !m_audioSink) {
        GstAudioInfo info;
        if (gst_audio_info_from_caps(&info, caps)) {
            m_info.sourceRate = uint32_t(GST_AUDIO_INFO_RATE(&info));
            m_info.sourceChannels = GST_AUDIO_INFO_CHANNELS(&info);
            m_info.sourceBytesPerSample = GST_AUDIO_INFO_WIDTH(&info) / 8;
        }
        chain = {gst_element_factory_make("audioconvert", nullptr), gst_element_factory_make("audioresample", nullptr),
                 gst_element_factory_make("capsfilter", nullptr), gst_element_factory_make("appsink", nullptr)};
        // PullAudioBuffer copies the bytes straight into int16_t stereo frames, so format, channel
        // count and layout must change together with it. The fixed rate lets media time map to a
        // frame number with one factor.
        GstCaps* want = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                            int(kMixRate), "channels", G_TYPE_INT, kMixChannels, "layout",
                                            G_TYPE_STRING, "interleaved", nullptr);
        if (chain[2])
            g_object_set(chain[2], "caps", want, nullptr);
        gst_caps_unref(want);
        sink = &m_audioSink;
        m_info.hasAudio = true;
    } else if (kind == "video/x-raw" && !m_videoSink) {
        GstVideoInfo info;
        if (gst_video_info_from_caps(&info, caps)) {
            m_info.width = GST_VIDEO_INFO_WIDTH(&info);
            m_info.height = GST_VIDEO_INFO_HEIGHT(&info);
            if (GST_VIDEO_INFO_FPS_N(&info) > 0 && GST_VIDEO_INFO_FPS_D(&info) > 0)
                m_info.framesPerSecond = double(GST_VIDEO_INFO_FPS_N(&info)) / GST_VIDEO_INFO_FPS_D(&info);
        }
        chain = {gst_element_factory_make("videoconvert", nullptr), gst_element_factory_make("capsfilter", nullptr),
                 gst_element_factory_make("appsink", nullptr)};
        // BGRx has the same four bytes per pixel as QImage::Format_RGB32 on a little-endian
        // machine, so PullVideoFrame can copy whole rows.
        GstCaps* want = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
        if (chain[1])
            g_object_set(chain[1], "caps", want, nullptr);
        gst_caps_unref(want);
        sink = &m_videoSink;
        m_info.hasVideo = true;
    } else {
        // Streams the player does not show (subtitles, a second sound track) are dropped.
        chain = {gst_element_factory_make("fakesink", nullptr)};
    }
    if (caps)
        gst_caps_unref(caps);
    // A missing plugin leaves a null in the chain. No element belongs to the bin yet, so each one
    // made is released singly.
    for (GstElement* element : chain) {
        if (!element) {
            for (GstElement* made : chain)
                if (made)
                    gst_object_unref(made);
            gst_object_unref(bin);
            return;
        }
    }
    for (GstElement* element : chain)
        gst_bin_add(GST_BIN(bin), element);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        gst_element_link(chain[i], chain[i + 1]);
    GstElement* last = chain.back();
    if (sink) {
        // With drop off, a full queue blocks the decoder instead of losing data, and with sync
        // off, samples are available as soon as they are decoded. The reference taken below keeps
        // the sink valid for the clip's own pointer.
        g_object_set(last, "sync", FALSE, "emit-signals", FALSE, "drop", FALSE, "max-buffers",
                     sink == &m_audioSink ? kAudioQueueBuffers : kVideoQueueBuffers, nullptr);
        *sink = GST_APP_SINK(gst_object_ref(last));
    } else {
        // Without async the fakesink takes no part in preroll, so a sparse subtitle stream cannot
        // hold up Build's wait for PAUSED.
        g_object_set(last, "sync", FALSE, "async", FALSE, nullptr);
    }
    GstPad* target = gst_element_get_static_pad(chain.front(), "sink");
    // Pads can be linked only between elements of the same parent, so the bin shows its first
    // element's input as its own pad.
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", target));
    gst_object_unref(target);
    gst_bin_add(GST_BIN(m_pipeline), bin);
    // A bin added to a running pipeline does not take over its state by itself. This comes before
    // the link, because data pushed into an inactive pad would be refused.
    gst_element_sync_state_with_parent(bin);
    GstPad* binPad = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, binPad);
    gst_object_unref(binPad);
}

// The failure is latched: once an error has been seen, m_failed stays true, and a later Seek
// leaves both streams ended.
bool CMediaClip::BusFailed()
{
    if (!m_failed && m_pipeline && !BusErrorText(m_pipeline).empty())
        m_failed = true;
    return m_failed;
}

// Appends one decoded buffer to the kept sound. True means a sample was taken; false means the
// wait ran out or the stream is over, and m_audioEnded tells the two apart. A timeout of 0 only
// polls.
bool CMediaClip::PullAudioBuffer(int timeoutMs)
{
    if (!m_audioSink || m_audioEnded)
        return false;
    GstSample* sample = gst_app_sink_try_pull_sample(m_audioSink, GstClockTime(timeoutMs) * GST_MSECOND);
    if (!sample) {
        if (gst_app_sink_is_eos(m_audioSink) || BusFailed())
            m_audioEnded = true;
        return false;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const size_t frames = map.size / (sizeof(int16_t) * kMixChannels);
        int64_t at = -1;
        if (std::optional<int64_t> ns = StreamTimeNs(sample))
            at = FramesOfNs(*ns);
        // The media frame just after the kept sound. With m_audioFirst 3000, 5000 frames in the
        // vector and 2000 of them dropped, it is 6000.
        const int64_t end = m_audioFirst + int64_t(m_audio.size() / kMixChannels - m_audioOffset);
        if (!m_audioStarted) {
            // The first sound after opening or a seek fixes where the kept sound starts.
            m_audioStarted = true;
            // Sound that begins after the requested point is preceded by silence, so index and
            // media time stay in step. With m_audioFirst 0 and a first buffer at frame 441, 882
            // zero samples go in.
            if (at > m_audioFirst)
                m_audio.resize(m_audio.size() + size_t(at - m_audioFirst) * kMixChannels, 0);
        } else if (at > end && at - end < kSkipAheadFrames) {
            m_audio.resize(m_audio.size() + size_t(at - end) * kMixChannels, 0);   // a gap is silence
        }
        const int16_t* samples = reinterpret_cast<const int16_t*>(map.data);
        m_audio.insert(m_audio.end(), samples, samples + frames * kMixChannels);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return true;
}

// The picture counterpart of PullAudioBuffer, with the same meaning of the result. It copies one
// frame into m_queue with its media time in milliseconds.
bool CMediaClip::PullVideoFrame(int timeoutMs)
{
    if (!m_videoSink || m_videoEnded)
        return false;
    GstSample* sample = gst_app_sink_try_pull_sample(m_videoSink, GstClockTime(timeoutMs) * GST_MSECOND);
    if (!sample) {
        if (gst_app_sink_is_eos(m_videoSink) || BusFailed())
            m_videoEnded = true;
        return false;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    GstVideoFrame frame;
    if (buffer && gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        && gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        const int width = GST_VIDEO_FRAME_WIDTH(&frame);
        const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
        QImage image(width, height, QImage::Format_RGB32);
        const uint8_t* source = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        // Rows are copied one by one because the decoder's stride may include padding and need not
        // match the image's line length.
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), source + ptrdiff_t(y) * stride, size_t(width) * 4);
        gst_video_frame_unmap(&frame);
        // Whole milliseconds, cut off: 1033333333 ns gives 1033. A frame without a usable
        // timestamp is given the time of the last seek.
        const int64_t ms = StreamTimeNs(sample).value_or(m_seekMs * int64_t(GST_MSECOND)) / int64_t(GST_MSECOND);
        m_queue.emplace_back(ms, std::move(image));
        if (m_queue.size() > kMaxQueuedFrames) {
            m_frame = std::move(m_queue.front().second);
            m_frameMs = m_queue.front().first;
            m_queue.pop_front();
        }
    }
    gst_sample_unref(sample);
    return true;
}

// All kept data and positions are reset first, so nothing decoded earlier mixes with what follows.
// For 1500 ms the kept sound then starts at frame 66150. A failed clip keeps both ended flags set
// and its pipeline is not touched.
void CMediaClip::Seek(int64_t ms)
{
    ms = std::max<int64_t>(0, ms);
    m_seekMs = ms;
    m_audio.clear();
    m_audioOffset = 0;
    m_audioFirst = FramesOfNs(ms * GST_MSECOND);
    m_audioStarted = false;
    m_audioEnded = m_failed;
    m_queue.clear();
    m_frame = QImage();
    m_frameMs = -1;
    m_nextFrameMs.reset();
    m_videoEnded = m_failed;
    // FLUSH throws away what the sinks still hold and clears their end-of-stream state; ACCURATE
    // asks for the exact time instead of a nearby key frame.
    if (m_pipeline && !m_failed)
        gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), ms * GST_MSECOND);
}

void CMediaClip::ReadAudio(int64_t firstFrame, size_t frameCount, int16_t* out)
{
    // Silence comes first, so an early return or a short copy leaves the rest of the output well
    // defined.
    std::fill(out, out + frameCount * kMixChannels, int16_t(0));
    if (!m_audioSink || frameCount == 0)
        return;
    auto keptEnd = [&] { return m_audioFirst + int64_t(m_audio.size() / kMixChannels - m_audioOffset); };
    // The seek time is cut to whole milliseconds, so decoding starts at or slightly before the
    // wanted frame: frame 1000 gives 22 ms, which is frame 970, and the 30 extra frames are
    // dropped below.
    if (firstFrame < m_audioFirst || firstFrame > keptEnd() + kSkipAheadFrames)
        Seek(firstFrame * 1000 / int64_t(kMixRate));
    const int64_t want = firstFrame + int64_t(frameCount);
    // One deadline covers the whole call, not each buffer. When it passes, the sound counts as
    // ended until the next Seek.
    const gint64 deadline = g_get_monotonic_time() + kDecodeLimitUs;
    while (keptEnd() < want && !m_audioEnded) {
        if (!PullAudioBuffer(5)) {
            // A stream of pictures that nobody shows must not hold the sound back.
            while (m_videoSink && !m_videoEnded && m_queue.size() < kMaxQueuedFrames && PullVideoFrame(0)) {
            }
            if (g_get_monotonic_time() > deadline)
                m_audioEnded = true;
        }
    }
    // Drop what lies before the reading point, then copy what is there.
    if (firstFrame > m_audioFirst) {
        // The drop is limited to what is kept, so m_audioFirst cannot pass the end of the decoded
        // sound.
        const size_t drop = size_t(std::min<int64_t>(firstFrame - m_audioFirst, keptEnd() - m_audioFirst));
        m_audioOffset += drop;
        m_audioFirst += int64_t(drop);
    }
    // Erasing moves all remaining samples, so reads normally just raise m_audioOffset; the vector
    // is compacted only after more than 65536 dropped frames.
    if (m_audioOffset > kTrimFrames) {
        m_audio.erase(m_audio.begin(), m_audio.begin() + ptrdiff_t(m_audioOffset * kMixChannels));
        m_audioOffset = 0;
    }
    // Seek does not go below time 0, so a negative firstFrame still lies before the kept sound
    // here; without this return the index below would be wrong.
    if (firstFrame < m_audioFirst)
        return;
    // Zero or negative when the stream ended before firstFrame; then the output stays silent.
    const int64_t available = std::min<int64_t>(keptEnd(), want) - firstFrame;
    if (available > 0)
        std::memcpy(out, m_audio.data() + (m_audioOffset + size_t(firstFrame - m_audioFirst)) * kMixChannels,
                    size_t(available) * kMixChannels * sizeof(int16_t));
}

const QImage* CMediaClip::FrameAt(int64_t ms)
{
    if (!m_videoSink)
        return nullptr;
    // Pictures already passed are not kept, so an earlier time needs a seek. Before the first
    // picture m_frameMs is -1, and m_seekMs serves as the lower limit instead.
    if (ms < m_frameMs || (m_frameMs < 0 && ms < m_seekMs))
        Seek(ms);
    const gint64 deadline = g_get_monotonic_time() + kDecodeLimitUs;
    // The picture is settled only when a later one waits in the queue or the stream has ended.
    // With frames at 0, 33 and 67 and ms 40, the first two pass through m_frame, 33 stays, and 67
    // becomes the next frame time.
    while (true) {
        while (!m_queue.empty() && m_queue.front().first <= ms) {
            m_frame = std::move(m_queue.front().second);
            m_frameMs = m_queue.front().first;
            m_queue.pop_front();
        }
        if (!m_queue.empty() || m_videoEnded)
            break;
        if (!PullVideoFrame(5)) {
            // Keep the sound flowing, so that an interleaved file cannot stall the pictures.
            DrainAudio();
            if (g_get_monotonic_time() > deadline)
                m_videoEnded = true;
        }
    }
    m_nextFrameMs.reset();
    if (!m_queue.empty())
        m_nextFrameMs = m_queue.front().first;
    // Points at the clip's own m_frame, whose content changes with a later FrameAt, Seek, or
    // ReadAudio that seeks.
    return m_frame.isNull() ? nullptr : &m_frame;
}

// Takes all sound that is ready without waiting. It goes into m_audio, so a later ReadAudio still
// finds it.
void CMediaClip::DrainAudio()
{
    while (m_audioSink && !m_audioEnded && PullAudioBuffer(0)) {
    }
}

} // namespace qlx
