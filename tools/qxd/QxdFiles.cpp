#include "Qxd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace qlx::qxd {

bool ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // One read of the whole file: a collection scan reads many large ones.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size >= 0) {
        bytes.resize(size_t(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        bytes.resize(size_t(in.gcount()));
    } else {
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool WriteHostFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (out)
        out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string FindBarePlayer()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / kBarePlayerName, folder / QLX_BARE_PLAYER_FROM_BINDIR / kBarePlayerName,
          folder / ".." / ".." / "src" / "app" / kBarePlayerName}) {
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.lexically_normal().string();
    }
    return {};
}

int Fail(const std::string& message)
{
    std::cerr << "qxd: " << message << "\n";
    return 1;
}

} // namespace qlx::qxd

namespace qlx::qxd {

bool LoadProjectFile(const std::string& path, const CLoadOptions& options, std::vector<uint8_t>& bytes,
                     CProjectLoadResult& result, CStandAlone& standAlone)
{
    std::string error;
    if (!ReadHostFile(path, bytes, error)) {
        Fail(error);
        return false;
    }
    standAlone = FindStandAlone(bytes);
    if (standAlone.present && !standAlone.valid) {
        Fail(path + ": " + standAlone.message);
        return false;
    }
    result = LoadProject(standAlone.present ? standAlone.project : std::span<const uint8_t>(bytes), options);
    if (!result.ok) {
        if (result.messages.empty())
            Fail(path + ": " + result.error);
        for (const std::string& message : result.messages)
            Fail(path + ": " + message);
        return false;
    }
    return true;
}

} // namespace qlx::qxd
