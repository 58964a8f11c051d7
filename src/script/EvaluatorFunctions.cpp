// Functions of numeric expressions, and the plain arguments that all functions but rnd, int, abs
// and val take: raw text cut at commas, never expressions.

#include "platform/TextTrim.h"
#include "script/EvaluatorImpl.h"
#include "script/EvaluatorText.h"

#include <cmath>

namespace qlx {

namespace {

// Turns a function name met in a numeric expression into its value. CallNumericFunction finds the
// name in a table whose row gives a kind, and the kind fixes both the number of plain arguments
// and the branch that computes the result. The functions rnd, int, abs and val evaluate what is in
// their brackets and record an operation for replay; the others mark the recording as not
// replayable and have ReadPlainArguments cut up the raw text. TextArgument, NumberArgument and
// FlagArgument then give a cut piece its value, preferring a variable of that name unless the
// piece was quoted. Reading works on the shared cursor in st.
enum class ENumeric : uint8_t {
    Random, Integer, Absolute, Value,
    Query,          // no arguments, answered by the window (or the machine)
    ArrayCount, Ordinal, Length, Position,
    LineCount, TextToFile, TextToLine,
    Object,         // one object name
    VideoParameter, // object name and parameter
};

// The name has to be in lower case, because the look-up lowers the name it is given and then
// compares exactly.
struct SNumericFunction {
    std::string_view name;
    ENumeric kind;
};

// A further Query or Object function needs just a row here, since its name is handed to the host
// as it stands; other kinds also need a branch in CallNumericFunction.
constexpr SNumericFunction kNumericFunctions[] = {
    {"rnd", ENumeric::Random},
    {"int", ENumeric::Integer},
    {"abs", ENumeric::Absolute},
    {"val", ENumeric::Value},
    {"mousex", ENumeric::Query},
    {"mousey", ENumeric::Query},
    {"mouselbutton", ENumeric::Query},
    {"mouserbutton", ENumeric::Query},
    {"mousembutton", ENumeric::Query},
    {"getarraynum", ENumeric::ArrayCount},
    {"pubwidth", ENumeric::Query},
    {"pubheight", ENumeric::Query},
    {"clientwidth", ENumeric::Query},
    {"clientheight", ENumeric::Query},
    {"pubx", ENumeric::Query},
    {"puby", ENumeric::Query},
    {"screenwidth", ENumeric::Query},
    {"screenheight", ENumeric::Query},
    {"workareawidth", ENumeric::Query},
    {"workareaheight", ENumeric::Query},
    {"ismaximized", ENumeric::Query},
    {"isminimized", ENumeric::Query},
    {"screencolors", ENumeric::Query},
    {"usingwinnt", ENumeric::Query},
    {"ord", ENumeric::Ordinal},
    {"len", ENumeric::Length},
    {"pos", ENumeric::Position},
    {"nol", ENumeric::LineCount},
    {"strtofile", ENumeric::TextToFile},
    {"strtoline", ENumeric::TextToLine},
    {"procfreq", ENumeric::Query},
    {"isvisible", ENumeric::Object},
    {"objectx", ENumeric::Object},
    {"objecty", ENumeric::Object},
    {"objectwidth", ENumeric::Object},
    {"objectheight", ENumeric::Object},
    {"imagescrollx", ENumeric::Object},
    {"imagescrolly", ENumeric::Object},
    {"imagewidth", ENumeric::Object},
    {"imageheight", ENumeric::Object},
    {"scrollbarsize", ENumeric::Object},
    {"getimageopacity", ENumeric::Object},
    {"getvideoparam", ENumeric::VideoParameter},
};

// The result must not pass the four places of SArguments, which ReadPlainArguments fills without
// checking. Kinds that are not listed read nothing between their brackets.
int ArgumentCount(ENumeric kind)
{
    switch (kind) {
    case ENumeric::Ordinal:
    case ENumeric::Length:
    case ENumeric::LineCount:
    case ENumeric::Object: return 1;
    case ENumeric::ArrayCount:
    case ENumeric::Position:
    case ENumeric::VideoParameter: return 2;
    case ENumeric::TextToFile:
    case ENumeric::TextToLine: return 4;
    default: return 0;
    }
}

// Bits per pixel reported when no window can be asked: the depth of the page buffers.
constexpr double kScratchScreenColors = 32.0;

const SNumericFunction* FindNumericFunction(std::string_view name)
{
    // The 20 is the longest name that can match. The longest in the table, getimageopacity, has 15
    // characters; a row longer than 20 would not be found until this number is raised.
    return FindLowerCaseName<20>(kNumericFunctions, name);
}

} // namespace

// Expects "(" to be the current character. It first finds the end of the call, then cuts the text
// before it into count pieces, and leaves the cursor behind the bracket even when the cutting
// fails. The pieces are views into st.text, so they hold only while that string is unchanged.
bool CEvaluator::Impl::ReadPlainArguments(int count, SArguments& arguments)
{
    // The call ends at the bracket that balances the opening one; quotes are not looked at.
    const std::string& text = st.text;
    const size_t open = st.pos;   // first character after "("
    size_t close = open;
    int nesting = 1;
    for (; close < text.size(); ++close) {
        if (text[close] == '(') {
            ++nesting;
        } else if (text[close] == ')' && --nesting == 0) {
            break;
        }
    }
    if (close >= text.size()) {
        // The cursor goes to the end of the expression before the error is raised, so nothing
        // after the unclosed bracket is read as a further term.
        st.pos = text.size();
        st.cur = 0;
        st.end = true;
        Fail(kEvalErrorExplained, "Expecting )");
        return false;
    }
    // The cursor is put on the closing bracket by hand, as if Advance had just read it; the
    // cutting below uses its own indexes and leaves it there.
    st.pos = close + 1;
    st.cur = ')';
    st.end = false;

    bool ok = true;
    size_t from = open;
    for (int k = 0; k < count && ok; ++k) {
        // The last argument runs to a bracket instead of a comma, so further commas stay part of
        // it: len(a,b) has the one argument "a,b".
        const bool last = k == count - 1;
        const size_t stop = text.find(last ? ')' : ',', from);
        // A comma behind the closing bracket belongs to the rest of the expression. In
        // pos(a)+pos(b,c) the first call finds such a comma and fails for want of a second
        // argument.
        if (stop == std::string::npos || stop > close) {
            Fail(kEvalErrorParameterCount, "Wrong number of parameters.");
            ok = false;
            break;
        }
        std::string_view argument = Trim(std::string_view(text).substr(from, stop - from));
        bool literal = false;
        if (!argument.empty() && argument[0] == '\'') {
            // A lone quote is both first and last character, so the size is tested too; otherwise
            // the substr below would be asked for a length of size minus 2, which wraps around.
            if (argument.size() < 2 || argument.back() != '\'') {
                Fail(kEvalErrorExplained, "Expecting '");
                ok = false;
                break;
            }
            // Blanks just inside the quotes are trimmed as well, so ' a ' gives "a".
            argument = Trim(argument.substr(1, argument.size() - 2));
            literal = true;
        }
        arguments[size_t(k)] = {argument, literal};
        from = stop + 1;
    }
    Advance();   // past ")"
    return ok;
}

// A name without a variable stands for itself: len(abc) is 3 when there is no variable abc. The
// view may point into the variable's text and holds only until that text changes.
std::string_view CEvaluator::Impl::TextArgument(const SArgument& argument)
{
    if (argument.literal)
        return argument.text;
    const CVariable* variable = FindNormalised(argument.text);
    return variable ? std::string_view(variable->text) : argument.text;
}

// The integerText flag matters only for text that is parsed here; a variable's number is returned
// with its fraction either way.
double CEvaluator::Impl::NumberArgument(const SArgument& argument, bool integerText)
{
    if (!argument.literal)
        if (const CVariable* variable = FindNormalised(argument.text))
            return variable->number;
    return integerText ? double(ParseLeadingInt(argument.text)) : ParseLeadingDouble(argument.text);
}

// Without a variable, just the three spellings below count as set, so "True" reads as false.
bool CEvaluator::Impl::FlagArgument(const SArgument& argument)
{
    if (!argument.literal)
        if (const CVariable* variable = FindNormalised(argument.text))
            return variable->number != 0.0;
    return argument.text == "true" || argument.text == "TRUE" || argument.text == "1";
}

// Returns false, with result untouched, only when the name is not in the table. A failed call
// still returns true and leaves 0, because the name was recognised and the error is already
// recorded.
bool CEvaluator::Impl::CallNumericFunction(std::string_view name, double& result)
{
    const SNumericFunction* function = FindNumericFunction(name);
    if (!function)
        return false;
    result = 0.0;
    switch (function->kind) {
    case ENumeric::Random: {
        // The argument is evaluated before the operation is emitted, so that in the recording its
        // value is on the stack when kRandom runs. The same order holds for int and abs.
        const double n = Bracketed();
        result = RandomUpTo(n);
        Emit(SProgram::kRandom);
        return true;
    }
    case ENumeric::Integer:
        result = std::trunc(Bracketed());
        Emit(SProgram::kTrunc);
        return true;
    case ENumeric::Absolute:
        // The fraction is dropped as well: abs(-2.7) is 2.
        result = std::trunc(std::fabs(Bracketed()));
        Emit(SProgram::kAbs);
        return true;
    case ENumeric::Value: {
        Advance();   // past "("
        // Opens the text that the terms recorded by EvaluateText append to; kVal below closes it
        // and leaves a number. The two have to stay paired, or the stack count in Seal does not
        // come out.
        Emit(SProgram::kTextBegin);
        CScratch text(*this);
        EvaluateText(text.str);
        if (!At(')'))
            Fail(kEvalErrorExplained, "Expecting: ')'");
        Advance();
        result = ParseLeadingDouble(text.str);
        Emit(SProgram::kVal);
        return true;
    }
    default:
        break;
    }
    // The other functions ask the window, the files or the raw text of their arguments.
    NotReplayable();

    SArguments args;
    // Arguments are read before the host is looked at, so a malformed call fails, and the cursor
    // moves on, with or without a window.
    if (!ReadPlainArguments(ArgumentCount(function->kind), args))
        return true;
    if (!host) {
        if (function->name == "screencolors")
            result = kScratchScreenColors;
        return true;
    }
    switch (function->kind) {
    case ENumeric::Query:
        result = host->QueryNumber(function->name);
        break;
    case ENumeric::ArrayCount: {
        // The name as written decides, not its value: it must end in "$" or contain "$[", as in
        // list$ or list$[2]. Anything else counts as 0.
        const std::string_view nameText = args[0].text;
        const bool namesString = (!nameText.empty() && nameText.back() == '$') ||
                                 nameText.find("$[") != std::string_view::npos;
        if (!namesString)
            break;
        const std::string_view list = TextArgument(args[0]);
        char code = 0;
        const std::string_view separator = SeparatorText(TextArgument(args[1]), code);
        // An empty separator would be found at the same place again and again, and the loop below
        // would not end.
        if (separator.empty())
            break;
        int found = 0;
        // Counts separators, not items, and continues behind each match: "a,b,c" cut at "," gives
        // 2, and an empty list gives 0.
        for (size_t at = list.find(separator); at != std::string_view::npos;
             at = list.find(separator, at + separator.size()))
            ++found;
        result = found;
        break;
    }
    case ENumeric::Ordinal: {
        const std::string_view text = TextArgument(args[0]);
        // The cast keeps bytes above 127 positive: byte 0xE9 gives 233, not -23.
        result = text.empty() ? 0.0 : double(uint8_t(text[0]));
        break;
    }
    case ENumeric::Length:
        result = double(TextArgument(args[0]).size());
        break;
    case ENumeric::Position: {
        const std::string_view part = TextArgument(args[0]);
        const std::string_view text = TextArgument(args[1]);
        // Positions count from 1, so that 0 can mean not found: 'b' in 'abc' gives 2. An empty
        // part would be found at the start and give 1, so it is excluded first.
        const size_t at = part.empty() ? std::string_view::npos : text.find(part);
        result = at == std::string_view::npos ? 0.0 : double(at + 1);
        break;
    }
    case ENumeric::LineCount:
        result = CountLines(TextArgument(args[0]));
        break;
    case ENumeric::TextToFile:
        result = WriteTextToFile(TextArgument(args[0]), TextArgument(args[1]), FlagArgument(args[2]),
                                 FlagArgument(args[3]));
        break;
    case ENumeric::TextToLine:
        result = WriteTextToLine(TextArgument(args[0]), TextArgument(args[1]),
                                 TruncToInt(NumberArgument(args[2], false)), FlagArgument(args[3]));
        break;
    case ENumeric::Object:
        result = host->QueryObject(function->name, TextArgument(args[0]), {});
        break;
    case ENumeric::VideoParameter: {
        // Copied because the argument is a view of the expression or of a variable, neither of
        // which may be lowered in place.
        std::string parameter(Trim(TextArgument(args[1])));
        for (char& c : parameter)
            c = ToLowerAnsi(c);
        result = host->QueryObject(function->name, TextArgument(args[0]), parameter);
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace qlx
