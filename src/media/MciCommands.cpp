#include "media/MciCommands.h"

#include "media/MciInterpreter.h"
#include "model/PageObject.h"
#include "script/ScriptRunner.h"

#include <cstdio>
#include <string>

namespace qlx {

namespace {

std::string Lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string Decimal(int64_t value)
{
    return std::to_string(value);
}

} // namespace

void RunMciObjectOperation(CMciInterpreter& mci, IScriptHost& host, CPageObject& object, std::string_view word,
                           std::optional<uint32_t> parent)
{
    const std::string operation = Lowered(word);
    if (object.text.empty())
        return;
    const std::string& name = object.name;
    if (operation == "close") {
        if (object.countValue == 1) {
            mci.Send("stop " + name);
            mci.Send("close " + name);
            object.countValue = 0;
        }
        return;
    }
    if (object.countValue == 0) {
        const std::string path = host.ExpandPathMacros(object.text);
        const std::string parentText = parent ? Decimal(*parent) : std::string();
        // Wave files get no window; the search is made on the text as written, so a one-letter
        // name such as x.wav (".wav" at position 1) is opened like a video clip.
        const size_t wave = Lowered(object.text).find(".wav");
        if (wave != std::string::npos && wave >= 2) {
            mci.Send("open " + path + " alias " + name);
        } else {
            mci.Send("open " + path + " alias " + name + " style child parent " + parentText);
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "%d %d %d %d", object.rect.left, object.rect.top,
                          object.rect.right - object.rect.left, object.rect.bottom - object.rect.top);
            mci.Send("put " + name + " window at " + numbers);
            mci.Send("window " + name + " state hide");
        }
        object.countValue = 1;
    }
    if (operation == "play")
        mci.Send("play " + name);
    else if (operation == "pause")
        mci.Send("pause " + name);
    else if (operation == "stop")
        mci.Send("stop " + name);
}

void RegisterMciCommands(CScriptRunner& runner, CMciInterpreter& mci)
{
    runner.SetHandler(kCmdMCIObject, [&mci](SCommandContext& c) {
        const std::string word = c.runner.SubstituteArgument(c.Second());
        if (c.object && !word.empty())
            RunMciObjectOperation(mci, c.runner.Host(), *c.object, word, kPlayerWindowHandle);
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdMCICommand, [&mci](SCommandContext& c) {
        if (c.first.empty())
            return ECommandResult::Continue;
        std::string text = c.runner.Host().ExpandPathMacros(c.first);
        if (size_t at = text.find("<This>"); at != std::string::npos)
            text.replace(at, 6, Decimal(kPlayerWindowHandle));
        // The reply buffer held 255 characters and a terminator.
        std::string reply = mci.Send(text).reply;
        if (reply.size() > 255)
            reply.resize(255);
        c.runner.Evaluator().SetNumber("MCIResult", ReadMciReply(reply));
        return ECommandResult::Continue;
    });
}

} // namespace qlx
