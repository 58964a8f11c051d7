// The commands the player accepts and does nothing for, run in the played player: the page, the
// variables, the log and the virtual time are as if the lines were not there.

#include "support/HeadlessRun.h"

#include "script/CommandTable.h"

#include <QImage>

namespace qlx::e2e {
namespace {

class CommandsWithoutEffectTest : public HeadlessTest {};

TEST_F(CommandsWithoutEffectTest, EveryCommandThatDoesNothingLeavesThePlayerAsItWas)
{
    // The lines, with arguments that would change the picture, the sound or the page if the
    // command were carried out.
    std::string lines;
    std::vector<int32_t> codes;
    for (const SCommandInfo& command : kCommandTable) {
        if (command.owner != ECommandOwner::Nothing)
            continue;
        const char* arguments[] = {"", "(\"Pic\")", "(\"Pic\", \"20, 10\")"};
        lines += std::string(command.name) + (command.argumentCount == 0 ? "()" : arguments[command.argumentCount]) + "\n";
        codes.push_back(command.code);
    }
    ASSERT_FALSE(codes.empty());

    // Key K runs the lines (or none), then asks what they could have changed; the listing right
    // after the key sees whether the script ran to its end without waiting.
    auto play = [&](bool withLines, const std::string& shot) {
        CProjectBuilder project;
        project.settings.pageWidth = 200;
        project.settings.pageHeight = 120;
        project.Page().backgroundColour = 0xFFFFFF;
        CPageObject& pic = project.AddObject(kKindBitmap, "Pic", {10, 10, 90, 60});
        pic.pictures[0] = SolidPicture(120, 80, 0x0000FF);
        pic.fitToFrame = false;
        const std::string probe = "x = objectx(Pic)\ny = objecty(Pic)\nw = objectwidth(Pic)\nv = isvisible(Pic)\n"
                                  "iw = imagewidth(Pic)\nsx = imagescrollx(Pic)\no = getimageopacity(Pic)\nend = 1\n";
        CPageObject& key = AddKeyScript(project, "K", (withLines ? lines : std::string()) + probe);
        if (withLines) {
            std::vector<int32_t> compiled;
            for (const auto& line : key.scripts[kScriptMain].lines)
                compiled.push_back(line->code);
            for (int32_t code : codes)
                EXPECT_NE(std::find(compiled.begin(), compiled.end(), code), compiled.end()) << "code " << code;
        }
        return Run(project, "wait 20\nkey K\nvars\nwait 100\nscreenshot " + shot + "\n");
    };
    const std::string plainShot = Folder() + "/plain.png", shot = Folder() + "/lines.png";
    const SRunResult plain = play(false, plainShot);
    const SRunResult r = play(true, shot);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(plain.listings.size(), r.listings.size());
    EXPECT_EQ(r.NumberAt(0, "end"), "1") << "the script ran to its end at once";
    for (size_t i = 0; i < r.listings.size(); ++i) {
        for (const auto& [name, value] : plain.listings[i]) {
            EXPECT_EQ(r.listings[i].count(name), 1u) << name;
            if (r.listings[i].count(name)) {
                EXPECT_EQ(r.listings[i].at(name).number, value.number) << name;
                EXPECT_EQ(r.listings[i].at(name).text, value.text) << name;
            }
        }
        EXPECT_EQ(r.listings[i].size(), plain.listings[i].size()) << "listing " << i;
    }
    EXPECT_EQ(r.log, plain.log);
    const QImage before(QString::fromStdString(plainShot)), after(QString::fromStdString(shot));
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace qlx::e2e
