/*
 * Lets a test drive a page without a real window: script text goes in through Run, timers, paints
 * and presses come back from the loop through the IWindowHandler methods, and the test reads
 * vectors, counters and pixels. One object is script host, window handler and object hooks at
 * once, so the pieces under test call back into the state the test looks at. The constructor
 * starts no animation; a test adds objects and calls SetUpPage, or goes through ChangePage, which
 * calls it.
 */
#pragma once
// A small player window for the motion tests: the headless message loop (virtual time), a headless
// window whose frame the compositor paints, a page list with two pages ("One" current, "Two"), the
// dispatcher, and the motion, AnimatedGif, Effect and transition pieces wired to the loop's timers,
// paint and mouse press the way the player window wires them.

#include "model/PageManager.h"
#include "platform/ChildWindows.h"
#include "platform/DrawDevice.h"
#include "platform/headless/HeadlessMessageLoop.h"
#include "platform/headless/HeadlessWindow.h"
#include "render/motion/Motion.h"
#include "render/objects/AnimatedGif.h"
#include "render/objects/EffectObject.h"
#include "render/page/Compositor.h"
#include "render/transitions/TransitionPlayer.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "support/DrawingCompositor.h"
#include "support/LoopScriptHost.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qlx {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in namespace qlx and not
// in qlx::test.
inline void PrintTo(const SRect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

} // namespace qlx

namespace qlx::test {

// Must differ from the timer ids of gifs and effects: they run on the same loop, and OnTimer
// offers a tick to the transition first.
inline constexpr uint32_t kTestTransitionTimer = 0x10001;

inline TColor FramePixel(const QImage& image, int x, int y)
{
    return Pixel32ToColor(reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x]);
}

// A child window that only keeps what it is told.
class CRecordingChildWindow : public IScrollBarWindow {
public:
    explicit CRecordingChildWindow(SRect rect, EChildWindowKind kind = EChildWindowKind::VideoSurface)
        : m_rect(rect), m_kind(kind) {}
    EChildWindowKind Kind() const override { return m_kind; }
    void SetRect(const SRect& pageRect) override { m_rect = pageRect; }
    SRect Rect() const override { return m_rect; }
    SRect ClientRect() const override { return {}; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void SetWindowRegion(std::optional<CRegion> region) override { m_region = std::move(region); }
    std::optional<CRegion> WindowRegion() const override { return m_region; }
    void SetScrollInfo(const SScrollInfo& info) override { m_info = info; }
    SScrollInfo ScrollInfo() const override { return m_info; }
    void SetScrollListener(std::function<void(int)>) override {}

private:
    SRect m_rect;
    EChildWindowKind m_kind;
    bool m_visible = true;
    std::optional<CRegion> m_region;
    SScrollInfo m_info;
};

class CMotionHarness : public CLoopScriptHost, public IWindowHandler, public IObjectWindowHooks {
public:
    // The script host's timers and the object hooks' share their names.
    using CLoopScriptHost::KillTimer;
    using CLoopScriptHost::SetTimer;

    struct SInvalidation {
        SRect rect;
        uint64_t time = 0;
    };

    // The order of these members counts: runner takes evaluator, motion and gifs take runner, and
    // transition takes loop, so each is declared after what it is given.
    CHeadlessMessageLoop loop;
    CHeadlessWindow window;
    CEvaluator evaluator;
    CScriptRunner runner{*this, evaluator};
    CDrawingCompositor compositor;
    CMotion motion{runner};
    CAnimatedGif gifs{runner};
    CEffectObject effects{*this};
    CTransitionPlayer transition{loop, kTestTransitionTimer};
    std::vector<SInvalidation> invalidated;   // what commands and timers invalidated, in order
    std::vector<uint32_t> timerTicks;          // every timer that fired
    int paints = 0;
    int presses = 0;                           // presses that reached the page

