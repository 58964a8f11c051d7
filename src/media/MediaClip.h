#pragma once
// One media file decoded by a GStreamer pipeline into raw pieces the player pulls: sound as
// 44100 Hz 16-bit stereo frames, pictures as 32-bit B,G,R,x images. The pipeline never plays on
// its own clock: its sinks hand out data as fast as it is decoded and hold back when nobody takes
// it, so the player decides when media time moves (the real clock in a window, the virtual clock
// headless) and a clip's position is exact whatever the machine's speed.
//
// Every wait on the decoder is bounded: a file that stops yielding data counts as ended, so a
// damaged or hostile file never hangs the player.

#include <QImage>

#include <cstdint>
#include <deque>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstAppSink GstAppSink;
typedef struct _GstPad GstPad;

namespace qlx {

inline constexpr uint32_t kMixRate = 44100;
inline constexpr int kMixChannels = 2;

struct SClipInfo {
    bool hasAudio = false;
    bool hasVideo = false;
    int64_t durationMs = 0;
    int width = 0;
    int height = 0;
    double framesPerSecond = 0;     // 0 when the stream gives no frame rate
    uint32_t sourceRate = 0;        // the sound's own sample rate, channels and sample size
    int sourceChannels = 0;
    int sourceBytesPerSample = 0;
    std::string container;          // a short name of the format found ("wav", "midi", ...)
};

class CMediaClip {
public:
    // Opens and prerolls the file (a host path of a regular file). Null with a reason on failure.
    static std::unique_ptr<CMediaClip> Open(const std::string& hostPath, std::string& error);
    ~CMediaClip();
    CMediaClip(const CMediaClip&) = delete;
    CMediaClip& operator=(const CMediaClip&) = delete;

    const SClipInfo& Info() const { return m_info; }

    // Sound: stereo frames of media time from `firstFrame` (44100 a second) into `out` (2 samples a
    // frame). Frames past the end or not yet decodable are silence. Reading is expected to move
    // forward; reading before what was kept seeks the pipeline.
    void ReadAudio(int64_t firstFrame, size_t frameCount, int16_t* out);

    // The picture that shows at media time `ms` (the last frame whose time is not after it), or
    // null when there is none yet. Going back in time seeks.
    const QImage* FrameAt(int64_t ms);
    // Media time of the frame after the one FrameAt returned last, when one is known.
    std::optional<int64_t> NextFrameTime() const { return m_nextFrameMs; }
    // Media time of the picture FrameAt returned last (-1 for none).
    int64_t FrameTime() const { return m_frameMs; }

    // Restarts decoding at `ms` (both streams).
    void Seek(int64_t ms);

private:
    CMediaClip() = default;
    struct SBranch;
    bool Build(const std::string& hostPath, std::string& error);
    void OnPadAdded(GstPad* pad);
    bool PullAudioBuffer(int timeoutMs);
    bool PullVideoFrame(int timeoutMs);
    void DrainAudio();
    bool BusFailed();

    SClipInfo m_info;
    GstElement* m_pipeline = nullptr;
    GstElement* m_decoder = nullptr;
    GstAppSink* m_audioSink = nullptr;
    GstAppSink* m_videoSink = nullptr;
    bool m_failed = false;

    // Decoded sound kept from m_audioFirst on (interleaved stereo).
    std::vector<int16_t> m_audio;
    size_t m_audioOffset = 0;        // frames already dropped from the front of m_audio
    int64_t m_audioFirst = 0;        // media frame of m_audio[m_audioOffset * 2]
    bool m_audioStarted = false;     // the first buffer after a seek fixed m_audioFirst
    bool m_audioEnded = false;

    QImage m_frame;
    int64_t m_frameMs = -1;
    std::deque<std::pair<int64_t, QImage>> m_queue;   // pulled ahead, not yet due
    std::optional<int64_t> m_nextFrameMs;
    bool m_videoEnded = false;
    int64_t m_seekMs = 0;
};

} // namespace qlx
