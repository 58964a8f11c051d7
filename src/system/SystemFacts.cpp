/*
 * Gathers facts about the machine and the system. The processor's part is read with CPUID or from
 * /proc/cpuinfo, depending on the build, while the Windows and DirectX versions come from the
 * player's settings, with fixed defaults. Identify fills in the identity first, because vendor,
 * family and model decide whether the processor may be asked for its own name; TableName supplies
 * a name where that is not done. ProcessorInfo runs Identify once and keeps the result for the
 * whole process.
 */
#include "system/SystemFacts.h"

#include "platform/files/PlayerSettings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define QLX_HAVE_CPUID 1
#endif

namespace qlx {

// Compares whole texts of twelve characters, so the blank at the end of the UMC one counts. Some
// vendors have two spellings; an unlisted text gives kUnknownVendor, which TableName answers with
// "Unknown family".
int32_t CProcessorInfo::VendorCode(std::string_view text)
{
    if (text == "GenuineIntel") return kIntel;
    if (text == "UMC UMC UMC ") return kUmc;
    if (text == "AuthenticAMD" || text == "AMD ISBETTER") return kAmd;
    if (text == "CyrixInstead") return kCyrix;
    if (text == "NexGenDriven") return kNexGen;
    if (text == "CentaurHauls") return kCentaur;
    if (text == "RiseRiseRise") return kRise;
    if (text == "GenuineTMx86" || text == "TransmetaCPU") return kTransmeta;
    if (text == "Geode By NSC") return kNsc;
    return kUnknownVendor;
}

// Chooses by vendor, then mostly by family and model, which are the four-bit values Identify
// reads. The extended model plays no part: model 0x9E counts as 14, and with Intel family 6 that
// gives "Unknown P6 family".
std::string CProcessorInfo::TableName(int32_t vendor, int32_t family, int32_t model, int32_t extendedFamily,
                                      bool multiprocessor)
{
    // Windows-1252: \xAE is the registered sign, \xB5 micro, \x99 the trade mark sign.
    auto pick = [model](std::initializer_list<std::pair<int, const char*>> names, const char* otherwise) {
        for (const auto& [number, text] : names)
            if (number == model)
                return std::string(text);
        return std::string(otherwise);
    };
    switch (vendor) {
    case kAmd:
        if (family == 4)
            return pick({{3, "80486DX2"}, {7, "80486DX2 WriteBack"}, {8, "80486DX4"}, {9, "80486DX4 WriteBack"},
                         {14, "5x86"}, {15, "5x86WB"}}, "Unknown 80486 family");
        if (family == 5)
            return pick({{0, "SSA5 (PR75, PR90, PR100)"}, {1, "5k86 (PR120, PR133)"}, {2, "5k86 (PR166)"},
                         {3, "5k86 (PR200)"}, {6, "K6 (0.30 \xB5m)"}, {7, "K6 (0.25 \xB5m)"}, {8, "K6-2"},
                         {9, "K6-III"}, {13, "K6-2+ or K6-III+ (0.18 \xB5m)"}}, "Unknown 80586 family");
        if (family == 6)
            return pick({{1, "Athlon\x99 (0.25 \xB5m)"}, {2, "Athlon\x99 (0.18 \xB5m)"}, {3, "Duron\x99 (SF core)"},
                         {4, "Athlon\x99 (Thunderbird core)"}, {6, "Athlon\x99 (Palomino core)"},
                         {7, "Duron\x99 (Morgan core)"},
                         {8, multiprocessor ? "Athlon\x99 MP (Thoroughbred core)" : "Athlon\x99 XP (Thoroughbred core)"}},
                        "Unknown K7 family");
        return "Unknown AMD family";
    case kIntel:
        if (family == 3)
            return "Newer i80386 family";
        if (family == 4)
            return pick({{0, "i80486DX-25/33"}, {1, "i80486DX-50"}, {2, "i80486SX"}, {3, "i80486DX2"}, {4, "i80486SL"},
                         {5, "i80486SX2"}, {7, "i80486DX2 WriteBack"}, {8, "i80486DX4"}, {9, "i80486DX4 WriteBack"}},
                        "Unknown 80486 family");
        if (family == 5)
            return pick({{0, "P5 A-Step"}, {1, "P5"}, {2, "P54C"}, {7, "P54C"}, {3, "P24T OverDrive"}, {4, "P55C"},
                         {8, "P55C (0.25\xB5m)"}}, "Unknown Pentium\xAE family");
        if (family == 6)
            return pick({{0, "P6 A-Step"}, {1, "P6"}, {3, "Pentium\xAE II (0.28 \xB5m)"}, {5, "Pentium\xAE II (0.25 \xB5m)"},
                         {6, "Pentium\xAE II With On-Die L2 Cache"}, {7, "Pentium\xAE III (0.25 \xB5m)"},
                         {8, "Pentium\xAE III (0.18 \xB5m) With 256 KB On-Die L2 Cache "},
                         {10, "Pentium\xAE III (0.18 \xB5m) With 1 Or 2 MB On-Die L2 Cache "},
                         {11, "Pentium\xAE III (0.13 \xB5m) With 256 Or 512 KB On-Die L2 Cache "}},
                        "Unknown P6 family");
        if (family == 7)
            return "Intel Merced (IA-64)";
        // Family 15 is told apart by the extended family: 0 goes on to the model list, 1 has a
        // name of its own, and higher values give an empty name instead of an "Unknown" text.
        if (family == 15) {
            if (extendedFamily == 1)
                return "Intel McKinley (IA-64)";
            if (extendedFamily > 1)
                return "";
            return pick({{0, "Pentium\xAE IV (0.18 \xB5m)"}, {1, "Pentium\xAE IV (0.18 \xB5m)"},
                         {2, "Pentium\xAE IV (0.13 \xB5m)"}}, "Unknown Pentium 4 family");
        }
        return "Unknown Intel family";
    case kNsc:
        return "Cx486SLC \\ DLC \\ Cx486S A-Step";
    case kUmc:
        return family == 4 ? pick({{1, "U5D"}, {2, "U5S"}}, "Unknown UMC family") : "Unknown UMC family";
    case kCyrix:
        if (family == 4)
            return pick({{4, "MediaGX GX, GXm"}, {9, "5x86"}}, "Unknown Cx5x86 family");
        if (family == 5)
            return pick({{2, "Cx6x86"}, {4, "MediaGX GXm"}}, "Unknown Cx6x86 family");
        if (family == 6)
            return pick({{0, "6x86MX"}, {5, "Cyrix M2 Core"}, {6, "WinChip C5A Core"}, {7, "WinChip C5B\\C5C Core"},
                         {8, "WinChip C5C-T Core"}}, "Unknown 6x86MX\\Cyrix III family");
        return "Unknown Cyrix family";
    case kNexGen:
        return family == 5 && model == 0 ? "Nx586 or Nx586FPU" : "Unknown NexGen family";
    case kCentaur:
        if (family == 5)
            return pick({{4, "C6"}, {8, "C2"}, {9, "C3"}}, "Unknown IDT\\Centaur family");
        if (family == 6 && model == 6)
            return "VIA Cyrix III - Samuel";
        return "Unknown IDT\\Centaur family";
    case kRise:
        return family == 5 ? pick({{0, "mP6 (0.25 \xB5m)"}, {2, "mP6 (0.18 \xB5m)"}}, "Unknown Rise family")
                           : "Unknown Rise family";
    case kTransmeta:
        if (family == 5)
            return model == 4 ? "Crusoe TM3x00 and TM5x00" : "Unknown Crusoe family";
        return "Unknown Transmeta family";
    default:
        return "Unknown family";
    }
}

std::string CProcessorInfo::CleanBrand(int32_t vendor, std::string_view brand)
{
    std::string text(brand.substr(0, 48));
    // Bytes from the first zero on are dropped, since Identify passes the full 48-byte field
    // whatever the length of the name.
    if (const std::size_t end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    if (vendor == kIntel) {
        // Leading blanks and zero characters (the terminator above ends the zeros of a blank name).
        const std::size_t first = text.find_first_not_of(" 0");
        text = first == std::string::npos ? std::string() : text.substr(first);
    }
    return text;
}

namespace {

#ifdef QLX_HAVE_CPUID
// Whether the vendor lets the extended leaves be asked at all.
bool ExtendedLeavesAllowed(int32_t vendor, int32_t family, int32_t model)
{
    // Decides by the four-bit family and model, so Intel processors of family 6 are not asked and
    // get a table name, while an unknown vendor is asked.
    switch (vendor) {
    case CProcessorInfo::kAmd: return family > 5 || (family == 5 && model >= 6);
    case CProcessorInfo::kIntel: return family >= 15;
    case CProcessorInfo::kCyrix: return (family == 5 && model >= 4) || (family == 6 && model >= 5) || family >= 7;
    case CProcessorInfo::kCentaur: return family > 5 || (family == 5 && model >= 8);
    case CProcessorInfo::kTransmeta: return family >= 5;
    default: return true;
    }
}

// One pass of the clock measurement: time-stamp cycles over `milliseconds` of the monotonic clock
// (the overhead pass stops at once, measuring the cost of the clock reads themselves).
uint64_t TimedPass(int milliseconds, bool overhead)
{
    using Clock = std::chrono::steady_clock;
    const auto target = std::chrono::milliseconds(milliseconds);
    // The cycle counter is read outside the clock reads, so their cost is in the count; the
    // overhead pass measures that cost for the caller to take off.
    const uint64_t startCycles = __rdtsc();
    const auto start = Clock::now();
    if (overhead) {
        while (Clock::now() - start == target) {
        }
    } else {
        while (Clock::now() - start < target) {
        }
    }
    return __rdtsc() - startCycles;
}
#endif

#ifndef QLX_HAVE_CPUID
// Reads the whole file, where processors follow one another: vendor and name keep the first text
// that is not empty and model the first value other than 0, while family and stepping take the
// last one read.
void ReadProcCpuInfo(CProcessorInfo& info)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Blanks and tabs before the colon are cut, and the value starts after the colon and one
        // blank: "stepping : 3" gives "stepping" and "3".
        std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
        if (key == "vendor_id" && info.vendorText.empty())
            info.vendorText = value.substr(0, 12);
        else if (key == "cpu family")
            info.family = std::atoi(value.c_str()) & 15;
        else if (key == "model" && info.model == 0)
            info.model = std::atoi(value.c_str()) & 15;
        else if (key == "stepping")
            info.stepping = std::atoi(value.c_str()) & 15;
        else if ((key == "model name" || key == "Model" || key == "cpu model") && info.name.empty())
            info.name = value.substr(0, 48);
    }
    info.vendor = CProcessorInfo::VendorCode(info.vendorText);
}
#endif

} // namespace

