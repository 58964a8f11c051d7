#pragma once
// EditBox objects: a single-line text editor with no window of its own. The compositing pass paints
// it (DrawEditBox); CEditBoxController routes the mouse, keys and characters to it. The text is the
// object's own text field, so commands that set an object's text (DisplayValue, LoadText) edit it
// directly; the engine keeps only the editing state: caret, anchor, horizontal scroll and focus.
//
// The edit box's settings are carried by object fields whose names come from other kinds:
//   first colour: text; second colour: background; third colour: border;
//   style value: border type (0 line, 1 raised, 2 sunken, 3 none);
//   kind value 3: input filter (0 any text, 1 integer, 2 number);
//   pan-by-dragging flag: fill the background; flag 3: password; zoom-enabled flag: clipboard;
//   flag 1: fixed width (otherwise the box grows with its text);
//   action target: string variable of the text; action parameters: numeric variable of its value;
//   third name: the object whose script runs after each change.

#include "model/PageObject.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qlx {

class CCompositor;
struct SDrawContext;

enum class EEditFilter : int32_t { Any = 0, Integer = 1, Number = 2 };

// The last edit, which says how the first visible character may have to move.
enum class EEditAction : int32_t {
    None = 0, Typed = 1, Left = 2, Right = 3, Home = 4, End = 5, Deletion = 6, Paste = 7,
};

enum class EEditBorder : int32_t { Line = 0, Raised = 1, Sunken = 2, None = 3 };

struct SEditBoxSettings {
    TColor text = 0;
    TColor background = 0xFFFFFF;
    TColor border = 0;
    bool fillBackground = false;
    int32_t borderType = 3;
    EEditFilter filter = EEditFilter::Any;
    bool fixedWidth = false;
    bool password = false;
    bool clipboard = true;

    static SEditBoxSettings FromObject(const CPageObject& object);
};

// The settings SetObjectParam changes, written where FromObject reads them.
void SetEditBoxFillBackground(CPageObject& object, bool fill);
void SetEditBoxPassword(CPageObject& object, bool password);

// The leading decimal number of a text (blanks before it skipped), as the C library reads it
// whatever the locale; 0 when the text does not start with one.
double LeadingDecimal(std::string_view text);

class CEditBoxEngine {
public:
    using TWidth = std::function<int(std::string_view)>;

    int caret = 0;
    int anchor = 0;
    int firstVisible = 0;
    EEditAction lastAction = EEditAction::None;
    bool focused = false;
    bool selecting = false;
    SPoint pressPoint;
    SPoint currentPoint;
    SRect box;              // the object's rectangle moved by its drawing offset, page coordinates
    int minimumWidth = 0;   // the authored width: a growing box never gets narrower than this

    bool HasSelection() const { return caret != anchor; }
    int SelectionStart() const { return caret < anchor ? caret : anchor; }
    int SelectionEnd() const { return caret < anchor ? anchor : caret; }
    // Keeps caret, anchor and scroll inside a text of this length (the text may have been
    // replaced from outside).
    void Clamp(size_t length);
    void SelectAll(size_t length);
    // Forgets caret, selection and scroll (the text was replaced from outside).
    void Reset();

    // Whether a character may be typed with the filter.
    static bool Accepts(EEditFilter filter, char character);
    // The edits. Each works on the object's text and returns whether the text changed.
    bool DeleteSelection(std::string& text);
    // Replaces the selection by `what`; the caret and anchor end after it.
    void Insert(std::string& text, std::string_view what);
    bool Backspace(std::string& text);
    bool Delete(std::string& text);
    void Home();
    void End(size_t length);
    void Left(bool extend);
    void Right(bool extend, size_t length);
    std::string SelectedText(const std::string& text) const;
    // Selects the run of non-blank characters at an index (a double click).
    void SelectWord(const std::string& text, int index);

    // What the box shows: the text, or one "*" per character in password mode.
    static std::string Shown(const std::string& text, bool password);
    // The text area: the box less 2 pixels on every side.
    SRect TextArea() const { return box.Inflated(-2, -2); }
    // The page x of the boundary before character `index` (the caret's place), with the text
    // scrolled to the first visible character.
    int XOf(int index, std::string_view shown, const TWidth& width) const;
    // The character boundary nearest to a page x.
    int IndexAt(int x, std::string_view shown, const TWidth& width) const;
    // Moves the first visible character so that the caret lies inside the text area, and so that
    // no room is wasted on the right while text is scrolled out on the left.
    void ScrollToCaret(std::string_view shown, const TWidth& width);
};

// The engine of an edit box, made on first use.
CEditBoxEngine& EditBoxEngine(CPageObject& object);

// The width a growing box takes for its text (text area margins included).
int EditBoxWidthFor(const CEditBoxEngine& engine, std::string_view shown, const CEditBoxEngine::TWidth& width);

// The drawer of kind 22.
void DrawEditBox(SDrawContext& context, CPageObject& object);

} // namespace qlx
