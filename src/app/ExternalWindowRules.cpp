/*
 * Turns an ExternalWindow object's fields into the start command, window choice and pixel geometry
 * that its host works with. Everything starts from the settings read off the object: they decide
 * between the browser and a program, and they supply the title filters and margins passed to the
 * later functions. The functions keep no state and touch no window or process, so each result
 * follows from the arguments alone and the functions can be called in any order.
 */
#include "app/ExternalWindowRules.h"

#include "model/KindValues.h"

#include <QString>

namespace qlx {

namespace {

// Both texts become QString first, so letters outside ASCII also match whatever their case. An
// empty part is found in every text, so callers must test for an empty filter or exclusion before
// asking.
bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()))
        .contains(QString::fromUtf8(part.data(), qsizetype(part.size())), Qt::CaseInsensitive);
}

bool IsAddress(std::string_view text)
{
    return text.starts_with("http:") || text.starts_with("ftp:");
}

} // namespace

SExternalWindowSettings SExternalWindowSettings::FromObject(const CPageObject& object,
                                                            const std::function<std::string(std::string_view)>& expand)
{
    SExternalWindowSettings s;
    // Without an expand function the texts are taken as they stand, path macros included.
    s.program = expand ? expand(object.text) : object.text;
    s.parameters = expand ? expand(object.actionTarget) : object.actionTarget;
    s.inset = ExternalWindowInset(object);
    const SRect r = object.rect.Normalized().Offset(object.drawOffset.x, object.drawOffset.y);
    s.rect = s.inset ? r.Inflated(-2, -2) : r;
    s.waitMs = object.value4;
    s.hasMenu = object.flag1;
    s.clipScrollBars = object.flag2;
    s.keepFrame = object.flag3;
    s.topMargin = object.styleValue;
    s.bottomMargin = object.countValue;
    s.titleFilter = object.hoverTarget;
    s.titleExclusion = object.pressTarget;
    s.closeOnHide = ExternalWindowClosesOnHide(object);
    s.politeClose = ExternalWindowClosesPolitely(object);
    return s;
}

bool ShowsInBrowser(std::string_view program)
{
    return program == "BROWSER" || IsAddress(program);
}

std::string BrowserCommandOf(std::string_view registered)
{
    // The quoted form is looked for first so that its opening quote goes too: open "%1" becomes
    // open and a space, where a search for the bare form would leave a stray quote behind.
    std::size_t cut = registered.find("\"%1\"");
    if (cut == std::string_view::npos)
        cut = registered.find("%1");
    return std::string(registered.substr(0, cut));
}

SExternalLaunch ExternalLaunchOf(const SExternalWindowSettings& settings, std::string_view browserCommand)
{
    SExternalLaunch launch;
    if (!ShowsInBrowser(settings.program)) {
        launch.program = settings.program;
        // The whole text goes into one pair of quotes, so a b reaches the program as the single
        // argument "a b". Empty parameters add nothing, not even an empty pair of quotes.
        if (!settings.parameters.empty())
            launch.parameters = "\"" + settings.parameters + "\"";
        return launch;
    }
    launch.browser = true;
    launch.program = std::string(browserCommand);
    launch.parameters = IsAddress(settings.program) ? settings.program : settings.parameters;
    return launch;
}

bool CountsAsEmptyTitle(std::string_view title)
{
    return title.empty() || title == "DDE Server Window" || title == "OleMainThreadWndName" || title.starts_with("DShow");
}

std::optional<SProgramWindow> ChooseProgramWindow(const std::vector<SProgramWindow>& windows,
                                                  const std::set<pid_t>& processes, std::string_view filter,
                                                  std::string_view exclusion)
{
    for (const SProgramWindow& window : windows) {
        if (!processes.contains(window.process) || CountsAsEmptyTitle(window.title))
            continue;
        if (!exclusion.empty() && ContainsIgnoringCase(window.title, exclusion))
            continue;
        // With a filter, a window owned by another one can be chosen too; ownership only matters
        // when no title was asked for.
        if (filter.empty() ? !window.owned : ContainsIgnoringCase(window.title, filter))
            return window;
    }
    return std::nullopt;
}

SRect PlaceProgramWindow(SSize host, const SProgramFrame& frame, bool captioned, bool hasMenu, int32_t topMargin,
                         int32_t bottomMargin)
{
    SRect place;
    // With a 300 by 200 host, frame sizes of 4, a caption of 20, a menu of 18 and margins of 10
    // and 5, the window runs from (-4, -52) to (304, 209).
    place.left = -frame.frameX;
    place.right = place.left + host.cx + 2 * frame.frameX;
    place.top = -frame.frameY - topMargin - (captioned ? frame.caption : 0) - (hasMenu ? frame.menu : 0);
    // The height H + FY + bottom margin - top puts the bottom frame and margin below the host.
    place.bottom = host.cy + frame.frameY + bottomMargin;
    return place;
}

SRect ScrollBarClip(SSize host, const SProgramFrame& frame, bool keepFrame)
{
    const int fx = keepFrame ? frame.frameX : 2;
    const int fy = keepFrame ? frame.frameY : 2;
    // A 300 by 200 host with scroll bars of 16 and the 2-pixel frame loses the corner from (282,
    // 182) to (300, 200).
    return SRect{host.cx - frame.scrollBar - fx, host.cy - frame.scrollBar - fy, host.cx, host.cy};
}

std::optional<SSendCommandNumbers> SendCommandNumbers(std::string_view text,
                                                      const std::function<int32_t(std::string_view)>& evaluate)
{
    std::vector<std::string_view> parts;
    // Stops after three parts, so 1,2,3,4 gives 1, 2 and 3. Without a further comma, substr takes
    // all the remaining text as the last part.
    while (parts.size() < 3) {
        const std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    if (parts.size() < 2)
        return std::nullopt;
    SSendCommandNumbers numbers;
    numbers.first = evaluate(parts[0]);
    numbers.second = evaluate(parts[1]);
    numbers.third = parts.size() == 3 ? evaluate(parts[2]) : 0;
    return numbers;
}

} // namespace qlx
