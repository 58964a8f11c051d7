/*
 * Walks a folder tree by recursion and hands the path of each matching file to a callback, whose
 * false return unwinds all levels at once. SSearch lives for one SearchFolder call: it borrows the
 * caller's objects and keeps the device and inode numbers of the folders entered, so links can't
 * make the walk loop. CExtensionList prepares its list once, so a test has to lower only the
 * file's own extension.
 */
#include "system/FileSearch.h"

#include "platform/AsciiCase.h"
#include "platform/TextTrim.h"
#include "platform/files/HostFileSystem.h"

#include <set>
#include <utility>

#include <sys/stat.h>

namespace qlx {

CExtensionList::CExtensionList(std::string_view list)
{
    const std::string lower = LowerAsciiCopy(list);
    if (lower.empty() || lower == "*" || lower == "*.*") {
        m_all = true;
        return;
    }
    std::string_view rest = lower;
    while (true) {
        const std::size_t comma = rest.find(',');
        // "mp3, *.WAV" becomes "mp3" and "wav". An empty part, as after the comma in "mp3,", is
        // kept as an empty extension, which a path without a dot matches.
        m_extensions.emplace_back(TrimEnd(TrimStart(rest.substr(0, comma), " *."), " "));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
}

bool CExtensionList::Matches(std::string_view path) const
{
    if (m_all)
        return true;
    const std::size_t dot = path.rfind('.');
    const std::string extension =
        dot == std::string_view::npos || dot == 0 ? std::string() : LowerAsciiCopy(path.substr(dot + 1));
    for (const std::string& candidate : m_extensions)
        if (candidate == extension)
            return true;
    return false;
}

namespace {

struct SSearch {
    const CHostFileSystem& files;
    const CExtensionList& extensions;
    const std::function<bool(const std::string&)>& found;
    std::set<std::pair<dev_t, ino_t>> visited;

    // False when the search was stopped.
    bool Folder(const std::string& folder)
    {
        const std::optional<std::string> host = files.ToHost(folder);
        struct stat info {};
        // stat follows links, so a link and its target have the same numbers. A folder that can't
        // be resolved or was seen before returns true: it is skipped and the search goes on.
        if (!host || ::stat(host->c_str(), &info) != 0 || !visited.insert({info.st_dev, info.st_ino}).second)
            return true;
        const std::optional<std::vector<SFolderEntry>> entries = files.ListFolder(folder, false);
        if (!entries)
            return true;
        // A root such as "C:\" already ends in a backslash and must not get a second one.
        const std::string prefix = folder.ends_with('\\') ? folder : folder + "\\";
        for (const SFolderEntry& entry : *entries) {
            if (entry.name.empty() || entry.name == "." || entry.name == "..")
                continue;
            const std::string path = prefix + entry.name;
            if (entry.isFolder) {
                if (!Folder(path))
                    return false;
            } else if (extensions.Matches(path) && !found(path)) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

void SearchFolder(const CHostFileSystem& files, const std::string& folder, const CExtensionList& extensions,
                  const std::function<bool(const std::string& path)>& found)
{
    SSearch search{files, extensions, found, {}};
    search.Folder(folder);
}

} // namespace qlx
