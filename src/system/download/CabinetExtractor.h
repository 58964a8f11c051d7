#pragma once
// Unpacks a Microsoft Cabinet file (libmspack) into a folder, the way the component installation
// unpacks the cabinet it downloaded: every file lands in the folder under its name in the cabinet,
// gets the cabinet's modification time (a local DOS date and time) and is write-protected when the
// cabinet marks it read-only; the last file whose name ends in ".inf" (any letter case) is
// remembered as the INF file. What goes wrong is written as one diagnostic line, in the words the
// installation has always used for them.
//
// Names in the cabinet are taken as paths below the folder ("\" separates folders); a name that
// would leave the folder (an absolute path, "..") fails the extraction. The hidden, system and
// archive attributes have no counterpart on Linux and are not kept; nor is a creation time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

struct SCabinetResult {
    bool ok = false;
    std::string infPath;                 // host path of the INF file, empty when there was none
    std::vector<std::string> files;      // host paths of the files written, in cabinet order
};

class CCabinetExtractor {
public:
    // Cabinets whose files hold more than this are refused (the Ruffle build is some 30 MB).
    static constexpr uint64_t kMaxContent = uint64_t(512) << 20;

    // diagnostics receives each diagnostic line (with its line break).
    explicit CCabinetExtractor(std::function<void(std::string_view line)> diagnostics)
        : m_diagnostics(std::move(diagnostics)) {}

    // Extracts the cabinet at cabinetPath (a host path) into targetFolder (which must exist).
    SCabinetResult Extract(const std::string& cabinetPath, const std::string& targetFolder) const;

    // The cabinet's name (after the last "/") and folder (up to and including it); a path without a
    // separator is all name and an empty folder.
    static std::pair<std::string, std::string> SplitPath(const std::string& cabinetPath);
    // The installation's names for the decompressor's error codes (0 to 11, else "Unknown error").
    static std::string_view ErrorName(int code);

private:
    void Say(const std::string& line) const;

    std::function<void(std::string_view)> m_diagnostics;
};

} // namespace qlx
