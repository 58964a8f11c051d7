#pragma once
// Shared pieces of the qxd subcommands: host files, the project inside a stand-alone file, and
// the subcommand entry points (one file each).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qlx::qxd {

bool ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool WriteHostFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// A subcommand gets its arguments after the subcommand name and returns the exit status.
int CmdBuild(const std::vector<std::string>& args);
int CmdDump(const std::vector<std::string>& args);
int CmdInfo(const std::vector<std::string>& args);
int CmdExtract(const std::vector<std::string>& args);
int CmdPack(const std::vector<std::string>& args);
int CmdCheck(const std::vector<std::string>& args);
int CmdScan(const std::vector<std::string>& args);

// The plain player (it carries no project), under the name qlxplayer-bare: beside qxd, in its
// installed libexec folder, or in the build tree. Empty when there is none.
inline constexpr const char* kBarePlayerName = "qlxplayer-bare";
std::string FindBarePlayer();

// Prints "qxd: message" to the standard error and returns 1 (usage errors return 2 themselves).
int Fail(const std::string& message);

// What build does short of writing the file: reads the whole description, writes the project in
// memory and loads it as the player would. False with every problem found ("FILE:LINE:COLUMN:
// WHERE: WHAT") when any step refuses it.
bool BuildDescription(const std::string& path, std::optional<int> version, bool packed, std::vector<uint8_t>& bytes,
                      std::vector<std::string>& problems);

} // namespace qlx::qxd

#include "model/Project.h"
#include "StandAloneFile.h"

namespace qlx::qxd {

// Reads a project file, or the project inside a stand-alone file, and loads it. On failure it
// prints the player's messages (or the reason, for failures the player does not show) and returns
// false. bytes keeps the file alive for standAlone's view.
bool LoadProjectFile(const std::string& path, const CLoadOptions& options, std::vector<uint8_t>& bytes,
                     CProjectLoadResult& result, CStandAlone& standAlone);

} // namespace qlx::qxd
