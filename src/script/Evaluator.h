#pragma once
// The numeric and string expression evaluator of the script language and the variable store that
// all scripts of a project share. Values are computed while parsing, one character at a time;
// the first error of an evaluation is kept.
//
// PUBLIC CONTRACT: the operations below are used by the parser, the dispatcher and the player
// window. Private members and the host interface may grow; these signatures stay.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CHostFileSystem;
class CPathMacros;

struct CVariable {
    std::string name;   // full name as stored, "$" and normalised index included: A$[3], Count[0]
    double number = 0.0;
    std::string text;
};

// What the evaluator's functions ask of the player window. A scratch evaluator has no host, and
// then every function but rnd, int, abs, val and screencolors yields 0 or empty text.
class IEvaluatorHost {
public:
    virtual ~IEvaluatorHost() = default;
    // Functions without arguments that ask the window, the mouse, the screen or the machine
    // (mousex, mousey, mouselbutton, ..., pubwidth, clientwidth, screenwidth, workareawidth,
    // ismaximized, screencolors, usingwinnt, procfreq). name is lower case.
    virtual double QueryNumber(std::string_view name) = 0;
    // Functions on a page object of the current page (isvisible, objectx, objecty, objectwidth,
    // objectheight, imagescrollx, imagescrolly, imagewidth, imageheight, scrollbarsize,
    // getimageopacity, getvideoparam with its parameter). name is lower case; object is the name
    // as the script gave it (or the text of the string variable it names); parameter is lower
    // case and trimmed, empty but for getvideoparam. The result is the function's value (0 for an
    // object not found); getimageopacity in whole percent.
    virtual double QueryObject(std::string_view name, std::string_view object, std::string_view parameter) = 0;
    // String functions without arguments, as the script sees them: winver "%1d.%02d.%04d" of
    // major, minor and build (for major 4 the low 16 bits of the build), getmemory "%d/%d" of total
    // and available physical memory in megabytes, proctype the processor description. name is
    // lower case.
    virtual std::string QueryText(std::string_view name) = 0;
    // Item n (counted from 1) of the song list; empty outside the list.
    virtual std::string SongListItem(int n) = 0;
    // Owner name of the script that runs now (currentobject).
    virtual std::string CurrentObject() = 0;
    // Shows a plain message box with an OK button (strtofile, strtoline failures).
    virtual void ShowMessage(std::string_view text) = 0;
    // The files of nol, strtofile, strtoline and strfromfile (Windows paths, path macros already
    // applied). Without one, files cannot be opened: nol gives 0, strfromfile empty text and the
    // writing functions their failure message.
    virtual const CHostFileSystem* FileSystem() { return nullptr; }
};

class CEvaluator {
public:
    explicit CEvaluator(IEvaluatorHost* host = nullptr, const CPathMacros* macros = nullptr);
    ~CEvaluator();
    CEvaluator(const CEvaluator&) = delete;
    CEvaluator& operator=(const CEvaluator&) = delete;

    // Evaluates in assignment mode (name = expression assigns).
    double Evaluate(std::string_view text);
    // Evaluates in condition mode (= compares).
    double EvaluateCondition(std::string_view text);

    // What a caller that evaluates one unchanging text again and again (the lines of a loop body)
    // keeps between the evaluations, so that the recording of the text is found without looking
    // the text up. The text must stay the same bytes at the same address while the handle is used;
    // a handle is tied to one mode and one evaluator. The results are those of the plain calls.
    struct SHandle {
        void* program = nullptr;
        const char* data = nullptr;
        size_t size = 0;
        uint64_t generation = 0;
    };
    double Evaluate(std::string_view text, SHandle& handle);
    double EvaluateCondition(std::string_view text, SHandle& handle);
    bool HasError() const;
    const std::string& ErrorMessage() const;
    const std::string& ErrorDetail() const;
    const std::string& LastTextAssigned() const;

    static std::string FormatNumber(double value);   // "%.12g"

    // Variable store. Setters take the name as given; getters normalise array names handed over by
    // commands (index from a numeric variable or a decimal number, never an expression).
    bool SetNumber(std::string_view name, double value);
    bool SetText(std::string_view name, std::string_view text);
    bool GetNumber(std::string_view name, double& value) const;
    bool GetText(std::string_view name, std::string& text) const;
    static std::string NormaliseName(std::string_view name, const CEvaluator& store);
    // Every variable in creation order.
    const std::vector<CVariable*>& Variables() const;
    // The variable of exactly this name (no normalising); null when absent. Records stay in place
    // and are never removed while the evaluator lives, so the pointer may be kept.
    CVariable* FindExact(std::string_view name);
    // Case-blind look-up used for CBK_ system variables; null when absent.
    const CVariable* FindIgnoringCase(std::string_view name) const;

    void SetHost(IEvaluatorHost* host);
    void SetPathMacros(const CPathMacros* macros);
    // Seeds the pseudo-random generator (the player seeds it from the clock at start; tests fix it).
    void SeedRandom(uint32_t seed);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace qlx
