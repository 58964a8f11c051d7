// The command table's names, codes and argument counts, written out here once more and on their
// own. Codes are stored in project files: a table whose rows swapped two codes would still be
// sound and complete, and would silently run the wrong command in every stored project. Only a
// second, independent copy catches that.

#include "script/CommandTable.h"
#include "script/ScriptParser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace qlx {
namespace {

// One row of the expected table. The values are typed in by hand and not taken from the header, so
// a change to kCommandTable must be made here as well before the tests pass again.
struct SPinnedCommand {
    const char* name;
    // Codes follow no order, as Maximize is 259 and Minimize 19, so the code of a row can't be
    // worked out from its position.
    int32_t code;
    // The rows below use 0, 1 or 2, which is as far as CallOf can write distinct arguments.
    int32_t arguments;
};

// In table order (the first name that matches wins, so the order is part of the contract).
constexpr SPinnedCommand kPinnedCommands[] = {
    {"Hide", 0, 1}, {"Show", 1, 1}, {"Invert", 2, 1}, {"FirstPage", 7, 0}, {"LastPage", 8, 0},
    {"NextPage", 9, 0}, {"PrevPage", 10, 0}, {"Page", 11, 1}, {"Exit", 12, 0}, {"Maximize", 259, 0},
    {"Minimize", 19, 0}, {"Restore", 241, 0}, {"PageTimer", 28, 2}, {"ExitTimer", 27, 1},
    {"ScriptTimer", 36, 2}, {"RunScript", 35, 1}, {"RunScriptCode", 248, 2}, {"Message", 30, 2},
    {"MessageEx", 247, 2}, {"RunQXD", 5, 2}, {"Run", 6, 2}, {"SysCommand", 82, 2}, {"MoveObject", 84, 2},
    {"MoveTo", 85, 2}, {"ReorderObject", 242, 2}, {"DisplayValue", 29, 2}, {"LoadText", 79, 2},
    {"Return", 31, 0}, {"Break", 239, 0}, {"Refresh", 87, 1}, {"Pause", 86, 1}, {"OpenFile", 40, 2},
    {"SaveFile", 235, 2}, {"BrowseForFolder", 236, 2}, {"ColorPicker", 238, 0}, {"FontPicker", 245, 0},
    {"FileExist", 71, 2}, {"FileString", 41, 2}, {"SearchForFiles", 80, 2}, {"SaveVariable", 48, 2},
    {"LoadVariable", 49, 2}, {"InstallFont", 51, 1}, {"Browser", 88, 2}, {"SendCommand", 89, 2},
    {"Clipboard", 90, 2}, {"VolumeUp", 46, 1}, {"VolumeDown", 47, 0}, {"FMODConfig", 213, 1},
    {"PlaySound", 42, 1}, {"StopSound", 212, 0}, {"WavePlay", 13, 2}, {"WaveStop", 14, 0},
    {"MidiPlay", 37, 2}, {"MidiStop", 38, 0}, {"ModOpen", 43, 1}, {"ModPlay", 44, 0}, {"ModStop", 45, 0},
    {"AudioOpen", 15, 1}, {"AudioPlay", 16, 0}, {"AudioStop", 17, 0}, {"AudioPause", 18, 0},
    {"AudioRewind", 93, 2}, {"BackgroundPlay", 214, 2}, {"BackgroundPause", 216, 0},
    {"BackgroundStop", 215, 0}, {"SongListReset", 63, 0}, {"SongListAdd", 64, 1}, {"SongListDel", 209, 1},
    {"SongListPlay", 65, 1}, {"SongListNext", 66, 0}, {"SongListPrev", 67, 0}, {"SongListLoad", 68, 2},
    {"SongListRND", 69, 0}, {"SongListEdit", 72, 0}, {"SongListSave", 210, 2}, {"SongListTime", 217, 0},
    {"CDPlay", 20, 0}, {"CDStop", 21, 0}, {"CDPause", 22, 0}, {"CDTrack", 23, 1}, {"CDForward", 24, 0},
    {"CDBackward", 25, 0}, {"CDPlayPause", 26, 0}, {"CDSkipForward", 91, 0}, {"CDSkipBackward", 92, 0},
    {"WhichCDTrack", 81, 1}, {"AudioVisualizationType", 201, 2}, {"AudioVisualizationColor", 202, 2},
    {"Flash", 94, 2}, {"FlashSetVar", 95, 2}, {"FlashGetVar", 96, 2}, {"FlashSetFrame", 97, 2},
    {"FlashGetFrame", 98, 2}, {"FlashGetProp", 211, 2}, {"ListBoxAddItem", 203, 2},
    {"ListBoxDeleteItem", 204, 2}, {"ListBoxSortItems", 230, 2}, {"ListBoxSelectItem", 205, 2},
    {"ListBoxDeselectItem", 208, 2}, {"ListBoxMoveItem", 229, 2}, {"ListBoxGetItems", 206, 2},
    {"ListBoxGetSelectedItems", 207, 2}, {"ListBoxParam", 237, 2}, {"AGifPlay", 32, 1},
    {"AGifStop", 33, 1}, {"AGifReset", 34, 1}, {"VideoLoad", 223, 2}, {"VideoPlay", 3, 1},
    {"VideoPause", 224, 1}, {"VideoStop", 4, 1}, {"VideoRewind", 225, 2}, {"VideoClose", 240, 1},
    {"VideoSpeed", 226, 2}, {"VideoScale", 227, 2}, {"VideoParam", 228, 2}, {"MCIObject", 83, 2},
    {"MCICommand", 39, 1}, {"PrintText", 50, 2}, {"PrintPage", 52, 1}, {"PrintRect", 53, 2},
    {"InstallTTS", 54, 0}, {"InitTTS", 55, 0}, {"Say", 56, 1}, {"SpeakText", 57, 1}, {"StopTTS", 58, 0},
    {"PauseTTS", 59, 0}, {"ResumeTTS", 60, 0}, {"PitchTTS", 61, 1}, {"SpeedTTS", 62, 1},
    {"ViewImage", 70, 2}, {"ReplaceImage", 73, 2}, {"ImageOpacity", 243, 2}, {"UseImageBkgColor", 233, 2},
    {"SetImageBkgColor", 234, 2}, {"SetImageOrigin", 218, 2}, {"ResizeImage", 219, 2},
    {"RotateImageRel", 220, 2}, {"RotateImageTo", 221, 2}, {"ScrollImageView", 231, 2},
    {"ZoomImageView", 232, 2}, {"RestoreImage", 222, 1}, {"MatrixSet", 74, 2}, {"MatrixGet", 75, 2},
    {"PluginSet", 76, 2}, {"PluginGet", 77, 2}, {"PluginRun", 78, 2}, {"SetObjectParam", 244, 2},
    {"SetProjectParam", 246, 2}, {"DeleteObject", 249, 1}, {"CreateCircle", 250, 2},
    {"CreateHotSpot", 251, 2}, {"CreateLine", 252, 2}, {"CreateLineAB", 257, 2},
    {"CreateParagraph", 258, 2}, {"CreateRectangle", 253, 2}, {"CreateScript", 254, 2},
    {"CreateText", 255, 2}, {"CreateTextButton", 256, 2},
};

// Spells a call with as many quoted arguments as the row asks for: Exit with 0 gives Exit(), Hide
// with 1 gives Hide("a") and PageTimer with 2 gives PageTimer("a","b").
std::string CallOf(const SPinnedCommand& command)
{
    std::string call = std::string(command.name) + "(";
    for (int32_t i = 0; i < command.arguments; ++i)
        call += i == 0 ? "\"a\"" : ",\"b\"";
    return call + ")";
}

TEST(CommandCodes, EveryRowHasItsPinnedNameCodeAndArgumentCount)
{
    // The sizes are asserted before the loop because one index walks both tables; with a shorter
    // pinned table it would read past the end.
    ASSERT_EQ(std::size(kPinnedCommands), kCommandTable.size());
    for (size_t i = 0; i < kCommandTable.size(); ++i) {
        const SPinnedCommand& pinned = kPinnedCommands[i];
        SCOPED_TRACE(pinned.name);
        // Comparing by position pins the order too, so two swapped rows fail even when each keeps
        // its own name and code.
        EXPECT_EQ(kCommandTable[i].name, pinned.name);
        EXPECT_EQ(kCommandTable[i].code, pinned.code);
        EXPECT_EQ(kCommandTable[i].argumentCount, pinned.arguments);
    }
}

// Checks the code in both directions: call text parsed to a code, and the code looked up to reach
// the row it came from.
TEST(CommandCodes, ParsedLinesCarryThePinnedCodeAndAStoredCodeFindsItsCommand)
{
    for (const SPinnedCommand& pinned : kPinnedCommands) {
        SCOPED_TRACE(pinned.name);
        std::string lower = pinned.name;
        // The cast is needed because std::tolower is undefined for negative values other than EOF,
        // and a plain char may hold one.
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Both spellings must give the same code, so Hide and hide are both 0.
        for (const std::string& name : {std::string(pinned.name), lower}) {
            CScriptLine line;
            // The copy changes the spelling only and keeps the argument count, so CallOf writes
            // the same arguments both times. Its name points into the loop's string and is good
            // for this pass alone.
            SPinnedCommand written = pinned;
            written.name = name.c_str();
            // Asserted, because the code and argument count of a line that failed to parse would
            // tell nothing; the parser's error text is printed instead.
            ASSERT_TRUE(CScriptParser::ParseLine(line, CallOf(written), false, nullptr)) << line.errorText;
            EXPECT_EQ(line.code, pinned.code);
            EXPECT_EQ(line.argumentCount, pinned.arguments);
        }
        // The lookup returns one row per code. If two rows shared a code, the name check below
        // would fail for one of them.
        const SCommandInfo* stored = CommandByCode(pinned.code);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->name, pinned.name);
    }
}

} // namespace
} // namespace qlx
