/*
 * Finds a transition plug-in by file name in a list of folders, loads it with dlopen and passes
 * calls on to its C entry points. Load drops the previous module, has Find turn the project's name
 * into a host path, and keeps the module handle and the address of "Next". Setup then hands over
 * buffers, size and effect, and Next is called once per frame. Handle, entry address and path are
 * set together after a successful dlopen and cleared together by Unload, which the destructor also
 * runs.
 */
#include "render/transitions/TransitionPlugin.h"

#include "platform/AsciiCase.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#ifndef QLX_PLUGIN_DIR
#define QLX_PLUGIN_DIR "/usr/local/lib/qlxplayer/plugins"
#endif

namespace qlx {

namespace {

namespace fs = std::filesystem;

std::string_view NamePart(std::string_view path)
{
    // Both separators count, since a project's path may be a Windows one: "fx\Iris.dll" gives
    // "Iris.dll". A path ending in a separator gives an empty name, which Find rejects.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The names a library for `name` may have here, the Linux one first: for a Windows name such as
// "Iris.dll" the same stem with ".so", then the name itself.
std::vector<std::string> LibraryNames(std::string_view name)
{
    const size_t dot = name.rfind('.');
    // Only the last ending is replaced: "a.b.dll" becomes "a.b.so". A name without a dot, or with
    // its only dot in front, is kept whole, so ".dll" becomes ".dll.so".
    std::string withSo(name.substr(0, dot == std::string_view::npos || dot == 0 ? name.size() : dot));
    withSo += ".so";
    std::vector<std::string> names{withSo};
    // "Iris.SO" differs from "Iris.so" only in case, which the folder scan in Find ignores, so one
    // entry is enough.
    if (!EqualsIgnoringAsciiCase(withSo, name))
        names.emplace_back(name);
    return names;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a library counts as a regular file, while a folder
    // with a matching name does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Windows modules start with "MZ"; they cannot run here, and handing one to the loader would only
// fail later or confuse it.
bool IsWindowsModule(const std::string& hostPath)
{
    // O_NONBLOCK keeps the open from hanging should the path be a FIFO. A file that cannot be
    // opened is reported as no Windows module, which leaves the refusal to dlopen.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char magic[2] = {};
    const bool windows = ::read(fd, magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z';
    ::close(fd);
    return windows;
}

template <typename F>
F Entry(void* module, const char* name)
{
    // Null when the module lacks the symbol, so callers test the result. The cast checks nothing:
    // F has to match the signature the library was built with.
    return reinterpret_cast<F>(dlsym(module, name));
}

} // namespace

CTransitionPlugin::~CTransitionPlugin() { Unload(); }

std::string CTransitionPlugin::InstalledFolder() { return QLX_PLUGIN_DIR; }

std::vector<std::string> CTransitionPlugin::DefaultFolders()
{
    std::vector<std::string> folders;
    // The base directory specification ignores a relative value.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && dataHome[0] == '/')
        folders.push_back(std::string(dataHome) + "/qlxplayer/plugins");
    else if (home && home[0] == '/')
        folders.push_back(std::string(home) + "/.local/share/qlxplayer/plugins");
    // Last in the list, so a plug-in in the user's folder wins over an installed one of the same
    // name.
    folders.push_back(InstalledFolder());
    return folders;
}

std::string CTransitionPlugin::Find(std::string_view pluginName, const std::vector<std::string>& folders)
{
    const std::string_view name = NamePart(pluginName);
    if (name.empty() || name == "." || name == "..")
        return {};
    const std::vector<std::string> names = LibraryNames(name);
    // Folder order outranks name order: "Iris.dll" in the first folder is taken before "Iris.so"
    // in the second.
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        for (const std::string& wanted : names) {
            const std::string exact = (fs::path(folder) / wanted).string();
            if (IsRegularFile(exact))
                return exact;
        }
        // With the error code, a folder that is missing or cannot be opened yields an empty range
        // instead of an exception, and the search moves on to the next one.
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
            const std::string file = entry.path().filename().string();
            for (const std::string& wanted : names)
                if (EqualsIgnoringAsciiCase(file, wanted) && IsRegularFile(entry.path().string()))
                    return entry.path().string();
        }
    }
    return {};
}

bool CTransitionPlugin::Load(std::string_view pluginName, const std::vector<std::string>& folders)
{
    // Done before the search, so a failed Load leaves no module loaded rather than the previous
    // one.
    Unload();
    const std::string host = Find(pluginName, folders);
    // A path with a "/" keeps the loader from searching the system's library folders.
    if (host.empty() || host.find('/') == std::string::npos || IsWindowsModule(host))
        return false;
    // RTLD_NOW makes unresolved functions fail here instead of in the middle of a frame;
    // RTLD_LOCAL keeps the module's symbols from being used to resolve those of libraries loaded
    // later.
    void* module = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;
    m_module = module;
    m_loadedPath = host;
    // Looked up once because it is called for every frame. A module without it still loads, and
    // Next then returns false.
    m_next = Entry<void (*)(float)>(module, "Next");
    return true;
}

void CTransitionPlugin::Unload()
{
    if (m_module)
        dlclose(m_module);
    m_module = nullptr;
    // The address points into the module just closed, so it must not outlive the handle.
    m_next = nullptr;
    m_loadedPath.clear();
}

void CTransitionPlugin::Setup(void* output, void* oldPixels, void* newPixels, int width, int height, int effect)
{
    if (!m_module)
        return;
    // Each entry is looked up on the spot, as Setup is not part of the per-frame path. The
    // pointers are passed on as they are, without a copy being made here.
    if (auto f = Entry<void (*)(void*)>(m_module, "SetBuffer"))
        f(output);
    if (auto f = Entry<void (*)(void*)>(m_module, "SetBufferIn"))
        f(oldPixels);
    if (auto f = Entry<void (*)(void*)>(m_module, "SetBufferOut"))
        f(newPixels);
    if (auto f = Entry<void (*)(int, int)>(m_module, "SetDim"))
        f(width, height);
    if (auto f = Entry<void (*)(int)>(m_module, "SetType"))
        f(effect);
}

bool CTransitionPlugin::Next(float progress)
{
    // Also null when no module is loaded, so this one test covers both cases.
    if (!m_next)
        return false;
    m_next(progress);
    return true;
}

} // namespace qlx
