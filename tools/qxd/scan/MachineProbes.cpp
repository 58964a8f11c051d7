/*
 * Answers questions about this machine by passing each one to the player's own classes. The
 * Ruffle, X11 and media answers are kept for the object's lifetime once found, while run plans and
 * transition plug-ins are looked up on each call. The kept answers have no lock here, so threads
 * that share one object must take turns calling it.
 */
#include "MachineProbes.h"

#include "app/PlayerApp.h"
#include "media/MediaClip.h"
#include "media/flash/FlashInstallation.h"
#include "render/transitions/TransitionPlugin.h"
#include "system/ProgramWindows.h"

namespace qlx::scan {

CMachineProbes::CMachineProbes(CPlayerSettings settings, std::string playerPath)
    : m_settings(std::move(settings)), m_playerPath(std::move(playerPath))
{
}

SRunPlan CMachineProbes::PlanRun(const CHostFileSystem& files, std::string_view program)
{
    SLauncherServices services;
    services.files = &files;
    services.settings = &m_settings;
    services.headless = true;
    return CSystemLauncher(std::move(services)).PlanRun(program, {});
}

bool CMachineProbes::HasRuffle()
{
    // An empty m_ruffle means not asked yet; false is a kept answer too, so a failed search is not
    // repeated.
    if (!m_ruffle) {
        m_ruffle = false;
        for (const std::string& folder : CPlayerApp::RuffleFolders(m_settings, m_playerPath)) {
            if (CFlashInstallation::IsRuffleBuild(folder)) {
                m_ruffle = true;
                break;
            }
        }
    }
    return *m_ruffle;
}

bool CMachineProbes::HasX11Display()
{
    if (!m_x11)
        m_x11 = CreateX11ProgramWindows() != nullptr;
    return *m_x11;
}

std::optional<std::string> CMachineProbes::MediaProblem(const std::string& hostPath)
{
    auto known = m_media.find(hostPath);
    // A stored none means the clip opened, so the test is on the entry's presence and not on its
    // value.
    if (known != m_media.end())
        return known->second;
    std::string error;
    std::optional<std::string> problem;
    if (!CMediaClip::Open(hostPath, error))
        problem = error.empty() ? std::string("GStreamer cannot decode it") : error;
    m_media.emplace(hostPath, problem);
    return problem;
}

std::optional<std::string> CMachineProbes::FindTransitionPlugin(std::string_view name)
{
    const std::string found = CTransitionPlugin::Find(name, CTransitionPlugin::DefaultFolders());
    return found.empty() ? std::nullopt : std::optional<std::string>(found);
}

} // namespace qlx::scan
