/*
 * Turns a project into a small PNG by running the player as a child process and reading back the
 * screenshot it leaves. An empty optional means success; a string is the reason there is no
 * picture. All runs of one object share its scratch folder and the same page.png in it, so calls
 * must not overlap.
 */
#include "Thumbnails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace qlx::scan {

namespace {

// The last line the player wrote on its standard error: its reason for ending.
std::string LastLine(const QByteArray& text)
{
    // Trimming first drops the final newline, so "a\nb\n" gives "b" and not an empty last piece.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? std::string() : lines.last().trimmed().toStdString();
}

} // namespace

CThumbnails::CThumbnails(std::string player, std::string scratchFolder, int timeoutMs)
    : m_player(std::move(player)), m_scratch(std::move(scratchFolder)), m_timeoutMs(timeoutMs)
{
}

std::optional<std::string> CThumbnails::Make(const std::string& projectHost, const std::string& pngPath)
{
    const QDir scratch(QString::fromStdString(m_scratch));
    for (const char* sub : {"config", "data", "run", "bin"})
        scratch.mkpath(sub);
    QFile::setPermissions(scratch.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString shot = scratch.filePath("page.png");
    // A picture left from the previous project would otherwise pass for this one's when the player
    // writes none.
    QFile::remove(shot);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
    environment.insert("XDG_DATA_HOME", scratch.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", scratch.filePath("run"));
    environment.insert("PATH", scratch.filePath("bin"));
    QProcess player;
    player.setProcessEnvironment(environment);
    // The player starts in the project's folder, as it does when the project is opened from there.
    const QFileInfo project(QString::fromStdString(projectHost));
    // Since the child starts here, the project is passed to it by absolute path.
    player.setWorkingDirectory(project.absolutePath());
    // The project's own time is bounded too, so that a waiting start script ends in virtual time.
    player.start(QString::fromStdString(m_player),
                 {"--headless", "--max-time", "2000", "--timeout", QString::number(std::max(1, m_timeoutMs / 1000 - 5)),
                  "--screenshot", shot, "--", project.absoluteFilePath()});
    if (!player.waitForStarted(m_timeoutMs))
        return "the player " + m_player + " did not start";
    player.closeWriteChannel();
    // The player's own limit is 5 s shorter, at least 1 s: with 30000 ms it gets 25 s, and the
    // kill is for one that overruns that.
    if (!player.waitForFinished(m_timeoutMs)) {
        player.kill();
        player.waitForFinished(-1);
        return "the player did not finish within " + std::to_string(m_timeoutMs / 1000) + " s";
    }
    // The picture decides, not the exit code.
    const QImage page(shot);
    if (page.isNull()) {
        const std::string reason = LastLine(player.readAllStandardError());
        return "the player wrote no screenshot" + (reason.empty() ? std::string() : ": " + reason);
    }
    // Only shrinks: 640 x 480 becomes 320 x 240, while a page 200 wide stays as it is.
    const QImage small = page.width() > kMaxWidth ? page.scaledToWidth(kMaxWidth, Qt::SmoothTransformation) : page;
    if (!small.save(QString::fromStdString(pngPath), "PNG"))
        return "cannot write " + pngPath;
    return std::nullopt;
}

} // namespace qlx::scan
