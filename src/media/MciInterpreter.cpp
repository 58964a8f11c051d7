/*
 * Carries out MCI command strings on media clips and answers with an error code and a reply text.
 * Send parses the text, finds the open device by its lower-cased name and hands both to the
 * function for the verb. Open creates a device and enters it in the map that owns it until Close.
 * Devices with pictures also have a window on the page: commands change its place and visibility
 * and ask for a repaint, and PaintWindows draws it. The functions for the verbs check the whole
 * command before they change a device, so a refused command leaves it as it was.
 */
#include "media/MciInterpreter.h"

#include "platform/DrawDevice.h"

#include <algorithm>

namespace qlx {

namespace {

// Goes by the device type alone. Whether the clip really has a picture is a separate question,
// asked where a window is made.
bool HasPictures(std::string_view type)
{
    return type == "avivideo" || type == "mpegvideo";
}

SMciResult Fail(uint32_t error)
{
    return {error, {}};
}

SMciResult Reply(std::string text)
{
    return {kMciOk, std::move(text)};
}

// The words of a command, read from the front; "wait" and "notify" may stand anywhere and are
// taken out first (there is no callback window to notify).
class CWords {
public:
    // The two lists run in parallel, one as typed and one lower-cased, so each removal is made in
    // both. The index stays put after a removal because the next word has moved into its place.
    explicit CWords(const SMciCommand& command) : m_words(command.words), m_lower(command.wordsLower)
    {
        for (size_t i = 0; i < m_lower.size();) {
            if (m_lower[i] == "wait" || m_lower[i] == "notify") {
                m_wait |= m_lower[i] == "wait";
                m_words.erase(m_words.begin() + ptrdiff_t(i));
                m_lower.erase(m_lower.begin() + ptrdiff_t(i));
            } else {
                ++i;
            }
        }
    }
    bool Wait() const { return m_wait; }
    bool Done() const { return m_at >= m_lower.size(); }
    // Takes the given words when they come next.
    bool Take(std::initializer_list<std::string_view> words)
    {
        // The position moves only when all the words match. With "to 500" waiting, a try for "to
        // start" fails and "to" is still there for the next try.
        size_t i = m_at;
        for (std::string_view word : words)
            if (i >= m_lower.size() || m_lower[i++] != word)
                return false;
        m_at = i;
        return true;
    }
    // Gives the word as typed, for aliases and values; NextLower is for keywords. Both move the
    // same position.
    std::optional<std::string> Next()
    {
        if (Done())
            return std::nullopt;
        return m_words[m_at++];
    }
    std::optional<std::string> NextLower()
    {
        if (Done())
            return std::nullopt;
        return m_lower[m_at++];
    }

private:
    std::vector<std::string> m_words;
    std::vector<std::string> m_lower;
    size_t m_at = 0;
    bool m_wait = false;
};

} // namespace

// The folder is cut off first, so that a dot in it is not taken for an extension: "C:\a.wav\clip"
// has none and becomes mpegvideo, while "C:\a.wav\THEME.MID" becomes sequencer.
std::string MciDeviceTypeOfFile(std::string_view path)
{
    const size_t slash = path.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string_view::npos ? std::string() : MciLowered(name.substr(dot + 1));
    if (extension == "wav")
        return "waveaudio";
    if (extension == "mid" || extension == "rmi")
        return "sequencer";
    if (extension == "avi")
        return "avivideo";
    // mp3, mpg, mpeg, mp2, m1v, wma, wmv, asf, mov, qt were the platform's mpegvideo files, and
    // every other kind it could play went the same way.
    return "mpegvideo";
}

// One open device, owned by the map through a pointer, so its address stays the same from Open to
// Close. The clip is set before the device enters the map, and the methods here rely on it.
struct CMciInterpreter::SDevice {
    std::string name;          // as opened (alias, or the element name)
    std::string type;
    std::string path;          // Windows form, as given
    std::unique_ptr<CMediaDevice> clip;
    EMciTimeFormat timeFormat = EMciTimeFormat::Milliseconds;
    uint32_t volume = 1000;    // setaudio scale
    bool audioOn = true;
    // The window of a device with pictures: its place on the page, what part of it the picture
    // fills, whether it shows, and its handle.
    bool hasWindow = false;
    SRect window;
    std::optional<SRect> destination;   // window-relative; the whole window when not set
    bool windowVisible = false;
    uint32_t windowHandle = 0;