CProcessorInfo CProcessorInfo::Identify()
{
    CProcessorInfo info;
#ifdef QLX_HAVE_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return info;
    char vendor[13] = {};
    // CPUID gives the vendor in the order EBX, EDX, ECX: "Genu", "ineI", "ntel". The thirteenth
    // byte stays zero and ends the text.
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    info.vendorText = vendor;
    info.vendor = VendorCode(info.vendorText);
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        // For 0x000906EA: stepping 10, model 14, family 6, type 0, extended model 9, extended
        // family 0.
        info.stepping = int32_t(a & 15);
        info.model = int32_t((a >> 4) & 15);
        info.family = int32_t((a >> 8) & 15);
        info.type = int32_t((a >> 12) & 15);
        info.extendedModel = int32_t((a >> 16) & 15);
        info.extendedFamily = int32_t((a >> 20) & 255);
        info.hasTimeStampCounter = (d >> 4) & 1;
        info.multiprocessor = ((b >> 16) & 255) > 1;
    }
    if (info.hasTimeStampCounter) {
        const uint64_t timed = TimedPass(50, false);
        const uint64_t overhead = TimedPass(50, true);
        // Cycles per millisecond over 1000 give MHz: 150,000,000 cycles left after the overhead
        // make 3,000,000, then 3000. The divisor 50 must match the length given to TimedPass.
        info.measuredClock = int32_t(((timed - overhead) / 50) / 1000);
    }
    bool brand = false;
    if (ExtendedLeavesAllowed(info.vendor, info.family, info.model) && __get_cpuid(0x80000000, &a, &b, &c, &d)) {
        const unsigned highest = a & 0x7FFFFFFF;
        // The name takes leaves 0x80000002 to 0x80000004, so the highest must be at least 4 once
        // the top bit is off.
        if (highest >= 4) {
            char text[49] = {};
            for (unsigned leaf = 0; leaf < 3; ++leaf) {
                __get_cpuid(0x80000002 + leaf, &a, &b, &c, &d);
                std::memcpy(text + leaf * 16, &a, 4);
                std::memcpy(text + leaf * 16 + 4, &b, 4);
                std::memcpy(text + leaf * 16 + 8, &c, 4);
                std::memcpy(text + leaf * 16 + 12, &d, 4);
            }
            info.name = CleanBrand(info.vendor, std::string_view(text, 48));
            // Set even when the cleaned name is empty, which then stays empty instead of coming
            // from the table.
            brand = true;
        }
    }
    if (!brand)
        info.name = TableName(info.vendor, info.family, info.model, info.extendedFamily, info.multiprocessor);
