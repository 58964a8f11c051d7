#pragma once
// The two places the mix goes: a wave file (the headless --audio recording) and the desktop's
// sound server through GStreamer's automatic audio sink. With no sound device the live output
// stays silent and says so once.

#include "media/MediaEngine.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

typedef struct _GstElement GstElement;
typedef struct _GstAppSrc GstAppSrc;

namespace qlx {

// 44100 Hz 16-bit stereo PCM; frame 0 is tick 0, so a stretch nobody wrote is silence.
class CWaveRecorder : public IAudioOutput {
public:
    CWaveRecorder() = default;
    ~CWaveRecorder() override;
    CWaveRecorder(const CWaveRecorder&) = delete;
    CWaveRecorder& operator=(const CWaveRecorder&) = delete;

    bool Open(const std::string& hostPath);
    // Writes the sizes into the header and closes the file; false when writing failed.
    bool Close();
    void Write(int64_t firstFrame, const int16_t* samples, size_t frameCount) override;
    int64_t FramesWritten() const { return m_frames; }

private:
    bool WriteHeader();
    std::FILE* m_file = nullptr;
    int64_t m_frames = 0;
    bool m_failed = false;
};

class CLiveAudioOutput : public IAudioOutput {
public:
    // `say` receives the one message about a missing sound device.
    explicit CLiveAudioOutput(std::function<void(std::string_view)> say);
    ~CLiveAudioOutput() override;
    CLiveAudioOutput(const CLiveAudioOutput&) = delete;
    CLiveAudioOutput& operator=(const CLiveAudioOutput&) = delete;

    void Write(int64_t firstFrame, const int16_t* samples, size_t frameCount) override;
    bool Live() const override { return true; }
    // False once it is known that no sound device takes the sound.
    bool Available() const { return !m_unavailable; }

private:
    bool Start();
    std::function<void(std::string_view)> m_say;
    GstElement* m_pipeline = nullptr;
    GstAppSrc* m_source = nullptr;
    bool m_started = false;
    bool m_unavailable = false;
    int64_t m_firstFrame = -1;
};

} // namespace qlx
