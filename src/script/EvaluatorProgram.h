#pragma once
// A recorded evaluation. While the evaluator reads an expression for the first time it notes
// each operation it performs, in order; when the text comes again the operations are replayed
// without reading the characters. The grammar never takes a branch on a value, so the same text
// always performs the same operations, and replaying gives the same values, variables and errors.
// Texts whose evaluation depends on more than the variables (path macros, the window, files) or
// that reported an error are not replayed.

#include "script/Evaluator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qlx {

struct SProgram {
    enum EOp : uint8_t {
        // numbers
        kPush,         // number
        kLoad,         // slot: numeric variable (0 when missing)
        kLoadChecked,  // kLoad and kLimit in one: slot, arg2 the cursor position
        kLoadAt,       // slot: array prefix; pops the index
        kStore,        // slot: assigns the top value
        kStoreChecked, // kStore and kLimit in one: slot, arg2 the cursor position
        kStoreAt,      // slot: array prefix; pops the value and the index, pushes the value
        kAdd, kSub, kMul, kDiv, kOr, kAnd, kPow,
        kCompare,      // kind: ECompare
        kLimit,        // arg: cursor position for the overflow error
        kTrunc, kAbs, kRandom,
        // texts: kTextBegin opens a text the following terms append to; the consumers pop it
        kTextBegin,
        kTextLiteral,  // arg: literal index
        kTextVar,      // slot: string variable name
        kTextVarAt,    // slot: array prefix; pops the index
        kTextSystem,   // slot: system variable name, found ignoring case
        kTextAssign,   // slot; pushes 1
        kTextAssignAt, // slot: array prefix; pops the text and the index; pushes 1
        kTextCompare,  // slot, kind: ETextCompare; pushes 1 or 0
        kTextCompareAt,
        kVal,          // pops the text, pushes its number
        // kLoadChecked joined with what follows it most often
        kLoadPushAdd,     // kLoadChecked, kPush number, kAdd
        kLoadPushSub,     // kLoadChecked, kPush number, kSub
        kLoadPushCompare, // kLoadChecked, kPush number, kCompare kind
        kLoadLoadAdd,     // kLoadChecked (arg, arg2), kLoadChecked (arg3, arg4), kAdd
    };
    enum ECompare : uint8_t { kEqual, kLess, kGreater, kLessEqual, kGreaterEqual, kDifferent, kKeepLeft };
    enum ETextCompare : uint8_t { kTextEqual, kTextBefore, kTextAfter, kTextDifferent };

    struct SOp {
        EOp op;
        uint8_t kind = 0;
        int32_t arg = 0;
        int32_t arg2 = 0;
        double number = 0.0;
        int32_t arg3 = 0;
        int32_t arg4 = 0;
    };
    struct SSlot {
        std::string name;
        CVariable* variable = nullptr;   // found once; variables are never deleted
        std::vector<CVariable*> elements;   // array elements found, by small index
    };

    std::string key;    // the expression as given to the evaluator
    std::string text;   // the trimmed expression, for the detail of an overflow error
    std::vector<SOp> ops;
    std::vector<SSlot> slots;
    std::vector<std::string> literals;
    size_t numberDepth = 0;   // the most values and texts the operations hold at once
    size_t textDepth = 0;
    bool replayable = true;

    // Joins frequent pairs of operations and works out the stack depths once the operations are
    // complete; false when they do not balance, which makes the program not replayable.
    bool Seal();
};

} // namespace qlx
