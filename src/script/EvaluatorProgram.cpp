// Replays a recorded evaluation: the operations the grammar performed, against the variables as
// they are now.

#include "script/EvaluatorImpl.h"
#include "script/EvaluatorText.h"

#include <algorithm>

namespace qlx {

namespace {

constexpr double kLimit = 1e301;

inline CVariable* Resolve(SProgram::SSlot& slot, const CVariableStore& vars)
{
    if (!slot.variable)
        slot.variable = vars.Find(slot.name);
    return slot.variable;
}

} // namespace

bool SProgram::Seal()
{
    std::vector<SOp> joined;
    joined.reserve(ops.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].op == kLoad && i + 1 < ops.size() && ops[i + 1].op == kLimit) {
            joined.push_back({kLoadChecked, 0, ops[i].arg, ops[i + 1].arg, 0.0});
            ++i;
        } else {
            joined.push_back(ops[i]);
        }
    }
    ops.swap(joined);

    long numbers = 0;
    long texts = 0;
    long mostNumbers = 0;
    long mostTexts = 0;
    for (const SOp& op : ops) {
        switch (op.op) {
        case kPush: case kLoad: case kLoadChecked: ++numbers; break;
        case kStoreAt: case kAdd: case kSub: case kMul: case kDiv: case kOr: case kAnd: case kPow:
        case kCompare: case kTextVarAt: --numbers; break;
        case kTextBegin: ++texts; break;
        case kTextAssign: case kTextCompare: case kVal: --texts; ++numbers; break;
        case kTextAssignAt: case kTextCompareAt: --texts; break;
        default: break;   // kLoadAt, kStore, kLimit, kTrunc, kAbs, kRandom and the text terms
        }
        if (numbers < 0 || texts < 0)
            return false;
        mostNumbers = std::max(mostNumbers, numbers);
        mostTexts = std::max(mostTexts, texts);
    }
    numberDepth = size_t(mostNumbers);
    textDepth = size_t(mostTexts);
    return numbers == 1 && texts == 0;
}

