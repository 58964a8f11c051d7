// A download pass against loopback HTTP and FTP servers: sizes, transfers with and without a
// length, redirects, authentication, the texts of progress and status, and every way a server can
// misbehave (stalling, redirecting forever, sending fewer bytes than announced, refusing).

#include "system/download/DownloadPass.h"

#include "support/CabinetFiles.h"
#include "support/LoopbackServer.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace qlx {
namespace {

using test::CLoopbackServer;

class CRecordingReport : public IDownloadReport {
public:
    std::vector<std::string> statuses;
    std::vector<std::string> itemTexts;
    std::vector<std::string> remaining;
    std::vector<std::pair<int64_t, int64_t>> progress;
    std::deque<std::optional<SCredentials>> logins;
    std::vector<std::pair<std::string, bool>> asked;   // url, proxy
    std::function<void()> onProgress;

    void Status(const std::string& text) override { statuses.push_back(text); }
    void ItemText(const std::string& text) override { itemTexts.push_back(text); }
    void Remaining(const std::string& text) override { remaining.push_back(text); }
    void Progress(int64_t position, int64_t range) override
    {
        progress.emplace_back(position, range);
        if (onProgress)
            onProgress();
    }
    std::optional<SCredentials> Authenticate(const std::string& url, bool proxy) override
    {
        asked.emplace_back(url, proxy);
        if (logins.empty())
            return std::nullopt;
        std::optional<SCredentials> login = logins.front();
        logins.pop_front();
        return login;
    }
};

class DownloadPassTest : public ::testing::Test {
protected:
    DownloadPassTest()
    {
        root = dir.path().toStdString();
        QByteArray payload;
        for (int i = 0; i < 6000; ++i)
            payload += "payload line " + QByteArray::number(i) + "\n";
        this->payload = payload;
        test::WriteAll(root + "/file.bin", payload);
    }

    // Downloads one URL into out.bin; true when the pass says it is all done.
    bool Download(const std::string& url, SDownloadLimits limits = {})
    {
        queue = {SDownloadItem{url, root + "/out.bin", "", 0, false}};
        CDownloadPass pass(queue, report, cancel, limits);
        const bool done = pass.Run();
        error = pass.Error();
        return done;
    }

    QTemporaryDir dir;
    std::string root;
    QByteArray payload;
    std::vector<SDownloadItem> queue;
    CRecordingReport report;
    std::atomic<bool> cancel{false};
    std::string error;
};

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(DownloadPassTest, FileWithALengthIsReceivedWithProgressAndStatus)
{
    CLoopbackServer server("http", root);
    ASSERT_TRUE(Download(server.Url("file.bin"))) << error;
    EXPECT_EQ(test::ReadAll(root + "/out.bin"), payload);
    EXPECT_TRUE(queue[0].done);
    EXPECT_EQ(queue[0].size, payload.size());
    EXPECT_EQ(queue[0].displayName, "file.bin");
    const QRegularExpression itemText("^\\d+ KB of " + QString::number(payload.size() / 1024) + " KB \\(\\d+%\\)$");
    ASSERT_FALSE(report.itemTexts.empty());
    for (const std::string& text : report.itemTexts)
        EXPECT_TRUE(itemText.match(QString::fromStdString(text)).hasMatch()) << text;
    EXPECT_FALSE(report.remaining.empty()) << "size and total are known";
    EXPECT_EQ(report.progress.back(), std::make_pair(int64_t(payload.size()), int64_t(payload.size())));
    for (const std::string& status : {std::string("Getting file information..."), std::string("Resolving 127.0.0.1"),
                                      std::string("Connecting to 127.0.0.1"), std::string("Connected to 127.0.0.1"),
                                      std::string("Sending request..."), std::string("Receiving...")})
        EXPECT_TRUE(Contains(report.statuses, status)) << status;
}

TEST_F(DownloadPassTest, RedirectRestartsAtTheNewAddress)
{
    CLoopbackServer server("http", root);
    ASSERT_TRUE(Download(server.Url("found/file.bin"))) << error;
    EXPECT_EQ(test::ReadAll(root + "/out.bin"), payload);
    EXPECT_EQ(queue[0].displayName, "file.bin");
    EXPECT_TRUE(Contains(report.statuses, "Redirecting to " + server.Url("file.bin")));
    ASSERT_TRUE(Download(server.Url("moved/file.bin"))) << error;
}

TEST_F(DownloadPassTest, AnswerWithoutALengthShowsKilobytesOnly)
{
    CLoopbackServer server("http", root);
    ASSERT_TRUE(Download(server.Url("nolength/file.bin"))) << error;
    EXPECT_EQ(test::ReadAll(root + "/out.bin"), payload);
    EXPECT_EQ(queue[0].size, payload.size()) << "the size is what came";
    ASSERT_FALSE(report.itemTexts.empty());
    for (const std::string& text : report.itemTexts)
        EXPECT_EQ(text.find(" of "), std::string::npos) << text;
    EXPECT_TRUE(report.remaining.empty());
}

TEST_F(DownloadPassTest, ServersThatMisbehaveFailTheirPass)
{
    CLoopbackServer server("http", root);
    SDownloadLimits quick;
    quick.timeoutSeconds = 1;
    quick.maxRedirects = 5;
    const std::string file = server.Url("file.bin");
    const struct {
        std::string url;
        std::string error;
    } cases[] = {
        {server.Url("short/file.bin"), "Error opening " + server.Url("short/file.bin") + ".\n\nThe server sent " +
                                           std::to_string(payload.size()) + " of the " +
                                           std::to_string(payload.size() + 1000) + " bytes it announced."},
        {server.Url("redirect/0"), "Error opening " + server.Url("redirect/0") + ".\n\nThe server redirected it more than 5 times."},
        {server.Url("stall-body/file.bin"), "Error opening " + server.Url("stall-body/file.bin") +
                                                ".\n\nThe server sent nothing for 1 seconds."},
        {server.Url("missing.bin"), "Error opening " + server.Url("missing.bin") + ".\n\nThe server returned status code 404."},
        {"gopher://127.0.0.1/x", "Error opening gopher://127.0.0.1/x.\n\nOnly http, https and ftp addresses can be downloaded."},
        {"", "Failed to connect to the download location.\n\nNo download location is set (flash.download_url)."},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Download(c.url, quick)) << c.url;
        EXPECT_EQ(error, c.error) << c.url;
        EXPECT_FALSE(queue[0].done);
    }
    // Nobody listens on port 1.
    EXPECT_FALSE(Download("http://127.0.0.1:1/file.bin", quick));
    EXPECT_TRUE(error.starts_with("Failed to connect to 127.0.0.1.\n\n")) << error;
}

