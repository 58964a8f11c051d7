#include "platform/files/HostFileSystem.h"
#include "platform/files/PlayerSettings.h"
#include "system/FileSearch.h"
#include "system/SystemFacts.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(ProcessorInfo, VendorsNamesAndBrands)
{
    EXPECT_EQ(CProcessorInfo::VendorCode("AMD ISBETTER"), CProcessorInfo::VendorCode("AuthenticAMD"));
    EXPECT_EQ(CProcessorInfo::VendorCode("TransmetaCPU"), CProcessorInfo::kTransmeta);
    EXPECT_EQ(CProcessorInfo::VendorCode("UMC UMC UMC "), CProcessorInfo::kUmc);
    EXPECT_EQ(CProcessorInfo::VendorCode("genuineintel"), CProcessorInfo::kUnknownVendor);

    struct SCase {
        int32_t vendor, family, model, extendedFamily;
        const char* name;
    };
    const SCase cases[] = {
        {CProcessorInfo::kIntel, 6, 2, 0, "Unknown P6 family"},
        {CProcessorInfo::kIntel, 6, 9, 0, "Unknown P6 family"},
        {CProcessorInfo::kIntel, 6, 8, 0, "Pentium\xAE III (0.18 \xB5m) With 256 KB On-Die L2 Cache "},
        {CProcessorInfo::kIntel, 15, 3, 0, "Unknown Pentium 4 family"},
        {CProcessorInfo::kIntel, 15, 1, 1, "Intel McKinley (IA-64)"},
        {CProcessorInfo::kIntel, 15, 1, 2, ""},
        {CProcessorInfo::kIntel, 5, 8, 0, "P55C (0.25\xB5m)"},
        {CProcessorInfo::kAmd, 6, 8, 0, "Athlon\x99 XP (Thoroughbred core)"},
        {CProcessorInfo::kAmd, 9, 0, 0, "Unknown AMD family"},
        {CProcessorInfo::kCyrix, 6, 7, 0, "WinChip C5B\\C5C Core"},
        {CProcessorInfo::kTransmeta, 5, 3, 0, "Unknown Crusoe family"},
        {CProcessorInfo::kTransmeta, 6, 4, 0, "Unknown Transmeta family"},
        {CProcessorInfo::kNsc, 1, 1, 0, "Cx486SLC \\ DLC \\ Cx486S A-Step"},
        {CProcessorInfo::kUnknownVendor, 6, 1, 0, "Unknown family"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CProcessorInfo::TableName(c.vendor, c.family, c.model, c.extendedFamily), c.name)
            << c.vendor << " " << c.family << " " << c.model;
    EXPECT_EQ(CProcessorInfo::TableName(CProcessorInfo::kAmd, 6, 8, 0, true), "Athlon\x99 MP (Thoroughbred core)");

    const std::string brand = std::string("   Intel(R) Core(TM)") + std::string(28, '\0');
    EXPECT_EQ(CProcessorInfo::CleanBrand(CProcessorInfo::kIntel, brand), "Intel(R) Core(TM)");
    EXPECT_EQ(CProcessorInfo::CleanBrand(CProcessorInfo::kAmd, "  AMD Ryzen"), "  AMD Ryzen");
    EXPECT_EQ(CProcessorInfo::CleanBrand(CProcessorInfo::kIntel, "   000 "), "");

    const CProcessorInfo& here = ProcessorInfo();
    EXPECT_NE(here.Clock(), 0);
    EXPECT_EQ(&here, &ProcessorInfo());   // measured once
}

TEST(SystemFacts, WindowsVersionAndDirectXComeFromTheSettings)
{
    CPlayerSettings settings;
    EXPECT_EQ(WindowsVersionText(&settings), "5.01.2600");
    EXPECT_EQ(DirectXLevel(&settings), 0x801);
    const std::pair<const char*, const char*> versions[] = {
        {"6.1.7601", "6.01.7601"}, {"4.0.67109814", "4.00.0950"}, {"10.0.19045", "10.00.19045"}, {"junk", "5.01.2600"}};
    for (const auto& [text, shown] : versions) {
        settings.Override({"system", "windows_version", text});
        EXPECT_EQ(WindowsVersionText(&settings), shown) << text;
    }
    const std::pair<const char*, int32_t> levels[] = {
        {"none", 0}, {"5.0", 0}, {"6.0", 0x600}, {"6.1", 0x601}, {"7.0", 0x700}, {"8.0", 0x800}, {"8.1", 0x801}, {"9.0c", 0x801}};
    for (const auto& [text, level] : levels) {
        settings.Override({"system", "directx", text});
        EXPECT_EQ(DirectXLevel(&settings), level) << text;
    }
}

TEST(FileSearch, ExtensionListsIgnoreStarsDotsBlanksAndCase)
{
    const CExtensionList list(".MP3, *.wav ,ogg");
    for (const char* path : {"C:\\a.mp3", "C:\\b.WAV", "C:\\x\\c.Ogg"})
        EXPECT_TRUE(list.Matches(path)) << path;
    for (const char* path : {"C:\\a.mp4", "C:\\mp3", ".mp3", "C:\\a.mp3.bak"})
        EXPECT_FALSE(list.Matches(path)) << path;
    for (const char* all : {"", "*", "*.*"})
        EXPECT_TRUE(CExtensionList(all).Matches("C:\\anything")) << all;
}

} // namespace
} // namespace qlx
