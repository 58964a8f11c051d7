// qxd pack: a stand-alone player made of the plain player, the project and the trailer.

#include "app/StandAlone.h"
#include "Qxd.h"
#include "writer/ProjectBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qlx {
namespace {

// Each test gets its own temporary directory with a fresh project and player, so no output carries
// over from one test to another.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_project = Write("game.qxd", CProjectBuilder().Build());
        // Any file stands in for the plain player: pack only copies it.
        m_player = Write("player", std::vector<uint8_t>{'\x7f', 'E', 'L', 'F', 1, 2, 3});
    }

    // Returns the full path. The file is closed when it goes out of scope, so the bytes are on
    // disk before pack reads them. EXPECT is used because ASSERT needs a function that returns
    // void.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = (m_dir.path() + "/").toStdString() + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        return path;
    }

    std::vector<uint8_t> Read(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    std::string Out(const std::string& name) { return (m_dir.path() + "/").toStdString() + name; }

    QTemporaryDir m_dir;
    std::string m_project;
    std::string m_player;
};

TEST_F(PackTest, AppendsProjectAndTrailerToThePlayer)
{
    const std::string guid = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    ASSERT_EQ(qxd::CmdPack({m_project, "-o", Out("game"), "--one-instance", "--guid", guid, "--player", m_player}), 0);
    std::vector<uint8_t> packed = Read(Out("game"));
    SStandAloneResult r = ReadStandAloneBytes(packed);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(r.oneInstance);
    EXPECT_EQ(r.guid, guid);
    EXPECT_EQ(r.project, Read(m_project));
    // The player written by SetUp is 7 bytes long and must lead the packed file unchanged.
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 7), Read(m_player));
    // Write sets no execute permission, so the bit has to come from the pack command.
    EXPECT_TRUE(QFile::permissions(QString::fromStdString(Out("game"))) & QFileDevice::ExeOwner);
}

TEST_F(PackTest, SameProjectSameGuidAndARepackReplacesTheProject)
{
    ASSERT_EQ(qxd::CmdPack({m_project, "-o", Out("a"), "--player", m_player}), 0);
    ASSERT_EQ(qxd::CmdPack({m_project, "-o", Out("b"), "--player", m_player}), 0);
    SStandAloneResult a = ReadStandAloneBytes(Read(Out("a")));
    ASSERT_TRUE(a.ok());
    EXPECT_FALSE(a.oneInstance);
    EXPECT_TRUE(IsValidGuid(a.guid)) << a.guid;
    // No GUID was given, so equal files show that the generated one is repeatable and not random.
    EXPECT_EQ(Read(Out("a")), Read(Out("b")));

    // A stand-alone file as the player gives its plain part; as the project, its project.
    ASSERT_EQ(qxd::CmdPack({Out("a"), "-o", Out("c"), "--player", Out("a")}), 0);
    // If the project and trailer already in a were kept as part of the player, c would be longer
    // than a.
    EXPECT_EQ(Read(Out("c")), Read(Out("a")));
}

TEST_F(PackTest, RefusesBadArguments)
{
    // In order: no output option, an output option without its value, a malformed GUID, a player
    // that does not exist, a project that is none, and an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {m_project},
        {m_project, "-o"},
        {m_project, "-o", Out("x"), "--guid", "{not-a-guid}", "--player", m_player},
        {m_project, "-o", Out("x"), "--player", Out("missing")},
        {m_player, "-o", Out("x"), "--player", m_player},   // not a project
        {m_project, "-o", Out("x"), "--bogus"},
    };
    for (const auto& args : cases) {
        EXPECT_NE(qxd::CmdPack(args), 0);
        // A refusal must leave no output behind. The cases share the name x, so a file left by one
        // would fail the later ones too.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(Out("x"))));
    }
}

} // namespace
} // namespace qlx
