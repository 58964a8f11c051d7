#pragma once
// Message boxes and dialogs of a headless run. Each message box takes the oldest queued answer,
// each dialog the oldest queued choice; with its queue empty a box returns its default button and
// a dialog is cancelled. Every box and dialog is written to the log sink as
//   message-box CAPTION | TEXT -> N
//   dialog KIND -> RESULT          (KIND: open save folder color font print; RESULT "cancel" when
//                                   cancelled)
// with tab, line feed and backslash in the texts written as \t, \n and \\.
//
// Time-outs: a box with an answer queued returns that answer at once. A box with a time-out and
// no answer waits its time-out on the virtual clock (the clock moves by the time-out; nothing is
// handled meanwhile, as the box is modal) and returns the time-out result.
//
// Choices are read by kind: open, save and folder take the text as the path; color takes
// "R,G,B" (decimal) or "#RRGGBB"; font takes the font description "FACE|STYLE|SIZE|SCRIPT|EFFECT|"
// (size in points); print takes the host path of the PDF file to print into, "PATH|FROM-TO" with a
// page range. A choice
// that cannot be read as its kind cancels the dialog (the log line says so).

#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

class CHeadlessMessageLoop;

class CHeadlessDialogs : public IDialogs {
public:
    using TLogSink = std::function<void(std::string_view line)>;

    // `clock` (optional) is the loop whose virtual time a timed-out box moves.
    explicit CHeadlessDialogs(CHeadlessMessageLoop* clock = nullptr) : m_clock(clock) {}

    void SetLogSink(TLogSink sink) { m_log = std::move(sink); }
    void QueueAnswer(int button) { m_answers.push_back(button); }
    // nullopt: the dialog is cancelled.
    void QueueChoice(std::optional<std::string> choice) { m_choices.push_back(std::move(choice)); }
    void SetAnswers(std::deque<int> answers) { m_answers = std::move(answers); }
    void SetChoices(std::deque<std::optional<std::string>> choices) { m_choices = std::move(choices); }
    size_t PendingAnswers() const { return m_answers.size(); }
    size_t PendingChoices() const { return m_choices.size(); }

    int MessageBox(const SMessageBox& box) override;
    std::optional<std::string> OpenFile(const SFileDialog& dialog) override;
    std::optional<std::string> SaveFile(const SFileDialog& dialog) override;
    std::optional<std::string> BrowseForFolder(const SFolderDialog& dialog) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
    std::optional<SLogFont> ChooseFont(const std::optional<SLogFont>& initial) override;
    std::optional<SPrintSetup> Print(const SPrintDialog& dialog) override;
    std::optional<SLogin> Login(const SLoginDialog& dialog) override;

    // Parsing of choices, shared with tests.
    static std::optional<TColor> ParseColor(std::string_view text);
    static std::optional<SLogFont> ParseFontDescription(std::string_view text, int dpiY = 96);

private:
    std::optional<std::optional<std::string>> TakeChoice();
    std::optional<std::string> PathDialog(EDialogKind kind);
    void Log(const std::string& line);

    CHeadlessMessageLoop* m_clock = nullptr;
    TLogSink m_log;
    std::deque<int> m_answers;
    std::deque<std::optional<std::string>> m_choices;
};

// Tab, line feed and backslash as \t, \n and \\ (the escapes of the run log).
std::string EscapeForLog(std::string_view text);

} // namespace qlx
