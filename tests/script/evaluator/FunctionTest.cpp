/*
 * Pins the results and error messages of the evaluator's built-in functions: numbers, text
 * handling, arrays held in strings, path parts, random numbers and queries to the host. The
 * fixture gives the evaluator a fake host with fixed answers and a set of variables, and tables of
 * expressions then run against that one evaluator. Text results are assigned to r$ and read back.
 * The last test repeats some calls on an evaluator without a host, where most of them give zero or
 * empty text.
 */
#include "TestHost.h"

#include "script/Evaluator.h"

#include <gtest/gtest.h>

#include <string>

namespace qlx {
namespace {

constexpr const char* kOk = nullptr;
// The leading blank belongs to the message: it separates the table text, empty for these errors,
// from the extra text.
constexpr const char* kWrongCount = " Wrong number of parameters.";
constexpr const char* kNoClose = " Expecting )";
constexpr const char* kNoQuote = " Expecting '";

class Functions : public ::testing::Test {
protected:
    Functions() : evaluator(&host)
    {
        // The fake host's answers are keyed by lower-case function name, so a script's MouseX ( )
        // has to be lowered before it is looked up.
        host.numbers = {{"mousex", 120}, {"screencolors", 24}, {"clientwidth", 640}};
        host.texts = {{"winver", "5.01.2600"}, {"getmemory", "512/256"}, {"proctype", "x86 Family 6"}};
        host.currentObject = "Button1";
        evaluator.SetText("s$", "abcdef");
        evaluator.SetText("t$", "abc");
        evaluator.SetText("e$", "");
        // Three shapes of list: closed by a separator, with the last separator missing, and with
        // an empty item in the middle. An item counts only if a separator follows it, so L$ has a
        // third item and M$ does not.
        evaluator.SetText("L$", "x,y,z,");
        evaluator.SetText("M$", "x,y,z");
        evaluator.SetText("G$", "x,,z,");
        // A separator can be given as a hexadecimal character code, here through a variable.
        evaluator.SetText("comma$", "0x2C");
        // Stored as P$[1], but the script asks for P[1]$, so both spellings must lead to one name.
        evaluator.SetText("P$[1]", "a,b,");
        // A byte above 127: ord() must give 233, not the negative value of a signed char.
        evaluator.SetText("hi$", "\xE9");
        // The literal is split because a hex escape takes in all hex digits that follow, and B and
        // c are hex digits.
        evaluator.SetText("acc$", "\xC0" "Bc");
        evaluator.SetText("obj$", "Picture 2");
        evaluator.SetNumber("n", 12);
        evaluator.SetNumber("half", 2.5);
        evaluator.SetNumber("start", 2.9);
    }
    test::CTestHost host;
    CEvaluator evaluator;
};

struct SNumberCase {
    const char* text;
    double value;
    const char* message;
};

TEST_F(Functions, NumericFunctions)
{
    // Both int() and abs() drop the fraction, so abs(-2.7) is 2. Positions count from 1, with 0
    // for not found: 'cd' starts at 3 in abcdef. getarraynum() counts separators, so L$ has 3 by
    // comma but 1 by 'y'. A missing bracket does not always cost the value: val('5' still gives 5,
    // while len(abc gives 0.
    const SNumberCase cases[] = {
        {"int(-2.7)", -2, kOk},
        {"abs(-2.7)", 2, kOk},
        {"INT(7/2) + Abs(0-1)", 4, kOk},             // names in any letter case
        {"val('12.5')", 12.5, kOk},
        {"val(s$)", 0, kOk},
        {"val('1d3') + 1", 1001, kOk},
        {"val('5'", 5, " Expecting: ')'"},
        {"len(s$)", 6, kOk},
        {"len()", 0, kOk},
        {"len(e$)", 0, kOk},
        {"len( ' b ' )", 1, kOk},                    // literals are trimmed too
        {"len(plain text)", 10, kOk},                // no such variable: the text itself
        {"ord('A')", 65, kOk},
        {"ord(hi$)", 233, kOk},
        {"ord(e$)", 0, kOk},
        {"pos('cd', s$)", 3, kOk},
        {"pos('', s$)", 0, kOk},
        {"pos('zz', s$)", 0, kOk},
        {"pos(x$+y$, s$)", 0, kOk},                  // arguments are never expressions
        {"getarraynum(L$, 0x2C)", 3, kOk},
        {"getarraynum(L$, comma$)", 3, kOk},
        {"getarraynum(L$, 'y')", 1, kOk},
        {"getarraynum(L, 0x2C)", 0, kOk},            // must name a string
        {"getarraynum(P[1]$, 0x2C)", 2, kOk},        // array element, name normalised
        {"pos('a')", 0, kWrongCount},
        {"len(abc", 0, kNoClose},
        {"len('abc)", 0, kNoQuote},
        {"len(s$) + len(t$)", 9, kOk},
        {"mousex()", 120, kOk},
        {"MouseX ( )", 120, kOk},
        {"screencolors()", 24, kOk},
        {"clientwidth() / 2", 320, kOk},
    };
    // All cases share one evaluator, so a case that expects no message also proves that the error
    // of the case before it was cleared.
    for (const SNumberCase& c : cases) {
        EXPECT_DOUBLE_EQ(evaluator.Evaluate(c.text), c.value) << c.text;
        EXPECT_EQ(evaluator.ErrorMessage(), c.message ? c.message : "") << c.text;
    }
}

TEST_F(Functions, ObjectQueriesPassTheNameAndParameter)
{
    // The fake host answers 7 to each query, hence 7 + 7 = 14. obj$ is replaced by its text,
    // Picture 2, whereas obj names no string variable and is passed as written. The parameter '
    // LOOP ' arrives trimmed and in lower case.
    EXPECT_EQ(evaluator.Evaluate("objectx(Button1) + isvisible(obj$)"), 14.0);
    EXPECT_EQ(evaluator.Evaluate("getvideoparam('Video 1', ' LOOP ')"), 7.0);
    EXPECT_EQ(evaluator.Evaluate("getimageopacity(obj)"), 7.0);
    const std::vector<std::string> expected = {
        "objectx|Button1|", "isvisible|Picture 2|", "getvideoparam|Video 1|loop", "getimageopacity|obj|"};
    EXPECT_EQ(host.queries, expected);
}

TEST_F(Functions, RandomNumbersFollowTheRuntimeGenerator)
{
    // The generator of the C runtime: after seed 1 it gives 41, 18467, 6334, 26500, 19169...;
    // seeding draws and drops three of them.
    evaluator.SeedRandom(1);
    // Scaling by 32767 undoes the division, so the raw draw shows: 26500 + 0.5, truncated, is
    // 26500.
    EXPECT_EQ(evaluator.Evaluate("rnd(32767)"), 26500.0);
    EXPECT_EQ(evaluator.Evaluate("rnd(32767)"), 19169.0);
    // Seeding again must restart the sequence, so the next draw is 26500 once more.
    evaluator.SeedRandom(1);
    EXPECT_EQ(evaluator.Evaluate("rnd(32767)"), 26500.0);
    // 19169 / 32767 * 10 is about 5.85, and adding 0.5 gives 6.35, so 6. By this rule the largest
    // draw, 32767, gives 10 itself, so both ends of the range can occur.
    EXPECT_EQ(evaluator.Evaluate("rnd(10)"), 6.0);   // 19169 / 32767 * 10 + 0.5, truncated
    EXPECT_EQ(evaluator.Evaluate("rnd(0)"), 0.0);
}

struct STextCase {
    const char* expression;
    const char* expected;
    const char* message;
};

TEST_F(Functions, StringFunctions)
{
    // Start and length describe a window that is then cut to the text. strcopy(s$, 0, 3) covers
    // positions 0 to 2, of which only 1 and 2 exist, giving "ab"; strdel(s$, 0, 2) likewise
    // removes just the a. strins() beyond the end appends, but an empty target stays empty.
    // strchange() does not search its own replacements. Letter case follows a single-byte
    // character set, where \xC0 lowers to \xE0 and \xDF has no capital.
    const STextCase cases[] = {
        {"char(n)", "12", kOk},
        {"char(half)", "2.5", kOk},
        {"char(7)", "7", kOk},
        {"chr(65) + chr(66)", "AB", kOk},
        {"getarrayitem(L$, 0x2C, 2)", "y", kOk},
        {"getarrayitem(L$, 0x2C, 3)", "z", kOk},
        {"getarrayitem(M$, 0x2C, 3)", "", kOk},     // the last item lacks its separator
        {"getarrayitem(L$, 0x2C, 0)", "", kOk},
        {"getarrayitem(L$, comma$, 1)", "x", kOk},
        {"getarrayitem(G$, 0x2C, 2)", "", kOk},     // empty item
        {"getarrayitem(L, 0x2C, 1)", "", kOk},      // must name a string
        {"getarrayitem(L$, ',', 2)", "", kNoQuote},  // the quoted comma is cut apart
        {"strcopy(s$, 0, 3)", "ab", kOk},
        {"strcopy(s$, 2, 3)", "bcd", kOk},
        {"strcopy(s$, start, 3)", "bcd", kOk},      // a variable index is truncated
        {"strcopy(s$, 5, 10)", "ef", kOk},
        {"strcopy(s$, 7, 1)", "", kOk},
        {"strcopy(s$, -1, 2)", "", kOk},
        {"strdel(s$, 2, 3)", "aef", kOk},
        {"strdel(s$, 0, 2)", "bcdef", kOk},
        {"strdel(s$, 9, 2)", "abcdef", kOk},
        {"strins(s$, 'XY', 1)", "XYabcdef", kOk},
        {"strins(s$, 'XY', 4)", "abcXYdef", kOk},
        {"strins(s$, 'XY', 99)", "abcdefXY", kOk},
        {"strins(e$, 'XY', 1)", "", kOk},
        {"strchange(s$, 'cd', '-')", "ab-ef", kOk},
        {"strchange('aaa', 'a', 'bb')", "bbbbbb", kOk},
        {"strchange(s$, '', 'x')", "abcdef", kOk},
        {"strget(s$, 1) + strget(s$, 6)", "af", kOk},
        {"strget(s$, 7) + strget(s$, 0)", "", kOk},
        {"strset(t$, 1, 'XY')", "XYbc", kOk},
        {"strset(t$, 3, 'Z')", "abZ", kOk},
        {"strset(t$, 4, 'Z')", "abcZ", kOk},
        {"strofchar('ab', 3)", "ababab", kOk},
        {"strofchar('ab', 0)", "", kOk},
        {"strofchar('ab', 2000000000)", "", kOk},   // more than memory allows: empty
        {"low(acc$) + upp('stra\xDF" "e')", "\xE0" "bcSTRA\xDF" "E", kOk},
        {"extractdrive('C:\\dir\\file.txt')", "C:", kOk},
        {"extractdir('C:\\dir\\sub\\file.txt')", "\\dir\\sub\\", kOk},
        {"extractname('C:\\dir\\file.tar.gz')", "file.tar", kOk},
        {"extractext('C:\\dir\\file.txt')", ".txt", kOk},
        {"extractext('C:\\dir.d\\file')", "", kOk},
        {"winver() + ' ' + getmemory() + ' ' + proctype()", "5.01.2600 512/256 x86 Family 6", kOk},
        {"currentobject()", "Button1", kOk},
        {"strget(s$)", "", kWrongCount},
        {"nosuchfunction(s$)", "", " Error:You are trying to mix string and non-string variables.\n"
                                   "To convert a numeric variable to the string use CHAR(variable)\n"
                                   "To assign a constant string use: string$='abcdef' not string$=\"abcdef\""},
    };
    for (const STextCase& c : cases) {
        evaluator.Evaluate(std::string("r$ = ") + c.expression);
        std::string text;
        evaluator.GetText("r$", text);
        EXPECT_EQ(text, c.expected) << c.expression;
        EXPECT_EQ(evaluator.ErrorMessage(), c.message ? c.message : "") << c.expression;
    }
}

TEST(ScratchEvaluator, FunctionsYieldNothingWithoutAWindow)
{
    // Built without a host, so functions that ask for one fall back to fixed results and raise no
    // error for it.
    CEvaluator scratch;
    scratch.SetText("s$", "abc");
    // Even len() gives 0 here although s$ is set, and screencolors() falls back to 32. int(),
    // abs() and val() need no host and still compute: 2 + 3 + 4 = 9.
    const SNumberCase numbers[] = {
        {"len(s$)", 0, kOk},
        {"mousex()", 0, kOk},
        {"objectx(Button1)", 0, kOk},
        {"screencolors()", 32, kOk},
        {"int(2.5) + abs(0-3) + val('4')", 9, kOk},
        {"len('abc'", 0, kNoClose},          // the call is still read
    };
    for (const SNumberCase& c : numbers) {
        EXPECT_DOUBLE_EQ(scratch.Evaluate(c.text), c.value) << c.text;
        EXPECT_EQ(scratch.ErrorMessage(), c.message ? c.message : "") << c.text;
    }
    // No seed is set here, so only the lower bound can be checked.
    EXPECT_GE(scratch.Evaluate("rnd(10)"), 0.0);
    for (const char* text : {"r$ = char(5)", "r$ = upp(s$)", "r$ = currentobject()", "r$ = <List>1"}) {
        scratch.Evaluate(text);
        // Starts as "unset" so that the comparison fails if GetText() leaves it untouched.
        std::string result = "unset";
        scratch.GetText("r$", result);
        EXPECT_EQ(result, "") << text;
        EXPECT_FALSE(scratch.HasError()) << text;
    }
}

} // namespace
} // namespace qlx
