#pragma once
// A test program without XDG_RUNTIME_DIR gets a private one for its run, removed when it ends, so
// that Qt does not make (and leave) a shared runtime folder of its own in the temporary folder.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace qlx::test {

class CPrivateRuntimeFolder {
public:
    CPrivateRuntimeFolder()
    {
        if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set)
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "qlx-test-runtime-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            ::chmod(pattern.c_str(), 0700);
            m_folder = pattern;
            ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        }
    }
    ~CPrivateRuntimeFolder()
    {
        if (m_folder.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    CPrivateRuntimeFolder(const CPrivateRuntimeFolder&) = delete;
    CPrivateRuntimeFolder& operator=(const CPrivateRuntimeFolder&) = delete;

private:
    std::string m_folder;
};

} // namespace qlx::test
