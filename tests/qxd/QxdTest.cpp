/*
 * Runs the build, dump, info, extract and check subcommands in process and judges them by exit
 * status, printed text and the files they leave. The fixture gives each test a fresh folder, and
 * Run stores the output of the latest call in out and err, so checks must come before the next
 * call. Inputs are the documented example, short YAML texts and hand-made byte lists. Several
 * tests chain the subcommands, with one reading what another wrote, and a later step means
 * something only if the earlier one returned 0.
 */
#include "Qxd.h"
#include "writer/ProjectBuilder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace qlx;
namespace fs = std::filesystem;

namespace {

class Qxd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/qxd-test-XXXXXX";
        m_dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // A file that cannot be opened reads as an empty vector, the same as an empty file; compare
    // two results only after checking that one of them is not empty.
    std::vector<uint8_t> Read(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteText(const std::string& path, const std::string& text) const { std::ofstream(path) << text; }

    // Runs a subcommand in process; returns its status and keeps what it printed.
    int Run(int (*command)(const std::vector<std::string>&), std::vector<std::string> args)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = command(args);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    std::string m_dir;
    std::string out;
    std::string err;
};

} // namespace

TEST_F(Qxd, BuildDumpBuildGivesTheSameBytes)
{
    // Version 30 runs both packed and unpacked. Packing appears from version 13 on, since build
    // refuses it for version 7, as the bad descriptions below show.
    const struct {
        int version;
        bool packed;
    } cases[] = {{1, false}, {2, false}, {3, false}, {7, false}, {13, true}, {22, false}, {30, false}, {30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + (c.packed ? " packed" : ""));
        std::vector<std::string> build = {QXD_EXAMPLE, "-o", Path("first.qxd"), "--version", std::to_string(c.version)};
        if (c.packed)
            build.push_back("--packed");
        ASSERT_EQ(Run(qxd::CmdBuild, build), 0) << err;
        // The "p" keeps the two version 30 cases in separate dump folders, so no file of one can
        // pass for the other's.
        const std::string dump = Path("dump" + std::to_string(c.version) + (c.packed ? "p" : ""));
        ASSERT_EQ(Run(qxd::CmdDump, {Path("first.qxd"), "-o", dump}), 0) << err;
        // No --version or --packed here: both have to come from the dumped project.yaml, or the
        // bytes would differ.
        ASSERT_EQ(Run(qxd::CmdBuild, {dump + "/project.yaml", "-o", Path("second.qxd")}), 0) << err;
        const std::vector<uint8_t> first = Read(Path("first.qxd"));
        // Two files that could not be read would compare equal as empty vectors.
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first, Read(Path("second.qxd")));
        EXPECT_TRUE(fs::exists(dump + "/pictures/page1-background.png"));

        // Scripts written as text build the same records again.
        const std::string asText = dump + "-text";
        ASSERT_EQ(Run(qxd::CmdDump, {Path("first.qxd"), "-o", asText, "--scripts-as-text"}), 0) << err;
        std::ifstream yaml(asText + "/project.yaml");
        const std::string description((std::istreambuf_iterator<char>(yaml)), {});
        // Records of old versions lack what the parser gives a line (its argument count): they
        // stay records.
        if (c.version == 30) {
            EXPECT_NE(description.find("main: {text: \"Page(\\\"Details\\\")\"}"), std::string::npos) << description;
            // With no "code:" left in the description, the scripts of the example all went out as
            // text at version 30.
            EXPECT_EQ(description.find("code:"), std::string::npos) << description;
        }
        ASSERT_EQ(Run(qxd::CmdBuild, {asText + "/project.yaml", "-o", Path("third.qxd")}), 0) << err;
        EXPECT_EQ(first, Read(Path("third.qxd")));
    }
}

