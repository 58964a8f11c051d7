/*
 * Converts scripts between their YAML description and CScript. Reading accepts an empty node, a
 * list of line records, or a mapping with the script as text, which goes through the player's
 * parser. Writing prefers the text form when asked for it, but only if compiling that text gives
 * back the same lines; otherwise it writes records. YAML is UTF-8 and script texts are
 * Windows-1252, so texts are converted on the way in and out. Reading stops at the first problem,
 * which travels up with its place in the YAML.
 */
#include "ScriptDescription.h"

#include "DescriptionFields.h"

#include "model/Project.h"
#include "script/ScriptText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qlx::qxd {

namespace {

// What is wrong with a script description, and the node it is about.
struct SScriptProblem {
    std::string text;
    YAML::Mark at;
};

bool ToInt(const YAML::Node& node, int32_t& value, SScriptProblem& error)
{
    int64_t parsed = 0;
    if (!ScalarInt(node, parsed, INT32_MIN, INT32_MAX)) {
        // A list or mapping has no scalar text, so the message then shows empty quotes.
        const std::string text = node.IsScalar() ? node.Scalar() : std::string();
        error = {"\"" + text + "\" is not a 32-bit integer", node.Mark()};
        return false;
    }
    value = int32_t(parsed);
    return true;
}

// A null node counts as an empty text. The result is in Windows-1252, one byte per character: the
// euro sign takes three bytes in UTF-8 and becomes the single byte 0x80.
bool ToText(const YAML::Node& node, std::string& value, SScriptProblem& error)
{
    if (!node.IsScalar() && !node.IsNull()) {
        error = {"a text is expected", node.Mark()};
        return false;
    }
    if (!Utf8ToWindows1252(node.IsNull() ? std::string() : node.Scalar(), value)) {
        error = {"the text has characters Windows-1252 cannot hold", node.Mark()};
        return false;
    }
    return true;
}

bool ReadLine(const YAML::Node& node, CScriptLine& line, SScriptProblem& error)
{
    if (!node.IsMap()) {
        error = {"a script line is a mapping with code and texts", node.Mark()};
        return false;
    }
    for (const auto& entry : node) {
        const std::string key = entry.first.Scalar();
        const YAML::Node& value = entry.second;
        if (key == "code") {
            if (!ToInt(value, line.code, error))
                return false;
        } else if (key == "texts") {
            if (!value.IsSequence() || value.size() > 4) {
                error = {"texts is a list of up to four texts", value.Mark()};
                return false;
            }
            // The position in the list picks the field: ["a", "", "b"] sets firstText to a,
            // secondText to empty and thirdText to b, and does not touch fourthText.
            std::string* texts[] = {&line.firstText, &line.secondText, &line.thirdText, &line.fourthText};
            for (size_t i = 0; i < value.size(); ++i)
                if (!ToText(value[i], *texts[i], error))
                    return false;
        } else if (key == "spare_int") {
            if (!ToInt(value, line.spareInt, error))
                return false;
        } else if (key == "argument_count") {
            if (!ToInt(value, line.argumentCount, error))
                return false;
        } else if (key == "spare_real") {
            const std::string text = value.Scalar();
            char* end = nullptr;
            line.spareReal = std::strtod(text.c_str(), &end);
            // strtod stops at the first character it cannot use, so "1.5x" leaves end at the x and
            // is refused. An empty text needs its own test, because end then already stands on the
            // terminator.
            if (text.empty() || *end != '\0') {
                error = {"\"" + text + "\" is not a number", value.Mark()};
                return false;
            }
        } else {
            error = {"unknown key \"" + key + "\" in a script line"
                         + KnownWords(key, {"code", "texts", "spare_int", "argument_count", "spare_real"}, "keys"),
                     entry.first.Mark()};
            return false;
        }
    }
    // Keys may come in any order, so a missing code is known only after the loop.
    if (!node["code"]) {
        error = {"a script line needs its code", node.Mark()};
        return false;
    }
    return true;
}

// Every line of a message, indented.
std::string Indented(const std::string& message, const char* indent)
{
    // With a two-space indent, "a\nb" becomes "  a\n  b\n". For the last piece feed is npos and
    // substr cuts the length to what remains. A message ending in a line feed gives a last line of
    // indent alone.
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t feed = message.find('\n', start);
        out += indent + Windows1252ToUtf8(message.substr(start, feed - start)) + "\n";
        if (feed == std::string::npos)
            return out;
        start = feed + 1;
    }
}

