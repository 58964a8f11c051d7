#pragma once
// The script commands of the system services: Run and SysCommand, the dialog commands, printing,
// files (FileExist, FileString, SearchForFiles, LoadText, InstallFont), the clipboard and the song
// list, and the system facts scripts read (procfreq, proctype, winver). One per player window:
// the fonts it installed leave the application when it goes.

#include "platform/CodePage.h"
#include "platform/Font.h"
#include "system/SongList.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CHostFileSystem;
class CPageObject;
class CPathMacros;
class CPlayerSettings;
class CScriptRunner;
class IClipboard;
class IDialogs;
class IHostWindow;
class ILauncher;
struct SCommandContext;
enum class ECommandResult : uint8_t;

struct SSystemServices {
    ILauncher* launcher = nullptr;
    IDialogs* dialogs = nullptr;
    CHostFileSystem* files = nullptr;
    IClipboard* clipboard = nullptr;
    CPathMacros* macros = nullptr;               // path macros and the last chosen file
    IHostWindow* window = nullptr;
    const CPlayerSettings* settings = nullptr;
    CCodePage codePage;
    int screenDpiY = 96;
    // The window's start-up placement still pending is dropped (a script moves the window).
    std::function<void()> cancelPendingPlacement;
    // The client area as the window shows it now (printing).
    std::function<QImage()> windowPicture;
    // The printer device of text printing is made at this resolution when printing to a file.
    int pdfResolution = 600;
};

class CSystemCommands {
public:
    CSystemCommands(CScriptRunner& runner, SSystemServices services);
    ~CSystemCommands();
    CSystemCommands(const CSystemCommands&) = delete;
    CSystemCommands& operator=(const CSystemCommands&) = delete;

    CSongList& SongList() { return m_songList; }
    const std::vector<std::string>& InstalledFonts() const { return m_fontPaths; }

    // The evaluator's questions these services answer: procfreq; proctype and winver.
    std::optional<double> QueryNumber(std::string_view name);
    std::optional<std::string> QueryText(std::string_view name);

private:
    void RegisterCommands();
    // Launching and the window (SystemCommands.cpp).
    ECommandResult Run(SCommandContext& c);
    ECommandResult SysCommand(SCommandContext& c);
    void CopyFile(SCommandContext& c, std::string_view arguments);
    // Files, fonts, clipboard, song list (FileCommands.cpp).
    ECommandResult FileExist(SCommandContext& c);
    ECommandResult FileString(SCommandContext& c);
    ECommandResult SearchForFiles(SCommandContext& c);
    ECommandResult LoadText(SCommandContext& c);
    ECommandResult InstallFont(SCommandContext& c);
    ECommandResult Clipboard(SCommandContext& c);
    // Dialogs (DialogCommands.cpp).
    ECommandResult FileDialog(SCommandContext& c, bool save);
    ECommandResult BrowseForFolder(SCommandContext& c);
    ECommandResult ColorPicker(SCommandContext& c);
    ECommandResult FontPicker(SCommandContext& c);
    void ShowFileChoice(SCommandContext& c, std::string_view name, std::string_view folder);
    // Printing (PrintCommands.cpp).
    ECommandResult PrintPicture(SCommandContext& c, bool wholePage);
    ECommandResult PrintText(SCommandContext& c);

    std::string Expand(std::string_view text) const;
    void ShowMessage(std::string_view text);

    CScriptRunner& m_runner;
    SSystemServices m_services;
    CSongList m_songList;
    CFontTable m_fonts;           // what InstallFont added; removed with the window
    std::vector<std::string> m_fontPaths;
};

} // namespace qlx
