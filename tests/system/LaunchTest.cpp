/*
 * Follows a launch request through its stages: the options word is parsed, command lines are
 * split, error codes become messages, a run plan is chosen, and real child processes are started
 * and waited for. The plan tests create files in a temporary folder, because the kind of plan
 * depends on what is on the disk, and name them by Windows paths on drive Z:. The host must have
 * /bin/sh, and sh must be on the PATH.
 */
#include "platform/files/HostFileSystem.h"
#include "platform/files/PlayerSettings.h"
#include "system/LaunchOptions.h"
#include "system/ProcessStart.h"
#include "system/ShellErrors.h"
#include "system/SystemLauncher.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace qlx {
namespace {

TEST(LaunchOptions, ReadsUpToThreeFieldsOfTheOptionsWord)
{
    struct SCase {
        const char* text;
        EShowMode show;
        bool wait;
        ERaiseMode raise;
        int32_t timeout;
        const char* parameters;
    };
    // Commas separate the fields, and the first blank ends the options word. When the first field
    // is no option, the whole text stays as parameters, though later fields still count: "x,WAIT"
    // waits and also passes "x,WAIT" on. WAIT and MAXIMIZE are also taken in lower case, TOPMOST
    // is not. A timeout of -1 means that none was given, and a fraction is dropped, so 250.5
    // becomes 250.
    const SCase cases[] = {
        {"WAIT -x file.txt", EShowMode::Normal, true, ERaiseMode::None, -1, "-x file.txt"},
        {"HIDE,WAIT", EShowMode::Hidden, true, ERaiseMode::None, -1, ""},
        {"-x file.txt", EShowMode::Normal, false, ERaiseMode::None, -1, "-x file.txt"},
        {"TOPMOST(3000) a.txt", EShowMode::Normal, false, ERaiseMode::TopMost, 3000, "a.txt"},
        {"TOP(250.5)", EShowMode::Normal, false, ERaiseMode::Top, 250, ""},
        {"TOP", EShowMode::Normal, false, ERaiseMode::Top, -1, ""},
        {"topmost(500) x", EShowMode::Normal, false, ERaiseMode::None, -1, "topmost(500) x"},   // case counts
        {"wait", EShowMode::Normal, true, ERaiseMode::None, -1, ""},
        {"WAIT,x,HIDE", EShowMode::Hidden, true, ERaiseMode::None, -1, ""},
        {"x,WAIT", EShowMode::Normal, true, ERaiseMode::None, -1, "x,WAIT"},
        {"MINIMIZE", EShowMode::Minimized, false, ERaiseMode::None, -1, ""},
        {"MINIMIZE,WAIT", EShowMode::MinimizedActive, true, ERaiseMode::None, -1, ""},
        {"maximize,a,b,WAIT", EShowMode::Maximized, false, ERaiseMode::None, -1, ""},       // a fourth field is ignored
        {"", EShowMode::Normal, false, ERaiseMode::None, -1, ""},
    };
    for (const SCase& c : cases) {
        const SLaunchOptions o = ParseLaunchOptions(c.text);
        EXPECT_EQ(o.show, c.show) << c.text;
        EXPECT_EQ(o.wait, c.wait) << c.text;
        EXPECT_EQ(o.raise, c.raise) << c.text;
        EXPECT_EQ(o.timeoutMs, c.timeout) << c.text;
        EXPECT_EQ(o.programParameters, c.parameters) << c.text;
    }
}

TEST(LaunchOptions, CommandLinesSplitAsThePlayerSplitsThem)
{
    using Args = std::vector<std::string>;
    EXPECT_EQ(SplitCommandArguments("  a \"b c\"\td"), (Args{"a", "b c", "d"}));
    // A doubled quote gives one literal quote, so "" on its own is an argument holding a quote,
    // not an empty argument.
    EXPECT_EQ(SplitCommandArguments("say \"\"hi\"\" \"\""), (Args{"say", "\"hi\"", "\""}));
    // Quotes inside a word only protect the blank; they do not start a new argument.
    EXPECT_EQ(SplitCommandArguments("x\"y z\"w"), (Args{"xy zw"}));
    EXPECT_TRUE(SplitCommandArguments(" \t ").empty());
    EXPECT_EQ(CSystemLauncher::NewCopyCommandLine("C:\\a b.qxd", "NEW_WINDOW,Intro"),
              "\"C:\\a b.qxd\" \"ECPA|SA:NEW_WINDOW,Intro\"");
    // Round trip: the line built for a new copy must split back into exactly two arguments, with
    // the blank in the path kept.
    EXPECT_EQ(SplitCommandArguments(CSystemLauncher::NewCopyCommandLine("C:\\a b.qxd", "NEW_WINDOW")),
              (Args{"C:\\a b.qxd", "ECPA|SA:NEW_WINDOW"}));
}

TEST(ShellErrors, MessagesNameTheProgramWhereTheyEndInALineBreak)
{
    // This message ends in a line break, so the program's name is added; the next one does not,
    // and the name is left out.
    EXPECT_EQ(ShellErrorMessage(kShellFileNotFound, "C:\\x.doc"), "The specified file was not found.\nC:\\x.doc");
    EXPECT_EQ(ShellErrorMessage(kShellNoAssociation, "C:\\x.doc"),
              "There is no application associated with the given filename extension.");
    // Code 0 is a failure with a message of its own, while a code without a message, such as 42
    // below, gives nullopt.
    EXPECT_EQ(ShellErrorMessage(0, "p"), "The operating system is out of memory or resources.");
    // With value_or, a lost message fails the comparison instead of throwing.
    EXPECT_EQ(ShellErrorMessage(1223, "p").value_or("").substr(0, 12), "The function");
    EXPECT_EQ(ShellErrorMessage(42, "p"), std::nullopt);
    EXPECT_EQ(ShellErrorForErrno(ENOENT), kShellFileNotFound);
    EXPECT_EQ(ShellErrorForErrno(ENOTDIR), kShellPathNotFound);
    EXPECT_EQ(ShellErrorForErrno(EACCES), kShellAccessDenied);
    EXPECT_EQ(ShellErrorForErrno(ENOEXEC), kShellBadFormat);
    // SystemErrorMessage words the same errno differently from the shell's table, and for ENOEXEC
    // the program's name comes first.
    EXPECT_EQ(SystemErrorMessage(EACCES, "p"), "Access is denied.");
    EXPECT_EQ(SystemErrorMessage(ENOEXEC, "C:\\a.exe"), "C:\\a.exe is not a valid Win32 application.");
}

class LaunchPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Only tool and fakewine get execute permission. The plan must know setup.exe as a Windows
        // program without it, and treat readme.txt as a document.
        Make("bin/tool", "#!/bin/sh\n", true);
        Make("bin/readme.txt", "text", false);
        Make("bin/setup.exe", "MZ", false);
        Make("bin/fakewine", "#!/bin/sh\n", true);
    }
    void Make(const std::string& relative, const std::string& text, bool executable)
    {
        const std::filesystem::path path = Root() + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is written before
        // the permissions change.
        std::ofstream(path) << text;
        if (executable)
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string Root() const { return m_dir.path().toStdString(); }
    std::string Win(const std::string& relative) const
    {
        // Drive Z: stands for the host's root folder: /tmp/q/bin/tool becomes Z:\tmp\q\bin\tool.
        std::string path = "Z:" + Root() + "/" + relative;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }
    SRunPlan Plan(const std::string& program, const std::string& parameters, const std::string& wine)
    {
        // Settings and file system are built anew for each plan. The services hold plain pointers
        // to these locals, which outlive the temporary launcher in the return statement.
        CPlayerSettings settings;
        settings.Override({"system", "wine", wine});
        CHostFileSystem files(Root() + "/c");
        SLauncherServices services;
        services.files = &files;
        services.settings = &settings;
        return CSystemLauncher(services).PlanRun(program, parameters);
    }

    QTemporaryDir m_dir;
};

