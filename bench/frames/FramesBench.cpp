// One step of every transition type at 1024 x 768 and one frame of every effect type at 640 x 480,
// each measured against one memcpy of a buffer of the same size in the same run. Prints one line
// "ratio NAME VALUE" per type (time of the step / time of the copy).

#include "render/effects/EffectEngine.h"
#include "render/transitions/Transition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace qlx;

namespace {

// Best time of one call in nanoseconds of `work` and of `reference`, measured in alternating
// batches so that both see the same load on the machine.
std::pair<double, double> BestNs(const std::function<void()>& work, const std::function<void()>& reference)
{
    using Clock = std::chrono::steady_clock;
    auto batch = [](const std::function<void()>& f, int calls) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i)
            f();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
    };
    int calls = 1;
    while (batch(work, calls) * calls < 2e7 && calls < (1 << 20))
        calls *= 2;
    int referenceCalls = 1;
    while (batch(reference, referenceCalls) * referenceCalls < 2e7 && referenceCalls < (1 << 20))
        referenceCalls *= 2;
    double best = 1e300, bestReference = 1e300;
    for (int round = 0; round < 9; ++round) {
        best = std::min(best, batch(work, calls));
        bestReference = std::min(bestReference, batch(reference, referenceCalls));
    }
    return {best, bestReference};
}

CDIBSection Picture(int w, int h, uint32_t seed)
{
    CDIBSection d;
    d.Create(w, h);
    uint32_t s = seed;
    auto* p = reinterpret_cast<uint32_t*>(d.Pixels());
    for (int i = 0; i < w * h; ++i) {
        s = s * 1664525u + 1013904223u;
        p[i] = (s >> 8) | 0xFF000000u;
    }
    return d;
}

// One copy of a frame-sized buffer: the unit every step is measured in.
struct SFrameCopy {
    explicit SFrameCopy(size_t bytes) : from(bytes, 1), to(bytes, 0) {}
    void operator()()
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    std::vector<uint8_t> from, to;
};

// Names to measure: all when empty, else those starting with one of the program's arguments.
std::vector<std::string> g_only;

void Report(const std::string& name, const std::function<void()>& step, SFrameCopy& copy)
{
    if (!g_only.empty() &&
        std::none_of(g_only.begin(), g_only.end(), [&](const std::string& p) { return name.rfind(p, 0) == 0; }))
        return;
    const auto [ns, copyNs] = BestNs(step, [&] { copy(); });
    std::fprintf(stderr, "%s: %.0f us, copy %.0f us\n", name.c_str(), ns / 1000, copyNs / 1000);
    std::printf("ratio %s %.2f\n", name.c_str(), ns / copyNs);
    std::fflush(stdout);
}

void Transitions()
{
    const int w = 1024, h = 768;
    const CDIBSection oldPicture = Picture(w, h, 1), newPicture = Picture(w, h, 2);
    CDIBSection out = oldPicture;
    SFrameCopy copy(out.ByteSize());
    std::vector<uint8_t> pattern(64 * 64);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 37);
    const int n = 18, r = 9;   // a one-second transition half way
    CCrtRandom random(1);
    for (int type = 1; type <= 18; ++type) {
        std::function<void()> step;
        CTransitionBurn burn;
        CTransitionScatter scatter;
        CTransitionRoll roll;
        CTransitionPlugin plugin;
        if (type == 1) {
            const SDissolvePattern p{pattern.data(), 64, 64, false, false};
            step = [&, p] { TransitionDissolve(oldPicture, newPicture, out, n, r, p); };
        } else if (type <= 12) {
            step = [&, type] { TransitionWipe(type, oldPicture, newPicture, out, n, r); };
        } else if (type == 13) {
            burn.Prepare(w, h, random);
            step = [&] { burn.Render(oldPicture, newPicture, out, 0.5); };
        } else if (type <= 15) {
            scatter.Prepare(w, h, random);
            step = [&, type] { scatter.Render(type == 15, oldPicture, newPicture, out, 0.5); };
        } else if (type <= 17) {
            roll.Prepare();
            step = [&, type] { roll.Render(type == 17, oldPicture, newPicture, out, 0.5); };
        } else {
#ifdef QLX_IRIS_PLUGIN
            const std::filesystem::path iris(QLX_IRIS_PLUGIN);
            if (plugin.Load(iris.filename().string(), {iris.parent_path().string()}))
                plugin.Setup(out.Pixels(), const_cast<uint8_t*>(oldPicture.Pixels()),
                             const_cast<uint8_t*>(newPicture.Pixels()), w, h, 0);
#endif
            if (!plugin.IsLoaded())
                continue;
            step = [&] { plugin.Next(0.5f); };
        }
        Report("transition_" + std::to_string(type), [&] {
            step();
            benchmark::DoNotOptimize(out.Pixels());
            benchmark::ClobberMemory();
        }, copy);
    }
}

void Effects()
{
    const int w = 640, h = 480;
    CDIBSection sample = Picture(w, h, 3);
    // The source picture as the object holds it: top-down R, G, B.
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = sample.Row(h - 1 - y) + x * 4;
            uint8_t* q = &rgb[(size_t(y) * w + x) * 3];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    SFrameCopy copy(size_t(w) * h * 4);
    for (int type = 0; type <= 6; ++type) {
        SEffectSettings s;
        s.type = type;
        s.objectWidth = s.maxWidth = w;
        s.objectHeight = s.maxHeight = h;
        s.colourMode = type == 4 ? 3 : 0;   // the relief's heat mode computes whole frames
        s.colourA = MakeColor(0, 0, 64);
        s.colourB = MakeColor(255, 220, 0);
        s.colour3 = MakeColor(3, 5, 7);
        s.hoverAction = 0x020B09;
        s.pressAction = 0x0E0D0C;
        s.pictureRgb = rgb.data();
        s.pictureWidth = w;
        s.pictureHeight = h;
        CEffectEngine engine(1);
        if (!engine.Make(s))
            continue;
        Report("effect_" + std::to_string(type), [&] {
            engine.Step();
            benchmark::DoNotOptimize(engine.Output().Pixels());
            benchmark::ClobberMemory();
        }, copy);
    }
    // The relief in a direct mode does its work when drawn.
    SEffectSettings s;
    s.type = 4;
    s.colourMode = 1;
    s.objectWidth = s.maxWidth = w;
    s.objectHeight = s.maxHeight = h;
    s.colour3 = MakeColor(3, 5, 7);
    s.pictureRgb = rgb.data();
    s.pictureWidth = w;
    s.pictureHeight = h;
    CEffectEngine engine(1);
    if (engine.Make(s)) {
        CDIBSection target = Picture(w, h, 4);
        Report("effect_4_direct", [&] {
            engine.Step();
            engine.Draw(target.MutableView(), SRect{0, 0, w, h});
            benchmark::DoNotOptimize(target.Pixels());
            benchmark::ClobberMemory();
        }, copy);
    }
}

} // namespace

int main(int argc, char** argv)
{
    g_only.assign(argv + 1, argv + argc);
    Transitions();
    Effects();
    return 0;
}
