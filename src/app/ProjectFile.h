#pragma once
// A project or stand-alone file that the user names (on the command line, in the open dialog, by
// dropping it on the window), looked at before it is played, so that a mistyped name or a wrong
// file gets a message naming the file by its host path and saying what is wrong with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qlx {

enum class EProjectFileKind : uint8_t {
    Project,      // starts with a project's magic string
    StandAlone,   // ends with a stand-alone trailer
    Unusable,     // see the problem
};

struct SProjectFileCheck {
    EProjectFileKind kind = EProjectFileKind::Unusable;
    std::string problem;   // for Unusable: "Cannot open PATH: no such file", "PATH is a folder", ...
};

SProjectFileCheck CheckProjectFile(const std::string& hostPath);

// Whether bytes start with a project's magic string (a length byte and "Quillanex...").
bool LooksLikeProject(std::span<const uint8_t> bytes);

// The message for a project file that did not load: "PATH is damaged (truncated at byte N)" when
// its data ended too soon, else the reason the reader gave.
std::string DamagedProjectMessage(const std::string& hostPath, const std::string& reason,
                                  std::optional<std::size_t> truncatedAt);

// The filter of the open dialog the player offers when it is started without a project.
inline constexpr const char* kProjectFileFilter =
    "Quillanex projects (*.qxd)|*.qxd|Stand-alone files (*.exe)|*.exe|All files (*.*)|*.*||";

} // namespace qlx
