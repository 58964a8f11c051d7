/*
 * Reads the kernel's memory text into one string, finds each figure by the name that starts its
 * line and scales it to bytes. A failed lookup travels up as an empty optional and becomes zeros
 * only at the last step.
 */
#include "platform/PhysicalMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace qlx {

namespace {

// The value of a "Name:   1234 kB" line, in bytes.
std::optional<uint64_t> Field(std::string_view text, std::string_view name)
{
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The colon must follow the name directly, so a longer name with the same beginning does
        // not match. The size test comes first to keep the index inside the line.
        if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':')
            continue;
        line.remove_prefix(name.size() + 1);
        uint64_t value = 0;
        bool digits = false;
        for (char c : line) {
            if (c >= '0' && c <= '9') {
                value = value * 10 + uint64_t(c - '0');
                digits = true;
            } else if (digits) {
                break;
            }
        }
        if (!digits)
            return std::nullopt;
        // "MemFree:   1234 kB" gives 1234 * 1024 = 1263616; without the unit the number is
        // returned as it stands.
        return line.find("kB") != std::string_view::npos ? value * 1024 : value;
    }
    return std::nullopt;
}

} // namespace

std::optional<SPhysicalMemory> ParseMemInfo(std::string_view text)
{
    const std::optional<uint64_t> total = Field(text, "MemTotal");
    std::optional<uint64_t> available = Field(text, "MemAvailable");
    // A MemAvailable line without digits also ends up here.
    if (!available)
        available = Field(text, "MemFree");
    if (!total || !available)
        return std::nullopt;
    return SPhysicalMemory{*total, *available};
}

SPhysicalMemory PhysicalMemory()
{
    std::ifstream file("/proc/meminfo");
    std::stringstream text;
    text << file.rdbuf();
    return ParseMemInfo(text.str()).value_or(SPhysicalMemory{});
}

} // namespace qlx