TEST_F(DownloadPassTest, LongerAnswerStopsAtItsAnnouncedLength)
{
    CLoopbackServer server("http", root);
    ASSERT_TRUE(Download(server.Url("long/file.bin"))) << error;
    EXPECT_EQ(test::ReadAll(root + "/out.bin"), payload.left(payload.size() - 10));
}

TEST_F(DownloadPassTest, AuthenticationAsksAndSendsTheRequestAgain)
{
    CLoopbackServer server("http", root);
    report.logins = {SCredentials{"user", "wrong"}, SCredentials{"user", "secret"}};
    ASSERT_TRUE(Download(server.Url("auth/file.bin"))) << error;
    EXPECT_EQ(test::ReadAll(root + "/out.bin"), payload);
    ASSERT_GE(report.asked.size(), 2u);
    EXPECT_FALSE(report.asked[0].second);

    report.asked.clear();
    EXPECT_FALSE(Download(server.Url("auth/file.bin")));
    EXPECT_EQ(error, "Error opening " + server.Url("auth/file.bin") + ".\n\nThe server asked for a user name and password.");
    EXPECT_FALSE(Download(server.Url("proxy-auth/file.bin")));
    ASSERT_FALSE(report.asked.empty());
    EXPECT_TRUE(report.asked.back().second) << "407 asks for the proxy's user";
}

TEST_F(DownloadPassTest, FtpGivesSizesAndFiles)
{
    CLoopbackServer server("ftp", root);
    CDownloadPass probe(queue, report, cancel, {});
    EXPECT_EQ(probe.RemoteSize(server.Url("file.bin")), payload.size());
    EXPECT_EQ(probe.RemoteSize(server.Url("missing.bin")), 0);
    ASSERT_TRUE(Download(server.Url("file.bin", "user:secret"))) << error;
    EXPECT_EQ(test::ReadAll(root + "/out.bin"), payload);
    EXPECT_FALSE(Download(server.Url("missing.bin")));
    EXPECT_TRUE(error.starts_with("Error opening " + server.Url("missing.bin"))) << error;
}

TEST_F(DownloadPassTest, PasswordsInAddressesAreNeverShown)
{
    EXPECT_EQ(ShownUrl("ftp://user:secret@host/a.cab"), "ftp://user:***@host/a.cab");
    EXPECT_EQ(ShownUrl("http://host/a.cab"), "http://host/a.cab");
    CLoopbackServer server("ftp", root);
    EXPECT_FALSE(Download(server.Url("missing.bin", "user:secret")));
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
}

TEST_F(DownloadPassTest, CancelEndsThePassWithoutAnError)
{
    CLoopbackServer server("http", root);
    report.onProgress = [this] { cancel = true; };
    EXPECT_FALSE(Download(server.Url("stall-body/file.bin")));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_FALSE(queue[0].done);
}

TEST(DownloadRemainingTest, RemainingTimeFromTotalElapsedAndBytes)
{
    const struct {
        uint64_t total, elapsed, bytes;
        const char* text;
    } cases[] = {
        {1000, 1, 500, "0:00:01"}, {100000, 10, 1000, "0:16:30"}, {1u << 30, 7200, 1u << 20, "2046:00:00"},
        {500, 5, 1000, "0:00:00"},   // more bytes than the total: nothing remains
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDownloadPass::RemainingText(c.total, c.elapsed, c.bytes), c.text) << c.total << " " << c.bytes;
}

} // namespace
} // namespace qlx
