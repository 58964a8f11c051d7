// Functions that read and write text files. Paths are Windows paths (after the path macros) and
// reach the host only through the host's file system; lines are ended by carriage return and
// line feed.

#include "script/EvaluatorImpl.h"

#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"

#include <optional>
#include <vector>

namespace qlx {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

std::optional<std::string> ReadText(const CHostFileSystem* files, const std::string& path)
{
    if (!files)
        return std::nullopt;
    // A text file never yields more than a text may hold (and a device or FIFO nothing).
    auto bytes = files->ReadFile(path, kMaxTextLength);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// The lines of a text as a line reader sees them: a final line break ends the last line rather
// than starting an empty one.
std::vector<std::string_view> SplitLines(std::string_view text, bool& endsWithBreak)
{
    std::vector<std::string_view> lines;
    endsWithBreak = false;
    if (text.empty())
        return lines;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(kLineBreak, from);
        if (at == std::string_view::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, at - from));
        from = at + kLineBreak.size();
        if (from == text.size()) {
            endsWithBreak = true;
            break;
        }
    }
    return lines;
}

} // namespace

std::string CEvaluator::Impl::ExpandMacros(std::string_view text) const
{
    if (!macros)
        return std::string(text);
    return macros->ExpandPathMacros(text);
}

double CEvaluator::Impl::CountLines(std::string_view file)
{
    const auto text = ReadText(host->FileSystem(), ExpandMacros(file));
    if (!text)
        return 0.0;
    size_t pairs = 0;
    for (size_t at = text->find(kLineBreak); at != std::string::npos; at = text->find(kLineBreak, at + 2))
        ++pairs;
    return double(pairs + 1);
}

double CEvaluator::Impl::WriteTextToFile(std::string_view file, std::string_view text, bool append, bool newLine)
{
    const std::string path = ExpandMacros(file);
    const CHostFileSystem* files = host->FileSystem();
    std::string content;
    if (append) {
        if (auto old = ReadText(files, path))
            content = std::move(*old);
        if (!content.empty() && newLine)
            content += kLineBreak;
    }
    content += text;
    if (!files || !files->WriteFile(path, std::string_view(content))) {
        ShowMessage("Couldn't create the file!" + path);
        return 0.0;
    }
    return 1.0;
}

double CEvaluator::Impl::WriteTextToLine(std::string_view file, std::string_view text, int line, bool replace)
{
    const std::string path = ExpandMacros(file);
    const CHostFileSystem* files = host->FileSystem();
    const std::string old = ReadText(files, path).value_or(std::string());
    bool endsWithBreak = false;
    std::vector<std::string_view> lines = SplitLines(old, endsWithBreak);
    const size_t index = line < 1 ? 0 : size_t(line - 1);
    // A line beyond the end is added after the last one, so that the text is not lost.
    if (index >= lines.size())
        lines.push_back(text);
    else if (replace)
        lines[index] = text;
    else
        lines.insert(lines.begin() + std::ptrdiff_t(index), text);
    std::string content;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            content += kLineBreak;
        content += lines[i];
    }
    if (endsWithBreak)
        content += kLineBreak;
    const std::string temporary = path + ".tmp";
    if (!files || !files->WriteFile(temporary, std::string_view(content))) {
        ShowMessage("Couldn't create temporary file!" + temporary);
        return 0.0;
    }
    if (!files->Rename(temporary, path, true)) {
        files->DeleteFile(temporary);
        return 0.0;
    }
    return 1.0;
}

void CEvaluator::Impl::AppendLinesFromFile(std::string_view file, int start, int count, std::string& out)
{
    const auto text = ReadText(host->FileSystem(), ExpandMacros(file));
    if (!text || count == 0 || count < -1)
        return;
    bool endsWithBreak = false;
    const std::vector<std::string_view> lines = SplitLines(*text, endsWithBreak);
    const size_t first = start < 1 ? 0 : size_t(start - 1);
    const size_t stop = count == -1 ? lines.size() : std::min(lines.size(), first + size_t(count));
    for (size_t i = first; i < stop; ++i) {
        if (i > first)
            out += kLineBreak;
        out += lines[i];
    }
}

} // namespace qlx
