#pragma once
// AnimatedGif objects: each has its own GIF decoder, made from the file bytes stored with the
// object, and a frame timer (its timer identifier, 10 to 99) whose ticks step the current frame.
// The object's fields:
//   count value   current frame          style value   frame count
//   kind value 1  loop                   kind value 2  hide at the end
//   kind value 3  run the main script at the end     kind value 4  speed in percent
//   flag 1        transparent (with first colour as the key)
//   flag 2        autoplay when the page is shown    flag 3        use the file's transparency
// A frame stays on screen for speed x 0.01 x delay x 10 ms (a delay of 0 counts as 1).

#include "script/ScriptRunner.h"

#include <cstdint>

namespace qlx {

class CCompositor;
class CGifDecoder;
class CPage;
class CPageObject;
struct SDrawContext;
struct SGifDrawOptions;

inline constexpr uint32_t kFirstGifTimer = 10;
inline constexpr uint32_t kLastGifTimer = 99;

// The object's decoder, made on first use; null without GIF data. A decoder of a file that did
// not load has no frames (the object shows nothing).
CGifDecoder* GifDecoderOf(CPageObject& object);
// The frame count the timer counts to: the style value, or the decoder's count when the object
// gives none.
int GifFrameCount(CPageObject& object);
SGifDrawOptions GifDrawOptions(const CPageObject& object);

class CAnimatedGif {
public:
    // The runner's host sets the timers, invalidates and finds the pages; end scripts run through
    // the runner.
    explicit CAnimatedGif(CScriptRunner& runner) : m_runner(runner) {}

    // The AnimatedGif drawer into the compositor.
    void RegisterDrawers(CCompositor& compositor);
    // AGifPlay, AGifStop and AGifReset into the runner's registry.
    void RegisterCommands();

    // (Re)starts the frame timer with the current frame's delay (AGifPlay). Nothing without frames
    // or with a timer identifier outside 10 .. 99.
    void Play(CPageObject& object);
    void Stop(CPageObject& object);
    // Page shown, or the object shown again: from frame 0 with its timer.
    void Restart(CPageObject& object);
    // A tick of timers 10 to 99 (true: the timer was one of them). The object is looked up on the
    // master layer, then on the current page.
    bool OnTimer(uint32_t timerId);

    void Draw(SDrawContext& context, CPageObject& object);

    ECommandResult PlayCommand(SCommandContext& c);
    ECommandResult StopCommand(SCommandContext& c);
    ECommandResult ResetCommand(SCommandContext& c);

private:
    CPageObject* FindByTimer(uint32_t timerId, CPage*& page) const;
    void Finish(CPage& page, CPageObject& object);

    CScriptRunner& m_runner;
};

} // namespace qlx
