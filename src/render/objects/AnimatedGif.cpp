// AnimatedGif objects: decoder per object, frame timers, AGifPlay, AGifStop, AGifReset, drawing.

#include "render/objects/AnimatedGif.h"

#include "model/KindValues.h"
#include "model/PageManager.h"
#include "render/formats/GifDecoder.h"
#include "render/objects/ObjectDrawers.h"
#include "render/page/Compositor.h"

#include <algorithm>

namespace qlx {

namespace {

// Both ends count: 10 and 99 pass, 9 and 100 do not. Play, Stop and OnTimer all go through this
// test, so none of them touches a timer outside the range.
bool IsGifTimer(int32_t id)
{
    return id >= int32_t(kFirstGifTimer) && id <= int32_t(kLastGifTimer);
}

} // namespace

CGifDecoder* GifDecoderOf(CPageObject& object)
{
    // The decoder is kept whatever Load made of the bytes, so a file that cannot be read is not
    // parsed again at every draw or tick. While a decoder is held, gifData is not looked at: new
    // bytes take effect only once gifDecoder is cleared.
    if (!object.gifDecoder) {
        if (object.gifData.empty())
            return nullptr;
        auto decoder = std::make_shared<CGifDecoder>();
        decoder->Load(object.gifData);
        object.gifDecoder = std::move(decoder);
    }
    return object.gifDecoder.get();
}

int GifFrameCount(CPageObject& object)
{
    // A positive style value wins without a look at the file, so the count may be larger or
    // smaller than the number of frames the decoder holds.
    if (object.styleValue > 0)
        return object.styleValue;
    CGifDecoder* decoder = GifDecoderOf(object);
    return decoder ? decoder->FrameCount() : 0;
}

SGifDrawOptions GifDrawOptions(const CPageObject& object)
{
    SGifDrawOptions options;
    options.useGifTransparency = object.flag3;
    options.transparent = object.flag1;
    options.keyColour = object.colour1;
    return options;
}

void CAnimatedGif::RegisterDrawers(CCompositor& compositor)
{
    compositor.SetDrawer(kKindAnimatedGif, [this](SDrawContext& context, CPageObject& o) { Draw(context, o); });
}

void CAnimatedGif::RegisterCommands()
{
    m_runner.SetHandler(kCmdAGifPlay, [this](SCommandContext& c) { return PlayCommand(c); });
    m_runner.SetHandler(kCmdAGifStop, [this](SCommandContext& c) { return StopCommand(c); });
    m_runner.SetHandler(kCmdAGifReset, [this](SCommandContext& c) { return ResetCommand(c); });
}

void CAnimatedGif::Play(CPageObject& object)
{
    CGifDecoder* decoder = GifDecoderOf(object);
    // Timers outside 10 .. 99 belong to the window (page timer, script timers, effects).
    if (!decoder || decoder->FrameCount() == 0 || !IsGifTimer(object.timerId))
        return;
    // The count can run past the decoder's frames when the style value is larger. With a style
    // value of 12 and 8 frames, count 9 takes the delay of frame 0; countValue itself stays 9.
    int frame = object.countValue;
    if (frame < 0 || frame >= decoder->FrameCount())
        frame = 0;
    const int period = decoder->FramePeriodMs(frame, GifSpeedPercent(object));
    // The period is raised to at least 1 before the cast, as a negative value would turn into a
    // huge unsigned one.
    m_runner.Host().SetTimer(uint32_t(object.timerId), uint32_t(std::max(1, period)));
}

void CAnimatedGif::Stop(CPageObject& object)
{
    // The current frame is kept, so a later Play goes on from where the animation stopped.
    if (IsGifTimer(object.timerId))
        m_runner.Host().KillTimer(uint32_t(object.timerId));
}

void CAnimatedGif::Restart(CPageObject& object)
{
    object.countValue = 0;
    Play(object);
}

CPageObject* CAnimatedGif::FindByTimer(uint32_t timerId, CPage*& page) const
{
    CPageManager* pages = m_runner.Host().PageManager();
    if (!pages)
        return nullptr;
    // The first match ends the search: if both layers hold an object with this timer identifier,
    // only the one on the master layer steps. `page` is written only on a match.
    for (CPage* candidate : {pages->masterLayer.get(), pages->CurrentPage()}) {
        if (!candidate)
            continue;
        for (const auto& object : candidate->objects) {
            if (object->kind == kKindAnimatedGif && object->timerId == int32_t(timerId)) {
                page = candidate;
                return object.get();
            }
        }
    }
    return nullptr;
}

bool CAnimatedGif::OnTimer(uint32_t timerId)
{
    if (!IsGifTimer(int32_t(timerId)))
        return false;
    IScriptHost& host = m_runner.Host();
    CPage* page = nullptr;
    CPageObject* object = FindByTimer(timerId, page);
    CGifDecoder* decoder = object ? GifDecoderOf(*object) : nullptr;
    // A tick that finds no object, for example because another page is now current, ends its own
    // timer. It still counts as handled, since the identifier is in the GIF range.
    if (!decoder || decoder->FrameCount() == 0) {
        host.KillTimer(timerId);
        return true;
    }
    ++object->countValue;
    // With 3 frames the count goes 0, 1, 2 and reaches 3 on the third tick; a loop then returns to
    // 0, while Finish sets it back to 2.
    if (object->countValue >= GifFrameCount(*object)) {
        if (!GifLoops(*object)) {
            // Finish may run a script that deletes the object, so nothing may use the object after
            // this call.
            Finish(*page, *object);
            return true;
        }
        object->countValue = 0;
    }
    host.Invalidate(object->rect, true);
    // The timer is set anew after each step because every frame can have its own delay.
    Play(*object);
    return true;
}

// A non-looping animation stops on its last frame.
void CAnimatedGif::Finish(CPage& page, CPageObject& object)
{
    IScriptHost& host = m_runner.Host();
    // The timer goes before the end script runs; that script may pump messages, and another tick
    // would step the finished animation again.
    host.KillTimer(uint32_t(object.timerId));
    // The maximum keeps the frame at 0 if the count is 0.
    object.countValue = std::max(0, GifFrameCount(object) - 1);
    if (GifHidesAtEnd(object))
        object.SetHidden(true, false, &page, host.ObjectHooks());
    // The end script may pump messages, and a handler may delete the object meanwhile.
    const SRect rect = object.rect;
    if (GifRunsScriptAtEnd(object)) {
        CScript& script = object.scripts[kScriptMain];
        script.ownerName = object.name;
        m_runner.RunScript(script);
    }
    host.Invalidate(rect, true);
}

void CAnimatedGif::Draw(SDrawContext& context, CPageObject& object)
{
    CGifDecoder* decoder = GifDecoderOf(object);
    if (!decoder || decoder->FrameCount() == 0)
        return;
    const SRect at = DrawRect(object);
    decoder->DrawFrame(context.dc, at.left, at.top, object.countValue, GifDrawOptions(object));
}

ECommandResult CAnimatedGif::PlayCommand(SCommandContext& c)
{
    if (c.object && c.object->kind == kKindAnimatedGif)
        Play(*c.object);
    return ECommandResult::Continue;
}

ECommandResult CAnimatedGif::StopCommand(SCommandContext& c)
{
    if (c.object && c.object->kind == kKindAnimatedGif)
        Stop(*c.object);
    return ECommandResult::Continue;
}

ECommandResult CAnimatedGif::ResetCommand(SCommandContext& c)
{
    // The timer is left alone: a running animation goes on from frame 0 at its next tick, a
    // stopped one just shows its first frame.
    if (c.object && c.object->kind == kKindAnimatedGif) {
        c.object->countValue = 0;
        c.AddDirty(c.object->rect);
    }
    return ECommandResult::Continue;
}

} // namespace qlx
