/*
 * Fetches the cabinet into the temporary folder, compares its SHA-256 with the expected one,
 * unpacks it and puts the Ruffle build found inside in place of the installed one. Each stage runs
 * only if the one before it succeeded, except that the check is made whatever the download
 * reported. The first call's outcome is kept in two flags that later calls answer from.
 */
#include "system/download/FlashInstaller.h"

#include "system/download/CabinetExtractor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qlx {

void CFlashInstaller::Say(const std::string& line) const
{
    if (m_services.diagnostics)
        m_services.diagnostics(line);
}

// Reads the file through the hash rather than into memory. The result is 64 lower-case hexadecimal
// digits, or an empty string when the file cannot be opened or read.
std::string CFlashInstaller::Sha256Of(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex().toStdString();
}

// A failed first attempt is final too: later calls return false without trying again. Calling
// InstallFromCabinet directly leaves both flags alone.
bool CFlashInstaller::DownloadAndInstallFlash()
{
    if (m_attempted)
        return m_installed;
    const std::string cabinet = m_services.tempFolder + "/swflash.cab";
    std::vector<SDownloadItem> queue;
    SDownloadItem item;
    item.url = m_services.downloadUrl;
    item.localPath = cabinet;
    queue.push_back(item);
    std::unique_ptr<IDownloadView> view = m_services.makeView ? m_services.makeView() : nullptr;
    // Without a view nothing is downloaded. The dialog's result goes to the log only;
    // InstallFromCabinet judges the file itself.
    if (view) {
        CDownloadDialog dialog(queue, *view, m_services.dialogs, m_services.limits);
        const bool received = dialog.Run();
        if (m_services.log)
            m_services.log("download " + ShownUrl(m_services.downloadUrl) + " -> " + (received ? "done" : "failed"));
    }
    queue.clear();
    m_installed = InstallFromCabinet(cabinet);
    // Runs after success and failure alike. The owner gets write permission first, because some
    // platforms refuse to delete a read-only file.
    QFile::setPermissions(QString::fromStdString(cabinet), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(QString::fromStdString(cabinet));
    m_attempted = true;
    return m_installed;
}

bool CFlashInstaller::InstallFromCabinet(const std::string& cabinetPath)
{
    // No file is the normal case after a cancelled or failed download, so it gets no diagnostic
    // line.
    if (!QFileInfo(QString::fromStdString(cabinetPath)).isFile())
        return false;
    // A program from the network runs only when it is the one the settings name.
    const std::string sha = Sha256Of(cabinetPath);
    // Sha256Of writes lower case, so a setting such as " AB12 " has to become "ab12" before the
    // two can match.
    const std::string expected = QString::fromStdString(m_services.expectedSha256).trimmed().toLower().toStdString();
    // The empty setting is tested on its own: an unreadable file also hashes to an empty string,
    // and the two would otherwise count as equal.
    if (expected.empty() || sha != expected) {
        Say(expected.empty() ? "The downloaded cabinet is not installed: flash.download_sha256 is not set\n"
                             : "The downloaded cabinet is not installed: its SHA-256 is " + sha +
                                   ", flash.download_sha256 says " + expected + "\n");
        return false;
    }
    CCabinetExtractor extractor(m_services.diagnostics);
    const SCabinetResult extracted = extractor.Extract(cabinetPath, m_services.tempFolder);
    if (!extracted.ok)
        return false;
    // The build is where its script lies.
    for (const std::string& file : extracted.files) {
        const QFileInfo info(QString::fromStdString(file));
        if (info.fileName() != "ruffle.js")
            continue;
        const std::string folder = info.absolutePath().toStdString();
        // The first folder that passes is the one installed, and a failed copy of it ends the
        // search. Without an isRuffleBuild function no folder passes.
        if (m_services.isRuffleBuild && m_services.isRuffleBuild(folder))
            return CopyBuild(folder, extracted.files);
    }
    Say("The downloaded cabinet holds no Ruffle build\n");
    return false;
}

bool CFlashInstaller::CopyBuild(const std::string& buildFolder, const std::vector<std::string>& files)
{
    // The new copy is made beside the old one and then takes its place, so that a failed copy
    // leaves the old one as it was.
    const QString target = QString::fromStdString(m_services.componentFolder);
    const QString fresh = target + ".new";
    // Leftovers of an interrupted copy must go, since QFile::copy does not overwrite an existing
    // file.
    QDir(fresh).removeRecursively();
    const QDir build(QString::fromStdString(buildFolder));
    for (const std::string& file : files) {
        const QString source = QString::fromStdString(file);
        const QString relative = build.relativeFilePath(source);
        // Files outside the build folder are left out. With the build in /t/web, /t/setup.inf
        // becomes "../setup.inf" and is skipped, while /t/web/core/a.js lands in core/a.js of the
        // new copy.
        if (relative.startsWith("../"))
            continue;
        const QString destination = fresh + "/" + relative;
        QDir().mkpath(QFileInfo(destination).absolutePath());
        if (!QFile::copy(source, destination)) {
            Say("Cannot copy " + file + " into " + fresh.toStdString() + "\n");
            QDir(fresh).removeRecursively();
            return false;
        }
        // A copy takes over its source's permissions; this keeps a read-only source from leaving a
        // read-only file.
        QFile::setPermissions(destination, QFile::permissions(destination) | QFileDevice::WriteOwner);
    }
    // Reached only when all files are copied. The old folder has to go first because the rename
    // does not replace an existing one.
    QDir(target).removeRecursively();
    if (!QDir().rename(fresh, target)) {
        Say("Cannot install Ruffle into " + target.toStdString() + "\n");
        return false;
    }
    return !m_services.isRuffleBuild || m_services.isRuffleBuild(target.toStdString());
}

} // namespace qlx
