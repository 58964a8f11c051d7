#pragma once
// Inside of CEvaluator, shared by the files that implement it (numeric grammar, functions, string
// expressions, file functions). Not for use outside the evaluator.

#include "platform/AsciiCase.h"
#include "script/Evaluator.h"
#include "script/EvaluatorErrors.h"
#include "script/EvaluatorProgram.h"
#include "script/TextIndex.h"
#include "script/VariableStore.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

// No text grows past this many bytes: a 32-bit player, holding the several copies of a text that
// an evaluation makes, could never have reached it. The evaluation fails instead and yields empty
// text.
inline constexpr size_t kMaxTextLength = size_t(128) << 20;

struct CEvaluator::Impl {
    Impl(IEvaluatorHost* host, const CPathMacros* macros) : host(host), macros(macros) {}

    // One plain function argument: the trimmed text between the separators, quotes removed
    // when it was written as a literal.
    struct SArgument {
        std::string_view text;
        bool literal = false;
    };
    using SArguments = std::array<SArgument, 4>;

    // A string from a pool that nested evaluations share as a stack, so that names and partial
    // texts reuse their capacity instead of allocating on every evaluation.
    class CScratch {
    public:
        explicit CScratch(Impl& impl) : m_impl(impl), str(impl.AcquireScratch()) {}
        ~CScratch() { --m_impl.poolTop; }
        CScratch(const CScratch&) = delete;
        CScratch& operator=(const CScratch&) = delete;

    private:
        Impl& m_impl;

    public:
        std::string& str;
    };

    // The state one evaluation works on; kept together so that a host call which may run
    // another evaluation meanwhile (a modal message box pumps messages) can set it aside.
    struct SState {
        std::string text;    // the expression, trimmed
        size_t pos = 0;      // index of the character after the current one
        char cur = 0;        // the current character; meaningless when end is set
        bool end = true;
        bool condition = false;
        bool error = false;
        bool textTooLong = false;   // a text would have passed kMaxTextLength
        int depth = 0;       // nesting of full expressions
        std::string message;
        std::string detail;
        std::string lastText;
        SProgram* recording = nullptr;   // notes the operations of this evaluation when set
    };

    struct SKeyOf {
        std::string_view operator()(const SProgram& program) const { return program.key; }
    };
    struct SProgramCache {
        std::vector<std::unique_ptr<SProgram>> programs;
        CTextIndex<SProgram, SKeyOf> index;
        // Script lines hand over the same text buffer each time: a look-up by its address, checked
        // against the text, spares the hash.
        struct SRecent {
            const char* data = nullptr;
            SProgram* program = nullptr;
        };
        std::array<SRecent, 64> recent{};
    };

    IEvaluatorHost* host;
    const CPathMacros* macros;
    CVariableStore vars;
    SState st;
    uint32_t randomState = 0;
    std::deque<std::string> pool;   // a deque keeps handed-out strings in place as it grows
    size_t poolTop = 0;
    // Recorded evaluations by expression text, one cache per mode.
    SProgramCache assignments;
    SProgramCache conditions;
    // Counts the times a cache dropped its recordings: handles of an older generation are stale.
    uint64_t generation = 1;
    std::vector<double> numbers;      // replay stacks, kept for their capacity
    std::vector<std::string> texts;
    std::string replayName;

    std::string& AcquireScratch()
    {
        if (poolTop == pool.size())
            pool.emplace_back();
        std::string& s = pool[poolTop++];
        s.clear();
        return s;
    }

    // Character classes. A name character is anything but a digit and the specials
    // (){}[]<>+-*/=&^%$#@?!:.,;'|~`\ : letters, "_" and every byte above 127.
    enum : uint8_t { kDigit = 1, kNameChar = 2 };
    static constexpr std::array<uint8_t, 256> kClasses = [] {
        std::array<uint8_t, 256> classes{};
        for (int c = 0; c < 256; ++c)
            classes[size_t(c)] = kNameChar;
        for (char c = '0'; c <= '9'; ++c)
            classes[uint8_t(c)] = kDigit;
        for (char c : std::string_view("(){}[]<>+-*/=&^%$#@?!:.,;'|~`\\"))
            classes[uint8_t(c)] = 0;
        return classes;
    }();

