#pragma once
// The transition window of the player window: while a page transition runs it covers the whole
// client area and shows the transition engine's output, a new frame at every tick of its own timer.
// The page's normal paint draws nothing meanwhile (Paint says so), a screenshot of the window shows
// the transition as it stands, and a mouse press on it ends the transition at once. It lives on the
// message loop, so a headless run plays it in virtual time.
//
// The player window calls, in this order:
//   Prepare  right after the page manager moved: the settings of the page now current and the
//            picture the window still shows (the old page);
//   Start    after the new page is set up: the new page is composed off-screen and the timer
//            starts; without a prepared transition the whole window is invalidated instead;
//   OnTimer, OnMouseDown and Paint from its handlers.

#include "platform/Geometry.h"
#include "render/transitions/Transition.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QImage;

namespace qlx {

class CDrawDevice;
class CPage;
class IMessageLoop;

class CTransitionPlayer {
public:
    // `timerId` must be one no project can start.
    CTransitionPlayer(IMessageLoop& loop, uint32_t timerId) : m_loop(loop), m_timerId(timerId) {}

    CTransition& Engine() { return m_engine; }
    const CTransition& Engine() const { return m_engine; }
    uint32_t TimerId() const { return m_timerId; }

    // The transition settings of a page; the plug-in's file name goes through the path macros and
    // the page's source folder is the plug-in directory.
    static STransitionSettings SettingsOf(const CPage& page,
                                          const std::function<std::string(std::string_view)>& expandMacros);

    // Captures the old picture. False when the page asks for no transition, one is running, or
    // the picture is empty.
    bool Prepare(const STransitionSettings& settings, const SBitmapView& oldPicture);
    bool Prepare(const CPage& page, const SBitmapView& oldPicture,
                 const std::function<std::string(std::string_view)>& expandMacros);
    // Composes the new page (the pass runs twice, so that objects that set themselves up on their
    // first paint show as they will stay) into a picture of the client size and starts the
    // transition. False when nothing was prepared; the whole window is invalidated either way.
    bool Start(SSize clientSize, const std::function<void(QImage& picture)>& composeNewPage);

    // The transition's timer (true: it was that timer).
    bool OnTimer(uint32_t timerId);
    // A press while the transition runs ends it and shows the new page; true when it took the press.
    bool OnMouseDown();
    // Draws the transition window over the page; true while it covers the page (the page itself
    // must then not be painted).
    bool Paint(CDrawDevice& device) const;

    bool IsRunning() const { return m_engine.IsRunning(); }
    // Timer ticks the transition that runs (or ran last) has taken; a wipe computes a frame at
    // each of them, the last one included.
    int Ticks() const { return m_ticks; }

private:
    void Stop();

    IMessageLoop& m_loop;
    uint32_t m_timerId;
    CTransition m_engine;
    int m_ticks = 0;
};

} // namespace qlx
