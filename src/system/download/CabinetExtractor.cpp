/*
 * Probes, opens and unpacks one cabinet through libmspack and turns failures into diagnostic
 * lines. Extract drives the work: it checks the header itself, lets the library read the file
 * list, adds up the unpacked sizes, then takes the files one by one through path check,
 * extraction, dating and write protection. The first file that fails ends the run, and the files
 * written before it stay on disk and in the result. Nothing is kept between calls but the
 * diagnostics callback.
 */
#include "system/download/CabinetExtractor.h"

#include <mspack.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace qlx {

namespace {

// The installation's error codes, which its diagnostics show.
enum ECabinetError : int {
    // The values are indexes into the name table in ErrorName, so the two must keep the same
    // order.
    kErrorNone = 0,
    kErrorCabinetNotFound = 1,
    kErrorNotACabinet = 2,
    kErrorUnknownVersion = 3,
    kErrorCorrupt = 4,
    kErrorNoMemory = 5,
    kErrorCompressionType = 6,
    kErrorDecompressing = 7,
    kErrorWriting = 8,
};

// Folds libmspack's codes into the installation's. Codes 3 and 6 are never returned here: whatever
// has no case of its own counts as a corrupt cabinet.
int InstallationError(int mspackError)
{
    switch (mspackError) {
    case MSPACK_ERR_OK: return kErrorNone;
    case MSPACK_ERR_OPEN: return kErrorCabinetNotFound;
    case MSPACK_ERR_SIGNATURE: return kErrorNotACabinet;
    case MSPACK_ERR_NOMEMORY: return kErrorNoMemory;
    case MSPACK_ERR_WRITE: return kErrorWriting;
    case MSPACK_ERR_CHECKSUM:
    case MSPACK_ERR_DECRUNCH: return kErrorDecompressing;
    default: return kErrorCorrupt;   // read, seek, data format
    }
}

// The format must hold a %d and then a %s, for the code and its name. A line longer than the
// buffer is cut at 255 characters.
std::string Format(const char* format, int code)
{
    char line[256];
    std::snprintf(line, sizeof line, format, code, std::string(CCabinetExtractor::ErrorName(code)).c_str());
    return line;
}

using TDecompressor = std::unique_ptr<mscab_decompressor, void (*)(mscab_decompressor*)>;

// The file's path below the folder, or empty when the name would leave it.
QString TargetPath(const QString& folder, const mscabd_file& file)
{
    // Without the UTF flag each byte becomes one character, so the conversion cannot fail on odd
    // bytes.
    QString name = (file.attribs & MSCAB_ATTRIB_UTF_NAME) ? QString::fromUtf8(file.filename)
                                                          : QString::fromLatin1(file.filename);
    const QStringList parts = name.split(QChar('\\'));
    // Each part is checked, not just the whole: "sub\a.inf" becomes "sub/a.inf" below the folder,
    // while "\a.inf" has an empty first part and is refused. An empty result makes Extract stop.
    for (const QString& part : parts)
        if (part.isEmpty() || part == "." || part == ".." || part.contains('/'))
            return {};
    return folder + "/" + parts.join('/');
}

// The cabinet's date and time are local time; the file system keeps UTC.
void SetTimes(const QString& path, const mscabd_file& file)
{
    const QDate date(file.date_y, file.date_m, file.date_d);
    const QTime time(file.time_h, file.time_m, file.time_s);
    const QDateTime when(date, time, Qt::LocalTime);
    // A date that does not exist, such as one with month 0, leaves the file with the time of its
    // extraction.
    if (!when.isValid())
        return;
    // The time can only be set on an open file, and ReadWrite opens it without emptying it. This
    // needs write access, so it must come before the read-only attribute is applied.
    QFile target(path);
    if (target.open(QIODevice::ReadWrite))
        target.setFileTime(when.toUTC(), QFileDevice::FileModificationTime);
}

} // namespace

std::string_view CCabinetExtractor::ErrorName(int code)
{
    static constexpr std::array<std::string_view, 12> kNames = {
        "No error", "Cabinet not found", "Not a cabinet", "Unknown cabinet version", "Corrupt cabinet",
        "Memory allocation failed", "Unknown compression type", "Failure decompressing data",
        "Failure writing to target file", "Cabinets in set have different RESERVE sizes",
        "Cabinet returned on fdintNEXT_CABINET is incorrect", "User aborted"};
    // Code 4 gives "Corrupt cabinet"; -1 and 12 lie outside the table and give "Unknown error".
    return code >= 0 && code < int(kNames.size()) ? kNames[size_t(code)] : std::string_view("Unknown error");
}

