/*
 * Runs other programs in or beside the page for external window objects. Page set-up, master
 * preparation and showing all lead to Show, which builds a host when the object has none; Hide,
 * leaving the page and the destructor take hosts down. The object's childWindow owns the host,
 * while m_hosts keeps weak references, so that presses, the timer and the destructor can reach
 * hosts without keeping them alive. One timer, kept on only while some host still searches for its
 * window, drives the repeated searches.
 */
#include "app/PlayerExternalWindows.h"

#include "platform/files/PlayerSettings.h"
#include "platform/Truncate.h"
#include "script/ScriptRunner.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdlib>

namespace qlx {

namespace {

constexpr uint32_t kLateSearchPeriodMs = 250;
constexpr const char* kWineCommandHelperName = "qlxsendcommand.exe";

} // namespace

// The browser command is worked out once, here, so later changes to the setting or the environment
// do not reach hosts made afterwards. It reads m_services and not the parameter, which has already
// been moved from.
CPlayerExternalWindows::CPlayerExternalWindows(SServices services)
    : m_services(std::move(services)), m_browserCommand(BrowserCommand(m_services.settings))
{
    if (m_services.runner)
        m_services.runner->SetHandler(kCmdSendCommand, [this](SCommandContext& c) { return SendCommand(c); });
}

CPlayerExternalWindows::~CPlayerExternalWindows()
{
    // Hosts that outlive the window (in pages not freed yet) end their programs now.
    for (const auto& made : m_hosts)
        if (const std::shared_ptr<CExternalWindowHost> host = made.lock())
            host->Close();
    if (m_services.loop)
        m_services.loop->KillTimer(kTimerExternalWindows);
}

CExternalWindowHost* CPlayerExternalWindows::HostOf(const CPageObject& object)
{
    if (object.kind != kKindExternalWindow || !object.childWindow)
        return nullptr;
    // childWindow can hold a window of another type; the cast then gives null, which the callers
    // treat as having no host.
    return dynamic_cast<CExternalWindowHost*>(object.childWindow.get());
}

std::string CPlayerExternalWindows::BrowserCommand(const CPlayerSettings* settings)
{
    // A configured command is taken as it stands, without the check on the path that the later
    // sources go through.
    if (settings)
        if (std::optional<std::string> configured = settings->Text("system", "browser"))
            return *configured;
    if (const char* browser = std::getenv("BROWSER"); browser && *browser) {
        // A list of browsers to try, the first that is there taken; "%s" stands for the address.
        std::string_view list = browser;
        // With "nosuch:firefox %s" the first entry is dropped when no such program is found, and
        // the second is returned as "firefox %1". An empty entry gives no words and is skipped.
        // Only the first "%s" of an entry is replaced.
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            std::string entry(list.substr(0, colon));
            if (const std::size_t mark = entry.find("%s"); mark != std::string::npos)
                entry.replace(mark, 2, "%1");
            const std::vector<std::string> words = SplitCommandArguments(entry);
            if (!words.empty() && FindProgramOnPath(words.front()))
                return entry;
            // After the last entry colon is npos, and npos + 1 wraps to 0: without this break
            // nothing would be removed and the loop would not end.
            if (colon == std::string_view::npos)
                break;
            list.remove_prefix(colon + 1);
        }
    }
    // Debian's name for the desktop's browser.
    if (FindProgramOnPath("x-www-browser"))
        return "x-www-browser";
    return {};
}

std::string CPlayerExternalWindows::FindWineCommandHelper()
{
    const QString besidePlayer = QCoreApplication::applicationDirPath() + "/" + kWineCommandHelperName;
    if (QFileInfo(besidePlayer).isFile())
        return besidePlayer.toStdString();
#ifdef QLX_WINE_COMMAND_HELPER
    if (QFileInfo(QStringLiteral(QLX_WINE_COMMAND_HELPER)).isFile())
        return QLX_WINE_COMMAND_HELPER;
#endif
    return {};
}

