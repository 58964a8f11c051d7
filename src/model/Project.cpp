#include "model/Project.h"

#include "model/ArchiveBlocks.h"
#include "model/ArchiveReader.h"

#include <new>

namespace qlx {

namespace {

// A packed layer holds a complete record again, which may in principle be packed once more. Real
// projects nest once; the bound keeps a stream built to expand into itself from recursing forever.
constexpr int kMaxLayers = 4;

struct CRecordState {
    CProjectLoadResult& result;
    CReadContext& context;
    const CLoadOptions& options;
};

// The magic word is taken out wherever it stands; the leading decimal digits of what is left are
// the version (none give 0). Overlong digit runs saturate.
int32_t ParseVersion(std::string magic)
{
    for (size_t at; (at = magic.find(kMagicWord)) != std::string::npos;)
        magic.erase(at, kMagicWord.size());
    int64_t value = 0;
    for (char c : magic) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > 1000000000)
            value = 1000000000;
    }
    return int32_t(value);
}

bool ReadRecord(std::span<const uint8_t> data, CRecordState& state, int depth)
{
    CArchiveReader archive(data, state.context);
    const std::string magic = archive.ReadString();
    const size_t at = magic.find(kMagicWord);
    if (archive.Failed() || at == std::string::npos) {
        // The player stays quiet about files that are not projects.
        state.context.messages.clear();
        state.context.failed = true;
        state.context.failure = std::string(kMsgNotAProject);
        state.result.silentFailure = true;
        return false;
    }
    const int32_t version = ParseVersion(magic);
    state.result.version = version;
    if (version == 0) {
        archive.Fail(kMsgVersionZero);
        return false;
    }
    archive.SetVersion(version > kNewestVersion ? kNewestVersion : version);

    if (archive.Version() >= 13) {
        const int32_t packed = archive.ReadInt();
        if (archive.Failed())
            return false;
        if (packed != 0) {
            state.result.packed = true;
            const int32_t expanded = archive.ReadInt();
            if (archive.Failed())
                return false;
            if (expanded == 0)
                return true;   // an empty project
            const int32_t packedSize = archive.ReadInt();
            if (archive.Failed())
                return false;
            if (depth >= kMaxLayers) {
                archive.Fail(kMsgSecureLayer);
                return false;
            }
            if (expanded < 0) {
                archive.Fail(kMsgSecureLayer);
                return false;
            }
            if (packedSize == 0)
                return ReadRecord(archive.Take(uint32_t(expanded)), state, depth + 1);
            std::span<const uint8_t> packedBytes = archive.Take(uint32_t(packedSize));
            if (packedSize < 0 || packedBytes.size() * 1032 + 64 < uint64_t(expanded)) {
                archive.Fail(kMsgSecureLayer);
                return false;
            }
            if (!archive.Reserve(uint64_t(expanded)))
                return false;
            std::vector<uint8_t> inner(static_cast<size_t>(expanded));
            if (!InflateExactly(packedBytes, inner)) {
                archive.Fail(kMsgSecureLayer);
                return false;
            }
            return ReadRecord(inner, state, depth + 1);
        }
    }

    CProjectSettings& settings = state.result.settings;
    if (!settings.SerializeHead(archive))
        return false;
    auto pages = std::make_unique<CPageManager>();
    pages->sourceFolder = state.options.sourceFolder;
    pages->sourceDrive = state.options.sourceDrive;
    state.result.pageManager = std::move(pages);
    if (!state.result.pageManager->Serialize(archive))
        return false;
    if (!settings.SerializeTail(archive))
        return false;
    if (state.options.applyCorrections)
        settings.ApplyCorrections();
    return true;
}

} // namespace

CProjectLoadResult LoadProject(std::span<const uint8_t> data, const CLoadOptions& options)
{
    CProjectLoadResult result;
    CReadContext context;
    context.options = &options;
    context.fileEnd = data.data() + data.size();
    context.expansionLeft = ExpansionBudgetFor(data.size());
    if (options.previousSettings)
        result.settings = *options.previousSettings;
    result.settings.fullScreenForce = false;
    result.settings.desktopMode = false;
    CRecordState state{result, context, options};
    bool ok = false;
    try {
        ok = ReadRecord(data, state, 0);
    } catch (const std::bad_alloc&) {
        context.failed = true;
        context.failure = std::string(kMsgOutOfMemory);
        context.messages.emplace_back(kMsgOutOfMemory);
        ok = false;
    }
    ok = ok && !context.failed;
    result.ok = ok;
    result.picturesUndecided = context.undecided;
    result.messages = std::move(context.messages);
    if (!ok) {
        result.error = context.failure.empty() ? std::string(kMsgEndOfData) : context.failure;
        if (context.ranOutAtFileEnd && result.error == kMsgEndOfData)
            result.truncatedAt = data.size();
        // Destroying the half-read pages also deletes the embedded files already written.
        result.pageManager.reset();
    } else if (!result.pageManager) {
        // A packed project of expanded size 0: no pages, but a valid (empty) page list.
        result.pageManager = std::make_unique<CPageManager>();
        result.pageManager->sourceFolder = options.sourceFolder;
        result.pageManager->sourceDrive = options.sourceDrive;
    }
    return result;
}

} // namespace qlx
