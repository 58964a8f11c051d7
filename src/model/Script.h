#pragma once
// Parsed scripts as stored in projects: a script is a list of lines, each holding the line kind
// (a command code or a control code) and the texts the line carries. The parser that makes these
// from script text lives in the script library; this is only the record and its stored form.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qlx {

class CArchiveReader;

// Control codes share the code field with the command codes; no command uses them.
enum EScriptControlCode : int32_t {
    kCodeAssignment = 99,
    kCodeIf = 100,
    kCodeEnd = 101,
    kCodeFor = 102,
    kCodeNext = 103,
    kCodeElse = 104,
    kCodeCommentFirst = 105,
    kCodeCommentInside = 106,
    kCodeCommentLast = 107,
    kCodeComment = 200,
};

// Whether a line code is one of the control codes above rather than a command's.
constexpr bool IsControlCode(int32_t code)
{
    return (code >= kCodeAssignment && code <= kCodeCommentLast) || code == kCodeComment;
}

class CScriptLine {
public:
    int32_t code = kCodeComment;
    uint8_t inComment = 0;     // comment-block state while parsing; not stored
    std::string firstText;     // first quoted argument of a command
    std::string secondText;    // second argument, or the text a control line carries
    std::string thirdText;     // end expression of a For line
    std::string fourthText;    // not set by the parser; stored and copied
    int32_t spareInt = 0;
    int32_t argumentCount = 0;
    double spareReal = 0.0;
    std::string errorText;     // parser message of a rejected line; not stored

    // Reads one line record. Returns false when the data ends early.
    bool Serialize(CArchiveReader& archive);
};

class CScript {
public:
    std::vector<std::unique_ptr<CScriptLine>> lines;
    int32_t ifDepth = 0;
    std::string ownerName;

    CScript() = default;
    CScript(const CScript& other) { CopyFrom(other); }
    CScript& operator=(const CScript& other) { if (this != &other) CopyFrom(other); return *this; }
    CScript(CScript&&) = default;
    CScript& operator=(CScript&&) = default;

    // Reads the stored form; the lines held before are deleted first.
    bool Serialize(CArchiveReader& archive);
    // Replaces this script's lines by copies of the other's lines, every stored field included.
    void CopyFrom(const CScript& other);
    bool Empty() const { return lines.empty(); }
};

} // namespace qlx
