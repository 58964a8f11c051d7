/*
 * Parses and computes script expressions by recursive descent, recording the steps so that a
 * repeated text can be replayed without parsing. Run looks for a recording through the caller's
 * handle, then the text's address, then its content, and otherwise lets Interpret parse while Emit
 * adds the operations, operands first. Precedence rises from Expression through Comparison,
 * Additive, Multiplicative and Power to Primary; brackets and indexes lead back to Expression.
 * These methods share the state st, where cur is the character under the cursor and pos the index
 * just past it. An error does not end the parse, so callers have to ask HasError.
 */
#include "script/Evaluator.h"

#include "platform/TextTrim.h"
#include "script/EvaluatorImpl.h"
#include "script/EvaluatorText.h"

#include <cmath>
#include <utility>

namespace qlx {

namespace {

// Deep enough for any script; shallow enough that a run of brackets cannot exhaust the stack.
constexpr int kMaxNesting = 200;
constexpr double kLimit = 1e301;

// Used when something other than a fitting operator follows the variable; kStringAtEnd is for a
// text that stops right after the "$".
constexpr std::string_view kStringAfterName =
    "String on wrong place \nor using string in non-string expression.";
constexpr std::string_view kStringAtEnd =
    "Using String variable in the wrong place \nor as a part of non-string expression..";

} // namespace

// ---- cursor and errors ----------------------------------------------------------------------

void CEvaluator::Impl::Fail(EEvaluatorError code, std::string_view extra, bool wholeExpressionAsDetail)
{
    // Parsing goes on after an error, so later failures are mostly consequences of the first and
    // must not overwrite it.
    if (st.error)
        return;
    st.error = true;
    st.message.assign(kEvaluatorErrorTexts[size_t(code)]);
    st.message += ' ';
    st.message += extra;
    if (wholeExpressionAsDetail) {
        st.detail = st.text;
    } else {
        // pos is one past the current character, so the detail ends with the character at which
        // the parse stood.
        st.detail.assign(st.text, 0, st.pos);
        st.detail += " ?????";
    }
}

double CEvaluator::Impl::Run(std::string_view text, bool condition, CEvaluator::SHandle* handle)
{
    SProgram* known = nullptr;
    // The generation has to match before program is read, because a flush of the cache destroys
    // the programs that older handles point to. Only address and size are compared here, not the
    // bytes.
    if (handle && handle->program && handle->generation == generation && handle->data == text.data() &&
        handle->size == text.size()) {
        known = static_cast<SProgram*>(handle->program);
    } else {
        SProgramCache& cache = condition ? conditions : assignments;
        // The address picks a slot in a small table that spares the look-up by content. Memory can
        // be reused for another text, so a hit also needs an equal key.
        auto& recent = cache.recent[(reinterpret_cast<uintptr_t>(text.data()) >> 3) % cache.recent.size()];
        if (recent.data == text.data() && recent.program && recent.program->key == text) {
            known = recent.program;
        } else if ((known = cache.index.Find(text))) {
            recent = {text.data(), known};
        }
        if (known && handle)
            *handle = {known, text.data(), text.size(), generation};
    }
    if (known) {
        // Texts that cannot be replayed stay in the cache too: finding one here saves recording it
        // again in vain.
        if (known->replayable)
            return Replay(*known);
        return Interpret(text, condition, nullptr);
    }
    // Each mode has its own cache, since the same text means different things: "a=1" stores in one
    // mode and compares in the other.
    SProgramCache& cache = condition ? conditions : assignments;
    auto program = std::make_unique<SProgram>();
    const double value = Interpret(text, condition, program.get());
    // A text that failed is parsed anew each time, which builds its message and detail again.
    if (st.error || !program->Seal())
        program->replayable = false;
    if (!program->replayable) {
        program->ops = {};
        program->slots = {};
        program->literals = {};
    } else {
        // The positions that kLimit operations carry count in the trimmed text, so that is stored
        // beside the key, which holds the text as it was given.
        program->text = st.text;
        // Replays hold their values here; the stacks only grow, so every recording fits.
        if (numbers.size() < program->numberDepth)
            numbers.resize(program->numberDepth);
        if (texts.size() < program->textDepth)
            texts.resize(program->textDepth);
    }
    // Scripts that build their expressions at run time could grow the cache without end.
    constexpr size_t kMaxPrograms = 4096;
    if (cache.programs.size() >= kMaxPrograms) {
        // Index and recent table hold plain pointers into programs, so all three are emptied
        // together. The generation is shared by both modes: handles of the other cache lapse as
        // well and are filled again on their next use.
        cache.index.Clear();
        cache.programs.clear();
        cache.recent.fill({});
        ++generation;
    }
    // Insert receives nothing but the program, so the key must be in place before it. Moving the
    // owner into programs afterwards leaves the object where it is, and the pointers in index and
    // handle stay good.
    program->key.assign(text);
    cache.index.Insert(program.get());
    if (handle)
        *handle = {program.get(), text.data(), text.size(), generation};
    cache.programs.push_back(std::move(program));
    return value;
}

double CEvaluator::Impl::Interpret(std::string_view text, bool condition, SProgram* recording)
{
    st.lastText.clear();
    st.error = false;
    st.textTooLong = false;
    st.message.clear();
    st.detail.clear();
    st.condition = condition;
    st.depth = 0;
    st.recording = recording;
    st.text.assign(Trim(text));
    st.pos = 0;
    // Loads the first character into cur, which every grammar method expects to find there.
    Advance();
    const double value = Expression();
    // Expression stops at the first character it cannot use. In "1+2)" that is the bracket, which
    // gets its own message; anything else left over is reported with the whole text as detail.
    if (At(')'))
        Fail(kEvalErrorBraces, " : You have more ')' braces than '('");
    else if (!st.end)
        Fail(kEvalErrorTrailingText, "", true);
    st.condition = false;
    // The program belongs to Run, so the state must not keep pointing to it once the parse is
    // over.
    st.recording = nullptr;
    return value;
}

// ---- grammar --------------------------------------------------------------------------------

double CEvaluator::Impl::Expression()
{
    // Leaves before depth is raised, so that each increase is matched by the decrease at the end.
    if (st.depth >= kMaxNesting) {
        Fail(kEvalErrorSyntax, "");
        return -1.0;
    }
    ++st.depth;
    double value = Comparison();
    while (At('|') || At('&')) {
        const char op = st.cur;
        Advance();
        const double right = Comparison();
        const int32_t a = TruncToLow32(value);
        const int32_t b = TruncToLow32(right);
        value = double(op == '|' ? (a | b) : (a & b));
        Emit(op == '|' ? SProgram::kOr : SProgram::kAnd);
    }
    --st.depth;
    return value;
}

// Chains run from left to right on the results: "3 > 2 > 1" compares 1 > 1 and gives 0. In
// assignment mode a "=" right after a variable never gets here, because NamePrimary has already
// taken it.
double CEvaluator::Impl::Comparison()
{
    double value = Additive();
    while (At('<') || At('>') || At('=')) {
        const char first = st.cur;
        char second = 0;
        Advance();
        if (At('=') || At('<') || At('>')) {
            second = st.cur;
            Advance();
        }
        const double right = Additive();
        // Stays in force for the two pairs not listed below, "<<" and ">>". Their right operand is
        // still parsed and recorded.
        uint8_t kind = SProgram::kKeepLeft;
        if (first == '=' && (second == 0 || second == '='))
            kind = SProgram::kEqual;
        else if (first == '<' && second == 0)
            kind = SProgram::kLess;
        else if (first == '>' && second == 0)
            kind = SProgram::kGreater;
        else if ((first == '<' && second == '=') || (first == '=' && second == '<'))
            kind = SProgram::kLessEqual;
        else if ((first == '>' && second == '=') || (first == '=' && second == '>'))
            kind = SProgram::kGreaterEqual;
        else if ((first == '<' && second == '>') || (first == '>' && second == '<'))
            kind = SProgram::kDifferent;
        value = Compare(kind, value, right);
        Emit(SProgram::kCompare, 0, 0.0, kind);
    }
    return value;
}

double CEvaluator::Impl::Additive()
{
    double value = Multiplicative();
    while (At('+') || At('-')) {
        const char op = st.cur;
        Advance();
        const double right = Multiplicative();
        value = op == '+' ? value + right : value - right;
        Emit(op == '+' ? SProgram::kAdd : SProgram::kSub);
    }
    return value;
}

double CEvaluator::Impl::Multiplicative()
{
    // Remembers where the operations of this term begin, to tell at the end whether it was just
    // one pushed constant.
    const size_t firstOp = st.recording ? st.recording->ops.size() : 0;
    double value = Power();
    while (At('*') || At('/')) {
        const char op = st.cur;
        Advance();
        const double right = Power();
        // Dividing by zero gives 0 and reports no error.
        if (op == '*')
            value *= right;
        else
            value = right == 0.0 ? 0.0 : value / right;
        Emit(op == '*' ? SProgram::kMul : SProgram::kDiv);
    }
    if (st.recording) {
        // A lone constant within the limit cannot overflow; anything else is checked again.
        const auto& ops = st.recording->ops;
        const bool constant = ops.size() == firstOp + 1 && ops.back().op == SProgram::kPush &&
                              !(ops.back().number > kLimit);
        // Carries the cursor position, so that a replay knows where in the text the check stood.
        if (!constant)
            Emit(SProgram::kLimit, int32_t(st.pos));
    }
    // The value is cut to the limit and the parse continues with it; the error is what tells the
    // caller.
    if (value > kLimit) {
        value = kLimit;
        Fail(kEvalErrorOverflow, "");
    }
    return value;
}

// Only whole steps count: 2^2.9 is 4, while 2^0.5 and 2^-3 are both 1, as every exponent below 1
// gives 1.
double CEvaluator::Impl::PowerOf(double base, double exponent)
{
    if (exponent < 1.0)
        return 1.0;
    // Repeated multiplication, as the scripts were written against. The steps stop once the
    // result cannot change any more (only its sign can, for a negative base), and a huge exponent
    // finishes in one step, so that no exponent can hold the player up.
    const double times = std::floor(exponent);
    // Base 1 would never meet the stop condition of the loop and would run through all its steps
    // for nothing.
    if (base == 1.0 || base == 0.0)
        return base;
    // An odd number of outstanding steps turns the sign of a negative base once more.
    const auto signOfRest = [&](double rest) { return base < 0.0 && std::fmod(rest, 2.0) == 1.0 ? -1.0 : 1.0; };
    if (base == -1.0)
        return signOfRest(times);
    constexpr double kStepLimit = 1 << 16;
    double result = 1.0;
    double done = 0.0;
    while (done < times && done < kStepLimit) {
        result *= base;
        done += 1.0;
        // For (-10)^400 the product becomes minus infinity at step 309; the 91 steps left are odd,
        // so the sign turns and the result is plus infinity, as an even exponent demands.
        if (result == 0.0 || std::isinf(result) || std::isnan(result))
            return result * signOfRest(times - done);
    }
    // Reached by bases close to 1 or -1. With 1.00001^100000 the loop does 65536 steps and pow the
    // other 34464.
    if (done < times)
        result *= std::pow(base, times - done);
    return result;
}

// Takes one "^" at most. In "2^3^2" the second one is left over, no caller accepts it, and
// Interpret reports trailing text; "(2^3)^2" works.
double CEvaluator::Impl::Power()
{
    const double base = Primary();
    if (!At('^'))
        return base;
    Advance();
    const double exponent = Primary();
    Emit(SProgram::kPow);
    return PowerOf(base, exponent);
}

// Chooses by the first character alone. The -1 returned on failure only fills the place of a
// value; the error flag is what counts.
double CEvaluator::Impl::Primary()
{
    if (st.end) {
        Fail(kEvalErrorSyntax, "");
        return -1.0;
    }
    const char c = st.cur;
    if ((c >= '0' && c <= '9') || c == '-')
        return Number();
    if (c == '(')
        return Bracketed();
    if (AtNameChar())
        return NamePrimary();
    Fail(kEvalErrorSyntax, "");
    return -1.0;
}

// A minus belongs to the number only after an exponent letter, as in "1e-5". A leading minus ends
// the loop at once without being consumed, and is left for Additive to subtract. A plus always
// ends the number, so "1e+5" is read as "1e" plus 5.
double CEvaluator::Impl::Number()
{
    CScratch buffer(*this);
    std::string& copy = buffer.str;
    const size_t start = st.end ? st.pos : st.pos - 1;
    size_t length = 0;
    bool copied = false;
    char last = 0;
    for (;;) {
        if (st.end)
            break;
        const char c = st.cur;
        const bool exponentLetter = c == 'e' || c == 'E' || c == 'd' || c == 'D';
        const bool minusAfterExponent =
            c == '-' && (last == 'e' || last == 'E' || last == 'd' || last == 'D');
        if (!((c >= '0' && c <= '9') || c == '.' || exponentLetter || minusAfterExponent))
            break;
        // In "1 2" the digit 2 stands at index 2 while start + length is 1, so the characters no
        // longer lie side by side. From here on they are collected in copy, which gives "12".
        if (!copied && st.pos - 1 != start + length) {   // blanks inside the number
            copy.assign(st.text, start, length);
            copied = true;
        }
        if (copied)
            copy += c;
        ++length;
        last = c;
        Advance();
    }
    const double value = ParseLeadingDouble(copied ? std::string_view(copy)
                                                   : std::string_view(st.text).substr(start, length));
    Emit(SProgram::kPush, 0, value);
    // There is no implied multiplication: "2a" and "2(3)" are errors.
    if (AtNameChar() || At('('))
        Fail(kEvalErrorOperandMissing, "");
    return value;
}

double CEvaluator::Impl::Bracketed()
{
    Advance();   // past "("
    const double value = Expression();
    if (!At(')'))
        Fail(kEvalErrorBraces, " Expected ')'");
    Advance();
    if (AtNameChar() || At('('))
        Fail(kEvalErrorOperandMissing, "");
    return value;
}

// The result points either into st.text or into buffer, so it holds only as long as both are left
// alone. An empty result means that no name starts here.
std::string_view CEvaluator::Impl::ReadName(std::string& buffer)
{
    if (!AtClass(kNameChar | kDigit))
        return {};
    // Most names are written without blanks and can be used where they stand.
    const size_t start = st.pos - 1;
    size_t length = 0;
    bool copied = false;
    while (AtClass(kNameChar | kDigit)) {
        if (!copied && st.pos - 1 != start + length) {
            buffer.assign(st.text, start, length);
            copied = true;
        }
        if (copied)
            buffer += st.cur;
        ++length;
        Advance();
    }
    return copied ? std::string_view(buffer) : std::string_view(st.text).substr(start, length);
}

// Any expression may be the index, and its fraction is cut off: with name "A", "[1+2.5]" makes
// "A[3]", or "A$[3]" for a string variable. The operations of the index are recorded before those
// of the access that uses it.
void CEvaluator::Impl::ReadIndex(std::string& name, bool stringVariable)
{
    Advance();   // past "["
    const double index = Expression();
    if (!At(']'))
        Fail(kEvalErrorBraces, " Expected ']'");
    Advance();
    name += stringVariable ? "$[" : "[";
    AppendInt(name, TruncToInt(index));
    name += ']';
}

double CEvaluator::Impl::NamePrimary()
{
    CScratch buffer(*this);
    std::string_view name = ReadName(buffer.str);
    if (At('$') || At('[')) {
        // ReadIndex and StringVariablePrimary append to the buffer, so a name that still points
        // into st.text has to be copied there first.
        if (name.data() != buffer.str.data())
            buffer.str.assign(name);
        if (At('$'))
            return StringVariablePrimary(buffer.str);
    }
    // Tested before the variables, so an expression cannot reach a variable with either name. The
    // case must match.
    if (name == "TRUE" || name == "FALSE") {
        const double value = name == "TRUE" ? 1.0 : 0.0;
        Emit(SProgram::kPush, 0, value);
        return value;
    }
    if (At('(')) {
        double result = 0.0;
        if (CallNumericFunction(name, result))
            return result;
    }
    const bool indexed = At('[');
    const size_t prefixLength = name.size();
    if (indexed) {
        ReadIndex(buffer.str, false);
        name = buffer.str;
    }
    // For an array the recording keeps just the part before the bracket, "Count" for "Count[2]",
    // because the index may have another value at the next replay.
    const std::string_view slotName = name.substr(0, indexed ? prefixLength : name.size());
    // The right side is a full expression and the assignment yields its value, so "a = b = 3"
    // stores 3 in b and then in a.
    if (!st.condition && At('=')) {
        Advance();
        const double value = Expression();
        vars.SetNumber(name, value);
        Emit(indexed ? SProgram::kStoreAt : SProgram::kStore, Slot(slotName));
        return value;
    }
    Emit(indexed ? SProgram::kLoadAt : SProgram::kLoad, Slot(slotName));
    const CVariable* variable = vars.Find(name);
    // A variable that was never set reads as 0 without an error.
    return variable ? variable->number : 0.0;
}

// Compares byte by byte, with no regard to language or numeric value: "B" comes before "a", and
// "10" before "9".
double CEvaluator::Impl::CompareText(uint8_t kind, std::string_view text, std::string_view other)
{
    const int order = text.compare(other);
    switch (kind) {
    case SProgram::kTextEqual: return order == 0 ? 1.0 : 0.0;
    case SProgram::kTextBefore: return order < 0 ? 1.0 : 0.0;
    case SProgram::kTextAfter: return order > 0 ? 1.0 : 0.0;
    default: return order != 0 ? 1.0 : 0.0;
    }
}

// Expects the bare name, without "$", in a buffer it may extend. In assignment mode only "=" may
// follow; condition mode also takes the order and difference signs. The result is 1 or 0 for a
// comparison and 1 for an assignment.
double CEvaluator::Impl::StringVariablePrimary(std::string& name)
{
    const size_t prefixLength = name.size();
    Advance();   // past "$"
    const bool endedAtDollar = st.end;
    const bool indexed = At('[');
    if (indexed)
        ReadIndex(name, true);
    else
        name += '$';
    // A plain variable is recorded as "A$", an array as "A" without the dollar sign.
    const std::string_view slotName = std::string_view(name).substr(0, indexed ? prefixLength : name.size());
    uint8_t kind = SProgram::kTextEqual;
    if (At('=')) {
        Advance();
    } else if (st.condition && (At('>') || At('<'))) {
        kind = At('>') ? SProgram::kTextAfter : SProgram::kTextBefore;
        Advance();
        if (At('<') || At('>')) {
            kind = SProgram::kTextDifferent;   // "<>", "><", "<<" and ">>" all test for a difference
            Advance();
        }
    } else {
        Fail(kEvalErrorExplained, endedAtDollar ? kStringAtEnd : kStringAfterName);
        return 0.0;
    }
    Emit(SProgram::kTextBegin);
    // The text is built apart from the variable, so the right side can still read the old value of
    // the variable being assigned.
    CScratch value(*this);
    EvaluateText(value.str);
    if (st.condition) {
        Emit(indexed ? SProgram::kTextCompareAt : SProgram::kTextCompare, Slot(slotName), 0.0, kind);
        const CVariable* variable = vars.Find(name);
        // A variable that does not exist compares like an empty text.
        return CompareText(kind, variable ? std::string_view(variable->text) : std::string_view(), value.str);
    }
    Emit(indexed ? SProgram::kTextAssignAt : SProgram::kTextAssign, Slot(slotName));
    vars.SetText(name, value.str);
    st.lastText = value.str;
    return 1.0;
}

// ---- store helpers --------------------------------------------------------------------------

namespace {

// Accepts the dollar sign on either side of the brackets: with i = 3, both "A$[i]" and "A[i]$"
// become "A$[3]". The index is looked up as a variable first and read as a number only if there is
// none. Anything else after the closing bracket is dropped, and a name without a complete pair of
// brackets is copied unchanged.
void NormaliseInto(std::string& out, std::string_view name, const CVariableStore& vars)
{
    const size_t open = name.find('[');
    const size_t close = open == std::string_view::npos ? open : name.find(']', open + 1);
    if (close == std::string_view::npos) {
        out.assign(name);
        return;
    }
    const std::string_view inner = name.substr(open + 1, close - open - 1);
    const CVariable* indexVariable = vars.Find(inner);
    const int32_t index = TruncToInt(indexVariable ? indexVariable->number : ParseLeadingDouble(inner));
    const bool dollarBefore = open > 0 && name[open - 1] == '$';
    const bool dollarAfter = close + 1 < name.size() && name[close + 1] == '$';
    if (dollarBefore)
        out.assign(name.substr(0, open - 1));
    else
        out.assign(name.substr(0, open));
    out += (dollarBefore || dollarAfter) ? "$[" : "[";
    AppendInt(out, index);
    out += ']';
}

} // namespace

const CVariable* CEvaluator::Impl::FindNormalised(std::string_view name)
{
    if (name.find('[') == std::string_view::npos)
        return vars.Find(name);
    CScratch normalised(*this);
    NormaliseInto(normalised.str, name, vars);
    return vars.Find(normalised.str);
}

// The state wraps at 32 bits, which is part of the sequence. From state 1 the next state is
// 2745024, and its upper half gives 41.
int CEvaluator::Impl::NextRandom()
{
    // The C runtime's generator of the authoring platform: values 0 to 32767.
    randomState = randomState * 214013u + 2531011u;
    return int((randomState >> 16) & 0x7FFFu);
}

// text must not refer into st, which is emptied before the host sees it. Variables are not set
// aside: what a nested script assigns remains after the box closes.
void CEvaluator::Impl::ShowMessage(const std::string& text)
{
    if (!host)
        return;
    // A modal box pumps messages, and a script run from there evaluates with this object.
    SState saved = std::move(st);
    st = SState();
    host->ShowMessage(text);
    st = std::move(saved);
}

// ---- public operations ----------------------------------------------------------------------

CEvaluator::CEvaluator(IEvaluatorHost* host, const CPathMacros* macros)
    : m_impl(new Impl(host, macros))
{
    SeedRandom(1);
}

CEvaluator::~CEvaluator() { delete m_impl; }

double CEvaluator::Evaluate(std::string_view text) { return m_impl->Run(text, false); }
double CEvaluator::EvaluateCondition(std::string_view text) { return m_impl->Run(text, true); }
// The handle's recording is replayed here directly; everything else takes the full way.
double CEvaluator::Evaluate(std::string_view text, SHandle& handle)
{
    // Same test as in Run, with the generation again checked before the program is touched.
    if (handle.program && handle.generation == m_impl->generation && handle.data == text.data() &&
        handle.size == text.size() && static_cast<SProgram*>(handle.program)->replayable)
        return m_impl->Replay(*static_cast<SProgram*>(handle.program));
    return m_impl->Run(text, false, &handle);
}

// A handle does not record its mode. One filled by Evaluate would pass the test here and replay
// the assignment instead of comparing.
double CEvaluator::EvaluateCondition(std::string_view text, SHandle& handle)
{
    if (handle.program && handle.generation == m_impl->generation && handle.data == text.data() &&
        handle.size == text.size() && static_cast<SProgram*>(handle.program)->replayable)
        return m_impl->Replay(*static_cast<SProgram*>(handle.program));
    return m_impl->Run(text, true, &handle);
}
bool CEvaluator::HasError() const { return m_impl->st.error; }
// The references lead into the live state, and the next evaluation overwrites them; copy what has
// to last.
const std::string& CEvaluator::ErrorMessage() const { return m_impl->st.message; }
const std::string& CEvaluator::ErrorDetail() const { return m_impl->st.detail; }
const std::string& CEvaluator::LastTextAssigned() const { return m_impl->st.lastText; }

std::string CEvaluator::FormatNumber(double value)
{
    std::string text;
    AppendNumber(text, value);
    return text;
}

bool CEvaluator::SetNumber(std::string_view name, double value) { return m_impl->vars.SetNumber(name, value); }
bool CEvaluator::SetText(std::string_view name, std::string_view text) { return m_impl->vars.SetText(name, text); }

// Leaves value untouched when the variable is missing, so a default set by the caller survives;
// GetText clears its output instead.
bool CEvaluator::GetNumber(std::string_view name, double& value) const
{
    const CVariable* variable = m_impl->FindNormalised(name);
    if (!variable)
        return false;
    value = variable->number;
    return true;
}

bool CEvaluator::GetText(std::string_view name, std::string& text) const
{
    const CVariable* variable = m_impl->FindNormalised(name);
    if (!variable) {
        text.clear();
        return false;
    }
    text = variable->text;
    return true;
}

std::string CEvaluator::NormaliseName(std::string_view name, const CEvaluator& store)
{
    std::string out;
    NormaliseInto(out, name, store.m_impl->vars);
    return out;
}

const std::vector<CVariable*>& CEvaluator::Variables() const { return m_impl->vars.Variables(); }
CVariable* CEvaluator::FindExact(std::string_view name) { return m_impl->vars.Find(name); }

const CVariable* CEvaluator::FindIgnoringCase(std::string_view name) const
{
    return m_impl->vars.FindIgnoringCase(name);
}

// Only the pointer is stored, so the host has to outlive its use here or be replaced by null
// first.
void CEvaluator::SetHost(IEvaluatorHost* host) { m_impl->host = host; }
void CEvaluator::SetPathMacros(const CPathMacros* macros) { m_impl->macros = macros; }

// With seed 1, which the constructor sets, the numbers thrown away are 41, 18467 and 6334, and the
// first one a script can see is 26500.
void CEvaluator::SeedRandom(uint32_t seed)
{
    m_impl->randomState = seed;
    // The player drew three numbers after seeding and threw them away.
    for (int i = 0; i < 3; ++i)
        m_impl->NextRandom();
}

} // namespace qlx
