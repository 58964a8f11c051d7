/*
 * Turns operations on MCI page objects and the two MCI script commands into command strings for
 * the interpreter. An object operation opens the device when needed and then sends the wanted
 * verb, with the object's countValue remembering whether it was opened. The script command passes
 * its own text through and leaves the answer in the variable MCIResult.
 */
#include "media/MciCommands.h"

#include "media/MciInterpreter.h"
#include "model/PageObject.h"
#include "script/ScriptRunner.h"

#include <cstdio>
#include <string>

namespace qlx {

namespace {

std::string Decimal(int64_t value)
{
    return std::to_string(value);
}

} // namespace

void RunMciObjectOperation(CMciInterpreter& mci, IScriptHost& host, CPageObject& object, std::string_view word,
                           std::optional<uint32_t> parent)
{
    RunMciObjectOperation([&mci](const std::string& command) { mci.Send(command); }, host, object, word, parent);
}

void RunMciObjectOperation(const TMciSend& send, IScriptHost& host, CPageObject& object, std::string_view word,
                           std::optional<uint32_t> parent)
{
    const std::string operation = MciLowered(word);
    if (object.text.empty())
        return;
    const std::string& name = object.name;
    // Only an object marked as open is closed, so closing twice sends nothing the second time.
    if (operation == "close") {
        if (object.countValue == 1) {
            send("stop " + name);
            send("close " + name);
            object.countValue = 0;
        }
        return;
    }
    // Reached by every word except "close": even a word that matches no verb below opens the
    // device.
    if (object.countValue == 0) {
        const std::string path = host.ExpandPathMacros(object.text);
        const std::string parentText = parent ? Decimal(*parent) : std::string();
        // Wave files get no window; the search is made on the text as written, so a one-letter
        // name such as x.wav (".wav" at position 1) is opened like a video clip.
        const size_t wave = MciLowered(object.text).find(".wav");
        if (wave != std::string::npos && wave >= 2) {
            send("open " + path + " alias " + name);
        } else {
            send("open " + path + " alias " + name + " style child parent " + parentText);
            char numbers[64];
            // MCI wants position and size, not two corners: a rectangle from 10,20 to 330,260 is
            // sent as "10 20 320 240".
            std::snprintf(numbers, sizeof numbers, "%d %d %d %d", object.rect.left, object.rect.top,
                          object.rect.right - object.rect.left, object.rect.bottom - object.rect.top);
            send("put " + name + " window at " + numbers);
            send("window " + name + " state hide");
        }
        // Set without knowing whether the open worked, since TMciSend returns nothing.
        object.countValue = 1;
    }
    if (operation == "play")
        send("play " + name);
    else if (operation == "pause")
        send("pause " + name);
    else if (operation == "stop")
        send("stop " + name);
}

// Both handlers keep a reference to the interpreter, so it must live as long as the runner can
// call them.
void RegisterMciCommands(CScriptRunner& runner, CMciInterpreter& mci)
{
    runner.SetHandler(kCmdMCIObject, [&mci](SCommandContext& c) {
        const std::string word = c.runner.SubstituteArgument(c.Second());
        if (c.object && !word.empty())
            RunMciObjectOperation(mci, c.runner.Host(), *c.object, word, kPlayerWindowHandle);
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdMCICommand, [&mci](SCommandContext& c) {
        // An empty command leaves MCIResult as it was.
        if (c.first.empty())
            return ECommandResult::Continue;
        // Macros are expanded first; then only the first "<This>", in exactly this spelling,
        // becomes the window handle.
        std::string text = c.runner.Host().ExpandPathMacros(c.first);
        if (size_t at = text.find("<This>"); at != std::string::npos)
            text.replace(at, 6, Decimal(kPlayerWindowHandle));
        // The reply buffer held 255 characters and a terminator.
        std::string reply = mci.Send(text).reply;
        if (reply.size() > 255)
            reply.resize(255);
        // The error code is not looked at: a failed command has an empty reply, and that is what
        // gets read here.
        c.runner.Evaluator().SetNumber("MCIResult", ReadMciReply(reply));
        return ECommandResult::Continue;
    });
}

} // namespace qlx
