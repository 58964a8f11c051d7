#pragma once
// A Flash view: a browser view holding the player's Ruffle page, which runs the Ruffle copy in use
// on the movie. The player serves the page, Ruffle and the movie through its own scheme; the page
// reports the movie's FSCommand calls and state over a web channel, and the view drives the page by
// calling its script.
//
// Ruffle mappings: Playing is Ruffle's play and pause; the menu, quality, background colour and
// the emulated Flash version are Ruffle's configuration when a movie loads (Ruffle takes them only
// then). Ruffle's timelines always loop (there is no setting for it), and it offers no current
// frame, no frame steps and no movie variables, so those calls are left to the defaults ("not
// offered").

#include "platform/WebViews.h"
#include "platform/web/PacedView.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class QWebChannel;
class QWebEngineProfile;
#include <QWebEngineView>

namespace qlx {

class CFlashBridge;
class CPageWidget;
class CPlayerSchemeHandler;
class CQtWindow;
class CViewInputFilter;

class CRuffleView : public CPageWidgetWindow<IFlashView> {
public:
    CRuffleView(CQtWindow* window, QWebEngineProfile* profile, CPlayerSchemeHandler& scheme, const SRect& pageRect);
    ~CRuffleView() override;
    CRuffleView(const CRuffleView&) = delete;
    CRuffleView& operator=(const CRuffleView&) = delete;

    // IFlashView
    void LoadMovie(const SFlashMovie& movie) override;
    void SetPlaying(bool playing) override;
    bool IsPlaying() const override { return m_playing; }
    void SetRightButtonSwallowed(bool swallowed) override;
    void SetFsCommandListener(std::function<void(const std::string&, const std::string&)> listener) override
    {
        m_fsCommand = std::move(listener);
    }

    // IPacedView: busy from the request of a movie until the page reports it loaded.
    std::optional<qint64> LoadingFor() const override { return m_load.LoadingFor(); }

    QWebEngineView* View() const { return m_view.data(); }
    // The page's script call for a movie (for tests).
    static QString LoadScript(const SFlashMovie& movie, const QString& movieUrl);

private:
    void RunScript(const QString& script);
    void Place();

    CPlayerSchemeHandler& m_scheme;
    QPointer<QWebEngineView> m_view;
    CFlashBridge* m_bridge = nullptr;
    CViewInputFilter* m_input = nullptr;
    int m_movieFolder = 0;
    bool m_pageReady = false;
    QStringList m_pendingScripts;   // calls made before the page had loaded
    bool m_playing = false;
    CLoadState m_load;
    std::function<void(const std::string&, const std::string&)> m_fsCommand;
};

} // namespace qlx
