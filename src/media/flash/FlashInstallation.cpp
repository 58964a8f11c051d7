/*
 * Decides whether Flash movies can be played by looking for a Ruffle copy in a list of folders,
 * and offers a download when there is none or a movie needs a newer version. The version found is
 * shared state: Check or OfferDownload has to fill it before CheckMovieVersion can compare
 * anything. After a download the folders are searched again, and that search decides what counts
 * as installed.
 */
#include "media/flash/FlashInstallation.h"

#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace qlx {

CFlashInstallation::CFlashInstallation(SFlashInstallServices services) : m_services(std::move(services)) {}

bool CFlashInstallation::IsRuffleBuild(const std::string& folder)
{
    // QDir takes an empty path as the current directory, which must not pass as a Ruffle folder.
    if (folder.empty())
        return false;
    const QDir dir(QString::fromStdString(folder));
    if (!QFileInfo(dir.filePath("ruffle.js")).isFile())
        return false;
    return !dir.entryList({"*.wasm"}, QDir::Files).isEmpty();
}

int CFlashInstallation::ReadInstalledVersion()
{
    // Reset first, so a search that finds nothing leaves -1 and an empty folder instead of the
    // previous copy.
    m_installedVersion = -1;
    m_ruffleFolder.clear();
    for (const std::string& folder : m_services.ruffleFolders) {
        if (IsRuffleBuild(folder)) {
            m_ruffleFolder = folder;
            m_installedVersion = kRuffleFlashVersion;
            break;
        }
    }
    return m_installedVersion;
}

bool CFlashInstallation::Check()
{
    if (!m_checkDone) {
        m_checkDone = true;
        ReadInstalledVersion();
    }
    return Installed();
}

bool CFlashInstallation::Ask(std::string_view text, bool silent)
{
    if (silent)
        return true;
    if (!m_services.dialogs)
        return false;
    SMessageBox box;
    box.caption = std::string(kDownloadTitle);
    box.text = std::string(text);
    box.buttons = EMessageBoxButtons::YesNo;
    box.defaultButton = 1;
    box.icon = EMessageBoxIcon::Question;
    box.taskModal = true;
    return m_services.dialogs->MessageBox(box) == kIdYes;
}

void CFlashInstallation::Tell(std::string_view caption, std::string_view text, bool silent)
{
    if (silent || !m_services.dialogs)
        return;
    SMessageBox box;
    box.caption = std::string(caption);
    box.text = std::string(text);
    box.icon = EMessageBoxIcon::Exclamation;
    box.taskModal = true;
    m_services.dialogs->MessageBox(box);
}

void CFlashInstallation::OfferDownload(bool silent)
{
    if (Check() || m_downloadAsked)
        return;
    if (Ask(kDownloadQuestion, silent) && m_services.downloadAndInstall) {
        m_services.downloadAndInstall();
        ReadInstalledVersion();
    }
    if (!Installed())
        Tell(kDownloadTitle, kNotInstalled, silent);
    m_downloadAsked = true;
}

void CFlashInstallation::CheckMovieVersion(std::optional<int> movieVersion, bool silent)
{
    // With -1 nothing is installed or no search has run, so no upgrade is offered. Installed 32
    // returns here for a movie of 32; a movie of 40 goes on to the question.
    if (!movieVersion || m_installedVersion < 0 || m_installedVersion >= *movieVersion || m_upgradeAsked)
        return;
    if (Ask(kUpgradeQuestion, silent) && m_services.downloadAndInstall) {
        m_services.downloadAndInstall();
        ReadInstalledVersion();
    }
    if (m_installedVersion < *movieVersion)
        Tell(kDownloadTitle, kNotInstalled, silent);
    m_upgradeAsked = true;
}

} // namespace qlx
