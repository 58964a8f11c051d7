#include "script/Evaluator.h"

#include "script/EvaluatorImpl.h"
#include "script/EvaluatorText.h"

#include <cmath>
#include <utility>

namespace qlx {

const std::array<std::string_view, 24> kEvaluatorErrorTexts = {
    " -- no error --",
    "Syntax Error",
    "Invalid number of arguments",
    "Unmatch brackets '[]'",
    "Unmatched braces '()'",
    "Syntax Error - Operand missing",
    "Division by zero",
    "Expected end of Function arguments ')'",
    "Variable not found :",
    "Variable not found :",
    "",
    "",
    "Syntax error",
    "", "", "", "", "",
    "Defined function is empty",
    "User Aborted",
    "Error, degree of the polynomial must be n>=0",
    "Error, argument in Bessel function must be x>0",
    "fact(): Error, negative argument",
    "Overflow ",
};

namespace {

// Deep enough for any script; shallow enough that a run of brackets cannot exhaust the stack.
constexpr int kMaxNesting = 200;
constexpr double kLimit = 1e301;
constexpr double kEqualTolerance = 1e-10;

constexpr std::string_view kStringAfterName =
    "String on wrong place \nor using string in non-string expression.";
constexpr std::string_view kStringAtEnd =
    "Using String variable in the wrong place \nor as a part of non-string expression..";

constexpr bool IsSpecial(char c)
{
    for (char s : std::string_view("(){}[]<>+-*/=&^%$#@?!:.,;'|~`\\"))
        if (c == s)
            return true;
    return false;
}

} // namespace

// ---- cursor and errors ----------------------------------------------------------------------

void CEvaluator::Impl::Advance()
{
    const std::string& text = st.text;
    while (st.pos < text.size()) {
        const char c = text[st.pos++];
        if (c != ' ' && c != '\t') {
            st.cur = c;
            st.end = false;
            return;
        }
    }
    st.cur = 0;
    st.end = true;
}

bool CEvaluator::Impl::AtNameChar() const
{
    if (st.end)
        return false;
    const char c = st.cur;
    return !(c >= '0' && c <= '9') && !IsSpecial(c);
}

void CEvaluator::Impl::Fail(int code, std::string_view extra, bool wholeExpressionAsDetail)
{
    if (st.error)
        return;
    st.error = true;
    st.message.assign(kEvaluatorErrorTexts[size_t(code)]);
    st.message += ' ';
    st.message += extra;
    if (wholeExpressionAsDetail) {
        st.detail = st.text;
    } else {
        st.detail.assign(st.text, 0, st.pos);
        st.detail += " ?????";
    }
}

double CEvaluator::Impl::Run(std::string_view text, bool condition)
{
    st.lastText.clear();
    st.error = false;
    st.message.clear();
    st.detail.clear();
    st.condition = condition;
    st.depth = 0;
    st.text.assign(TrimText(text));
    st.pos = 0;
    Advance();
    const double value = Expression();
    if (At(')'))
        Fail(4, " : You have more ')' braces than '('");
    else if (!st.end)
        Fail(12, "", true);
    st.condition = false;
    return value;
}

// ---- grammar --------------------------------------------------------------------------------

double CEvaluator::Impl::Expression()
{
    if (st.depth >= kMaxNesting) {
        Fail(1, "");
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
    }
    --st.depth;
    return value;
}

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
        const bool equalPair = (first == '=' && (second == 0 || second == '='));
        if (equalPair)
            value = std::fabs(value - right) <= kEqualTolerance ? 1.0 : 0.0;
        else if (first == '<' && second == 0)
            value = value < right ? 1.0 : 0.0;
        else if (first == '>' && second == 0)
            value = value > right ? 1.0 : 0.0;
        else if ((first == '<' && second == '=') || (first == '=' && second == '<'))
            value = value <= right ? 1.0 : 0.0;
        else if ((first == '>' && second == '=') || (first == '=' && second == '>'))
            value = value >= right ? 1.0 : 0.0;
        else if ((first == '<' && second == '>') || (first == '>' && second == '<'))
            value = value != right ? 1.0 : 0.0;
        // "<<" and ">>" read their right operand and keep the left value.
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
    }
    return value;
}

double CEvaluator::Impl::Multiplicative()
{
    double value = Power();
    while (At('*') || At('/')) {
        const char op = st.cur;
        Advance();
        const double right = Power();
        if (op == '*')
            value *= right;
        else
            value = right == 0.0 ? 0.0 : value / right;
    }
    if (value > kLimit) {
        value = kLimit;
        Fail(23, "");
    }
    return value;
}

double CEvaluator::Impl::Power()
{
    const double base = Primary();
    if (!At('^'))
        return base;
    Advance();
    const double exponent = Primary();
    if (exponent < 1.0)
        return 1.0;
    // Repeated multiplication, as the scripts were written against. The steps stop once the
    // result cannot change any more (only its sign can, for a negative base), and a huge exponent
    // finishes in one step, so that no exponent can hold the player up.
    const double times = std::floor(exponent);
    if (base == 1.0 || base == 0.0)
        return base;
    const auto signOfRest = [&](double rest) { return base < 0.0 && std::fmod(rest, 2.0) == 1.0 ? -1.0 : 1.0; };
    if (base == -1.0)
        return signOfRest(times);
    constexpr double kStepLimit = 1 << 20;
    double result = 1.0;
    double done = 0.0;
    while (done < times && done < kStepLimit) {
        result *= base;
        done += 1.0;
        if (result == 0.0 || std::isinf(result) || std::isnan(result))
            return result * signOfRest(times - done);
    }
    if (done < times)
        result *= std::pow(base, times - done);
    return result;
}

