/*
 * Carries out one action and returns either a reply in the configured language with its mood, or a
 * failure text. run_computer_action visits the action with an Executor, whose overload for that
 * type calls the helpers for opening, scripts, files or the clipboard. Music and notes have
 * fallbacks: when the script way fails, a search is opened or the note is written to a file. Reads
 * and writes of user files pass their path checks before anything is opened or written. The calls
 * run in sequence and wait for programs, so the caller must be able to block.
 */
#include "lib/computer/computer_executor.hpp"

#include <spdlog/spdlog.h>

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "lib/computer/action_replies.hpp"
#include "lib/computer/apple_script.hpp"
#include "lib/computer/command_runner.hpp"
#include "lib/computer/music_transport.hpp"
#include "lib/computer/protected_paths.hpp"
#include "lib/computer/system_open.hpp"
#include "lib/computer/url_text.hpp"
#include "lib/computer/user_files.hpp"
#include "lib/computer/user_paths.hpp"
#include "records/bilingual.hpp"
#include "records/local_time.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

namespace fs = std::filesystem;
using namespace computer;
namespace say = action_text;

// Spliced into the calendar script without quotes, as AppleScript's own month words, so they stay
// English whatever the reply language is.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

constexpr std::string_view kMusicApp = "spotify";
constexpr std::string_view kMusicAppAddress = "spotify:";
constexpr std::string_view kMusicSearchAddress = "spotify:search:";
constexpr std::string_view kNoteTitle = "Kivoro Quick Note";

// Lives for one visit only: it holds references to the caller's config, programs and action and
// must not be kept longer. english is computed from config and therefore has to be declared after
// it.
struct Executor {
    const AppConfig& config;
    const PlatformPrograms& platform;
    const ComputerControlAction& action;
    bool english = is_english(config.language);

    std::string text(const BilingualText& line,
                     std::initializer_list<std::string_view> values = {}) const {
        return fill_placeholders(line.text(english), values);
    }
    // The mood is taken from the whole action, so an overload picks only its line and values.
    ComputerActionResult reply(const BilingualText& line,
                               std::initializer_list<std::string_view> values = {}) const {
        return ComputerActionReply{text(line, values), std::string(action_mood(action))};
    }
    // For failures that have a line in both languages; errors from the helpers go through fail
    // with their text unchanged.
    ComputerActionResult refuse(const BilingualText& line,
                                std::initializer_list<std::string_view> values = {}) const {
        return fail(text(line, values));
    }

    ComputerActionResult operator()(const OpenUrl& a) const {
        auto url = normalize_url_for_open(a.url);
        if (!url.ok()) return fail(url.error());
        auto opened = open_with_system(*url, platform);
        if (!opened.ok()) return fail(opened.error());
        // Shows the normalised address, which is the one that was opened, rather than the typed
        // one.
        return reply(say::kOpenedUrl, {*url});
    }

    ComputerActionResult operator()(const OpenBrowser& a) const {
        if (!a.url) {
            auto opened = open_with_system(kBrowserStartPage, platform);
            if (!opened.ok()) return fail(opened.error());
            return reply(say::kOpenedBrowser);
        }
        auto url = normalize_url_for_open(*a.url);
        if (!url.ok()) return fail(url.error());
        auto opened = open_with_system(*url, platform);
        if (!opened.ok()) return fail(opened.error());
        return reply(say::kOpenedBrowserAt, {*url});
    }

    ComputerActionResult operator()(const OpenApp& a) const {
        auto name = launch_named_app(a.name, platform);
        if (!name.ok()) return fail(name.error());
        return reply(say::kLaunchedApp, {*name});
    }

    ComputerActionResult operator()(const OpenMusicApp&) const {
        auto name = launch_named_app(kMusicApp, platform);
        if (name.ok()) return reply(say::kOpened, {*name});
        // The app's own address scheme is the second way in when launching by name fails. Only the
        // error of this second try is reported.
        auto opened = open_with_system(kMusicAppAddress, platform);
        if (!opened.ok()) return fail(opened.error());
        return reply(say::kOpened, {"Spotify"});
    }

