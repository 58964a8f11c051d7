// String expressions: terms joined by "+", read from the same character stream as the numeric
// grammar. A term in error adds nothing and the evaluation goes on.

#include "script/EvaluatorImpl.h"
#include "script/EvaluatorText.h"

#include <algorithm>

namespace qlx {

namespace {

constexpr std::string_view kMixingError =
    "Error:You are trying to mix string and non-string variables.\n"
    "To convert a numeric variable to the string use CHAR(variable)\n"
    "To assign a constant string use: string$='abcdef' not string$=\"abcdef\"";

// Repetition beyond this many bytes gives empty text instead of exhausting memory.
constexpr size_t kMaxRepeatedText = size_t(64) << 20;

// Selects the branch in CallStringFunction; a new kind needs a row in kStringFunctions and a case
// in that switch.
enum class EString : uint8_t {
    Char, Chr, ArrayItem, WindowsVersion,
    ExtractDrive, ExtractDir, ExtractName, ExtractExt,
    Lower, Upper, Copy, Delete, Insert, Change, Get, Set, Repeat,
    Memory, ProcessorType, FromFile, CurrentObject,
};

// Ties a script-visible name to its kind and to the number of arguments that ReadPlainArguments is
// asked for.
struct SStringFunction {
    std::string_view name;
    EString kind;
    int arguments;
};

// The argument count of a row bounds the indices its case may use: strcopy has 3, so its case may
// read arguments 0 to 2.
constexpr SStringFunction kStringFunctions[] = {
    {"char", EString::Char, 1},
    {"chr", EString::Chr, 1},
    {"getarrayitem", EString::ArrayItem, 3},
    {"winver", EString::WindowsVersion, 0},
    {"extractdrive", EString::ExtractDrive, 1},
    {"extractdir", EString::ExtractDir, 1},
    {"extractname", EString::ExtractName, 1},
    {"extractext", EString::ExtractExt, 1},
    {"low", EString::Lower, 1},
    {"upp", EString::Upper, 1},
    {"strcopy", EString::Copy, 3},
    {"strdel", EString::Delete, 3},
    {"strins", EString::Insert, 3},
    {"strchange", EString::Change, 3},
    {"strget", EString::Get, 2},
    {"strset", EString::Set, 3},
    {"strofchar", EString::Repeat, 2},
    {"getmemory", EString::Memory, 0},
    {"proctype", EString::ProcessorType, 0},
    {"strfromfile", EString::FromFile, 3},
    {"currentobject", EString::CurrentObject, 0},
};

const SStringFunction* FindStringFunction(std::string_view name)
{
    return FindLowerCaseName<16>(kStringFunctions, name);
}

// The characters start .. start + count - 1 (counted from 1) clipped to the text; false when
// nothing of it lies in the text.
bool ClipRange(size_t length, int start, int count, size_t& first, size_t& size)
{
    // The sum is made in long long, so a large start plus a large count cannot overflow int. With
    // length 5, start -1 and count 4, last is 2 and from is raised to 1, which gives first 0 and
    // size 2.
    long long from = start;
    long long last = static_cast<long long>(start) + count - 1;
    if (last < 1 || from > static_cast<long long>(length))
        return false;
    from = std::max(from, 1LL);
    last = std::min(last, static_cast<long long>(length));
    // Catches a zero or negative count inside the text: start 3 with count 0 gives last 2, below
    // from.
    if (from > last)
        return false;
    first = size_t(from - 1);
    size = size_t(last - from + 1);
    return true;
}

// Path parts as the platform's path splitting gives them: "C:", "\dir\", "name", ".ext".
struct SPathParts {
    std::string_view drive, dir, name, ext;
};

// Cuts the drive, then the folder, off the front and splits the rest at its last dot, so
// "C:\a\b.tar.gz" gives "C:", "\a\", "b.tar" and ".gz". The parts are views into path, so the
// caller's text must outlive them.
SPathParts SplitPath(std::string_view path)
{
    SPathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    const size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        parts.dir = path.substr(0, slash + 1);
        path.remove_prefix(slash + 1);
    }
    // The folder is already removed here, so a dot in a folder name does not count: "\a.b\c" has
    // the name "c" and no extension.
    const size_t dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        parts.name = path.substr(0, dot);
        parts.ext = path.substr(dot);
    } else {
        parts.name = path;
    }
    return parts;
}

} // namespace

// Tells whether more bytes still fit into out. The first refusal reports the overflow and sets
// st.textTooLong; while that flag is set every further call refuses without a second report.
bool CEvaluator::Impl::TextRoom(const std::string& out, size_t more)
{
    // out.size() is compared with the limit before the subtraction, because an unsigned difference
    // would wrap round to a huge value for a text already past it.
    if (!st.textTooLong && out.size() <= kMaxTextLength && more <= kMaxTextLength - out.size())
        return true;
    if (!st.textTooLong)
        Fail(kEvalErrorOverflow, "The text is too long.");
    st.textTooLong = true;
    return false;
}

