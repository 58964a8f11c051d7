// OpenFile, SaveFile, BrowseForFolder, ColorPicker and FontPicker.

#include "system/SystemCommands.h"

#include "model/PageObject.h"
#include "platform/Truncate.h"
#include "platform/AsciiCase.h"
#include "platform/Dialogs.h"
#include "platform/files/HostFileSystem.h"
#include "platform/files/PathMacros.h"
#include "script/CoreCommands.h"
#include "script/ScriptRunner.h"

#include <cstdio>
#include <cstdlib>

namespace qlx {

namespace {

// The font a description starts the dialog with; fields that are missing or unreadable change
// nothing.
SLogFont FontOfDescription(std::string_view text, int dpiY)
{
    // Starts from the defaults of SLogFont, and the fields are then applied by position: face
    // name, style, size in points, character set, effect.
    SLogFont font;
    const std::vector<std::string> fields = FontDescriptionFields(text);
    // A field past the end reads as empty text, so a short description needs no length checks
    // below.
    auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    // Cut at 31 characters, the most a Windows LOGFONT face name holds before its terminator.
    if (!field(0).empty())
        font.faceName = field(0).substr(0, 31);
    // Compared in upper case, so "Bold" and "BOLD" are the same. An unknown style leaves weight
    // and slant at their defaults.
    const std::string style = UpperAsciiCopy(field(1));
    if (style == "REGULAR") {
        font.weight = kFwNormal;
        font.italic = 0;
    } else if (style == "ITALIC") {
        font.italic = 1;
    } else if (style == "BOLD") {
        font.weight = kFwBold;
    } else if (style == "BOLDITALIC") {
        font.weight = kFwBold;
        font.italic = 1;
    }
    // Points become pixels at the screen's resolution: 12 points at 96 DPI are 12 * 96 / 72 = 16,
    // stored as -16. In a Windows font description a negative height means the character height
    // without the internal leading.
    if (!field(2).empty())
        font.height = -MulDiv(TruncateSaturating(std::strtod(field(2).c_str(), nullptr)), dpiY, 72);
    if (!field(3).empty())
        font.charSet = uint8_t(std::atoi(field(3).c_str()));
    const std::string effect = UpperAsciiCopy(field(4));
    if (effect == "NONE") {
        font.underline = font.strikeOut = 0;
    } else if (effect == "UNDERLINE") {
        font.underline = 1;
    } else if (effect == "STRIKEOUT") {
        font.strikeOut = 1;
    } else if (effect == "STRIKEUNDER") {
        font.underline = font.strikeOut = 1;
    }
    return font;
}

} // namespace

// Copies the choice into the objects that display it. Empty texts are written as well, which is
// how a cancelled dialog blanks them.
void CSystemCommands::ShowFileChoice(SCommandContext& c, std::string_view name, std::string_view folder)
{
    for (const auto& [objectName, text] : {std::pair{"CBK_OpenFile", name}, std::pair{"CBK_OpenDir", folder}}) {
        if (CPageObject* object = m_runner.FindObject(objectName, true)) {
            object->text = std::string(text);
            m_runner.Host().Invalidate(object->rect.Normalized(), true);
        }
    }
}

ECommandResult CSystemCommands::FileDialog(SCommandContext& c, bool save)
{
    CEvaluator& evaluator = m_runner.Evaluator();
    // Cleared before the dialog opens, so after a cancel scripts read empty text and not the
    // previous choice.
    for (const char* name : {"OpenFile$", "CBK_OpenFile", "CBK_OpenDir"})
        evaluator.SetText(name, "");
    SFileDialog dialog;
    dialog.filter = c.first;
    dialog.initialName = m_runner.SubstituteArgument(c.Second());
    dialog.mustExist = true;
    std::optional<std::string> chosen;
    // Without a dialog service chosen stays empty, which is handled like a cancel.
    if (m_services.dialogs)
        chosen = save ? m_services.dialogs->SaveFile(dialog) : m_services.dialogs->OpenFile(dialog);
    std::string name, folder;
    if (chosen) {
        // "C:\a\b.txt" gives the name "b.txt" and the folder "C:\a\" with its last backslash. If
        // the path has no backslash, or has its last one at the very start, both stay empty, while
        // OpenFile$ still gets the whole path.
        const std::size_t slash = chosen->rfind('\\');
        if (slash != std::string::npos && slash >= 1) {
            name = chosen->substr(slash + 1);
            folder = chosen->substr(0, slash + 1);
        }
        // Done for a real choice only, so a cancel leaves the macros with the file chosen before.
        if (m_services.macros)
            m_services.macros->SetLastChosenFile(*chosen);
        evaluator.SetText("OpenFile$", *chosen);
        evaluator.SetText("CBK_OpenFile", name);
        evaluator.SetText("CBK_OpenDir", folder);
    }
    ShowFileChoice(c, name, folder);
    return ECommandResult::Continue;
}

ECommandResult CSystemCommands::BrowseForFolder(SCommandContext& c)
{
    SFolderDialog dialog;
    dialog.title = c.first;
    // Script variables are put in first and path macros expanded afterwards, so a macro that comes
    // out of a variable is resolved too.
    dialog.root = Expand(m_runner.SubstituteArgument(c.Second()));
    std::optional<std::string> chosen;
    // An empty root needs no check. A given root must be an existing folder, otherwise the dialog
    // is not opened and the result is the same as a cancel.
    if (m_services.dialogs && (dialog.root.empty() || (m_services.files && m_services.files->IsFolder(dialog.root))))
        chosen = m_services.dialogs->BrowseForFolder(dialog);
    const std::string folder = chosen.value_or(std::string());
    m_runner.Evaluator().SetText("CBK_OpenDir", folder);
    ShowFileChoice(c, "", folder);
    return ECommandResult::Continue;
}

ECommandResult CSystemCommands::ColorPicker(SCommandContext& c)
{
    const std::optional<TColor> colour = m_services.dialogs ? m_services.dialogs->ChooseColor(MakeColor(0, 0, 0)) : std::nullopt;
    // Stays empty after a cancel, and this empty text replaces the earlier colour in the variable
    // and the object. A choice is written as decimal red, green and blue, such as 255,128,0.
    char text[32] = "";
    if (colour)
        std::snprintf(text, sizeof text, "%d,%d,%d", ColorRed(*colour), ColorGreen(*colour), ColorBlue(*colour));
    m_runner.Evaluator().SetText("CBK_SelColor", text);
    if (CPageObject* object = m_runner.FindObject("CBK_SelColor", true)) {
        object->text = text;
        c.AddDirty(object->rect.Normalized());
    }
    return ECommandResult::Continue;
}

ECommandResult CSystemCommands::FontPicker(SCommandContext& c)
{
    std::string description;
    std::optional<SLogFont> start;
    // CBK_Font is both input and output: the font it describes preselects the dialog, while a
    // missing or empty description opens it without a starting font.
    if (m_runner.Evaluator().GetText("CBK_Font", description) && !description.empty())
        start = FontOfDescription(description, m_services.screenDpiY);
    const std::optional<SLogFont> chosen = m_services.dialogs ? m_services.dialogs->ChooseFont(start) : std::nullopt;
    // Written after a real choice only, so a cancel keeps the previous font. The same DPI serves
    // both directions, so the size is converted back on the scale it was read with.
    if (chosen)
        m_runner.Evaluator().SetText("CBK_Font", FontDescription(*chosen, m_services.screenDpiY));
    return ECommandResult::Continue;
}

} // namespace qlx
