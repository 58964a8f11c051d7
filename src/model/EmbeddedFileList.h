#pragma once
// The files a project carries inside itself. Items of kind 10 and above are written out into the
// embedded files folder when the project is read and deleted again when the list is destroyed;
// the others (sounds and music of kinds 1 to 7) stay in memory.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CArchiveReader;

class CEmbeddedFile {
public:
    int32_t kind = 0;
    std::string name;
    std::vector<uint8_t> data;   // empty when the bytes are not held in memory
    int32_t size = 0;            // number of bytes in data
};

class CEmbeddedFileList {
public:
    std::vector<std::unique_ptr<CEmbeddedFile>> items;

    CEmbeddedFileList() = default;
    ~CEmbeddedFileList();
    CEmbeddedFileList(const CEmbeddedFileList&) = delete;
    CEmbeddedFileList& operator=(const CEmbeddedFileList&) = delete;
    CEmbeddedFileList(CEmbeddedFileList&& other) noexcept;
    CEmbeddedFileList& operator=(CEmbeddedFileList&& other) noexcept;

    // Host folder the items of kind 10 and above are written to, and deleted from on Destroy.
    // Empty: nothing is written or deleted and every item keeps its bytes in memory (the project
    // tool reads projects this way).
    void SetFolder(std::string hostFolder) { m_folder = std::move(hostFolder); }
    const std::string& Folder() const { return m_folder; }

    // Reads the stored list (destroying the items held before) and writes out the items of kind
    // 10 and above into the embedded folder of the load options. Returns false when the load must
    // stop.
    bool Serialize(CArchiveReader& archive);
    // First item whose name equals name ignoring letter case.
    CEmbeddedFile* Find(std::string_view name) const;
    // Deletes each item's file in the folder (ignoring failure) and frees the items.
    void Destroy();

    // The file name that belongs to an item of this kind in the folder; empty for kinds without one.
    static std::string TemporaryFileName(int32_t kind, std::string_view name);
    // Whether a stored name can be used as a file name in the folder: no folder part, no drive
    // colon, not "." or "..".
    static bool IsPlainFileName(std::string_view name);

private:
    std::string m_folder;
};

} // namespace qlx