    // The base is built before the members, so it gets `loop` before the loop's own constructor
    // has run; it may keep the reference but must not call into it yet.
    explicit CMotionHarness(SSize client = {200, 150}) : CLoopScriptHost(loop)
    {
        title = "Motion";
        window.SetClientSize(client);
        loop.AttachWindow(&window);
        loop.SetHandler(this);
        motion.RegisterCommands();
        gifs.RegisterDrawers(compositor);
        gifs.RegisterCommands();
        effects.RegisterDrawers(compositor);
        pages.AddPage("One");
        pages.AddPage("Two");
        pages.SetCurrentPage(pages.pages[0].get());
    }
    // The loop is the first member and so is destroyed last; without a handler it cannot call a
    // harness whose other members are gone.
    ~CMotionHarness() override { loop.SetHandler(nullptr); }

    CPage& One() { return *pages.pages[0]; }
    CPage& Two() { return *pages.pages[1]; }

    CPageObject& Add(CPage& page, int32_t kind, std::string name, SRect rect)
    {
        return page.AddObject(kind, std::move(name), rect);
    }

    bool Run(std::string_view text)
    {
        // A text that does not compile fails the test and is shown, but does not end it: the
        // script is still handed to the runner.
        CScript script;
        EXPECT_TRUE(CScriptParser::Compile(script, text, false, nullptr)) << text;
        return runner.RunScript(script);
    }

    // The page set-up of the player window, for the pieces under test.
    void SetUpPage()
    {
        for (auto& object : pages.CurrentPage()->objects) {
            if (object->hidden)
                continue;
            if (object->kind == kKindAnimatedGif && object->flag2)
                gifs.Restart(*object);
            if (object->kind == kKindEffect)
                effects.StartTimer(*object);
        }
    }

    // --- IScriptHost
    IObjectWindowHooks* ObjectHooks() override { return this; }
    void Invalidate(const SRect& rect, bool erase) override
    {
        invalidated.push_back({rect, loop.Now()});
        CLoopScriptHost::Invalidate(rect, erase);
    }
    void ChangePage(int32_t mode, std::string_view name) override
    {
        // The order matters. The page list moves first, because Prepare is given the new page; the
        // window's frame has not been painted since, so it still shows the old one. The objects
        // are set up before Start, whose callback composes the whole new page into the picture it
        // is handed.
        runner.RaisePumpAbort();
        FollowPageChange(pages, mode, name);
        transition.Prepare(*pages.CurrentPage(), SBitmapView::FromImage(window.Frame()), {});
        SetUpPage();
        transition.Start(window.ClientSize(), [this](QImage& picture) {
            CDrawDevice device(picture);
            compositor.ComposePage(device, pages, Options(), SRect{0, 0, picture.width(), picture.height()});
        });
    }
    void Close() override { loop.RequestQuit(); }

    // --- IWindowHandler
    void OnTimer(uint32_t id) override
    {
        // Noted before it is handed on, so the list also holds ticks that no piece claims.
        timerTicks.push_back(id);
        if (!transition.OnTimer(id) && !gifs.OnTimer(id))
            effects.OnTimer(id);
    }
    void OnPaint(CDrawDevice& device, const SRect& update) override
    {
        ++paints;
        if (transition.Paint(device))
            return;
        compositor.ComposePage(device, pages, Options(), update);
    }
    void OnMouseDown(EMouseButton button, SPoint, uint32_t) override
    {
        if (button == EMouseButton::Left && !transition.OnMouseDown())
            ++presses;
    }

    // --- IObjectWindowHooks
    void StopFade(CPageObject&) override {}
    void ShowChildWindows(CPageObject&, bool) override {}
    // A period of 0 or less becomes 1; without the bound, -5 would turn into 4294967291 when made
    // unsigned.
    void SetTimer(int32_t id, int32_t period) override { loop.SetTimer(uint32_t(id), uint32_t(std::max(1, period))); }
    void KillTimer(int32_t id) override { loop.KillTimer(uint32_t(id)); }
    void RestartAnimation(CPageObject& object) override { gifs.Restart(object); }

    SComposeOptions Options() const
    {
        SComposeOptions options;
        options.pageWidth = window.ClientSize().cx;
        options.pageHeight = window.ClientSize().cy;
        return options;
    }
    // Paints what is invalid now.
    void Paint() { loop.UpdateWindow(); }
    // Reads the frame as last painted; call Paint first to see what was invalidated since.
    TColor Pixel(int x, int y) { return FramePixel(window.Frame(), x, y); }
};

} // namespace qlx::test
