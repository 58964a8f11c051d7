/*
 * Gives the subcommands their file access, their error printing and the way to a loaded project.
 * LoadProjectFile ties these together: it reads the bytes, looks for a project embedded in them,
 * and loads either that part or the whole file. ReadHostFile and WriteHostFile hand their error
 * text back, while LoadProjectFile prints its own through Fail. Its standAlone result can point
 * into the caller's bytes, so that buffer must stay alive and unchanged while the result is used.
 */
#include "Qxd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx::qxd {

bool ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // A regular file is read in one go into a buffer of the size it has now (a collection scan
    // reads many large ones, into the same buffer); anything else until its end.
    struct stat info {};
    const bool sized = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.resize(sized ? size_t(info.st_size) : 0);
    size_t filled = 0;
    bool ok = true;
    // A sized read ends when the buffer is full, so bytes appended to the file meanwhile are left
    // out; other sources run until read returns 0.
    while (!sized || filled < bytes.size()) {
        // The buffer grows only once it is full, so a short read from a pipe continues in the room
        // that is left.
        if (!sized && filled == bytes.size())
            bytes.resize(filled + 65536);
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        filled += size_t(got);
    }
    ::close(fd);
    // Cuts the unused tail: the rest of the last growth step, or what a file lost by shrinking
    // after fstat.
    bytes.resize(filled);
    if (!ok) {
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
    // Buffered data may be written out only here, so a full disk can first show as a failed close.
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
    // The link names the running executable, so the search does not depend on the working
    // directory or PATH.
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
        // The general error is printed only when the loader left no messages of its own.
        if (result.messages.empty())
            Fail(path + ": " + result.error);
        for (const std::string& message : result.messages)
            Fail(path + ": " + message);
        return false;
    }
    return true;
}

} // namespace qlx::qxd
