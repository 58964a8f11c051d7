// The MCI object's operations: the command strings each word sends, in order, with the wave-file
// rule, the letter case of the path, and the open state kept in the count word.

#include "media/MciCommands.h"
#include "model/PageObject.h"
#include "support/NullScriptHost.h"

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

// Path macros become the folder they stand for.
class CMacroHost : public CNullScriptHost {
public:
    std::string ExpandPathMacros(std::string_view text) const override
    {
        std::string out(text);
        if (out.rfind("<SrcDir>", 0) == 0)
            out.replace(0, 8, "C:\\Game");
        return out;
    }
};

struct SCase {
    const char* text;
    std::vector<const char*> words;   // operations in order (the first with the player window)
    std::vector<std::string> sent;
};

TEST(MciObject, SendsTheStringsOfEachOperation)
{
    const SCase cases[] = {
        {"<SrcDir>\\Music\\Theme.WAV", {"PLAY"}, {"open C:\\Game\\Music\\Theme.WAV alias Clip", "play Clip"}},
        {"x.wav", {"play"},
         {"open x.wav alias Clip style child parent 65552", "put Clip window at 10 20 30 40",
          "window Clip state hide", "play Clip"}},
        {"film.avi", {"rewind", "stop", "close"},
         {"open film.avi alias Clip style child parent 65552", "put Clip window at 10 20 30 40",
          "window Clip state hide", "stop Clip", "stop Clip", "close Clip"}},
        {"song.mid", {"close"}, {}},
        {"", {"play"}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        CMacroHost host;
        CPageObject object;
        object.kind = kKindMci;
        object.name = "Clip";
        object.text = c.text;
        object.rect = {10, 20, 40, 60};
        std::vector<std::string> sent;
        const TMciSend send = [&sent](const std::string& command) { sent.push_back(command); };
        for (const char* word : c.words)
            RunMciObjectOperation(send, host, object, word, std::string_view(word) == "close"
                                                               ? std::nullopt : std::optional<uint32_t>(65552));
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(object.countValue, 0 + (!c.sent.empty() && c.words.back() != std::string_view("close")));
    }
}

} // namespace
} // namespace qlx::test