// Adds all of more or nothing of it; a false result tells the caller to stop building the text.
bool CEvaluator::Impl::AppendBounded(std::string& out, std::string_view more)
{
    if (!TextRoom(out, more.size()))
        return false;
    out += more;
    return true;
}

void CEvaluator::Impl::EvaluateText(std::string& out)
{
    // "+" binds to the right in the grammar; appending term after term gives the same text.
    for (bool first = true; first || At('+'); first = false) {
        if (!first)
            Advance();
        AppendTerm(out);
        // Functions bound what they add as they go; a text past the bound is never kept.
        if (st.textTooLong || !TextRoom(out, 0))
            break;
    }
    // Clears the whole of out, including what it held on entry, so the caller gets empty text and
    // not a cut one.
    if (st.textTooLong) {
        out.clear();
        out.shrink_to_fit();
    }
}

// Decides by the current character: a quote starts a literal; otherwise a name is read, and what
// follows it tells a text variable, a function call or a system variable apart. What fits none of
// these ends in the mixing error.
void CEvaluator::Impl::AppendTerm(std::string& out)
{
    if (At('\'')) {
        AppendLiteral(out);
        return;
    }
    CScratch buffer(*this);
    const std::string_view name = ReadName(buffer.str);
    if (At('$')) {
        std::string& full = buffer.str;
        // ReadName may return a view that does not lie in the scratch string. The name is copied
        // into it before the stream moves on, since "$" or the index is added to it below.
        if (name.data() != full.data())
            full.assign(name);
        Advance();
        // Remembers where the bare name ends. For an indexed variable the recorded step takes this
        // part alone, while the look-up below uses the whole name that ReadIndex leaves in full.
        const size_t prefixLength = full.size();
        if (At('[')) {
            ReadIndex(full, true);
            Emit(SProgram::kTextVarAt, Slot(std::string_view(full).substr(0, prefixLength)));
        } else {
            full += '$';
            Emit(SProgram::kTextVar, Slot(full));
        }
        // A variable that does not exist adds nothing and raises no error.
        if (const CVariable* variable = vars.Find(full))
            AppendBounded(out, variable->text);
        return;
    }
    // A name before "(" that is no string function is not consumed by the call and falls through
    // to the mixing error, even when it begins with CBK_.
    if (At('(')) {
        if (CallStringFunction(name, out))
            return;
    } else if (name.starts_with("CBK_")) {
        AppendSystemVariable(name, out);
        return;
    }
    if (At('<')) {
        NotReplayable();   // the song list and the path macros change while the player runs
        AppendToken(out);
        return;
    }
    Fail(kEvalErrorExplained, kMixingError);
}

// Collects the literal directly at the end of out. mark is where it starts, so a failed literal
// can be taken back without touching the terms before it.
void CEvaluator::Impl::AppendLiteral(std::string& out)
{
    // Characters are taken as they stand, blanks included, from after the opening quote.
    const std::string& text = st.text;
    const size_t mark = out.size();
    for (;;) {
        // The text ran out before a closing quote. The partial literal is dropped and the stream
        // is put at its end, so the loops that test st.end or the current character stop too.
        if (st.pos >= text.size()) {
            out.resize(mark);
            st.cur = 0;
            st.end = true;
            Fail(kEvalErrorExplained, "Missing ' on the end of constant string.");
            return;
        }
        const char c = text[st.pos++];
        if (c != '\'') {
            out += c;
            continue;
        }
        const size_t length = out.size() - mark;
        if (length >= 2 && out[out.size() - 1] == '\\' && out[out.size() - 2] == '\\') {
            out.pop_back();   // a doubled backslash before the quote ends the literal
            break;
        }
        if (length >= 1 && out.back() == '\\') {
            out.back() = '\'';
            continue;
        }
        break;
    }
    // st.pos already stands behind the closing quote; this loads the next character, which
    // EvaluateText tests for "+".
    Advance();
    const std::string_view literal = std::string_view(out).substr(mark);
    if (literal.find('<') != std::string_view::npos) {
        NotReplayable();   // "<File>" follows the file dialogs
        // literal is a view into out, so the expansion goes into a string of its own before out is
        // cut back to mark.
        const std::string expanded = ExpandMacros(literal);
        out.resize(mark);
        out += expanded;
        return;
    }
    // The recorded step refers to the literal by its position in the list, so entries must keep
    // their order.
    if (st.recording) {
        st.recording->literals.emplace_back(literal);
        Emit(SProgram::kTextLiteral, int32_t(st.recording->literals.size() - 1));
    }
}

