/*
 * Reads the embedded items from an archive, moves those of kind 10 and above out to a host folder
 * when one is set, and deletes the files when the list is destroyed. The folder name links the two
 * ends: Serialize takes it from the load options and Destroy deletes from whatever it holds then,
 * so it must not change while items with files are held.
 */
#include "model/EmbeddedFileList.h"

#include "model/ArchiveBlocks.h"
#include "model/ArchiveReader.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"
#include "platform/files/SafeFiles.h"

#include <optional>

namespace qlx {

namespace {

// Kind, the smallest data (a size of 0) and an empty name.
constexpr size_t kMinItemRecord = 4 + 4 + 1;

} // namespace

CEmbeddedFileList::~CEmbeddedFileList()
{
    Destroy();
}

CEmbeddedFileList::CEmbeddedFileList(CEmbeddedFileList&& other) noexcept
    : items(std::move(other.items)), m_folder(std::move(other.m_folder))
{
    // Clearing the source leaves its destructor nothing to delete; the files now belong to this
    // list alone.
    other.items.clear();
    other.m_folder.clear();
}

CEmbeddedFileList& CEmbeddedFileList::operator=(CEmbeddedFileList&& other) noexcept
{
    if (this != &other) {
        // The old files have to go while m_folder still names their folder, so this comes before
        // the moves.
        Destroy();
        items = std::move(other.items);
        m_folder = std::move(other.m_folder);
        other.items.clear();
        other.m_folder.clear();
    }
    return *this;
}

bool CEmbeddedFileList::IsPlainFileName(std::string_view name)
{
    return CSafeFolder::IsPlainName(name);
}

std::string CEmbeddedFileList::TemporaryFileName(int32_t kind, std::string_view name)
{
    static constexpr std::string_view kPrefixes[] = {
        "_mct_wav_", "_mct_mod_", "_mct_mid_", "_mct_s3m_", "_mct_xm_", "_mct_it_", "_mct_rmi_",
    };
    // Kind 3 with the name "a" gives "_mct_mid_a.tmp". Kinds below 1 and kinds 8 and 9 fall
    // through to an empty name, which Destroy skips.
    if (kind >= 1 && kind <= 7)
        return std::string(kPrefixes[kind - 1]) + std::string(name) + ".tmp";
    if (kind >= 10)
        return std::string(name);
    return {};
}

bool CEmbeddedFileList::Serialize(CArchiveReader& archive)
{
    Destroy();
    m_folder = archive.Options().embeddedFolder;
    const int32_t count = archive.ReadInt();
    // At 9 bytes per item, 90 remaining bytes allow at most 10 items. A negative count passes and
    // gives an empty list.
    if (!archive.CheckCount(count, kMinItemRecord))
        return false;
    std::optional<CSafeFolder> folder;
    if (!m_folder.empty())
        folder = CSafeFolder::OpenPrivate(m_folder);
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<CEmbeddedFile>();
        item->kind = archive.ReadInt();
        if (archive.Version() < 11) {
            const int32_t size = archive.ReadInt();
            if (size > 0) {
                std::span<const uint8_t> bytes = archive.Take(uint32_t(size));
                item->data.assign(bytes.begin(), bytes.end());
            }
        } else {
            item->data = ReadCompressedBlock(archive, kMsgEmbeddedSound);
        }
        item->size = int32_t(item->data.size());
        item->name = archive.ReadString();
        // One check covers the reads of the whole item. The unfinished item is dropped, while
        // earlier ones stay in items so that Destroy can still delete their files.
        if (archive.Failed())
            return false;
        if (item->kind >= 10 && !m_folder.empty()) {
            if (!IsPlainFileName(item->name)) {
                archive.Report(std::string(kMsgEmbeddedNameRefused) + item->name);
            } else if (folder && item->size > 0) {
                if (folder->WriteFile(item->name, item->data) == ESafeWrite::WriteFailed)
                    archive.Report(std::string(kMsgTemporarySpaceFull) + m_folder + "/" + item->name);
            }
            // The bytes are dropped whether the file was written, refused or failed; clear alone
            // would keep the capacity allocated.
            item->data.clear();
            item->data.shrink_to_fit();
            item->size = 0;
        }
        items.push_back(std::move(item));
    }
    return true;
}

CEmbeddedFile* CEmbeddedFileList::Find(std::string_view name) const
{
    for (const auto& item : items)
        if (EqualsIgnoringAsciiCase(item->name, name))
            return item.get();
    return nullptr;
}

void CEmbeddedFileList::Destroy()
{
    if (!m_folder.empty() && !items.empty()) {
        if (std::optional<CSafeFolder> folder = CSafeFolder::OpenPrivate(m_folder)) {
            for (const auto& item : items) {
                const std::string file = TemporaryFileName(item->kind, item->name);
                if (!file.empty())
                    folder->RemoveFile(file);
            }
        }
    }
    items.clear();
}

} // namespace qlx
