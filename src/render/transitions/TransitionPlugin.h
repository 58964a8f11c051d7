#pragma once
// A transition plug-in: a shared library with C entry points that draws each frame itself.
//   SetBuffer(void* output)      SetBufferIn(void* oldPixels)   SetBufferOut(void* newPixels)
//   SetDim(int width, int height)                               SetType(int effect)
//   Next(float progress)         writes the output (32-bit B, G, R, x, rows bottom-up)
// Every entry is optional.
//
// Loading a library runs its code, so plug-ins come only from the player's own plug-in folders,
// which the user fills: a project names its plug-in, and the name is matched there by its file
// name alone. A library the project carries, or any file in a folder it names, is never loaded.

#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CTransitionPlugin {
public:
    CTransitionPlugin() = default;
    ~CTransitionPlugin();
    CTransitionPlugin(const CTransitionPlugin&) = delete;
    CTransitionPlugin& operator=(const CTransitionPlugin&) = delete;

    // The player's plug-in folders, in the order they are searched: "qlxplayer/plugins" under
    // $XDG_DATA_HOME (~/.local/share when that is not set), then the installed folder.
    static std::vector<std::string> DefaultFolders();
    static std::string InstalledFolder();

    // The host path of the library the project's plug-in name stands for: its file name (after
    // the last "\" or "/") with ".so" in place of its ending, or as written, in any letter case
    // (projects were written on a system that ignores it), in the first folder that holds one.
    // Only regular files count. Empty when no folder has it.
    static std::string Find(std::string_view pluginName, const std::vector<std::string>& folders);

    // Frees the module held before, then loads what Find gives. False when nothing loads.
    bool Load(std::string_view pluginName, const std::vector<std::string>& folders);
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }
    const std::string& LoadedPath() const { return m_loadedPath; }

    // Hands the buffers, size and effect number to the module (each call only if it has the entry).
    void Setup(void* output, void* oldPixels, void* newPixels, int width, int height, int effect);
    // One frame; false when the module has no "Next".
    bool Next(float progress);

private:
    void* m_module = nullptr;
    void (*m_next)(float) = nullptr;
    std::string m_loadedPath;
};

} // namespace qlx
