/*
 * Builds small stand-alone files in memory, a program part followed by a project and a trailer,
 * and checks what the reader gets back from them. Damaged copies are made from one good file, so
 * each error can be traced to a single change. The same reader is then tried on a real file and on
 * a missing one, and the form of the GUID is checked by itself.
 */
#include "app/StandAlone.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qlx {
namespace {

const std::string kGuid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// Makes the start of a project file: a length byte of 11, the 11 characters it counts, then filler
// bytes that count up from 0. The filler contains zero bytes, so a reader that treated the project
// as a C string would cut it short.
std::vector<uint8_t> Project(std::size_t bodySize = 20)
{
    std::string text = "\x0BQuillanex30";
    for (std::size_t i = 0; i < bodySize; ++i)
        text += char(i);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> StandAlone(const std::vector<uint8_t>& project, bool oneInstance)
{
    std::vector<uint8_t> trailer = BuildStandAloneTrailer(oneInstance, kGuid, uint32_t(project.size()));
    // The project starts at offset 10, behind a program part that is zero except for its first two
    // bytes. The trailer must come last, since it is found from the end of the file.
    std::vector<uint8_t> file(10 + project.size() + trailer.size(), 0);
    file[0] = 'M';
    file[1] = 'Z';
    std::copy(project.begin(), project.end(), file.begin() + 10);
    std::copy(trailer.begin(), trailer.end(), file.begin() + 10 + long(project.size()));
    return file;
}

TEST(StandAlone, ReadsProjectMarkerAndGuid)
{
    for (bool oneInstance : {false, true}) {
        SStandAloneResult r = ReadStandAloneBytes(StandAlone(Project(), oneInstance));
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.oneInstance, oneInstance);
        EXPECT_EQ(r.guid, kGuid);
        EXPECT_EQ(r.project, Project());
    }
}

TEST(StandAlone, DamagedTrailersGiveTheirMessages)
{
    const std::vector<uint8_t> good = StandAlone(Project(), true);
    // Overwrites the last four bytes, the size field, with the lowest byte first. The marker stays
    // intact, so these files must fail on the project and not on the marker.
    auto withSize = [&](uint32_t s) {
        std::vector<uint8_t> file = good;
        for (int i = 0; i < 4; ++i)
            file[file.size() - 4 + i] = uint8_t(s >> (8 * i));
        return file;
    };
    std::vector<uint8_t> noMarker = good;
    noMarker[noMarker.size() - 14] = 'X';
    std::vector<uint8_t> badMagic = good;
    // Offset 10 is the length byte, so this turns the capital Q of the magic into a small one: the
    // comparison is case-sensitive.
    badMagic[10 + 1] = 'q';

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        EStandAloneError error;
        const char* message;
    };
    const Case cases[] = {
        {"empty file", {}, EStandAloneError::NoMarker, "Corrupted stand-alone file (1)"},
        {"no marker", noMarker, EStandAloneError::NoMarker, "Corrupted stand-alone file (1)"},
        {"size before the file start", withSize(uint32_t(good.size() - 13)), EStandAloneError::BadProject,
         "Corrupted stand-alone file (2)"},
        {"size far too large", withSize(0xFFFFFFFFu), EStandAloneError::BadProject, "Corrupted stand-alone file (2)"},
        {"size inside the trailer", withSize(20), EStandAloneError::BadProject, "Corrupted stand-alone file (2)"},
        {"magic missing", badMagic, EStandAloneError::BadProject, "Corrupted stand-alone file (2)"},
    };
    for (const Case& c : cases) {
        SStandAloneResult r = ReadStandAloneBytes(c.file);
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        // A failed read must not hand out part of a project.
        EXPECT_TRUE(r.project.empty()) << c.name;
    }
}

TEST(StandAlone, ReadsFromAFileAndReportsAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string path = (dir.path() + "/game.exe").toStdString();
    std::vector<uint8_t> bytes = StandAlone(Project(5000), false);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // Closed before reading, so that all the bytes are on disk.
    file.close();

    EXPECT_TRUE(HasStandAloneTrailer(path));
    // The first path is the host file to open. The second is the name shown to the user, as the
    // message for the missing file below proves.
    SStandAloneResult r = ReadStandAlone(path, "Z:\\tmp\\game.exe");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.project, Project(5000));
    EXPECT_FALSE(r.oneInstance);

    std::string missing = (dir.path() + "/none.exe").toStdString();
    EXPECT_FALSE(HasStandAloneTrailer(missing));
    r = ReadStandAlone(missing, "Z:\\tmp\\none.exe");
    EXPECT_EQ(r.error, EStandAloneError::CannotOpen);
    EXPECT_EQ(r.message, "Cannot Open Z:\\tmp\\none.exe\n");
}

TEST(StandAlone, GuidForm)
{
    // Hex digits of either case are accepted. The braces are required, G is no hex digit, and the
    // last example keeps the right length but has a 0 where the first dash belongs.
    EXPECT_TRUE(IsValidGuid(kGuid));
    EXPECT_TRUE(IsValidGuid("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"));
    EXPECT_FALSE(IsValidGuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
    EXPECT_FALSE(IsValidGuid("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}"));
    EXPECT_FALSE(IsValidGuid("{0A1B2C3D04E5F-6071-8293-A4B5C6D7E8F9}"));
}

} // namespace
} // namespace qlx
