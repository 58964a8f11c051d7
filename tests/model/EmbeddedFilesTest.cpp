/*
 * Loads projects with embedded files and checks which items land on disk, with what permissions,
 * and that they go away again. Each test that writes gets its own folder under /tmp; LoadInto
 * builds the project in memory and loads it with that folder as target. The embedded file list
 * belongs to the page manager, so resetting that pointer, or letting the result go out of scope,
 * is what deletes the files. Problems with single items appear in the result's messages while the
 * load itself still succeeds.
 */
#include "model/EmbeddedFileList.h"
#include "model/Project.h"
#include "platform/files/SafeFiles.h"
#include "writer/ProjectBuilder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qlx;
namespace fs = std::filesystem;

namespace {

// Declare it before any load result in a test: locals are destroyed in reverse order, so the list
// deletes its files first and the whole tree is removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qlx-embedded-XXXXXX";
        root = mkdtemp(pattern);
        folder = root + "/QLXPlayer";
    }
    ~TempFolder() { fs::remove_all(root); }
    std::string root;
    std::string folder;   // not created yet: the list creates it
};

std::vector<uint8_t> Text(std::string_view s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A missing file gives the same empty string as an empty one, so absence has to be checked with
// fs::exists.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

CProjectLoadResult LoadInto(const CProjectBuilder& project, const std::string& folder, int version = 30)
{
    CWriteOptions write;
    write.version = version;
    CLoadOptions options;
    options.embeddedFolder = folder;
    return LoadProject(project.Build(write), options);
}

} // namespace

