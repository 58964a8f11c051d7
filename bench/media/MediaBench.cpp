// Measures the media engine against plain GStreamer pipelines on the same clip, in one run:
//   (a) time from play to the first picture drawn and to the first sound buffer, against a plain
//       pipeline's first picture and first sound (filesrc ! decodebin ! appsink);
//   (b) processor time to play a 640 x 480, 30 frames a second clip for 10 s, every frame drawn into
//       a page image and the sound mixed, against a plain pipeline decoding it to fake sinks;
//   memory per open clip against the plain pipeline's.
// Both sides decode as fast as they can: the engine's clock is moved frame by frame, so the
// figures say what the player costs beyond decoding, not how long 10 s of real time takes.

#include "media/GstSupport.h"
#include "media/MediaEngine.h"
#include "platform/DrawDevice.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace qlx;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool MakeClip(const std::string& path)
{
    const std::string description =
        "videotestsrc pattern=ball num-buffers=300 ! video/x-raw,width=640,height=480,framerate=30/1 ! videoconvert ! "
        "jpegenc quality=80 ! avimux name=mux ! filesink location=" + path
        + " audiotestsrc wave=sine num-buffers=431 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 ! mux.";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        std::fprintf(stderr, "bench_media: %s\n", error->message);
        g_error_free(error);
        return false;
    }
    const bool ok = RunPipelineToEnd(pipeline, 120);
    gst_object_unref(pipeline);
    return ok;
}

// A plain pipeline with application sinks for the first pieces, or fake sinks for a full decode.
GstElement* PlainPipeline(const std::string& path, bool fake)
{
    const std::string sink = fake ? "fakesink sync=false" : "appsink sync=false max-buffers=4";
    const std::string description = "filesrc location=" + path + " ! decodebin name=d d. ! queue ! videoconvert ! "
        "video/x-raw,format=BGRx ! " + sink + " name=v d. ! queue ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,rate=44100,channels=2 ! " + sink + " name=a";
    return gst_parse_launch(description.c_str(), nullptr);
}

struct SFirst {
    double picture = 0;
    double sound = 0;
};

SFirst PlainFirst(const std::string& path)
{
    const double start = Now();
    GstElement* pipeline = PlainPipeline(path, false);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstElement* v = gst_bin_get_by_name(GST_BIN(pipeline), "v");
    GstElement* a = gst_bin_get_by_name(GST_BIN(pipeline), "a");
    SFirst first;
    if (GstSample* s = gst_app_sink_pull_sample(GST_APP_SINK(v))) {
        first.picture = Now() - start;
        gst_sample_unref(s);
    }
    if (GstSample* s = gst_app_sink_pull_sample(GST_APP_SINK(a))) {
        first.sound = Now() - start;
        gst_sample_unref(s);
    }
    gst_object_unref(v);
    gst_object_unref(a);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return first;
}

// Counts what the mix gives out, to see the first sound of the clip.
class CFirstSound : public IAudioOutput {
public:
    void Write(int64_t, const int16_t* samples, size_t frames) override
    {
        for (size_t i = 0; i < frames * 2 && !heard; ++i)
            heard = samples[i] != 0;
    }
    bool heard = false;
};

SFirst EngineFirst(const std::string& path)
{
    uint32_t tick = 0;
    CMediaEngine::SClock clock;
    clock.now = [&tick] { return tick; };
    CMediaEngine engine(clock);
    CFirstSound sound;
    engine.AddOutput(&sound);
    QImage page(640, 480, QImage::Format_RGB32);
    CDrawDevice draw(page);
    const double start = Now();
    std::string error;
    std::unique_ptr<CMediaDevice> clip = engine.Open(path, error);
    SFirst first;
    if (!clip)
        return first;
    clip->Play();
    if (const QImage* frame = clip->Frame()) {
        draw.Blit(0, 0, SBitmapView::FromImage(*frame));
        first.picture = Now() - start;
    }
    // The first buffer of sound: the mix moved by one buffer's time.
    while (!sound.heard && tick < 1000) {
        tick += 1;
        engine.Advance();
    }
    first.sound = Now() - start;
    return first;
}