double CEvaluator::Impl::Replay(SProgram& program)
{
    st.lastText.clear();
    st.error = false;
    st.message.clear();
    st.detail.clear();
    if (numbers.size() < program.numberDepth)
        numbers.resize(program.numberDepth);
    if (texts.size() < program.textDepth)
        texts.resize(program.textDepth);
    double* const stack = numbers.data();
    size_t top = 0;   // values on the stack
    size_t textTop = 0;
    std::vector<SProgram::SSlot>& slots = program.slots;

    // An array element by the grammar's name for it (prefix, index truncated toward zero), found
    // through the slot's own table for small indexes. Missing elements are created when asked.
    constexpr int32_t kCachedIndexes = 1024;
    auto element = [&](SProgram::SSlot& slot, double index, bool text, bool create) -> CVariable* {
        const int32_t i = TruncToInt(index);
        const bool cached = i >= 0 && i < kCachedIndexes;
        if (cached && size_t(i) < slot.elements.size() && slot.elements[size_t(i)])
            return slot.elements[size_t(i)];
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
            if (slot.elements.size() <= size_t(i))
                slot.elements.resize(size_t(i) + 1, nullptr);
            slot.elements[size_t(i)] = variable;
        }
        return variable;
    };
    auto textOf = [](const CVariable* variable) {
        return variable ? std::string_view(variable->text) : std::string_view();
    };

    for (const SProgram::SOp& op : program.ops) {
        switch (op.op) {
        case SProgram::kPush:
            stack[top++] = op.number;
            break;
        case SProgram::kLoad: {
            const CVariable* variable = Resolve(slots[size_t(op.arg)], vars);
            stack[top++] = variable ? variable->number : 0.0;
            break;
        }
        case SProgram::kLoadChecked: {
            const CVariable* variable = Resolve(slots[size_t(op.arg)], vars);
            double value = variable ? variable->number : 0.0;
            if (value > kLimit) {
                value = kLimit;
                st.text.assign(program.text);
                st.pos = size_t(op.arg2);
                Fail(23, "");
            }
            stack[top++] = value;
            break;
        }
        case SProgram::kLoadAt: {
            const CVariable* variable = element(slots[size_t(op.arg)], stack[top - 1], false, false);
            stack[top - 1] = variable ? variable->number : 0.0;
            break;
        }
        case SProgram::kStore: {
            SProgram::SSlot& slot = slots[size_t(op.arg)];
            if (CVariable* variable = Resolve(slot, vars)) {
                variable->number = stack[top - 1];
            } else {
                vars.SetNumber(slot.name, stack[top - 1]);
                slot.variable = vars.Find(slot.name);
            }
            break;
        }
        case SProgram::kStoreAt: {
            const double value = stack[--top];
            element(slots[size_t(op.arg)], stack[top - 1], false, true)->number = value;
            stack[top - 1] = value;
            break;
        }
        case SProgram::kAdd: --top; stack[top - 1] += stack[top]; break;
        case SProgram::kSub: --top; stack[top - 1] -= stack[top]; break;
        case SProgram::kMul: --top; stack[top - 1] *= stack[top]; break;
        case SProgram::kDiv:
            --top;
            stack[top - 1] = stack[top] == 0.0 ? 0.0 : stack[top - 1] / stack[top];
            break;
        case SProgram::kOr:
            --top;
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
            if (stack[top - 1] > kLimit) {
                stack[top - 1] = kLimit;
                st.text.assign(program.text);
                st.pos = size_t(op.arg);
                Fail(23, "");
            }
            break;
        case SProgram::kTrunc: stack[top - 1] = std::trunc(stack[top - 1]); break;
        case SProgram::kAbs: stack[top - 1] = std::trunc(std::fabs(stack[top - 1])); break;
        case SProgram::kRandom: stack[top - 1] = RandomUpTo(stack[top - 1]); break;
        case SProgram::kTextBegin:
            texts[textTop++].clear();
            break;
        case SProgram::kTextLiteral:
            texts[textTop - 1] += program.literals[size_t(op.arg)];
            break;
        case SProgram::kTextVar:
            if (const CVariable* variable = Resolve(slots[size_t(op.arg)], vars))
                texts[textTop - 1] += variable->text;
            break;
        case SProgram::kTextVarAt:
            if (const CVariable* variable = element(slots[size_t(op.arg)], stack[--top], true, false))
                texts[textTop - 1] += variable->text;
            break;
        case SProgram::kTextSystem: {
            SProgram::SSlot& slot = slots[size_t(op.arg)];
            if (!slot.variable)
                slot.variable = vars.FindIgnoringCase(slot.name);   // the first created stays first
            if (slot.variable)
                AppendSystemValue(*slot.variable, texts[textTop - 1]);
            break;
        }
        case SProgram::kTextAssign: {
            const std::string& text = texts[--textTop];
            SProgram::SSlot& slot = slots[size_t(op.arg)];
            if (CVariable* variable = Resolve(slot, vars)) {
                variable->text = text;
            } else {
                vars.SetText(slot.name, text);
                slot.variable = vars.Find(slot.name);
            }
            st.lastText = text;
            stack[top++] = 1.0;
            break;
        }
        case SProgram::kTextAssignAt: {
            const std::string& text = texts[--textTop];
            element(slots[size_t(op.arg)], stack[top - 1], true, true)->text = text;
            st.lastText = text;
            stack[top - 1] = 1.0;
            break;
        }
        case SProgram::kTextCompare: {
            const std::string& text = texts[--textTop];
            const CVariable* variable = Resolve(slots[size_t(op.arg)], vars);
            stack[top++] = CompareText(op.kind, textOf(variable), text);
            break;
        }
        case SProgram::kTextCompareAt: {
            const std::string& text = texts[--textTop];
            const CVariable* variable = element(slots[size_t(op.arg)], stack[top - 1], true, false);
            stack[top - 1] = CompareText(op.kind, textOf(variable), text);
            break;
        }
        case SProgram::kVal:
            stack[top++] = ParseLeadingDouble(texts[--textTop]);
            break;
        }
    }
    return stack[0];
}

} // namespace qlx
