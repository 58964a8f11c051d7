// Cabinet extraction: files, times and the read-only mark as the cabinet has them, the INF file
// rule, paths without a folder, and damaged cabinets and hostile names failing with the
// installation's diagnostic lines.

#include "system/download/CabinetExtractor.h"

#include "support/CabinetFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::MakeCabinet;
using test::ReadAll;

class CabinetExtractorTest : public ::testing::Test {
protected:
    CabinetExtractorTest() : extractor([this](std::string_view line) { lines.emplace_back(line); })
    {
        root = dir.path().toStdString();
        target = root + "/temp";
        QDir().mkpath(QString::fromStdString(target));
    }

    QTemporaryDir dir;
    std::string root;
    std::string target;
    std::vector<std::string> lines;
    CCabinetExtractor extractor;
};

TEST_F(CabinetExtractorTest, ExtractsFilesWithTheirTimesAndTheLastInfFile)
{
    const QByteArray big(200000, 'x');
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        const std::string cabinet = MakeCabinet(root, compressed ? "z.cab" : "s.cab",
                                                {{"first.INF", "[Version]"}, {"data.bin", big}, {"second.inf", "[Strings]"}},
                                                compressed);
        const SCabinetResult result = extractor.Extract(cabinet, target);
        ASSERT_TRUE(result.ok) << (lines.empty() ? "" : lines.back());
        EXPECT_EQ(result.files.size(), 3u);
        EXPECT_EQ(ReadAll(target + "/data.bin"), big);
        EXPECT_EQ(ReadAll(target + "/first.INF"), "[Version]");
        EXPECT_EQ(result.infPath, target + "/second.inf") << "a later INF file replaces an earlier one";
        const QDateTime modified = QFileInfo(QString::fromStdString(target + "/data.bin")).lastModified();
        EXPECT_EQ(modified, QDateTime(QDate(2004, 6, 15), QTime(13, 45, 30), Qt::LocalTime));
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(CabinetExtractorTest, ReadOnlyFilesAreWriteProtected)
{
    std::string cabinet = MakeCabinet(root, "ro.cab", {{"locked.txt", "keep"}, {"open.txt", "free"}});
    // gcab marks every file "archive" only; the read-only bit goes into the attributes that come
    // just before the name.
    QByteArray bytes = ReadAll(cabinet);
    const qsizetype name = bytes.indexOf("locked.txt");
    ASSERT_GT(name, 2);
    bytes[name - 2] = char(bytes[name - 2] | 0x01);
    test::WriteAll(cabinet, bytes);
    ASSERT_TRUE(extractor.Extract(cabinet, target).ok);
    auto writable = [this](const char* name) {
        return (QFile::permissions(QString::fromStdString(target + "/" + name)) & QFileDevice::WriteOwner) != 0;
    };
    EXPECT_FALSE(writable("locked.txt"));
    EXPECT_TRUE(writable("open.txt"));
    // Extracting again replaces the protected file.
    EXPECT_TRUE(extractor.Extract(cabinet, target).ok);
}

TEST_F(CabinetExtractorTest, PathWithoutAFolderIsTheCurrentFolders)
{
    EXPECT_EQ(CCabinetExtractor::SplitPath("swflash.cab"), std::make_pair(std::string("swflash.cab"), std::string()));
    EXPECT_EQ(CCabinetExtractor::SplitPath("/tmp/a/swflash.cab"),
              std::make_pair(std::string("swflash.cab"), std::string("/tmp/a/")));
    MakeCabinet(root, "swflash.cab", {{"a.txt", "a"}});
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(root));
    const SCabinetResult result = extractor.Extract("swflash.cab", target);
    QDir::setCurrent(before);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(ReadAll(target + "/a.txt"), "a");
}

TEST_F(CabinetExtractorTest, DamagedCabinetsFailWithTheirDiagnostic)
{
    // Text that compresses into real codes, so that most of the cabinet is their data block.
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + QByteArray::number(i * 7919 % 100003) + " of the test\n";
    const std::string good = MakeCabinet(root, "good.cab", {{"a.bin", text}}, true);
    const QByteArray bytes = ReadAll(good);
    ASSERT_GT(bytes.size(), 20000);
    test::WriteAll(root + "/cut.cab", bytes.left(bytes.size() / 2));
    QByteArray garbled = bytes;
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 2000; ++i)
        garbled[i] = char(garbled[i] ^ 0x5A);
    test::WriteAll(root + "/garbled.cab", garbled);
    test::WriteAll(root + "/text.cab", "this is no cabinet at all");
    const struct {
        std::string file;
        std::string line;
    } cases[] = {
        {root + "/missing.cab", "Unable to open '" + root + "/missing.cab' for input\n"},
        {root + "/text.cab", "FDIIsCabinet() failed: '" + root + "/text.cab' is not a cabinet\n"},
        {root + "/cut.cab", "FDICopy() failed: code 4 [Corrupt cabinet]\n"},
        {root + "/garbled.cab", "FDICopy() failed: code 7 [Failure decompressing data]\n"},
    };
    for (const auto& c : cases) {
        lines.clear();
        EXPECT_FALSE(extractor.Extract(c.file, target).ok) << c.file;
        EXPECT_EQ(lines, (std::vector<std::string>{c.line})) << c.file;
    }
}

TEST_F(CabinetExtractorTest, NamesThatLeaveTheFolderAreRefused)
{
    std::string cabinet = MakeCabinet(root, "evil.cab", {{"zz_evil.txt", "boo"}});
    QByteArray bytes = ReadAll(cabinet);
    const qsizetype name = bytes.indexOf("zz_evil.txt");
    ASSERT_GE(name, 0);
    bytes.replace(name, 3, "..\\");
    test::WriteAll(cabinet, bytes);
    EXPECT_FALSE(extractor.Extract(cabinet, target).ok);
    EXPECT_EQ(lines, (std::vector<std::string>{"FDICopy() failed: code 8 [Failure writing to target file]\n"}));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root + "/evil.txt")));
}

TEST(CabinetErrorNamesTest, CodesHaveTheInstallationsNames)
{
    EXPECT_EQ(CCabinetExtractor::ErrorName(0), "No error");
    EXPECT_EQ(CCabinetExtractor::ErrorName(9), "Cabinets in set have different RESERVE sizes");
    EXPECT_EQ(CCabinetExtractor::ErrorName(11), "User aborted");
    EXPECT_EQ(CCabinetExtractor::ErrorName(12), "Unknown error");
    EXPECT_EQ(CCabinetExtractor::ErrorName(-1), "Unknown error");
}

} // namespace
} // namespace qlx
