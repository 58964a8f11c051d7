#pragma once
// One page under the real dispatcher with an inert player window: tests add objects, run script
// text and read the variables the scripts set.

#include "model/PageManager.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "support/NullScriptHost.h"

#include <memory>
#include <string>
#include <string_view>

namespace qlx::test {

class CScriptedPage {
public:
    explicit CScriptedPage(std::string_view pageName = "Intro") : runner(host, evaluator)
    {
        page = &host.pages.AddPage(pageName);
        host.pages.SetCurrentPage(page);
    }

    CPageObject& AddObject(int32_t kind, std::string name, SRect rect)
    {
        auto object = std::make_unique<CPageObject>();
        object->kind = kind;
        object->name = std::move(name);
        object->rect = rect;
        return page->AddObject(std::move(object));
    }
    // Compiles the text (lines separated by '\n') and runs it.
    void RunText(std::string_view text)
    {
        CScript script;
        CScriptParser::Compile(script, text, false, nullptr);
        runner.RunScript(script);
    }
    // The text of a string variable; "<unset>" when there is none.
    std::string Text(std::string_view name)
    {
        if (!evaluator.FindExact(name))
            return "<unset>";
        std::string text;
        evaluator.GetText(name, text);
        return text;
    }

    CRecordingScriptHost host;
    CEvaluator evaluator;
    CScriptRunner runner;
    CPage* page = nullptr;
};

} // namespace qlx::test
