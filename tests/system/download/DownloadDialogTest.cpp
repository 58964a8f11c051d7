// The download dialog's worker and decisions: Retry after an error fetches only what is not done,
// Cancel asks first and ends a transfer that waits on the network, and what the view is shown.

#include "system/download/DownloadDialog.h"

#include "support/CabinetFiles.h"
#include "platform/headless/HeadlessDialogs.h"
#include "support/LoopbackServer.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::CLoopbackServer;

// A view that keeps what it is shown and presses Cancel when told to.
class CTestView : public IDownloadView {
public:
    std::vector<std::string> statuses;
    std::vector<std::string> itemTexts;
    bool cancelEnabled = true;
    // Presses Cancel once the first progress arrives.
    bool pressCancel = false;

    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void SetItemText(const std::string& text) override { itemTexts.push_back(text); }
    void SetRemaining(const std::string&) override {}
    void SetProgress(int64_t, int64_t) override
    {
        if (pressCancel && m_cancel) {
            pressCancel = false;
            m_cancel();
        }
    }
    void SetCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
    void RunModal(std::function<void()> cancelPressed) override
    {
        m_cancel = std::move(cancelPressed);
        if (!m_closed)
            m_loop.exec();
    }
    void Close() override
    {
        m_closed = true;
        m_loop.quit();
    }

private:
    QEventLoop m_loop;
    bool m_closed = false;
    std::function<void()> m_cancel;
};

// Boxes answered as queued; the first box also makes the missing file appear on the server.
class CAnsweringDialogs : public CHeadlessDialogs {
public:
    std::vector<SMessageBox> boxes;
    std::function<void()> onFirstBox;

    int MessageBox(const SMessageBox& box) override
    {
        boxes.push_back(box);
        if (onFirstBox)
            std::exchange(onFirstBox, {})();
        return CHeadlessDialogs::MessageBox(box);
    }
};

class DownloadDialogTest : public ::testing::Test {
protected:
    DownloadDialogTest()
    {
        root = dir.path().toStdString();
        test::WriteAll(root + "/one.bin", QByteArray(3000, '1'));
        test::WriteAll(root + "/big.bin", QByteArray(300000, 'b'));
    }
    QTemporaryDir dir;
    std::string root;
    CTestView view;
    CAnsweringDialogs dialogs;
};

TEST_F(DownloadDialogTest, RetryFetchesOnlyTheItemsNotDone)
{
    CLoopbackServer server("http", root);
    std::vector<SDownloadItem> queue = {{server.Url("one.bin"), root + "/a.out", "", 0, false},
                                        {server.Url("two.bin"), root + "/b.out", "", 0, false}};
    dialogs.QueueAnswer(kIdRetry);
    dialogs.onFirstBox = [this] {
        test::WriteAll(root + "/two.bin", "second");
        // The first item's file is left alone from now on.
        test::WriteAll(root + "/a.out", "kept");
    };
    CDownloadDialog dialog(queue, view, &dialogs, {});
    EXPECT_TRUE(dialog.Run());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const SMessageBox& box = dialogs.boxes[0];
    EXPECT_EQ(box.caption, "Flash Player Download");
    EXPECT_EQ(box.text, "Error opening " + server.Url("two.bin") + ".\n\nThe server returned status code 404.");
    EXPECT_EQ(box.buttons, EMessageBoxButtons::RetryCancel);
    EXPECT_EQ(box.icon, EMessageBoxIcon::Stop);
    EXPECT_EQ(test::ReadAll(root + "/a.out"), "kept");
    EXPECT_EQ(test::ReadAll(root + "/b.out"), "second");
    EXPECT_TRUE(queue[0].done && queue[1].done);
}

TEST_F(DownloadDialogTest, CancelAnsweredNoGoesOnAndYesEndsAStalledTransfer)
{
    CLoopbackServer server("http", root);
    // No first: the download goes on to its end.
    std::vector<SDownloadItem> queue = {{server.Url("big.bin"), root + "/big.out", "", 0, false}};
    view.pressCancel = true;
    dialogs.QueueAnswer(kIdNo);
    EXPECT_TRUE(CDownloadDialog(queue, view, &dialogs, {}).Run());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Terminate download");
    EXPECT_EQ(dialogs.boxes[0].buttons, EMessageBoxButtons::YesNo);
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 1) << "No is the default";

    // Yes: a transfer that waits for bytes that never come ends (well before the 30 s limit).
    dialogs.boxes.clear();
    queue = {{server.Url("stall-body/big.bin"), root + "/stall.out", "", 0, false}};
    CTestView second;
    second.pressCancel = true;
    dialogs.QueueAnswer(kIdYes);
    EXPECT_FALSE(CDownloadDialog(queue, second, &dialogs, {}).Run());
    EXPECT_EQ(dialogs.boxes.size(), 1u) << "a cancel shows no error";
    EXPECT_FALSE(second.cancelEnabled);
    EXPECT_FALSE(queue[0].done);
}

TEST_F(DownloadDialogTest, ViewShowsTheTransfer)
{
    CLoopbackServer server("http", root);
    std::vector<SDownloadItem> queue = {{server.Url("found/one.bin"), root + "/a.out", "", 0, false}};
    EXPECT_TRUE(CDownloadDialog(queue, view, &dialogs, {}).Run());
    EXPECT_EQ(view.statuses.front(), "Getting file information...");
    EXPECT_NE(std::find(view.statuses.begin(), view.statuses.end(), "Redirecting to " + server.Url("one.bin")),
              view.statuses.end());
    EXPECT_EQ(view.itemTexts.back(), "2 KB of 2 KB (100%)");
    EXPECT_EQ(queue[0].displayName, "one.bin");
}

} // namespace
} // namespace qlx