// Both keys are checked before anything is compiled, so accept_errors works on either side of the
// text.
bool ReadScriptText(const YAML::Node& node, CScript& script, SScriptProblem& error)
{
    bool acceptErrors = false;
    for (const auto& entry : node) {
        const std::string key = entry.first.Scalar();
        if (key == "accept_errors") {
            const std::string value = entry.second.Scalar();
            if (value != "true" && value != "false") {
                error = {"accept_errors is true or false", entry.second.Mark()};
                return false;
            }
            acceptErrors = value == "true";
        } else if (key != "text") {
            error = {"unknown key \"" + key + "\" in a script given as text"
                         + KnownWords(key, {"text", "accept_errors"}, "keys"),
                     entry.first.Mark()};
            return false;
        }
    }
    const YAML::Node text = node["text"];
    if (!text.IsScalar()) {
        error = {"the script text is a text", text.Mark()};
        return false;
    }
    SCompileReport report;
    std::string compileError;
    if (!CompileScriptText(text.Scalar(), script, report, compileError)) {
        error = {compileError, text.Mark()};
        return false;
    }
    // The script already holds the compiled lines here, even when it is refused. accept_errors
    // lets the parser's complaints pass, but not a text that failed the conversion above.
    if (!acceptErrors && (!report.rejected.empty() || !report.balanceMessages.empty())) {
        error = {"the player's parser rejects the script:\n" + FormatCompileReport(report), text.Mark()};
        return false;
    }
    return true;
}

} // namespace

// False means only that the text does not fit Windows-1252. Lines the parser rejects still give
// true and are found in report, so callers must look there too.
bool CompileScriptText(const std::string& utf8, CScript& script, SCompileReport& report, std::string& error)
{
    std::string text;
    if (!Utf8ToWindows1252(utf8, text)) {
        error = "the script text has characters Windows-1252 cannot hold";
        return false;
    }
    CScriptParser::Compile(script, text, false, nullptr, &report);
    return true;
}

// The result is UTF-8, with each line ended by a line feed, and is empty when the report has no
// entries. A rejected line is indented by two spaces and its message by six.
std::string FormatCompileReport(const SCompileReport& report)
{
    std::string out;
    for (const SRejectedLine& line : report.rejected) {
        out += "  line " + std::to_string(line.lineNumber) + ": " + Windows1252ToUtf8(line.text) + "\n";
        out += Indented(line.message, "      ");
    }
    for (const std::string& message : report.balanceMessages)
        out += Indented(message, "  ");
    return out;
}

namespace {

// The script is emptied first, so a null node means a script without lines. A failure in the
// middle of a list leaves the records read before it.
bool ReadScript(const YAML::Node& node, CScript& script, SScriptProblem& error)
{
    script.lines.clear();
    if (node.IsNull())
        return true;
    // A mapping without text goes on to the list check and is refused there.
    if (node.IsMap() && node["text"])
        return ReadScriptText(node, script, error);
    if (!node.IsSequence()) {
        error = {"a script is a list of line records", node.Mark()};
        return false;
    }
    for (const YAML::Node& item : node) {
        auto line = std::make_unique<CScriptLine>();
        line->code = 0;
        if (!ReadLine(item, *line, error))
            return false;
        script.lines.push_back(std::move(line));
    }
    return true;
}

} // namespace