void CPlayerExternalWindows::Show(CPageObject& object)
{
    // An object that already has a host keeps it: only its visibility is brought in line with the
    // hidden flag, and no second program is started.
    if (CExternalWindowHost* host = HostOf(object)) {
        host->SetVisible(!object.hidden);
        return;
    }
    if (object.hidden || object.text.empty())
        return;
    SExternalWindowSettings settings = SExternalWindowSettings::FromObject(object, m_services.expandPathMacros);
    std::shared_ptr<IProgramWindowHost> window =
        m_services.childWindows ? m_services.childWindows->CreateProgramWindowHost(settings.rect) : nullptr;
    CExternalWindowHost::SServices services;
    services.launcher = m_services.launcher;
    services.loop = m_services.loop;
    services.log = m_services.log;
    services.codePage = m_services.codePage;
    services.browserCommand = BrowserCommandOf(m_browserCommand);
    IMessageLoop* loop = m_services.loop;
    services.invalidate = [loop](const SRect& rect) { loop->Invalidate(rect); };
    services.wineCommandHelper = m_services.wineCommandHelper;
    // Noted before the call below moves window away. For the same reason the window is created
    // from settings.rect before settings is moved.
    const bool hasWindow = window != nullptr;
    auto host = std::make_shared<CExternalWindowHost>(std::move(services), std::move(settings), std::move(window), false);
    object.childWindow = host;
    // Each new host is the occasion to drop references to hosts already destroyed, which keeps the
    // list from growing as pages come and go.
    std::erase_if(m_hosts, [](const auto& made) { return made.expired(); });
    m_hosts.push_back(host);
    if (!hasWindow) {
        // The placeholder is the host: a press on it starts the program.
        host->SetVisible(true);
        return;
    }
    host->Launch();
    WatchLateSearches();
}

void CPlayerExternalWindows::Hide(CPageObject& object)
{
    CExternalWindowHost* host = HostOf(object);
    if (!host)
        return;
    // Without closeOnHide the program keeps running unseen and the next Show reveals the same
    // host. With it the host is closed and released, so the next Show starts afresh; host must not
    // be used after the reset.
    host->SetVisible(false);
    if (host->Settings().closeOnHide) {
        host->Close();
        object.childWindow.reset();
    }
}

void CPlayerExternalWindows::OnObjectSetUp(CPage&, CPageObject& object)
{
    if (object.kind == kKindExternalWindow)
        Show(object);
}

void CPlayerExternalWindows::OnMasterObjectPrepared(CPage&, CPageObject& object)
{
    if (object.kind == kKindExternalWindow)
        Show(object);
}

void CPlayerExternalWindows::OnObjectsLeave(CPage& page)
{
    // The host goes with the page: its program's window is destroyed and the program ended.
    for (auto& object : page.objects)
        if (CExternalWindowHost* host = HostOf(*object)) {
            host->SetVisible(false);
            object->childWindow.reset();
        }
}

void CPlayerExternalWindows::OnShowChildWindows(CPageObject& object, bool visible)
{
    if (object.kind != kKindExternalWindow)
        return;
    if (visible)
        Show(object);
    else
        Hide(object);
}

bool CPlayerExternalWindows::OnPagePress(SPoint point)
{
    // A host window takes its presses itself; a placeholder without one is pressed on the page.
    for (const auto& made : m_hosts) {
        const std::shared_ptr<CExternalWindowHost> host = made.lock();
        if (host && !host->HasHostWindow() && host->Covers(point)) {
            host->LaunchOwnWindow();
            return true;
        }
    }
    return false;
}

void CPlayerExternalWindows::WatchLateSearches()
{
    // One searching host is enough to keep the shared timer going, so the scan stops at the first.
    // When none is left the timer is killed.
    for (const auto& made : m_hosts)
        if (const std::shared_ptr<CExternalWindowHost> host = made.lock(); host && host->SearchingLate()) {
            m_services.loop->SetTimer(kTimerExternalWindows, kLateSearchPeriodMs);
            return;
        }
    m_services.loop->KillTimer(kTimerExternalWindows);
}

bool CPlayerExternalWindows::OnTimer(uint32_t timerId)
{
    if (timerId != kTimerExternalWindows)
        return false;
    for (const auto& made : m_hosts)
        if (const std::shared_ptr<CExternalWindowHost> host = made.lock())
            host->SearchLate();
    // The searches just made may have been the last ones needed, so the timer is decided anew
    // after them.
    WatchLateSearches();
    return true;
}

// The script goes on in every case: a missing object, an empty second argument, an object without
// a host or an argument that yields no numbers just sends nothing.
ECommandResult CPlayerExternalWindows::SendCommand(SCommandContext& c)
{
    if (!c.object || c.Second().empty())
        return ECommandResult::Continue;
    CExternalWindowHost* host = HostOf(*c.object);
    if (!host)
        return ECommandResult::Continue;
    CEvaluator& evaluator = c.runner.Evaluator();
    const std::optional<SSendCommandNumbers> numbers = SendCommandNumbers(
        c.runner.SubstituteArgument(c.Second()),
        [&evaluator](std::string_view part) { return TruncateSaturating(evaluator.Evaluate(part)); });
    if (numbers)
        host->SendCommand(*numbers);
    return ECommandResult::Continue;
}

} // namespace qlx
