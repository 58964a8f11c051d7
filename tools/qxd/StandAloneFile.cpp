#include "StandAloneFile.h"

#include "platform/LittleEndian.h"

#include <cstring>

namespace qlx::qxd {

namespace {
constexpr size_t kTail = 11 + 38;   // counted in S behind the project
constexpr size_t kMarker = 10 + 4;  // "STANDALONE" and S
} // namespace

CStandAlone FindStandAlone(std::span<const uint8_t> file)
{
    CStandAlone result;
    if (file.size() < kMarker || std::memcmp(file.data() + file.size() - kMarker, "STANDALONE", 10) != 0) {
        result.message = "Corrupted stand-alone file (1)";
        return result;
    }
    result.present = true;
    const uint8_t* s = file.data() + file.size() - 4;
    const uint64_t size = LoadLE32(s);
    // The size must reach back to a project magic ("Quillanex" after its length byte) and cover
    // the marker and GUID.
    if (size > file.size() - kMarker || size < kTail + 10 ||
        std::memcmp(file.data() + file.size() - kMarker - size + 1, "Quillanex", 9) != 0) {
        result.message = "Corrupted stand-alone file (2)";
        return result;
    }
    const size_t start = file.size() - kMarker - size_t(size);
    result.valid = true;
    result.project = file.subspan(start, size_t(size) - kTail);
    const uint8_t* marker = file.data() + file.size() - kMarker - kTail;
    result.oneInstance = std::memcmp(marker, "ONEINSTANCE", 11) == 0;
    result.guid.assign(reinterpret_cast<const char*>(marker + 11), 38);
    return result;
}

} // namespace qlx::qxd
