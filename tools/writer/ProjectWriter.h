#pragma once
// Writes the in-memory model back as project bytes of any version from 1 to 30, with or without the
// packed outer layer. Each picture is written in the form its CPicture::storage names (plain, raw,
// zlib or JPEG; a JPEG picture uses its storedJpeg bytes when it has them and is encoded otherwise).
// Fields an older version does not have are left out; fields the player reads and drops are
// written as zeros and empty strings.
//
//     qlx::CWriteOptions options;             // version 30, not packed
//     options.version = 13;
//     options.packed = true;
//     qlx::CWriteResult written = qlx::WriteProject(settings, pageManager, options);
//     if (!written.ok) ... written.error ...
//     qlx::CProjectLoadResult loaded = qlx::LoadProject(written.bytes);
//
// For test fixtures see ProjectBuilder.h, which makes a minimal project in a few lines.

#include "model/PageManager.h"
#include "model/ProjectSettings.h"
#include "writer/ArchiveWriter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qlx {

struct CWriteOptions {
    int32_t version = 30;
    bool packed = false;          // the packed outer layer; needs version 13 or later
    int jpegQuality = 90;         // for JPEG pictures without stored bytes
    int zlibLevel = 9;            // pictures, compressed blocks and the outer layer
    bool packBlocks = true;       // embedded files and dissolve patterns zlib-packed (else stored)
};

struct CWriteResult {
    bool ok = false;
    std::string error;
    std::vector<uint8_t> bytes;
};

CWriteResult WriteProject(const CProjectSettings& settings, const CPageManager& pages, const CWriteOptions& options = {});

// Record writers, for tests that need single records or blocks. Each appends to the archive and
// returns false (with error set) when the model cannot be written as asked.
class CRecordWriter {
public:
    CRecordWriter(CArchiveWriter& archive, const CWriteOptions& options) : m_archive(archive), m_options(options) {}

    bool Settings(const CProjectSettings& settings, const CPageManager& pages);
    bool PageManager(const CPageManager& pages);
    bool Page(const CPage& page);
    bool Object(const CPageObject& object);
    void Script(const CScript& script);
    bool EmbeddedFiles(const CEmbeddedFileList& list);
    bool PagePicture(const CPicture& picture);
    bool ObjectImage(const CPicture& picture);
    bool ImageBody(const CPicture& picture);
    void CompressedBlock(std::span<const uint8_t> data);

    const std::string& Error() const { return m_error; }

private:
    bool Fail(std::string message);
    bool Prefix(const std::string& context);   // puts context before the error; returns false
    bool CheckPicture(const CPicture& picture);
    // Width and height as page pictures and object images begin: behind the mark of the stored
    // forms unless the picture is plain.
    void MarkedSize(const CPicture& picture);
    bool Jpeg(const CPicture& picture, std::vector<uint8_t>& out);
    std::vector<uint8_t> Deflate(std::span<const uint8_t> data);

    CArchiveWriter& m_archive;
    const CWriteOptions& m_options;
    std::string m_error;
};

// A project's bytes in an outer layer that stores them as they are (packed size 0), a form the
// player reads too; the layer claims `claimedSize` bytes inside, the bytes' own size by default.
std::vector<uint8_t> StoredOuterLayer(std::span<const uint8_t> project, int32_t version = 30,
                                      std::optional<int32_t> claimedSize = std::nullopt);

// zlib and JPEG encoders the writer uses, for tools and benchmarks.
std::vector<uint8_t> DeflateBytes(std::span<const uint8_t> data, int level = 9);
bool EncodeJpeg(const CPicture& picture, int quality, std::vector<uint8_t>& out);

} // namespace qlx
