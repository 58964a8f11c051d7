#pragma once
// The browser views of the player on Qt WebEngine: the host windows of WebBrowser objects and the
// Flash views. Browser views share one private profile that holds nothing on disk and knows the
// link schemes; Flash views share another that serves the player's scheme (Ruffle, the Ruffle page
// and the movies). Profiles are made when the first view is.
//
// In headless runs the views are windows of their own on the offscreen platform. The factory is
// then the clock pacer of the headless loop: while a view is on view the virtual clock moves no
// faster than real time, and not at all while a view is still loading its page or movie (up to a
// bound), so that pages load and movies run inside the waits of the events file; it hands the
// views the mouse where they are; and it lays the views' pictures over the page for screenshots.

#include "platform/WebViews.h"
#include "platform/headless/HeadlessMessageLoop.h"

#include <QImage>

#include <memory>
#include <vector>

class QWebEngineProfile;

namespace qlx {

class CLinkSchemeHandler;
class CPlayerSchemeHandler;
class CQtWindow;
class IPacedView;

class CWebViewFactory : public IWebViewFactory, public IClockPacer, public IInputRouter {
public:
    // window: the player's window, or null for a headless run.
    explicit CWebViewFactory(CQtWindow* window);
    ~CWebViewFactory() override;
    CWebViewFactory(const CWebViewFactory&) = delete;
    CWebViewFactory& operator=(const CWebViewFactory&) = delete;

    std::shared_ptr<IWebHostWindow> CreateWebHost(const SRect& pageRect) override;
    std::shared_ptr<IFlashView> CreateFlashView(const SRect& pageRect, const std::string& ruffleFolder) override;

    // IClockPacer
    uint64_t Pace(uint64_t from, uint64_t to, const std::function<bool()>& interrupted) override;
    // IInputRouter: in headless runs the mouse over a shown view's visible part goes to the view
    // (from a press to its release, wherever the pointer is meanwhile).
    bool Route(const SInputEvent& event) override;

    // How long (real time) a headless run waits at most for a view that is still loading.
    static constexpr int64_t kDefaultLoadWaitMs = 20000;
    void SetLoadWait(int64_t ms) { m_loadWaitMs = ms; }

    // Draws the shown views over a picture of the page, clipped by what the page leaves visible.
    void PaintViews(QImage& page);
    // Whether a view is on view now.
    bool AnyShown();

private:
    template <typename T> std::vector<std::shared_ptr<T>> Live();
    void MakeBrowserProfile();
    void MakeFlashProfile();

    CQtWindow* m_window;
    bool m_canStart;
    std::unique_ptr<QWebEngineProfile> m_browserProfile;
    std::unique_ptr<QWebEngineProfile> m_flashProfile;
    std::unique_ptr<CLinkSchemeHandler> m_linkScheme;
    std::unique_ptr<CPlayerSchemeHandler> m_playerScheme;
    std::vector<std::weak_ptr<IPacedView>> m_views;
    std::weak_ptr<IPacedView> m_capture;   // the view a pressed button went to
    int64_t m_loadWaitMs = kDefaultLoadWaitMs;
};

} // namespace qlx
