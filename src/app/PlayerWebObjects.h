#pragma once
// The WebBrowser and Flash objects as the player window sees them: their hosts follow the page's
// life (page set-up, masters prepared, leaving), showing and hiding, and their commands (Browser
// and the Flash commands) are registered with the dispatcher. Link requests of web pages and the
// script texts of movies come back to the window as messages 2245 and 2246.

#include "app/PlayerWnd.h"
#include "media/flash/FlashHosts.h"
#include "media/web/WebHosts.h"

#include <memory>

namespace qlx {

class CPlayerWebObjects : public IPlayerExtension {
public:
    CPlayerWebObjects(CPlayerWnd& window, const SPlayerServices& services);

    void OnObjectSetUp(CPage& page, CPageObject& object) override;
    void OnMasterObjectPrepared(CPage& page, CPageObject& object) override;
    void OnObjectsLeave(CPage& page) override;
    void OnShowChildWindows(CPageObject& object, bool visible) override;

private:
    void Show(CPageObject& object);
    // Whether the object is on the page shown now or on a master.
    bool OnShownPage(const CPageObject& object);

    CPlayerWnd& m_window;
    std::unique_ptr<CWebHosts> m_web;
    std::unique_ptr<CFlashHosts> m_flash;
};

} // namespace qlx