    // Collects the rates for converting between milliseconds and the device's own units. Stereo
    // with 2-byte samples at 44100 Hz gives 176400 bytes per second; a channel count or sample
    // size of zero counts as one.
    SMciTimeBase TimeBase() const
    {
        const SClipInfo& info = clip->Info();
        SMciTimeBase base;
        base.framesPerSecond = info.framesPerSecond;
        base.samplesPerSecond = info.sourceRate;
        base.bytesPerSecond = info.sourceRate * uint32_t(std::max(1, info.sourceChannels))
            * uint32_t(std::max(1, info.sourceBytesPerSample));
        return base;
    }
    // Frames need a picture type and a known frame rate, samples and bytes a wave device with a
    // known sample rate. The other formats need no rate from the clip.
    bool Supports(EMciTimeFormat format) const
    {
        const SClipInfo& info = clip->Info();
        switch (format) {
        case EMciTimeFormat::Frames:
            return HasPictures(type) && info.framesPerSecond > 0;
        case EMciTimeFormat::Samples:
        case EMciTimeFormat::Bytes:
            return type == "waveaudio" && info.sourceRate > 0;
        default:
            return true;
        }
    }
    // The destination is relative to the window: 10,20 to 170,140 in a window at 100,50 lies at
    // 110,70 to 270,190 on the page.
    SRect DestinationOnPage() const
    {
        const SRect inside = destination.value_or(SRect{0, 0, window.Width(), window.Height()});
        return inside.Offset(window.left, window.top);
    }
};

CMciInterpreter::CMciInterpreter(SServices services) : m_services(std::move(services))
{
}

CMciInterpreter::~CMciInterpreter()
{
    // Done here, while the services still exist, because closing a visible device asks for a
    // repaint.
    CloseAll();
}

// Expects a name that is already lower-cased, like the keys. The pointer is good only until the
// device is closed.
CMciInterpreter::SDevice* CMciInterpreter::Find(std::string_view nameLower)
{
    auto it = m_devices.find(std::string(nameLower));
    return it == m_devices.end() ? nullptr : it->second.get();
}

void CMciInterpreter::InvalidateWindow(const SDevice& device)
{
    // Visibility is left to the callers: hiding a window needs a repaint after the flag is already
    // off.
    if (device.hasWindow && m_services.invalidate)
        m_services.invalidate(device.window);
}

void CMciInterpreter::Close(const std::string& key)
{
    auto it = m_devices.find(key);
    if (it == m_devices.end())
        return;
    // The device leaves the map before the repaint is asked for, so a repaint no longer finds it.
    // The key is not read after the erase, because CloseAll passes a reference to the map's own
    // key. The clip goes when this function returns.
    std::unique_ptr<SDevice> device = std::move(it->second);
    m_devices.erase(it);
    if (device->windowVisible)
        InvalidateWindow(*device);
}

void CMciInterpreter::CloseAll()
{
    while (!m_devices.empty())
        Close(m_devices.begin()->first);
}

// "open" and "close" come first because they do not need an existing device, or may name all of
// them. Every other verb goes through the same checks below before its function is called.
SMciResult CMciInterpreter::Send(std::string_view text)
{
    SMciParse parse = ParseMciCommand(text);
    if (parse.error != kMciOk)
        return Fail(parse.error);
    const SMciCommand& command = parse.command;
    if (command.verb == "open")
        return Open(command);
    if (command.verb == "close") {
        if (command.deviceLower == "all") {
            CloseAll();
            return Reply({});
        }
        if (!Find(command.deviceLower))
            return Fail(kMciErrInvalidDeviceName);
        Close(command.deviceLower);
        return Reply({});
    }
    // The verb is checked before the device, so an unknown verb is reported as such even when no
    // such device is open.
    static const std::vector<std::string_view> verbs = {"play", "pause", "resume", "stop", "seek", "status",
                                                        "set", "setaudio", "put", "window", "where", "info",
                                                        "capability"};
    if (std::find(verbs.begin(), verbs.end(), command.verb) == verbs.end())
        return Fail(kMciErrUnrecognizedCommand);
    // Only "close" takes "all".
    if (command.deviceLower == "all")
        return Fail(kMciErrCannotUseAllOrNone);
    SDevice* device = Find(command.deviceLower);
    if (!device)
        return Fail(kMciErrInvalidDeviceName);
    if (command.verb == "play")
        return Play(*device, command);
    // No further words are allowed except "wait" and "notify", which CWords has removed. A resume
    // on a clip that is not paused succeeds and does nothing.
    if (command.verb == "pause" || command.verb == "resume" || command.verb == "stop") {
        CWords words(command);
        if (!words.Done())
            return Fail(kMciErrUnrecognizedKeyword);
        CMediaDevice& clip = *device->clip;
        if (command.verb == "pause")
            clip.Pause();
        else if (command.verb == "stop")
            clip.Stop();
        else if (clip.State() == EPlayState::Paused)
            clip.Play();
        return Reply({});
    }
    if (command.verb == "seek")
        return Seek(*device, command);
    if (command.verb == "status")
        return Status(*device, command);
    if (command.verb == "set")
        return Set(*device, command);
    if (command.verb == "setaudio")
        return SetAudio(*device, command);
    if (command.verb == "put")
        return Put(*device, command);
    if (command.verb == "window")
        return Window(*device, command);
    if (command.verb == "where")
        return Where(*device, command);
    if (command.verb == "info")
        return Info(*device, command);
    // The only verb of the list that is left.
    return Capability(*device, command);
}

// Reads all the words, then checks the name, the type and the file in turn. The device enters the
// map last, so a failed open leaves no entry behind.
SMciResult CMciInterpreter::Open(const SMciCommand& command)
{
    CWords words(command);
    std::string element = command.device;
    std::string type;
    // "type!file" names the driver in front of the file.
    if (size_t bang = element.find('!'); bang != std::string::npos && bang > 0) {
        // "MPEGVideo!clip.mpg" gives the type mpegvideo and the file clip.mpg. A "type" word later
        // in the command replaces this type. An exclamation mark in first place is left as part of
        // the file name.
        type = MciLowered(element.substr(0, bang));
        element = element.substr(bang + 1);
    }
    std::string alias;
    bool child = false;
    while (!words.Done()) {
        if (words.Take({"type"})) {
            std::optional<std::string> t = words.NextLower();
            if (!t)
                return Fail(kMciErrMissingParameter);
            type = *t;
        } else if (words.Take({"alias"})) {
            std::optional<std::string> a = words.Next();
            if (!a)
                return Fail(kMciErrMissingParameter);
            alias = *a;
        } else if (words.Take({"style"})) {
            std::optional<std::string> s = words.NextLower();
            if (!s)
                return Fail(kMciErrMissingParameter);
            if (*s != "child" && *s != "popup" && *s != "overlapped")
                return Fail(kMciErrBadConstant);
            child = *s == "child";
        } else if (words.Take({"parent"})) {
            // The handle must be a number but is not kept, since the player has just one window to
            // be a parent.
            std::optional<std::string> h = words.Next();
            if (!h || !ParseMciNumber(*h))
                return Fail(h ? kMciErrBadInteger : kMciErrMissingParameter);
        } else if (words.Take({"shareable"})) {
        } else {
            return Fail(kMciErrUnrecognizedKeyword);
        }
    }
    if (element.empty())
        return Fail(kMciErrMissingDeviceName);
    const std::string name = alias.empty() ? element : alias;
    // Names are compared in lower case, so "Clip" and "CLIP" are the same device. "all" is refused
    // because "close all" could not tell it from every device.
    const std::string key = MciLowered(name);
    if (key == "all")
        return Fail(kMciErrCannotUseAllOrNone);
    if (Find(key))
        return Fail(kMciErrDuplicateAlias);
    // Checked before the file is looked for, so a full table costs no opening of a clip.
    if (m_devices.size() >= kMaxDevices)
        return Fail(kMciErrOutOfMemory);
    if (type.empty())
        type = MciDeviceTypeOfFile(element);
    if (type != "waveaudio" && type != "sequencer" && type != "avivideo" && type != "mpegvideo")
        return Fail(kMciErrCannotLoadDriver);
    // Without a resolver the file counts as not found; without an engine, below, the driver counts
    // as missing.
    std::optional<std::string> host = m_services.resolveFile ? m_services.resolveFile(element) : std::nullopt;
    if (!host)
        return Fail(kMciErrFileNotFound);
    std::string why;
    std::unique_ptr<CMediaDevice> clip = m_services.engine ? m_services.engine->Open(*host, why) : nullptr;
    if (!clip)
        return Fail(kMciErrCannotLoadDriver);
    auto device = std::make_unique<SDevice>();
    device->name = name;
    device->type = type;
    device->path = element;
    device->clip = std::move(clip);
    const SClipInfo& info = device->clip->Info();
    // Such a clip starts out counting in frames, so "from 30" means frame 30 until "set time
    // format" changes it.
    if (type == "avivideo" && info.framesPerSecond > 0)
        device->timeFormat = EMciTimeFormat::Frames;
    // Both conditions are needed: a sound file opened as mpegvideo gets no window, and "put",
    // "window" and "where" then answer with kMciErrNoWindow.
    if (HasPictures(type) && info.hasVideo) {
        device->hasWindow = true;
        device->windowHandle = m_nextWindowHandle++;
        // A window of its own opens at the top-left of the player's page; a child window at the
        // top-left of its parent: both are the same place here. The clip's own size.
        device->window = {0, 0, info.width, info.height};
        (void)child;
        // The plain pointer stays right when the owning pointer moves into the map, as the device
        // itself does not move. The handler belongs to the clip that this device owns.
        SDevice* self = device.get();
        device->clip->SetFrameHandler([this, self] {
            if (self->windowVisible)
                InvalidateWindow(*self);
        });
    }
    m_devices[key] = std::move(device);
    return Reply({});
}

// Playback starts only after every word has been read, so a bad word at the end of the command
// starts nothing. When "from" or "to" is repeated, the last one counts.
SMciResult CMciInterpreter::Play(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    std::optional<int64_t> from;
    std::optional<int64_t> to;
    bool repeat = false;
    const SMciTimeBase base = device.TimeBase();
    CWords again(command);
    while (!again.Done()) {
        std::optional<std::string> word = again.NextLower();
        if (*word == "from" || *word == "to") {
            std::optional<std::string> value = again.Next();
            if (!value)
                return Fail(kMciErrMissingParameter);
            std::optional<int64_t> ms = ParseMciTime(*value, device.timeFormat, base);
            if (!ms)
                return Fail(kMciErrBadInteger);
            // The end itself is allowed: for a clip of 10000 ms, 10000 passes and 10001 is
            // refused. The comparison is in milliseconds, whatever the device's time format.
            if (*ms > device.clip->LengthMs())
                return Fail(kMciErrOutOfRange);
            (*word == "from" ? from : to) = *ms;
        } else if (*word == "repeat") {
            repeat = true;
        } else if (*word == "fullscreen" || *word == "window") {
            // Where the pictures go is the device window either way.
        } else {
            return Fail(kMciErrUnrecognizedKeyword);
        }
    }
    // An equal start and end are accepted.
    if (from && to && *to < *from)
        return Fail(kMciErrOutOfRange);
    CMediaDevice* clip = device.clip.get();
    clip->Play(from, to, repeat);
    if (words.Wait() && m_services.waitUntil) {
        // The device may be closed during the wait, or its name given to another, so the name is
        // looked up again on each test. The clip pointer is compared before it is used, and used
        // only when the device still owns it. `device` is not touched after the wait.
        const std::string key = MciLowered(device.name);
        m_services.waitUntil([this, key, clip] {
            SDevice* still = Find(key);
            return !still || still->clip.get() != clip || clip->State() != EPlayState::Playing;
        });
    }
    return Reply({});
}

SMciResult CMciInterpreter::Seek(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    std::optional<int64_t> target;
    // The two-word forms must be tried first: a plain "to" would also match them and then read
    // "start" as a time.
    if (words.Take({"to", "start"}))
        target = 0;
    else if (words.Take({"to", "end"}))
        target = device.clip->LengthMs();
    else if (words.Take({"to"})) {
        std::optional<std::string> value = words.Next();
        if (!value)
            return Fail(kMciErrMissingParameter);
        target = ParseMciTime(*value, device.timeFormat, device.TimeBase());
        if (!target)
            return Fail(kMciErrBadInteger);
        if (*target > device.clip->LengthMs())
            return Fail(kMciErrOutOfRange);
    } else {
        return Fail(kMciErrMissingParameter);
    }
    if (!words.Done())
        return Fail(kMciErrUnrecognizedKeyword);
    // Seeking stops the device where it lands.
    device.clip->Stop();
    // Reached only after all checks, so a refused seek does not interrupt playback.
    device.clip->SetPosition(*target);
    // The picture may differ at the new position, and a stopped clip cannot be relied on to bring
    // a frame that would ask for the repaint.
    if (device.windowVisible)
        InvalidateWindow(device);
    return Reply({});
}

// The reply is prepared first and returned only when no words are left over, so "mode" followed by
// anything else is an error. Position and length are given in the device's current time format.
SMciResult CMciInterpreter::Status(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    CMediaDevice& clip = *device.clip;
    SMciResult result;
    if (words.Take({"mode"})) {
        switch (clip.State()) {
        case EPlayState::Playing: result = Reply("playing"); break;
        case EPlayState::Paused: result = Reply("paused"); break;
        case EPlayState::Stopped: result = Reply("stopped"); break;
        }
    } else if (words.Take({"position"})) {
        result = Reply(FormatMciTime(clip.PositionMs(), device.timeFormat, device.TimeBase()));
    } else if (words.Take({"length"})) {
        result = Reply(FormatMciTime(clip.LengthMs(), device.timeFormat, device.TimeBase()));
    } else if (words.Take({"ready"}) || words.Take({"media", "present"})) {
        // An open device has a clip, as Open refuses otherwise, so both questions have one answer.
        result = Reply("true");
    } else if (words.Take({"volume"})) {
        // Comes from the device, not the clip: 1000 until "setaudio" changes it, and unaffected by
        // muting.
        result = Reply(std::to_string(device.volume));
    } else if (words.Take({"time", "format"})) {
        result = Reply(std::string(MciTimeFormatName(device.timeFormat)));
    } else if (words.Take({"window", "handle"})) {
        if (!device.hasWindow)
            return Fail(kMciErrNoWindow);
        result = Reply(std::to_string(device.windowHandle));
    } else if (words.Take({"number", "of", "tracks"})) {
        result = Reply("1");
    } else {
        // The same choice ends the other verbs too: no word left means a parameter is missing, a
        // word left means it was not understood.
        return Fail(words.Done() ? kMciErrMissingParameter : kMciErrUnrecognizedKeyword);
    }
    if (!words.Done())
        return Fail(kMciErrUnrecognizedKeyword);
    return result;
}

SMciResult CMciInterpreter::Set(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    if (words.Take({"time", "format"})) {
        std::optional<std::string> name = words.NextLower();
        if (!name)
            return Fail(kMciErrMissingParameter);
        std::optional<EMciTimeFormat> format = ParseMciTimeFormat(*name);
        // A format the clip has no rate for is refused here, such as frames on a wave device.
        if (!format || !device.Supports(*format))
            return Fail(kMciErrBadTimeFormat);
        if (!words.Done())
            return Fail(kMciErrUnrecognizedKeyword);
        device.timeFormat = *format;
        return Reply({});
    }
    // "audio all" is tried first; otherwise "all" would be read as the on or off state.
    if (words.Take({"audio", "all"}) || words.Take({"audio"})) {
        std::optional<std::string> state = words.NextLower();
        if (!state)
            return Fail(kMciErrMissingParameter);
        if ((*state != "on" && *state != "off") || !words.Done())
            return Fail(kMciErrUnrecognizedKeyword);
        device.audioOn = *state == "on";
        // Muting is kept apart from the volume, so switching the sound on again needs no stored
        // level.
        device.clip->SetMuted(!device.audioOn);
        return Reply({});
    }
    return Fail(words.Done() ? kMciErrMissingParameter : kMciErrUnrecognizedKeyword);
}

SMciResult CMciInterpreter::SetAudio(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    if (!words.Take({"volume", "to"}))
        return Fail(words.Done() ? kMciErrMissingParameter : kMciErrUnrecognizedKeyword);
    std::optional<std::string> value = words.Next();
    if (!value)
        return Fail(kMciErrMissingParameter);
    std::optional<uint32_t> volume = ParseMciNumber(*value);
    if (!volume)
        return Fail(kMciErrBadInteger);
    if (*volume > 1000)
        return Fail(kMciErrOutOfRange);
    if (!words.Done())
        return Fail(kMciErrUnrecognizedKeyword);
    device.volume = *volume;
    // MCI counts from 0 to 1000 and the clip from 0 to 1: 250 becomes 0.25.
    device.clip->SetVolume(double(*volume) / 1000.0);
    return Reply({});
}

// Moves the window on the page or, with "destination", the picture inside the window. The numbers
// are left, top, width and height: "window at 10 20 320 240" gives a rectangle from 10,20 to
// 330,260.
SMciResult CMciInterpreter::Put(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    const bool window = words.Take({"window", "at"}) || words.Take({"window", "client", "at"});
    if (!window && !words.Take({"destination", "at"}))
        return Fail(words.Done() ? kMciErrMissingParameter : kMciErrUnrecognizedKeyword);
    if (!device.hasWindow)
        return Fail(kMciErrNoWindow);
    int32_t n[4];
    for (int32_t& v : n) {
        std::optional<std::string> word = words.Next();
        if (!word)
            return Fail(kMciErrMissingParameter);
        std::optional<int32_t> number = ParseMciSignedNumber(*word);
        // With these limits the sums below stay within 200000 either way and cannot overflow.
        if (!number || *number < -100000 || *number > 100000)
            return Fail(kMciErrBadInteger);
        v = *number;
    }
    if (!words.Done())
        return Fail(kMciErrUnrecognizedKeyword);
    // A width or height of zero is accepted.
    if (n[2] < 0 || n[3] < 0)
        return Fail(kMciErrOutOfRange);
    // Asked for before and after the change, so that both the place the window leaves and the
    // place it takes are repainted.
    if (device.windowVisible)
        InvalidateWindow(device);
    if (window)
        device.window = {n[0], n[1], n[0] + n[2], n[1] + n[3]};
    else
        device.destination = SRect{n[0], n[1], n[0] + n[2], n[1] + n[3]};
    if (device.windowVisible)
        InvalidateWindow(device);
    return Reply({});
}

SMciResult CMciInterpreter::Window(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    if (!device.hasWindow)
        return Fail(kMciErrNoWindow);
    if (words.Take({"state"})) {
        std::optional<std::string> state = words.NextLower();
        if (!state)
            return Fail(kMciErrMissingParameter);
        if (!words.Done())
            return Fail(kMciErrUnrecognizedKeyword);
        // Minimizing counts as hiding, and maximizing shows the window without changing its size.
        if (*state == "show" || *state == "restore" || *state == "maximized" || *state == "normal")
            device.windowVisible = true;
        else if (*state == "hide" || *state == "minimize" || *state == "minimized")
            device.windowVisible = false;
        else
            return Fail(kMciErrBadConstant);
        // Needed in both directions: after hiding, the page underneath has to be drawn again.
        InvalidateWindow(device);
        return Reply({});
    }
    if (words.Take({"handle"})) {
        std::optional<std::string> handle = words.NextLower();
        if (!handle)
            return Fail(kMciErrMissingParameter);
        if (*handle != "default" && !ParseMciNumber(*handle))
            return Fail(kMciErrBadInteger);
        if (!words.Done())
            return Fail(kMciErrUnrecognizedKeyword);
        // Every window the player has is its page: the pictures stay in the device window.
        return Reply({});
    }
    return Fail(words.Done() ? kMciErrMissingParameter : kMciErrUnrecognizedKeyword);
}

// Answers in the form "put" takes, with width and height instead of the far corner: a window from
// 10,20 to 330,260 gives "10 20 320 240". The source is the clip's own size, whatever the
// window's.
SMciResult CMciInterpreter::Where(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    if (!device.hasWindow)
        return Fail(kMciErrNoWindow);
    SRect rect;
    const SClipInfo& info = device.clip->Info();
    if (words.Take({"destination"}))
        rect = device.destination.value_or(SRect{0, 0, device.window.Width(), device.window.Height()});
    else if (words.Take({"source"}))
        rect = {0, 0, info.width, info.height};
    else if (words.Take({"window"}))
        rect = device.window;
    else
        return Fail(words.Done() ? kMciErrMissingParameter : kMciErrUnrecognizedKeyword);
    if (!words.Done())
        return Fail(kMciErrUnrecognizedKeyword);
    return Reply(std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.Width()) + " "
                 + std::to_string(rect.Height()));
}

