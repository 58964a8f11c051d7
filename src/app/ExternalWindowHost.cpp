#include "app/ExternalWindowHost.h"

#include "platform/MessageLoop.h"

#include <algorithm>
#include <cmath>

#include <signal.h>

namespace qlx {

namespace {

// Wine's own server may have been started by the program; it serves every Windows program of the
// user and ends by itself once none is left, so it is never ended here.
bool IsWineServer(pid_t pid)
{
    for (const pid_t server : ProcessesWithImage("wineserver"))
        if (server == pid)
            return true;
    return false;
}

// Ends a started program and every process below it; one that leads its own process group takes
// the rest of the group along.
void EndProgramTree(CChildProcess& process, bool wholeGroup)
{
    if (process.Pid() <= 0 || process.WaitForExit(0))
        return;
    // The processes below are found first: once the program is gone they belong to init.
    for (const pid_t pid : DescendantProcesses(process.Pid()))
        if (!IsWineServer(pid))
            ::kill(pid, SIGKILL);
    process.End(wholeGroup);
}

} // namespace

CExternalWindowHost::CExternalWindowHost(SServices services, SExternalWindowSettings settings,
                                         std::shared_ptr<IProgramWindowHost> window, bool hidden)
    : m_services(std::move(services)), m_settings(std::move(settings)), m_window(std::move(window)), m_hidden(hidden)
{
    if (!m_window)
        return;
    m_window->SetRect(m_settings.rect);
    m_window->SetVisible(false);
    // The host is kept alive by its object; the listeners only run while it is.
    m_window->SetPressListener([this] { Launch(); });
    m_window->SetGoneListener([this] { OnWindowGone(); });
}

CExternalWindowHost::~CExternalWindowHost()
{
    if (m_window) {
        m_window->SetPressListener({});
        m_window->SetGoneListener({});
        if (m_window->Embedded())
            m_window->DestroyEmbedded();
    }
    EndProcesses();
}

// ---------------------------------------------------------------------------------------------
// Launch

void CExternalWindowHost::Launch()
{
    if (!m_window || m_settings.program.empty() || m_hidden)
        return;
    // Pumping messages below may let the object go; the host stays until the launch is done.
    const std::shared_ptr<CExternalWindowHost> keep = shared_from_this();
    const int launch = ++m_launches;
    m_closed = false;
    m_lateSearchUntil.reset();
    m_programWindow.reset();
    if (StartProgram() && WaitForProgram()) {
        const std::optional<SProgramWindow> found = FindProgramWindow();
        const bool taken = found && TakeWindow(*found);
        if (!taken && m_process && !m_process->WaitForExit(0))
            m_lateSearchUntil = m_services.loop->TickCount() + kLateSearchMs;
    }
    if (m_closed || launch != m_launches)
        return;
    // The host shows what it has: the program's window, or the page with "Open" where a press
    // tries again.
    m_window->SetVisible(!m_hidden);
    m_visible = !m_hidden;
    if (m_services.invalidate)
        m_services.invalidate(m_settings.rect);
}

void CExternalWindowHost::LaunchOwnWindow()
{
    if (m_settings.program.empty())
        return;
    StartProgram();
}

bool CExternalWindowHost::StartProgram()
{
    // A program of an earlier launch that showed no window is ended first.
    EndProcesses();
    const SExternalLaunch launch = ExternalLaunchOf(m_settings, m_services.browserCommand);
    if (m_services.log)
        m_services.log(LaunchLogLine(1, launch.program, launch.parameters));
    if (launch.program.empty())
        return false;
    m_plan = SRunPlan();
    if (launch.browser) {
        // The browser's command is a host command line: its words, then the address.
        std::vector<std::string> words = SplitCommandArguments(launch.program);
        std::optional<std::string> found = words.empty() ? std::nullopt : FindProgramOnPath(words.front());
        if (!found)
            return false;
        m_plan.kind = SRunPlan::HostProgram;
        m_plan.command.program = *found;
        m_plan.command.arguments.assign(words.begin() + 1, words.end());
        if (!launch.parameters.empty())
            m_plan.command.arguments.push_back(m_services.codePage.ToUtf8(launch.parameters));
    } else if (m_services.launcher) {
        m_plan = m_services.launcher->PlanRun(launch.program, launch.parameters);
    }
    if (m_plan.kind != SRunPlan::HostProgram && m_plan.kind != SRunPlan::WindowsProgram)
        return false;
    m_runningBefore = m_plan.kind == SRunPlan::WindowsProgram ? ProcessesWithImage(m_plan.imageName) : std::set<pid_t>{};
    SProcessStart started = StartHostProcess(m_plan.command);
    if (!started.process)
        return false;
    m_process = std::move(started.process);
    return true;
}

bool CExternalWindowHost::PumpUntil(uint32_t deadline)
{
    IMessageLoop& loop = *m_services.loop;
    const int launch = m_launches;
    const uint32_t now = loop.TickCount();
    const uint32_t next = int32_t(deadline - now) > int32_t(kLookIntervalMs) ? now + kLookIntervalMs : deadline;
    const bool goesOn = loop.PumpMessagesUntil(next);
    // Only this launch's own hold on the host is left when its object went meanwhile.
    return goesOn && !loop.QuitRequested() && !m_closed && launch == m_launches && weak_from_this().use_count() > 1;
}

bool CExternalWindowHost::WaitForProgram()
{
    IMessageLoop& loop = *m_services.loop;
    // Linux has no "ready for input": a program is ready once one of its windows shows.
    const uint32_t readyBy = loop.TickCount() + kReadyWaitMs;
    while (!FindProgramWindow() && !m_process->WaitForExit(0) && int32_t(readyBy - loop.TickCount()) > 0)
        if (!PumpUntil(readyBy))
            return false;
    const bool browser = ShowsInBrowser(m_settings.program);
    const uint32_t waitMs = browser ? kBrowserWaitMs : uint32_t(std::max(0, m_settings.waitMs));
    const uint32_t waitedBy = loop.TickCount() + waitMs;
    while (int32_t(waitedBy - loop.TickCount()) > 0)
        if (!PumpUntil(waitedBy))
            return false;
    return true;
}

std::set<pid_t> CExternalWindowHost::ProgramProcesses()
{
    std::set<pid_t> processes;
    if (!m_process)
        return processes;
    processes.insert(m_process->Pid());
    processes.merge(DescendantProcesses(m_process->Pid()));
    // Wine may run the program in a process of its own: a new one of the program's image.
    if (m_plan.kind == SRunPlan::WindowsProgram)
        for (const pid_t pid : ProcessesWithImage(m_plan.imageName))
            if (!m_runningBefore.contains(pid))
                processes.insert(pid);
    return processes;
}

std::optional<SProgramWindow> CExternalWindowHost::FindProgramWindow()
{
    if (!m_window || !m_process)
        return std::nullopt;
    return ChooseProgramWindow(m_window->ProgramWindows(), ProgramProcesses(),
                               m_services.codePage.ToUtf8(m_settings.titleFilter),
                               m_services.codePage.ToUtf8(m_settings.titleExclusion));
}

bool CExternalWindowHost::TakeWindow(const SProgramWindow& window)
{
    m_captioned = window.captioned;
    const SSize size = m_window->ClientSize();
    const SProgramFrame frame = m_window->Frame();
    if (!m_window->Embed(window.id, PlaceProgramWindow(size, frame, m_captioned, m_settings.hasMenu,
                                                       m_settings.topMargin, m_settings.bottomMargin)))
        return false;
    m_programWindow = window;
    m_scrollBarClip.reset();
    if (m_settings.clipScrollBars) {
        // Worked out in the desktop's pixels, cut from the region in page pixels.
        const SRect clip = ScrollBarClip(size, frame, m_settings.keepFrame);
        const double sx = m_settings.rect.Width() > 0 ? double(size.cx) / m_settings.rect.Width() : 1.0;
        const double sy = m_settings.rect.Height() > 0 ? double(size.cy) / m_settings.rect.Height() : 1.0;
        m_scrollBarClip = SRect{int(std::floor(clip.left / sx)), int(std::floor(clip.top / sy)),
                                int(std::ceil(clip.right / sx)), int(std::ceil(clip.bottom / sy))};
    }
    ApplyRegion();
    return true;
}

void CExternalWindowHost::SearchLate()
{
    if (!m_lateSearchUntil || !m_window)
        return;
    if (m_process && !m_process->WaitForExit(0)) {
        if (std::optional<SProgramWindow> found = FindProgramWindow(); found && TakeWindow(*found)) {
            m_lateSearchUntil.reset();
            return;
        }
        if (int32_t(*m_lateSearchUntil - m_services.loop->TickCount()) > 0)
            return;
    }
    m_lateSearchUntil.reset();
}

void CExternalWindowHost::PlaceWindow()
{
    if (!m_window || !m_window->Embedded())
        return;
    m_window->PlaceEmbedded(PlaceProgramWindow(m_window->ClientSize(), m_window->Frame(), m_captioned,
                                               m_settings.hasMenu, m_settings.topMargin, m_settings.bottomMargin));
}

bool CExternalWindowHost::ShowsProgramWindow() const
{
    return m_window && m_window->Embedded().has_value();
}

void CExternalWindowHost::OnWindowGone()
{
    m_programWindow.reset();
    m_scrollBarClip.reset();
    ApplyRegion();
    if (m_process)
        m_process->WaitForExit(0);   // reaped when it ended
    if (m_services.invalidate)
        m_services.invalidate(m_settings.rect);
}

// ---------------------------------------------------------------------------------------------
// Closing

void CExternalWindowHost::Close()
{
    m_closed = true;
    m_lateSearchUntil.reset();
    if (m_window && m_window->Embedded()) {
        if (m_settings.politeClose && m_process) {
            m_window->RaiseEmbedded();
            if (m_window->RequestClose())
                m_process->WaitForExit(kPoliteCloseWaitMs);
        }
        if (m_window->Embedded())
            m_window->DestroyEmbedded();
    }
    EndProcesses();
    m_programWindow.reset();
    if (m_window)
        m_window->SetVisible(false);
    m_visible = false;
}

void CExternalWindowHost::EndProcesses()
{
    const bool ownGroup = m_plan.kind == SRunPlan::HostProgram;
    if (m_process) {
        std::set<pid_t> others;
        if (m_plan.kind == SRunPlan::WindowsProgram)
            for (const pid_t pid : ProcessesWithImage(m_plan.imageName))
                if (!m_runningBefore.contains(pid) && pid != m_process->Pid())
                    others.insert(pid);
        EndProgramTree(*m_process, ownGroup);
        for (const pid_t pid : others)
            ::kill(pid, SIGKILL);
        m_process.reset();
    }
    for (CChildProcess& other : m_others)
        EndProgramTree(other, true);
    m_others.clear();
}

std::vector<pid_t> CExternalWindowHost::RunningProcesses()
{
    std::vector<pid_t> running;
    if (m_process && !m_process->WaitForExit(0))
        running.push_back(m_process->Pid());
    for (CChildProcess& other : m_others)
        if (!other.WaitForExit(0))
            running.push_back(other.Pid());
    return running;
}

// ---------------------------------------------------------------------------------------------
// SendCommand

void CExternalWindowHost::SendCommand(const SSendCommandNumbers& numbers)
{
    if (!m_window || !m_window->Embedded() || m_plan.kind != SRunPlan::WindowsProgram)
        return;
    DeliverInsideWine(numbers);
}

void CExternalWindowHost::DeliverInsideWine(const SSendCommandNumbers& numbers)
{
    if (m_services.wineCommandHelper.empty() || !m_services.launcher)
        return;
    // The helper finds the program's window by the X window Wine shows it in.
    std::string helper = "Z:" + m_services.wineCommandHelper;
    std::replace(helper.begin(), helper.end(), '/', '\\');
    const std::string parameters = std::to_string(*m_window->Embedded()) + " " + std::to_string(numbers.first) + " "
        + std::to_string(numbers.second) + " " + std::to_string(numbers.third);
    const SRunPlan plan = m_services.launcher->PlanRun(helper, parameters);
    if (plan.kind != SRunPlan::WindowsProgram)
        return;
    SProcessStart started = StartHostProcess(plan.command);
    if (started.process)
        m_others.push_back(std::move(*started.process));
}

// ---------------------------------------------------------------------------------------------
// The child window

void CExternalWindowHost::SetRect(const SRect& pageRect)
{
    const SRect r = pageRect.Normalized();
    m_settings.rect = m_settings.inset ? r.Inflated(-2, -2) : r;
    if (!m_window)
        return;
    m_window->SetRect(m_settings.rect);
    PlaceWindow();
}

SRect CExternalWindowHost::ClientRect() const
{
    return SRect{0, 0, m_settings.rect.Width(), m_settings.rect.Height()};
}

void CExternalWindowHost::SetVisible(bool visible)
{
    m_hidden = !visible;
    m_visible = visible;
    if (m_window)
        m_window->SetVisible(visible);
}

void CExternalWindowHost::SetWindowRegion(std::optional<CRegion> region)
{
    m_region = std::move(region);
    ApplyRegion();
}

void CExternalWindowHost::ApplyRegion()
{
    if (!m_window)
        return;
    std::optional<CRegion> region = m_region;
    // The region comes relative to the object's rectangle, which lies 2 pixels further out with
    // inset.
    if (region && m_settings.inset)
        region = region->Translated(-2, -2);
    if (m_scrollBarClip)
        region = region.value_or(CRegion(ClientRect())).Subtracted(CRegion(*m_scrollBarClip));
    const std::optional<CRegion> had = m_window->WindowRegion();
    if (region.has_value() != had.has_value() || (region && !(*region == *had)))
        m_window->SetWindowRegion(region);
}

bool CExternalWindowHost::Covers(SPoint pagePoint) const
{
    if (!m_visible || !m_settings.rect.Contains(pagePoint))
        return false;
    if (!m_region)
        return true;
    // The region is relative to the object's rectangle, 2 pixels further out with inset.
    const int outset = m_settings.inset ? 2 : 0;
    // The rectangle may lie anywhere in the 32-bit range: the point saturates rather than wraps.
    return m_region->Contains({SaturateToInt(int64_t(pagePoint.x) - m_settings.rect.left + outset),
                               SaturateToInt(int64_t(pagePoint.y) - m_settings.rect.top + outset)});
}

} // namespace qlx