// error and at are written only on failure, and at may be null when the caller does not need the
// place.
bool ReadScriptDescription(const YAML::Node& node, CScript& script, std::string& error, YAML::Mark* at)
{
    SScriptProblem problem;
    if (ReadScript(node, script, problem))
        return true;
    error = problem.text;
    if (at)
        *at = problem.at;
    return false;
}

// Proves the text form by a round trip: the joined lines are compiled again and each field is
// compared with the original. A difference gives nullopt, which tells the caller that the text
// would lose something.
std::optional<std::string> ScriptAsText(const CScript& script)
{
    std::string text;
    for (size_t i = 0; i < script.lines.size(); ++i) {
        const std::string line = ScriptLineText(*script.lines[i]);
        // A line break inside a line would make two lines of it.
        if (line.find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        text += (i ? "\n" : "") + line;
    }
    CScript compiled;
    CScriptParser::Compile(compiled, text, false, nullptr);
    // Equal counts also keep the index below valid for both lists.
    if (compiled.lines.size() != script.lines.size())
        return std::nullopt;
    for (size_t i = 0; i < script.lines.size(); ++i) {
        const CScriptLine& a = *script.lines[i];
        const CScriptLine& b = *compiled.lines[i];
        // -0.0 compares equal to 0.0, so the sign is tested by itself; a spareReal with the sign
        // bit set always rules out the text form.
        if (a.code != b.code || a.firstText != b.firstText || a.secondText != b.secondText
            || a.thirdText != b.thirdText || a.fourthText != b.fourthText || a.spareInt != b.spareInt
            || a.argumentCount != b.argumentCount || a.spareReal != b.spareReal || std::signbit(a.spareReal))
            return std::nullopt;
    }
    return text;
}

// The text form is tried only for a script with lines; when ScriptAsText gives nothing, the
// records below are written without notice to the caller.
void WriteScriptDescription(YAML::Emitter& out, const CScript& script, bool asText)
{
    if (asText && !script.lines.empty()) {
        if (std::optional<std::string> text = ScriptAsText(script)) {
            out << YAML::Flow << YAML::BeginMap << YAML::Key << "text" << YAML::Value << YAML::DoubleQuoted
                << Windows1252ToUtf8(*text) << YAML::EndMap;
            return;
        }
    }
    out << YAML::BeginSeq;
    for (const auto& line : script.lines) {
        out << YAML::Flow << YAML::BeginMap;
        out << YAML::Key << "code" << YAML::Value << line->code;
        const std::string* texts[] = {&line->firstText, &line->secondText, &line->thirdText, &line->fourthText};
        // Only trailing empty texts are dropped, since ReadLine assigns by position: "a", "", "b",
        // "" gives used = 3 and keeps the empty second one.
        size_t used = 4;
        while (used > 0 && texts[used - 1]->empty())
            --used;
        if (used > 0) {
            out << YAML::Key << "texts" << YAML::Value << YAML::Flow << YAML::BeginSeq;
            for (size_t i = 0; i < used; ++i)
                out << YAML::DoubleQuoted << Windows1252ToUtf8(*texts[i]);
            out << YAML::EndSeq;
        }
        if (line->spareInt != 0)
            out << YAML::Key << "spare_int" << YAML::Value << line->spareInt;
        if (line->argumentCount != 0)
            out << YAML::Key << "argument_count" << YAML::Value << line->argumentCount;
        // The sign test keeps -0.0, which the comparison alone would take for the omitted zero.
        if (line->spareReal != 0.0 || std::signbit(line->spareReal)) {
            char text[32];
            // Seventeen significant digits are enough for strtod in ReadLine to get the same
            // finite double back, including "-0".
            std::snprintf(text, sizeof text, "%.17g", line->spareReal);
            out << YAML::Key << "spare_real" << YAML::Value << text;
        }
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;
}

} // namespace qlx::qxd