TEST(EmbeddedFiles, KindTenAndAboveAreWrittenPrivatelyAndDeletedWithTheList)
{
    TempFolder temp;
    CProjectBuilder project;
    project.Embed(1, "beep", Text("RIFF...."));
    project.Embed(10, "setup.exe", Text("MZ program"));
    project.Embed(12, "empty.txt", {});
    // The same folder serves all three versions, so each pass also depends on the one before
    // having cleaned up.
    for (int version : {7, 11, 30}) {
        CProjectLoadResult r = LoadInto(project, temp.folder, version);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.messages.empty());
        const CEmbeddedFileList& list = r.pageManager->embeddedFiles;
        ASSERT_EQ(list.items.size(), 3u);
        EXPECT_EQ(list.items[0]->data, Text("RIFF...."));   // sounds stay in memory
        // Both the data and the size tell where an item lives: the sound keeps its 8 bytes, while
        // an item written to disk has empty data and size 0.
        EXPECT_EQ(list.items[0]->size, 8);
        EXPECT_TRUE(list.items[1]->data.empty());            // written out instead
        EXPECT_EQ(list.items[1]->size, 0);
        EXPECT_EQ(ReadFile(temp.folder + "/setup.exe"), "MZ program") << version;
        // An item of kind 10 or above without data produces no file at all.
        EXPECT_FALSE(fs::exists(temp.folder + "/empty.txt"));
        struct stat info;
        ASSERT_EQ(stat((temp.folder + "/setup.exe").c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also holds and leaves the permissions.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(stat(temp.folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // Unloading deletes every item's file, also those that were never written.
        std::ofstream(temp.folder + "/empty.txt") << "made later";
        // The sound was never written by the load, but a temporary file named after it also counts
        // as the item's own and is deleted with it.
        std::ofstream(temp.folder + "/_mct_wav_beep.tmp") << "played";
        // This destroys the list, so the reference taken above must not be used from here on.
        r.pageManager.reset();
        EXPECT_FALSE(fs::exists(temp.folder + "/setup.exe"));
        EXPECT_FALSE(fs::exists(temp.folder + "/empty.txt"));
        EXPECT_FALSE(fs::exists(temp.folder + "/_mct_wav_beep.tmp"));
    }
}

TEST(EmbeddedFiles, NamesWithAFolderPartAreRefusedAndStayListed)
{
    TempFolder temp;
    // Covers both kinds of slash, a drive prefix, the parent folder and an absolute path. Refused
    // names are not shortened to their last part; each gives one message, in item order.
    const char* names[] = {"../escape.txt", "sub/file.txt", "sub\\file.txt", "C:evil.txt", "..", "/etc/passwd"};
    CProjectBuilder project;
    for (const char* name : names)
        project.Embed(10, name, Text("payload"));
    CProjectLoadResult r = LoadInto(project, temp.folder);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.messages.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(r.messages[i], std::string(kMsgEmbeddedNameRefused) + names[i]);
    EXPECT_EQ(r.pageManager->embeddedFiles.items.size(), std::size(names));
    EXPECT_FALSE(fs::exists(temp.root + "/escape.txt"));
    // is_empty throws if the folder does not exist, so this also shows that it was created
    // although nothing went into it.
    EXPECT_TRUE(fs::is_empty(temp.folder));
}

TEST(EmbeddedFiles, LinksUnderTheNameAreReplacedNotWrittenThrough)
{
    TempFolder temp;
    const std::string outside = temp.root + "/outside.txt";
    std::ofstream(outside) << "untouched";
    CProjectBuilder project;
    project.Embed(10, "link.txt", Text("payload"));
    project.Embed(10, "hard.txt", Text("payload"));
    project.Embed(10, "fifo.txt", Text("payload"));

    // Links planted under the items' names, symbolic or hard, and a FIFO: each name gets a new
    // file of the project's, and what the link pointed to stays as it was.
    fs::create_directory(temp.folder);
    fs::permissions(temp.folder, fs::perms::owner_all);
    fs::create_symlink(outside, temp.folder + "/link.txt");
    fs::create_hard_link(outside, temp.folder + "/hard.txt");
    // Opening a FIFO for writing blocks until someone reads from it, so a load that opened the
    // existing name would hang here.
    ASSERT_EQ(::mkfifo((temp.folder + "/fifo.txt").c_str(), 0600), 0);
    CProjectLoadResult r = LoadInto(project, temp.folder);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ReadFile(outside), "untouched");
    for (const char* name : {"/link.txt", "/hard.txt", "/fifo.txt"}) {
        // symlink_status looks at the name itself. The usual status call follows links and would
        // accept a link that is still in place.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp.folder + name))) << name;
        EXPECT_EQ(ReadFile(temp.folder + name), "payload") << name;
    }
    // Deleting the items removes only the names in the folder; the file that shared data with
    // hard.txt must keep its content.
    r.pageManager.reset();
    EXPECT_EQ(ReadFile(outside), "untouched");

    // The folder itself may not be a link.
    const std::string linkedFolder = temp.root + "/linked";
    const std::string target = temp.root + "/target";
    fs::create_directory(target);
    // The target gets private permissions so that the link is the only reason left for refusing
    // the folder.
    fs::permissions(target, fs::perms::owner_all);
    fs::create_directory_symlink(target, linkedFolder);
    CProjectLoadResult viaLink = LoadInto(project, linkedFolder);
    ASSERT_TRUE(viaLink.ok);
    EXPECT_TRUE(fs::is_empty(target));
}

TEST(EmbeddedFiles, AnExistingFolderOpenToOthersIsMadePrivate)
{
    TempFolder temp;
    fs::create_directory(temp.folder);
    fs::permissions(temp.folder, fs::perms::all);
    ASSERT_TRUE(CSafeFolder::OpenPrivate(temp.folder).has_value());
    struct stat info;
    ASSERT_EQ(stat(temp.folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(EmbeddedFiles, AWriteThatFailsIsReported)
{
    TempFolder temp;
    CProjectBuilder project;
    project.Embed(10, "big.bin", std::vector<uint8_t>(4096, 7));
    // A file size limit makes the write fail as a full disk would.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that the load can report: 4096 bytes do not fit in 100.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    CProjectLoadResult r = LoadInto(project, temp.folder);
    // The limit and the signal handler apply to the whole process, so both are restored before the
    // first ASSERT, which would leave the function on failure and pass them on to later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "The temporary space is full.\nCannot write file:\n" + temp.folder + "/big.bin");
}

TEST(EmbeddedFiles, FindIgnoresCaseAndTakesTheFirst)
{
    // The list is filled by hand with two names that differ only in case, so the lookup has to
    // pick by position: the first match wins, and no match gives null.
    CEmbeddedFileList list;
    for (const char* name : {"Cursor.ANI", "cursor.ani", "other"}) {
        auto item = std::make_unique<CEmbeddedFile>();
        item->name = name;
        list.items.push_back(std::move(item));
    }
    EXPECT_EQ(list.Find("CURSOR.ani"), list.items[0].get());
    EXPECT_EQ(list.Find("missing"), nullptr);
}

TEST(EmbeddedFiles, ABrokenBlockIsReportedAndTheItemKeepsWhatWasRead)
{
    CProjectBuilder project;
    project.Embed(3, "song.mid", Text("MThd"));
    std::vector<uint8_t> bytes = project.Build();
    // The item's block is the last one: size 4, packed size, zlib data, then the name.
    const std::string marker = "song.mid";
    auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bytes.end());
    // One step back from the text is the string's length byte. The four bytes before that are the
    // checksum, so nameAt - 3 is its second byte; changing it leaves the packed data intact and
    // makes only the final check fail.
    const size_t nameAt = size_t(at - bytes.begin()) - 1;
    bytes[nameAt - 3] ^= 0xFF;   // inside the zlib stream's checksum
    CProjectLoadResult r = LoadProject(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.messages, (std::vector<std::string>{"Uncompression failed (Embedded Sound)"}));
    // The name is stored behind the block, so reading it correctly proves that the reader stepped
    // over the whole block despite the error.
    EXPECT_EQ(r.pageManager->embeddedFiles.items[0]->name, "song.mid");
}

TEST(EmbeddedFiles, AFailedLoadLeavesNoWrittenFiles)
{
    TempFolder temp;
    CProjectBuilder project;
    project.Embed(10, "early.txt", Text("x"));
    std::vector<uint8_t> bytes = project.Build();
    bytes.resize(bytes.size() - 2);   // the settings after the page list are cut
    CLoadOptions options;
    options.embeddedFolder = temp.folder;
    CProjectLoadResult r = LoadProject(bytes, options);
    EXPECT_FALSE(r.ok);
    // With no page manager to hand out, nobody is left to own the written file, so it has to be
    // gone by the time LoadProject returns.
    EXPECT_EQ(r.pageManager, nullptr);
    EXPECT_FALSE(fs::exists(temp.folder + "/early.txt"));
}
