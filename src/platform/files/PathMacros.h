#pragma once

// The path macros a project may write in file names and script literals: "<SrcDir>", "<SrcDrive>",
// "<CD>", "<File>", "<Embedded>", "<Windows>", "<System>" and "<Temp>". The player sets the values
// once at start; "<File>" follows the file dialogs and is read at every expansion.

#include <string>
#include <string_view>
#include <utility>

namespace qlx {

class CPathMacros {
public:
    // The full Windows path of the player executable (the stand-alone file): gives "<SrcDir>"
    // (up to the last backslash) and "<SrcDrive>" (up to the first backslash).
    void SetExecutablePath(std::string_view windowsPath);
    void SetSrcDir(std::string value) { m_srcDir = std::move(value); }
    void SetSrcDrive(std::string value) { m_srcDrive = std::move(value); }
    void SetCdDrive(std::string value) { m_cd = std::move(value); }
    void SetLastChosenFile(std::string value) { m_file = std::move(value); }
    void SetEmbeddedFolder(std::string value) { m_embedded = std::move(value); }
    void SetWindowsFolder(std::string value) { m_windows = std::move(value); }
    void SetSystemFolder(std::string value) { m_system = std::move(value); }
    void SetTempFolder(std::string value) { m_temp = std::move(value); }

    const std::string& SrcDir() const { return m_srcDir; }
    const std::string& SrcDrive() const { return m_srcDrive; }
    const std::string& LastChosenFile() const { return m_file; }

    // Never fails; a text without tokens comes back unchanged.
    std::string ExpandPathMacros(std::string_view text) const;

private:
    std::string m_srcDir;
    std::string m_srcDrive;
    std::string m_cd;
    std::string m_file;
    std::string m_embedded;
    std::string m_windows;
    std::string m_system;
    std::string m_temp;
};

inline std::string ExpandPathMacros(const CPathMacros& macros, std::string_view text)
{
    return macros.ExpandPathMacros(text);
}

}  // namespace qlx
