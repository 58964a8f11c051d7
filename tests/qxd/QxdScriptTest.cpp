// Script text in project descriptions and the check subcommand of qxd.

#include "Description.h"
#include "Qxd.h"
#include "ScriptDescription.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qlx::qxd {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own, made by the constructor and removed by the destructor.
// The process id and the test's name are part of the folder name, so test processes running side
// by side do not touch each other's files.
class QxdScripts : public ::testing::Test {
protected:
    fs::path folder;

    QxdScripts()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("qlx-qxd-script-" + std::to_string(::getpid()) + "-" + info->name());
        // A process id can come round again, so a folder left by a run that died is cleared first.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~QxdScripts() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& content)
    {
        const fs::path path = folder / name;
        // Binary mode keeps the bytes as given, which the CRLF and 0xE9 inputs need. The stream is
        // a temporary that closes at the end of this statement, so the file is complete before its
        // path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Replaces output with what this one run printed to stdout, so a check after a call sees
    // nothing of earlier calls.
    int Check(const std::vector<std::string>& args, std::string& output)
    {
        ::testing::internal::CaptureStdout();
        const int status = CmdCheck(args);
        output = ::testing::internal::GetCapturedStdout();
        return status;
    }
};

const char* const kDescription = R"(version: 30
pages:
  - name: "Intro"
    start_script: {text: "n=1\nIf (n=1)\nShow(\"Title\")\nEnd"}
    objects:
      - kind: Text
        name: "Title"
        rect: [0, 0, 10, 10]
        scripts:
          main: {text: "Hide(\"Title\")\nHidden(\"Title\")\nFor i=1 To 3"}
          mouse_down:
            - {code: 12}
            - {code: 150}
            - {code: 0, texts: ["Title"]}
)";

TEST_F(QxdScripts, BuildCompilesScriptTextAndRefusesRejectedLines)
{
    const std::string good = Write("good.yaml", "pages:\n  - name: \"Intro\"\n"
                                                "    start_script: {text: \"n=1\\nIf (n=1)\\nShow(\\\"T\\\")\\nEnd\"}\n");
    CDescription description;
    std::string error;
    ASSERT_TRUE(ReadDescription(good, description, error)) << error;
    const CScript& script = description.pages->pages[0]->startScript;
    ASSERT_EQ(script.lines.size(), 4u);
    EXPECT_EQ(script.lines[1]->code, kCodeIf);
    EXPECT_EQ(script.lines[2]->code, 1);
    EXPECT_EQ(script.lines[2]->firstText, "T");
    EXPECT_EQ(script.lines[2]->argumentCount, 1);

    const std::string bad = Write("bad.yaml", "pages:\n  - name: \"Intro\"\n"
                                              "    start_script: {text: \"x=1\\nHidden(\\\"T\\\")\"}\n");
    CDescription refused;
    EXPECT_FALSE(ReadDescription(bad, refused, error));
    EXPECT_NE(error.find("line 2: Hidden(\"T\")"), std::string::npos) << error;
    EXPECT_NE(error.find("Unknown function hidden"), std::string::npos) << error;

    // With accept_errors the same text is taken: the rejected line becomes a comment record
    // holding "** Error " and the line, so the script still has two lines.
    const std::string kept = Write("kept.yaml", "pages:\n  - name: \"Intro\"\n"
                                                "    start_script: {text: \"x=1\\nHidden(\\\"T\\\")\", accept_errors: true}\n");
    CDescription accepted;
    error.clear();
    ASSERT_TRUE(ReadDescription(kept, accepted, error)) << error;
    const CScript& withError = accepted.pages->pages[0]->startScript;
    ASSERT_EQ(withError.lines.size(), 2u);
    EXPECT_EQ(withError.lines[1]->code, kCodeComment);
    EXPECT_EQ(withError.lines[1]->secondText, "** Error Hidden(\"T\")");
}

TEST_F(QxdScripts, CheckReportsEveryRejectedLine)
{
    const std::string path = Write("project.yaml", kDescription);
    std::string output;
    EXPECT_EQ(Check({path}, output), 1);
    // A script text the parser rejects gets build's message, at the text's place.
    EXPECT_NE(output.find(path + ":10:24: page 1, object 1, scripts: main: the player's parser rejects the script:\n"
                                 "  line 2: Hidden(\"Title\")\n      Unknown function hidden\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("  Expected 'Next' \n  You have more 'For' than 'Next' commands.\n"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("record 1: code 12 (Exit) has"), std::string::npos) << "Exit takes no arguments";
    EXPECT_NE(output.find("record 2: code 150 is neither a command nor a control line"), std::string::npos) << output;
    // The record has a text but no argument_count, and the text does not raise the count from 0.
    EXPECT_NE(output.find("record 3: code 0 (Hide) has argument_count 0, the command takes 1"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("start_script"), std::string::npos) << "the start script is sound";
    // The three scripts are start_script, main and mouse_down. The three problems are the main
    // text, counted once though it draws two complaints, and records 2 and 3.
    EXPECT_NE(output.find("3 scripts checked, 3 problems"), std::string::npos) << output;
}

TEST_F(QxdScripts, CheckOneScriptFile)
{
    std::string output;
    EXPECT_EQ(Check({"--script", Write("ok.txt", "For i=1 To 3\r\nShow(\"A\")\r\nNext i\r\n")}, output), 0);
    EXPECT_NE(output.find("1 script checked, 0 problems"), std::string::npos) << output;

    // Bytes of the Windows code page are taken as such.
    const std::string path = Write("bad.txt", "a$='caf\xE9'\nIf x>1 Then\nEnd");
    EXPECT_EQ(Check({"--script", path}, output), 1);
    EXPECT_NE(output.find(path + ":\n  line 2: If x>1 Then\n      If command - missing left bracket.\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("line 1"), std::string::npos) << output;

    // Status 2 means wrong arguments; a file that cannot be read gives 1, like a file with
    // problems.
    EXPECT_EQ(Check({}, output), 2);
    EXPECT_EQ(Check({"--script"}, output), 2);
    EXPECT_EQ(Check({(folder / "missing.yaml").string()}, output), 1);
}

} // namespace
} // namespace qlx::qxd
