#pragma once
// Cabinets for the tests, made with Debian's gcab from files the test writes (the program defines
// QLX_GCAB).

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qlx::test {

// Writes the files (name, content) into folder/parts, each modified at `modified`, and packs them
// (compressed when asked) into folder/name; returns the cabinet's path.
inline std::string MakeCabinet(const std::string& folder, const std::string& name,
                               const std::vector<std::pair<std::string, QByteArray>>& files, bool compressed = false,
                               QDateTime modified = QDateTime(QDate(2004, 6, 15), QTime(13, 45, 30), Qt::LocalTime))
{
    const QString parts = QString::fromStdString(folder) + "/parts-" + QString::fromStdString(name);
    QDir().mkpath(parts);
    QStringList arguments = {"-c", "-n"};
    if (compressed)
        arguments << "-z";
    const QString cabinet = QString::fromStdString(folder + "/" + name);
    arguments << cabinet;
    for (const auto& [file, content] : files) {
        QFile out(parts + "/" + QString::fromStdString(file));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.setFileTime(modified, QFileDevice::FileModificationTime);
        out.close();
        arguments << parts + "/" + QString::fromStdString(file);
    }
    QProcess gcab;
    gcab.start(QLX_GCAB, arguments);
    EXPECT_TRUE(gcab.waitForFinished(60000)) << "gcab";
    EXPECT_EQ(gcab.exitCode(), 0) << gcab.readAllStandardError().toStdString();
    return cabinet.toStdString();
}

inline QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteAll(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace qlx::test