double CEvaluator::Impl::Primary()
{
    if (st.end) {
        Fail(1, "");
        return -1.0;
    }
    const char c = st.cur;
    if ((c >= '0' && c <= '9') || c == '-')
        return Number();
    if (c == '(')
        return Bracketed();
    if (AtNameChar())
        return NamePrimary();
    Fail(1, "");
    return -1.0;
}

double CEvaluator::Impl::Number()
{
    CScratch digits(*this);
    std::string& s = digits.str;
    for (;;) {
        if (st.end)
            break;
        const char c = st.cur;
        const bool exponentLetter = c == 'e' || c == 'E' || c == 'd' || c == 'D';
        const bool minusAfterExponent = c == '-' && !s.empty() &&
            (s.back() == 'e' || s.back() == 'E' || s.back() == 'd' || s.back() == 'D');
        if (!((c >= '0' && c <= '9') || c == '.' || exponentLetter || minusAfterExponent))
            break;
        s += c;
        Advance();
    }
    const double value = ParseLeadingDouble(s);
    if (AtNameChar() || At('('))
        Fail(5, "");
    return value;
}

double CEvaluator::Impl::Bracketed()
{
    Advance();   // past "("
    const double value = Expression();
    if (!At(')'))
        Fail(4, " Expected ')'");
    Advance();
    if (AtNameChar() || At('('))
        Fail(5, "");
    return value;
}

void CEvaluator::Impl::CollectName(std::string& name)
{
    while (AtNameChar() || AtDigit()) {
        name += st.cur;
        Advance();
    }
}

void CEvaluator::Impl::ReadIndex(std::string& name, bool stringVariable)
{
    Advance();   // past "["
    const double index = Expression();
    if (!At(']'))
        Fail(4, " Expected ']'");
    Advance();
    name += stringVariable ? "$[" : "[";
    AppendInt(name, TruncToInt(index));
    name += ']';
}

double CEvaluator::Impl::NamePrimary()
{
    CScratch buffer(*this);
    std::string& name = buffer.str;
    CollectName(name);
    if (At('$'))
        return StringVariablePrimary(name);
    if (name == "TRUE")
        return 1.0;
    if (name == "FALSE")
        return 0.0;
    if (At('(')) {
        double result = 0.0;
        if (CallNumericFunction(name, result))
            return result;
    }
    if (At('['))
        ReadIndex(name, false);
    if (!st.condition && At('=')) {
        Advance();
        const double value = Expression();
        vars.SetNumber(name, value);
        return value;
    }
    const CVariable* variable = vars.Find(name);
    return variable ? variable->number : 0.0;
}

double CEvaluator::Impl::StringVariablePrimary(std::string& name)
{
    Advance();   // past "$"
    const bool endedAtDollar = st.end;
    if (At('['))
        ReadIndex(name, true);
    else
        name += '$';
    if (At('=')) {
        Advance();
        CScratch value(*this);
        EvaluateText(value.str);
        if (st.condition) {
            const CVariable* variable = vars.Find(name);
            const std::string_view text = variable ? std::string_view(variable->text) : std::string_view();
            return text == value.str ? 1.0 : 0.0;
        }
        vars.SetText(name, value.str);
        st.lastText = value.str;
        return 1.0;
    }
    if (st.condition && (At('>') || At('<'))) {
        char op = st.cur;
        Advance();
        if (At('<') || At('>')) {
            op = '#';   // "<>", "><", "<<" and ">>" all test for a difference
            Advance();
        }
        CScratch value(*this);
        EvaluateText(value.str);
        const CVariable* variable = vars.Find(name);
        const std::string_view text = variable ? std::string_view(variable->text) : std::string_view();
        const int order = text.compare(value.str);
        if (op == '>')
            return order > 0 ? 1.0 : 0.0;
        if (op == '<')
            return order < 0 ? 1.0 : 0.0;
        return order != 0 ? 1.0 : 0.0;
    }
    Fail(10, endedAtDollar ? kStringAtEnd : kStringAfterName);
    return 0.0;
}

// ---- store helpers --------------------------------------------------------------------------

namespace {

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

int CEvaluator::Impl::NextRandom()
{
    // The C runtime's generator of the authoring platform: values 0 to 32767.
    randomState = randomState * 214013u + 2531011u;
    return int((randomState >> 16) & 0x7FFFu);
}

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
bool CEvaluator::HasError() const { return m_impl->st.error; }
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

const CVariable* CEvaluator::FindIgnoringCase(std::string_view name) const
{
    return m_impl->vars.FindIgnoringCase(name);
}

void CEvaluator::SetHost(IEvaluatorHost* host) { m_impl->host = host; }
void CEvaluator::SetPathMacros(const CPathMacros* macros) { m_impl->macros = macros; }

void CEvaluator::SeedRandom(uint32_t seed)
{
    m_impl->randomState = seed;
    // The player drew three numbers after seeding and threw them away.
    for (int i = 0; i < 3; ++i)
        m_impl->NextRandom();
}

} // namespace qlx
