/*
 * Builds the two hosts that give page objects their browser and movie windows, and passes the
 * player window's page events on to both. The constructor wires the hosts' callbacks to the
 * window, the files and the message loop and registers their commands. After that, page set-up,
 * prepared masters and visibility changes lead to Show, which offers the object to both hosts,
 * while a page being left is reported to both through Leave. Link addresses and script texts are
 * stored in the window first and then announced by a posted message.
 */
#include "app/PlayerWebObjects.h"

#include "media/flash/SwfHeader.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"

namespace qlx {

CPlayerWebObjects::CPlayerWebObjects(CPlayerWnd& window, const SPlayerServices& services) : m_window(window)
{
    // Copied out so that the callbacks hold the pointers themselves, not the services reference,
    // which this constructor cannot keep alive.
    IMessageLoop* loop = services.loop;
    const CHostFileSystem* files = services.files;
    const CPathMacros* macros = services.macros;
    auto expand = [macros](std::string_view text) {
        return macros ? macros->ExpandPathMacros(text) : std::string(text);
    };
    auto toHost = [files](const std::string& path) -> std::optional<std::string> {
        return files ? files->ToHost(path) : std::nullopt;
    };

    SWebHostServices web;
    web.views = services.webViews;
    web.dialogs = services.dialogs;
    web.codePage = &window.CodePage();
    web.requestLink = [&window, loop](const std::string& address) {
        // There is one slot for the address, so a later request replaces one not yet fetched.
        window.SetPendingLinkAddress(address);
        loop->PostMessage(kMsgWebRequest);
    };
    ILauncher* launcher = services.launcher;
    web.openWithDesktop = [launcher](const std::string& address) {
        if (launcher)
            launcher->LaunchTarget(address, "", 3);
    };
    web.expandPathMacros = expand;
    web.toHostPath = toHost;
    m_web = std::make_unique<CWebHosts>(window.Runner(), std::move(web));
    m_web->RegisterCommands(window.Runner());

    SFlashHostServices flash;
    flash.views = services.webViews;
    flash.installation = services.flash;
    flash.codePage = &window.CodePage();
    // Asked at call time, because each successful project load replaces the settings and this
    // object is built before the first load.
    flash.silentInstallation = [&window] { return window.Settings().silentInstallation; };
    flash.expandPathMacros = expand;
    flash.toHostPath = toHost;
    flash.readFile = [files](const std::string& path) -> std::optional<std::vector<uint8_t>> {
        return files ? files->ReadFile(path, kMaxSwfFileLength) : std::nullopt;
    };
    flash.queueScriptCode = [&window, loop](std::string text) {
        window.QueueScriptCode(std::move(text));
        loop->PostMessage(kMsgScriptCodeQueue);
    };
    m_flash = std::make_unique<CFlashHosts>(std::move(flash));
    m_flash->RegisterCommands(window.Runner());
}

void CPlayerWebObjects::Show(CPageObject& object)
{
    m_web->Show(object);
    m_flash->Show(object);
}

void CPlayerWebObjects::OnObjectSetUp(CPage&, CPageObject& object)
{
    Show(object);
}

void CPlayerWebObjects::OnMasterObjectPrepared(CPage&, CPageObject& object)
{
    Show(object);
}

void CPlayerWebObjects::OnObjectsLeave(CPage& page)
{
    m_web->Leave(page);
    m_flash->Leave(page);
}

bool CPlayerWebObjects::OnShownPage(const CPageObject& object)
{
    CPageManager* pages = m_window.PageManager();
    if (!pages)
        return false;
    for (CPage* page : {pages->CurrentPage(), pages->masterPage.get(), pages->masterLayer.get()}) {
        if (!page)
            continue;
        for (const auto& candidate : page->objects)
            if (candidate.get() == &object)
                return true;
    }
    return false;
}

// An object that already has a host goes to Show wherever its page is, so hiding it reaches its
// host too.
void CPlayerWebObjects::OnShowChildWindows(CPageObject& object, bool)
{
    // The hidden flag is already the new one. An object shown on a page that is not on view gets
    // its window when its page is.
    if (CWebHost::Of(object) || CFlashHost::Of(object) || OnShownPage(object))
        Show(object);
}

} // namespace qlx
