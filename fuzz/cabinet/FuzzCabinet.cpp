// Extracts arbitrary bytes as a cabinet, the way the component installation unpacks a download:
// into a folder of its own, which is emptied again after each input.
#include "system/download/CabinetExtractor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString cabinet = dir.path() + "/input.cab";
    const QString target = dir.path() + "/out";
    {
        QFile file(cabinet);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QDir().mkpath(target);
    qlx::CCabinetExtractor extractor([](std::string_view) {});
    (void)extractor.Extract(cabinet.toStdString(), target.toStdString());
    // Write-protected files are removed all the same.
    for (const QString& name : QDir(target).entryList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(target + "/" + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(target).removeRecursively();
    return 0;
}
