/*
 * Creates, shows and drops the browser hosts of page objects, and routes the Browser script
 * command to the host of its object. No list of hosts is kept: each is found again through its
 * object's child window.
 */
#include "media/web/WebHosts.h"

#include "model/Page.h"
#include "script/ScriptRunner.h"

namespace qlx {

CWebHosts::CWebHosts(CScriptRunner& runner, SWebHostServices services)
    : m_runner(runner), m_services(std::move(services))
{
    // Replaces any callback the caller supplied. Hosts receive copies that capture this object, so
    // it must outlive them.
    m_services.publishAddress = [this](const std::string& address) {
        m_runner.SystemVariables().PublishText("CBK_URLpath", address);
    };
}

void CWebHosts::RegisterCommands(CScriptRunner& runner)
{
    runner.SetHandler(kCmdBrowser, [](SCommandContext& c) {
        CWebHost* host = c.object ? CWebHost::Of(*c.object) : nullptr;
        if (!host || c.Second().empty())
            return ECommandResult::Continue;
        const std::string text = c.runner.SubstituteArgument(c.Second());
        if (!text.empty())
            host->Command(text);
        return ECommandResult::Continue;
    });
}

void CWebHosts::Show(CPageObject& object)
{
    if (object.kind != kKindWebBrowser)
        return;
    // An existing host only changes visibility; its text is not opened again, so the current page
    // stays.
    if (CWebHost* host = CWebHost::Of(object)) {
        host->SetVisible(!object.hidden);
        return;
    }
    if (object.hidden)
        return;
    auto host = std::make_shared<CWebHost>(object, m_services);
    // Attached before the text is opened, so CWebHost::Of already finds the host during that
    // navigation.
    object.childWindow = host;
    if (!object.text.empty())
        host->Open(m_services.expandPathMacros ? m_services.expandPathMacros(object.text) : object.text);
    host->SetVisible(true);
}

void CWebHosts::Leave(CPage& page)
{
    for (auto& object : page.objects)
        if (CWebHost::Of(*object))
            object->childWindow.reset();
}

} // namespace qlx