#else
    ReadProcCpuInfo(info);
    if (info.name.empty())
        info.name = TableName(info.vendor, info.family, info.model, info.extendedFamily);
#endif
    return info;
}

const CProcessorInfo& ProcessorInfo()
{
    // Initialised once, on the first call, even if several threads call together; that call
    // includes the clock measurement.
    static const CProcessorInfo info = CProcessorInfo::Identify();
    return info;
}

std::string WindowsVersionText(const CPlayerSettings* settings)
{
    const std::string text = settings ? settings->Text("system", "windows_version", "5.01.2600") : "5.01.2600";
    unsigned major = 5, minor = 1, build = 2600;
    // A text with fewer than three numbers falls back as a whole: "6.1" gives 5.01.2600, not a
    // mix.
    if (std::sscanf(text.c_str(), "%u.%u.%u", &major, &minor, &build) != 3) {
        major = 5;
        minor = 1;
        build = 2600;
    }
    // For major 4 the low 16 bits are kept, as Windows 95 to Me put the version in the upper half
    // of the build: 67766446 becomes 2222.
    if (major == 4)
        build &= 0xFFFF;
    char out[48];
    // Pads minor to two digits and build to four: 6.1.7601 becomes "6.01.7601". Larger numbers
    // print in full, and three of ten digits still fit in 48 characters.
    std::snprintf(out, sizeof out, "%1u.%02u.%04u", major, minor, build);
    return out;
}

int32_t DirectXLevel(const CPlayerSettings* settings)
{
    const std::string text = settings ? settings->Text("system", "directx", "9.0c") : "9.0c";
    if (text == "none" || text == "0")
        return 0;
    unsigned major = 0, minor = 0;
    // "9.0c" reads as 9 and 0, the letter ending the scan; "8" leaves minor at 0. A text without a
    // leading number gets the highest level.
    if (std::sscanf(text.c_str(), "%u.%u", &major, &minor) < 1)
        return 0x801;
    if (major < 6)
        return 0;
    if (major == 6)
        return minor >= 1 ? 0x601 : 0x600;
    if (major == 7)
        return 0x700;
    if (major == 8 && minor == 0)
        return 0x800;
    return 0x801;
}

} // namespace qlx
