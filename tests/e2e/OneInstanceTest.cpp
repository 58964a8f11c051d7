// A stand-alone file marked for one running copy: a second copy hands its command line to the
// first over the local socket and ends; the first loads the project the second named. Two real
// processes of a packed player, synchronised on their output and the socket, never on time.

#include "support/HeadlessRun.h"

#include "app/StandAlone.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

namespace qlx::e2e {
namespace {

#ifdef QLX_BARE_PLAYER

class OneInstanceTest : public HeadlessTest {
protected:
    std::string PackStandAlone(const CProjectBuilder& project, const std::string& name)
    {
        QFile player(QStringLiteral(QLX_BARE_PLAYER));
        EXPECT_TRUE(player.open(QIODevice::ReadOnly)) << QLX_BARE_PLAYER;
        QByteArray bytes = player.readAll();
        std::vector<uint8_t> projectBytes = project.Build();
        bytes.append(reinterpret_cast<const char*>(projectBytes.data()), qsizetype(projectBytes.size()));
        std::vector<uint8_t> trailer =
            BuildStandAloneTrailer(true, "{6B0D6F0E-1C2B-4D3A-9E8F-102132435465}", uint32_t(projectBytes.size()));
        bytes.append(reinterpret_cast<const char*>(trailer.data()), qsizetype(trailer.size()));
        const std::string path = Folder() + "/" + name;
        QFile out(QString::fromStdString(path));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    void Start(QProcess& process, const std::string& program, const QStringList& arguments)
    {
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.setProgram(QString::fromStdString(program));
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted(30000));
    }

