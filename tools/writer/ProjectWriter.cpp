/*
 * Writes a project model as project bytes in the layout of a chosen version. WriteProject checks
 * the options, writes the magic and lets CRecordWriter append the settings, with the pages and
 * embedded files nested inside them. A packed project is that whole result deflated behind a
 * second header. Failures travel up as false, with the text kept in the record writer.
 */
#include "writer/ProjectWriter.h"

#include "model/Project.h"

#include <algorithm>
#include <string>

namespace qlx {

namespace {

std::string Magic(int32_t version)
{
    return std::string(kMagicWord) + std::to_string(version);
}

} // namespace

// Keeps the first message, the one nearest the cause. The result is always false, so that callers
// can return it directly.
bool CRecordWriter::Fail(std::string message)
{
    if (m_error.empty())
        m_error = std::move(message);
    return false;
}

// For callers passing a failure outward: each puts its own place in front, so the text reads from
// the outside in.
bool CRecordWriter::Prefix(const std::string& context)
{
    m_error = context + m_error;
    return false;
}

// The fields carry no tags, so their order and the version conditions are the format: one field
// too many or too few shifts everything after it. Constant zeros and empty strings hold the place
// of fields the model has no value for.
bool CRecordWriter::Settings(const CProjectSettings& s, const CPageManager& pages)
{
    CArchiveWriter& a = m_archive;
    const int32_t v = a.Version();
    if (v >= 8) {
        a.WriteFlag(s.dragByBackground);
        a.WriteInt(s.spare1);
        a.WriteFlag(s.noDesktopMode);
        a.WriteInt(s.spare2);
        a.WriteInt(s.spare3);
        a.WriteInt(s.spare4);
        a.WriteInt(s.earlyWindowLayer);
        if (v >= 10)
            a.WriteInt(s.spare5);
        a.WriteFlag(s.lockSystemKeys);
        a.WriteInt(0);
    }
    a.WriteString(s.title);
    a.WriteFlag(s.caption);
    a.WriteFlag(s.frameLine);
    a.WriteInt(0);
    a.WriteFlag(s.shapedWindow);
    if (v >= 7)
        a.WriteString("");
    // The pages sit in the middle of the settings record, not after it.
    if (!PageManager(pages))
        return false;
    a.WriteInt(s.reserved);
    a.WriteInt(s.pageWidth);
    a.WriteInt(s.pageHeight);
    a.WriteInt(s.lowColourAction);
    a.WriteString(s.lowColourProject);
    a.WriteString(s.lowColourPage);
    for (int i = 0; i < 3; ++i)
        a.WriteString("");
    a.WriteInt(0);
    if (v >= 5) {
        a.WriteInt(s.windowLayer);
        a.WriteFlag(s.rememberPosition);
        a.WriteString(s.settingsSection);
    }
    if (v >= 6)
        a.WriteFlag(s.pagePaletteOff);
    if (v >= 9)
        a.WriteFlag(s.seeThrough);
    if (v >= 12) {
        a.WriteInt(0);
        a.WriteInt(0);
    }
    if (v >= 13) {
        a.WriteInt(s.fullScreen);
        a.WriteInt(s.screenMode);
        a.WriteInt(s.priority);
    }
    if (v >= 14) {
        a.WriteInt(0);
        a.WriteInt(0);
    }
    if (v >= 17)
        for (int i = 0; i < 6; ++i)
            a.WriteString("");
    // Stands before the version 18 field because that is its place in the layout; the conditions
    // must not be sorted by version.
    if (v >= 29)
        a.WriteString("");
    if (v >= 18)
        a.WriteFlag(s.minimizeButton);
    if (v >= 30) {
        a.WriteFlag(s.maximizeButton);
        a.WriteFlag(s.resizable);
    }
    if (v >= 19) {
        a.WriteFlag(s.silentInstallation);
        a.WriteInt(s.spare6);
        a.WriteInt(0);
    }
    if (v >= 20)
        a.WriteInt(0);
    return true;
}

bool CRecordWriter::PageManager(const CPageManager& pages)
{
    CArchiveWriter& a = m_archive;
    const int32_t v = a.Version();
    a.WriteInt(int32_t(pages.pages.size()));
    for (const auto& page : pages.pages)
        if (!Page(*page))
            return false;
    a.WriteInt(int32_t(pages.windowOutline.size()));
    for (const CPoint& p : pages.windowOutline)
        a.WritePoint(p);
    if (v >= 3) {
        if (!Page(*pages.masterPage) || !Page(*pages.masterLayer))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        a.WriteString("");
    a.WriteFlag(pages.hasMask);
    if (pages.hasMask) {
        a.WriteInt(pages.maskWidth);
        a.WriteInt(pages.maskHeight);
        a.WriteSize(uint32_t(pages.mask.size()));
        a.WriteBytes(pages.mask);
    }
    for (int i = 0; i < 5; ++i)
        a.WriteInt(0);
    if (v >= 7)
        return EmbeddedFiles(pages.embeddedFiles);
    return true;
}

// Each entry is kind, data, name. Before version 11 the data is its size and the plain bytes; from
// 11 on it is a compressed block.
bool CRecordWriter::EmbeddedFiles(const CEmbeddedFileList& list)
{
    CArchiveWriter& a = m_archive;
    a.WriteInt(int32_t(list.items.size()));
    for (const auto& item : list.items) {
        a.WriteInt(item->kind);
        if (a.Version() < 11) {
            a.WriteInt(int32_t(item->data.size()));
            a.WriteBytes(item->data);
        } else {
            CompressedBlock(item->data);
        }
        a.WriteString(item->name);
    }
    return true;
}

CWriteResult WriteProject(const CProjectSettings& settings, const CPageManager& pages, const CWriteOptions& options)
{
    CWriteResult result;
    // A version above the newest is written with the newest layout under its own magic, as the
    // player reads it.
    const int32_t version = std::min(options.version, kNewestVersion);
    if (options.version < 1) {
        result.error = "version " + std::to_string(options.version) + " cannot be written (1 to 30)";
        return result;
    }
    if (options.packed && version < 13) {
        result.error = "the packed outer layer needs version 13 or later";
        return result;
    }
    CArchiveWriter inner(version);
    inner.WriteString(Magic(options.version));
    // From version 13 on a number after the magic tells the form: 0 for records that follow
    // directly, 1 for a packed layer.
    if (version >= 13)
        inner.WriteInt(0);
    CRecordWriter records(inner, options);
    if (!records.Settings(settings, pages)) {
        result.error = records.Error();
        return result;
    }
    if (!options.packed) {
        result.bytes = std::move(inner.Bytes());
        result.ok = true;
        return result;
    }
    // The packed content is a complete project with its own magic and its own 0. Before it stand
    // the plain size and the packed size.
    CArchiveWriter outer(version);
    outer.WriteString(Magic(options.version));
    outer.WriteInt(1);
    std::vector<uint8_t> packed = DeflateBytes(inner.Bytes(), options.zlibLevel);
    outer.WriteInt(int32_t(inner.Bytes().size()));
    outer.WriteInt(int32_t(packed.size()));
    outer.WriteBytes(packed);
    result.bytes = std::move(outer.Bytes());
    result.ok = true;
    return result;
}

// Wraps a finished project in an outer layer without deflating it; the packed size 0 marks it as
// stored, as in CompressedBlock. A claimed size replaces the real one in the header only: 100
// bytes claimed as 500 give 1, 500, 0 and the 100 bytes.
std::vector<uint8_t> StoredOuterLayer(std::span<const uint8_t> project, int32_t version,
                                      std::optional<int32_t> claimedSize)
{
    CArchiveWriter outer(version);
    outer.WriteString(Magic(version));
    outer.WriteInt(1);
    outer.WriteInt(claimedSize.value_or(int32_t(project.size())));
    outer.WriteInt(0);
    outer.WriteBytes(project);
    return std::move(outer.Bytes());
}

} // namespace qlx
