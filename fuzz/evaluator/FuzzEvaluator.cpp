// Expressions, one a line, evaluated on two evaluators: one sees every text twice (the second
// time replayed from its recording), the other reads every text afresh. Besides crashes and
// hangs, any difference between the two is a fault.

#include "script/Evaluator.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace qlx;

class CFuzzHost final : public IEvaluatorHost {
public:
    double QueryNumber(std::string_view name) override { return double(name.size()); }
    double QueryObject(std::string_view, std::string_view object, std::string_view) override
    {
        return double(object.size());
    }
    std::string QueryText(std::string_view name) override { return std::string(name); }
    std::string SongListItem(int n) override { return n == 1 ? "one" : std::string(); }
    std::string CurrentObject() override { return "Fuzz"; }
    void ShowMessage(std::string_view) override {}
};

bool Same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    CFuzzHost host;
    CEvaluator replayed(&host);
    CEvaluator read(&host);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string fresh;
    size_t serial = 0;
    size_t from = 0;
    while (from <= input.size()) {
        size_t end = input.find('\n', from);
        if (end == std::string_view::npos)
            end = input.size();
        std::string_view line = input.substr(from, end - from);
        from = end + 1;
        const bool condition = !line.empty() && line[0] == '?';
        if (condition)
            line.remove_prefix(1);
        for (int pass = 0; pass < 2; ++pass) {
            // Trailing blanks of a new count make a text the cache has not seen.
            fresh.assign(line);
            fresh.append(++serial % 64 + 1, ' ');
            const double a = condition ? replayed.EvaluateCondition(line) : replayed.Evaluate(line);
            const double b = condition ? read.EvaluateCondition(fresh) : read.Evaluate(fresh);
            Check(Same(a, b));
            Check(replayed.HasError() == read.HasError());
            Check(replayed.ErrorMessage() == read.ErrorMessage());
            Check(replayed.ErrorDetail() == read.ErrorDetail());
            Check(replayed.LastTextAssigned() == read.LastTextAssigned());
            const auto& left = replayed.Variables();
            const auto& right = read.Variables();
            Check(left.size() == right.size());
            for (size_t i = 0; i < left.size(); ++i)
                Check(left[i]->name == right[i]->name && Same(left[i]->number, right[i]->number) &&
                      left[i]->text == right[i]->text);
        }
    }
    return 0;
}
