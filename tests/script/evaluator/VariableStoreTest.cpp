/*
 * Uses the evaluator as a plain store of named variables and checks how names are matched, ordered
 * and normalised. Each test fills an empty store of its own, because several checks rely on a
 * variable's position in Variables(), which follows creation order. Numbers and texts share one
 * list, and an entry can hold both.
 */
#include "script/Evaluator.h"

#include <gtest/gtest.h>

#include <string>

namespace qlx {
namespace {

TEST(VariableStore, NamesAreExactAndCreationOrderIsKept)
{
    CEvaluator store;
    // The setters return whether the variable already existed: false here because the call creates
    // it.
    EXPECT_FALSE(store.SetNumber("Count", 1));
    EXPECT_FALSE(store.SetNumber("count", 2));
    EXPECT_FALSE(store.SetText("COUNT$", "a"));
    EXPECT_FALSE(store.SetText("count$", "b"));
    EXPECT_TRUE(store.SetNumber("Count", 3));   // existing: stays in its place

    const auto& all = store.Variables();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->name, "Count");
    EXPECT_EQ(all[0]->number, 3.0);
    EXPECT_EQ(all[1]->name, "count");
    EXPECT_EQ(all[2]->name, "COUNT$");
    EXPECT_EQ(all[3]->name, "count$");

    double value = 0;
    EXPECT_TRUE(store.GetNumber("count", value));
    EXPECT_EQ(value, 2.0);
    // COUNT$ exists, but the "$" belongs to the name, so COUNT is missing.
    EXPECT_FALSE(store.GetNumber("COUNT", value));
    EXPECT_EQ(value, 2.0);   // untouched when missing
}

TEST(VariableStore, TextAndNumberOfOneNameAreKeptApart)
{
    CEvaluator store;
    store.SetText("a", "hello");
    EXPECT_EQ(store.Variables()[0]->number, 1e-99);   // the string marker
    // Setting a number replaces the marker but leaves the text in place.
    store.SetNumber("a", 5);
    EXPECT_EQ(store.Variables()[0]->text, "hello");
    store.SetNumber("n", 0);
    EXPECT_EQ(store.Variables()[1]->text, "");
    std::string text = "stale";
    EXPECT_TRUE(store.GetText("n", text));
    EXPECT_EQ(text, "");
    text = "stale";
    // Unlike GetNumber, GetText clears its argument when the variable is missing.
    EXPECT_FALSE(store.GetText("missing", text));
    EXPECT_EQ(text, "");
}

TEST(VariableStore, GettersNormaliseArrayNames)
{
    CEvaluator store;
    store.SetNumber("i", 3.7);
    // Tells dropping the fraction from rounding down: -1.9 must give index -1, not -2.
    store.SetNumber("neg", -1.9);
    struct Case {
        const char* given;
        const char* normalised;
    };
    const Case cases[] = {
        {"A[1.9]", "A[1]"},
        {"A[-1.9]", "A[-1]"},
        {"A[i]", "A[3]"},          // the index names a numeric variable
        {"A$[i]", "A$[3]"},
        {"A[i]$", "A$[3]"},        // "$" after the bracket names the same element
        {"A[neg]", "A[-1]"},
        {"A[i+1]", "A[0]"},        // not an expression: no such variable, not a number
        {"A[x]", "A[0]"},
        {"A[2]tail", "A[2]"},      // what follows "]" is dropped
        {"Plain", "Plain"},
        {"Plain$", "Plain$"},
        {"Open[3", "Open[3"},      // no closing bracket: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEvaluator::NormaliseName(c.given, store), c.normalised) << c.given;

    store.SetText("A$[3]", "three");
    std::string text;
    EXPECT_TRUE(store.GetText("A[i]$", text));
    EXPECT_EQ(text, "three");
    store.SetNumber("B[3]", 9);
    double value = 0;
    EXPECT_TRUE(store.GetNumber("B[3.2]", value));
    EXPECT_EQ(value, 9.0);
    EXPECT_FALSE(store.GetNumber("B$[3]", value));   // a different element
}

// Names differing only in case are separate variables, so CBK_TIME matches two of them. The
// earlier one wins, giving 1 and not 2.
TEST(VariableStore, CaseBlindLookupFindsTheFirstCreated)
{
    CEvaluator store;
    store.SetNumber("CBK_Time", 1);
    store.SetNumber("cbk_time", 2);
    store.SetNumber("Other", 3);
    ASSERT_NE(store.FindIgnoringCase("CBK_TIME"), nullptr);
    EXPECT_EQ(store.FindIgnoringCase("CBK_TIME")->number, 1.0);
    ASSERT_NE(store.FindIgnoringCase("other"), nullptr);
    EXPECT_EQ(store.FindIgnoringCase("other")->number, 3.0);
    EXPECT_EQ(store.FindIgnoringCase("CBK_Date"), nullptr);
}

TEST(VariableStore, ManyVariablesStayFoundAndOrdered)
{
    CEvaluator store;
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i)
        store.SetNumber("v" + std::to_string(i), i);
    // Samples 21 names across the whole range. Each must be found by name and still stand at the
    // position where it was created, however far the store has grown since.
    for (int i = 0; i < kCount; i += 997) {
        double value = -1;
        ASSERT_TRUE(store.GetNumber("v" + std::to_string(i), value));
        EXPECT_EQ(value, double(i));
        EXPECT_EQ(store.Variables()[size_t(i)]->name, "v" + std::to_string(i));
    }
}

} // namespace
} // namespace qlx
