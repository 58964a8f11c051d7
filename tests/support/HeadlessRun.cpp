/*
 * Plays a project through the player application inside the test process and turns what it leaves
 * behind into a result that tests can query. SetUp points the user folders into a temporary
 * directory before a run, and TearDown puts the environment back. Run writes the events file,
 * builds a command line, collects output through callbacks, then reads the log and splits the
 * printed variables into listings. The lookup methods work on that result alone, so they can be
 * called after the player is gone.
 */
#include "support/HeadlessRun.h"

#include "app/PlayerApp.h"
#include "script/ScriptParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace qlx::e2e {

std::vector<std::string> SRunResult::Lines(std::string_view prefix) const
{
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.starts_with(prefix))
            lines.push_back(line);
    return lines;
}

std::string SRunResult::Number(const std::string& name) const
{
    // The marker keeps a variable that was never printed apart from one whose value is an empty
    // string.
    auto it = vars.find(name);
    return it == vars.end() ? std::string("<unset>") : it->second.number;
}

std::string SRunResult::Text(const std::string& name) const
{
    auto it = vars.find(name);
    return it == vars.end() ? std::string("<unset>") : it->second.text;
}

std::string SRunResult::NumberAt(size_t listing, const std::string& name) const
{
    if (listing >= listings.size())
        return "<unset>";
    auto it = listings[listing].find(name);
    return it == listings[listing].end() ? std::string("<unset>") : it->second.number;
}

QRgb ScreenshotPixel(const std::string& path, int x, int y)
{
    QImage image(QString::fromStdString(path));
    // The mask drops the alpha byte, so results compare directly with 0xRRGGBB constants.
    return image.isNull() ? 0 : image.pixel(x, y) & 0xFFFFFF;
}

void SetScript(CScript& script, std::string_view text)
{
    CScriptParser::Compile(script, text, false, nullptr);
}

CPageObject& AddKeyScript(CProjectBuilder& project, std::string_view key, std::string_view script, CPage* page)
{
    // The key K gives an object named KeyK. For this kind of object hoverTarget carries the key
    // name.
    CPageObject& binding = project.AddObject(kKindScript, "Key" + std::string(key), {0, 0, 16, 16}, page);
    binding.flag1 = true;
    binding.hoverTarget = std::string(key);
    SetScript(binding.scripts[kScriptMain], script);
    return binding;
}

void HeadlessTest::SetUp()
{
    // A failure here leaves SetUp before the environment is touched, so TearDown finds nothing to
    // restore.
    ASSERT_TRUE(m_dir.isValid());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        // The old value must be saved before qputenv below replaces it.
        m_savedEnvironment[name] = qgetenv(name);
        QString folder = m_dir.path() + "/" + name;
        QDir().mkpath(folder);
        // A runtime directory is expected to be accessible to its owner alone, so the rights are
        // set without relying on the umask.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, folder.toLocal8Bit());
    }
}

void HeadlessTest::TearDown()
{
    for (const auto& [name, value] : m_savedEnvironment) {
        // qgetenv gives an empty array for an unset variable, so an empty saved value is restored
        // by unsetting it.
        if (value.isEmpty())
            qunsetenv(name.c_str());
        else
            qputenv(name.c_str(), value);
    }
}

std::string HeadlessTest::WriteProject(const CProjectBuilder& project, const std::string& fileName)
{
    std::string error;
    std::vector<uint8_t> bytes = project.Build({}, &error);
    // An empty build counts as a failure and shows the builder's error. The check is not fatal, so
    // the path is still returned.
    EXPECT_FALSE(bytes.empty()) << error;
    std::string path = Folder() + "/" + fileName;
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
}

std::string HeadlessTest::WindowsFormOf(const std::string& relative) const
{
    // With the folder /tmp/t and the relative path a/b.txt the result is Z:\tmp\t\a\b.txt.
    std::string path = "Z:" + Folder() + "/" + relative;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string HeadlessTest::WriteFile(const std::string& fileName, std::string_view text)
{
    std::string path = Folder() + "/" + fileName;
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
    return path;
}

SRunResult HeadlessTest::Run(const std::string& projectPath, std::string_view events,
                             const std::vector<std::string>& options, const std::vector<std::string>& args)
{
    // The counter gives each run in a test its own log and events file, so a later run doesn't mix
    // with an earlier one.
    const std::string run = std::to_string(++m_runs);
    const std::string logPath = Folder() + "/log" + run + ".txt";
    std::vector<std::string> argv = {"--headless", "--log", logPath, "--print-vars",
                                     "--events", WriteFile("events" + run + ".txt", events)};
    // Options must stand before the project path; what follows the path is the project's own
    // arguments.
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(projectPath);
    argv.insert(argv.end(), args.begin(), args.end());

    SRunResult result;
    SAppIo io;
    // The callbacks write into result by reference; it is declared before the app and so outlives
    // it.
    io.out = [&result](std::string_view text) { result.out += text; };
    io.err = [&result](std::string_view text) { result.err += text; };
    // The test program carries no project, so it plays the one it is given.
    io.ownExecutable = QCoreApplication::applicationFilePath().toStdString();
    CPlayerApp app(io);
    result.status = app.Run(argv);

    QFile logFile(QString::fromStdString(logPath));
    if (logFile.open(QIODevice::ReadOnly)) {
        // Splitting leaves an empty piece after the final newline, which is dropped along with
        // blank lines.
        for (const QByteArray& line : logFile.readAll().split('\n'))
            if (!line.isEmpty())
                result.log.push_back(line.toStdString());
    }
    // Each listing starts again at the first variable (variables are never removed), so that
    // name starts a new listing; keeping the last value of each name gives the last listing.
    std::string first;
    for (const QByteArray& line : QByteArray::fromStdString(result.out).split('\n')) {
        QList<QByteArray> fields = line.split('\t');
        // A variable line has exactly three tab-separated fields: name, number and text. Other
        // output is passed over.
        if (fields.size() != 3)
            continue;
        const std::string name = fields[0].toStdString();
        if (first.empty())
            first = name;
        // The first variable line matches itself, so a listing exists before back() is used below.
        // Names A B A B give two listings, and vars ends with the second pair.
        if (name == first)
            result.listings.emplace_back();
        const SVariable value{fields[1].toStdString(), fields[2].toStdString()};
        result.vars[name] = value;
        result.listings.back()[name] = value;
    }
    return result;
}

SRunResult HeadlessTest::Run(const CProjectBuilder& project, std::string_view events,
                             const std::vector<std::string>& options)
{
    // The project goes to the default file name, so a second run of this form in one test
    // overwrites the first project.
    return Run(WriteProject(project), events, options);
}

} // namespace qlx::e2e