    // Makes the next character that is not a blank or a tab current.
    void Advance()
    {
        const char* text = st.text.data();
        const size_t size = st.text.size();
        while (st.pos < size) {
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
    bool AtClass(uint8_t mask) const { return !st.end && (kClasses[uint8_t(st.cur)] & mask) != 0; }
    bool AtNameChar() const { return AtClass(kNameChar); }
    bool AtDigit() const { return AtClass(kDigit); }
    bool At(char c) const { return !st.end && st.cur == c; }

    // Recording (EvaluatorProgram.cpp replays).
    void Emit(SProgram::EOp op, int32_t arg = 0, double number = 0.0, uint8_t kind = 0)
    {
        if (st.recording)
            st.recording->ops.push_back({op, kind, arg, 0, number});
    }
    int32_t Slot(std::string_view name)
    {
        if (!st.recording)
            return 0;
        st.recording->slots.emplace_back().name.assign(name);
        return int32_t(st.recording->slots.size() - 1);
    }
    void NotReplayable()
    {
        if (st.recording)
            st.recording->replayable = false;
    }
    double Replay(SProgram& program);
    void Limit(const SProgram& program, double& value, int32_t position);
    double LoadChecked(const SProgram& program, SProgram::SSlot& slot, int32_t position);
    CVariable* ReplayElement(SProgram::SSlot& slot, double index, bool text, bool create);
    void AppendSystemValue(const CVariable& variable, std::string& out) const;

    // Evaluator.cpp: cursor, errors and the numeric grammar.
    double Run(std::string_view text, bool condition, CEvaluator::SHandle* handle = nullptr);
    double Interpret(std::string_view text, bool condition, SProgram* recording);
    static double Compare(uint8_t kind, double left, double right)
    {
        constexpr double kEqualTolerance = 1e-10;
        switch (kind) {
        case SProgram::kEqual: return std::fabs(left - right) <= kEqualTolerance ? 1.0 : 0.0;
        case SProgram::kLess: return left < right ? 1.0 : 0.0;
        case SProgram::kGreater: return left > right ? 1.0 : 0.0;
        case SProgram::kLessEqual: return left <= right ? 1.0 : 0.0;
        case SProgram::kGreaterEqual: return left >= right ? 1.0 : 0.0;
        case SProgram::kDifferent: return left != right ? 1.0 : 0.0;
        default: return left;   // "<<" and ">>" read their right operand and keep the left value
        }
    }
    static double PowerOf(double base, double exponent);
    static double CompareText(uint8_t kind, std::string_view text, std::string_view other);
    void Fail(EEvaluatorError code, std::string_view extra, bool wholeExpressionAsDetail = false);
    double Expression();
    double Comparison();
    double Additive();
    double Multiplicative();
    double Power();
    double Primary();
    double Number();
    double Bracketed();
    double NamePrimary();
    double StringVariablePrimary(std::string& name);
    // Reads the characters of a name (name characters and digits, blanks skipped). The result
    // views the expression when the name was written without blanks, else the buffer.
    std::string_view ReadName(std::string& buffer);
    void ReadIndex(std::string& name, bool stringVariable);
    const CVariable* FindNormalised(std::string_view name);
    int NextRandom();
    double RandomUpTo(double n) { return std::trunc(double(NextRandom()) / 32767.0 * n + 0.5); }
    void ShowMessage(const std::string& text);
    std::string ExpandMacros(std::string_view text) const;

    // EvaluatorFunctions.cpp: functions of numeric expressions and plain arguments.
    bool CallNumericFunction(std::string_view name, double& result);
    bool ReadPlainArguments(int count, SArguments& arguments);
    std::string_view TextArgument(const SArgument& argument);
    double NumberArgument(const SArgument& argument, bool integerText);
    bool FlagArgument(const SArgument& argument);

    // StringEvaluator.cpp: string expressions and their functions.
    // Appends `more` unless that takes `out` past kMaxTextLength; then records the error (the
    // evaluation's text becomes empty) and returns false.
    bool AppendBounded(std::string& out, std::string_view more);
    // Whether `more` bytes still fit after `out`; records the error when not.
    bool TextRoom(const std::string& out, size_t more);
    void EvaluateText(std::string& out);
    void AppendTerm(std::string& out);
    void AppendLiteral(std::string& out);
    void AppendSystemVariable(std::string_view name, std::string& out);
    void AppendToken(std::string& out);
    bool CallStringFunction(std::string_view name, std::string& out);

    // EvaluatorFiles.cpp: functions that read and write files.
    double CountLines(std::string_view file);
    double WriteTextToFile(std::string_view file, std::string_view text, bool append, bool newLine);
    double WriteTextToLine(std::string_view file, std::string_view text, int line, bool replace);
    void AppendLinesFromFile(std::string_view file, int start, int count, std::string& out);
};

// The row of a function table (names written in lower case) whose name is `name` in any letter
// case. A name longer than MaxName characters is in no row.
template <size_t MaxName, typename Row, size_t N>
const Row* FindLowerCaseName(const Row (&table)[N], std::string_view name)
{
    char lower[MaxName];
    if (name.size() > sizeof lower)
        return nullptr;
    for (size_t i = 0; i < name.size(); ++i)
        lower[i] = ToLowerAscii(name[i]);
    const std::string_view key(lower, name.size());
    for (const Row& row : table)
        if (row.name == key)
            return &row;
    return nullptr;
}

} // namespace qlx
