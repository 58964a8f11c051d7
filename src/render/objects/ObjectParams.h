#pragma once
// SetObjectParam: one setting of an existing object changed by a script, given as KEY=value:
// a script of the object (compiled from the value), a colour, the border type, the font, or an edit
// box's background and password mode. Which colour a colour key sets depends on where its "="
// stands, not on the key's name.

#include "model/PageObject.h"
#include "platform/LogFont.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

class CScriptRunner;
class IMessageSink;

// The five font settings a FONT key fills; empty ones change nothing.
struct SFontSettings {
    std::string effect;    // NONE, UNDERLINE, STRIKEOUT, STRIKEUNDER
    std::string charSet;   // decimal
    std::string style;     // REGULAR, ITALIC, BOLD, BOLDITALIC
    std::string size;      // points, or the name of a numeric variable
    std::string name;      // face name
};

class CObjectParams {
public:
    // dpiY: the screen's vertical pixels per logical inch (font sizes in points become pixels).
    // sink: where the parser's messages of compiled scripts go (may be null: none are shown).
    CObjectParams(CScriptRunner& runner, int dpiY, IMessageSink* sink);

    void RegisterCommands(CScriptRunner& runner);

    // The command with its arguments as written; the dirty rectangle of the run grows as the
    // command's repaint asks.
    void SetObjectParam(std::string_view objectArgument, std::string_view parameter, SRect& dirty);
    // The parameter text applied to an object already found. Returns whether the object's
    // rectangle is to be repainted (every text but a script key does).
    bool Apply(CPageObject& object, std::string_view parameter);

    // The truth values of the boolean keys: exactly "true", "TRUE" or "1".
    static bool IsTrue(std::string_view value);
    // Applies the non-empty settings to a font record; returns whether any was applied.
    bool ApplyFont(SLogFont& font, const SFontSettings& settings) const;
    // The settings a FONT... key fills from its value (already prepared); none when the key is
    // none of the font keys.
    static std::optional<SFontSettings> FontSettings(std::string_view parameter, std::string_view value);

private:
    bool ApplyScript(CPageObject& object, std::string_view parameter, int equals);
    bool ApplyColour(CPageObject& object, std::string_view parameter, int equals);
    // V with leading blanks removed and variables substituted, cut at its first comma.
    std::string FirstField(std::string_view value) const;

    CScriptRunner& m_runner;
    int m_dpiY;
    IMessageSink* m_sink;
};

} // namespace qlx
