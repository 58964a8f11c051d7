#pragma once
// DownloadAndInstallFlash: the download of the Flash component and its installation, at most once
// per process. On this player the component is Ruffle: the cabinet comes from the setting
// flash.download_url, and installing it means checking it against flash.download_sha256 (a
// downloaded program is never run unchecked), unpacking it into the temporary folder, and copying
// the Ruffle build it holds into the player's component folder; the Windows setup of the original
// (its INF section, the control's registration) has no counterpart. The cabinet is deleted after
// every attempt.

#include "system/download/DownloadDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qlx {

struct SFlashInstallerServices {
    IDialogs* dialogs = nullptr;
    // The dialog's view (a real dialog, or the headless one).
    std::function<std::unique_ptr<IDownloadView>()> makeView;
    std::string downloadUrl;       // flash.download_url
    std::string expectedSha256;    // flash.download_sha256, hexadecimal
    SDownloadLimits limits;
    std::string tempFolder;        // host path of the player's temporary folder
    std::string componentFolder;   // host path the Ruffle build is installed into
    // Whether a folder holds a Ruffle build the player can play movies with.
    std::function<bool(const std::string& folder)> isRuffleBuild;
    // The diagnostic lines of the extraction and the installation (standard output).
    std::function<void(std::string_view line)> diagnostics;
    // The run log ("download URL -> done", "failed", "cancelled").
    std::function<void(std::string_view line)> log;
};

class CFlashInstaller {
public:
    explicit CFlashInstaller(SFlashInstallerServices services) : m_services(std::move(services)) {}

    // True when the component is installed afterwards; a second call gives the first call's answer
    // without downloading again.
    bool DownloadAndInstallFlash();
    // Checks, unpacks and installs a downloaded cabinet (host path).
    bool InstallFromCabinet(const std::string& cabinetPath);
    bool Attempted() const { return m_attempted; }

    static std::string Sha256Of(const std::string& path);

private:
    bool CopyBuild(const std::string& buildFolder, const std::vector<std::string>& files);
    void Say(const std::string& line) const;

    SFlashInstallerServices m_services;
    bool m_attempted = false;
    bool m_installed = false;
};

} // namespace qlx
