#pragma once
// The event log of a run (--log): one line per event of interest. Texts in log lines and in the
// variable listing use one escape rule, so that every line stays one line and splits on tabs.

#include <cstdio>
#include <string>
#include <string_view>

namespace qlx {

// Tab, line feed and backslash become \t, \n and \\; everything else is kept.
std::string EscapeLogText(std::string_view text);

class CRunLog {
public:
    CRunLog() = default;
    ~CRunLog();
    CRunLog(const CRunLog&) = delete;
    CRunLog& operator=(const CRunLog&) = delete;

    // "-" is standard output; an empty path leaves the log off. False when the file cannot be made.
    bool Open(const std::string& hostPath);
    bool enabled() const { return m_file != nullptr; }
    // Writes the line as given (callers escape the texts they put in) and a line feed, and flushes,
    // so that a reader of the log sees each event as it happens.
    void Write(std::string_view line);
    void Close();

private:
    std::FILE* m_file = nullptr;
    bool m_ownsFile = false;
};

} // namespace qlx
