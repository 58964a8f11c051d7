#include "app/RunLog.h"

#include "platform/headless/HeadlessDialogs.h"

namespace qlx {

std::string EscapeLogText(std::string_view text)
{
    // The headless dialogs write their log lines with the same rule.
    return EscapeForLog(text);
}

CRunLog::~CRunLog()
{
    Close();
}

bool CRunLog::Open(const std::string& hostPath)
{
    Close();
    if (hostPath.empty())
        return true;
    if (hostPath == "-") {
        m_file = stdout;
        return true;
    }
    m_file = std::fopen(hostPath.c_str(), "wb");
    m_ownsFile = m_file != nullptr;
    return m_file != nullptr;
}

namespace {

constexpr std::string_view kErrorLine = "script-error ";
// A script error with more lines than this after it is not taken as a repeating group.
constexpr size_t kMaxGroupLines = 4;

} // namespace

void CRunLog::Write(std::string_view line)
{
    if (!m_file)
        return;
    const bool error = line.starts_with(kErrorLine);
    if (!m_group.empty()) {
        const bool groupEnds = m_matched == m_group.size();
        if (error && groupEnds)
            m_matched = 0;   // a complete repeat: the next group starts here
        if (m_matched < m_group.size() && line == m_group[m_matched] && (m_matched > 0 || error)) {
            if (++m_matched == m_group.size())
                ++m_repeats;
            return;
        }
        if (!error && groupEnds && m_repeats == 0 && m_group.size() < kMaxGroupLines) {
            // Still the first occurrence of the group: the line belongs to it.
            m_group.emplace_back(line);
            m_matched = m_group.size();
            Put(line);
            return;
        }
        FlushRepeats();
    }
    if (error) {
        m_group.assign(1, std::string(line));
        m_matched = 1;
    }
    Put(line);
}

void CRunLog::FlushRepeats()
{
    if (m_repeats > 0)
        Put("repeated " + std::to_string(m_repeats) + " | " + m_group.front().substr(kErrorLine.size()));
    // A repeat that broke off part way: its lines were held back and still belong in the log.
    if (m_matched < m_group.size())
        for (size_t i = 0; i < m_matched; ++i)
            Put(m_group[i]);
    m_group.clear();
    m_matched = 0;
    m_repeats = 0;
}

void CRunLog::Put(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

void CRunLog::Close()
{
    if (m_file)
        FlushRepeats();
    if (m_file && m_ownsFile)
        std::fclose(m_file);
    m_file = nullptr;
    m_ownsFile = false;
}

} // namespace qlx
