#pragma once
// The page-transition engine, free of windows: it holds the old, new and output pictures of the
// client area and computes the output for each timer tick.
//
// How the player window drives it (all times in milliseconds of the player's tick count):
//   1. Right after the page change: Prepare(settings of the new page, picture of the client area
//      still showing the old page). False means no transition (or one is still running).
//   2. After composing the new page off-screen: Start(picture of the new page, now). False means
//      nothing is prepared: invalidate the whole window instead. On true, show the transition
//      window and start a timer with TimerPeriod().
//   3. On each tick: Step(now). Frame: repaint the transition window with Output() 1:1 at (0, 0).
//      Done: kill the timer and hide the window (the new page then paints); for types 1 to 12 that
//      last tick has computed the final frame too (n + 1 frames in all). Waiting: the tick came
//      early (NextDue() says when the next one is due); nothing changed. A tick that comes late
//      counts once, as a window timer's does.
//   4. A mouse press on the transition window: Cancel(), kill the timer, hide the window.
// While IsRunning() the normal compositing pass draws nothing.

#include "render/pixels/CrtRandom.h"
#include "render/pixels/DIBSection.h"
#include "render/transitions/TransitionPixels.h"
#include "render/transitions/TransitionPlugin.h"
#include "render/transitions/TransitionTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qlx {

class CPage;

struct STransitionSettings {
    int type = kTransitionNone;   // ETransitionType; 0 or less: none
    int duration = 0;       // milliseconds; negative: the number of steps
    std::vector<uint8_t> pattern;   // dissolve values, one per cell
    int patternWidth = 0;
    int patternHeight = 0;
    int flagA = 0;          // type 1: stretched pattern; type 18: the plug-in's effect number
    int flagB = 0;          // type 1: inverted threshold
    std::string pluginFile;        // path macros already expanded
    std::string pluginDirectory;

    // The settings stored with a page. The plug-in name is taken as stored: expanding its path
    // macros and choosing the plug-in directory are the caller's.
    static STransitionSettings FromPage(const CPage& page);
};

struct STransitionTiming {
    int duration = 0;       // after the adjustments (at least 1; at least 100 for types above 12)
    int steps = 0;          // n
    int periodMs = 1;       // timer period
    double increment = 0;   // progress per tick, types above 12
    int ticks = 0;          // timer ticks until the transition ends
    int frames = 0;         // of those, the ticks that compute a frame
};

enum class ETransitionStep { Waiting, Frame, Done };

class CTransition {
public:
    static STransitionTiming Timing(int type, int duration);

    // Fixes the random sequence of the burn and scatter maps.
    void SetSeed(uint32_t seed) { m_random.Seed(seed); }
    // The folders plug-ins are loaded from (CTransitionPlugin::DefaultFolders unless set).
    void SetPluginFolders(std::vector<std::string> folders) { m_pluginFolders = std::move(folders); }

    bool Prepare(const STransitionSettings& settings, const SBitmapView& oldPicture);
    bool Start(const SBitmapView& newPicture, int64_t now);
    ETransitionStep Step(int64_t now);
    void Cancel();

    bool IsRunning() const { return m_running; }
    bool IsPrepared() const { return m_prepared; }
    int TimerPeriod() const { return m_timing.periodMs; }
    const STransitionTiming& CurrentTiming() const { return m_timing; }
    int64_t NextDue() const { return m_nextDue; }
    double Progress() const { return m_progress; }
    int RemainingSteps() const { return m_remaining; }
    const CDIBSection& Output() const { return m_output; }
    const CDIBSection& OldPicture() const { return m_old; }
    const CDIBSection& NewPicture() const { return m_new; }
    const CTransitionPlugin& Plugin() const { return m_plugin; }

private:
    void PrepareEffect();
    void FreeEffect();
    void Render();
    void Finish();

    STransitionSettings m_settings;
    STransitionTiming m_timing;
    CDIBSection m_old;
    CDIBSection m_new;
    CDIBSection m_output;
    bool m_prepared = false;
    bool m_running = false;
    int m_remaining = 0;
    double m_progress = 0;
    int64_t m_nextDue = 0;
    CCrtRandom m_random;
    CTransitionBurn m_burn;
    CTransitionScatter m_scatter;
    CTransitionRoll m_roll;
    CTransitionPlugin m_plugin;
    std::vector<std::string> m_pluginFolders = CTransitionPlugin::DefaultFolders();
};

} // namespace qlx