TEST_F(Qxd, TheDocumentedExampleBuildsAndInfoJsonHasItsKeys)
{
    ASSERT_EQ(Run(qxd::CmdBuild, {QXD_EXAMPLE, "-o", Path("example.qxd")}), 0) << err;
    ASSERT_EQ(Run(qxd::CmdInfo, {"--json", Path("example.qxd")}), 0) << err;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out), &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << out;
    const QJsonObject root = document.object();
    for (const char* key : {"version", "title", "caption", "page_width", "page_height", "window_layer", "desktop_mode",
                            "see_through", "full_screen", "screen_mode", "settings_section", "pages", "master_page",
                            "master_layer", "embedded", "outline", "has_mask"})
        EXPECT_TRUE(root.contains(key)) << key;
    // The title's dash is outside ASCII, so this also shows that the JSON is written in UTF-8.
    EXPECT_EQ(root["title"].toString(), QString::fromUtf8("Example – Quillanex"));
    EXPECT_EQ(root["page_width"].toInt(), 320);
    const QJsonArray pages = root["pages"].toArray();
    ASSERT_EQ(pages.size(), 2);
    const QJsonObject welcome = pages[0].toObject();
    for (const char* key : {"name", "background_colour", "has_picture", "picture_size", "tile", "transition_type",
                            "transition_duration", "pointer_shape", "start_script", "exit_script", "objects"})
        EXPECT_TRUE(welcome.contains(key)) << key;
    EXPECT_EQ(welcome["picture_size"].toArray()[0].toInt(), 8);
    EXPECT_EQ(welcome["background_colour"].toInt(), 0xFFF0E0);
    const QJsonObject logo = welcome["objects"].toArray()[2].toObject();
    for (const char* key : {"kind", "name", "rect", "text", "hidden", "hidden_at_start", "clickable", "linked", "action",
                            "action_target", "colours", "style", "count", "kind_values", "opacity", "opacity_mode",
                            "pictures", "font", "tooltip", "scripts"})
        EXPECT_TRUE(logo.contains(key)) << key;
    EXPECT_EQ(logo["kind"].toInt(), 5);
    // An empty picture slot is written as null and not left out, so the index of a picture still
    // tells its slot.
    EXPECT_TRUE(logo["pictures"].toArray()[3].isNull());
    EXPECT_EQ(logo["pictures"].toArray()[2].toArray()[1].toInt(), 8);
    const QJsonArray scripts = logo["scripts"].toArray();
    ASSERT_EQ(scripts.size(), 6);
    const QJsonObject line = scripts[1].toArray()[0].toObject();
    EXPECT_EQ(line["code"].toInt(), 11);   // Page
    EXPECT_EQ(line["texts"].toArray().size(), 4);
    EXPECT_EQ(line["texts"].toArray()[0].toString(), "Details");
    const QJsonObject font = welcome["objects"].toArray()[0].toObject()["font"].toObject();
    EXPECT_EQ(font["face"].toString(), "Times New Roman");
    EXPECT_EQ(font["height"].toInt(), -24);
    EXPECT_EQ(root["embedded"].toArray()[0].toObject()["size"].toInt(), 20);
    EXPECT_EQ(root["master_layer"].toObject()["objects"].toArray().size(), 1);
}

TEST_F(Qxd, ExtractTakesTheProjectOutOfAStandAloneFile)
{
    const std::vector<uint8_t> project = MinimalProject();
    // The stand-alone file is put together by hand: a program stub filled up to 4096 bytes, the
    // project, the marker text, then a four-byte size.
    std::vector<uint8_t> exe = {'M', 'Z', 0x90, 0, 3, 0};
    exe.resize(4096, 0xCC);
    const size_t start = exe.size();
    exe.insert(exe.end(), project.begin(), project.end());
    const std::string marker = "ONEINSTANCE{01234567-89AB-CDEF-0123-456789ABCDEF}STANDALONE";
    exe.insert(exe.end(), marker.begin(), marker.end());
    // 49 is the 11 letters of ONEINSTANCE plus the 38 characters of the braced GUID. The size
    // counts these with the project but leaves out the 10 letters of STANDALONE that close the
    // marker. It is stored lowest byte first.
    const uint32_t size = uint32_t(project.size() + 49);
    for (int i = 0; i < 4; ++i)
        exe.push_back(uint8_t(size >> (8 * i)));
    Write(Path("game.exe"), exe);
    ASSERT_EQ(Run(qxd::CmdExtract, {Path("game.exe"), "-o", Path("out.qxd")}), 0) << err;
    EXPECT_EQ(Read(Path("out.qxd")), project);

    ASSERT_EQ(Run(qxd::CmdInfo, {"--json", Path("game.exe")}), 0) << err;
    const QJsonObject standAlone = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object()["stand_alone"].toObject();
    EXPECT_TRUE(standAlone["one_instance"].toBool());
    EXPECT_EQ(standAlone["guid"].toString(), "{01234567-89AB-CDEF-0123-456789ABCDEF}");

    // The last 4 bytes are the size and the 10 before them STANDALONE, so size - 14 hits its S.
    // Size - 2 is the third byte of the size; 0x7F there makes it more than 8 million, far past
    // the file's end. start + 1 is the Q after the project's length byte.
    const struct {
        const char* name;
        size_t at;          // byte to change
        uint8_t value;
        const char* message;
    } damaged[] = {
        {"marker", exe.size() - 14, 'X', "Corrupted stand-alone file (1)"},
        {"size too large", exe.size() - 2, 0x7F, "Corrupted stand-alone file (2)"},
        {"magic", start + 1, 'X', "Corrupted stand-alone file (2)"},
    };
    for (const auto& d : damaged) {
        std::vector<uint8_t> bad = exe;
        bad[d.at] = d.value;
        Write(Path("bad.exe"), bad);
        EXPECT_EQ(Run(qxd::CmdExtract, {Path("bad.exe"), "-o", Path("bad.qxd")}), 1) << d.name;
        EXPECT_NE(err.find(d.message), std::string::npos) << d.name << ": " << err;
    }
}

