#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDir>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace qlx {
namespace {

// A private runtime folder, so that tests never meet a player that runs on the machine.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    QTemporaryDir m_dir;
    QByteArray m_saved;
    const std::string m_guid = "{11111111-2222-3333-4444-555555555555}";
};

TEST_F(SingleInstanceTest, SecondCopyFindsTheLockHeldUntilReleased)
{
    CSingleInstance first, second;
    ASSERT_TRUE(first.Acquire(m_guid));
    EXPECT_TRUE(first.held());
    EXPECT_FALSE(second.Acquire(m_guid));
    EXPECT_TRUE(second.alreadyRunning());

    CSingleInstance other;
    EXPECT_TRUE(other.Acquire("{99999999-2222-3333-4444-555555555555}"));

    first.Release();
    EXPECT_TRUE(second.Acquire(m_guid));
    EXPECT_FALSE(second.alreadyRunning());
}

TEST_F(SingleInstanceTest, ActivationCarriesFileNameAndCommandLine)
{
    CSingleInstance running;
    ASSERT_TRUE(running.Acquire(m_guid));
    QEventLoop loop;
    std::string exeName, commandLine;
    ASSERT_TRUE(running.Listen([&](const std::string& e, const std::string& c) {
        exeName = e;
        commandLine = c;
        loop.quit();
    }));
    const std::string sentLine = "\"Z:\\home\\u\\second.qxd\" two \xE9";
    bool sent = false;
    std::thread client([&] { sent = CSingleInstance::SendActivation(m_guid, "game", sentLine); });
    loop.exec();
    client.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(exeName, "game");
    EXPECT_EQ(commandLine, sentLine);
}

// The running copy takes activations only from its own user: with another user stood in for this
// one, the client (of this user) is dropped unheard and its activation fails; with its own it is heard.
TEST_F(SingleInstanceTest, ClientOfAnotherUserIsRefused)
{
    CSingleInstance running;
    ASSERT_TRUE(running.Acquire(m_guid));
    bool heard = false;
    ASSERT_TRUE(running.Listen([&](const std::string&, const std::string&) { heard = true; }));
    const struct {
        uint32_t acceptedUser;
        bool taken;
    } cases[] = {{uint32_t(getuid()) + 1, false}, {uint32_t(getuid()), true}};
    for (const auto& c : cases) {
        running.AcceptClientsOf(c.acceptedUser);
        heard = false;
        QEventLoop loop;
        bool sent = !c.taken;
        std::thread client([&] {
            sent = CSingleInstance::SendActivation(m_guid, "game", "x");
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        client.join();
        EXPECT_EQ(sent, c.taken) << c.acceptedUser;
        EXPECT_EQ(heard, c.taken) << c.acceptedUser;
    }
}

TEST_F(SingleInstanceTest, ActivationFailsWhenNoCopyRuns)
{
    EXPECT_FALSE(CSingleInstance::SendActivation(m_guid, "game", "x"));
}

// Without a runtime folder the lock goes to a folder of the user's own in the temporary folder;
// a name there that another user could have made (here a link to a folder elsewhere) is not used,
// and the copy runs as the only one.
TEST(SingleInstanceFallback, TemporaryFolderIsUsedOnlyWhenPrivate)
{
    QTemporaryDir temp, elsewhere;
    ASSERT_TRUE(temp.isValid() && elsewhere.isValid());
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const std::string guid = "{11111111-2222-3333-4444-555555555555}";
    const std::string folder = temp.path().toStdString() + "/qlxplayer-" + std::to_string(getuid());

    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool used;
    };
    const Case cases[] = {
        {"made here", [] {}, true},
        {"open to others", [&] { ::chmod(folder.c_str(), 0777); }, false},
        {"a link", [&] {
             std::filesystem::remove_all(folder);
             std::filesystem::create_directory_symlink(elsewhere.path().toStdString(), folder);
         }, false},
    };
    for (const Case& c : cases) {
        c.prepare();
        CSingleInstance copy;
        EXPECT_TRUE(copy.Acquire(guid)) << c.name;
        EXPECT_EQ(copy.held(), c.used) << c.name;
        EXPECT_EQ(CSingleInstance::LockPathFor(guid).empty(), !c.used) << c.name;
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemp);
}

// $XDG_RUNTIME_DIR holds the lock only when it is a folder of the user's own with mode 0700;
// otherwise the private folder in the temporary folder is used.
TEST(SingleInstanceRuntimeFolder, IsUsedOnlyWhenPrivate)
{
    QTemporaryDir temp, runtime, elsewhere;
    ASSERT_TRUE(temp.isValid() && runtime.isValid() && elsewhere.isValid());
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const std::string guid = "{11111111-2222-3333-4444-555555555555}";
    const std::string runtimePath = runtime.path().toStdString();
    const std::string link = temp.path().toStdString() + "/runtime-link";
    std::filesystem::create_directory_symlink(runtimePath, link);
    struct Case {
        const char* name;
        std::string folder;
        mode_t mode;
        bool used;
    };
    const Case cases[] = {
        {"private", runtimePath, 0700, true},
        {"open to the group", runtimePath, 0750, false},
        {"open to all", runtimePath, 0777, false},
        {"a link to a private folder", link, 0700, false},
        {"relative", "relative/run", 0700, false},
    };
    for (const Case& c : cases) {
        ::chmod(runtimePath.c_str(), c.mode);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(c.folder));
        const std::string lock = CSingleInstance::LockPathFor(guid);
        if (c.used)
            EXPECT_EQ(lock.rfind(c.folder + "/", 0), 0u) << c.name << ": " << lock;
        else
            EXPECT_EQ(lock.rfind(temp.path().toStdString() + "/qlxplayer-", 0), 0u) << c.name << ": " << lock;
    }
    ::chmod(runtimePath.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemp);
}

} // namespace
} // namespace qlx
