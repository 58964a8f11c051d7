#pragma once
// The host window of a WebBrowser object on Qt WebEngine: a page widget with the host's picture and
// a QWebEngineView inside it as the browser control. Navigations, link hovering (the status text),
// load progress and the history's back and forward states are reported as the control's events.

#include "platform/WebViews.h"
#include "platform/web/PacedView.h"

#include <QPointer>


#include <QWebEngineView>

namespace qlx {

class CPageWidget;
class CQtWindow;
class CViewInputFilter;

class CBrowserHost : public CPageWidgetWindow<IWebHostWindow> {
public:
    // window: the player's window, or null in headless runs. canStart: whether the engine can run
    // (otherwise no control is ever made).
    CBrowserHost(CQtWindow* window, QWebEngineProfile* profile, bool canStart, const SRect& pageRect);
    ~CBrowserHost() override;
    CBrowserHost(const CBrowserHost&) = delete;
    CBrowserHost& operator=(const CBrowserHost&) = delete;

    // IWebHostWindow
    void SetHostPicture(const QImage& picture) override;
    bool CreateControl(const SRect& controlRect) override;
    bool HasControl() const override { return !m_view.isNull(); }
    void SetControlRect(const SRect& controlRect) override;
    void DestroyControl() override;
    void SetEvents(SBrowserEvents events) override { m_events = std::move(events); }
    void SetRestrictedUi(bool restricted) override;
    void SetScrollBarsHidden(bool hidden) override;
    void Navigate(const std::string& address) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void Stop() override;
    void Print(const std::string& pdfFile, const std::string& printerName) override;

    // IPacedView
    std::optional<qint64> LoadingFor() const override { return m_load.LoadingFor(); }

    QWebEngineView* View() const { return m_view.data(); }
    // The address of a navigation as the host is told it.
    static QString LinkAddress(const QUrl& url);

private:
    class CPage;
    void PlaceControl();
    void ReportHistory();

    QWebEngineProfile* m_profile;
    bool m_canStart;
    QPointer<QWebEngineView> m_view;
    CViewInputFilter* m_input = nullptr;
    SRect m_controlRect;
    SBrowserEvents m_events;
    CLoadState m_load;
};

} // namespace qlx
