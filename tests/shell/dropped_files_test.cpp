// The files of a drop on the window: the page may read exactly those, each once, and a drop
// never hands out what the file actions refuse (hidden places, the app's own data, FIFOs,
// folders, files above the size bound). The file chosen in the open dialog is read under the
// same rule.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "lib/app/app_context.hpp"
#include "run_operation.hpp"
#include "shell/ops/dropped_files.hpp"
#include "support/temp_dir.hpp"

namespace kivoro::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
  public:
    // The old value is copied into a std::string before setenv runs, because the pointer from
    // getenv may not survive the change. A variable that was not set leaves old_ empty, and the
    // destructor then unsets it again instead of leaving an empty value behind.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; the string literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

// The stream is a temporary that closes at the end of its statement, so the text is in the file
// when this returns and a read straight after sees it.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Member order matters. The folders exist before the variables point at them, and the variables
// are set before the context is built. Destruction runs backwards, so the old environment is back
// before the folders' objects go.
struct DropFixture {
    test::TempDir home;
    test::TempDir data;
    ScopedEnv home_env{"HOME", home.path().string()};
    ScopedEnv data_env{"XDG_DATA_HOME", data.path().string()};
    AppContext context;
    ShellEnv env{context, nullptr, {}};

    // Building the arguments with json and dump() escapes the path, so blanks and quotes in a file
    // name reach the operation intact.
    OperationResult read(const fs::path& path) {
        return run_on_text(env, {"fs", "read_file"}, json{{"path", path.string()}}.dump());
    }
    OperationResult stat(const fs::path& path) {
        return run_on_text(env, {"fs", "stat"}, json{{"path", path.string()}}.dump());
    }
};

QStringList paths_of(std::initializer_list<fs::path> paths) {
    QStringList out;
    for (const fs::path& p : paths) out << QString::fromStdString(p.string());
    return out;
}

// A grant is used up by reading: photo is read once and then stands first in the list of refused
// paths.
TEST(DroppedFiles, ExactlyTheDroppedFilesAreReadEachOnce) {
    DropFixture f;
    const fs::path photo = f.home / "Pictures" / "cat photo.png";
    const fs::path beside = f.home / "Pictures" / "other.png";
    // The length is given because the bytes hold a NUL: 4 for \x89PNG, then \0 and \x01, makes 6.
    // Built from the bare literal, the string would stop after 4.
    write(photo, std::string("\x89PNG\0\x01", 6));
    write(beside, "not dropped");
    grant_dropped_files(paths_of({photo}));

    auto first = f.read(photo);
    ASSERT_TRUE(first.ok()) << first.error();
    // read_file answers with base64 text, so it is decoded before the bytes are compared.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(first.value().get<std::string>())),
              QByteArray("\x89PNG\0\x01", 6));

    const std::string outside = "(outside the allowed file scope)";
    for (const fs::path& refused :
         {photo, beside, f.home / "Pictures", f.home / "Pictures" / "." / "cat photo.png"}) {
        auto result = f.read(refused);
        ASSERT_FALSE(result.ok()) << refused;
        // The error repeats the path as it was asked for, so the spelling with "." keeps its dot
        // in the message.
        EXPECT_EQ(result.error(), "forbidden path: " + refused.string() + " " + outside);
    }

    // Asking for the size needs a grant too; otherwise the page could probe for files that were
    // not dropped.
    EXPECT_EQ(f.stat(beside).error(), "forbidden path: " + beside.string() + " " + outside);

    // A new drop takes the place of the last one.
    grant_dropped_files(paths_of({photo, beside}));
    // The second call replaces the list instead of adding to it: photo was granted just before and
    // never read since, yet it is refused.
    grant_dropped_files(paths_of({beside}));
    EXPECT_FALSE(f.read(photo).ok());
    EXPECT_TRUE(f.read(beside).ok());
}

