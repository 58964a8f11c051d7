#pragma once
// A window stand-in for the evaluator's functions: answers from fixed tables and records what
// it was asked.

#include "script/Evaluator.h"

#include <map>
#include <string>
#include <vector>

namespace qlx::test {

class CTestHost : public IEvaluatorHost {
public:
    std::map<std::string, double, std::less<>> numbers;   // QueryNumber answers by function name
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<std::string> songs;
    std::string currentObject;
    const CHostFileSystem* files = nullptr;

    std::vector<std::string> queries;   // "name|object|parameter" of every object query
    std::vector<std::string> messages;

    double QueryNumber(std::string_view name) override
    {
        auto it = numbers.find(name);
        return it == numbers.end() ? -99.0 : it->second;
    }
    double QueryObject(std::string_view name, std::string_view object, std::string_view parameter) override
    {
        queries.push_back(std::string(name) + "|" + std::string(object) + "|" + std::string(parameter));
        return 7.0;
    }
    std::string QueryText(std::string_view name) override
    {
        auto it = texts.find(name);
        return it == texts.end() ? "?" : it->second;
    }
    std::string SongListItem(int n) override
    {
        return n >= 1 && size_t(n) <= songs.size() ? songs[size_t(n - 1)] : std::string();
    }
    std::string CurrentObject() override { return currentObject; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    const CHostFileSystem* FileSystem() override { return files; }
};

} // namespace qlx::test
