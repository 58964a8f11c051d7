/*
 * Reads the text of an events file into a list of events and two queues of prepared replies.
 * ParseEventScript walks the text line by line, splits each line with Words, and lets the first
 * word decide how the rest is read: as free text, a number, a key name or two coordinates. The
 * words are views into the caller's text; texts the result keeps are copied into strings. The
 * first bad line ends the parsing with its number in the error, and ok turns true only after the
 * last line.
 */
#include "app/EventScript.h"

#include "platform/AsciiCase.h"
#include "platform/TextTrim.h"

#include <array>
#include <charconv>
#include <utility>

namespace qlx {

namespace {

// KeyCodeFromName raises its input to upper case before comparing, so a lower-case name here would
// never match.
constexpr std::array<std::pair<std::string_view, int>, 17> kNamedKeys = {{
    {"ENTER", 13}, {"ESC", 27}, {"TAB", 9}, {"SPACE", 32}, {"BACK", 8}, {"DELETE", 46},
    {"UP", 38}, {"DOWN", 40}, {"LEFT", 37}, {"RIGHT", 39}, {"HOME", 36}, {"END", 35},
    {"PAGEUP", 33}, {"PAGEDOWN", 34}, {"INSERT", 45}, {"PLUS", 0xBB}, {"MINUS", 0xBD},
}};

struct SPointKind {
    std::string_view word;
    EEventKind kind;
};
// Compared with the verb exactly, so only lower case matches; each of these takes the same two
// coordinates.
constexpr std::array<SPointKind, 7> kPointKinds = {{
    {"move", EEventKind::Move}, {"down", EEventKind::Down}, {"up", EEventKind::Up},
    {"click", EEventKind::Click}, {"dblclick", EEventKind::DoubleClick},
    {"rdown", EEventKind::RightDown}, {"rup", EEventKind::RightUp},
}};

// A run of blanks and tabs separates only once, so no word is empty; the parser relies on this
// when it calls front() on a word.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

template <typename T>
bool Number(std::string_view text, T& value)
{
    // from_chars stops at the first character that doesn't fit, so the end is compared too: "12a"
    // is refused, as are "+5" and a number too large for T.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The text after the first word, as written (one separating blank or tab removed, trailing carriage
// return already gone).
std::string_view RestAfterWord(std::string_view line, std::string_view word)
{
    std::size_t start = line.find(word) + word.size();
    if (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    return line.substr(start);
}

} // namespace

int KeyCodeFromName(std::string_view name)
{
    std::string upper = UpperAsciiCopy(name);
    for (auto [keyName, code] : kNamedKeys)
        if (upper == keyName)
            return code;
    // Letters and digits use their upper-case ASCII code: a gives 65, 7 gives 55. A lone F is
    // caught here, before the function keys.
    if (upper.size() == 1 && ((upper[0] >= 'A' && upper[0] <= 'Z') || (upper[0] >= '0' && upper[0] <= '9')))
        return upper[0];
    if (upper.size() >= 2 && upper[0] == 'F') {
        int n = 0;
        // F1 is 112, so F5 gives 116; F0 and F13 fall through to 0.
        if (Number(std::string_view(upper).substr(1), n) && n >= 1 && n <= 12)
            return 111 + n;
    }
    return 0;
}

SEventScriptResult ParseEventScript(std::string_view text)
{
    SEventScriptResult result;
    int lineNumber = 0;
    std::size_t pos = 0;
    // With <= a last line without a line break is handled like the others; pos then becomes size +
    // 1 and ends the loop. Empty text counts as one blank line and succeeds.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Returns a copy of the result in which the lines accepted so far remain, so a filled
        // script doesn't mean success; ok does.
        auto fail = [&](const std::string& message) {
            result.ok = false;
            result.error = "line " + std::to_string(lineNumber) + ": " + message;
            return result;
        };
        std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0].front() == '#')
            continue;
        std::string_view verb = words[0];
        SEvent event;
        event.line = lineNumber;
        // Texts (type, choose, screenshot) run to the end of the line; other lines may end in a comment.
        if (verb == "type" || verb == "choose" || verb == "screenshot") {
            std::string_view rest = RestAfterWord(line, verb);
            if (verb == "choose") {
                // A bare choose queues a cancel, which differs from queuing an empty text.
                if (words.size() == 1)
                    result.script.choices.push_back(std::nullopt);
                else
                    result.script.choices.push_back(std::string(rest));
                continue;
            }
            if (words.size() == 1)
                return fail(std::string(verb) + " needs a text");
            event.kind = verb == "type" ? EEventKind::Type : EEventKind::Screenshot;
            event.text = std::string(rest);
            if (event.kind == EEventKind::Screenshot) {
                // A file name loses the blanks around it, while typed text keeps them beyond the
                // one separator.
                event.text = std::string(Trim(event.text, " \t"));
            }
            result.script.events.push_back(std::move(event));
            continue;
        }
        // Only a word that starts with '#' opens a comment: "click 10 20 # ok" is left with three
        // words. The free texts above never get here and keep their '#'.
        for (std::size_t i = 1; i < words.size(); ++i)
            if (words[i].front() == '#') {
                words.resize(i);
                break;
            }
        std::size_t args = words.size() - 1;
        if (verb == "wait") {
            // The count is tested first because words[1] may not exist.
            if (args != 1 || !Number(words[1], event.ms) || event.ms < 0)
                return fail("wait needs a number of milliseconds");
            event.kind = EEventKind::Wait;
        } else if (verb == "answer") {
            int button = 0;
            if (args != 1 || !Number(words[1], button))
                return fail("answer needs a button number");
            // Queued apart from the events, so only the order among the answer lines counts, not
            // their place between other events.
            result.script.answers.push_back(button);
            continue;
        } else if (verb == "key") {
            // 0 can stand for an unknown name because no known key has that code.
            if (args < 1 || (event.key = KeyCodeFromName(words[1])) == 0)
                return fail("key needs a key name (ENTER, ESC, F1, A, 7, ...)");
            event.kind = EEventKind::Key;
            // Modifiers may come in any order and letter case, and a repeated one changes nothing.
            for (std::size_t i = 2; i < words.size(); ++i) {
                std::string modifier = UpperAsciiCopy(words[i]);
                if (modifier == "SHIFT")
                    event.shift = true;
                else if (modifier == "CTRL")
                    event.ctrl = true;
                else if (modifier == "ALT")
                    event.alt = true;
                else
                    return fail("unknown key modifier " + std::string(words[i]));
            }
        } else if (verb == "vars" || verb == "close" || verb == "wait-activation") {
            if (args != 0)
                return fail(std::string(verb) + " takes nothing more");
            event.kind = verb == "vars" ? EEventKind::Vars : verb == "close" ? EEventKind::Close
                                                                              : EEventKind::WaitActivation;
        } else {
            bool found = false;
            // The table's words are distinct, so at most one entry matches and going on after it
            // does no harm.
            for (const SPointKind& pointKind : kPointKinds) {
                if (verb != pointKind.word)
                    continue;
                found = true;
                if (args != 2 || !Number(words[1], event.x) || !Number(words[2], event.y))
                    return fail(std::string(verb) + " needs two coordinates X Y");
                event.kind = pointKind.kind;
            }
            if (!found)
                return fail("unknown event " + std::string(verb));
        }
        result.script.events.push_back(std::move(event));
    }
    result.ok = true;
    return result;
}

} // namespace qlx