    // Tries three ways in turn: a script that starts playback, the search address of the app, and
    // the search page of the web player. Only a script that ran and succeeded earns the "playing"
    // reply; the other two say that a search was opened. Launching the app first is a help whose
    // failure is ignored.
    ComputerActionResult operator()(const MusicPlayQuery& a) const {
        // Encoded once and used in both addresses; the reply shows the query as it was.
        const std::string encoded = encode_uri_component_simple(a.query);
        const std::string app_search = std::string(kMusicSearchAddress) + encoded;
        const std::string web_search = std::string(kMusicWebPlayer) + "/search/" + encoded;
        (void)launch_named_app(kMusicApp, platform);
        const std::array<std::string, 4> script = {
            "tell application \"Spotify\"", "activate",
            "play track \"" + escape_script_text(app_search) + "\"", "end tell"};
        auto ran = run_script(script, platform);
        // Two separate conditions: ok() says that the script program ran to its end, success()
        // that it ended with status 0.
        if (ran.ok() && ran->success()) return reply(say::kMusicPlaying, {a.query});
        if (!ran.ok() && platform.script_runner.empty()) {
            // Expected on every request where there is no AppleScript at all.
            spdlog::debug("app_lib: spotify playback applescript spawn failed: {}", ran.error());
        } else if (!ran.ok()) {
            spdlog::warn("app_lib: spotify playback applescript spawn failed: {}", ran.error());
        } else {
            const std::string err = trim_unicode(lossy_utf8(ran->stderr_bytes));
            if (!err.empty()) spdlog::warn("app_lib: spotify playback applescript failed: {}", err);
        }
        // The web player is tried only when the app address cannot be opened, and its error is the
        // one the user sees.
        if (!open_with_system(app_search, platform).ok()) {
            auto web = open_with_system(web_search, platform);
            if (!web.ok()) return fail(web.error());
        }
        return reply(say::kMusicSearchOpened, {a.query});
    }

    ComputerActionResult operator()(const MusicPlayPause&) const {
        (void)launch_named_app(kMusicApp, platform);
        auto done = run_spotify_transport("playpause", platform);
        // Opening the app here is only an aid for the user; the action still counts as failed and
        // returns the transport's error.
        if (!done.ok()) {
            (void)open_with_system(kMusicAppAddress, platform);
            return fail(done.error());
        }
        return reply(say::kMusicPlayPause);
    }

    ComputerActionResult operator()(const MusicNext&) const {
        auto done = run_spotify_transport("next", platform);
        if (!done.ok()) return fail(done.error());
        return reply(say::kMusicNext);
    }

    ComputerActionResult operator()(const MusicPrevious&) const {
        auto done = run_spotify_transport("previous", platform);
        if (!done.ok()) return fail(done.error());
        return reply(say::kMusicPrevious);
    }

    ComputerActionResult operator()(const OpenCalendarApp&) const {
        auto name = launch_named_app("calendar", platform);
        if (!name.ok()) return fail(name.error());
        return reply(say::kCalendarOpened, {*name});
    }

    ComputerActionResult operator()(const CreateCalendarEvent& a) const {
        // The script sets date parts and seconds since midnight, so the start is needed as local
        // time. A start at 14:30 gives 14 * 3600 + 30 * 60 = 52200; seconds of the minute are left
        // out.
        const LocalDateTime start = local_date_time(a.starts_at);
        // Holds the length of the event between 5 minutes and a day even if the action carries
        // another value: 3 gives 300 seconds, 2000 gives 86400.
        const std::int64_t seconds = std::clamp<std::int64_t>(a.duration_minutes, 5, 1440) * 60;
        // Counts from 1, so the name is looked up at month - 1: March is 3 and stands at index 2.
        const unsigned month = static_cast<unsigned>(start.date.month());
        const auto number = [](auto value) { return std::to_string(value); };
        // The day goes to 1 before the month changes, so a day that the old month lacks (or
        // the new one) never rolls the date over.
        const std::vector<std::string> script = {
            "tell application \"Calendar\"",
            "if (count of calendars) is 0 then error \"No calendar available\"",
            "set targetCalendar to first calendar",
            "set startDate to current date",
            "set year of startDate to " + number(static_cast<int>(start.date.year())),
            "set day of startDate to 1",
            "set month of startDate to " + std::string(kMonthNames[month - 1]),
            "set day of startDate to " + number(static_cast<unsigned>(start.date.day())),
            "set time of startDate to " + number(start.hour * 3600 + start.minute * 60),
            "set endDate to startDate + " + number(seconds),
            "tell targetCalendar",
            "set createdEvent to make new event with properties {summary:\"" +
                escape_script_text(a.event_title) + "\", start date:startDate, end date:endDate}",
            "set eventIdentifier to uid of createdEvent",
            "end tell",
            "activate",
            "return eventIdentifier",
            "end tell"};
        if (platform.script_runner.empty()) return fail(std::string(say::kCalendarEventFailed));
        auto ran = run_script(script, platform);
        if (!ran.ok()) return fail(ran.error());
        if (!ran->success()) {
            const std::string err = trim_unicode(lossy_utf8(ran->stderr_bytes));
            // Tested before the raw error text is used, so that a missing automation permission
            // gets the message written for it.
            if (is_automation_permission_denied(err)) {
                return fail(automation_permission_message("Calendar"));
            }
            // The script's own error is preferred; the fixed text is for a failure that printed
            // nothing.
            if (!err.empty()) return fail(err);
            return fail(std::string(say::kCalendarEventFailed));
        }
        // The strings made here are passed as views. They live until the end of the return
        // statement, which is long enough because the reply is filled in within it.
        return reply(say::kEventCreated, {a.event_title, format_local_minute(start),
                                          std::to_string(a.duration_minutes)});
    }

