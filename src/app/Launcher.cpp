/*
 * Writes requests to start something to the log and, for mode 5 alone, starts a detached copy of
 * the player's own binary. The copy's arguments are first written as one quoted line, then split
 * again and turned from the project's code page into Unicode.
 */
#include "app/Launcher.h"

#include "app/CommandLine.h"
#include "app/RunLog.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qlx {

CDefaultLauncher::CDefaultLauncher(TLog log, bool startNewCopies, std::string ownExecutable, CCodePage codePage)
    : m_log(std::move(log)), m_startNewCopies(startNewCopies), m_ownExecutable(std::move(ownExecutable)),
      m_codePage(std::move(codePage))
{
}

std::string CDefaultLauncher::NewCopyCommandLine(std::string_view project, std::string_view parameter)
{
    std::string line;
    if (!project.empty())
        line = "\"" + std::string(project) + "\"";
    if (!parameter.empty())
        line += " \"" + std::string(kNewWindowPrefix) + std::string(parameter) + "\"";
    return line;
}

uint32_t CDefaultLauncher::LaunchTarget(std::string_view program, std::string_view parameters, int32_t mode)
{
    // A mode outside 1 to 5 is dropped before the log line, so it leaves no trace.
    if (mode < 1 || mode > 5)
        return 0;
    if (m_log)
        m_log("launch " + std::to_string(mode) + " " + EscapeLogText(program) + " | " + EscapeLogText(parameters));
    // Modes 1 to 4 stop here, already logged; so does mode 5 when no binary is named.
    if (mode != 5 || !m_startNewCopies || m_ownExecutable.empty())
        return 0;
    // The new copy splits its command line by the player's own rules, so it gets the same
    // arguments a Windows copy would.
    QStringList arguments;
    for (const std::string& argument : ParseCommandLine(NewCopyCommandLine(program, parameters)))
        arguments << m_codePage.ToUnicode(argument);
    QProcess::startDetached(QString::fromStdString(m_ownExecutable), arguments);
    return 0;
}

} // namespace qlx
