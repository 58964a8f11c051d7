// Runs a counted loop of one million passes (an assignment, a string concatenation and an If with
// an assignment inside) through the dispatcher, and the same work in Lua 5.4, in one process.
// Prints lines per second of both and, last, our speed over Lua's.

#include "../../tests/support/NullScriptHost.h"
#include "model/PageManager.h"
#include "script/Evaluator.h"
#include "script/ScriptHost.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace qlx;

// Both loop texts below spell the count out as 1000000, so a change here must be made in them too,
// or the lines per second come out wrong.
constexpr int kPasses = 1000000;
// Lines of one pass: the three statements, the If's assignment and its End.
constexpr double kLinesPerPass = 5.0;
constexpr int kRounds = 3;

// A message box raised during the run goes to stderr and is answered with kIdOk, so the loop is
// never held up waiting for a user.
class CBenchHost final : public test::CNullScriptHost {
public:
    CBenchHost() { title = "bench"; }
    int ShowMessage(std::string_view text, EMessageBoxButtons) override
    {
        std::fprintf(stderr, "unexpected message: %.*s\n", int(text.size()), text.data());
        return kIdOk;
    }
};

// t is 1, 3 and 6 after the first three passes, so the If holds from the third pass on and c ends
// at 999998. That count is the checksum main compares.
const char* const kScript =
    "t=0\n"
    "c=0\n"
    "a$='ab'\n"
    "b$='cd'\n"
    "For i=1 To 1000000\n"
    "t=t+i\n"
    "s$=a$+b$\n"
    "If (t>5)\n"
    "c=c+1\n"
    "End\n"
    "Next i\n";

const char* const kLua =
    "t = 0\n"
    "c = 0\n"
    "a = 'ab'\n"
    "b = 'cd'\n"
    "for i = 1, 1000000 do\n"
    "  t = t + i\n"
    "  s = a .. b\n"
    "  if t > 5 then\n"
    "    c = c + 1\n"
    "  end\n"
    "end\n";

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Host, evaluator and runner are built anew for each call and the script is compiled before the
// clock starts, so only RunScript is timed. The checksum is read after the clock stops.
double TimeScript(double& checksum)
{
    CBenchHost host;
    host.pages.SetCurrentPage(&host.pages.AddPage("Bench"));
    CEvaluator evaluator;
    CScriptRunner runner(host, evaluator);
    CScript script;
    if (!CScriptParser::Compile(script, kScript, false, nullptr))
        std::fprintf(stderr, "the benchmark script did not compile\n");
    const auto start = std::chrono::steady_clock::now();
    runner.RunScript(script);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    evaluator.GetNumber("c", checksum);
    return Seconds(elapsed);
}

// luaL_loadstring only compiles the chunk and leaves it on the stack; lua_pcall then runs it, and
// that call alone is timed.
double TimeLua(double& checksum)
{
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    if (luaL_loadstring(state, kLua) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(state, -1));
        lua_close(state);
        return 0.0;
    }
    const auto start = std::chrono::steady_clock::now();
    lua_pcall(state, 0, 0, 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // c must be fetched before lua_close, which frees the state and its globals.
    lua_getglobal(state, "c");
    checksum = lua_tonumber(state, -1);
    lua_close(state);
    return Seconds(elapsed);
}

} // namespace

int main()
{
    double ours = 1e30;
    double lua = 1e30;
    double ourCount = 0.0;
    double luaCount = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        ours = std::min(ours, TimeScript(ourCount));
        lua = std::min(lua, TimeLua(luaCount));
    }
    // Exact comparison of doubles works here, as both counts are whole numbers far below 2^53.
    if (ourCount != luaCount)
        std::fprintf(stderr, "results differ: %g against %g\n", ourCount, luaCount);
    const double lines = kPasses * kLinesPerPass;
    std::printf("script: %.0f lines/s (%.3f s)\n", lines / ours, ours);
    std::printf("lua:    %.0f lines/s (%.3f s)\n", lines / lua, lua);
    // Lua's time is on top, so a higher figure is better for us: 0.05 s for Lua against 0.10 s for
    // the script gives 0.500.
    std::printf("ratio script_vs_lua %.3f\n", lua / ours);
    return 0;
}
