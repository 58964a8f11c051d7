#include "render/transitions/TransitionPlugin.h"

#include <dlfcn.h>

#include <fstream>

namespace qlx {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string NamePart(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Join(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    return IsSeparator(directory.back()) ? directory + name : directory + "\\" + name;
}

// Windows modules start with "MZ"; they cannot run here, and handing one to the loader would only
// fail later or confuse it.
bool IsWindowsModule(const std::string& hostPath)
{
    std::ifstream file(hostPath, std::ios::binary);
    char magic[2] = {};
    return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

template <typename F>
F Entry(void* module, const char* name)
{
    return reinterpret_cast<F>(dlsym(module, name));
}

} // namespace

CTransitionPlugin::~CTransitionPlugin() { Unload(); }

std::vector<std::string> CTransitionPlugin::Candidates(const std::string& fileName, const std::string& directory)
{
    std::vector<std::string> out;
    if (fileName.empty())
        return out;
    const bool hasFolder = fileName.find_first_of("\\/:") != std::string::npos;
    out.push_back(hasFolder ? fileName : Join(directory, fileName));
    const std::string name = NamePart(fileName);
    const std::string inDirectory = Join(directory, name);
    if (inDirectory != out.front())
        out.push_back(inDirectory);
    out.push_back(Join(Join(directory, "Plugins\\"), name));
    return out;
}

bool CTransitionPlugin::Load(const std::string& fileName, const std::string& directory, const TPathResolver& resolve)
{
    Unload();
    for (const std::string& candidate : Candidates(fileName, directory)) {
        std::string host = resolve ? resolve(candidate) : candidate;
        // A bare name would send the loader searching the system's library folders.
        if (!host.empty() && host.find('/') == std::string::npos)
            host = "./" + host;
        if (host.empty() || IsWindowsModule(host))
            continue;
        void* module = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            continue;
        m_module = module;
        m_loadedPath = host;
        m_next = Entry<void (*)(float)>(module, "Next");
        return true;
    }
    return false;
}

void CTransitionPlugin::Unload()
{
    if (m_module)
        dlclose(m_module);
    m_module = nullptr;
    m_next = nullptr;
    m_loadedPath.clear();
}

void CTransitionPlugin::Setup(void* output, void* oldPixels, void* newPixels, int width, int height, int effect)
{
    if (!m_module)
        return;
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
    if (!m_next)
        return false;
    m_next(progress);
    return true;
}

} // namespace qlx
