#pragma once
// Inside of CEvaluator, shared by the files that implement it (numeric grammar, functions, string
// expressions, file functions). Not for use outside the evaluator.

#include "script/Evaluator.h"
#include "script/VariableStore.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace qlx {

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
        int depth = 0;       // nesting of full expressions
        std::string message;
        std::string detail;
        std::string lastText;
    };

    IEvaluatorHost* host;
    const CPathMacros* macros;
    CVariableStore vars;
    SState st;
    uint32_t randomState = 0;
    std::deque<std::string> pool;   // a deque keeps handed-out strings in place as it grows
    size_t poolTop = 0;

    std::string& AcquireScratch()
    {
        if (poolTop == pool.size())
            pool.emplace_back();
        std::string& s = pool[poolTop++];
        s.clear();
        return s;
    }

    // Evaluator.cpp: cursor, errors and the numeric grammar.
    double Run(std::string_view text, bool condition);
    void Advance();
    void Fail(int code, std::string_view extra, bool wholeExpressionAsDetail = false);
    bool AtNameChar() const;
    bool AtDigit() const { return !st.end && st.cur >= '0' && st.cur <= '9'; }
    bool At(char c) const { return !st.end && st.cur == c; }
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
    void CollectName(std::string& name);
    void ReadIndex(std::string& name, bool stringVariable);
    const CVariable* FindNormalised(std::string_view name);
    int NextRandom();
    void ShowMessage(const std::string& text);
    std::string ExpandMacros(std::string_view text) const;

    // EvaluatorFunctions.cpp: functions of numeric expressions and plain arguments.
    bool CallNumericFunction(std::string_view name, double& result);
    bool ReadPlainArguments(int count, SArguments& arguments);
    std::string_view TextArgument(const SArgument& argument);
    double NumberArgument(const SArgument& argument, bool integerText);
    bool FlagArgument(const SArgument& argument);

    // StringEvaluator.cpp: string expressions and their functions.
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

// Error texts by number; the message of an error is this text, a blank and the extra text.
extern const std::array<std::string_view, 24> kEvaluatorErrorTexts;

} // namespace qlx
