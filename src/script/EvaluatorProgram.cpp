// Replays a recorded evaluation: the operations the grammar performed, against the variables as
// they are now.

#include "script/EvaluatorImpl.h"
#include "script/EvaluatorText.h"

#include <algorithm>

namespace qlx {

namespace {

// Runs a recorded evaluation on two stacks, one of numbers and one of texts, without parsing the
// expression again. Seal comes first: it merges common runs of operations into single ones,
// measures how deep the stacks get and tells whether the recording is balanced. Replay then walks
// the operations, reaching variables through slots that remember the pointer found, and array
// elements through ReplayElement. Replay does no bounds checks, so the stacks must already have
// the depths Seal measured. Errors go through Fail like those of the grammar, after the expression
// text and position have been put back into st.
constexpr double kLimit = 1e301;

// Only a hit is remembered. A missing variable is looked up again at each use, so one created
// later is still found. The pointer stays in the slot from one replay to the next, which requires
// the variable to keep its address for as long as the slot is used.
inline CVariable* Resolve(SProgram::SSlot& slot, const CVariableStore& vars)
{
    if (!slot.variable)
        slot.variable = vars.Find(slot.name);
    return slot.variable;
}

// Assigns a number to the slot's variable, creating it when missing.
inline void StoreNumber(SProgram::SSlot& slot, CVariableStore& vars, double value)
{
    if (CVariable* variable = Resolve(slot, vars)) {
        variable->number = value;
    } else {
        // The store makes the variable under its name; the look-up that follows fetches its
        // address, so later uses of this slot skip the search.
        vars.SetNumber(slot.name, value);
        slot.variable = vars.Find(slot.name);
    }
}

} // namespace

// The order of the three passes matters: the second looks for the checked loads the first one
// makes, and the third measures the operations as they will run. Returns false when the operations
// take more than was put on a stack or do not end with exactly one number; the depths are not set
// when a count drops below zero.
bool SProgram::Seal()
{
    std::vector<SOp> joined;
    joined.reserve(ops.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        // In this function kLimit is the operation of that name, not the constant at the top of
        // the file.
        const bool limitNext = i + 1 < ops.size() && ops[i + 1].op == kLimit;
        if (ops[i].op == kLoad && limitNext) {
            // The merged operation keeps the slot in arg and takes the limit's text position as
            // arg2: a load of slot 3 and a limit at position 7 become one checked load with 3 and
            // 7.
            joined.push_back({kLoadChecked, 0, ops[i].arg, ops[i + 1].arg, 0.0});
            ++i;
        } else if (ops[i].op == kStore && limitNext) {
            joined.push_back({kStoreChecked, 0, ops[i].arg, ops[i + 1].arg, 0.0});
            ++i;
        } else if ((ops[i].op == kTextAssign || ops[i].op == kTextAssignAt) && limitNext) {
            // A text assignment leaves 1, which no limit check can change.
            joined.push_back(ops[i]);
            // Steps over the limit that was just absorbed.
            ++i;
        } else {
            joined.push_back(ops[i]);
        }
    }
    ops.swap(joined);

    joined.clear();
    for (size_t i = 0; i < ops.size(); ++i) {
        const SOp& op = ops[i];
        // A variable plus a constant is recorded as load, limit, push and add. The first pass made
        // that a checked load, push and add, and here it becomes one kLoadPushAdd.
        if (op.op == kLoadChecked && i + 2 < ops.size()) {
            const SOp& second = ops[i + 1];
            const SOp& third = ops[i + 2];
            if (second.op == kPush && (third.op == kAdd || third.op == kSub || third.op == kCompare)) {
                const EOp fused = third.op == kAdd ? kLoadPushAdd : third.op == kSub ? kLoadPushSub : kLoadPushCompare;
                // The kind of the third operation carries the comparison operator, and the pushed
                // constant moves into number.
                joined.push_back({fused, third.kind, op.arg, op.arg2, second.number});
                i += 2;
                continue;
            }
            if (second.op == kLoadChecked && third.op == kAdd) {
                // Both loads keep their own slot and position, so an overflow in either is still
                // reported at its own place. Replay runs the left one first, as the separate
                // operations would.
                joined.push_back({kLoadLoadAdd, 0, op.arg, op.arg2, 0.0, second.arg, second.arg2});
                i += 2;
                continue;
            }
        }
        joined.push_back(op);
    }
    ops.swap(joined);

    // Simulates the stack heights. Since merged operations push one result instead of two
    // operands, the depth for x+1 is 1 and not 2.
    long numbers = 0;
    long texts = 0;
    long mostNumbers = 0;
    long mostTexts = 0;
    for (const SOp& op : ops) {
        // Each case is the net change of an operation and must agree with what Replay does to top
        // and textTop. A new operation without a case counts as leaving both heights alone.
        switch (op.op) {
        case kPush: case kLoad: case kLoadChecked:
        case kLoadPushAdd: case kLoadPushSub: case kLoadPushCompare: case kLoadLoadAdd: ++numbers; break;
        case kStoreAt: case kAdd: case kSub: case kMul: case kDiv: case kOr: case kAnd: case kPow:
        case kCompare: case kTextVarAt: --numbers; break;
        case kTextBegin: ++texts; break;
        case kTextAssign: case kTextCompare: case kVal: --texts; ++numbers; break;
        case kTextAssignAt: case kTextCompareAt: --texts; break;
        default: break;   // kLoadAt, kStore, kStoreChecked, kLimit, kTrunc, kAbs, kRandom and the text terms
        }
        if (numbers < 0 || texts < 0)
            return false;
        mostNumbers = std::max(mostNumbers, numbers);
        mostTexts = std::max(mostTexts, texts);
    }
    numberDepth = size_t(mostNumbers);
    textDepth = size_t(mostTexts);
    // Replay returns the bottom number, so exactly one must remain and no text may still be open.
    return numbers == 1 && texts == 0;
}

// An array element by the grammar's name for it (prefix, index truncated toward zero), found
// through the slot's own table for small indexes. Missing elements are created when asked.
CVariable* CEvaluator::Impl::ReplayElement(SProgram::SSlot& slot, double index, bool text, bool create)
{
    constexpr int32_t kCachedIndexes = 1024;
    const int32_t i = TruncToInt(index);
    // Negative and large indexes are left out of the table, which is indexed directly and grows to
    // the highest index met; they are searched by name each time.
    const bool cached = i >= 0 && i < kCachedIndexes;
    if (cached && size_t(i) < slot.elements.size() && slot.elements[size_t(i)])
        return slot.elements[size_t(i)];
    // Builds the name in a shared buffer: slot a with index 2.9 gives "a[2]", or "a$[2]" for text.
    // The next call overwrites it.
    replayName.assign(slot.name);
    replayName += text ? "$[" : "[";
    AppendInt(replayName, i);
    replayName += ']';
    CVariable* variable = vars.Find(replayName);
    if (!variable && create) {
        if (text)
            vars.SetText(replayName, {});
        else
            vars.SetNumber(replayName, 0.0);
        variable = vars.Find(replayName);
    }
    if (variable && cached) {
        // Growing for index 5 leaves places 0 to 4 null, which the test at the top treats as not
        // yet looked up. A missing element is not entered, so it is found once something creates
        // it.
        if (slot.elements.size() <= size_t(i))
            slot.elements.resize(size_t(i) + 1, nullptr);
        slot.elements[size_t(i)] = variable;
    }
    return variable;
}

// Limits a value like a term of the grammar: beyond the limit it becomes the limit, and the
// overflow error is raised at the term's place.
inline void CEvaluator::Impl::Limit(const SProgram& program, double& value, int32_t position)
{
    // Here kLimit is the constant. Replay does not load the expression into st.text beforehand, so
    // text and position are set only now, when Fail needs them; the usual case costs one
    // comparison.
    if (value > kLimit) {
        value = kLimit;
        st.text.assign(program.text);
        st.pos = size_t(position);
        Fail(kEvalErrorOverflow, "");
    }
}

// A numeric variable's value, limited like a term of the grammar.
inline double CEvaluator::Impl::LoadChecked(const SProgram& program, SProgram::SSlot& slot, int32_t position)
{
    // A missing variable reads as 0 and is not created. The limit changes the copy, not the
    // variable.
    const CVariable* variable = Resolve(slot, vars);
    double value = variable ? variable->number : 0.0;
    Limit(program, value, position);
    return value;
}

// Requires a program for which Seal returned true, and room in numbers and texts for the depths it
// measured. Slots are updated on the way, so the program is not constant.
double CEvaluator::Impl::Replay(SProgram& program)
{
    // Clears what the previous evaluation left, since the error flags would otherwise carry over
    // into this one.
    st.lastText.clear();
    st.error = false;
    st.textTooLong = false;
    st.message.clear();
    st.detail.clear();
    // The stacks were made deep enough when the program was recorded.
    // Plain pointers: the compiler cannot tell that the stores below leave the vectors alone.
    double* const stack = numbers.data();
    std::string* const textStack = texts.data();
    SProgram::SSlot* const slots = program.slots.data();
    size_t top = 0;   // values on the stack
    size_t textTop = 0;

    auto appendText = [this, &program](std::string& out, std::string_view more) {
        // The inner min keeps the subtraction from wrapping when the text is already at the bound.
        // With 10 bytes of room left and 20 to add, the expression is loaded for the error;
        // AppendBounded then refuses the text. Once textTooLong is set, the expression is not
        // copied again.
        if (more.size() > kMaxTextLength - std::min(out.size(), kMaxTextLength) && !st.textTooLong) {
            st.text.assign(program.text);   // the error names the whole expression
            st.pos = st.text.size();
        }
        AppendBounded(out, more);
    };
    // A text that ran past the bound is assigned as empty text, as an interpreted one is.
    auto endText = [this](std::string& text) -> const std::string& {
        if (st.textTooLong) {
            // The strings of the stack are kept between replays for their capacity, so an overlong
            // one is asked to give its memory back.
            text.clear();
            text.shrink_to_fit();
        }
        return text;
    };
    // A missing variable compares as empty text.
    auto textOf = [](const CVariable* variable) {
        return variable ? std::string_view(variable->text) : std::string_view();
    };

    const SProgram::SOp* const end = program.ops.data() + program.ops.size();
    for (const SProgram::SOp* next = program.ops.data(); next != end; ++next) {
        const SProgram::SOp& op = *next;
        switch (op.op) {
        case SProgram::kPush:
            stack[top++] = op.number;
            break;
        case SProgram::kLoad: {
            const CVariable* variable = Resolve(slots[size_t(op.arg)], vars);
            stack[top++] = variable ? variable->number : 0.0;
            break;
        }
        case SProgram::kLoadChecked:
            stack[top++] = LoadChecked(program, slots[size_t(op.arg)], op.arg2);
            break;
        case SProgram::kLoadPushAdd:
            stack[top++] = LoadChecked(program, slots[size_t(op.arg)], op.arg2) + op.number;
            break;
        case SProgram::kLoadPushSub:
            stack[top++] = LoadChecked(program, slots[size_t(op.arg)], op.arg2) - op.number;
            break;
        case SProgram::kLoadPushCompare:
            stack[top++] = Compare(op.kind, LoadChecked(program, slots[size_t(op.arg)], op.arg2), op.number);
            break;
        case SProgram::kLoadLoadAdd: {
            const double left = LoadChecked(program, slots[size_t(op.arg)], op.arg2);
            stack[top++] = left + LoadChecked(program, slots[size_t(op.arg3)], op.arg4);
            break;
        }
        case SProgram::kLoadAt: {
            // The index on top is replaced by the element's value; a missing element gives 0 and
            // is not created.
            const CVariable* variable = ReplayElement(slots[size_t(op.arg)], stack[top - 1], false, false);
            stack[top - 1] = variable ? variable->number : 0.0;
            break;
        }
        case SProgram::kStore:
            // The value stays on the stack, as an assignment is itself a term with that value.
            StoreNumber(slots[size_t(op.arg)], vars, stack[top - 1]);
            break;
        case SProgram::kStoreChecked:
            // The variable takes the value as it is; the limit applies to what the term leaves.
            StoreNumber(slots[size_t(op.arg)], vars, stack[top - 1]);
            // Storing 1e302 leaves 1e302 in the variable but 1e301 on the stack, with the overflow
            // error raised.
            Limit(program, stack[top - 1], op.arg2);
            break;
        case SProgram::kStoreAt: {
            // The value lies above the index. It is popped first, and then takes the place of the
            // index as the result. Creation is asked for because the pointer is used without a
            // test.
            const double value = stack[--top];
            ReplayElement(slots[size_t(op.arg)], stack[top - 1], false, true)->number = value;
            stack[top - 1] = value;
            break;
        }
        case SProgram::kAdd: --top; stack[top - 1] += stack[top]; break;
        // After the decrement, stack[top] is the right operand and stack[top - 1] the left, which
        // matters here and for division, power and comparison.
        case SProgram::kSub: --top; stack[top - 1] -= stack[top]; break;
        case SProgram::kMul: --top; stack[top - 1] *= stack[top]; break;
        case SProgram::kDiv:
            --top;
            // Division by zero gives 0 and raises no error.
            stack[top - 1] = stack[top] == 0.0 ? 0.0 : stack[top - 1] / stack[top];
            break;
        case SProgram::kOr:
            --top;
            // Works on whole numbers: fractions are dropped and the low 32 bits combined, so 6 and
            // 3 give 7 here and 2 for kAnd.
            stack[top - 1] = double(TruncToLow32(stack[top - 1]) | TruncToLow32(stack[top]));
            break;
        case SProgram::kAnd:
            --top;
            stack[top - 1] = double(TruncToLow32(stack[top - 1]) & TruncToLow32(stack[top]));
            break;
        case SProgram::kPow:
            --top;
            stack[top - 1] = PowerOf(stack[top - 1], stack[top]);
            break;
        case SProgram::kCompare:
            --top;
            stack[top - 1] = Compare(op.kind, stack[top - 1], stack[top]);
            break;
        case SProgram::kLimit:
            Limit(program, stack[top - 1], op.arg);
            break;
        case SProgram::kTrunc: stack[top - 1] = std::trunc(stack[top - 1]); break;
        case SProgram::kAbs: stack[top - 1] = std::trunc(std::fabs(stack[top - 1])); break;
        // Draws a new number at each replay; the recording holds the operation, not its outcome.
        case SProgram::kRandom: stack[top - 1] = RandomUpTo(stack[top - 1]); break;
        case SProgram::kTextBegin:
            // Clearing keeps the capacity of the string from earlier use.
            textStack[textTop++].clear();
            break;
        case SProgram::kTextLiteral:
            appendText(textStack[textTop - 1], program.literals[size_t(op.arg)]);
            break;
        case SProgram::kTextVar:
            if (const CVariable* variable = Resolve(slots[size_t(op.arg)], vars))
                appendText(textStack[textTop - 1], variable->text);
            break;
        case SProgram::kTextVarAt:
            // The index is popped for good, unlike in kLoadAt, because the result goes to the text
            // stack. A missing element adds nothing.
            if (const CVariable* variable = ReplayElement(slots[size_t(op.arg)], stack[--top], true, false))
                appendText(textStack[textTop - 1], variable->text);
            break;
        case SProgram::kTextSystem: {
            SProgram::SSlot& slot = slots[size_t(op.arg)];
            if (!slot.variable)
                slot.variable = vars.FindIgnoringCase(slot.name);   // the first created stays first
            if (slot.variable)
                AppendSystemValue(*slot.variable, textStack[textTop - 1]);
            break;
        }
        case SProgram::kTextAssign: {
            // Lowering textTop does not destroy the string, so the reference stays usable until
            // the next kTextBegin takes that place.
            const std::string& text = endText(textStack[--textTop]);
            SProgram::SSlot& slot = slots[size_t(op.arg)];
            if (CVariable* variable = Resolve(slot, vars)) {
                variable->text = text;
            } else {
                vars.SetText(slot.name, text);
                slot.variable = vars.Find(slot.name);
            }
            st.lastText = text;
            // A text assignment counts as 1 in the numeric result; the text itself is kept in
            // lastText.
            stack[top++] = 1.0;
            break;
        }
        case SProgram::kTextAssignAt: {
            const std::string& text = endText(textStack[--textTop]);
            // The index stays on top until the element has been found, and is then overwritten
            // with the 1 of the assignment.
            ReplayElement(slots[size_t(op.arg)], stack[top - 1], true, true)->text = text;
            st.lastText = text;
            stack[top - 1] = 1.0;
            break;
        }
        case SProgram::kTextCompare: {
            const std::string& text = textStack[--textTop];
            const CVariable* variable = Resolve(slots[size_t(op.arg)], vars);
            // The variable is the left side and the built text the right, so swapping them would
            // turn less into greater.
            stack[top++] = CompareText(op.kind, textOf(variable), text);
            break;
        }
        case SProgram::kTextCompareAt: {
            const std::string& text = textStack[--textTop];
            const CVariable* variable = ReplayElement(slots[size_t(op.arg)], stack[top - 1], true, false);
            stack[top - 1] = CompareText(op.kind, textOf(variable), text);
            break;
        }
        case SProgram::kVal:
            stack[top++] = ParseLeadingDouble(textStack[--textTop]);
            break;
        }
    }
    // The one number that Seal made sure is left at the end.
    return stack[0];
}

} // namespace qlx
