/*
 * Takes updates through their whole way against temporary folders: reading the feed, checking
 * address and signature, staging beside the application folder, switching, and tidying after a cut
 * install. Most tests sign the shared kArchive with a key of their own, lay an old release with
 * lay_release, and compare folder listings taken before and after, so a refusal has to show both
 * an error and an untouched folder. Where requests matter, a loopback server supplies the feed and
 * the archive. The last tests run the same work through UpdateSession, which carries the found and
 * the staged release from one step to the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <sstream>

#include "../../net/fake_http_server.hpp"
#include "lib/updater/minisign.hpp"
#include "lib/updater/release_files.hpp"
#include "lib/updater/update_session.hpp"
#include "lib/updater/update_trust.hpp"
#include "lib/updater/updater.hpp"
#include "support/temp_dir.hpp"
#include "update_fixture.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;
using test::TarEntry;
using test::TempDir;
using test::TestKey;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so the text is flushed and the file closed when the statement ends;
// the next line can read it back. An existing file is replaced, and the parent folder must already
// be there.
void write_file(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every path below `root`, relative, sorted.
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        out.push_back(fs::relative(e.path(), root).string());
    }
    // The iterator gives no set order, and callers compare with literal lists. Folders are listed
    // too, but not root itself: a temporary folder that holds nothing but app has exactly one path
    // more than app has, which is how tests show that nothing lies beside it.
    std::sort(out.begin(), out.end());
    return out;
}

// The running version is 0.1.10 so that the order of versions gets tested as numbers: as text,
// 0.1.9 would sort after it. Endpoint, time-outs and the loopback permission keep their defaults
// until a test sets them.
UpdaterSettings with_key(std::string pubkey) {
    UpdaterSettings settings;
    settings.pubkey = std::move(pubkey);
    settings.current_version = "0.1.10";
    return settings;
}

// The version equals the one in the default comment of TestKey::sign, so feed and signature agree
// unless a test changes one of them. The address stays unset, which is enough for stage_update, as
// that gets the archive bytes directly.
UpdateInfo signed_update(std::string signature) {
    UpdateInfo info;
    info.version = "0.2.0";
    info.signature = std::move(signature);
    return info;
}

// Plain files and folders, without a release's layout.
const std::string kPlainArchive = test::make_tar_gz({{"kivoro", "new binary"},
                                                     {kReleaseEntry, "[Desktop Entry]"},
                                                     {"share", "", TarEntry::Folder},
                                                     {"share/notes.txt", "notes"}});

// The same bytes release_archive puts in by default, so an installed program can be compared with
// this string.
const std::string kNewProgram = test::elf_program("new binary");
// Shared by the tests and constant; one that needs damaged bytes alters a copy.
const std::string kArchive = test::release_archive({{"share/notes.txt", "notes"}});

// An unpacked release: its program, desktop entry, `files` of its own, and the list of them
// (none for the layout before lists).
void lay_release(const fs::path& folder, std::string_view program,
                 const std::vector<std::pair<std::string, std::string>>& files = {},
                 bool with_list = true) {
    // Works on an existing folder as well, which lets a test lay a release first and put other
    // files beside it afterwards without the list naming them.
    fs::create_directories(folder);
    write_file(folder / kReleaseProgram, program);
    write_file(folder / kReleaseEntry, "[Desktop Entry]");
    // Grows along with the files written below, so the list matches the folder exactly;
    // release_list_of adds the parent folders and the list's own name.
    std::vector<std::string> names{kReleaseProgram, kReleaseEntry};
    for (const auto& [name, text] : files) {
        fs::create_directories((folder / name).parent_path());
        write_file(folder / name, text);
        names.push_back(name);
    }
    if (with_list) write_file(folder / kReleaseList, test::release_list_of(names));
}

// Every file below `root` with its text.
std::map<std::string, std::string> contents(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // Folders are left out, so an empty folder left behind does not show here. Tests that care
        // about one compare tree as well.
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = read_file(e.path());
    }
    return out;
}

// Each row changes one thing against a row that passes: the bytes, their length, the signer or the
// signature text. The same signature over kArchive is accepted in the first row and refused for
// the altered and shortened copies, so these refusals come from the data.
TEST(Minisign, AcceptsOnlyTheArchiveSignedByTheBuildKey) {
    const TestKey key;
    const TestKey other;
    auto pub = parse_minisign_public_key(key.public_key_setting());
    ASSERT_TRUE(pub.ok()) << pub.error();

    std::string tampered = kArchive;
    // Flips a single bit in the middle, so the length stays the same and a check of the size would
    // not notice.
    tampered[tampered.size() / 2] ^= 0x01;
    struct Case {
        const char* name;
        std::string data;
        std::string signature;
        bool ok;
    } cases[] = {
        {"hashed signature", kArchive, key.sign(kArchive), true},
        {"legacy signature", kArchive, key.sign(kArchive, false), true},
        {"tampered archive", tampered, key.sign(kArchive), false},
        {"other key", kArchive, other.sign(kArchive), false},
        {"unsigned", kArchive, "", false},
        {"not a signature", kArchive, base64_encode("hello"), false},
        {"truncated archive", kArchive.substr(0, kArchive.size() - 10), key.sign(kArchive), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verify_minisign(c.data, c.signature, *pub).ok(), c.ok) << c.name;
    }

    // A trusted comment changed after signing breaks the global signature.
    auto file = *base64_decode(key.sign(kArchive));
    // The replacement is as long as the original, so the file still parses and the signature over
    // the archive still fits. What no longer fits is the second signature, which covers the
    // comment. The file is passed as plain text here, a form the verifier takes besides Base64.
    file.replace(file.find("timestamp:1"), 11, "timestamp:2");
    EXPECT_FALSE(verify_minisign(kArchive, file, *pub).ok());
}

TEST(Minisign, ReadsTheKeyAsFileBase64OrKeyLine) {
    const TestKey key;
    const std::string file = *base64_decode(key.public_key_setting());
    // Skips the comment line and takes the key line without its newline: 42 bytes of tag, id and
    // key are 56 Base64 characters.
    const std::string line = file.substr(file.find('\n') + 1, 56);
    for (const std::string& text : {key.public_key_setting(), file, line}) {
        auto pub = parse_minisign_public_key(text);
        ASSERT_TRUE(pub.ok()) << text;
        // Parsing alone would not show that the right bytes were read; a signature checked with
        // the parsed key does.
        EXPECT_TRUE(verify_minisign(kArchive, key.sign(kArchive), *pub).ok());
    }
    EXPECT_FALSE(parse_minisign_public_key("").ok());
    EXPECT_FALSE(parse_minisign_public_key(base64_encode("garbage\nlines\nthree")).ok());
}

// Signatures made by the minisign tool itself (tests/lib/updater/minisign): the hashed and the
// legacy form, both over a trusted comment that ends in a blank, which is signed as it is.
TEST(Minisign, AcceptsTheToolsOwnSignaturesByteForByte) {
    const fs::path folder = fs::path(KIVORO_SOURCE_DIR) / "tests/lib/updater/minisign";
    auto pub = parse_minisign_public_key(read_file(folder / "minisign.pub"));
    ASSERT_TRUE(pub.ok()) << pub.error();
    const std::string data = read_file(folder / "signed.txt");
    // The blank at the end belongs to the signed text. A parser that trims the line would check
    // the second signature over other bytes and refuse a file the tool made.
    const std::string comment = "trusted comment with a trailing blank ";
    for (const char* name : {"signed.txt.minisig", "signed.txt.legacy.minisig"}) {
        const std::string file = read_file(folder / name);
        auto verified = verify_minisign(data, file, *pub);
        ASSERT_TRUE(verified.ok()) << name << ": " << verified.error();
        EXPECT_EQ(*verified, comment) << name;
        // The same file with "\r\n" line endings, and as Base64.
        std::string crlf;
        // The added carriage returns are part of the line endings and must not count as part of
        // the comment, or its signature would no longer match.
        for (char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_TRUE(verify_minisign(data, crlf, *pub).ok()) << name;
        EXPECT_TRUE(verify_minisign(data, base64_encode(file), *pub).ok()) << name;

        // One byte of the comment changed, or the blank taken away, breaks the signature.
        const std::size_t blank = file.find(comment) + comment.size() - 1;
        // blank is the position of the last character of the comment. The three texts end it in
        // "blank_", "blank" and "blanT ": the first and third keep the length, the second is one
        // shorter.
        for (const std::string& altered :
             {file.substr(0, blank) + "_" + file.substr(blank + 1),
              file.substr(0, blank) + file.substr(blank + 1),
              file.substr(0, blank - 1) + "T " + file.substr(blank + 1)}) {
            auto refused = verify_minisign(data, altered, *pub);
            ASSERT_FALSE(refused.ok()) << name << ": " << altered;
            // The exact message shows that the comment check refused the file, and not the parser
            // or the check of the data.
            EXPECT_EQ(refused.error(), "update signature's trusted comment does not match");
        }
        EXPECT_FALSE(verify_minisign(data + "x", file, *pub).ok()) << name;
    }
}

TEST(UpdateArchive, UnpacksPlainFilesAndFolders) {
    TempDir dir;
    auto files = unpack_update_archive(kPlainArchive, dir / "staging");
    ASSERT_TRUE(files.ok()) << files.error();
    // The archive has four entries; the folder share is created but not counted among the files.
    EXPECT_EQ(files->size(), 3u);
    EXPECT_EQ(read_file(dir / "staging" / "share" / "notes.txt"), "notes");
    EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{
                                    "staging", "staging/" + std::string(kReleaseEntry),
                                    "staging/kivoro", "staging/share", "staging/share/notes.txt"}));
}

// In several rows a harmless ok.txt comes ahead of the bad entry, so a refusal that arrives after
// the first file still has to leave nothing behind. The last rows set small limits: 2 MiB of zeros
// against 1 MiB, although they compress to very little, and three entries against two.
TEST(UpdateArchive, RefusesUnsafeEntriesWithoutWritingOutside) {
    struct Case {
        const char* name;
        std::string archive;
        UnpackLimits limits = {};
    } cases[] = {
        {"zip slip", test::make_tar_gz({{"ok.txt", "a"}, {"../evil.txt", "x"}})},
        {"nested zip slip", test::make_tar_gz({{"sub/../../evil.txt", "x"}})},
        {"absolute path", test::make_tar_gz({{"/tmp/kivoro-evil.txt", "x"}})},
        {"symlink",
         test::make_tar_gz({{"link", "", TarEntry::Symlink, "/etc"}, {"link/evil.txt", "x"}})},
        {"hardlink",
         test::make_tar_gz({{"ok.txt", "a"}, {"hard", "", TarEntry::Hardlink, "/etc/passwd"}})},
        {"own folders", test::make_tar_gz({{".kivoro-update-backup/x", "x"}})},
        {"truncated", kPlainArchive.substr(0, kPlainArchive.size() / 2)},
        {"not an archive", "<html>not found</html>"},
        {"empty", test::make_tar_gz({})},
        {"huge", test::make_tar_gz({{"big.bin", std::string(2 * 1024 * 1024, '\0')}}),
         UnpackLimits{10, 1024 * 1024}},
        {"too many entries", test::make_tar_gz({{"a", "1"}, {"b", "2"}, {"c", "3"}}),
         UnpackLimits{2, 1024}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The staging folder lies one level below app, so ../evil.txt, and likewise
        // sub/../../evil.txt, would land in app. Listing the temporary folder from its top would
        // show that file.
        fs::create_directory(dir / "app");
        auto files = unpack_update_archive(c.archive, dir / "app" / "staging", c.limits);
        EXPECT_FALSE(files.ok()) << c.name;
        // The staging folder is gone again and nothing else was written.
        EXPECT_EQ(tree(dir.path()), std::vector<std::string>{"app"}) << c.name;
    }
    // An absolute path would bypass the temporary folder, where the listing above cannot see it.
    EXPECT_FALSE(fs::exists("/tmp/kivoro-evil.txt"));
}

// The old release has one file the new one lacks and one both have. After the switch the first
// must be gone and the second must hold the new text, which tells a replaced folder from one that
// was merely written over.
TEST(UpdateInstall, SwitchesTheWholeReleaseAndKeepsNothingOfTheOld) {
    TempDir dir;
    const fs::path app = dir / "app";
    lay_release(app, "old binary", {{"old-only.txt", "old"}, {"share/notes.txt", "old notes"}});
    // Sets 0755 explicitly, so the comparison at the end does not depend on the umask the test
    // runs under.
    fs::permissions(app, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const TestKey key;
    auto staged = stage_update(with_key(key.public_key_setting()),
                               signed_update(key.sign(kArchive)), kArchive, app);
    ASSERT_TRUE(staged.ok()) << staged.error();
    // Staging goes into a hidden folder next to app, named after it, and not inside it. The
    // application folder therefore keeps its old files until install_update runs, as the next
    // check shows.
    EXPECT_EQ(staged->staging, dir / ".app.kivoro-update");
    EXPECT_EQ(read_file(app / "old-only.txt"), "old");
    ASSERT_TRUE(install_update(*staged, app).ok());
    EXPECT_EQ(
        contents(app),
        (std::map<std::string, std::string>{
            {kReleaseEntry, "[Desktop Entry]"},
            {"kivoro", kNewProgram},
            {kReleaseList, test::release_list_of({"kivoro", kReleaseEntry, "share/notes.txt"})},
            {"share/notes.txt", "notes"}}));
    // The mode comes from the archive entry, 0755. The old program was written without setting
    // one, so this is the new file's own.
    EXPECT_TRUE(fs::status(app / "kivoro").permissions() ==
                (fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                 fs::perms::others_read | fs::perms::others_exec));
    // Nothing is left beside it, and the folder keeps its permissions.
    EXPECT_EQ(tree(dir.path()).size(), tree(app).size() + 1);
    EXPECT_EQ(fs::status(app).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                  fs::perms::others_read | fs::perms::others_exec);
}

// Only a whole release for this machine is staged: anything else is refused before the
// application folder or anything beside it changes.
TEST(UpdateStage, StagesOnlyAWholeReleaseForThisMachine) {
    const TestKey key;
    std::string foreign_machine = kNewProgram;
    // Byte 18 of an ELF header belongs to the field that names the machine. The exclusive or with
    // a value other than zero always changes it, whatever machine the test runs on.
    foreign_machine[18] = static_cast<char>(foreign_machine[18] ^ 0x7f);
    std::string no_list =
        test::make_tar_gz({{"kivoro", "", TarEntry::Folder},
                           {"kivoro/kivoro", kNewProgram, TarEntry::File, "", 0755},
                           {"kivoro/" + std::string(kReleaseEntry), "x"}});
    // The list names kivoro once and is correct in itself; the repetition is in the archive.
    const std::string listed_twice = test::make_tar_gz(
        {{"kivoro/release-files", "release-files\nkivoro\n" + std::string(kReleaseEntry) + "\n"},
         {"kivoro/kivoro", kNewProgram, TarEntry::File, "", 0755},
         {"kivoro/kivoro", kNewProgram, TarEntry::File, "", 0755},
         {"kivoro/" + std::string(kReleaseEntry), "x"}});
    // The list is written by hand because release_list_of, given the names in the archive, would
    // include extra.so.
    const std::string unlisted = test::make_tar_gz(
        {{"kivoro/release-files", "release-files\nkivoro\n" + std::string(kReleaseEntry) + "\n"},
         {"kivoro/kivoro", kNewProgram, TarEntry::File, "", 0755},
         {"kivoro/" + std::string(kReleaseEntry), "x"},
         {"kivoro/extra.so", "x"}});
    const std::string missing = test::make_tar_gz(
        {{"kivoro/release-files", test::release_list_of({"kivoro", kReleaseEntry, "share/a.png"})},
         {"kivoro/kivoro", kNewProgram, TarEntry::File, "", 0755},
         {"kivoro/" + std::string(kReleaseEntry), "x"}});
    // Whole messages are compared, so every row must be stopped by its own rule. The messages
    // about listed files use names relative to the kivoro folder, such as extra.so, while those
    // about archive paths may show the entry as stored, such as kivoro/../x.
    const struct {
        const char* name;
        std::string archive;
        std::string error;
    } cases[] = {
        {"the older layout, without its folder", kPlainArchive,
         "update archive holds an entry outside its kivoro folder: kivoro"},
        {"no list", no_list, "the update holds no list of its files (release-files)"},
        {"a file its list does not name", unlisted,
         "the update holds extra.so, which its list does not name"},
        {"a listed file missing", missing, "the update holds no share/a.png"},
        {"a name twice", listed_twice, "update archive holds kivoro twice"},
        {"no program", test::make_tar_gz({{"kivoro/release-files", "release-files\n"}}),
         "the update's list of files does not name kivoro"},
        {"a program that is not executable", test::release_archive({}, kNewProgram, 0644),
         "the update's kivoro is not executable"},
        {"a program for another machine", test::release_archive({}, foreign_machine),
         "the update's kivoro is not a program for this machine"},
        {"not a program", test::release_archive({}, "#!/bin/sh\n"),
         "the update's kivoro is not a program for this machine"},
        {"an unsafe list", test::release_archive({{"../x", "x"}}),
         "update archive holds an unsafe path: kivoro/../x"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path app = dir / "app";
        lay_release(app, "old binary");
        // Taken from the parent of app, so a staging folder left beside it would change the
        // listing.
        const auto before = tree(dir.path());
        // Each archive is signed properly, so the signature passes and the refusal comes from what
        // the archive holds.
        auto refused = stage_update(with_key(key.public_key_setting()),
                                    signed_update(key.sign(c.archive)), c.archive, app);
        ASSERT_FALSE(refused.ok()) << c.name;
        EXPECT_EQ(refused.error(), c.error) << c.name;
        EXPECT_EQ(tree(dir.path()), before) << c.name;
        EXPECT_EQ(read_file(app / "kivoro"), "old binary") << c.name;
    }
}

// An update replaces the application folder only when it holds nothing but its release's own
// entries; a folder with anything of the person's in it is refused before anything is written,
// naming the first such entry, and every byte of theirs stays.
TEST(UpdateInstall, NeverReplacesAFolderHoldingThePersonsFiles) {
    const TestKey key;
    using Files = std::vector<std::pair<std::string, std::string>>;
    // Rows without a list test the older layout, where the folder cannot say what belongs to it.
    // There the known names of a release pass, such as the icon com.kivoro.desktop.png, while
    // photo.png in the same folder counts as the person's. In the Downloads row three foreign
    // entries are present and .env is named, because it sorts before holiday.jpg and tax-2025.
    const struct {
        const char* name;
        Files release;  // the release's own files, on its list
        Files persons;  // laid beside them, on no list
        bool with_list;
        const char* first;  // the entry the refusal names; nothing: installed
    } cases[] = {
        {"a release folder of its own", {{"share/notes.txt", "n"}}, {}, true, nullptr},
        {"a photo beside the release", {}, {{"holiday.jpg", "jpeg"}}, true, "holiday.jpg"},
        {"a .env with the person's key", {}, {{".env", "OPENAI_API_KEY=sk-mine"}}, true, ".env"},
        {"a second program", {}, {{"other-program", "elf"}}, true, "other-program"},
        {"a file in a folder of the release",
         {{"share/notes.txt", "n"}},
         {{"share/mine.txt", "mine"}},
         true,
         "share/mine.txt"},
        {"unpacked into Downloads the older way",
         {{"share/icons/hicolor/32x32/apps/com.kivoro.desktop.png", "png"}},
         {{"holiday.jpg", "jpeg"}, {"tax-2025/return.pdf", "pdf"}, {".env", "KEY=1"}},
         false,
         ".env"},
        {"the older layout with only its own names",
         {{"share/icons/hicolor/32x32/apps/com.kivoro.desktop.png", "png"},
          {"share/metainfo/com.kivoro.desktop.metainfo.xml", "xml"}},
         {},
         false,
         nullptr},
        {"the older layout with a file of another name",
         {},
         {{"share/icons/hicolor/32x32/apps/photo.png", "png"}},
         false,
         "share/icons/hicolor/32x32/apps/photo.png"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path app = dir / "app";
        lay_release(app, "old binary", c.release, c.with_list);
        // Written after lay_release, so the list does not mention them.
        for (const auto& [name, text] : c.persons) {
            fs::create_directories((app / name).parent_path());
            write_file(app / name, text);
        }
        // Holds the text of each file, the person's included, so a changed byte would show and not
        // just a missing name.
        const auto before = contents(dir.path());
        auto staged = stage_update(with_key(key.public_key_setting()),
                                   signed_update(key.sign(kArchive)), kArchive, app);
        if (c.first == nullptr) {
            ASSERT_TRUE(staged.ok()) << c.name << ": " << staged.error();
            ASSERT_TRUE(install_update(*staged, app).ok()) << c.name;
            EXPECT_EQ(read_file(app / "kivoro"), kNewProgram) << c.name;
            // The old release must be gone from beside app after a completed install: the one
            // extra path is app itself.
            EXPECT_EQ(tree(dir.path()).size(), tree(app).size() + 1) << c.name;
            continue;
        }
        ASSERT_FALSE(staged.ok()) << c.name;
        EXPECT_EQ(staged.error(), foreign_entry_refusal(app, c.first)) << c.name;
        EXPECT_EQ(contents(dir.path()), before) << c.name;
        // contents passes over folders, so this count is what would reveal an empty staging
        // folder.
        EXPECT_EQ(tree(dir.path()).size(), tree(app).size() + 1) << c.name;
    }

    // A file of the person's that arrives after the download is found at the switch.
    TempDir dir;
    const fs::path app = dir / "app";
    lay_release(app, "old binary");
    auto staged = stage_update(with_key(key.public_key_setting()),
                               signed_update(key.sign(kArchive)), kArchive, app);
    ASSERT_TRUE(staged.ok()) << staged.error();
    // The folder passed the check while staging. install_update has to look again, since time
    // passes between download and install and files can appear meanwhile.
    write_file(app / "late.txt", "mine");
    auto refused = install_update(*staged, app);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), foreign_entry_refusal(app, "late.txt"));
    EXPECT_EQ(read_file(app / "late.txt"), "mine");
    EXPECT_EQ(read_file(app / "kivoro"), "old binary");
    // The refused install also removes the staged release, so another attempt has to stage again.
    EXPECT_FALSE(fs::exists(release_side_dir(app)));
}

// The last line may lack its newline. A list that is empty or names just folders is refused, and
// so is a repeated name, where kivoro and kivoro/ count as the same one because a path cannot be
// both a file and a folder.
TEST(ReleaseList, TakesPlainRelativeNamesOnly) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"release-files\nkivoro\nshare/\nshare/a.png\n", true},
        {"kivoro", true},
        {"", false},
        {"share/\n", false},
        {"/etc/passwd\n", false},
        {"share/../../x\n", false},
        {"./kivoro\n", false},
        {"share//a\n", false},
        {"a\tb\n", false},
        {"a\rb\n", false},
        {"a\\b\n", false},
        {"kivoro\nkivoro\n", false},
        {"kivoro\nkivoro/\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_release_list(c.text).ok(), c.ok) << c.text;
}

// A folder that is not an unpacked release (say the folder of the package's program) is never
// replaced, and nothing is staged beside it.
TEST(UpdateInstall, ReplacesOnlyAReleaseFolder) {
    const TestKey key;
    TempDir dir;
    const fs::path bin = dir / "bin";
    fs::create_directory(bin);
    // The program has the expected name, but there is neither a list nor a desktop entry next to
    // it, so the name alone must not make this folder a release.
    write_file(bin / "kivoro", "packaged binary");
    write_file(bin / "other-program", "not ours");
    // Key and signature are in order, which leaves the folder as the reason for the refusal.
    auto refused = stage_update(with_key(key.public_key_setting()),
                                signed_update(key.sign(kArchive)), kArchive, bin);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("only over an unpacked release folder"), std::string::npos);
    EXPECT_EQ(contents(bin), (std::map<std::string, std::string>{{"kivoro", "packaged binary"},
                                                                 {"other-program", "not ours"}}));
    EXPECT_FALSE(fs::exists(release_side_dir(bin)));
}

// A kill at any moment of an install leaves the application folder holding one whole release,
// the old or the new one; the next start removes what the update left beside it, and only
// what a release owns.
TEST(UpdateInstall, AKillAtAnyStepLeavesOneWholeReleaseThatTheNextStartTidies) {
    // The kill is played out by stopping at a chosen point and leaving the disk as it is. Each row
    // then asks two things: whether app holds one whole release at that moment, and whether
    // repair_cut_install removes the side folder without touching app.
    const TestKey key;
    const std::map<std::string, std::string> old_release{
        {kReleaseEntry, "[Desktop Entry]"},
        {"kivoro", "old binary"},
        {"old-only.txt", "old"},
        {kReleaseList, test::release_list_of({"kivoro", kReleaseEntry, "old-only.txt"})}};
    const std::map<std::string, std::string> new_release{
        {kReleaseEntry, "[Desktop Entry]"},
        {"kivoro", kNewProgram},
        {"share/notes.txt", "notes"},
        {kReleaseList, test::release_list_of({"kivoro", kReleaseEntry, "share/notes.txt"})}};
    // The switch is the dividing line: rows stopped before it expect the old release, rows stopped
    // after it the new one. whole points to one of the two maps above, which outlive the loop.
    struct Case {
        const char* name;
        std::optional<SwitchStep> killed_after;  // nothing: during the unpack
        bool half_removed;                       // killed while the old release was removed
        const std::map<std::string, std::string>* whole;
    } cases[] = {
        {"during the unpack", std::nullopt, false, &old_release},
        {"after the check", SwitchStep::Checked, false, &old_release},
        {"after the sync", SwitchStep::Synced, false, &old_release},
        {"after the switch", SwitchStep::Switched, false, &new_release},
        {"while removing the old release", SwitchStep::Switched, true, &new_release},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path app = dir / "app";
        lay_release(app, "old binary", {{"old-only.txt", "old"}});
        const fs::path side = release_side_dir(app);
        if (!c.killed_after) {
            // The list comes first; some files written, the rest never came.
            fs::create_directories(side / "share");
            write_file(side / kReleaseList, new_release.at(kReleaseList));
            // The text is the beginning of "notes", like a file whose writing was cut off. The
            // repair must remove it by its name and not expect its contents to match.
            write_file(side / "share" / "notes.txt", "no");
        } else {
            auto staged = stage_update(with_key(key.public_key_setting()),
                                       signed_update(key.sign(kArchive)), kArchive, app);
            ASSERT_TRUE(staged.ok()) << c.name << ": " << staged.error();
            const SwitchStep stop = *c.killed_after;
            // The hook is told each step and ends the install by returning false. The call still
            // reports success, and the cleaning that would follow is left undone, as after a kill.
            ASSERT_TRUE(
                install_update(*staged, app, [stop](SwitchStep step) { return step != stop; }).ok())
                << c.name;
            ASSERT_TRUE(fs::exists(side)) << c.name;
            // After the switch the side folder holds the old release. Without its program it is
            // incomplete, and the repair has to cope with listed files that are already gone.
            if (c.half_removed) fs::remove(side / "kivoro");
        }
        EXPECT_EQ(contents(app), *c.whole) << c.name;
        auto repaired = repair_cut_install(app);
        ASSERT_TRUE(repaired.ok()) << c.name << ": " << repaired.error();
        // True means that something was removed; on the next call, with nothing left over, the
        // result is false and still no error.
        EXPECT_TRUE(*repaired) << c.name;
        EXPECT_EQ(tree(dir.path()).size(), tree(app).size() + 1) << c.name;
        EXPECT_EQ(contents(app), *c.whole) << c.name;
        // A start with nothing left over changes nothing.
        EXPECT_FALSE(*repair_cut_install(app)) << c.name;
    }

    // The repair removes only names a release owns: anything else beside it stays, and says so.
    for (const bool with_list : {true, false}) {
        TempDir dir;
        const fs::path app = dir / "app";
        lay_release(app, "new binary");
        const fs::path side = release_side_dir(app);
        // The metainfo file is one of the names the older layout is known by, so it counts as part
        // of a release with the list and also without it.
        lay_release(side, "old binary", {{"share/metainfo/com.kivoro.desktop.metainfo.xml", "x"}},
                    with_list);
        write_file(side / "return.pdf", "the person's");
        auto kept = repair_cut_install(app);
        ASSERT_FALSE(kept.ok()) << with_list;
        EXPECT_EQ(kept.error(), "kept " + side.string() +
                                    ": it holds return.pdf, which is not part of the release")
            << with_list;
        // Reporting an error does not mean nothing was done: the release's own files are gone, and
        // just the foreign one remains in the kept folder.
        EXPECT_EQ(contents(side),
                  (std::map<std::string, std::string>{{"return.pdf", "the person's"}}))
            << with_list;
        EXPECT_EQ(read_file(app / "kivoro"), "new binary");
    }
}

// The folder holds a lone program, which would be refused as no release. The exact messages in the
// first two rows therefore also show the order: key and signature are checked before the folder is
// looked at.
TEST(UpdateStage, WritesNothingWithoutAKeyOrAValidSignature) {
    const TestKey key;
    const TestKey other;
    struct Case {
        const char* name;
        std::string pubkey;
        std::string signature;
        // Null where any refusal will do and the wording is not compared.
        const char* error;
    } cases[] = {
        {"no key in the build", "", key.sign(kArchive), kNoUpdateKey},
        {"other key", key.public_key_setting(), other.sign(kArchive),
         "update signature was made with another key"},
        {"unsigned", key.public_key_setting(), "", nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path app = dir / "app";
        fs::create_directory(app);
        write_file(app / "kivoro", "old binary");
        auto staged = stage_update(with_key(c.pubkey), signed_update(c.signature), kArchive, app);
        ASSERT_FALSE(staged.ok()) << c.name;
        if (c.error != nullptr) {
            EXPECT_EQ(staged.error(), c.error) << c.name;
        }
        // The listing is that of app itself, with the one file written above.
        EXPECT_EQ(tree(app), std::vector<std::string>{"kivoro"}) << c.name;
    }
}

// The signed file name says which release the signature covers; only the offered version, for
// this machine and newer than the running one, is staged.
TEST(UpdateStage, StagesOnlyTheSignedReleaseTheFeedOffers) {
    const TestKey key;
    const std::string arch = update_arch();
    // Picks whichever of the two names this machine does not have, so the row for another machine
    // works on both.
    const std::string other_arch = arch == "x86_64" ? "aarch64" : "x86_64";
    // The archive bytes are the same in each row. What changes is the signed comment and the
    // offered version, so the outcome depends on how these two compare with each other, with the
    // machine and with the running 0.1.10. An archive signed as 0.1.5 and offered as 9.9.9 is
    // refused for the mismatch, while 0.1.9 offered as itself is refused for its age.
    struct Case {
        const char* name;
        std::string comment;
        const char* offered;
        std::string error;  // a part of it; empty: staged
    } cases[] = {
        {"the offered newer release", test::release_comment("0.2.0"), "0.2.0", ""},
        {"legacy comment without hashed", "timestamp:1\tfile:kivoro_0.2.0_" + arch + ".tar.gz",
         "0.2.0", ""},
        {"an older release offered as newer", test::release_comment("0.1.5"), "9.9.9",
         "the signed archive is version 0.1.5, but the feed offers 9.9.9"},
        {"the running version", test::release_comment("0.1.10"), "0.1.10",
         "version 0.1.10 is not newer than the running version 0.1.10"},
        {"an older release as itself", test::release_comment("0.1.9"), "0.1.9", "not newer"},
        {"another machine", test::release_comment("0.2.0", other_arch), "0.2.0",
         "is for " + other_arch},
        {"no file name", "timestamp:1", "0.2.0", "names no release archive"},
        {"the name only in free text", "timestamp:1 kivoro_0.2.0_" + arch + ".tar.gz", "0.2.0",
         "names no release archive"},
        {"not a release name", "timestamp:1\tfile:update.tar.gz", "0.2.0",
         "update.tar.gz is not a release archive"},
        {"no version", "timestamp:1\tfile:kivoro__" + arch + ".tar.gz", "0.2.0",
         "is not a release archive"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path app = dir / "app";
        lay_release(app, "old binary");
        const auto before = tree(app);
        // The comment is signed along with the archive, so the signature is valid in every row,
        // even where the comment names no archive at all.
        UpdateInfo update = signed_update(key.sign(kArchive, true, c.comment));
        update.version = c.offered;
        auto staged = stage_update(with_key(key.public_key_setting()), update, kArchive, app);
        if (c.error.empty()) {
            ASSERT_TRUE(staged.ok()) << c.name << ": " << staged.error();
            continue;
        }
        ASSERT_FALSE(staged.ok()) << c.name;
        // Looks for a part of the message, as several rows give just the fragment that tells their
        // reason apart.
        EXPECT_NE(staged.error().find(c.error), std::string::npos)
            << c.name << ": " << staged.error();
        EXPECT_EQ(tree(app), before) << c.name;
        // The staging folder would lie beside app, outside the listing compared above.
        EXPECT_FALSE(fs::exists(release_side_dir(app))) << c.name;
    }
}

// Three outcomes have to stay apart: a newer version gives a value, the same or an older one gives
// success without a value, and a text that is no feed or lacks this platform gives an error.
TEST(UpdateFeed, OffersOnlyANewerVersionForThisPlatform) {
    const std::string platform = update_target();
    auto feed = [&](const std::string& version) {
        return R"({"version":")" + version + R"(","notes":"n","pub_date":"2026-01-01T00:00:00Z",
                  "platforms":{")" +
               platform + R"(":{"url":"http://127.0.0.1/a.tar.gz","signature":"s"}}})";
    };
    auto newer = read_update_feed(feed("v0.2.0"), "0.1.10");
    ASSERT_TRUE(newer.ok()) << newer.error();
    ASSERT_TRUE(newer->has_value());
    // The leading v of the feed's version is dropped, so the number can be compared with the one
    // in the archive name.
    EXPECT_EQ((*newer)->version, "0.2.0");
    EXPECT_EQ((*newer)->current_version, "0.1.10");
    // 0.1.9 is the telling one: compared as text it would come after 0.1.10 and be offered.
    for (const char* same_or_older : {"0.1.10", "0.1.9", "0.0.99"}) {
        auto none = read_update_feed(feed(same_or_older), "0.1.10");
        ASSERT_TRUE(none.ok());
        EXPECT_FALSE(none->has_value()) << same_or_older;
    }
    EXPECT_TRUE(is_newer_version("0.1.11", "0.1.10"));
    // A version that cannot be read counts as not newer, so it is not offered.
    EXPECT_FALSE(is_newer_version("banana", "0.1.10"));
    EXPECT_FALSE(read_update_feed("<html>", "0.1.10").ok());
    // The version is newer, yet without an entry for this platform there is nothing to download,
    // and that is an error and not the same as being up to date.
    EXPECT_FALSE(read_update_feed(R"({"version":"9.0.0","platforms":{}})", "0.1.10").ok());
    EXPECT_EQ(fill_feed_address("http://x/{{target}}/{{current_version}}", "0.1.10"),
              "http://x/linux/0.1.10");
}

// The feed at /latest.json offers 0.2.0 at /kivoro.tar.gz with the signature of kArchive;
// /kivoro.tar.gz serves `archive` as it is at each request.
void serve_release(test::FakeHttpServer& server, const TestKey& key, const std::string& archive) {
    const std::string base = server.base_url();
    // The handlers keep references to key and archive, so both must outlive the server; base is
    // local to this function and is copied. Because the archive is read at each request, a test
    // can change what is served between two downloads while the offered signature stays that of
    // kArchive.
    server.http().Get(
        "/latest.json", [&key, base](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"version":"0.2.0","platforms":{")" + update_target() +
                                R"(":{"url":")" + base + R"(/kivoro.tar.gz","signature":")" +
                                key.sign(kArchive) + R"("}}})",
                            "application/json");
        });
    server.http().Get("/kivoro.tar.gz",
                      [&archive](const httplib::Request&, httplib::Response& res) {
                          res.set_content(archive, "application/gzip");
                      });
}

TEST(UpdateServer, ChecksDownloadsAndRefusesATamperedArchive) {
    const TestKey key;
    // Declared before the server, so it is destroyed after it; the handler still refers to this
    // string.
    std::string served = kArchive;
    test::FakeHttpServer server;
    const std::string base = server.base_url();
    serve_release(server, key, served);
    // 204 is the feed's way of saying there is no update, and the check must report success
    // without a value. A 500 must come out as an error.
    server.http().Get("/none.json",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.http().Get("/broken.json",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    server.start();

    UpdaterSettings settings = with_key(key.public_key_setting());
    settings.endpoint = base + "/latest.json";
    // The test server speaks plain HTTP, and the archive address in its feed is refused without
    // this permission.
    settings.allow_loopback_http = true;
    auto found = check_for_update(settings);
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_TRUE(found->has_value());

    TempDir dir;
    const fs::path app = dir / "app";
    lay_release(app, "old binary");

    // Damages the bytes after the check has found the update, so the feed and its signature are
    // still right and the archive alone is wrong.
    served[served.size() / 2] ^= 0x01;
    auto refused = download_update(settings, **found, app);
    ASSERT_FALSE(refused.ok());
    // Just the old release is left: neither the archive nor a staging folder remains after the
    // refusal.
    EXPECT_EQ(tree(dir.path()),
              (std::vector<std::string>{"app", "app/" + std::string(kReleaseEntry), "app/kivoro",
                                        "app/release-files"}));

    // The update found earlier is used again, which shows that a refused download does not spoil
    // it and no new check is needed.
    served = kArchive;
    auto staged = download_update(settings, **found, app);
    ASSERT_TRUE(staged.ok()) << staged.error();
    ASSERT_TRUE(install_update(*staged, app).ok());
    EXPECT_EQ(read_file(app / "kivoro"), kNewProgram);

    settings.endpoint = base + "/none.json";
    auto none = check_for_update(settings);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
    settings.endpoint = base + "/broken.json";
    EXPECT_FALSE(check_for_update(settings).ok());
}

// The counter in the handler is the real measure: a refusal could return the right message and
// still have contacted the server. Updates need both an endpoint and a key, and the table goes
// through the four combinations.
TEST(UpdateServer, ABuildWithoutAKeyNeverAsksTheFeed) {
    const TestKey key;
    std::atomic<int> asked{0};
    test::FakeHttpServer server;
    server.http().Get("/latest.json", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.status = 204;
    });
    server.start();
    const std::string feed = server.base_url() + "/latest.json";

    struct Case {
        std::string endpoint;
        std::string pubkey;
        bool available;
    };
    const Case cases[] = {
        {feed, key.public_key_setting(), true},
        {feed, "", false},
        {"", key.public_key_setting(), false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        UpdaterSettings settings = with_key(c.pubkey);
        settings.endpoint = c.endpoint;
        settings.current_version = "0.1.10";
        EXPECT_EQ(updates_available(settings), c.available) << c.endpoint << " / " << c.pubkey;
        // Leaves the one row with a feed and no key, the case where a request would be possible
        // but must not be made.
        if (c.available || c.endpoint.empty()) continue;
        auto refused = check_for_update(settings);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), kNoUpdateKey);
    }
    // Installed from the package: the package manager updates it, whatever the build holds.
    UpdaterSettings packaged = with_key(key.public_key_setting());
    packaged.endpoint = feed;
    // Takes precedence over key and endpoint, which are both present here.
    packaged.from_package = true;
    EXPECT_FALSE(updates_available(packaged));
    // The download is given an empty signature, no address and a folder that need not exist. It
    // still answers with the package message, so that check comes before the others.
    for (const auto& refused : {check_for_update(packaged).error(),
                                download_update(packaged, signed_update(""), "/nowhere").error()}) {
        EXPECT_EQ(refused, kUpdatesFromPackage);
    }
    // Covers the keyless row and both calls of the packaged build.
    EXPECT_EQ(asked.load(), 0);
    // The same feed is asked once the build has a key.
    UpdaterSettings keyed = with_key(key.public_key_setting());
    keyed.endpoint = feed;
    ASSERT_TRUE(check_for_update(keyed).ok());
    // Shows that the counter works, so the zero above means that no request was made and not that
    // the handler was out of reach.
    EXPECT_EQ(asked.load(), 1);
}

TEST(UpdateServer, DownloadsOnlyFromHttpsOrAnAllowedLoopbackAddress) {
    struct Case {
        const char* url;
        bool allowed;           // with loopback "http:" allowed (test builds)
        bool allowed_in_build;  // without
    } cases[] = {
        {"https://updates.kivoro.example/kivoro_0.2.0_x86_64.tar.gz", true, true},
        {"HTTPS://updates.kivoro.example/a.tar.gz", true, true},
        {"http://127.0.0.1:8123/a.tar.gz", true, false},
        {"http://localhost/a.tar.gz", true, false},
        {"http://[::1]:8123/a.tar.gz", true, false},
        {"http://updates.kivoro.example/a.tar.gz", false, false},
        {"http://127.0.0.1.kivoro.example/a.tar.gz", false, false},
        {"http://127.0.0.1@kivoro.example/a.tar.gz", false, false},
        {"http://[::1].kivoro.example/a.tar.gz", false, false},
        {"ftp://127.0.0.1/a.tar.gz", false, false},
        {"file:///tmp/a.tar.gz", false, false},
        {"https://", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_download_address(c.url, true).ok(), c.allowed) << c.url;
        // https is accepted with either setting; the permission adds loopback HTTP and nothing for
        // other hosts.
        EXPECT_EQ(check_download_address(c.url, false).ok(), c.allowed_in_build) << c.url;
    }

    // A build that does not allow loopback "http:" does not even ask for the archive.
    const TestKey key;
    std::atomic<int> asked{0};
    test::FakeHttpServer server;
    server.http().Get("/kivoro.tar.gz", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_content(kArchive, "application/gzip");
    });
    server.start();
    TempDir dir;
    const fs::path app = dir / "app";
    fs::create_directory(app);
    write_file(app / "kivoro", "old binary");
    // A valid signature for the served archive, so the address is the first thing that can be
    // refused.
    UpdateInfo update = signed_update(key.sign(kArchive));
    update.url = server.base_url() + "/kivoro.tar.gz";
    // with_key leaves the loopback permission off, as in a build for users.
    auto refused = download_update(with_key(key.public_key_setting()), update, app);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "update refused: the download address is not an https: address");
    EXPECT_EQ(asked.load(), 0);
    EXPECT_EQ(tree(app), std::vector<std::string>{"kivoro"});
}

// A loopback server that takes one request and then stalls: it answers nothing, or a long body
// one byte at a time.
class StallingServer {
  public:
    // The thread uses the other members through this. It is started in the constructor's body,
    // when they are all initialised.
    explicit StallingServer(bool trickle) {
        thread_ = std::thread([this, trickle] {
            // Blocks until a client connects. When no client comes, the destructor shuts the
            // listener down, accept fails and the thread ends.
            const int client = ::accept(listener_.fd(), nullptr, nullptr);
            if (client < 0) return;
            (void)test::read_request_head(client);
            // 100000 bytes at one every 100 ms would take 10000 seconds, so the body cannot finish
            // within any time-out used here.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
            if (trickle) ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            while (!stop_) {
                // Fails once the client has closed the connection, which ends the loop before
                // stop_ is set. MSG_NOSIGNAL turns the write to a closed socket into an error;
                // otherwise SIGPIPE would end the whole test program.
                if (trickle && ::send(client, "x", 1, MSG_NOSIGNAL) != 1) break;
                // Set once the request has been read and, when trickling, after a first byte of
                // the body has gone out. A test that sees it can cancel in the middle of a
                // transfer.
                stalled_ = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ::close(client);
        });
    }
    ~StallingServer() {
        // The flag must be set before the join, or the thread would go on looping. Between them
        // the listener is shut down for a thread still waiting in accept.
        stop_ = true;
        ::shutdown(listener_.fd(), SHUT_RDWR);
        thread_.join();
    }
    // The running thread holds a pointer to this object, so it must not be copied.
    StallingServer(const StallingServer&) = delete;
    StallingServer& operator=(const StallingServer&) = delete;

    std::string base_url() const { return listener_.base_url(); }
    // The request has arrived and the server is holding it.
    bool stalled() const { return stalled_; }

  private:
    test::SilentListener listener_;
    // Written by one thread and read by the other, here and in stalled_, hence atomic.
    std::atomic<bool> stop_{false};
    std::atomic<bool> stalled_{false};
    std::thread thread_;
};

// Polls every 10 ms, 2000 times at most, so it gives up after about 20 seconds. A condition that
// already holds returns without sleeping. It is called repeatedly and once more for the result, so
// it should have no side effects.
bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Quitting sets the cancel flag: a check or download waiting on a stalled server ends soon
// after (long before its own time-out), with nothing staged in the application folder.
TEST(UpdateCancel, EndsAStalledCheckOrDownloadWithNothingStaged) {
    const TestKey key;
    // The check runs against the silent server and the download against the trickling one, so the
    // flag is tested both while waiting for an answer and while a body is coming in.
    for (const bool download : {false, true}) {
        StallingServer server(download);
        TempDir dir;
        const fs::path app = dir / "app";
        lay_release(app, "old binary");
        const auto before = tree(dir.path());
        UpdaterSettings settings = with_key(key.public_key_setting());
        settings.allow_loopback_http = true;
        settings.endpoint = server.base_url() + "/latest.json";
        // Twice the 30 seconds the test waits below, so an end within that wait cannot be the
        // time-out.
        settings.feed_timeout = std::chrono::seconds(60);
        settings.download_timeout = std::chrono::seconds(60);
        UpdateInfo update = signed_update(key.sign(kArchive));
        update.url = server.base_url() + "/kivoro.tar.gz";
        CancelFlag cancel{false};
        // The lambda refers to locals of this pass. The future of std::async waits for its task
        // when destroyed, and it is declared after them, so they outlive the task even when an
        // assertion leaves the function early.
        auto running = std::async(std::launch::async, [&]() -> std::string {
            if (download) {
                auto staged = download_update(settings, update, app, &cancel);
                return staged ? "staged" : staged.error();
            }
            auto found = check_for_update(settings, &cancel);
            return found ? "found" : found.error();
        });
        // Without this the flag could be set before the request is sent, and the test would not
        // show that a wait in progress is broken off.
        ASSERT_TRUE(eventually([&] { return server.stalled(); })) << download;
        cancel = true;
        ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << download;
        // The message tells a cancelled transfer from one that failed because the connection
        // broke.
        EXPECT_EQ(running.get(), kUpdateCancelled) << download;
        EXPECT_EQ(tree(dir.path()), before) << download;
    }

    // Archive bytes at hand are not unpacked once the flag is set.
    TempDir dir;
    const fs::path app = dir / "app";
    fs::create_directory(app);
    // Set from the start, with valid key, signature and archive. The folder is empty and so no
    // release, yet the answer is the cancellation, which means the flag is looked at before the
    // folder.
    CancelFlag cancel{true};
    auto staged = stage_update(with_key(key.public_key_setting()),
                               signed_update(key.sign(kArchive)), kArchive, app, &cancel);
    ASSERT_FALSE(staged.ok());
    EXPECT_EQ(staged.error(), kUpdateCancelled);
    EXPECT_TRUE(tree(app).empty());
}

// The jobs of one run: the check finds, the download stages what the check found, the install
// uses the staged release up; one step at a time.
TEST(UpdateSession, FoundThenStagedThenInstalledOneStepAtATime) {
    const TestKey key;
    test::FakeHttpServer server;
    const std::string base = server.base_url();
    serve_release(server, key, kArchive);
    server.start();
    UpdaterSettings settings = with_key(key.public_key_setting());
    settings.endpoint = base + "/latest.json";
    settings.allow_loopback_http = true;
    TempDir dir;
    const fs::path app = dir / "app";
    lay_release(app, "old binary");
    UpdateSession session;

    // begin_update_step claims the session and end_update_step gives it back. The refused second
    // call must not disturb the claim, and a single end has to be enough to let the next step
    // begin.
    ASSERT_TRUE(begin_update_step(session).ok());
    auto second = begin_update_step(session);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), kUpdateBusy);
    end_update_step(session);
    ASSERT_TRUE(begin_update_step(session).ok());
    end_update_step(session);

    // Both steps depend on what an earlier one left in the session, and on an empty session they
    // answer with an error. The step functions are called directly here, without a claim: taking
    // it is up to the caller.
    EXPECT_EQ(download_update_step(session, settings, app).error(),
              "no update was found by the last check");
    EXPECT_EQ(install_update_step(session, app).error(), "no update has been downloaded");

    auto found = check_update_step(session, settings);
    ASSERT_TRUE(found.ok()) << found.error();
    // The result goes to the caller and is kept in the session as well, where the download takes
    // it from.
    ASSERT_TRUE(found->has_value() && session.found);
    EXPECT_EQ(session.found->version, "0.2.0");

    auto downloaded = download_update_step(session, settings, app);
    ASSERT_TRUE(downloaded.ok()) << downloaded.error();
    ASSERT_TRUE(session.staged);
    // The download ends with a staged folder and the old program still in place; the switch
    // belongs to the next step alone.
    EXPECT_TRUE(fs::is_directory(session.staged->staging));
    EXPECT_EQ(read_file(app / "kivoro"), "old binary");

    ASSERT_TRUE(install_update_step(session, app).ok());
    EXPECT_EQ(read_file(app / "kivoro"), kNewProgram);
    // A finished install clears the staged release, so a second call finds nothing and cannot run
    // on a folder that is gone.
    EXPECT_FALSE(session.staged);
    EXPECT_EQ(install_update_step(session, app).error(), "no update has been downloaded");
}

// At quit a staged release is removed: at once when no step runs, else by the step using it;
// no step starts after.
TEST(UpdateSession, QuittingDiscardsTheStagingAndRefusesNewSteps) {
    const TestKey key;
    // The two passes differ in who removes the staging: with no step running, quitting does it;
    // with one running, the folder may be in use and must stay until that step sees the quit.
    for (const bool step_running : {false, true}) {
        TempDir dir;
        const fs::path app = dir / "app";
        lay_release(app, "old binary");
        UpdateSession session;
        auto staged = stage_update(with_key(key.public_key_setting()),
                                   signed_update(key.sign(kArchive)), kArchive, app);
        ASSERT_TRUE(staged.ok()) << staged.error();
        // Copied before the move below, because the path is needed after the session has let go of
        // the release.
        const fs::path staging = staged->staging;
        // Placed into the session directly, which gives the state after a download without a
        // server.
        session.staged = std::move(staged).value();
        if (step_running) {
            ASSERT_TRUE(begin_update_step(session).ok());
        }

        quit_update_session(session);
        // The folder exists after quitting exactly when a step is running.
        EXPECT_EQ(fs::exists(staging), step_running) << step_running;
        if (step_running) {
            // The step notices the quit, installs nothing and removes the staging itself, which
            // the next line confirms while the claim is still held.
            EXPECT_EQ(install_update_step(session, app).error(), kUpdateCancelled);
            EXPECT_FALSE(fs::exists(staging));
            end_update_step(session);
        }
        EXPECT_FALSE(session.staged) << step_running;
        // Asked after the running step has ended, so the refusal comes from the quit and not from
        // a session that is busy.
        auto refused = begin_update_step(session);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), kUpdateQuitting);
        EXPECT_EQ(read_file(app / "kivoro"), "old binary");
    }
}

}  // namespace
}  // namespace kivoro
