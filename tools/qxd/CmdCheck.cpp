// qxd check DESCRIPTION | qxd check --script FILE
//
// Validates a whole description as build does (every key, kind, value and script, with build's
// messages, each at the line and column of its key), then looks at the line records of scripts for
// what build lets pass but the player would not run: codes that are no command and argument counts
// that differ from the command's. With --script, runs the player's parser over one script file.
// Exit status 1 when something was found, 2 for usage errors.

#include "Qxd.h"
#include "ScriptDescription.h"

#include "model/Project.h"
#include "model/Script.h"
#include "script/CommandTable.h"

#include <yaml-cpp/yaml.h>

#include <iostream>
#include <string>
#include <vector>

namespace qlx::qxd {

namespace {

constexpr const char* kUsage = "usage: qxd check DESCRIPTION | qxd check --script FILE";

class CChecker {
public:
    explicit CChecker(std::string file) : m_file(std::move(file)) {}

    void Walk(const YAML::Node& node, const std::string& context, const std::string& key);
    // Prints what the parser rejects in a script text; the context says where the text is.
    void CheckText(const std::string& utf8, const std::string& where);

    int scripts = 0;
    int problems = 0;

private:
    void CheckScript(const YAML::Node& node, const std::string& where);
    void CheckRecords(const CScript& script, const std::string& where);
    void Report(const std::string& where, const std::string& what)
    {
        std::cout << where << ":\n  " << what << "\n";
        ++problems;
    }
    std::string Where(const YAML::Node& node, const std::string& context) const
    {
        const YAML::Mark mark = node.Mark();
        return m_file
             + (mark.line >= 0 ? ":" + std::to_string(mark.line + 1) + ":" + std::to_string(mark.column + 1)
                               : std::string())
             + (context.empty() ? std::string() : ": " + context);
    }

    std::string m_file;
};

bool IsScriptKey(const std::string& parentKey, const std::string& key)
{
    if (key == "start_script" || key == "exit_script")
        return true;
    if (parentKey != "scripts")
        return false;
    for (const char* slot : {"mouse_down", "main", "slot3", "slot4", "slot5", "slot6"}) {
        if (key == slot)
            return true;
    }
    return false;
}

std::string Join(const std::string& context, const std::string& part)
{
    return context.empty() ? part : context + " > " + part;
}

void CChecker::Walk(const YAML::Node& node, const std::string& context, const std::string& key)
{
    if (node.IsMap()) {
        for (const auto& entry : node) {
            const std::string childKey = entry.first.IsScalar() ? entry.first.Scalar() : std::string();
            if (IsScriptKey(key, childKey))
                CheckScript(entry.second, Join(context, childKey));
            else
                Walk(entry.second, childKey == "scripts" ? context : Join(context, childKey), childKey);
        }
    } else if (node.IsSequence()) {
        for (size_t i = 0; i < node.size(); ++i) {
            const YAML::Node item = node[i];
            std::string label = "[" + std::to_string(i + 1) + "]";
            if (item.IsMap() && item["name"] && item["name"].IsScalar())
                label += " '" + item["name"].Scalar() + "'";
            Walk(item, context + label, key);
        }
    }
}

void CChecker::CheckText(const std::string& utf8, const std::string& where)
{
    ++scripts;
    CScript script;
    SCompileReport report;
    std::string error;
    if (!CompileScriptText(utf8, script, report, error)) {
        Report(where, error);
        return;
    }
    const std::string text = FormatCompileReport(report);
    if (!text.empty()) {
        std::cout << where << ":\n" << text;
        problems += int(report.rejected.size() + report.balanceMessages.size());
    }
}

void CChecker::CheckScript(const YAML::Node& node, const std::string& context)
{
    const std::string where = Where(node, context);
    if (node.IsMap() && node["text"] && node["text"].IsScalar()) {
        // Build refuses rejected lines itself, unless the description keeps them on purpose:
        // then they are still worth a word.
        const YAML::Node keep = node["accept_errors"];
        if (keep && keep.IsScalar() && keep.Scalar() == "true")
            CheckText(node["text"].Scalar(), where);
        else
            ++scripts;
        return;
    }
    ++scripts;
    CScript script;
    std::string error;
    if (ReadScriptDescription(node, script, error))
        CheckRecords(script, where);
}

void CChecker::CheckRecords(const CScript& script, const std::string& where)
{
    for (size_t i = 0; i < script.lines.size(); ++i) {
        const CScriptLine& line = *script.lines[i];
        const std::string at = "record " + std::to_string(i + 1) + ": code " + std::to_string(line.code);
        const SCommandInfo* command = CommandByCode(line.code);
        if (!command && !IsControlCode(line.code)) {
            Report(where, at + " is neither a command nor a control line");
        } else if (command && line.argumentCount != command->argumentCount) {
            Report(where, at + " (" + std::string(command->name) + ") has argument_count " +
                              std::to_string(line.argumentCount) + ", the command takes " +
                              std::to_string(command->argumentCount));
        }
    }
}

// Script files written on Windows are in its code page; anything that is valid UTF-8 is taken as
// UTF-8.
std::string ScriptFileAsUtf8(const std::vector<uint8_t>& bytes)
{
    const std::string raw(bytes.begin(), bytes.end());
    std::string converted;
    if (Utf8ToWindows1252(raw, converted))
        return raw;
    return Windows1252ToUtf8(raw);
}

} // namespace

int CmdCheck(const std::vector<std::string>& args)
{
    const bool scriptFile = args.size() == 2 && args[0] == "--script";
    if (!scriptFile && (args.size() != 1 || args[0].starts_with("-"))) {
        Fail(kUsage);
        return 2;
    }
    const std::string& path = scriptFile ? args[1] : args[0];
    CChecker checker(path);
    if (scriptFile) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!ReadHostFile(path, bytes, error))
            return Fail(error);
        checker.CheckText(ScriptFileAsUtf8(bytes), path);
    } else {
        std::vector<uint8_t> bytes;
        std::vector<std::string> problems;
        BuildDescription(path, std::nullopt, false, bytes, problems);
        for (const std::string& problem : problems)
            std::cout << problem << "\n";
        checker.problems += int(problems.size());
        try {
            checker.Walk(YAML::LoadFile(path), "", "");
        } catch (const YAML::Exception&) {
            // The description is no YAML: build's message said so.
        }
    }
    std::cout << path << ": " << checker.scripts << (checker.scripts == 1 ? " script" : " scripts") << " checked, "
              << checker.problems << (checker.problems == 1 ? " problem" : " problems") << "\n";
    return checker.problems == 0 ? 0 : 1;
}

} // namespace qlx::qxd
