/*
 * Does the parts of the dialogs that need no window: it decodes message box flags, finds button
 * ids, names dialog kinds, and writes and splits font descriptions. MessageBoxButtonIds is the one
 * list of button sets; the flag decoding and the default button lookup both take their count from
 * it, so neither picks a button the set lacks. None of the functions keeps state between calls.
 */
#include "platform/Dialogs.h"

#include <cstdlib>

namespace qlx {

// Writes only as many ids as it returns; the rest of the array stays as the caller left it.
int MessageBoxButtonIds(EMessageBoxButtons buttons, int ids[3])
{
    switch (buttons) {
    case EMessageBoxButtons::Ok: ids[0] = kIdOk; return 1;
    case EMessageBoxButtons::OkCancel: ids[0] = kIdOk; ids[1] = kIdCancel; return 2;
    case EMessageBoxButtons::AbortRetryIgnore: ids[0] = kIdAbort; ids[1] = kIdRetry; ids[2] = kIdIgnore; return 3;
    case EMessageBoxButtons::YesNoCancel: ids[0] = kIdYes; ids[1] = kIdNo; ids[2] = kIdCancel; return 3;
    case EMessageBoxButtons::YesNo: ids[0] = kIdYes; ids[1] = kIdNo; return 2;
    case EMessageBoxButtons::RetryCancel: ids[0] = kIdRetry; ids[1] = kIdCancel; return 2;
    case EMessageBoxButtons::CancelTryContinue: ids[0] = kIdCancel; ids[1] = kIdTryAgain; ids[2] = kIdContinue; return 3;
    }
    // Reached for a value outside the enumeration, which then counts as a single OK button.
    ids[0] = kIdOk;
    return 1;
}

int MessageBoxDefaultId(const SMessageBox& box)
{
    int ids[3] = {};
    const int count = MessageBoxButtonIds(box.buttons, ids);
    // A default index of 2 in a Yes/No box gives kIdYes. Reading ids[0] is valid for every set, as
    // each has at least one button.
    return box.defaultButton >= 0 && box.defaultButton < count ? ids[box.defaultButton] : ids[0];
}

SMessageBox MessageBoxFromFlags(std::string caption, std::string text, uint32_t flags)
{
    SMessageBox box;
    box.caption = std::move(caption);
    box.text = std::move(text);
    const uint32_t buttons = flags & 0xF;
    box.buttons = buttons <= 6 ? EMessageBoxButtons(buttons) : EMessageBoxButtons::Ok;
    switch (flags & 0xF0) {
    case 0x10: box.icon = EMessageBoxIcon::Stop; break;
    case 0x20: box.icon = EMessageBoxIcon::Question; break;
    case 0x30: box.icon = EMessageBoxIcon::Exclamation; break;
    case 0x40: box.icon = EMessageBoxIcon::Information; break;
    default: box.icon = EMessageBoxIcon::None; break;
    }
    int ids[3] = {};
    const int count = MessageBoxButtonIds(box.buttons, ids);
    // For a Yes/No box, 0x200 finds only two buttons and leaves the default at the first; 0x300
    // matches neither case and does the same.
    const uint32_t def = flags & 0xF00;
    if (def == 0x100 && count >= 2)
        box.defaultButton = 1;
    else if (def == 0x200 && count >= 3)
        box.defaultButton = 2;
    box.systemModal = (flags & 0x1000) != 0;
    box.taskModal = (flags & 0x2000) != 0;
    box.topMost = (flags & 0x40000) != 0;
    box.rightAligned = (flags & 0x80000) != 0;
    return box;
}

std::string_view DialogKindName(EDialogKind kind)
{
    switch (kind) {
    case EDialogKind::Open: return "open";
    case EDialogKind::Save: return "save";
    case EDialogKind::Folder: return "folder";
    case EDialogKind::Color: return "color";
    case EDialogKind::Font: return "font";
    case EDialogKind::Print: return "print";
    case EDialogKind::Login: return "login";
    }
    return "dialog";
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    // Half the divisor is added to the magnitude and the sign put back afterwards, which rounds
    // halves away from zero: -5 * 1 / 2 gives (5 + 1) / 2 = 3, so -3.
    const int64_t half = std::abs(int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (std::abs(product) + half) / std::abs(int64_t(c));
    return int(negative ? -magnitude : magnitude);
}

std::string FontDescription(const SLogFont& font, int dpiY)
{
    const bool bold = font.weight == kFwBold;
    const char* style = bold && font.italic ? "BOLDITALIC" : bold ? "BOLD" : font.italic ? "ITALIC" : "REGULAR";
    const char* effect = font.underline && font.strikeOut ? "STRIKEUNDER"
                         : font.underline                 ? "UNDERLINE"
                         : font.strikeOut                 ? "STRIKEOUT"
                                                          : "NONE";
    // The minus turns a negative character height into a positive size: -13 pixels at 96 dpi is
    // 9.75 points, rounded to 10.
    const int size = -MulDiv(font.height, 72, dpiY);
    return font.faceName + "|" + style + "|" + std::to_string(size) + "|" + std::to_string(font.charSet) + "|" + effect + "|";
}

std::vector<std::string> FontDescriptionFields(std::string_view text)
{
    std::vector<std::string> fields;
    // "A|B|" gives two fields, because nothing is left after the second bar; "A||B" gives three,
    // the middle one empty. Empty text gives none.
    while (!text.empty()) {
        const std::size_t bar = text.find('|');
        fields.emplace_back(text.substr(0, bar));
        if (bar == std::string_view::npos)
            break;
        text.remove_prefix(bar + 1);
    }
    return fields;
}

} // namespace qlx
