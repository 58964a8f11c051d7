#pragma once
// Message boxes and the common dialogs (open, save, folder, colour, font, print) behind one
// interface. Every call is modal: it returns when the box or dialog has closed. The Qt back end
// shows real dialogs; the headless one answers from the queues the runner fills and logs every
// box and dialog.
//
// Texts and paths are bytes in the project's code page; paths are in the player's Windows form
// (the Qt back end converts at its edge with the path functions it is given).

#include "platform/Geometry.h"
#include "platform/LogFont.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

// Button results, as the original message boxes returned them.
enum EDialogResult : int {
    kIdNone = -1,
    kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7,
    kIdTryAgain = 10, kIdContinue = 11,
};

enum class EMessageBoxButtons : uint8_t {
    Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
    CancelTryContinue = 6,
};

enum class EMessageBoxIcon : uint8_t { None = 0, Stop = 1, Question = 2, Exclamation = 3, Information = 4 };

struct SMessageBox {
    std::string caption;
    std::string text;        // "\n" breaks lines
    EMessageBoxButtons buttons = EMessageBoxButtons::Ok;
    EMessageBoxIcon icon = EMessageBoxIcon::None;
    int defaultButton = 0;   // index into the button set (0 first); beyond the set: the first
    bool systemModal = false;
    bool taskModal = false;
    bool topMost = false;
    bool rightAligned = false;
    // With a time-out above 0 the box closes by itself after that many milliseconds and the call
    // returns `timeoutResult`.
    uint32_t timeoutMs = 0;
    int timeoutResult = kIdNone;
};

// The buttons of a set, in display order (ids as EDialogResult), and how many there are.
int MessageBoxButtonIds(EMessageBoxButtons buttons, int ids[3]);
// The id of the default button of a box (the first button when its index is out of range).
int MessageBoxDefaultId(const SMessageBox& box);
// A box from the flag word of the original API: low 4 bits buttons (7 and above give OK),
// 0x10/0x20/0x30/0x40 icon stop/question/exclamation/information, 0x100/0x200 second/third button
// default (only when the set has that many), 0x1000 system-modal, 0x2000 task-modal,
// 0x40000 top-most, 0x80000 right-aligned text.
SMessageBox MessageBoxFromFlags(std::string caption, std::string text, uint32_t flags);

struct SFileDialog {
    // Filter list in the original form: pairs of label and patterns separated by "|", ended by
    // "||" ("Text files (*.txt)|*.txt|All files (*.*)|*.*||").
    std::string filter;
    std::string initialName;   // initial file name; its extension is also the default extension
    std::string title;         // empty: the dialog's own title
    bool mustExist = true;
};

struct SFolderDialog {
    std::string title;   // shown above the folder tree
    std::string root;    // root folder of the tree; empty: the whole file system
};

struct SPrintDialog {
    bool pageRange = false;    // offer a page range (text printing)
    int minPage = 1;
    int maxPage = 9999;
};

struct SPrintSetup {
    int fromPage = 1;          // the chosen range; 0 and 0 when no range was chosen (all pages)
    int toPage = 0;
    int copies = 1;
    std::string fileName;      // printing to a file: its host path (UTF-8); empty for a printer
    std::string printerName;   // UTF-8
};

// The multiply-divide of font sizes (points and pixels): the exact quotient rounded half away
// from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// The font description of the font dialog commands, "FACE|STYLE|SIZE|SCRIPT|EFFECT|" (size in
// points at dpiY pixels per inch; style REGULAR, ITALIC, BOLD or BOLDITALIC, BOLD only for weight
// 700; effect NONE, UNDERLINE, STRIKEOUT or STRIKEUNDER).
std::string FontDescription(const SLogFont& font, int dpiY = 96);
// The fields of a font description, split at its bars; the bar that closes the last field starts
// no empty field of its own.
std::vector<std::string> FontDescriptionFields(std::string_view text);

// The user name and password a server or a proxy asks for (the component download's
// authentication dialog). The password is never logged.
struct SLoginDialog {
    std::string address;   // what asks, as it may be shown (no password in it)
    bool proxy = false;
};

struct SLogin {
    std::string user;
    std::string password;
};

// The kinds of dialog, as named in the run log.
enum class EDialogKind : uint8_t { Open, Save, Folder, Color, Font, Print, Login };
std::string_view DialogKindName(EDialogKind kind);

class IDialogs {
public:
    virtual ~IDialogs() = default;

    // Shows the box; returns the button pressed (EDialogResult), or box.timeoutResult when it
    // timed out.
    virtual int MessageBox(const SMessageBox& box) = 0;

    // The chosen file's full path, or nothing when cancelled.
    virtual std::optional<std::string> OpenFile(const SFileDialog& dialog) = 0;
    virtual std::optional<std::string> SaveFile(const SFileDialog& dialog) = 0;
    // The chosen folder without a trailing "\", or nothing when cancelled or when the root is not
    // a folder.
    virtual std::optional<std::string> BrowseForFolder(const SFolderDialog& dialog) = 0;
    // The chosen colour (0x00BBGGRR), starting at `initial`; nothing when cancelled.
    virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
    // The chosen font, starting at `initial` when given; nothing when cancelled. The record's
    // height is negative (character height in pixels of a 96-dpi screen).
    virtual std::optional<SLogFont> ChooseFont(const std::optional<SLogFont>& initial) = 0;
    // The print setup, or nothing when cancelled.
    virtual std::optional<SPrintSetup> Print(const SPrintDialog& dialog) = 0;
    // The user name and password, or nothing when cancelled.
    virtual std::optional<SLogin> Login(const SLoginDialog& dialog) { return std::nullopt; }
};

} // namespace qlx
