#pragma once
// Browser and Flash views for tests of the hosts without a browser engine: they keep what they are
// told, and the test plays the control's part (its events, its movie's FSCommand calls).

#include "platform/WebViews.h"

#include <memory>
#include <string>
#include <vector>

namespace qlx::test {

// State setters overwrite a field, so only the last value shows. Commands are appended to calls
// instead, which lets a test check their order and number.
class CFakeWebHost : public IWebHostWindow {
public:
    explicit CFakeWebHost(const SRect& r, bool canMakeControl) : m_canMakeControl(canMakeControl) { rect = r; }

    SRect rect;
    bool visible = false;
    std::optional<CRegion> region;
    QImage picture;
    bool control = false;
    SRect controlRect;
    SBrowserEvents events;
    bool restricted = false;
    bool scrollBarsHidden = false;
    std::vector<std::string> calls;   // "navigate ADDRESS", "back", "print FILE|PRINTER" ...

    void SetRect(const SRect& r) override { rect = r; }
    SRect Rect() const override { return rect; }
    // Same size as the window with the origin at 0, 0, as if it had no border.
    SRect ClientRect() const override { return {0, 0, rect.Width(), rect.Height()}; }
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    void SetWindowRegion(std::optional<CRegion> r) override { region = std::move(r); }
    std::optional<CRegion> WindowRegion() const override { return region; }
    void SetHostPicture(const QImage& p) override { picture = p; }
    bool CreateControl(const SRect& r) override
    {
        // Kept even when creation fails, so a test can still see which rectangle was asked for.
        controlRect = r;
        control = m_canMakeControl;
        return control;
    }
    bool HasControl() const override { return control; }
    void SetControlRect(const SRect& r) override { controlRect = r; }
    // Records the call even if no control exists, and leaves controlRect and events as they were.
    void DestroyControl() override
    {
        control = false;
        calls.push_back("destroy");
    }
    void SetEvents(SBrowserEvents e) override { events = std::move(e); }
    void SetRestrictedUi(bool r) override { restricted = r; }
    void SetScrollBarsHidden(bool h) override { scrollBarsHidden = h; }
    void Navigate(const std::string& address) override { calls.push_back("navigate " + address); }
    void GoBack() override { calls.push_back("back"); }
    void GoForward() override { calls.push_back("forward"); }
    void Refresh() override { calls.push_back("refresh"); }
    void Stop() override { calls.push_back("stop"); }
    void Print(const std::string& file, const std::string& printer) override
    {
        // The bar is written even when a part is empty: file "a.htm" with no printer gives "print
        // a.htm|".
        calls.push_back("print " + file + "|" + printer);
    }

private:
    // Copied from the factory at creation, so changing engineRuns later does not affect this host.
    bool m_canMakeControl;
};

class CFakeFlashView : public IFlashView {
public:
    explicit CFakeFlashView(const SRect& r) : rect(r) {}

    SRect rect;
    bool visible = false;
    std::optional<CRegion> region;
    // Every movie loaded, in order, so a repeated load shows as a second entry.
    std::vector<SFlashMovie> loads;
    bool playing = false;
    bool rightButtonSwallowed = false;
    // Empty until SetFsCommandListener is called; calling it before that throws
    // std::bad_function_call.
    std::function<void(const std::string&, const std::string&)> fsCommand;

    void SetRect(const SRect& r) override { rect = r; }
    SRect Rect() const override { return rect; }
    SRect ClientRect() const override { return {0, 0, rect.Width(), rect.Height()}; }
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    void SetWindowRegion(std::optional<CRegion> r) override { region = std::move(r); }
    std::optional<CRegion> WindowRegion() const override { return region; }
    void LoadMovie(const SFlashMovie& movie) override
    {
        loads.push_back(movie);
        // The movie's own flag replaces whatever SetPlaying set before the load.
        playing = movie.playing;
    }
    void SetPlaying(bool p) override { playing = p; }
    bool IsPlaying() const override { return playing; }
    void SetRightButtonSwallowed(bool s) override { rightButtonSwallowed = s; }
    void SetFsCommandListener(std::function<void(const std::string&, const std::string&)> l) override
    {
        fsCommand = std::move(l);
    }
};

class CFakeWebViewFactory : public IWebViewFactory {
public:
    bool engineRuns = true;
    std::vector<std::weak_ptr<CFakeWebHost>> hosts;
    std::vector<std::weak_ptr<CFakeFlashView>> flashViews;
    // Filled together with flashViews, so equal indexes belong to the same view.
    std::vector<std::string> ruffleFolders;

    std::shared_ptr<IWebHostWindow> CreateWebHost(const SRect& rect) override
    {
        // A host is returned even without an engine; the failure appears later, when CreateControl
        // returns false.
        auto host = std::make_shared<CFakeWebHost>(rect, engineRuns);
        hosts.push_back(host);
        return host;
    }
    std::shared_ptr<IFlashView> CreateFlashView(const SRect& rect, const std::string& ruffleFolder) override
    {
        // Without an engine a Flash view fails at once, and neither the view nor its folder is
        // recorded.
        if (!engineRuns)
            return nullptr;
        auto view = std::make_shared<CFakeFlashView>(rect);
        flashViews.push_back(view);
        ruffleFolders.push_back(ruffleFolder);
        return view;
    }
    // Null if no host was made or if the newest one is already destroyed; it does not fall back to
    // an older host that is still alive.
    std::shared_ptr<CFakeWebHost> LastHost() const { return hosts.empty() ? nullptr : hosts.back().lock(); }
    std::shared_ptr<CFakeFlashView> LastFlashView() const
    {
        return flashViews.empty() ? nullptr : flashViews.back().lock();
    }
};

} // namespace qlx::test