// Reads a CBK_ variable. The older spelling CBK_MP3 is mapped first, so CBK_MP3Title is recorded
// and looked up as CBK_AudioTitle.
void CEvaluator::Impl::AppendSystemVariable(std::string_view name, std::string& out)
{
    // name may come to point into this buffer, so it has to live until the look-up at the end of
    // the method.
    CScratch rewritten(*this);
    if (name.starts_with("CBK_MP3")) {
        rewritten.str = "CBK_Audio";
        rewritten.str += name.substr(7);
        name = rewritten.str;
    }
    Emit(SProgram::kTextSystem, Slot(name));
    if (const CVariable* variable = vars.FindIgnoringCase(name))
        AppendSystemValue(*variable, out);
}

// Text takes precedence over the number. With empty text the number is written, unless it is
// kStringMarker, which marks a variable created by a text assignment and adds nothing.
void CEvaluator::Impl::AppendSystemValue(const CVariable& variable, std::string& out) const
{
    if (!variable.text.empty())
        out += variable.text;
    else if (variable.number != CVariableStore::kStringMarker)
        AppendIntegralOrNumber(out, variable.number);
}

// Gathers the characters up to ">" into a token and expands it as a path macro; the exact spelling
// "<List>" instead asks the host for a song list item.
void CEvaluator::Impl::AppendToken(std::string& out)
{
    CScratch buffer(*this);
    std::string& token = buffer.str;
    while (!st.end && st.cur != '>') {
        token += st.cur;
        Advance();
    }
    if (st.end) {
        Fail(kEvalErrorExplained, "Expecting >");
        return;
    }
    token += '>';
    Advance();
    if (token != "<List>") {
        out += ExpandMacros(token);
        return;
    }
    // The song list item: a number or the name of a numeric variable follows the token.
    double item = 0.0;
    // item stays 0 when neither a number nor the name of a known variable follows.
    if (AtDigit()) {
        item = Number();
    } else if (AtNameChar()) {
        CScratch nameBuffer(*this);
        if (const CVariable* variable = vars.Find(ReadName(nameBuffer.str)))
            item = variable->number;
    }
    if (host)
        out += host->SongListItem(TruncToInt(item));
}