double PlainDecodeCpu(const std::string& path)
{
    const double cpu = CpuSeconds();
    GstElement* pipeline = PlainPipeline(path, true);
    RunPipelineToEnd(pipeline, 120);
    gst_object_unref(pipeline);
    return CpuSeconds() - cpu;
}

double EnginePlayCpu(const std::string& path, int& framesDrawn)
{
    const double cpu = CpuSeconds();
    uint32_t tick = 0;
    CMediaEngine::SClock clock;
    clock.now = [&tick] { return tick; };
    CMediaEngine engine(clock);
    CFirstSound sink;
    engine.AddOutput(&sink);
    QImage page(640, 480, QImage::Format_RGB32);
    CDrawDevice draw(page);
    std::string error;
    std::unique_ptr<CMediaDevice> clip = engine.Open(path, error);
    if (!clip)
        return 0;
    clip->Play();
    int64_t shown = -1;
    framesDrawn = 0;
    for (tick = 0; tick <= 10000; tick += 33) {
        engine.Advance();
        if (const QImage* frame = clip->Frame(); frame && clip->PositionMs() != shown) {
            draw.Blit(0, 0, SBitmapView::FromImage(*frame));
            shown = clip->PositionMs();
            ++framesDrawn;
        }
    }
    clip.reset();
    return CpuSeconds() - cpu;
}

double PlainMemoryMb(const std::string& path)
{
    const double before = ResidentMb();
    GstElement* pipeline = PlainPipeline(path, false);
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND);
    const double used = ResidentMb() - before;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return used;
}

double EngineMemoryMb(const std::string& path)
{
    uint32_t tick = 0;
    CMediaEngine::SClock clock;
    clock.now = [&tick] { return tick; };
    CMediaEngine engine(clock);
    const double before = ResidentMb();
    std::string error;
    std::unique_ptr<CMediaDevice> clip = engine.Open(path, error);
    if (clip) {
        clip->Play();
        tick = 500;
        clip->Frame();
        engine.Advance();
    }
    return ResidentMb() - before;
}

} // namespace

int main()
{
    gst_init(nullptr, nullptr);
    char folder[] = "/tmp/bench_media_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string path = std::string(folder) + "/clip.avi";
    if (!MakeClip(path))
        return 1;
    // One untimed round each warms the caches and the plug-in registry.
    PlainFirst(path);
    EngineFirst(path);
    SFirst plain{}, ours{};
    constexpr int kRounds = 5;
    for (int i = 0; i < kRounds; ++i) {
        const SFirst p = PlainFirst(path);
        const SFirst e = EngineFirst(path);
        plain.picture += p.picture / kRounds;
        plain.sound += p.sound / kRounds;
        ours.picture += e.picture / kRounds;
        ours.sound += e.sound / kRounds;
    }
    const double plainCpu = PlainDecodeCpu(path);
    int frames = 0;
    const double ourCpu = EnginePlayCpu(path, frames);
    const double plainMemory = PlainMemoryMb(path);
    const double ourMemory = EngineMemoryMb(path);
    std::printf("first picture: plain %.1f ms, engine %.1f ms\n", plain.picture * 1000, ours.picture * 1000);
    std::printf("first sound: plain %.1f ms, engine %.1f ms\n", plain.sound * 1000, ours.sound * 1000);
    std::printf("10 s of 640x480 at 30 fps: plain decode %.2f s CPU, engine %.2f s CPU (%d frames drawn)\n", plainCpu,
                ourCpu, frames);
    std::printf("memory per clip: plain %.1f MB, engine %.1f MB\n", plainMemory, ourMemory);
    std::printf("ratio media_first_picture %.3f\n", ours.picture / plain.picture);
    std::printf("ratio media_first_sound %.3f\n", ours.sound / plain.sound);
    std::printf("ratio media_play_cpu %.3f\n", ourCpu / plainCpu);
    std::printf("ratio media_memory_extra_mb %.1f\n", ourMemory - plainMemory);
    unlink(path.c_str());
    rmdir(folder);
    return 0;
}