// All the paths are granted in one drop, so a refusal here comes from the rule about that file and
// not from a missing grant.
TEST(DroppedFiles, ADropHandsOutNothingTheFileActionsRefuse) {
    DropFixture f;
    const fs::path hidden = f.home / ".ssh" / "id_ed25519";
    const fs::path dotfile = f.home / ".bash_history";
    const fs::path own_data = f.data / "com.kivoro.desktop" / "poddo.sqlite3";
    // The link lies in a visible folder and only its target is hidden. The expected error names
    // the link but gives the reason that belongs to the target.
    const fs::path link_to_hidden = f.home / "Desktop" / "key.txt";
    const fs::path fifo = f.home / "pipe.txt";
    const fs::path folder = f.home / "Documents";
    const fs::path big = f.home / "big.mp4";
    const fs::path at_bound = f.home / "bound.mp4";
    // A second name of a file lets its bytes out from wherever the other name lives.
    const fs::path linked = f.home / "Desktop" / "copy.txt";
    write(hidden, "secret");
    write(dotfile, "history");
    write(own_data, "store");
    fs::create_directories(link_to_hidden.parent_path());
    fs::create_symlink(hidden, link_to_hidden);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    // The file is made empty and then stretched, so its size is set without writing that many
    // bytes from here.
    write(big, "");
    fs::resize_file(big, kMaxDroppedFileBytes + 1);
    write(at_bound, "");
    // Exactly the bound is still read, while one byte more in big is refused; the pair pins the
    // comparison at its edge.
    fs::resize_file(at_bound, kMaxDroppedFileBytes);
    write(f.home / "Documents" / "original.txt", "in two places");
    fs::create_hard_link(f.home / "Documents" / "original.txt", linked);

    struct Case {
        fs::path path;
        std::string error;  // empty: read
    };
    const std::string hidden_text = "(a hidden place or the app's own data)";
    const Case cases[] = {
        {hidden, "forbidden path: " + hidden.string() + " " + hidden_text},
        {dotfile, "forbidden path: " + dotfile.string() + " " + hidden_text},
        {own_data, "forbidden path: " + own_data.string() + " " + hidden_text},
        {link_to_hidden, "forbidden path: " + link_to_hidden.string() + " " + hidden_text},
        {fifo, "not a regular file: " + fifo.string()},
        {folder, "not a regular file: " + folder.string()},
        {big, "file too large: " + big.string()},
        {linked, "forbidden path: " + linked.string() + " (a file with more than one hard link)"},
        {f.home / "gone.txt", "failed to read file: " + (f.home / "gone.txt").string()},
        {at_bound, ""},
    };
    // gone.txt is granted as well although it was never created, so its case fails at the read and
    // not for want of a grant.
    QStringList all;
    for (const Case& c : cases) all << QString::fromStdString(c.path.string());
    grant_dropped_files(all);

    const auto started = std::chrono::steady_clock::now();
    // The size is told before any read, by the same rule, and any number of times.
    for (const Case& c : cases) {
        // Asking twice shows that the size does not use up the grant, unlike a read.
        for (int again = 0; again < 2; ++again) {
            auto size = f.stat(c.path);
            if (c.error.empty()) {
                ASSERT_TRUE(size.ok()) << c.path << ": " << size.error();
                EXPECT_EQ(size.value(), json({{"size", kMaxDroppedFileBytes}}));
            } else {
                ASSERT_FALSE(size.ok()) << c.path;
                EXPECT_EQ(size.error(), c.error);
            }
        }
    }
    // The reads come after all the size calls, so the success of at_bound also proves that its
    // grant was still there.
    for (const Case& c : cases) {
        auto result = f.read(c.path);
        if (c.error.empty()) {
            EXPECT_TRUE(result.ok()) << c.path << ": " << result.error();
        } else {
            ASSERT_FALSE(result.ok()) << c.path;
            EXPECT_EQ(result.error(), c.error);
        }
    }
    // The FIFO had no writer: it was never waited on.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// The open dialog answers with `chosen`, and the page reads it as the backup picker does.
OperationResult read_chosen(DropFixture& f, const fs::path& chosen, std::int64_t max_bytes) {
    // The answer must stay set while the dialog operation runs. It is taken back on return, so one
    // case cannot answer for the next.
    ScopedEnv answer("KIVORO_TEST_DIALOG_PATH", chosen.string());
    auto opened = run_on_text(f.env, {"dialog", "open"}, "{}");
    // A failed open is returned as it is, so its error text shows up in the caller's comparison
    // instead of a later read error.
    if (!opened.ok()) return opened;
    return run_on_text(f.env, {"fs", "read_text_file"},
                       json{{"path", chosen.string()}, {"maxBytes", max_bytes}}.dump());
}

TEST(ChosenFile, TheOpenDialogsFileIsReadUnderTheDropsRule) {
#ifndef KIVORO_TEST_OVERRIDES
    // GTEST_SKIP returns from the test, so in such a build no dialog is opened that would wait for
    // a user.
    GTEST_SKIP() << "only a test build lets the environment answer the open dialog";
#endif
    DropFixture f;
    const fs::path key = f.home / ".ssh" / "id_rsa";
    const fs::path recipe = f.home / "Documents" / "recipe.txt";
    // The pipe has the name of a backup: the kind of file decides, not the extension.
    const fs::path fifo = f.home / "Documents" / "backup.kivoro";
    const fs::path backup = f.home / "Documents" / "my backup.kivoro";
    write(key, "secret");
    fs::create_directories(recipe.parent_path());
    // The link gives the key a harmless name in a visible folder. It also raises the link count of
    // the key itself to two, yet the key's case expects the hidden place error, so that reason is
    // reported before the one about hard links.
    fs::create_hard_link(key, recipe);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The text is 13 bytes long, which is the number in the error when the limit is 4.
    write(backup, "KIVORO BACKUP");

    const auto started = std::chrono::steady_clock::now();
    struct Case {
        fs::path path;
        std::int64_t max_bytes;
        std::string error;
    };
    const Case cases[] = {
        {recipe, 1024,
         "forbidden path: " + recipe.string() + " (a file with more than one hard link)"},
        {fifo, 1024, "not a regular file: " + fifo.string()},
        {key, 1024, "forbidden path: " + key.string() + " (a hidden place or the app's own data)"},
        // The page learns the size of a file over its limit.
        {backup, 4, "file too large: 13"},
    };
    for (const Case& c : cases) {
        auto result = read_chosen(f, c.path, c.max_bytes);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    // The same file passes with a limit of 1024, so its refusal above was due to the limit alone.
    // The answer is plain text here, not base64 as from read_file.
    auto read = read_chosen(f, backup, 1024);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), json("KIVORO BACKUP"));
}

TEST(DroppedFiles, TheEventCarriesThePathsAndThePlace) {
    // Both sides are parsed before comparing, so key order, spacing and the way ü is escaped make
    // no difference.
    const json payload = json::parse(
        drop_event_payload(QStringList{"/home/ana/a b.txt", "/tmp/ü.png"}, QPoint(120, 48)));
    EXPECT_EQ(payload, json::parse(R"({"type":"drop","paths":["/home/ana/a b.txt","/tmp/ü.png"],
                                       "position":{"x":120,"y":48}})"));
}

}  // namespace
}  // namespace kivoro::shell