// The result tells whether name is a string function, not whether it succeeded: bad arguments or
// an absent host still give true with nothing added. On false no argument has been read, so the
// caller can go on with the same character.
bool CEvaluator::Impl::CallStringFunction(std::string_view name, std::string& out)
{
    const SStringFunction* function = FindStringFunction(name);
    if (!function)
        return false;
    NotReplayable();   // functions read the raw text of their arguments, the window or files
    SArguments args;
    // The arguments are read before host is tested, so the stream moves past them even when no
    // host can answer.
    if (!ReadPlainArguments(function->arguments, args) || !host)
        return true;
    // These helpers fetch an argument by its index from 0; number drops the fraction, so 2.9
    // becomes 2.
    auto number = [&](int i) { return TruncToInt(NumberArgument(args[size_t(i)], true)); };
    auto text = [&](int i) { return TextArgument(args[size_t(i)]); };

    switch (function->kind) {
    case EString::Char:
        AppendIntegralOrNumber(out, NumberArgument(args[0], true));
        break;
    case EString::Chr:
        // One byte is added, so 65 gives "A", and so does 321, whose low byte is 65.
        out += char(number(0));
        break;
    case EString::ArrayItem: {
        // The raw argument must have a "$" after its first character, as list$ does; otherwise the
        // result is empty.
        if (args[0].text.find('$', 1) == std::string_view::npos)
            break;
        std::string_view list = text(0);
        char code = 0;
        const std::string_view separator = SeparatorText(text(1), code);
        const int n = number(2);
        if (n < 1)
            break;
        // Drops n - 1 items from the front, then takes what stands before the next separator. For
        // "a;b;c;" with ";" and n = 2, the loop leaves "b;c;" and "b" is added. An empty item or
        // too large an n adds nothing.
        bool found = true;
        for (int i = 1; i < n && found; ++i) {
            const size_t at = list.find(separator);
            found = at != std::string_view::npos;
            if (found)
                list.remove_prefix(std::min(list.size(), at + 1));   // separator counted as one character
        }
        const size_t at = found ? list.find(separator) : std::string_view::npos;
        if (at != std::string_view::npos && at > 0)
            out += list.substr(0, at);
        break;
    }
    case EString::WindowsVersion:
        out += host->QueryText("winver");
        break;
    case EString::ExtractDrive:
    case EString::ExtractDir:
    case EString::ExtractName:
    case EString::ExtractExt: {
        // The expanded path needs a variable of its own because the parts are views into it.
        const std::string path = ExpandMacros(text(0));
        const SPathParts parts = SplitPath(path);
        out += function->kind == EString::ExtractDrive ? parts.drive
             : function->kind == EString::ExtractDir   ? parts.dir
             : function->kind == EString::ExtractName  ? parts.name
                                                       : parts.ext;
        break;
    }
    case EString::Lower:
    case EString::Upper: {
        // Changes case from mark onwards, so terms already in out keep their letters: 'Ab' +
        // upp('cd') gives AbCD.
        const size_t mark = out.size();
        if (!AppendBounded(out, text(0)))
            break;
        const bool lower = function->kind == EString::Lower;
        for (size_t i = mark; i < out.size(); ++i)
            out[i] = lower ? ToLowerAnsi(out[i]) : ToUpperAnsi(out[i]);
        break;
    }
    case EString::Copy: {
        const std::string_view source = text(0);
        size_t first = 0, size = 0;
        // Positions count from 1: strcopy('abcdef', 2, 3) gives bcd. A range wholly outside the
        // text adds nothing.
        if (ClipRange(source.size(), number(1), number(2), first, size))
            out += source.substr(first, size);
        break;
    }
    case EString::Delete: {
        const std::string_view source = text(0);
        size_t first = 0, size = 0;
        // With nothing to delete the source goes through whole. Otherwise strdel('abcdef', 2, 3)
        // has first 1 and size 3, which leaves "a" and "ef".
        if (!ClipRange(source.size(), number(1), number(2), first, size)) {
            out += source;
            break;
        }
        out += source.substr(0, first);
        out += source.substr(first + size);
        break;
    }
    case EString::Insert: {
        const std::string_view source = text(0);
        // An empty source gives empty text, even when there is something to insert.
        if (source.empty())
            break;
        // Any position is brought into 1 to size + 1. strins('abcd', 'XY', 3) gives abXYcd;
        // position 0 inserts at the front and 99 at the end.
        const long long position = std::clamp<long long>(number(2), 1, static_cast<long long>(source.size()) + 1);
        if (AppendBounded(out, source.substr(0, size_t(position - 1))) && AppendBounded(out, text(1)))
            AppendBounded(out, source.substr(size_t(position - 1)));
        break;
    }
    case EString::Change: {
        const std::string_view source = text(0);
        const std::string_view from = text(1);
        const std::string_view to = text(2);
        // An empty pattern is found at every position and would never move at forward, so the loop
        // below must not see one.
        if (from.empty()) {
            out += source;
            break;
        }
        size_t at = 0;
        // The search goes on behind the match in the source and never looks at inserted text, so
        // changing "a" to "aa" ends: "aba" becomes "aabaa".
        for (size_t hit = source.find(from); hit != std::string_view::npos; hit = source.find(from, at)) {
            if (!AppendBounded(out, source.substr(at, hit - at)) || !AppendBounded(out, to))
                return true;
            at = hit + from.size();
        }
        AppendBounded(out, source.substr(at));
        break;
    }
    case EString::Get: {
        const std::string_view source = text(0);
        const int n = number(1);
        // n is tested for being at least 1 before the cast, since a negative value would turn into
        // a huge size_t. strget('abc', 2) gives b.
        if (n >= 1 && size_t(n) <= source.size())
            out += source[size_t(n - 1)];
        break;
    }
    case EString::Set: {
        // The first n-1 characters, the replacement, then what follows character n; positions
        // outside the text are clipped to it.
        const std::string_view source = text(0);
        // long long keeps n - 1 from overflowing at the lowest int. strset('abcd', 2, 'X') gives
        // aXcd; n = 0 puts the replacement in front, and n = 9 puts it at the end.
        const long long n = number(1);
        const long long length = static_cast<long long>(source.size());
        if (AppendBounded(out, source.substr(0, size_t(std::clamp(n - 1, 0LL, length)))) && AppendBounded(out, text(2)))
            AppendBounded(out, source.substr(size_t(std::clamp(n, 0LL, length))));
        break;
    }
    case EString::Repeat: {
        const std::string_view source = text(0);
        const int count = number(1);
        // count is known to be positive before it is used as a divisor, and dividing avoids a
        // product that could overflow. A count of 1000000 allows a source of at most 67 bytes.
        // Passing this bound gives empty text without an error, while a refusal by TextRoom
        // reports one.
        if (count <= 0 || source.empty() || source.size() > kMaxRepeatedText / size_t(count) ||
            !TextRoom(out, source.size() * size_t(count)))
            break;
        out.reserve(out.size() + source.size() * size_t(count));
        for (int i = 0; i < count; ++i)
            out += source;
        break;
    }
    case EString::Memory:
        out += host->QueryText("getmemory");
        break;
    case EString::ProcessorType:
        out += host->QueryText("proctype");
        break;
    case EString::FromFile:
        AppendLinesFromFile(text(0), number(1), number(2), out);
        break;
    case EString::CurrentObject:
        out += host->CurrentObject();
        break;
    }
    return true;
}

} // namespace qlx
