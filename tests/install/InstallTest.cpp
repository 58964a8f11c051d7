// The installed player: every file where the desktop and man look for it, a valid desktop entry,
// project files known by their name and by their first bytes, manual pages that format cleanly,
// and the installed qxd packing a project with the installed plain player.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// What a finished program left behind. status is its exit code, or -1 if it did not start or
// crashed, so comparing with 0 covers these cases too.
struct SRun {
    int status = -1;
    QString output;   // standard output and error together
};

// Runs a program and blocks until it ends, with up to 30 seconds for the start and 120 for the
// run. Tests that need other variables pass a changed copy of the environment, which leaves the
// test program's own untouched.
SRun RunProgram(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // With the channels merged, one readAll brings the warnings as well, and a test can ask for
    // empty output to mean no complaints.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    SRun run;
    if (!process.waitForStarted(30000)) {
        run.output = program + " did not start";
        return run;
    }
    process.waitForFinished(120000);
    run.output = QString::fromLocal8Bit(process.readAll());
    // The exit code has a meaning only after a normal exit.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Installs the build afresh for each test into a temporary root. The tests then look at the files
// through Installed or start the installed programs.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a missing or
        // partial installation.
        ASSERT_TRUE(m_root.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // CMake puts DESTDIR in front of the absolute prefix: /usr/bin/qxd lands in the temporary
        // root under usr/bin/qxd. The real /usr is not written to.
        environment.insert("DESTDIR", m_root.path());
        const SRun install = RunProgram(QLX_CMAKE, {"--install", QLX_BUILD_DIR, "--prefix", "/usr"}, environment);
        ASSERT_EQ(install.status, 0) << install.output.toStdString();
    }

    // A path under the installed prefix.
    QString Installed(const QString& relative) const { return m_root.path() + "/usr/" + relative; }

    // Removes the whole installed tree when the test's fixture is destroyed.
    QTemporaryDir m_root;
};

TEST_F(InstallTest, PutsEveryFileInItsPlace)
{
    // These folders are relative to the prefix, since Installed puts the root and /usr/ in front
    // of them.
    const QString bin = QLX_BINDIR, data = QLX_DATADIR, man = QLX_MANDIR;
    struct SFile {
        QString path;
        bool executable;
    };
    const SFile files[] = {
        {bin + "/qlxplayer", true},
        {bin + "/qxd", true},
        {QString(QLX_LIBEXECDIR) + "/qlxplayer-bare", true},
        {data + "/qlxplayer/demo.qxd", false},
        {data + "/applications/qlxplayer.desktop", false},
        {data + "/mime/packages/qlxplayer.xml", false},
        {data + "/icons/hicolor/scalable/apps/qlxplayer.svg", false},
        {man + "/man1/qlxplayer.1", false},
        {man + "/man1/qxd.1", false},
    };
    for (const SFile& file : files) {
        const QFileInfo info(Installed(file.path));
        EXPECT_TRUE(info.isFile() && info.size() > 0) << file.path.toStdString();
        // Compared in both directions: a program without the execute bit fails, and so does a data
        // file that has it.
        EXPECT_EQ(info.isExecutable(), file.executable) << file.path.toStdString();
    }
    // Ruffle goes with the shared files when the build has it.
    EXPECT_EQ(QFile::exists(Installed(data + "/qlxplayer/ruffle/ruffle.js")),
              QFile::exists(QString(QLX_RUFFLE_SOURCE) + "/ruffle.js"));
    // Installed into a DESTDIR, the desktop's databases are left to the system's own tools.
    EXPECT_FALSE(QFile::exists(Installed(data + "/mime/mime.cache")));

    const SRun validate = RunProgram("desktop-file-validate", {Installed(data + "/applications/qlxplayer.desktop")});
    EXPECT_EQ(validate.status, 0) << validate.output.toStdString();
    // The validator can print warnings and still exit with 0, so its output has to be empty too.
    EXPECT_EQ(validate.output.toStdString(), "");

    QFile entry(Installed(data + "/applications/qlxplayer.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks at both ends make this match the whole line, not a part of a longer one. %f
    // stands for the single file the desktop passes.
    EXPECT_TRUE(text.contains("\nExec=qlxplayer %f\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nMimeType=application/x-quillanex-project;\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nIcon=qlxplayer\n")) << text.toStdString();

    for (const char* page : {"qlxplayer.1", "qxd.1"}) {
        // -ww turns on all warnings and -z suppresses the formatted page, so whatever is printed
        // is a complaint about the source.
        const SRun format = RunProgram("groff", {"-man", "-ww", "-z", Installed(man + "/man1/" + page)});
        EXPECT_EQ(format.status, 0) << page;
        EXPECT_EQ(format.output.toStdString(), "") << page;
    }
}

TEST_F(InstallTest, ProjectFilesAreKnownByNameAndByTheirFirstBytes)
{
    // The desktop reads the installed packages of file types from the data folders.
    qputenv("XDG_DATA_DIRS", Installed(QLX_DATADIR).toLocal8Bit());
    // Used only after XDG_DATA_DIRS is set, because the types are read from those folders.
    QMimeDatabase types;
    // Only the name is looked at, so no file game.qxd has to exist.
    EXPECT_EQ(types.mimeTypeForFile("game.qxd", QMimeDatabase::MatchExtension).name().toStdString(),
              "application/x-quillanex-project");

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Returns the full path of the new file. The file is closed when the lambda returns, so the
    // bytes are on disk before the type is asked for.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.path() + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Twelve bytes of heading, the byte 11 and the 11 characters of Quillanex30, then 64 zeros.
    // The name has no extension, so the contents alone have to decide.
    const QString project = write("renamed", QByteArray("\x0bQuillanex30", 12) + QByteArray(64, '\0'));
    // Starts with the same word but without the byte before it, which must not be enough to make
    // it a project.
    const QString text = write("notes", "Quillanex is a word in this text\n");
    EXPECT_EQ(types.mimeTypeForFile(project, QMimeDatabase::MatchContent).name().toStdString(),
              "application/x-quillanex-project");
    EXPECT_NE(types.mimeTypeForFile(text, QMimeDatabase::MatchContent).name().toStdString(),
              "application/x-quillanex-project");
}

TEST_F(InstallTest, InstalledQxdPacksTheDemoWithTheInstalledPlayer)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString game = work.path() + "/demo-game";
    const SRun pack = RunProgram(Installed(QString(QLX_BINDIR) + "/qxd"),
                                 {"pack", Installed(QString(QLX_DATADIR) + "/qlxplayer/demo.qxd"), "-o", game});
    // Fatal, because without the packed file there is nothing to play below.
    ASSERT_EQ(pack.status, 0) << pack.output.toStdString();

    // The stand-alone file plays its project: the demo's first page starts.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The packed player gets folders of its own, so it neither reads nor changes the data and
    // settings of whoever runs the tests.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        QDir().mkpath(work.path() + "/" + name);
        // Owner-only access, mode 0700, is what the XDG rules demand of the runtime folder.
        QFile::setPermissions(work.path() + "/" + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(name, work.path() + "/" + name);
    }
    // The log goes to standard output and the run is limited by --max-time, so the program ends
    // without a script.
    const SRun play = RunProgram(game, {"--headless", "--log", "-", "--max-time", "1000"}, environment);
    EXPECT_EQ(play.status, 0) << play.output.toStdString();
    // As both channels are merged, this also fails if a warning is printed before the first page
    // line.
    EXPECT_TRUE(play.output.startsWith("page ")) << play.output.toStdString();
}

} // namespace