SMciResult CMciInterpreter::Info(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    SMciResult result;
    if (words.Take({"product"})) {
        if (device.type == "waveaudio")
            result = Reply("Wave audio (GStreamer)");
        else if (device.type == "sequencer")
            result = Reply("MIDI sequencer (GStreamer, FluidSynth)");
        else if (device.type == "avivideo")
            result = Reply("Video for Windows (GStreamer)");
        else
            result = Reply("Media player (GStreamer)");
    } else if (words.Take({"file"})) {
        // The file as the open command named it, without a driver prefix, and not the resolved
        // host path.
        result = Reply(device.path);
    } else {
        return Fail(words.Done() ? kMciErrMissingParameter : kMciErrUnrecognizedKeyword);
    }
    if (!words.Done())
        return Fail(kMciErrUnrecognizedKeyword);
    return result;
}

SMciResult CMciInterpreter::Capability(SDevice& device, const SMciCommand& command)
{
    CWords words(command);
    const SClipInfo& info = device.clip->Info();
    auto yes = [](bool value) { return Reply(value ? "true" : "false"); };
    SMciResult result;
    if (words.Take({"can", "play"}) || words.Take({"uses", "files"}) || words.Take({"compound", "device"}))
        result = yes(true);
    else if (words.Take({"has", "video"}))
        result = yes(info.hasVideo && HasPictures(device.type));
    else if (words.Take({"has", "audio"}))
        result = yes(info.hasAudio);
    else if (words.Take({"can", "record"}) || words.Take({"can", "save"}) || words.Take({"can", "eject"}))
        result = yes(false);
    else if (words.Take({"can", "stretch"}))
        result = yes(device.hasWindow);
    else if (words.Take({"device", "type"}))
        result = Reply(device.type == "avivideo" || device.type == "mpegvideo" ? "digitalvideo" : device.type);
    else
        return Fail(words.Done() ? kMciErrMissingParameter : kMciErrUnrecognizedKeyword);
    if (!words.Done())
        return Fail(kMciErrUnrecognizedKeyword);
    return result;
}

// Draws the visible windows at their places on the page.
void CMciInterpreter::PaintWindows(CDrawDevice& draw)
{
    for (auto& [key, device] : m_devices) {
        if (!device->hasWindow || !device->windowVisible)
            continue;
        // Filled first, because the destination may cover only part of the window and there may be
        // no frame to draw yet.
        draw.FillRect(device->window, 0);
        if (const QImage* frame = device->clip->Frame())
            draw.StretchBlit(device->DestinationOnPage(), SBitmapView::FromImage(*frame));
    }
}

} // namespace qlx
