/*
 * Answers message boxes and dialogs from two queues filled beforehand, so a run needs no user. A
 * dialog takes one entry through TakeChoice, reads it as its own kind of value and logs the
 * outcome before returning it; a message box does the same with its answers, falling back to the
 * time-out or the default button. Entries are used strictly in order, so a script has to queue
 * them in the order the dialogs appear. An unreadable choice is used up as well and does not wait
 * for the next dialog.
 */
#include "platform/headless/HeadlessDialogs.h"

#include "platform/AsciiCase.h"
#include "platform/TextTrim.h"
#include "platform/headless/HeadlessMessageLoop.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace qlx {

namespace {

std::string Trimmed(std::string_view s)
{
    return std::string(Trim(s, " \t"));
}

std::optional<int> ParseInt(std::string_view s)
{
    std::string t = Trimmed(s);
    int value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole trimmed text has to be the number: " 12 " reads as 12, while "12x", an empty text
    // and a value too large for int are refused.
    if (ec != std::errc() || end != t.data() + t.size() || t.empty())
        return std::nullopt;
    return value;
}

// A scripted choice read by parse: nothing for cancel, and nothing for a choice parse cannot read,
// which note then tells the log.
template <typename Parse>
auto ParseChoice(const std::optional<std::optional<std::string>>& choice, Parse parse, std::string& note)
{
    // Takes the optional type that parse returns, so one template serves colors and fonts.
    decltype(parse(std::string_view())) result;
    // The outer optional is empty when nothing was queued, the inner one when a cancel was queued;
    // both leave the result empty and the note blank.
    if (choice && *choice) {
        result = parse(**choice);
        if (!result)
            note = " (unreadable choice " + EscapeForLog(**choice) + ")";
    }
    return result;
}

} // namespace

std::string EscapeForLog(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        // Escaped too, so that a backslash followed by n in the text stays distinct from a line
        // feed.
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
    return out;
}

void CHeadlessDialogs::Log(const std::string& line)
{
    if (m_log)
        m_log(line);
}

int CHeadlessDialogs::MessageBox(const SMessageBox& box)
{
    int result = 0;
    if (!m_answers.empty()) {
        result = m_answers.front();
        m_answers.pop_front();
    } else if (box.timeoutMs > 0) {
        // Nobody answers: the box stays up for its time-out. It is modal, so nothing else runs
        // meanwhile; the clock simply moves on.
        if (m_clock)
            m_clock->MoveClock(m_clock->Now() + box.timeoutMs);
        result = box.timeoutResult;
    } else {
        result = MessageBoxDefaultId(box);
    }
    Log("message-box " + EscapeForLog(box.caption) + " | " + EscapeForLog(box.text) + " -> " + std::to_string(result));
    return result;
}

std::optional<std::optional<std::string>> CHeadlessDialogs::TakeChoice()
{
    if (m_choices.empty())
        return std::nullopt;
    // Moved out before the pop destroys the entry. A queued cancel comes back as a filled outer
    // optional around an empty inner one, unlike the empty queue above.
    std::optional<std::string> choice = std::move(m_choices.front());
    m_choices.pop_front();
    return choice;
}

std::optional<std::string> CHeadlessDialogs::PathDialog(EDialogKind kind)
{
    auto choice = TakeChoice();
    std::optional<std::string> result;
    // The path is used as queued, without trimming; an empty text is a result here and not a
    // cancel.
    if (choice && *choice)
        result = **choice;
    Log("dialog " + std::string(DialogKindName(kind)) + " -> " + (result ? EscapeForLog(*result) : std::string("cancel")));
    return result;
}

std::optional<std::string> CHeadlessDialogs::OpenFile(const SFileDialog&)
{
    return PathDialog(EDialogKind::Open);
}

std::optional<std::string> CHeadlessDialogs::SaveFile(const SFileDialog&)
{
    return PathDialog(EDialogKind::Save);
}

std::optional<std::string> CHeadlessDialogs::BrowseForFolder(const SFolderDialog&)
{
    return PathDialog(EDialogKind::Folder);
}

std::optional<TColor> CHeadlessDialogs::ParseColor(std::string_view text)
{
    std::string t = Trimmed(text);
    if (t.size() == 7 && t[0] == '#') {
        unsigned value = 0;
        // "#FF8000" reads as 0xFF8000 and splits into 255, 128 and 0. The end check refuses a text
        // with a character that is not a hex digit.
        auto [end, ec] = std::from_chars(t.data() + 1, t.data() + 7, value, 16);
        if (ec != std::errc() || end != t.data() + 7)
            return std::nullopt;
        return MakeColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
    }
    int parts[3] = {};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t comma = t.find(',', start);
        // The first two numbers need a comma after them and the third must have none, so "1,2" and
        // "1,2,3,4" are both refused.
        if ((i < 2) == (comma == std::string::npos))
            return std::nullopt;
        std::optional<int> v = ParseInt(std::string_view(t).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!v || *v < 0 || *v > 255)
            return std::nullopt;
        parts[i] = *v;
        // After the third number comma is npos and this wraps to 0, which is harmless as the loop
        // ends there.
        start = comma + 1;
    }
    return MakeColor(parts[0], parts[1], parts[2]);
}