TEST_F(Qxd, BadDescriptionsAreRefusedWithAReason)
{
    // The title outside Windows-1252 is the letter U+0416 in UTF-8, which that code page lacks.
    // The picture that is too large has 5000 * 5001 = 25,005,000 pixels.
    const struct {
        const char* name;
        const char* yaml;
        const char* reason;
    } cases[] = {
        {"unknown key", "pages:\n  - name: A\n    colur: 1\n", "unknown key \"colur\""},
        {"five texts in a line", "pages:\n  - start_script:\n      - {code: 1, texts: [a, b, c, d, e]}\n", "up to four texts"},
        {"outside Windows-1252", "settings:\n  title: \"\xD0\x96\"\n", "Windows-1252"},
        {"missing picture", "pages:\n  - picture: {file: none.png}\n", "cannot read the picture"},
        {"unknown storage", "pages:\n  - picture: {solid: 0, width: 1, height: 1, storage: lzw}\n", "storage must be"},
        {"object without kind", "pages:\n  - objects:\n      - {name: X}\n", "needs its kind"},
        {"not a number", "settings:\n  page_width: wide\n", "page_width must be a 32-bit integer"},
        {"line without code", "pages:\n  - start_script:\n      - {texts: [a]}\n", "needs its code"},
        {"packed too old", "version: 7\npacked: true\n", "needs version 13"},
        {"too large for the player", "pages:\n  - picture: {solid: 0, width: 5000, height: 5001}\n", "size limit"},
    };
    for (const auto& c : cases) {
        WriteText(Path("bad.yaml"), c.yaml);
        EXPECT_EQ(Run(qxd::CmdBuild, {Path("bad.yaml"), "-o", Path("bad.qxd")}), 1) << c.name;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
        // The same output path serves all cases, so a file left by one refused build would fail
        // the cases after it too.
        EXPECT_FALSE(fs::exists(Path("bad.qxd"))) << c.name;
    }
}

