#pragma once
// The external program windows of the player window: one host per shown ExternalWindow object,
// made when the object first shows (page set-up, Show, once for the master page and layer after a
// load) and gone when the page is left or, with close on hide, when the object hides. Also the
// SendCommand command, the press on a placeholder where there is no host window, and the late
// searches for windows that came after the waits.

#include "app/ExternalWindowHost.h"
#include "app/PlayerWnd.h"

#include <memory>
#include <string>
#include <vector>

namespace qlx {

class CPlayerExternalWindows : public IPlayerExtension {
public:
    struct SServices {
        CScriptRunner* runner = nullptr;
        IMessageLoop* loop = nullptr;
        IChildWindowFactory* childWindows = nullptr;   // null: no host windows
        const ILauncher* launcher = nullptr;
        const CPlayerSettings* settings = nullptr;     // system.browser
        std::function<void(std::string_view line)> log;
        std::function<std::string(std::string_view)> expandPathMacros;
        CCodePage codePage;
        // The host path of the SendCommand helper for Wine programs; empty: none.
        std::string wineCommandHelper;
    };

    explicit CPlayerExternalWindows(SServices services);
    ~CPlayerExternalWindows() override;

    // The host an object shows; null when it has none.
    static CExternalWindowHost* HostOf(const CPageObject& object);
    // The browser's command line: system.browser, else $BROWSER, else x-www-browser; empty when
    // there is none.
    static std::string BrowserCommand(const CPlayerSettings* settings);
    // The SendCommand helper beside the player or where it is installed; empty when there is none.
    static std::string FindWineCommandHelper();

    // IPlayerExtension
    bool OnTimer(uint32_t timerId) override;
    void OnObjectSetUp(CPage& page, CPageObject& object) override;
    void OnMasterObjectPrepared(CPage& page, CPageObject& object) override;
    void OnObjectsLeave(CPage& page) override;
    void OnShowChildWindows(CPageObject& object, bool visible) override;
    bool OnPagePress(SPoint point) override;

private:
    void Show(CPageObject& object);
    void Hide(CPageObject& object);
    ECommandResult SendCommand(SCommandContext& c);
    void WatchLateSearches();

    SServices m_services;
    std::string m_browserCommand;
    // Every host made; an object owns its host, so hosts of pages already freed are gone here.
    std::vector<std::weak_ptr<CExternalWindowHost>> m_hosts;
};

} // namespace qlx
