#pragma once
// A thumbnail of a project's first page: the plain player plays the project headless and writes
// a screenshot, which is scaled down. The player runs as a separate process bounded in real time,
// so a project that hangs or crashes it costs one missing thumbnail and nothing more. It runs with
// settings, profile store, C: drive and instance lock of its own (a scratch folder) and without a
// search path, so that a scanned project neither reads nor changes what the user's player keeps,
// finds no Wine and no program by bare name, and never hands itself to a copy already running.

#include <optional>
#include <string>

namespace qlx::scan {

class CThumbnails {
public:
    static constexpr int kMaxWidth = 320;

    // player: host path of the plain player; scratchFolder: an empty folder the runs may use.
    CThumbnails(std::string player, std::string scratchFolder, int timeoutMs);

    // Writes the first page of the project at projectHost as a PNG at most kMaxWidth wide; the
    // reason when there is none.
    std::optional<std::string> Make(const std::string& projectHost, const std::string& pngPath);

private:
    std::string m_player;
    std::string m_scratch;
    int m_timeoutMs;
};

} // namespace qlx::scan