    ComputerActionResult operator()(const CalendarNeedsTime&) const {
        return reply(say::kCalendarNeedsTime);
    }

    ComputerActionResult operator()(const OpenPath& a) const {
        const auto home = user_home_dir();
        if (!home) return fail(std::string(say::kHomeNotFound));
        // Has to come before the path is used: c_str() ends at the first NUL for stat, so the path
        // checked would differ from the full string.
        if (has_nul(a.path)) return refuse(say::kOpenOutsideHome);
        const fs::path path = expand_user_path(a.path, *home);
        struct stat info {};
        // A missing path gets its own message, with the expanded path, before the home-folder rule
        // is applied.
        if (::stat(path.c_str(), &info) != 0) return refuse(say::kPathNotFound, {path.string()});
        // Tests the expanded path, the same one that is opened below, and not the text as typed.
        if (!is_allowed_user_path(path, *home)) return refuse(say::kOpenOutsideHome);
        auto opened = open_path_with_system(path.string(), platform);
        if (!opened.ok()) return fail(opened.error());
        return reply(say::kOpened, {path.string()});
    }

    ComputerActionResult operator()(const WriteNote& a) const {
        const std::string note = trim_unicode(a.text);
        if (note.empty()) return refuse(say::kNoteEmpty);
        // The note passes two kinds of escaping in a fixed order: first for HTML, then, with the
        // surrounding element, for the quoted AppleScript string. The other way round, the script
        // escapes would become part of the HTML.
        const std::string body = "<div>" + note_body_html(note) + "</div>";
        const std::vector<std::string> script = {
            "tell application \"Notes\"",
            "activate",
            "if (count of accounts) is 0 then error \"No Notes account available\"",
            "set targetAccount to first account",
            "if (count of folders of targetAccount) is 0 then error \"No Notes folder available\"",
            "set targetFolder to first folder of targetAccount",
            "set noteBody to \"" + escape_script_text(body) + "\"",
            "set newNote to make new note at targetFolder with properties {name:\"" +
                escape_script_text(kNoteTitle) + "\", body:noteBody}",
            "return id of newNote",
            "end tell"};
        // Without AppleScript the same kind of failure is made by hand, so both cases run on into
        // the file fallback below.
        auto ran = platform.script_runner.empty() ? fail(std::string(kNoAppleScript))
                                                  : run_script(script, platform);
        if (ran.ok() && ran->success()) {
            std::string id = trim_unicode(lossy_utf8(ran->stdout_bytes));
            if (!id.empty() && id != "created")
                spdlog::info("app_lib: apple notes created with internal id={}", id);
            return reply(say::kNoteSaved);
        }
        // The file gets the trimmed plain text, not the HTML body. Once it is written the note
        // counts as saved, even if opening the file afterwards fails.
        auto file = write_note_file(note);
        if (!file.ok()) return write_failure(file.error());
        (void)open_path_with_system(file->string(), platform);
        // Where there is no AppleScript the file is the normal place and its path is told;
        // otherwise the reply says that a file was used instead.
        if (platform.script_runner.empty()) return reply(say::kNoteSavedToFile, {file->string()});
        return reply(say::kNoteSavedAsFile);
    }

    ComputerActionResult operator()(const ReplaceFile& a) const {
        auto target = write_target(a.file_path);
        if (!target.ok()) return fail(target.error());
        // Writes the resolved path but shows the expanded one in the reply. The content goes in as
        // it is, while AppendFile trims its text first.
        auto written = write_whole_file(target->file, a.file_text, target->home);
        if (!written.ok()) return write_failure(written.error());
        return reply(say::kFileReplaced, {target->shown.string()});
    }