std::optional<SLogFont> CHeadlessDialogs::ParseFontDescription(std::string_view text, int dpiY)
{
    std::vector<std::string> f = FontDescriptionFields(text);
    // Face, style and size are required; script and effect may be left out, and fields after the
    // fifth are ignored.
    if (f.size() < 3 || Trimmed(f[0]).empty())
        return std::nullopt;
    SLogFont font;
    // A longer face name is cut to 31 bytes and not refused.
    font.faceName = Trimmed(f[0]).substr(0, 31);
    // Compared in upper case, so "Bold" works; an empty style counts as regular and keeps the
    // default weight.
    const std::string style = UpperAsciiCopy(Trimmed(f[1]));
    if (style == "BOLD" || style == "BOLDITALIC")
        font.weight = kFwBold;
    else if (style != "REGULAR" && style != "ITALIC" && !style.empty())
        return std::nullopt;
    font.italic = (style == "ITALIC" || style == "BOLDITALIC") ? 1 : 0;
    std::optional<int> size = ParseInt(f[2]);
    if (!size || *size <= 0)
        return std::nullopt;
    // Points become pixels, negative as in a Windows LOGFONT to mean character height without
    // internal leading: 12 points at 96 dpi give -16.
    font.height = -MulDiv(*size, dpiY, 72);
    if (f.size() > 3 && !Trimmed(f[3]).empty()) {
        std::optional<int> charset = ParseInt(f[3]);
        if (!charset || *charset < 0 || *charset > 255)
            return std::nullopt;
        font.charSet = uint8_t(*charset);
    }
    const std::string effect = f.size() > 4 ? UpperAsciiCopy(Trimmed(f[4])) : std::string();
    if (effect == "UNDERLINE" || effect == "STRIKEUNDER")
        font.underline = 1;
    if (effect == "STRIKEOUT" || effect == "STRIKEUNDER")
        font.strikeOut = 1;
    // An effect word that set neither flag and is not NONE is unknown, and refuses the whole
    // description.
    if (!effect.empty() && effect != "NONE" && !font.underline && !font.strikeOut)
        return std::nullopt;
    return font;
}

std::optional<TColor> CHeadlessDialogs::ChooseColor(TColor)
{
    std::string note;
    const std::optional<TColor> result =
        ParseChoice(TakeChoice(), [](std::string_view text) { return ParseColor(text); }, note);
    char text[32] = "cancel";
    if (result)
        std::snprintf(text, sizeof text, "%d,%d,%d", ColorRed(*result), ColorGreen(*result), ColorBlue(*result));
    // A choice that cannot be read is logged as cancel with the note behind it, such as "cancel
    // (unreadable choice red)".
    Log("dialog color -> " + std::string(text) + note);
    return result;
}

std::optional<SLogFont> CHeadlessDialogs::ChooseFont(const std::optional<SLogFont>&)
{
    std::string note;
    const std::optional<SLogFont> result =
        ParseChoice(TakeChoice(), [](std::string_view text) { return ParseFontDescription(text); }, note);
    // Logs the description rebuilt from the font, so the line shows what was understood and not
    // the queued text.
    Log("dialog font -> " + (result ? EscapeForLog(FontDescription(*result)) : std::string("cancel")) + note);
    return result;
}

std::optional<SPrintSetup> CHeadlessDialogs::Print(const SPrintDialog& dialog)
{
    auto choice = TakeChoice();
    std::optional<SPrintSetup> result;
    std::string shown = "cancel";
    // Unlike the path dialogs, a blank text cancels here.
    if (choice && *choice && !Trimmed(**choice).empty()) {
        // "FILE.pdf" or "FILE.pdf|FROM-TO": the host path of the PDF file to print into.
        SPrintSetup setup;
        setup.fromPage = 0;
        setup.toPage = 0;
        std::string text = Trimmed(**choice);
        // The last bar splits off the range, so "a|b.pdf|2-5" prints pages 2 to 5 into "a|b.pdf".
        const size_t bar = text.rfind('|');
        if (bar != std::string::npos) {
            const std::string range = text.substr(bar + 1);
            const size_t dash = range.find('-');
            std::optional<int> from = dash == std::string::npos ? std::nullopt : ParseInt(std::string_view(range).substr(0, dash));
            std::optional<int> to = dash == std::string::npos ? std::nullopt : ParseInt(std::string_view(range).substr(dash + 1));
            // The range counts only when both ends are numbers and the dialog offers one; the bar
            // and what follows it are cut from the path either way.
            if (from && to && dialog.pageRange) {
                setup.fromPage = *from;
                setup.toPage = *to;
            }
            text.resize(bar);
        }
        setup.fileName = text;
        shown = EscapeForLog(text);
        if (setup.fromPage || setup.toPage)
            shown += "|" + std::to_string(setup.fromPage) + "-" + std::to_string(setup.toPage);
        result = setup;
    }
    Log("dialog print -> " + shown);
    return result;
}

std::optional<SLogin> CHeadlessDialogs::Login(const SLoginDialog&)
{
    auto choice = TakeChoice();
    std::optional<SLogin> result;
    std::string note;
    if (choice && *choice) {
        // Split at the first colon, so the password may contain more of them: "ann:x:y" gives user
        // "ann" and password "x:y".
        const size_t colon = (*choice)->find(':');
        if (colon != std::string::npos)
            result = SLogin{(*choice)->substr(0, colon), (*choice)->substr(colon + 1)};
        else
            note = " (not USER:PASSWORD)";
    }
    // Only the user name is logged; the password stays out of the line, and so does the text of a
    // choice without a colon.
    Log("dialog login -> " + (result ? EscapeForLog(result->user) : std::string("cancel")) + note);
    return result;
}

} // namespace qlx