// "/tmp/a.cab" gives "a.cab" and "/tmp/". The slash stays with the folder, so folder + name is the
// original path again.
std::pair<std::string, std::string> CCabinetExtractor::SplitPath(const std::string& cabinetPath)
{
    const size_t slash = cabinetPath.rfind('/');
    if (slash == std::string::npos)
        return {cabinetPath, std::string()};
    return {cabinetPath.substr(slash + 1), cabinetPath.substr(0, slash + 1)};
}

void CCabinetExtractor::Say(const std::string& line) const
{
    // Calling an empty std::function would throw, so without a receiver the line is dropped.
    if (m_diagnostics)
        m_diagnostics(line);
}

SCabinetResult CCabinetExtractor::Extract(const std::string& cabinetPath, const std::string& targetFolder) const
{
    SCabinetResult result;
    // The unique_ptr destroys the decompressor on each return path; a cabinet opened with it has
    // to be closed before that.
    TDecompressor cabd(mspack_create_cab_decompressor(nullptr), mspack_destroy_cab_decompressor);
    if (!cabd) {
        Say(Format("FDICreate() failed: code %d [%s]\n", kErrorNoMemory));
        return result;
    }
    const QFileInfo info(QString::fromStdString(cabinetPath));
    QFile probe(info.filePath());
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        Say("Unable to open '" + cabinetPath + "' for input\n");
        return result;
    }
    // A cabinet starts with its signature and a header of 36 bytes.
    const QByteArray head = probe.read(36);
    probe.close();
    if (head.size() < 36 || !head.startsWith("MSCF")) {
        Say("FDIIsCabinet() failed: '" + cabinetPath + "' is not a cabinet\n");
        return result;
    }
    // The decompressor takes the cabinet's folder and name together again.
    const auto [name, folder] = SplitPath(cabinetPath);
    const std::string openPath = folder + name;
    mscabd_cabinet* cabinet = cabd->open(cabd.get(), openPath.c_str());
    if (!cabinet) {
        // Without the cabinet signature it is no cabinet; a cabinet whose headers are damaged fails
        // where the files would have been copied.
        const int error = InstallationError(cabd->last_error(cabd.get()));
        if (error == kErrorNotACabinet)
            Say("FDIIsCabinet() failed: '" + cabinetPath + "' is not a cabinet\n");
        else
            Say(Format("FDICopy() failed: code %d [%s]\n", error));
        return result;
    }
    // The sum is kept in 64 bits and taken from the file list before anything is written, so a
    // cabinet that is too large leaves no files behind. Exactly 512 MB still passes.
    uint64_t content = 0;
    for (const mscabd_file* file = cabinet->files; file; file = file->next)
        content += file->length;
    bool ok = content <= kMaxContent;
    if (!ok)
        Say("Cabinet '" + cabinetPath + "' holds more than 512 MB\n");
    const QString root = QString::fromStdString(targetFolder);
    for (mscabd_file* file = cabinet->files; ok && file; file = file->next) {
        const QString target = TargetPath(root, *file);
        if (target.isEmpty()) {
            Say(Format("FDICopy() failed: code %d [%s]\n", kErrorWriting));
            ok = false;
            break;
        }
        // The result is not looked at: if the folder could not be made, extracting into it fails
        // and is reported below.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // A file from an earlier cabinet may be write-protected.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        const QByteArray local = QFile::encodeName(target);
        if (cabd->extract(cabd.get(), file, local.constData()) != MSPACK_ERR_OK) {
            Say(Format("FDICopy() failed: code %d [%s]\n", InstallationError(cabd->last_error(cabd.get()))));
            ok = false;
            break;
        }
        SetTimes(target, *file);
        if (file->attribs & MSCAB_ATTRIB_RDONLY)
            QFile::setPermissions(target, QFile::permissions(target)
                                              & ~(QFileDevice::WriteOwner | QFileDevice::WriteGroup
                                                  | QFileDevice::WriteOther | QFileDevice::WriteUser));
        // Reached only after a successful extraction, so the list never names the file that
        // failed.
        result.files.push_back(target.toStdString());
        if (target.endsWith(".inf", Qt::CaseInsensitive))
            result.infPath = target.toStdString();
    }
    // Both breaks above lead here too. Closing frees the file list, so no file entry may be used
    // after this.
    cabd->close(cabd.get(), cabinet);
    result.ok = ok;
    return result;
}

} // namespace qlx