    // Reads the process's output into `output` until it holds `text`; false when the process
    // stays silent for 30 s or has said a megabyte without it.
    static bool ReadOutputUntil(QProcess& process, const QByteArray& text, QByteArray& output)
    {
        while (!output.contains(text)) {
            if (output.size() >= (1 << 20) || !process.waitForReadyRead(30000))
                return false;
            output += process.readAllStandardOutput();
        }
        return true;
    }
};

TEST_F(OneInstanceTest, SecondCopyActivatesTheFirstAndEnds)
{
    CProjectBuilder first;
    first.Page().name = "First";
    CPageObject& cmdline = first.AddObject(kKindScript, "CBK_CMDLINE", {0, 0, 16, 16});
    SetScript(cmdline.scripts[kScriptMain], "published = published + 1");
    const std::string game = PackStandAlone(first, "game");

    CProjectBuilder second;
    second.Page().name = "Second";
    SetScript(second.Page().startScript, "arrived = 1");
    const std::string secondPath = WriteProject(second, "second.qxd");
    const std::string events = WriteFile("first-events.txt", "wait-activation\nwait 200\n");

    QProcess running;
    Start(running, game, {"--headless", "--log", "-", "--print-vars", "--events", QString::fromStdString(events)});
    // The first copy says when it holds the lock and listens.
    QByteArray output;
    ASSERT_TRUE(ReadOutputUntil(running, "instance ", output)) << output.toStdString();

    QProcess secondCopy;
    Start(secondCopy, game, {"--headless", "--log", "-", QString::fromStdString(secondPath), "extra"});
    ASSERT_TRUE(secondCopy.waitForFinished(30000));
    EXPECT_EQ(secondCopy.exitCode(), 0);
    EXPECT_FALSE(secondCopy.readAllStandardOutput().contains("page ")) << "the second copy showed nothing";

    ASSERT_TRUE(running.waitForFinished(30000));
    output += running.readAllStandardOutput();
    const std::string log = output.toStdString();
    EXPECT_EQ(running.exitCode(), 0) << log;
    EXPECT_NE(log.find("activation game | "), std::string::npos) << log;
    EXPECT_NE(log.find("page First\n"), std::string::npos) << log;
    EXPECT_NE(log.find("page Second\n"), std::string::npos) << log;
    EXPECT_NE(log.find("arrived\t1\t"), std::string::npos) << log;
    EXPECT_NE(log.find("CmdLineParam$[0]\t1e-99\t2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("CmdLineParam$[2]\t1e-99\textra\n"), std::string::npos) << log;
    EXPECT_NE(log.find("published\t2\t"), std::string::npos) << "at start and at the activation: " << log;
}

TEST_F(OneInstanceTest, NewWindowCopyRunsBesideTheFirst)
{
    CProjectBuilder first;
    first.Page().name = "First";
    first.AddPage("Later");
    const std::string game = PackStandAlone(first, "game");
    const std::string events = WriteFile("first-events.txt", "wait-activation\n");

    QProcess running;
    Start(running, game, {"--headless", "--log", "-", "--events", QString::fromStdString(events)});
    QByteArray output;
    ASSERT_TRUE(ReadOutputUntil(running, "instance ", output)) << output.toStdString();
    // A copy started by RunQXD in new-window mode plays even while the first runs.
    QProcess copy;
    Start(copy, game, {"--headless", "--log", "-", QString::fromStdString(game), "ECPA|SA:NEW_WINDOW,later"});
    ASSERT_TRUE(copy.waitForFinished(30000));
    EXPECT_EQ(copy.exitCode(), 0);
    const QByteArray copyLog = copy.readAllStandardOutput();
    EXPECT_TRUE(copyLog.contains("page Later\n")) << copyLog.toStdString();

    running.kill();
    running.waitForFinished(30000);
}

// Every file below a folder, by path relative to it.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

TEST_F(OneInstanceTest, StopSignalsEndTheRunThroughItsExitPath)
{
    CProjectBuilder project;
    project.Page().name = "Looping";
    project.Embed(10, "notes.txt", {'h', 'i'});
    // A script that waits in a loop, and a box open over the window, when the signal comes.
    SetScript(project.Page().startScript, "For i=1 To 1000000000\nPause(\"20\")\nIf (i=3)\nMessage(\"Still here\", \"0\")\nEnd\nNext i");
    const std::string game = PackStandAlone(project, "game");
    const QString data = qEnvironmentVariable("XDG_DATA_HOME"), runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct SMode {
        const char* name;
        QStringList options;
        QByteArray ready;   // what the run prints once the loop runs
    };
    // A real window (on the offscreen platform), where the loop is caught with its box open, and a
    // headless run with virtual time that would not end for a long while.
    const SMode modes[] = {
        {"window", {"--log", "-", "--trace"}, "| Message("},
        {"headless", {"--headless", "--log", "-", "--run-for", "100000000000", "--max-time", "1000000000000"}, "page Looping"},
        {"headless with a time-out", {"--headless", "--log", "-", "--run-for", "100000000000", "--max-time",
                                      "1000000000000", "--timeout", "600"}, "page Looping"},
    };
    for (const SMode& mode : modes) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(mode.name) + " " + std::to_string(signal));
            QProcess running;
            Start(running, game, mode.options);
            QByteArray output;
            ASSERT_TRUE(ReadOutputUntil(running, mode.ready, output))
                << "the loop never came: " << output.toStdString();
            EXPECT_TRUE(FilesBelow(data).join(' ').contains("QLXPlayer/notes.txt")) << FilesBelow(data).join(' ').toStdString();
            EXPECT_FALSE(FilesBelow(runtime).isEmpty()) << "the lock and the socket while it runs";

            ASSERT_EQ(::kill(pid_t(running.processId()), signal), 0);
            ASSERT_TRUE(running.waitForFinished(30000));
            EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(running.exitCode(), 128 + signal);
            EXPECT_FALSE(FilesBelow(data).join(' ').contains("notes.txt")) << FilesBelow(data).join(' ').toStdString();
            EXPECT_EQ(FilesBelow(runtime).join(' ').toStdString(), "");
        }
    }
}

#endif

} // namespace
} // namespace qlx::e2e
