#pragma once
// The facts of the machine that scripts read: the processor (procfreq, proctype), the Windows
// version (winver) and the DirectX level, the last two from the player's settings since Linux
// has neither.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

class CPlayerSettings;

// The processor record: identification from CPUID on x86 (from /proc/cpuinfo elsewhere), the
// clock measured with the time-stamp counter over 50 ms of the monotonic clock, the name from the
// brand string or the name table.
class CProcessorInfo {
public:
    enum EVendor : int32_t {
        kAmd = 0, kIntel = 1, kNsc = 2, kUmc = 3, kCyrix = 4, kNexGen = 5, kCentaur = 6, kRise = 7,
        kTransmeta = 8, kUnknownVendor = 9,
    };

    // Runs the identification and the clock measurement.
    static CProcessorInfo Identify();

    // procfreq: the measured clock when there is one, else the estimated clock (-1: unknown).
    int32_t Clock() const { return measuredClock ? *measuredClock : estimatedClock; }
    // proctype, bytes in Windows-1252.
    const std::string& Name() const { return name; }

    static int32_t VendorCode(std::string_view vendorText);
    // The name of the table for a processor without a brand string.
    static std::string TableName(int32_t vendor, int32_t family, int32_t model, int32_t extendedFamily,
                                 bool multiprocessor = false);
    // Brand text as read from the three brand leaves: Intel's leading blanks and zeros are dropped.
    static std::string CleanBrand(int32_t vendor, std::string_view brand);

    int32_t vendor = kUnknownVendor;
    bool hasTimeStampCounter = false;
    int32_t estimatedClock = -1;
    bool multiprocessor = false;
    std::optional<int32_t> measuredClock;
    int32_t type = 0, family = 0, model = 0, stepping = 0, extendedFamily = 0, extendedModel = 0;
    std::string name;
    std::string vendorText;
};

// The record of this machine, made once for the process on first use (the measurement takes
// 100 ms of busy waiting, which no window should pay for unless a script asks).
const CProcessorInfo& ProcessorInfo();

// winver: "%1d.%02d.%04d" of system.windows_version (default 5.01.2600; for major version 4 only
// the low 16 bits of the build).
std::string WindowsVersionText(const CPlayerSettings* settings);

// The DirectX level of system.directx (default 9.0c): major * 256 + minor, one of 0, 0x600, 0x601,
// 0x700, 0x800, 0x801; versions after 8.1 are 0x801.
int32_t DirectXLevel(const CPlayerSettings* settings);

} // namespace qlx
