// Evaluates the lines of a small counting loop (an assignment, a concatenation, a condition,
// an array element) a million times, and runs the same loop in Lua. Prints the time per pass
// of both and, last, the ratio of Lua's time to ours (1 means as fast as Lua).

#include "script/Evaluator.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kPasses = 1000000;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double RunEvaluator(double& check)
{
    qlx::CEvaluator evaluator;
    evaluator.SetText("t$", "cd");
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; ++pass) {
        evaluator.Evaluate("i = i + 1");
        evaluator.Evaluate("s$ = 'ab' + t$");
        if (evaluator.EvaluateCondition("(i < 1000000) & (x = 0)") != 0.0)
            evaluator.Evaluate("a[i & 7] = i * 2");
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    evaluator.GetNumber("i", check);
    return Seconds(elapsed);
}

double RunLua(double& check)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    const char* program =
        "local t, i, x, s, a = 'cd', 0, 0, '', {}\n"
        "for pass = 1, 1000000 do\n"
        "  i = i + 1\n"
        "  s = 'ab' .. t\n"
        "  if i < 1000000 and x == 0 then a[i & 7] = i * 2 end\n"
        "end\n"
        "return i\n";
    const auto start = std::chrono::steady_clock::now();
    if (luaL_dostring(lua, program) != 0) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(lua, -1));
        lua_close(lua);
        return 0.0;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    check = lua_tonumber(lua, -1);
    lua_close(lua);
    return Seconds(elapsed);
}

} // namespace

int main()
{
    // The best of a few rounds, so that other work on the machine weighs less.
    double ours = 0.0, theirs = 0.0;
    double evaluatorSeconds = 1e9, luaSeconds = 1e9;
    for (int round = 0; round < 5; ++round) {
        evaluatorSeconds = std::min(evaluatorSeconds, RunEvaluator(ours));
        luaSeconds = std::min(luaSeconds, RunLua(theirs));
    }
    std::printf("evaluator: %.1f ns per pass (i = %.0f)\n", evaluatorSeconds * 1e9 / kPasses, ours);
    std::printf("lua:       %.1f ns per pass (i = %.0f)\n", luaSeconds * 1e9 / kPasses, theirs);
    std::printf("ratio evaluator_vs_lua %.3f\n", evaluatorSeconds > 0 ? luaSeconds / evaluatorSeconds : 0.0);
    return ours == theirs ? 0 : 1;
}
