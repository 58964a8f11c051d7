#pragma once
// Plays a project built in code through the headless runner, in process, in a private set of user
// folders (data, settings, runtime), and gives back the exit status, the log lines and the
// variables the run printed.

#include "model/Script.h"
#include "writer/ProjectBuilder.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::e2e {

struct SVariable {
    std::string number;
    std::string text;
};

struct SRunResult {
    int status = -1;
    std::vector<std::string> log;
    std::string out;
    std::string err;
    // The last listing of --print-vars (or of the last vars event).
    std::map<std::string, SVariable> vars;
    // Every listing in the order printed: one for each vars event, then --print-vars.
    std::vector<std::map<std::string, SVariable>> listings;

    // Log lines starting with the prefix, in order.
    std::vector<std::string> Lines(std::string_view prefix) const;
    std::string Number(const std::string& name) const;
    std::string Text(const std::string& name) const;
    // The number in listing n (counted from 0); "<unset>" also when there is no such listing.
    std::string NumberAt(size_t listing, const std::string& name) const;
};

// Replaces the script's lines by the parse of the text (lines separated by '\n').
void SetScript(CScript& script, std::string_view text);
// A Script object named "Key" + key on the page (the first page by default) whose script runs
// when the key (a key name of the events file: K, ENTER ...) is pressed without modifiers.
CPageObject& AddKeyScript(CProjectBuilder& project, std::string_view key, std::string_view script,
                          CPage* page = nullptr);
// The colour 0xRRGGBB at (x, y) of a screenshot file; 0 when the file is no picture.
QRgb ScreenshotPixel(const std::string& path, int x, int y);

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder of this test's files.
    std::string Folder() const { return m_dir.path().toStdString(); }
    // The Windows form of a path below that folder (drive Z: is the host root).
    std::string WindowsFormOf(const std::string& relative) const;
    std::string WriteProject(const CProjectBuilder& project, const std::string& fileName = "project.qxd");
    std::string WriteFile(const std::string& fileName, std::string_view text);

    // Runs `qlxplayer --headless --log LOG --events EVENTS --print-vars OPTIONS... PROJECT ARGS...`.
    SRunResult Run(const std::string& projectPath, std::string_view events,
                   const std::vector<std::string>& options = {}, const std::vector<std::string>& args = {});
    SRunResult Run(const CProjectBuilder& project, std::string_view events,
                   const std::vector<std::string>& options = {});

private:
    QTemporaryDir m_dir;
    std::map<std::string, QByteArray> m_savedEnvironment;
    int m_runs = 0;
};

} // namespace qlx::e2e
