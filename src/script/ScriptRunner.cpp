/*
 * Runs parsed scripts line by line and keeps the depth, break and abort state that nested runs
 * share. RunScript goes through RunNested, which counts the depth and restores the current script,
 * to Run, which walks the lines. Run hands If lines to RunIf, For lines to RunFor and command
 * lines to RunCommand; RunFor calls RunNested again for each pass over a copy of the loop body. An
 * abort raises a flag and a new epoch, which running levels compare with the epoch they began
 * with. Handlers must be set before a script uses their codes.
 */
#include "script/ScriptRunner.h"

#include "model/PageManager.h"
#include "model/Project.h"
#include "platform/Truncate.h"
#include "script/CoreCommands.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

namespace qlx {

namespace {

// Only these three spellings count, with no trimming; another text is evaluated by RunFor as an
// ordinary end value.
bool IsEndlessBound(std::string_view text)
{
    return text == "infinity" || text == "INFINITY" || text == "Infinity";
}

} // namespace

// The per-run state: the If stack with its level index, the execute flag and the dirty rectangle.
struct CScriptRunner::SRunState {
    // Slot n tells whether the current branch at If level n executes. Slot 0 stands for the script
    // outside any If, hence the extra element.
    std::array<bool, kMaxIfLevel + 1> slots{};
    int level = 0;
    bool execute = true;
    SRect dirty;
    uint64_t abortEpoch = 0;
};

// CSystemVariables receives this runner before the members declared after it, the handler table
// among them, are constructed. RegisterCommands waits for the body because SetHandler needs that
// table.
CScriptRunner::CScriptRunner(IScriptHost& host, CEvaluator& evaluator)
    : m_host(host), m_evaluator(evaluator), m_systemVariables(std::make_unique<CSystemVariables>(*this))
{
    RegisterCommands(*this);
}

CScriptRunner::~CScriptRunner() = default;

void CScriptRunner::SetHandler(int32_t code, CommandHandler handler)
{
    if (code < 0 || code > kMaxCommandCode)
        return;
    m_handlers[size_t(code)] = std::move(handler);
}

bool CScriptRunner::HasHandler(int32_t code) const
{
    return code >= 0 && code <= kMaxCommandCode && bool(m_handlers[size_t(code)]);
}

// The range test comes before the cast because converting a double beyond int is undefined; NaN
// fails the first comparison and takes the second format. So 3.0 gives "3", 2147483648.0 gives
// "2147483648" through "%.12g", and 1e12 gives "1e+12".
std::string CScriptRunner::FormatValue(double value)
{
    char text[64];
    if (value == std::trunc(value) && std::fabs(value) <= double(std::numeric_limits<int>::max()))
        std::snprintf(text, sizeof text, "%d", int(value));
    else
        std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}

void CScriptRunner::ShowEvaluatorError()
{
    m_host.ShowMessage(m_evaluator.ErrorMessage() + "\n" + m_evaluator.ErrorDetail());
}

// The flag m_abort can be cleared again by ClearAbortRequest, but the epoch only moves on, so a
// run that began earlier still sees the abort. m_current is cleared at once because its script may
// be destroyed before the runs unwind.
void CScriptRunner::AbortScripts()
{
    m_pumpAbort = true;
    m_abort = true;
    ++m_abortEpoch;
    m_current = nullptr;
}

// The flag is cleared before the host handles messages, so only a request raised during this pump
// makes the result false.
bool CScriptRunner::PumpMessages()
{
    m_pumpAbort = false;
    const bool keepGoing = m_host.PumpMessages();
    return keepGoing && !m_pumpAbort;
}

bool CScriptRunner::PumpMessagesUntil(uint32_t deadlineTick)
{
    m_pumpAbort = false;
    const bool keepGoing = m_host.PumpMessagesUntil(deadlineTick);
    return keepGoing && !m_pumpAbort;
}

std::string CScriptRunner::CurrentObjectName() const
{
    return m_current ? m_current->ownerName : std::string();
}

// The search starts at the second character: "name$" qualifies, while "$" and "$name" do not.
bool CScriptRunner::HoldsVariables(std::string_view text)
{
    const std::string_view trimmed = CScriptParser::Trim(text);
    return trimmed.size() > 1 && trimmed.find('$', 1) != std::string_view::npos;
}

// The look-up uses the trimmed text, but when it fails the argument comes back as written, outer
// blanks included.
std::string CScriptRunner::SubstituteArgument(std::string_view text) const
{
    const std::string_view trimmed = CScriptParser::Trim(text);
    if (HoldsVariables(trimmed)) {
        std::string value;
        if (m_evaluator.GetText(trimmed, value))
            return value;
    }
    return std::string(text);
}

CPageObject* CScriptRunner::FindObject(std::string_view name, bool expandIndex)
{
    CPageManager* pages = m_host.PageManager();
    if (!pages)
        return nullptr;

    std::string resolved(name);
    const size_t open = resolved.find('[');
    const size_t lastClose = resolved.rfind(']');
    const size_t firstClose = resolved.find(']');
    const bool manyCloses = firstClose != lastClose;
    // With expandIndex one bracket pair is enough. Without it a second closing bracket is needed,
    // since the last pair names the cell: "Grid[2][5]" becomes "Grid2", while "Grid[5]" goes to
    // the branch below and becomes "Grid".
    const bool expand = expandIndex ? (open != std::string::npos && lastClose != std::string::npos)
                                    : (open != std::string::npos && manyCloses);
    if (expand) {
        // Taking the last bracket lets an index hold brackets of its own: "Button[a[2]]" has the
        // index text "a[2]".
        const size_t close = expandIndex ? lastClose : firstClose;
        const std::string indexText = close > open ? resolved.substr(open + 1, close - open - 1) : std::string();
        double index = 0.0;
        // If the evaluator gives no number, atof takes the leading digits, or 0 when there are
        // none.
        if (!m_evaluator.GetNumber(indexText, index))
            index = std::atof(indexText.c_str());
        // "Button[3]" becomes "Button" plus "3"; text after the closing bracket is dropped. The
        // joined name is substituted once more, since it may itself be the name of a string
        // variable.
        resolved = SubstituteArgument(resolved.substr(0, open) + std::to_string(TruncateSaturating(index)));
    } else if (!expandIndex) {
        // Matrix commands name a cell: the object is the part before the bracket.
        resolved = open == std::string::npos ? std::string() : resolved.substr(0, open);
    }
    if (resolved.empty())
        return nullptr;

    constexpr std::string_view kLayerPrefix = "Master Layer::";
    constexpr std::string_view kPagePrefix = "Master Page::";
    // The prefix is searched for anywhere in the name and text before it is ignored. Without a
    // master layer the name falls through to the look-ups below.
    const size_t layerAt = resolved.find(kLayerPrefix);
    if (layerAt != std::string::npos && pages->masterLayer)
        return pages->masterLayer->FindObject(std::string_view(resolved).substr(layerAt + kLayerPrefix.size()), false);
    const size_t pageAt = resolved.find(kPagePrefix);
    if (pageAt != std::string::npos && pages->masterPage)
        return pages->masterPage->FindObject(std::string_view(resolved).substr(pageAt + kPagePrefix.size()), false);

    CPage* current = pages->CurrentPage();
    if (resolved.find("CBK_") != std::string::npos) {
        for (CPage* page : {pages->masterLayer.get(), pages->masterPage.get(), current}) {
            if (!page)
                continue;
            if (CPageObject* object = page->FindObject(resolved, false))
                return object;
        }
        return nullptr;
    }
    // A page that is not found gives null; the current page is not tried instead. A name that
    // starts with "::" has no page part and is looked up whole on the current page.
    const size_t separator = resolved.find("::");
    if (separator != std::string::npos && separator > 0) {
        CPage* page = pages->FindPage(std::string_view(resolved).substr(0, separator), true);
        return page ? page->FindObject(std::string_view(resolved).substr(separator + 2), false) : nullptr;
    }
    return current ? current->FindObject(resolved, false) : nullptr;
}

void CScriptRunner::SetPageTimerAction(int32_t action, std::string target)
{
    m_pageTimerAction = action;
    m_pageTimerTarget = std::move(target);
}

// Timer 1001 gives slot 1 and timer 2000 gives slot 1000, which is why m_timerSlots has 1001
// elements. Other timers, such as the page timer 0, give -1, which callers must test before
// indexing.
int CScriptRunner::ScriptTimerSlot(uint32_t timerId)
{
    if (timerId == kScriptTimer)
        return 0;
    if (timerId >= kFirstNumberedScriptTimer && timerId <= kLastNumberedScriptTimer)
        return int(timerId - 1000);
    return -1;
}

const std::string& CScriptRunner::ScriptTimerObject(uint32_t timerId) const
{
    static const std::string kNone;
    const int slot = ScriptTimerSlot(timerId);
    return slot < 0 ? kNone : m_timerSlots[size_t(slot)];
}

void CScriptRunner::SetScriptTimerObject(uint32_t timerId, std::string objectName)
{
    const int slot = ScriptTimerSlot(timerId);
    if (slot >= 0)
        m_timerSlots[size_t(slot)] = std::move(objectName);
}

bool CScriptRunner::RunTimerScript(uint32_t timerId)
{
    const int slot = ScriptTimerSlot(timerId);
    if (slot < 0)
        return false;
    // Killed before the script runs, so that a script which sets the same timer again keeps it.
    m_host.KillTimer(timerId);
    // A copy, because the script may give this slot another object while it runs.
    const std::string name = m_timerSlots[size_t(slot)];
    if (name.empty())
        return false;
    CPageObject* object = FindObject(name, true);
    if (!object)
        return false;
    CScript& script = object->scripts[kScriptMain];
    script.ownerName = object->name;
    RunScript(script);
    return true;
}

// Only the timers stop; the object names stay in their slots and the page timer action is kept.
void CScriptRunner::KillPageAndScriptTimers()
{
    m_host.KillTimer(kPageTimer);
    m_host.KillTimer(kScriptTimer);
    for (uint32_t id = kFirstNumberedScriptTimer; id <= kLastNumberedScriptTimer; ++id)
        m_host.KillTimer(id);
}

bool CScriptRunner::RunScript(CScript& script)
{
    return RunNested(script, nullptr);
}

// The depth includes this call, so with kMaxDepth at 50 the fiftieth nested call is refused. A
// pass of a For body takes a level too, not just a script started by a command.
bool CScriptRunner::RunNested(CScript& script, LineHandles* handles)
{
    ++m_depth;
    bool result = false;
    if (m_depth >= kMaxDepth) {
        m_host.ShowMessage("Recursion in Script reached 50 levels.");
    } else {
        CScript* const enclosing = m_current;
        // Read before the run, so that an abort during it shows afterwards even if the request has
        // been cleared meanwhile.
        const uint64_t epoch = m_abortEpoch;
        try {
            result = Run(script, handles);
        } catch (const std::bad_alloc&) {
            // Sizes from scripts and files are bounded before they are allocated; should memory
            // run out all the same, this run ends with the player's box and the player goes on.
            // Every run goes through here, so the exception never reaches the message loop.
            m_running = false;
            m_host.ShowMessage(kMsgOutOfMemory);
            result = false;
        }
        // The enclosing run's script becomes current again, unless an abort cleared it: then the
        // enclosing script may be gone with its project.
        m_current = AbortedSince(epoch) ? nullptr : enclosing;
    }
    --m_depth;
    // A Break with no loop to take it would end every later run at its first line.
    if (m_depth == 0)
        m_break = false;
    return result;
}

bool CScriptRunner::Run(CScript& script, LineHandles* handles)
{
    CPageManager* pages = m_host.PageManager();
    if (!m_host.WindowExists() || m_abort || !pages || !pages->CurrentPage())
        return false;
    m_current = &script;
    if (script.lines.empty())
        return false;

    m_running = true;
    SRunState state;
    state.slots[0] = true;
    state.abortEpoch = m_abortEpoch;

    // The handles are not resized while the lines run.
    CEvaluator::SHandle* const handleData = handles ? handles->data() : nullptr;
    const size_t handleCount = handles ? handles->size() : 0;
    size_t index = 0;
    while (index < script.lines.size()) {
        // The run began without an abort request, and a request always comes with a new epoch.
        if (AbortedSince(state.abortEpoch)) {
            m_running = false;
            return false;
        }
        // The request stays set and the result is true, so that RunFor can tell a Break from a
        // failure and clear it.
        if (m_break)
            return true;
        // The zero test comes first, so an unbounded budget is never decremented. A budget of 3
        // lets two lines pass and aborts at the third; lines skipped by an If count as well.
        if ((m_lineBudget != 0 && --m_lineBudget == 0) || (m_stop && m_stop->load(std::memory_order_relaxed))) {
            AbortScripts();
            m_running = false;
            return false;
        }
        const CScriptLine* line = script.lines[index].get();
        size_t next = index + 1;
        const int32_t code = line->code;

        CEvaluator::SHandle* const handle = index < handleCount ? handleData + index : nullptr;
        // If, Else and End are still followed in a skipped part, so that nested levels stay
        // matched. A skipped For is not expanded: its body lines are passed over one by one.
        if (!state.execute) {
            if (code == kCodeIf || code == kCodeEnd || code == kCodeElse)
                RunIf(*line, state, handle);
            index = next;
            continue;
        }
        if (m_lineObserver)
            m_lineObserver(script, index, *line);

        switch (code) {
        case kCodeAssignment:
            // Only lines of a For body have a handle, which lets the evaluator reuse its work from
            // pass to pass.
            if (handle)
                m_evaluator.Evaluate(line->secondText, *handle);
            else
                m_evaluator.Evaluate(line->secondText);
            // An evaluation error is shown, but the run goes on with the next line.
            if (m_evaluator.HasError())
                ShowEvaluatorError();
            break;
        case kCodeIf:
        case kCodeEnd:
        case kCodeElse:
            RunIf(*line, state, handle);
            break;
        // RunFor runs the whole loop and moves next past the matching Next line.
        case kCodeFor: {
            const ELoopEnd end = RunFor(script, index, next, state);
            if (end == ELoopEnd::Fail)
                return false;
            if (end == ELoopEnd::LinesRunOut)
                next = script.lines.size();
            break;
        }
        // A completed loop jumps over its own Next, so one that is reached here belongs to no
        // running For, for example after a For with an empty bound.
        case kCodeNext:
            if (!line->secondText.empty())
                m_host.ShowMessage("Script Error: Unused next\nnext " + line->secondText);
            break;
        case kCodeCommentFirst:
        case kCodeCommentInside:
        case kCodeCommentLast:
        case kCodeComment:
            break;
        default:
            if (RunCommand(*line, state) == ECommandResult::EndRun)
                return false;
            break;
        }

        // A command may have replaced the script's lines (a new script given to its object): the
        // run then ends as if the lines had run out.
        if (m_current && (index >= script.lines.size() || script.lines[index].get() != line))
            break;
        index = next;
    }

    if (!state.dirty.IsEmpty())
        m_host.Invalidate(state.dirty.Inflated(1, 1), true);
    m_running = false;
    return true;
}

void CScriptRunner::RunIf(const CScriptLine& line, SRunState& state, CEvaluator::SHandle* handle)
{
    switch (line.code) {
    case kCodeIf: {
        bool value = false;
        // In a skipped part the condition is not evaluated, so it has no side effects and shows no
        // errors, yet the level is still entered for its End.
        if (state.execute) {
            if (line.secondText.empty())
                return;
            const double condition = handle ? m_evaluator.EvaluateCondition(line.secondText, *handle)
                                            : m_evaluator.EvaluateCondition(line.secondText);
            if (m_evaluator.HasError())
                ShowEvaluatorError();
            value = condition != 0.0;
        }
        // Level 50 is the last index of slots; one more level would write past the array.
        if (state.level >= kMaxIfLevel) {
            char message[64];
            std::snprintf(message, sizeof message, "If .. Then reached %d levels.", kMaxIfLevel);
            m_host.ShowMessage(message);
            return;
        }
        ++state.level;
        state.slots[size_t(state.level)] = value;
        state.execute = value;
        return;
    }
    case kCodeEnd:
        if (state.level > 0) {
            --state.level;
            // The enclosing level's slot decides, so an If nested in a skipped part leaves that
            // part skipped.
            state.execute = state.slots[size_t(state.level)];
        }
        return;
    // After a false If at level 1, slot 1 is false and slot 0 true, so Else starts executing.
    // Inside a skipped If the slot below is false and the Else part stays skipped. The slot is
    // updated along with execute because a nested End reads it back.
    case kCodeElse:
        if (state.execute) {
            state.slots[size_t(state.level)] = false;
            state.execute = false;
        } else if (state.level == 0 || state.slots[size_t(state.level - 1)]) {
            // At the top level there is no enclosing If: it always executes.
            state.slots[size_t(state.level)] = true;
            state.execute = true;
        }
        return;
    default:
        return;
    }
}

CScriptRunner::ELoopEnd CScriptRunner::RunFor(CScript& script, size_t forIndex, size_t& nextIndex,
                                              SRunState& state)
{
    const CScriptLine& forLine = *script.lines[forIndex];
    // Copies, because a command in the body may replace the script's lines while the end text is
    // still evaluated after each pass.
    const std::string startText = forLine.secondText;
    const std::string endText = forLine.thirdText;
    if (startText.empty() || endText.empty())
        return ELoopEnd::Continue;

    // Evaluating the start text, such as "i=1", yields the first counter value; the name before
    // the equals sign, here "i", is what the Next line must carry.
    int counter = TruncateSaturating(m_evaluator.Evaluate(startText));
    const size_t equals = startText.find('=');
    const std::string variable(CScriptParser::Trim(std::string_view(startText).substr(0, equals)));
    const bool endless = IsEndlessBound(endText);
    int end = endless ? 0 : TruncateSaturating(m_evaluator.Evaluate(endText));

    // The body is a script of its own: copies of the lines up to the Next of this variable.
    CScript body;
    size_t index = forIndex + 1;
    bool foundNext = false;
    for (; index < script.lines.size(); ++index) {
        const CScriptLine& line = *script.lines[index];
        // The Next of an inner loop with another variable is copied into the body and handled by
        // the nested run. The first Next with this name ends the body.
        if (line.code == kCodeNext && CScriptParser::Trim(line.secondText) == variable) {
            foundNext = true;
            break;
        }
        body.lines.push_back(std::make_unique<CScriptLine>(line));
    }
    if (!foundNext) {
        // The answer only decides whether the player closes; in both cases the rest of this script
        // is not run.
        const int answer = m_host.ShowMessage("Script Error: Cannot find 'next' for identifier '" + variable +
                                                  "'\nDo you want to continue?",
                                              EMessageBoxButtons::YesNo);
        if (answer == kIdNo)
            m_host.Close();
        return ELoopEnd::LinesRunOut;
    }
    nextIndex = index + 1;
    // The body's lines are this loop's own and never change: their evaluations are found once.
    LineHandles handles(body.lines.size());

    if (endless) {
        for (;;) {
            // The body becomes the current script during a pass, so CurrentObjectName gives an
            // empty name there.
            body.ownerName.clear();
            // A false result, such as a command's EndRun, is passed up and ends the enclosing run
            // as well.
            if (!RunNested(body, &handles))
                return ELoopEnd::Fail;
            // Cleared here, so that a Break leaves just the innermost loop.
            if (m_break) {
                m_break = false;
                return ELoopEnd::Continue;
            }
            // Painting and pumping messages after each pass keeps the window responding; closing
            // the player or changing the page also ends the loop here.
            m_host.InvalidateAll();
            if (!PumpMessages() || m_abort || AbortedSince(state.abortEpoch))
                return ELoopEnd::Fail;
        }
    }

    // The direction is fixed by the first end value, although the end is evaluated again after
    // each pass. From 1 to 3 the passes are 1, 2, 3; from 5 to 2 they are 5, 4, 3, 2; equal bounds
    // give one pass.
    const bool upward = end >= counter;
    // Variables are never removed, so the counter's record, once it exists, is written directly.
    CVariable* counterVariable = nullptr;
    CEvaluator::SHandle endHandle;
    for (;;) {
        if (m_abort || AbortedSince(state.abortEpoch))
            return ELoopEnd::Fail;
        // The local counter rules the loop: a value the body assigns to the variable is
        // overwritten at the next pass.
        if (counterVariable) {
            counterVariable->number = counter;
        } else {
            m_evaluator.SetNumber(variable, counter);
            counterVariable = m_evaluator.FindExact(variable);
        }
        body.ownerName.clear();
        if (!RunNested(body, &handles) || m_abort || AbortedSince(state.abortEpoch))
            return ELoopEnd::Fail;
        if (m_break) {
            m_break = false;
            counter = end;
        }
        end = TruncateSaturating(m_evaluator.Evaluate(endText, endHandle));
        if (upward) {
            // The test comes before the step, so the counter cannot overflow at the largest int
            // and the variable is not moved past the end.
            if (counter >= end)
                break;
            ++counter;
        } else {
            if (counter <= end)
                break;
            --counter;
        }
    }
    return ELoopEnd::Continue;
}

ECommandResult CScriptRunner::RunCommand(const CScriptLine& line, SRunState& state)
{
    const int32_t code = line.code;
    if (code < 0 || code > kMaxCommandCode)
        return ECommandResult::Continue;
    const CommandHandler& handler = m_handlers[size_t(code)];
    if (!handler)
        return ECommandResult::Continue;

    const std::string first = SubstituteArgument(line.firstText);
    CPageManager* pages = m_host.PageManager();
    CPage* page = pages ? pages->CurrentPage() : nullptr;
    const size_t separator = first.find("::");
    // An unknown page name leaves the current page in place, so a handler may get a page together
    // with a null object.
    if (pages && separator != std::string::npos && separator > 0) {
        if (CPage* named = pages->FindPageForReference(std::string_view(first).substr(0, separator)))
            page = named;
    }
    // For the two matrix commands the last bracket names a cell and must not become part of the
    // object name.
    const bool expand = code != kCmdMatrixSet && code != kCmdMatrixGet;
    CPageObject* object = first.empty() ? nullptr : FindObject(first, expand);
    // The context refers to locals of this call and of the run, so a handler must not keep it
    // after returning.
    SCommandContext context{*this, line, first, object, page, state.dirty, state.abortEpoch};
    return handler(context);
}

} // namespace qlx
