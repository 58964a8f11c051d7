#pragma once
// Browser views over the page: the host window of a WebBrowser object with its browser control,
// and the view a Flash object plays its movie in (Ruffle running in a browser view). Both are made
// through IWebViewFactory. The back end (platform/web) runs Qt WebEngine, as children of the
// player's window or, in headless runs, as windows of their own on the offscreen platform whose
// pictures the screenshots show.
//
// Texts cross this interface as UTF-8 (the hosts convert from and to the project's code
// page); movie paths and the Ruffle folder are host paths.

#include "platform/ChildWindows.h"
#include "platform/Geometry.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qlx {

// What a browser control reports. Each may be empty.
struct SBrowserEvents {
    // A navigation of the page or of one of its frames is about to start, with the address as the
    // control writes it (escaped, in its own letter case). True cancels it.
    std::function<bool(const std::string& address)> beforeNavigate;
    std::function<void(const std::string& text)> statusTextChanged;
    std::function<void(int32_t progress, int32_t maximum)> progressChanged;
    std::function<void()> downloadBegin;
    std::function<void()> downloadComplete;
    // Command 1 is forward, 2 back.
    std::function<void(int command, bool enabled)> commandStateChanged;
    std::function<void()> navigationComplete;
};

// The host window of a WebBrowser object: a child window at the object's rectangle that paints a
// picture of its own (the status line; the whole host while it has no control) and holds the
// browser control, which may reach outside it and is clipped by it.
class IWebHostWindow : public IChildWindow {
public:
    EChildWindowKind Kind() const override { return EChildWindowKind::WebView; }

    // Painted at the host's top-left corner, under the control.
    virtual void SetHostPicture(const QImage& picture) = 0;
    // Makes the browser control at a rectangle relative to the host. False when the browser engine
    // cannot run: the host then stays without control.
    virtual bool CreateControl(const SRect& controlRect) = 0;
    virtual bool HasControl() const = 0;
    virtual void SetControlRect(const SRect& controlRect) = 0;
    virtual void DestroyControl() = 0;
    virtual void SetEvents(SBrowserEvents events) = 0;
    // No context menu and no keyboard accelerators of the browser.
    virtual void SetRestrictedUi(bool restricted) = 0;
    // The page's own scroll bars are hidden. (The browser draws them inside its view, so pushing
    // the view's edge out of the host is not enough.)
    virtual void SetScrollBarsHidden(bool hidden) = 0;

    virtual void Navigate(const std::string& address) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;
    // Prints the page into a PDF file (host path), or else on the named printer.
    virtual void Print(const std::string& pdfFile, const std::string& printerName) = 0;
};

// What a Flash view is told when it loads a movie; the control's properties at that moment.
struct SFlashMovie {
    std::string path;              // host path of the movie file
    bool playing = true;           // Playing once loaded
    bool loop = true;
    bool menu = true;              // the full context menu
    std::string quality = "HIGH";  // "LOW", "MEDIUM" or "HIGH"
    int32_t backgroundRgb = -1;    // 0xRRGGBB, or -1 for the movie's own
    int playerVersion = 0;         // the Flash version the view emulates
};

// A Flash movie view. The calls mirror what the player asks of a Flash control; those the engine
// behind it cannot carry out answer "not offered" (nothing, false) through the defaults, so a
// command can use them the day the engine offers them.
class IFlashView : public IChildWindow {
public:
    EChildWindowKind Kind() const override { return EChildWindowKind::FlashView; }

    virtual void LoadMovie(const SFlashMovie& movie) = 0;
    virtual void SetPlaying(bool playing) = 0;
    // As last set or reported by the movie.
    virtual bool IsPlaying() const = 0;
    // Right-button presses on the view are discarded (no context menu at all).
    virtual void SetRightButtonSwallowed(bool swallowed) = 0;
    // The movie called fscommand(command, arguments).
    virtual void SetFsCommandListener(std::function<void(const std::string& command, const std::string& arguments)> listener) = 0;

    virtual std::optional<int32_t> CurrentFrame() const { return std::nullopt; }
    virtual bool SetCurrentFrame(int32_t) { return false; }
    virtual bool Back() { return false; }
    virtual bool Forward() { return false; }
    virtual std::optional<std::string> GetVariable(const std::string&) { return std::nullopt; }
    virtual bool SetVariable(const std::string&, const std::string&) { return false; }
};

class IWebViewFactory {
public:
    virtual ~IWebViewFactory() = default;
    // A host window over pageRect, hidden until shown; null only when no window can be made.
    virtual std::shared_ptr<IWebHostWindow> CreateWebHost(const SRect& pageRect) = 0;
    // A Flash view over pageRect, hidden until shown, playing with the Ruffle copy in
    // ruffleFolder; null when the browser engine cannot run.
    virtual std::shared_ptr<IFlashView> CreateFlashView(const SRect& pageRect, const std::string& ruffleFolder) = 0;
};

} // namespace qlx
