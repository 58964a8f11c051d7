/*
 * Sorts a file by its content before it is played, and words the messages for files that cannot be
 * used. Missing paths, folders and special files are ruled out before anything is opened. The
 * first bytes then decide for a project, and only when they do not match is a stand-alone trailer
 * looked for; the file's extension plays no part.
 */
#include "app/ProjectFile.h"

#include "app/StandAlone.h"
#include "model/Project.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qlx {

namespace {

// The path as the user knows it, made absolute so that a name typed in the wrong folder shows
// which folder was looked in.
std::string Shown(const std::string& hostPath)
{
    return QFileInfo(QString::fromStdString(hostPath)).absoluteFilePath().toStdString();
}

} // namespace

// The first byte is a length and may exceed the magic's own, as the magic need only begin the
// string. That extra byte is why the size must be strictly greater.
bool LooksLikeProject(std::span<const uint8_t> bytes)
{
    constexpr std::string_view magic = kMagicWord;
    return bytes.size() > magic.size() && bytes[0] >= magic.size()
        && std::equal(magic.begin(), magic.end(), bytes.begin() + 1);
}

SProjectFileCheck CheckProjectFile(const std::string& hostPath)
{
    SProjectFileCheck check;
    const QFileInfo info(QString::fromStdString(hostPath));
    const std::string shown = Shown(hostPath);
    if (!info.exists()) {
        check.problem = "Cannot open " + shown + ": no such file";
        return check;
    }
    if (info.isDir()) {
        check.problem = shown + " is a folder";
        return check;
    }
    if (!info.isFile()) {
        check.problem = shown + " is not a regular file";
        return check;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        check.problem = "Cannot open " + shown + ": " + (info.isReadable() ? "it cannot be read" : "permission denied");
        return check;
    }
    // A shorter file gives fewer bytes, which LooksLikeProject rejects by size.
    const QByteArray head = file.read(1 + qint64(kMagicWord.size()));
    file.close();
    if (LooksLikeProject(std::span(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size())))) {
        check.kind = EProjectFileKind::Project;
        return check;
    }
    if (HasStandAloneTrailer(hostPath)) {
        check.kind = EProjectFileKind::StandAlone;
        return check;
    }
    check.problem = shown + " is not a project file";
    return check;
}

std::string DamagedProjectMessage(const std::string& hostPath, const std::string& reason,
                                  std::optional<std::size_t> truncatedAt)
{
    // Tests presence, not value, so truncation at byte 0 is reported too.
    if (truncatedAt)
        return Shown(hostPath) + " is damaged (truncated at byte " + std::to_string(*truncatedAt) + ")";
    std::string why = reason;
    // The reason goes inside brackets, so "bad size." becomes "(bad size)"; one made only of stops
    // and line feeds counts as empty.
    while (!why.empty() && (why.back() == '.' || why.back() == '\n'))
        why.pop_back();
    return Shown(hostPath) + " is damaged (" + (why.empty() ? std::string("it cannot be read") : why) + ")";
}

} // namespace qlx
