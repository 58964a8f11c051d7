// FileExist, FileString, SearchForFiles, LoadText, InstallFont and Clipboard.

#include "system/SystemCommands.h"

#include "model/ObjectKinds.h"
#include "model/PageObject.h"
#include "platform/Truncate.h"
#include "platform/AsciiCase.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"
#include "script/CoreCommands.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "system/FileSearch.h"

#include <cstdlib>

namespace qlx {

using namespace command_args;

namespace {

constexpr std::size_t kMaxExistPath = 250;
constexpr uint64_t kMaxLoadTextBytes = 1048576;
// Counts the tries after the first one, so a send is tried at most 11 times, with 10 pauses
// between.
constexpr int kClipboardRetries = 10;
constexpr uint32_t kClipboardRetryMs = 101;
constexpr std::string_view kDefaultExtensions = "mpg,mp1,mp2,ogg,wma,asf";

} // namespace

ECommandResult CSystemCommands::FileExist(SCommandContext& c)
{
    if (c.first.empty() || c.Second().empty())
        return ECommandResult::Continue;
    const std::string path = Expand(c.first);
    // A path longer than the limit counts as absent without asking the file system, and so does
    // any path when there is no file service.
    const bool exists = path.size() <= kMaxExistPath && m_services.files && m_services.files->Exists(path);
    m_runner.Evaluator().SetNumber(c.Second(), exists ? 1 : 0);
    return ECommandResult::Continue;
}

// Answers -1 when there is no last chosen file, 1 when its path contains the first argument in any
// letter case, else 0. With "C:\Music\Song.ogg" chosen, "song" gives 1 and "wav" gives 0; an empty
// first argument gives 1.
ECommandResult CSystemCommands::FileString(SCommandContext& c)
{
    const std::string last = m_services.macros ? m_services.macros->LastChosenFile() : std::string();
    double answer = -1;
    if (!last.empty())
        answer = UpperAsciiCopy(last).find(UpperAsciiCopy(c.first)) != std::string::npos ? 1 : 0;
    m_runner.Evaluator().SetNumber(c.Second(), answer);
    return ECommandResult::Continue;
}

ECommandResult CSystemCommands::SearchForFiles(SCommandContext& c)
{
    m_songList.Clear();
    std::string folder(CScriptParser::Trim(c.first));
    if (folder.empty())
        folder = "<SrcDir>";
    folder = Expand(folder);
    std::string extensions(CScriptParser::Trim(m_runner.SubstituteArgument(c.Second())));
    if (extensions.empty())
        extensions = kDefaultExtensions;
    // SearchFolder returns nothing, so the callback notes here whether the search was cut short or
    // ran to its end.
    bool stopped = false;
    if (m_services.files) {
        SearchFolder(*m_services.files, folder, CExtensionList(extensions), [&](const std::string& path) {
            m_songList.Append(path);
            m_songList.Publish(m_runner.SystemVariables());
            // The window stays responsive while a large tree is searched; closing it ends the search.
            const bool pumped = m_runner.Host().PumpMessages();
            stopped = !pumped || c.Aborted();
            return !stopped;
        });
    }
    // A stopped search ends the run with the files found so far still in the list.
    if (stopped)
        return ECommandResult::EndRun;
    m_songList.SetCurrent(1);
    m_songList.Publish(m_runner.SystemVariables());
    return ECommandResult::Continue;
}

ECommandResult CSystemCommands::LoadText(SCommandContext& c)
{
    const std::string& second = c.Second();
    if (second.empty() || (!c.object && c.first.empty()))
        return ECommandResult::Continue;
    std::string_view source = second;
    enum class EKind { Guess, File, Text } kind = EKind::Guess;
    if (source.starts_with("FILE:")) {
        kind = EKind::File;
        source.remove_prefix(5);
    } else if (source.starts_with("STRING:")) {
        kind = EKind::Text;
        source.remove_prefix(7);
    }
    const std::string path = Expand(m_runner.SubstituteArgument(source));
    // The text is substituted a second time after Expand. The result stays this text unless an
    // existing file is found, so a drive path to a missing file becomes the text itself.
    std::string result = m_runner.SubstituteArgument(path);
    // Without a prefix only a form like "C:\a.txt" is tried as a file; "notes.txt" is taken as
    // text, while "FILE:notes.txt" is looked up.
    const bool drivePath = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
    if (kind == EKind::File || (kind == EKind::Guess && drivePath)) {
        if (m_services.files && m_services.files->Exists(path)) {
            // From here on, a file that can't be read or has 1048576 bytes or more gives empty
            // text, no longer its path.
            result.clear();
            const std::optional<uint64_t> size = m_services.files->FileSize(path);
            if (size && *size >= kMaxLoadTextBytes) {
                SMessageBox box;
                box.caption = "Warning";
                box.text = "The file is too large to open.";
                box.icon = EMessageBoxIcon::Exclamation;
                m_runner.Host().MessageBox(box);
            } else if (std::optional<std::vector<uint8_t>> bytes = m_services.files->ReadFile(path, kMaxLoadTextBytes - 1)) {
                result.assign(bytes->begin(), bytes->end());
            }
        }
    }
    if (CPageObject* object = c.object) {
        object->text = result;
        if (object->kind == kKindParagraph)
            object->paragraph.reset();
        if (object->kind == kKindEditBox)
            m_runner.Host().SetObjectWindowText(*object, result);
        c.AddDirty(object->rect.Normalized());
        return ECommandResult::Continue;
    }
    std::string name = c.first;
    if (name.find("$[") != std::string::npos || name.find("]$") != std::string::npos)
        name = CEvaluator::NormaliseName(name, m_runner.Evaluator());
    m_runner.Evaluator().SetText(name, result);
    return ECommandResult::Continue;
}

ECommandResult CSystemCommands::InstallFont(SCommandContext& c)
{
    if (c.first.empty())
        return ECommandResult::Continue;
    const std::string path = Expand(c.first);
    const std::optional<std::string> host = m_services.files ? m_services.files->ToHost(path) : std::nullopt;
    // The test of host comes first: it has a value only when the file service exists, which the
    // next test dereferences.
    if (!host || !m_services.files->IsFile(path) || !m_fonts.Install(*host)) {
        ShowMessage("Error, Cannot create Font resource \n" + path);
        return ECommandResult::Continue;
    }
    // Only fonts that were installed are recorded, by their expanded path and not the host path;
    // installing one twice records it twice.
    m_fontPaths.push_back(path);
    return ECommandResult::Continue;
}

ECommandResult CSystemCommands::Clipboard(SCommandContext& c)
{
    if (c.first.empty() || c.Second().empty() || !m_services.clipboard)
        return ECommandResult::Continue;
    const std::string word = LowerAsciiCopy(CScriptParser::Trim(c.first));
    const std::string& second = c.Second();
    IClipboard& clipboard = *m_services.clipboard;
    // Setting the clipboard may fail while another program holds it: a few more tries, the window
    // handling its messages in between.
    auto attempt = [&](auto operation) -> std::optional<bool> {
        for (int tries = 0; tries <= kClipboardRetries; ++tries) {
            if (operation())
                return true;
            if (tries == kClipboardRetries)
                break;
            const uint32_t deadline = m_runner.Host().TickCount() + kClipboardRetryMs;
            // The signed difference keeps working when the 32-bit tick counter wraps: at
            // 0xFFFFFFF0 the deadline is 0x55 and the difference reads as -101, so the wait goes
            // on.
            while (int32_t(m_runner.Host().TickCount() - deadline) < 0) {
                // No value, unlike false, tells the caller that the wait was interrupted and the
                // run has to end.
                if (c.Aborted() || !m_runner.PumpMessagesUntil(deadline))
                    return std::nullopt;
            }
        }
        return false;
    };
    std::optional<bool> done;
    if (word == "send") {
        // The value is worked out once, before the first try, so the retries all send the same
        // text. A "$" at the end marks a text argument; without it the argument is evaluated as a
        // number.
        const std::string value = second.ends_with('$')
            ? m_runner.SubstituteArgument(second)
            : std::to_string(TruncateSaturating(m_runner.Evaluator().Evaluate(second)));
        done = attempt([&] { return clipboard.SetText(value); });
    } else {
        // Reading needs no retries: a desktop clipboard answers at once, with text or without.
        const std::optional<std::string> text = clipboard.GetText();
        done = true;
        if (text) {
            // For a numeric variable strtod takes the leading number: "12 km" gives 12 and "abc"
            // gives 0. A clipboard without text leaves the variable as it was.
            if (second.ends_with('$'))
                m_runner.Evaluator().SetText(second, *text);
            else
                m_runner.Evaluator().SetNumber(second, std::strtod(text->c_str(), nullptr));
        }
    }
    // This tests whether done holds a value, not whether it is true: a send that failed on every
    // try still lets the script continue.
    return done ? ECommandResult::Continue : ECommandResult::EndRun;
}

} // namespace qlx