TEST_F(Qxd, CheckFindsEverythingBuildRefusesAtTheKeysPlace)
{
    WriteText(Path("faults.yaml"), "settings:\n"
                                   "  title: \"Faults\"\n"
                                   "  page_widht: 100\n"
                                   "pages:\n"
                                   "  - name: One\n"
                                   "    background_colour: \"#FF8000\"\n"
                                   "    objects:\n"
                                   "      - kind: TextButon\n"
                                   "        colour1: \"#12345\"\n"
                                   "      - {kind: Text, rect: [1, 2, 3]}\n");
    EXPECT_EQ(Run(qxd::CmdCheck, {Path("faults.yaml")}), 1);
    // Run overwrites out, so the report is kept before build runs.
    const std::string checked = out;
    EXPECT_EQ(Run(qxd::CmdBuild, {Path("faults.yaml"), "-o", Path("faults.qxd")}), 1);
    const std::string built = err;

    const std::string file = Path("faults.yaml");
    const std::string expected[] = {
        file + ":3:3: settings: unknown key \"page_widht\" (known keys: ",
        "did you mean \"page_width\"?)\n",
        file + ":8:9: page 1, object 1: unknown kind \"TextButon\" (known kinds: Text, Rectangle, ",
        "did you mean \"TextButton\"?); a kind is a name or a number\n",
        file + ":9:9: page 1, object 1: colour1 must be a colour 0xBBGGRR or \"#RRGGBB\"\n",
        file + ":10:22: page 1, object 2: rect must be a list of 4 integers\n",
    };
    // Each search starts at the previous hit, so the parts must appear in file order, not just
    // somewhere in the report.
    size_t at = 0;
    for (const std::string& part : expected) {
        at = checked.find(part, at);
        ASSERT_NE(at, std::string::npos) << part << "\nin:\n" << checked;
    }
    EXPECT_NE(checked.find("0 scripts checked, 4 problems"), std::string::npos) << checked;
    // Build says the same, line for line.
    std::string problems = checked.substr(0, checked.rfind(file + ": 0 scripts"));
    // Build prints the same lines with "qxd: " before each one and without the closing count. The
    // loop moves on by the newline that ends each problem, so the text cut out above must end in
    // one.
    std::string prefixed;
    for (size_t start = 0; start < problems.size();) {
        const size_t end = problems.find('\n', start);
        prefixed += "qxd: " + problems.substr(start, end - start + 1);
        start = end + 1;
    }
    EXPECT_EQ(built, prefixed);
    EXPECT_FALSE(fs::exists(Path("faults.qxd")));

    // Mended, it builds, and "#RRGGBB" is the colour 0xBBGGRR.
    WriteText(Path("mended.yaml"), "pages:\n  - background_colour: \"#FF8000\"\n");
    EXPECT_EQ(Run(qxd::CmdCheck, {Path("mended.yaml")}), 0) << out;
    ASSERT_EQ(Run(qxd::CmdBuild, {Path("mended.yaml"), "-o", Path("mended.qxd")}), 0) << err;
    ASSERT_EQ(Run(qxd::CmdInfo, {"--json", Path("mended.qxd")}), 0) << err;
    // "#FF8000" has red FF, green 80 and blue 00; with blue on top that is 0x0080FF, or 128 * 256
    // + 255 = 33023.
    EXPECT_NE(out.find("\"background_colour\":33023"), std::string::npos) << out;
}

TEST_F(Qxd, AFileThatDoesNotLoadPrintsThePlayersMessage)
{
    // A project begins with a length byte and its name: 9 covers "Quillanex" without a version
    // number, 11 covers "Quillanex30". The first case gets the player's message about a new
    // version; the third has a whole header, but the file ends two bytes later.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"version 0", {9, 'Q', 'u', 'i', 'l', 'l', 'a', 'n', 'e', 'x', 0}, "created for new version of QLX player"},
        {"not a project", {3, 'a', 'b', 'c'}, "not a project file"},
        {"truncated", {11, 'Q', 'u', 'i', 'l', 'l', 'a', 'n', 'e', 'x', '3', '0', 0, 0}, "corrupted or truncated"},
    };
    for (const auto& c : cases) {
        Write(Path("in.qxd"), c.bytes);
        // Info and dump must refuse the same file with the same message; dump also needs an output
        // folder, so its arguments differ.
        for (auto command : {qxd::CmdInfo, qxd::CmdDump}) {
            std::vector<std::string> args = {Path("in.qxd")};
            if (command == qxd::CmdDump)
                args = {Path("in.qxd"), "-o", Path("out")};
            EXPECT_EQ(Run(command, args), 1) << c.name;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        }
    }
}

TEST_F(Qxd, UsageErrors)
{
    // Status 2 is for wrong arguments: a missing -o, version 31 when 30 is the highest built
    // above, an unknown option. Input that is itself bad gives 1 in the tests before.
    EXPECT_EQ(Run(qxd::CmdBuild, {QXD_EXAMPLE}), 2);
    EXPECT_EQ(Run(qxd::CmdBuild, {QXD_EXAMPLE, "-o", Path("x.qxd"), "--version", "31"}), 2);
    EXPECT_EQ(Run(qxd::CmdInfo, {"--bogus", "x"}), 2);
    EXPECT_NE(err.find("unknown option --bogus"), std::string::npos);
}
