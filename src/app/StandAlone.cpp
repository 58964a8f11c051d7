/*
 * Reads the project and the trailer fields back out of a stand-alone file, working from its end.
 * ReadStandAlone loads at most the last 63 bytes from disk first and ReadStandAloneBytes passes
 * its whole buffer, but both need CheckTail to validate the marker and S before anything else,
 * since S then gives the project's start as file size - 14 - S. The magic word is tested there
 * last. HasStandAloneTrailer compares the marker alone and never reads S.
 */
#include "app/StandAlone.h"

#include "platform/LittleEndian.h"
#include "platform/files/HostFileSystem.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include <unistd.h>

namespace qlx {

namespace {

constexpr std::string_view kMagicWord = "Quillanex";

// A FIFO or device named as the stand-alone file is refused rather than waited on.
bool OpenRegularFile(QFile& file, const std::string& hostPath)
{
    const int fd = OpenRegularFileForReading(hostPath);
    if (fd < 0)
        return false;
    // Until open succeeds the descriptor belongs to this function, so a failure has to close it;
    // afterwards AutoCloseHandle makes the QFile close it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

SStandAloneResult Fail(EStandAloneError error, std::string message)
{
    SStandAloneResult result;
    result.error = error;
    result.message = std::move(message);
    return result;
}

// The tail holds at least the last kStandAloneTrailerSize bytes of the file (all of it when shorter).
// Checks the trailer and returns S, or fails.
SStandAloneResult CheckTail(const uint8_t* tail, std::size_t tailSize, uint64_t fileSize, uint32_t& s)
{
    // The 14 bytes are the marker (10) and S (4). Testing tailSize first also keeps fileSize - 14
    // below from wrapping round.
    if (tailSize < 14 || std::memcmp(tail + tailSize - 14, kStandAloneMarker.data(), 10) != 0)
        return Fail(EStandAloneError::NoMarker, "Corrupted stand-alone file (1)");
    s = LoadLE32(tail + tailSize - 4);
    // The project needs room for its length byte and magic word in front of the 49 counted bytes.
    if (uint64_t(s) > fileSize - 14 || s < kStandAloneCountedTail + 1 + kMagicWord.size())
        return Fail(EStandAloneError::BadProject, "Corrupted stand-alone file (2)");
    SStandAloneResult result;
    // S now lies between 59 and fileSize - 14, so the file has at least 73 bytes and the tail
    // holds the whole 63-byte trailer; this pointer cannot fall before the buffer.
    const uint8_t* trailer = tail + tailSize - kStandAloneTrailerSize;
    result.oneInstance = std::memcmp(trailer, kOneInstanceMarker.data(), 11) == 0;
    result.guid.assign(reinterpret_cast<const char*>(trailer + 11), kGuidLength);
    return result;
}

// Skips the length byte without comparing it. The caller must have at least 10 bytes at
// projectStart, which CheckTail's lower bound on S ensures.
bool MagicAt(const uint8_t* projectStart)
{
    return std::memcmp(projectStart + 1, kMagicWord.data(), kMagicWord.size()) == 0;
}

} // namespace

SStandAloneResult ReadStandAloneBytes(const std::vector<uint8_t>& file)
{
    uint32_t s = 0;
    SStandAloneResult result = CheckTail(file.data(), file.size(), file.size(), s);
    if (!result.ok())
        return result;
    // For a 1000-byte file with S = 149 the project starts at 1000 - 14 - 149 = 837 and is 100
    // bytes long, ending at 937 where the trailer begins.
    const uint8_t* start = file.data() + file.size() - 14 - s;
    if (!MagicAt(start))
        return Fail(EStandAloneError::BadProject, "Corrupted stand-alone file (2)");
    result.project.assign(start, start + (s - kStandAloneCountedTail));
    return result;
}

SStandAloneResult ReadStandAlone(const std::string& hostPath, std::string_view shownPath)
{
    QFile file;
    std::string cannotOpen = "Cannot Open " + std::string(shownPath) + "\n";
    if (!OpenRegularFile(file, hostPath))
        return Fail(EStandAloneError::CannotOpen, cannotOpen);
    const uint64_t fileSize = uint64_t(file.size());
    const std::size_t tailSize = std::size_t(std::min<uint64_t>(fileSize, kStandAloneTrailerSize));
    std::vector<uint8_t> tail(tailSize);
    if (!file.seek(qint64(fileSize - tailSize))
        || file.read(reinterpret_cast<char*>(tail.data()), qint64(tailSize)) != qint64(tailSize))
        return Fail(EStandAloneError::CannotOpen, cannotOpen);
    uint32_t s = 0;
    SStandAloneResult result = CheckTail(tail.data(), tail.size(), fileSize, s);
    if (!result.ok())
        return result;
    const std::size_t projectSize = s - kStandAloneCountedTail;
    // S comes from the file and may ask for more memory than there is; that becomes an ordinary
    // failed result.
    try {
        result.project.resize(projectSize);
    } catch (const std::bad_alloc&) {
        return Fail(EStandAloneError::OutOfMemory, "Out of memory.");
    }
    if (!file.seek(qint64(fileSize - 14 - s))
        || file.read(reinterpret_cast<char*>(result.project.data()), qint64(projectSize)) != qint64(projectSize))
        return Fail(EStandAloneError::CannotOpen, cannotOpen);
    if (!MagicAt(result.project.data()))
        return Fail(EStandAloneError::BadProject, "Corrupted stand-alone file (2)");
    return result;
}

bool HasStandAloneTrailer(const std::string& hostPath)
{
    QFile file;
    if (!OpenRegularFile(file, hostPath) || file.size() < qint64(kStandAloneTrailerSize))
        return false;
    char marker[10];
    return file.seek(file.size() - 14) && file.read(marker, 10) == 10
        && std::memcmp(marker, kStandAloneMarker.data(), 10) == 0;
}

} // namespace qlx
