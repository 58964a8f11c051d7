#pragma once
// A transition plug-in: a shared library with C entry points that draws each frame itself.
//   SetBuffer(void* output)      SetBufferIn(void* oldPixels)   SetBufferOut(void* newPixels)
//   SetDim(int width, int height)                               SetType(int effect)
//   Next(float progress)         writes the output (32-bit B, G, R, x, rows bottom-up)
// Every entry is optional. Libraries built for Windows (an "MZ" file) are never loaded.

#include <functional>
#include <string>
#include <vector>

namespace qlx {

class CTransitionPlugin {
public:
    // Turns a path as the project writes it (Windows form) into a host path; empty when it cannot.
    using TPathResolver = std::function<std::string(const std::string& windowsPath)>;

    CTransitionPlugin() = default;
    ~CTransitionPlugin();
    CTransitionPlugin(const CTransitionPlugin&) = delete;
    CTransitionPlugin& operator=(const CTransitionPlugin&) = delete;

    // The paths tried, in order: the file name (in `directory` when it names no folder), then its
    // name part in `directory`, then in `directory`\Plugins.
    static std::vector<std::string> Candidates(const std::string& fileName, const std::string& directory);

    // Frees the module held before, then loads the first candidate that opens. False when none does.
    bool Load(const std::string& fileName, const std::string& directory, const TPathResolver& resolve);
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
