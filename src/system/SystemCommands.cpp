/*
 * Carries out the launch, window and file-copy commands of scripts and answers their questions
 * about the system. The constructor hands the script runner its command handlers, and from then on
 * control comes in through those, or through the two Query methods. The handlers here take their
 * texts from the command context, substitute and evaluate them through the runner, and pass the
 * work to the services in m_services. Service pointers may be null, so the handlers here check
 * theirs before use.
 */
#include "system/SystemCommands.h"

#include "platform/AsciiCase.h"
#include "platform/Truncate.h"
#include "platform/Dialogs.h"
#include "platform/HostWindow.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"
#include "platform/files/Paths.h"
#include "script/CoreCommands.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "system/Launcher.h"
#include "system/SystemFacts.h"

#include <filesystem>

#include <sys/stat.h>

namespace qlx {

using namespace command_args;

namespace {

// "x,y" split at its first comma when that comma is not the first character.
std::pair<std::string_view, std::string_view> SplitPair(std::string_view text)
{
    const std::size_t comma = text.find(',');
    // "1,2,3" gives "1" and "2,3"; ",5" stays whole with an empty second part.
    if (comma == std::string_view::npos || comma == 0)
        return {text, {}};
    return {text.substr(0, comma), text.substr(comma + 1)};
}

int32_t EvaluatePart(CEvaluator& evaluator, std::string_view text)
{
    // An empty part is 0 without asking the evaluator, so "800," gives 800 and 0.
    return text.empty() ? 0 : TruncateSaturating(evaluator.Evaluate(text));
}

} // namespace

// The handlers capture this object, so the runner must not call them once it is gone; the
// destructor does not take them back.
CSystemCommands::CSystemCommands(CScriptRunner& runner, SSystemServices services)
    : m_runner(runner), m_services(std::move(services))
{
    RegisterCommands();
}

CSystemCommands::~CSystemCommands() = default;

void CSystemCommands::RegisterCommands()
{
    auto bind = [this](ECommandResult (CSystemCommands::*handler)(SCommandContext&)) {
        // The member pointer is copied into the handler, since bind's own parameter ends when bind
        // returns.
        return [this, handler](SCommandContext& c) { return (this->*handler)(c); };
    };
    m_runner.SetHandler(kCmdRun, bind(&CSystemCommands::Run));
    m_runner.SetHandler(kCmdSysCommand, bind(&CSystemCommands::SysCommand));
    m_runner.SetHandler(kCmdFileExist, bind(&CSystemCommands::FileExist));
    m_runner.SetHandler(kCmdFileString, bind(&CSystemCommands::FileString));
    m_runner.SetHandler(kCmdSearchForFiles, bind(&CSystemCommands::SearchForFiles));
    m_runner.SetHandler(kCmdLoadText, bind(&CSystemCommands::LoadText));
    m_runner.SetHandler(kCmdInstallFont, bind(&CSystemCommands::InstallFont));
    m_runner.SetHandler(kCmdClipboard, bind(&CSystemCommands::Clipboard));
    m_runner.SetHandler(kCmdOpenFile, [this](SCommandContext& c) { return FileDialog(c, false); });
    m_runner.SetHandler(kCmdSaveFile, [this](SCommandContext& c) { return FileDialog(c, true); });
    m_runner.SetHandler(kCmdBrowseForFolder, bind(&CSystemCommands::BrowseForFolder));
    m_runner.SetHandler(kCmdColorPicker, bind(&CSystemCommands::ColorPicker));
    m_runner.SetHandler(kCmdFontPicker, bind(&CSystemCommands::FontPicker));
    m_runner.SetHandler(kCmdPrintPage, [this](SCommandContext& c) { return PrintPicture(c, true); });
    m_runner.SetHandler(kCmdPrintRect, [this](SCommandContext& c) { return PrintPicture(c, false); });
    m_runner.SetHandler(kCmdPrintText, bind(&CSystemCommands::PrintText));
}

std::string CSystemCommands::Expand(std::string_view text) const
{
    return m_services.macros ? m_services.macros->ExpandPathMacros(text) : std::string(text);
}

void CSystemCommands::ShowMessage(std::string_view text)
{
    m_runner.Host().ShowMessage(text, EMessageBoxButtons::Ok);
}

std::optional<double> CSystemCommands::QueryNumber(std::string_view name)
{
    // The first question about the processor runs its identification, which can take about 50 ms
    // of busy waiting; later ones read the kept result.
    if (name == "procfreq")
        return ProcessorInfo().Clock();
    return std::nullopt;
}

std::optional<std::string> CSystemCommands::QueryText(std::string_view name)
{
    if (name == "proctype")
        return ProcessorInfo().Name();
    if (name == "winver")
        return WindowsVersionText(m_services.settings);
    return std::nullopt;
}

ECommandResult CSystemCommands::Run(SCommandContext& c)
{
    // An empty target leaves the earlier return value as it is.
    if (c.first.empty())
        return ECommandResult::Continue;
    const std::string parameters = m_runner.SubstituteArgument(c.Second());
    const uint32_t result = m_services.launcher ? m_services.launcher->LaunchTarget(c.first, parameters, 1) : 0;
    m_runner.SystemVariables().PublishReturnValue(result);
    m_runner.Host().InvalidateAll();
    return ECommandResult::Continue;
}

ECommandResult CSystemCommands::SysCommand(SCommandContext& c)
{
    const std::string word = LowerAsciiCopy(c.line.firstText);
    IHostWindow* window = m_services.window;
    // Copying needs no window, so it is handled before the check for one.
    if (word == "copyfile") {
        CopyFile(c, c.Second());
        return ECommandResult::Continue;
    }
    if (!window)
        return ECommandResult::Continue;
    CEvaluator& evaluator = m_runner.Evaluator();
    if (word == "resizewindow") {
        const auto [xText, yText] = SplitPair(c.Second());
        const int32_t x = EvaluatePart(evaluator, xText);
        const int32_t y = EvaluatePart(evaluator, yText);
        // A dimension of 0 or less keeps its size; the client size follows the outer one.
        const SSize client = window->ClientSize();
        // With a client area of 640 by 480, "800,0" gives 800 by 480.
        window->SetClientSize({x > 0 ? x : client.cx, y > 0 ? y : client.cy});
        m_runner.Host().InvalidateAll();
    } else if (word == "movewindow") {
        const auto [xText, yText] = SplitPair(c.Second());
        const SPoint topLeft{EvaluatePart(evaluator, xText), EvaluatePart(evaluator, yText)};
        // Dropped before the move, or the start-up placement could still come later and undo it.
        if (m_services.cancelPendingPlacement)
            m_services.cancelPendingPlacement();
        window->MoveTo(topLeft);
        m_runner.Host().InvalidateAll();
    } else if (word == "centerwindow") {
        if (m_services.cancelPendingPlacement)
            m_services.cancelPendingPlacement();
        const SRect outer = window->WindowRect();
        const SSize screen = window->ScreenSize();
        // Centres the outer frame: 800 wide on a 1920 screen starts at 560, and one 2000 wide
        // starts at -40.
        window->MoveTo({(screen.cx - outer.Width()) / 2, (screen.cy - outer.Height()) / 2});
    } else if (word == "alwaysontop") {
        window->SetLayer(EWindowLayer::TopMost);
    } else if (word == "notalwaysontop") {
        window->SetLayer(EWindowLayer::Normal);
    }
    return ECommandResult::Continue;
}

// Creates the folders of a copy's destination, parents first. A folder is made only below folders
// reached without a symbolic link under the drive's root, so that a link inside the destination's
// chain never makes the copy create folders somewhere else.
static bool MakeFolderChain(const CHostFileSystem& files, const std::string& folder)
{
    // Ends the recursion: an existing folder, or a text as short as "c:", counts as done.
    if (folder.size() < 3 || files.IsFolder(folder))
        return true;
    if (!MakeFolderChain(files, FolderOfPath(folder)))
        return false;
    const std::optional<std::string> parentHost = files.ToHost(FolderOfPath(folder));
    const std::optional<std::string> rootHost = files.DriveRoot(folder[0] >= 'a' ? char(folder[0] - 32) : folder[0]);
    if (!parentHost || !rootHost)
        return false;
    std::filesystem::path path(*parentHost);
    const std::filesystem::path root = std::filesystem::path(*rootHost).lexically_normal();
    // Climbs from the parent folder to the drive's root, which is not tested itself; the other
    // conditions end the climb at the top of the file system if the root is not met.
    for (; path.has_relative_path() && path.lexically_normal() != root && path != path.parent_path();
         path = path.parent_path()) {
        struct stat info {};
        // lstat looks at the link itself, where stat would follow it and report the target.
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return false;
    }
    files.MakeFolder(folder);
    // The folder's presence decides, not the result of making it, so one that something else made
    // in between counts too.
    return files.IsFolder(folder);
}

void CSystemCommands::CopyFile(SCommandContext& c, std::string_view arguments)
{
    if (!m_services.files)
        return;
    // Split before substitution, so a comma that a substituted value brings in stays within its
    // path.
    const auto [sourceText, destinationText] = SplitPair(arguments);
    const std::string source = Expand(m_runner.SubstituteArgument(sourceText));
    const std::string destination = Expand(m_runner.SubstituteArgument(destinationText));
    // "c:\out\a.txt" gives the folder "c:\out"; "c:a.txt" gives "c", which MakeFolderChain accepts
    // as too short to create.
    std::size_t cut = destination.rfind('\\');
    if (cut == std::string::npos)
        cut = destination.rfind(':');
    const std::string folder = cut == std::string::npos ? destination : destination.substr(0, cut);
    const bool folders = MakeFolderChain(*m_services.files, folder);
    // The copy is not tried when the folders could not be made; both failures show the same
    // message.
    if (!folders || !m_services.files->CopyFile(source, destination, true))
        ShowMessage("Can't copy\n" + destination);
}

} // namespace qlx
