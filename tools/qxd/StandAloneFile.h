#pragma once
// The trailer behind a project appended to a player executable (ours or a Windows .exe):
//   project (P bytes) | 11-byte one-instance marker | 38-character GUID | "STANDALONE" | S
// with S, 32-bit little-endian, = P + 49.

#include <cstdint>
#include <span>
#include <string>

namespace qlx::qxd {

struct CStandAlone {
    bool present = false;          // the file ends with "STANDALONE" and a size
    bool valid = false;            // and the project magic stands where the size says
    std::string message;           // the player's message when present but not valid
    bool oneInstance = false;
    std::string guid;
    std::span<const uint8_t> project;   // the P project bytes
};

CStandAlone FindStandAlone(std::span<const uint8_t> file);

} // namespace qlx::qxd
