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

void CRunLog::Write(std::string_view line)
{
    if (!m_file)
        return;
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

void CRunLog::Close()
{
    if (m_file && m_ownsFile)
        std::fclose(m_file);
    m_file = nullptr;
    m_ownsFile = false;
}

} // namespace qlx