    ComputerActionResult operator()(const AppendFile& a) const {
        auto target = write_target(a.file_path);
        if (!target.ok()) return fail(target.error());
        auto written = append_to_file(target->file, trim_unicode(a.file_text), target->home);
        if (!written.ok()) return write_failure(written.error());
        return reply(say::kFileAppended, {target->shown.string()});
    }

    ComputerActionResult operator()(const CopyText& a) const {
        // Trimming serves only the test for empty; the text that is copied keeps its white space.
        if (trim_unicode(a.text).empty()) return refuse(say::kCopyEmpty);
        const ProgramCall* program = first_present(platform.clipboard);
        if (!program) return fail(no_clipboard_text());
        // The program name becomes argv[0] and its fixed arguments follow as separate entries. The
        // text itself goes through standard input, so its length and quotes do not matter to the
        // argument list.
        std::vector<std::string> argv{std::string(program->program)};
        for (std::string_view arg : program->leading_args) argv.emplace_back(arg);
        auto ran = run_command_with_input(argv, a.text);
        if (!ran.ok()) return fail(ran.error());
        // A clipboard program that started but ended badly is a failure too, so "copied" is said
        // only after exit status 0.
        if (!ran->success()) return fail(clipboard_failure(program->program, *ran));
        return reply(say::kCopied);
    }

    struct WriteTarget {
        fs::path shown;  // the expanded path, for the reply
        fs::path file;   // the file to write
        fs::path home;
    };

    // After the home-folder rule and the protected places, with the parent folders in place.
    Result<WriteTarget> write_target(const std::string& typed) const {
        const auto home = user_home_dir();
        if (!home) return fail(std::string(say::kHomeNotFound));
        if (has_nul(typed)) return fail(text(say::kEditOutsideHome));
        const fs::path path = expand_user_path(typed, *home);
        const auto target = resolve_write_target(path, *home);
        if (!target.ok()) return fail(text(edit_refusal(target.error())));
        auto made = create_parent_folders(*target);
        if (!made.ok()) return fail(made.error());
        return WriteTarget{path, *target, fs::path(*home)};
    }

    // A refused write is told with the safety line of its rule; any other failure by the
    // system's text.
    ComputerActionResult write_failure(const WriteFailure& failure) const {
        // refusal is set only for a rule that was broken, and its line follows the reply language.
        if (failure.refusal) return refuse(edit_refusal(*failure.refusal));
        return fail(failure.text);
    }

    static const BilingualText& edit_refusal(WriteRefusal why) {
        // Any refusal other than a protected place is told as being outside the home folder.
        return why == WriteRefusal::protected_place ? say::kEditProtected : say::kEditOutsideHome;
    }

    // Works through the note once, byte by byte, so the "&" of an entity it has just written is
    // not escaped again. Bytes of multi-byte UTF-8 characters match none of the cases and pass
    // unchanged.
    static std::string note_body_html(const std::string& note) {
        std::string out;
        out.reserve(note.size() + 16);
        for (char c : note) {
            switch (c) {
                case '&':
                    out.append("&amp;");
                    break;
                case '<':
                    out.append("&lt;");
                    break;
                case '>':
                    out.append("&gt;");
                    break;
                // Dropped so that a Windows line end, "\r\n", gives one break, made by the "\n"
                // alone.
                case '\r':
                    break;
                case '\n':
                    out.append("<br>");
                    break;
                default:
                    out.push_back(c);
            }
        }
        return out;
    }

    std::string no_clipboard_text() const {
        std::string names;
        // Lists the programs that were looked for, separated by commas, to show the user what
        // could be installed.
        for (const ProgramCall& call : platform.clipboard) {
            if (!names.empty()) names.append(", ");
            names.append(call.program);
        }
        return "no clipboard program found (" + names + ")";
    }

    // A copy program that ran but failed: the copy did not happen.
    static std::string clipboard_failure(std::string_view program, const CommandOutput& out) {
        // Takes the most telling source first: the program's own message, then its exit status,
        // and last the signal, which is what an empty exit_code means.
        const std::string err = trim_unicode(lossy_utf8(out.stderr_bytes));
        if (!err.empty()) return std::string(program) + " failed: " + err;
        if (out.exit_code) {
            return std::string(program) + " exited with status " + std::to_string(*out.exit_code);
        }
        return std::string(program) + " was ended by a signal";
    }
};

}  // namespace

ComputerActionResult run_computer_action(const ComputerControlAction& action,
                                         const AppConfig& config,
                                         const PlatformPrograms& platform) {
    // The action is passed twice: as a field, from which the mood is taken, and as the variant to
    // visit, which selects the overload.
    return std::visit(Executor{config, platform, action}, action);
}

}  // namespace kivoro
