// The installation of the Flash component, which is Ruffle here: a cabinet from the download
// location is installed only when its SHA-256 is the one the settings name and it holds a Ruffle
// build; it is fetched once per process and deleted after every attempt.

#include "system/download/FlashInstaller.h"

#include "support/CabinetFiles.h"
#include "platform/headless/HeadlessDialogs.h"
#include "support/LoopbackServer.h"
#include "system/download/DownloadViews.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qlx {
namespace {

class FlashInstallerTest : public ::testing::Test {
protected:
    FlashInstallerTest()
    {
        root = dir.path().toStdString();
        QDir().mkpath(QString::fromStdString(root + "/temp"));
        services.dialogs = &dialogs;
        services.makeView = [this]() -> std::unique_ptr<IDownloadView> {
            ++views;
            return std::make_unique<CHeadlessDownloadView>();
        };
        services.tempFolder = root + "/temp";
        services.componentFolder = root + "/components/ruffle";
        services.isRuffleBuild = [](const std::string& folder) {
            return QFileInfo(QString::fromStdString(folder + "/ruffle.js")).isFile()
                && !QDir(QString::fromStdString(folder)).entryList({"*.wasm"}, QDir::Files).isEmpty();
        };
        services.diagnostics = [this](std::string_view line) { lines.emplace_back(line); };
        services.log = [this](std::string_view line) { log.emplace_back(line); };
    }

    std::string RuffleCabinet(const std::string& name = "ruffle.cab")
    {
        return test::MakeCabinet(root, name, {{"ruffle.js", "window.RufflePlayer = {};"}, {"core.wasm", "\0asm"},
                                              {"flash.inf", "[Version]"}}, true);
    }

    QTemporaryDir dir;
    std::string root;
    CHeadlessDialogs dialogs;
    SFlashInstallerServices services;
    int views = 0;
    std::vector<std::string> lines;
    std::vector<std::string> log;
};

TEST_F(FlashInstallerTest, OnlyTheCabinetTheSettingsNameIsInstalled)
{
    const std::string cabinet = RuffleCabinet();
    const std::string sha = CFlashInstaller::Sha256Of(cabinet);
    ASSERT_EQ(sha.size(), 64u);

    CFlashInstaller unset(services);
    EXPECT_FALSE(unset.InstallFromCabinet(cabinet));
    EXPECT_EQ(lines.back(), "The downloaded cabinet is not installed: flash.download_sha256 is not set\n");

    services.expectedSha256 = std::string(64, '0');
    CFlashInstaller wrong(services);
    EXPECT_FALSE(wrong.InstallFromCabinet(cabinet));
    EXPECT_EQ(lines.back(), "The downloaded cabinet is not installed: its SHA-256 is " + sha +
                                ", flash.download_sha256 says " + std::string(64, '0') + "\n");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(services.componentFolder)));

    services.expectedSha256 = QString::fromStdString(sha).toUpper().toStdString();
    CFlashInstaller right(services);
    EXPECT_TRUE(right.InstallFromCabinet(cabinet));
    EXPECT_EQ(test::ReadAll(services.componentFolder + "/ruffle.js"), "window.RufflePlayer = {};");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(services.componentFolder + "/core.wasm")).isFile());
}

TEST_F(FlashInstallerTest, CabinetWithoutRuffleIsNotInstalled)
{
    const std::string cabinet = test::MakeCabinet(root, "other.cab", {{"Flash.ocx", "MZ"}, {"flash.inf", "x"}});
    services.expectedSha256 = CFlashInstaller::Sha256Of(cabinet);
    CFlashInstaller installer(services);
    EXPECT_FALSE(installer.InstallFromCabinet(cabinet));
    EXPECT_EQ(lines.back(), "The downloaded cabinet holds no Ruffle build\n");
}

TEST_F(FlashInstallerTest, DownloadRunsOnceAndTheCabinetGoes)
{
    const std::string cabinet = RuffleCabinet();
    test::CLoopbackServer server("http", root);
    services.downloadUrl = server.Url("ruffle.cab");
    services.expectedSha256 = CFlashInstaller::Sha256Of(cabinet);
    CFlashInstaller installer(services);
    EXPECT_TRUE(installer.DownloadAndInstallFlash());
    EXPECT_EQ(log, (std::vector<std::string>{"download " + server.Url("ruffle.cab") + " -> done"}));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root + "/temp/swflash.cab")));
    QDir(QString::fromStdString(services.componentFolder)).removeRecursively();
    EXPECT_TRUE(installer.DownloadAndInstallFlash()) << "the first outcome";
    EXPECT_EQ(views, 1) << "no second dialog";
}

TEST_F(FlashInstallerTest, EmptyLocationFailsAsAFailedConnection)
{
    CFlashInstaller installer(services);
    dialogs.QueueAnswer(kIdCancel);
    std::vector<std::string> boxes;
    dialogs.SetLogSink([&boxes](std::string_view line) { boxes.emplace_back(line); });
    EXPECT_FALSE(installer.DownloadAndInstallFlash());
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "message-box Flash Player Download | Failed to connect to the download location.\\n\\nNo "
                         "download location is set (flash.download_url). -> 2"}));
    EXPECT_TRUE(installer.Attempted());
}

} // namespace
} // namespace qlx
