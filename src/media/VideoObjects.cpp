/*
 * Keeps one current window per Video object and passes commands, press actions, page exit, the
 * position timer and full-screen clicks on to it. Commands and press actions make a missing
 * window; the other paths only look it up. A window that closes leaves the map at once but waits
 * in a retired list, and a clip that is let go waits in a list of its own. Operations that may
 * close something hold a CVideoEntry, and both lists are emptied when the outermost entry ends.
 */
#include "media/VideoObjects.h"

#include "model/Page.h"
#include "model/KindValues.h"
#include "model/PageObject.h"
#include "platform/AsciiCase.h"
#include "platform/DrawDevice.h"
#include "platform/TextTrim.h"
#include "script/ScriptRunner.h"

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

std::string LoweredTrimmedEnd(std::string_view text)
{
    return LowerAsciiCopy(TrimEnd(text, " \t\r\n"));
}

// The match is exact: lower-case letters or a blank after the word make it fail.
bool EndsWithRelative(std::string_view text)
{
    constexpr std::string_view suffix = ",RELATIVE";
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool EndsWithOn(std::string_view text)
{
    return text.size() >= 2 && text.substr(text.size() - 2) == "on";
}

int64_t TruncatedAmount(double value)
{
    // Infinities and NaN become 0. The clamp comes before the cast because converting a double
    // outside the integer's range is undefined: -2.9 gives -2 and 1e12 gives 2147483647.
    if (!std::isfinite(value))
        return 0;
    return int64_t(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

} // namespace

// Every entry from outside counts its depth, so that windows closed inside an operation (an end
// action, an event script) are freed only once nothing of theirs runs any more.
class CVideoEntry {
public:
    explicit CVideoEntry(int& depth, std::function<void()> collect) : m_depth(depth), m_collect(std::move(collect))
    {
        ++m_depth;
    }
    ~CVideoEntry()
    {
        // An event script that runs another Video command nests a second entry: the depth goes 1,
        // 2, 1, 0, and only the last step frees anything, when the outer operation has finished
        // with its window.
        if (--m_depth == 0)
            m_collect();
    }

private:
    int& m_depth;
    std::function<void()> m_collect;
};

CVideoObjects::CVideoObjects(SServices services) : m_services(std::move(services))
{
}

CVideoObjects::~CVideoObjects()
{
    // Close reaches back into this object (the full-screen count, the retired lists, the
    // services), so it runs while all members still stand.
    CloseAll();
    m_retired.clear();
    m_retiredClips.clear();
}

void CVideoObjects::Collect()
{
    m_retired.clear();
    m_retiredClips.clear();
}

void CVideoObjects::CountFullScreen(int delta)
{
    const bool before = m_fullScreenCount > 0;
    // The service hears only of changes between none and some: counts going 0, 1, 2, 1, 0 call it
    // twice, with true at the first step and false at the last.
    m_fullScreenCount = std::max(0, m_fullScreenCount + delta);
    const bool after = m_fullScreenCount > 0;
    if (before != after && m_services.showFullScreen)
        m_services.showFullScreen(after);
}

// Takes the window out of the map while one of its own methods is still running. Only the
// ownership moves, so pointers to it hold until Collect, and a later operation on the same object
// gets a fresh window.
void CVideoObjects::Retire(CVideoWindow& window)
{
    auto it = m_windows.find(&window.Object());
    // The map may already hold a newer window for this object, or none; neither case may be
    // touched.
    if (it == m_windows.end() || it->second.get() != &window)
        return;
    m_retired.push_back(std::move(it->second));
    m_windows.erase(it);
}

// Returns null for an object of another kind, and for one without a window unless `create` is set.
CVideoWindow* CVideoObjects::WindowOf(CPageObject& object, bool create)
{
    auto it = m_windows.find(&object);
    if (it != m_windows.end())
        return it->second.get();
    if (!create || object.kind != kKindVideo)
        return nullptr;
    auto window = std::make_unique<CVideoWindow>(*this, object);
    CVideoWindow* made = window.get();
    m_windows[&object] = std::move(window);
    return made;
}

void CVideoObjects::PressAction(CPageObject& object, int action)
{
    CVideoEntry entry(m_depth, [this] { Collect(); });
    CVideoWindow* window = WindowOf(object, true);
    if (!window)
        return;
    switch (action) {
    case 1: window->Play(); break;
    case 2: window->Stop(); break;
    case 3: window->Pause(); break;
    case 4: window->FrameStep(true); break;
    case 5: window->FrameStep(false); break;
    // Without a clip GetRate gives 0 and SetRate returns at once. With one, four doublings from 1
    // reach 16, and the next, to 32, is refused with a published error while the rate stays.
    case 6: window->SetRate(window->GetRate() * 2.0); break;
    case 7: window->SetRate(window->GetRate() * 0.5); break;
    default: break;
    }
}

void CVideoObjects::ClosePage(CPage& page)
{
    CVideoEntry entry(m_depth, [this] { Collect(); });
    // The loop walks the page's objects rather than m_windows, because Close erases its own entry
    // from the map.
    for (const auto& object : page.objects)
        if (object->kind == kKindVideo)
            if (CVideoWindow* window = WindowOf(*object, false))
                window->Close();
}

void CVideoObjects::CloseAll()
{
    CVideoEntry entry(m_depth, [this] { Collect(); });
    // Starts again from the first entry each round, since Close changes the map. The entry above
    // keeps a retired window alive, so `window` may still be used after its Close.
    while (!m_windows.empty()) {
        CVideoWindow* window = m_windows.begin()->second.get();
        window->Close();
        // A window that did not retire itself (closed before) goes now.
        auto it = m_windows.find(&window->Object());
        if (it != m_windows.end() && it->second.get() == window) {
            m_retired.push_back(std::move(it->second));
            m_windows.erase(it);
        }
    }
}

// Gives 1 or 0 for a known word, 0 for an unknown one, and no value for an object that is not a
// Video. "time" and "frame" are opposites: one of them is 1.
std::optional<double> CVideoObjects::Parameter(CPageObject& object, std::string_view parameter)
{
    if (object.kind != kKindVideo)
        return std::nullopt;
    CVideoWindow* window = WindowOf(object, false);
    // Without a window the object's own words answer.
    if (parameter == "fullscreen")
        return window ? double(window->FullScreen()) : double(object.kindValues[kind_value::kVideoFullScreen] == 1);
    if (parameter == "loop")
        return window ? double(window->Loop()) : double(object.kindValues[kind_value::kVideoLoop] == 1);
    if (parameter == "mute")
        return window ? double(window->Muted()) : double(object.kindValues[kind_value::kVideoSound] != 1);
    if (parameter == "time")
        return window ? double(!window->FramesFormat()) : 1.0;
    if (parameter == "frame")
        return window ? double(window->FramesFormat()) : 0.0;
    return 0.0;
}

std::optional<SSize> CVideoObjects::NaturalSize(CPageObject& object)
{
    CVideoWindow* window = WindowOf(object, false);
    if (!window)
        return std::nullopt;
    return window->GetSize();
}

bool CVideoObjects::OnTimer(uint32_t timerId)
{
    if (timerId != kVideoPositionTimer)
        return false;
    // The timer is shared by all windows, but only the clip started last publishes its position.
    // The tick counts as handled even when there is none.
    CVideoEntry entry(m_depth, [this] { Collect(); });
    if (m_startedLast)
        m_startedLast->PublishPosition();
    return true;
}

void CVideoObjects::PaintFullScreen(CDrawDevice& device, SSize client)
{
    for (auto& [object, window] : m_windows) {
        if (!window->FullScreen() || !window->WindowVisible())
            continue;
        device.FillRect({0, 0, client.cx, client.cy}, 0);
        const QImage* frame = window->CurrentFrame();
        // The fill above has covered the page already, so a clip without a picture yet shows just
        // the plain background.
        if (!frame || frame->isNull() || frame->width() <= 0 || frame->height() <= 0)
            return;
        // The picture fills the screen as far as its shape lets it, centred.
        const double scale = std::min(double(client.cx) / frame->width(), double(client.cy) / frame->height());
        // A 640x360 picture in a 1920x1200 client has scales 3 and 3.33; the smaller gives
        // 1920x1080 at y = 60, so nothing is cut off.
        const int w = int(frame->width() * scale);
        const int h = int(frame->height() * scale);
        const int x = (client.cx - w) / 2;
        const int y = (client.cy - h) / 2;
        device.StretchBlit({x, y, x + w, y + h}, SBitmapView::FromImage(*frame));
        return;
    }
}

bool CVideoObjects::FullScreenClick()
{
    CVideoEntry entry(m_depth, [this] { Collect(); });
    for (auto& [object, window] : m_windows) {
        if (window->FullScreen()) {
            // One click ends one full-screen clip. Returning at once also means the map iterator
            // is not used after the call.
            window->OnFullScreenClick();
            return true;
        }
    }
    return false;
}

void CVideoObjects::RegisterCommands(CScriptRunner& runner)
{
    // Each command acts on an existing object of the Video kind, with the player window.
    auto video = [this](auto action) {
        // The handlers keep `this`, so this object has to outlive their use by the runner. The
        // entry is made before the action because the action may close the window it is given.
        return [this, action](SCommandContext& c) {
            if (!c.object || c.object->kind != kKindVideo)
                return ECommandResult::Continue;
            CVideoEntry entry(m_depth, [this] { Collect(); });
            if (CVideoWindow* window = WindowOf(*c.object, true))
                action(c, *window);
            return ECommandResult::Continue;
        };
    };
    auto second = [](SCommandContext& c) { return c.runner.SubstituteArgument(c.Second()); };
    runner.SetHandler(kCmdVideoLoad, video([second](SCommandContext& c, CVideoWindow& w) {
        w.Load(c.runner.Host().ExpandPathMacros(second(c)));
    }));
    runner.SetHandler(kCmdVideoPlay, video([](SCommandContext&, CVideoWindow& w) { w.Play(); }));
    runner.SetHandler(kCmdVideoPause, video([](SCommandContext&, CVideoWindow& w) { w.Pause(); }));
    runner.SetHandler(kCmdVideoStop, video([](SCommandContext&, CVideoWindow& w) { w.Stop(); }));
    runner.SetHandler(kCmdVideoClose, video([](SCommandContext&, CVideoWindow& w) { w.Close(); }));
    runner.SetHandler(kCmdVideoRewind, video([second](SCommandContext& c, CVideoWindow& w) {
        const std::string text = second(c);
        const bool relative = EndsWithRelative(text);
        // With the suffix the amount is what stands before the comma.
        const std::string_view amount = relative ? std::string_view(text).substr(0, text.size() - 9) : text;
        w.Seek(TruncatedAmount(c.runner.Evaluator().Evaluate(amount)), relative);
    }));
    runner.SetHandler(kCmdVideoSpeed, video([second](SCommandContext& c, CVideoWindow& w) {
        const std::string text = second(c);
        const bool relative = EndsWithRelative(text);
        const std::string_view amount = relative ? std::string_view(text).substr(0, text.size() - 9) : text;
        // Speeds are written in thousandths: 2000 sets the rate 2.0, and "-500,RELATIVE" lowers
        // the current rate by 0.5.
        const double rate = c.runner.Evaluator().Evaluate(amount) * 0.001;
        if (relative)
            w.ChangeRate(rate);
        else
            w.SetRate(rate);
    }));
    runner.SetHandler(kCmdVideoScale, video([second](SCommandContext& c, CVideoWindow& w) { w.SetSize(second(c)); }));
    runner.SetHandler(kCmdVideoParam, video([second](SCommandContext& c, CVideoWindow& w) {
        const std::string text = LoweredTrimmedEnd(second(c));
        if (text.starts_with("fullscreen")) {
            // The bare word toggles; with an equals sign, an ending "on" switches full screen on
            // and anything else switches it off.
            if (text.find('=') == std::string::npos)
                w.SetFullScreen(!w.FullScreen());
            else
                w.SetFullScreen(EndsWithOn(text));
        } else if (text.starts_with("loop")) {
            // There is no toggle here: "loop=on" turns looping on, while "loop=off" and the bare
            // word turn it off. Mute works the same way.
            w.SetLoop(EndsWithOn(text));
        } else if (text.starts_with("mute")) {
            w.SetMute(EndsWithOn(text));
        } else if (text.starts_with("time")) {
            w.SetTimeFormat(false);
        } else if (text.starts_with("frame")) {
            w.SetTimeFormat(true);
        }
    }));
}

} // namespace qlx