TEST_F(LaunchPlanTest, EachKindOfProgramRunsItsOwnWay)
{
    // The setting holds a program and an argument, so the plan has to split it before it can run
    // Wine.
    const std::string wine = Root() + "/bin/fakewine --debug";
    // A host program runs directly: the Wine setting plays no part, the parameters are split into
    // arguments, and the program's own folder becomes the working folder.
    SRunPlan host = Plan(Win("bin/tool"), "-a \"b c\"", wine);
    EXPECT_EQ(host.kind, SRunPlan::HostProgram);
    EXPECT_EQ(host.command.program, Root() + "/bin/tool");
    EXPECT_EQ(host.command.arguments, (std::vector<std::string>{"-a", "b c"}));
    EXPECT_EQ(host.command.workingFolder, Root() + "/bin");
    EXPECT_EQ(host.imageName, "tool");

    // Letter case of the extension and of the path do not matter; the settings' words come first.
    SRunPlan windows = Plan(Win("BIN/Setup.EXE"), "/S", wine);
    EXPECT_EQ(windows.kind, SRunPlan::WindowsProgram);
    EXPECT_EQ(windows.command.program, Root() + "/bin/fakewine");
    EXPECT_EQ(windows.command.arguments, (std::vector<std::string>{"--debug", Root() + "/bin/setup.exe", "/S"}));
    // The image name keeps the caller's spelling, while the argument above carries the name as
    // found on the disk.
    EXPECT_EQ(windows.imageName, "Setup.EXE");

    // A bare Windows name is left to Wine's own search path.
    EXPECT_EQ(Plan("notepad.exe", "", wine).command.arguments, (std::vector<std::string>{"--debug", "notepad.exe"}));

    EXPECT_EQ(Plan(Win("bin/readme.txt"), "", wine).kind, SRunPlan::Document);
    EXPECT_EQ(Plan(Win("bin"), "", wine).kind, SRunPlan::Document);
    // An empty setting and a Wine program that does not exist lead to the same plan.
    EXPECT_EQ(Plan(Win("bin/setup.exe"), "", "").kind, SRunPlan::NoWine);
    EXPECT_EQ(Plan(Win("bin/setup.exe"), "", Root() + "/bin/no-such-wine").kind, SRunPlan::NoWine);

    const SRunPlan missing = Plan(Win("bin/gone"), "", wine);
    EXPECT_EQ(missing.kind, SRunPlan::Missing);
    EXPECT_EQ(missing.error, ENOENT);
    // A missing folder gives ENOTDIR, where a missing file in an existing folder gives ENOENT;
    // ShellErrorForErrno turns the two into different shell codes.
    EXPECT_EQ(Plan(Win("nowhere/gone"), "", wine).error, ENOTDIR);
    // A bare host name is found on the PATH, as the shell found it.
    EXPECT_EQ(Plan("sh", "", wine).kind, SRunPlan::HostProgram);
}

TEST(ChildProcess, ExitCodesAndSignalsAreReported)
{
    SProcessStart started = StartHostProcess({"/bin/sh", {"-c", "exit 42"}, ""});
    // An assertion, because the process pointer is used on the next line.
    ASSERT_TRUE(started.process);
    EXPECT_EQ(started.process->WaitForExit(-1), 42u);
    // $$ is the shell's own process id, so the shell kills itself; signal 9 is then reported as
    // 128 + 9 = 137.
    started = StartHostProcess({"/bin/sh", {"-c", "kill -9 $$"}, ""});
    ASSERT_TRUE(started.process);
    EXPECT_EQ(started.process->WaitForExit(-1), 128u + 9u);
    // A program that cannot be started is reported by the start itself, with no process and an
    // errno, not by an exit code.
    started = StartHostProcess({"/no/such/program", {}, ""});
    EXPECT_FALSE(started.process);
    EXPECT_EQ(started.error, ENOENT);
}

} // namespace
} // namespace qlx
