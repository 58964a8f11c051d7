#pragma once
// Whether the player can play Flash movies, and the questions that offer to make it so. The
// movies are played by Ruffle: the player can when a Ruffle copy is found, either the one
// installed beside the player or one in the player's component folder (where a downloaded copy
// is installed). The installed version is then the Flash version Ruffle emulates.
//
// One object per process: each question is asked at most once, and the download is tried at most
// once (the downloader itself keeps to that too).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class IDialogs;

struct SFlashInstallServices {
    IDialogs* dialogs = nullptr;
    // Folders that may hold a Ruffle copy, in the order they are tried.
    std::vector<std::string> ruffleFolders;
    // Downloads and installs the component; true when it is installed afterwards.
    std::function<bool()> downloadAndInstall;
};

class CFlashInstallation {
public:
    // The Flash version Ruffle emulates: it is told this version when it loads a movie, and the
    // player reports it as the installed version.
    static constexpr int kRuffleFlashVersion = 32;

    static constexpr std::string_view kDownloadTitle = "Flash Player Download";   // 26044
    static constexpr std::string_view kDownloadQuestion =                          // 26045
        "Macromedia Flash Player is not installed on your computer.\nWould you like to download it now?";
    static constexpr std::string_view kNotInstalled =                              // 26046
        "Flash Player is not installed.\nSome of the pages may not be functional.";
    static constexpr std::string_view kUpgradeQuestion =                           // 26047
        "To view these pages new version of Flash player is required.\nDo you want to install and run Macromedia Flash player? ";

    explicit CFlashInstallation(SFlashInstallServices services);

    // Whether a folder holds a Ruffle build Flash objects can run: its script and a WebAssembly
    // module (host path).
    static bool IsRuffleBuild(const std::string& folder);

    // Looks for a Ruffle copy again: the installed version, -1 when none is found.
    int ReadInstalledVersion();
    int InstalledVersion() const { return m_installedVersion; }
    bool Installed() const { return m_installedVersion > 0; }
    // The folder of the copy found by the last look.
    const std::string& RuffleFolder() const { return m_ruffleFolder; }

    // The installation check: looks once, later calls give the remembered answer.
    bool Check();
    // A Flash object is made: when nothing is installed, offer the download (once per process),
    // then tell when it is still missing. With silent installation the question counts as
    // answered Yes and no box is shown.
    void OfferDownload(bool silent);
    // A movie of this format version is loaded (nothing when it could not be read): offer the
    // upgrade once when the installed version is older.
    void CheckMovieVersion(std::optional<int> movieVersion, bool silent);

    bool DownloadAsked() const { return m_downloadAsked; }
    bool UpgradeAsked() const { return m_upgradeAsked; }

private:
    bool Ask(std::string_view text, bool silent);
    void Tell(std::string_view caption, std::string_view text, bool silent);

    SFlashInstallServices m_services;
    int m_installedVersion = -1;
    std::string m_ruffleFolder;
    bool m_checkDone = false;
    bool m_downloadAsked = false;
    bool m_upgradeAsked = false;
};

} // namespace qlx
