/*
 * Calls commands by name and compares their JSON answers, their exact error texts, the stored rows
 * and the fake window. The first tests cover how names and arguments are refused before a
 * command's body runs; the later ones follow onboarding, preferences, window state, a poisoned
 * lock and backups. Several tests build their state with the commands themselves, often
 * complete_onboarding with kPrefs, and then read the result from the store or through
 * bootstrap_bexo. Calls run inline except in the last test, which swaps the Host callbacks once
 * its set-up calls are done.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "command_fixture.hpp"
#include "db/memories.hpp"
#include "db/settings.hpp"
#include "lib/onboarding/onboarding.hpp"
#include "lib/window/window_commands.hpp"

namespace kivoro {
namespace {

using nlohmann::json;
using test::CommandFixture;

// Valid arguments for complete_onboarding and update_preferences, though some values are not
// stored as given: the spaces around Rani are dropped and a speechRate of 3 becomes 2.4. Tests
// that need a bad or changed key parse this text and edit the copy.
constexpr char kPrefs[] =
    R"({"language":"en","userName":"  Rani ","userAbout":null,"poddoName":"Poddo","muted":false,)"
    R"("soundEffectsEnabled":true,"voiceProfile":"Calm","personalityStyle":"heart",)"
    R"("communicationStyle":"slang","micInputDeviceId":null,"speakerOutputDeviceId":null,)"
    R"("outputVolume":1.5,"speechRate":3,"autoStart":true})";

// Checks and parses in one step. A failed answer is recorded as a test failure with its error text
// and gives null JSON, since there is nothing to parse.
json parse_ok(const Result<std::string, std::string>& answer) {
    EXPECT_TRUE(answer.ok()) << (answer.ok() ? "" : answer.error());
    return answer.ok() ? json::parse(answer.value()) : json();
}

// Every memory row in insertion order, as "type|content|importance".
std::vector<std::string> stored_memories_of(test::CommandFixture& f) {
    auto rows = f.db([](Database& d) -> DbResult<std::vector<std::string>> {
        auto st =
            d.prepare("SELECT memory_type, content, importance_score FROM memories ORDER BY id");
        if (!st) return fail(st.error());
        std::vector<std::string> out;
        for (;;) {
            // A step has two levels of result: a failed step is an error, while a successful step
            // holding false means there are no more rows.
            auto row = st->step();
            if (!row) return fail(row.error());
            if (!*row) break;
            std::ostringstream line;
            // The stream's default number format writes 0.8 and 0.95 without trailing zeros, which
            // is the form the expected lines use.
            line << st->read_text(0).value() << "|" << st->read_text(1).value() << "|"
                 << st->read_f64(2).value();
            out.push_back(line.str());
        }
        return out;
    });
    EXPECT_TRUE(rows.ok());
    return rows.ok() ? rows.value() : std::vector<std::string>{};
}

// The counterpart of parse_ok: a success is the failure here. It then gives an empty text, so a
// comparison with an expected message fails as well.
std::string error_of(const Result<std::string, std::string>& answer) {
    EXPECT_FALSE(answer.ok()) << answer.value();
    return answer.ok() ? "" : answer.error();
}

TEST_F(CommandFixture, UnknownNamesAreNotFound) {
    // Names have to match exactly: a capital letter, a leading space or a missing last letter is
    // enough to be refused, and the error repeats the name as it was given.
    for (const char* name :
         {"Bootstrap_bexo", " bootstrap_bexo", "bootstrap_bex", "plugin:app|version"}) {
        EXPECT_EQ(error_of(call(name)), std::string("Command ") + name + " not found");
    }
}

TEST_F(CommandFixture, ArgumentsAreReadInOrderWithExactErrors) {
    struct Case {
        const char* command;
        const char* args;
        const char* expected;  // error text, or "" when the arguments are accepted
    };
    // A missing key and a null give different errors for muted, while xpGain accepts null. A whole
    // number written as 1.0 is still refused as an integer, and bondDelta 2147483648 is one above
    // the largest i32. A key the command does not read, such as unread, is ignored. In the list of
    // attachments the second entry lacks kind, and that refuses the whole call.
    const Case cases[] = {
        {"update_mute_mode", "{}",
         "invalid args `muted` for command `update_mute_mode`: command update_mute_mode missing "
         "required key muted"},
        {"update_mute_mode", R"({"muted":null})",
         "invalid args `muted` for command `update_mute_mode`: invalid type: null, expected a "
         "boolean"},
        {"apply_challenge_outcome", R"({"success":true,"xpGain":-5})",
         "invalid args `xpGain` for command `apply_challenge_outcome`: invalid value: integer "
         "`-5`, expected u32"},
        {"apply_challenge_outcome", R"({"success":true,"xpGain":1.0})",
         "invalid args `xpGain` for command `apply_challenge_outcome`: invalid type: floating "
         "point `1.0`, expected u32"},
        {"apply_challenge_outcome", R"({"success":true,"xpGain":null,"unread":[1,2]})", ""},
        {"apply_companion_reaction_penalty", R"({"moodOverride":"sad"})",
         "invalid args `bondDelta` for command `apply_companion_reaction_penalty`: command "
         "apply_companion_reaction_penalty missing required key bondDelta"},
        {"apply_companion_reaction_penalty", R"({"bondDelta":-3})", ""},
        {"apply_companion_reaction_penalty", R"({"bondDelta":2147483648})",
         "invalid args `bondDelta` for command `apply_companion_reaction_penalty`: invalid value: "
         "integer `2147483648`, expected i32"},
        // The first bad key wins, even when a later one is bad too.
        {"capture_window_state", R"({"scale":"big"})",
         "invalid args `alwaysOnTop` for command `capture_window_state`: command "
         "capture_window_state missing required key alwaysOnTop"},
        {"send_chat_message", R"({"attachments":null})",
         "invalid args `message` for command `send_chat_message`: command send_chat_message "
         "missing required key message"},
        {"send_chat_message",
         R"({"message":"hi","attachments":[{"id":"1","name":"a","kind":"file","mime_type":"x","size_bytes":1},)"
         R"({"id":"2","name":"b","mime_type":"x","size_bytes":1}]})",
         "invalid args `attachments` for command `send_chat_message`: missing field `kind`"},
        {"send_chat_message", R"({"message":"hi"})", ""},
    };
    for (const Case& c : cases) {
        const auto answer = call(c.command, c.args);
        if (*c.expected == '\0') {
            // Accepted: the body runs (and answers on its own terms).
            if (!answer.ok()) {
                // A body may fail for reasons of its own, so only an error that speaks of invalid
                // args would mean the arguments were refused.
                EXPECT_EQ(answer.error().find("invalid args"), std::string::npos) << c.args;
            }
        } else {
            EXPECT_EQ(error_of(answer), c.expected) << c.command << " " << c.args;
        }
    }
}

TEST_F(CommandFixture, ArgumentTextThatIsNotOneObjectIsRefusedBeforeTheBody) {
    // The account is created first so that a reset which ran despite its bad arguments would show
    // at the end as onboarding_needed.
    parse_ok(call("complete_onboarding", kPrefs));
    struct Case {
        const char* command;
        const char* args;
        const char* expected;
    };
    // Columns count from 1 and mark where reading stopped: in {"a":1,} the closing brace is
    // character 8, and in {} {} the second object starts at character 4. Text after a complete
    // object is refused, and so is a list or a string, even a string that itself contains an
    // object.
    const Case cases[] = {
        {"reset_local_account", "this is not json",
         "invalid args `args` for command `reset_local_account`: expected ident at line 1 column "
         "2"},
        {"reset_local_account", "[]",
         "invalid args `args` for command `reset_local_account`: invalid type: sequence, expected "
         "a map at line 1 column 1"},
        {"export_local_backup", R"("{}")",
         "invalid args `args` for command `export_local_backup`: invalid type: string \"{}\", "
         "expected a map at line 1 column 4"},
        {"bootstrap_bexo", "{} {}",
         "invalid args `args` for command `bootstrap_bexo`: trailing characters at line 1 column "
         "4"},
        {"reset_local_account", R"({"a":1,})",
         "invalid args `args` for command `reset_local_account`: trailing comma at line 1 column "
         "8"},
        // A broken value is reported against its own key, not the first key the command reads.
        {"update_preferences", R"({"language":"en","userName":"\q","muted":true})",
         "invalid args `userName` for command `update_preferences`: invalid escape at line 1 "
         "column 31"},
        {"update_mute_mode", R"({"muted":true,"extra":[1,})",
         "invalid args `extra` for command `update_mute_mode`: expected value at line 1 column "
         "26"},
        {"update_mute_mode", R"({"muted":tru})",
         "invalid args `muted` for command `update_mute_mode`: expected ident at line 1 column "
         "13"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(call(c.command, c.args)), c.expected) << c.command << " " << c.args;
    }
    // Nothing ran: the account is still there.
    EXPECT_FALSE(parse_ok(call("bootstrap_bexo"))["onboarding_needed"].get<bool>());
    // No arguments at all.
    parse_ok(call("bootstrap_bexo", ""));
    // An empty text and a bare null, with or without spaces around it, count as no arguments,
    // unlike the list and the string refused above.
    parse_ok(call("bootstrap_bexo", " null "));
}

TEST_F(CommandFixture, BootstrapOnAFreshStore) {
    const json payload = parse_ok(call("bootstrap_bexo", "null"));
    EXPECT_TRUE(payload["onboarding_needed"].get<bool>());
    EXPECT_TRUE(payload["recent_messages"].empty());
    // Nothing has been written yet, so these are the defaults a read answers with before
    // onboarding.
    EXPECT_EQ(payload["settings"]["width"], 240);
    EXPECT_EQ(payload["config"]["poddo_name"], "Kivoro");
    EXPECT_EQ(payload["profile"]["level_xp_required"], 120);
}

TEST_F(CommandFixture, OnboardingStoresPreferencesMemoriesAndTheIntro) {
    const json payload = parse_ok(call("complete_onboarding", kPrefs));
    EXPECT_FALSE(payload["onboarding_needed"].get<bool>());
    // The stored config differs from kPrefs: Calm became robot_f2 and Poddo became Kivoro. The
    // intro and the memories below use the stored values, so they name Kivoro and Robot Female B.
    EXPECT_EQ(payload["config"]["voice_profile"], "robot_f2");
    EXPECT_EQ(payload["config"]["poddo_name"], "Kivoro");
    EXPECT_EQ(payload["config"]["speech_rate"], 2.4);
    ASSERT_EQ(payload["recent_messages"].size(), 1u);
    const json& intro = payload["recent_messages"][0];
    EXPECT_EQ(intro["role"], "assistant");
    EXPECT_EQ(intro["emotion"], "excited");
    // rfind with position 0 can match only at the start of the text, so a result of 0 means that
    // the intro begins with this greeting.
    EXPECT_EQ(
        intro["content"].get<std::string>().rfind("Hi Rani, I am Kivoro \u2014 your living AI", 0),
        0u);
    EXPECT_NE(
        intro["content"].get<std::string>().find("Voice: Robot Female B (soft & sweet). "
                                                 "Personality: heart. Communication style: slang."),
        std::string::npos);

    // The rows are read by id, so this checks the order of storing as well as the texts. The two
    // names have their own importance, 0.95 and 0.85; the four preferences share 0.8.
    EXPECT_EQ(stored_memories_of(*this),
              (std::vector<std::string>{
                  "identity|User preferred name: Rani|0.95",
                  "identity|Kivoro preferred name: Kivoro|0.85", "preference|Language: en|0.8",
                  "preference|Voice profile: Robot Female B (soft & sweet)|0.8",
                  "preference|Personality style: heart|0.8",
                  "preference|Communication style: slang|0.8"}));

    // A second onboarding repeats every step.
    const json again = parse_ok(call("complete_onboarding", kPrefs));
    EXPECT_EQ(again["recent_messages"].size(), 2u);
    // Nothing is merged with the first run: one intro becomes two messages, and six memories
    // become twelve rows.
    EXPECT_EQ(stored_memories_of(*this).size(), 12u);
}

TEST_F(CommandFixture, AFailedOnboardingReadStoresNothing) {
    json prefs = json::parse(kPrefs);
    // The other keys stay valid, so a command that stored each value as it read it would leave
    // some of them behind.
    prefs.erase("speechRate");
    EXPECT_EQ(error_of(call("complete_onboarding", prefs.dump())),
              "invalid args `speechRate` for command `complete_onboarding`: command "
              "complete_onboarding missing required key speechRate");
    EXPECT_TRUE(parse_ok(call("bootstrap_bexo"))["onboarding_needed"].get<bool>());
}

TEST_F(CommandFixture, OnboardingIsOneTransaction) {
    // A store that refuses new messages makes the last write fail: nothing of it stays.
    ASSERT_TRUE(db([](Database& d) -> DbResult<Unit> {
                    // RAISE(ABORT) makes an insert into messages fail with this text, and the
                    // command hands the same text on as its own error.
                    if (auto r =
                            d.exec("CREATE TRIGGER no_messages BEFORE INSERT ON messages "
                                   "BEGIN SELECT RAISE(ABORT, 'messages are read-only'); END;");
                        !r)
                        return fail(r.error());
                    return Unit{};
                }).ok());
    EXPECT_EQ(error_of(call("complete_onboarding", kPrefs)), "messages are read-only");
    const json payload = parse_ok(call("bootstrap_bexo"));
    EXPECT_TRUE(payload["onboarding_needed"].get<bool>());
    // kPrefs asks for en, so the default id shows that the config written earlier in the same
    // command was rolled back. The empty memories below show the same for their rows.
    EXPECT_EQ(payload["config"]["language"], "id");
    EXPECT_TRUE(stored_memories_of(*this).empty());
}

// Needs no fixture: both functions build their text from their arguments alone, without a store.
TEST(OnboardingTexts, IndonesianIntroWithoutNameAndWithContext) {
    AppConfig config;
    config.language = "id";
    config.voice_profile = "robot_x1";
    config.user_about = "mahasiswa desain";
    const std::string intro = onboarding_intro_text(config);
    // Only three fields are set above, so the text also shows what the unset ones give: teman in
    // place of a name, balance for the personality and casual for the communication style.
    EXPECT_EQ(intro.rfind("Halo teman, aku Kivoro \u2014 teman AI hidupmu di desktop.", 0), 0u);
    EXPECT_NE(intro.find("Suaraku: Robot Netral (kecil & playful). Gayaku: balance. Aku juga sudah "
                         "tahu konteksmu: mahasiswa desain. Gaya komunikasiku: casual."),
              std::string::npos);

    struct Label {
        const char* language;
        const char* profile;
        const char* expected;
    };
    // An unknown profile gets a general label in the language asked for. With fr, a language other
    // than the two used above, the general Indonesian label comes back.
    const Label labels[] = {
        {"en", "robot_m2", "Robot Male B (playful & energetic)"},
        {"id", "robot_m1", "Robot Pria A (hangat & ramah)"},
        {"en", "robot_z9", "Robot Voice"},
        {"id", "robot_z9", "Suara Robot"},
        {"fr", "robot_f1", "Suara Robot"},
    };
    for (const Label& l : labels) EXPECT_EQ(voice_profile_label(l.language, l.profile), l.expected);
}

TEST_F(CommandFixture, PreferencesAndMuteKeepOnboarding) {
    parse_ok(call("complete_onboarding", kPrefs));
    // The full set of keys is sent again with only the language changed, because every preference
    // key present in kPrefs belongs to one call.
    json prefs = json::parse(kPrefs);
    prefs["language"] = "id";
    const json config = parse_ok(call("update_preferences", prefs.dump()));
    // The request has no key for onboarding, so the flag must be carried over from the stored
    // config.
    EXPECT_TRUE(config["onboarding_completed"].get<bool>());
    EXPECT_EQ(config["language"], "id");
    const json muted = parse_ok(call("update_mute_mode", R"({"muted":true})"));
    EXPECT_TRUE(muted["muted"].get<bool>());
    // The mute command answers with the whole config, and the language set just before must still
    // be in it.
    EXPECT_EQ(muted["language"], "id");
}

TEST_F(CommandFixture, WindowStateIsReadFromTheWindowAndStored) {
    // The negative x checks that the place is kept signed. The width is below what will be stored,
    // the height is not.
    window.position = {-300, 45};
    window.size = {120, 300};
    EXPECT_EQ(
        call("capture_window_state", R"({"alwaysOnTop":false,"scale":1,"opacity":0.7})").value(),
        "null");
    EXPECT_FALSE(window.always_on_top);
    auto stored = db([](Database& d) { return load_settings(d); });
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->position_x, -300);
    EXPECT_EQ(stored->position_y, 45);
    // The window's 120 is raised to 200 on storing, while its height of 300 is kept.
    EXPECT_EQ(stored->width, 200u);
    EXPECT_EQ(stored->height, 300u);
    EXPECT_FALSE(stored->always_on_top);
    EXPECT_EQ(stored->scale, 1.0);
    EXPECT_EQ(stored->opacity, 0.7);

    window.position = {10, 20};
    EXPECT_TRUE(call("update_always_on_top", R"({"alwaysOnTop":true})").ok());
    stored = db([](Database& d) { return load_settings(d); });
    EXPECT_TRUE(stored->always_on_top);
    // The command was given only the flag, so the new place 10, 20 was read from the window during
    // the call, while the opacity came from the store.
    EXPECT_EQ(stored->position_x, 10);
    EXPECT_EQ(stored->opacity, 0.7);  // kept
}

TEST_F(CommandFixture, ThePetsPointInTheWindowIsStoredWithItAndKeptByAlwaysOnTop) {
    // The pet's point sent below, 797, 420, lies inside this window of 899 by 666 and is stored as
    // given.
    window.position = {62, 133};
    window.size = {899, 666};
    EXPECT_EQ(call("capture_window_state",
                   R"({"alwaysOnTop":true,"scale":1,"opacity":1,"petX":797,"petY":420})")
                  .value(),
              "null");
    auto stored = db([](Database& d) { return load_settings(d); });
    EXPECT_EQ(stored->pet_x, 797u);
    EXPECT_EQ(stored->pet_y, 420u);
    EXPECT_TRUE(call("update_always_on_top", R"({"alwaysOnTop":false})").ok());
    stored = db([](Database& d) { return load_settings(d); });
    // The window still has the size the point was stored with, so the point stays although this
    // command does not send it.
    EXPECT_EQ(stored->pet_x, 797u);
    // The window changed its size meanwhile: the stored point belonged to the other one.
    window.size = {212, 452};
    EXPECT_TRUE(call("update_always_on_top", R"({"alwaysOnTop":true})").ok());
    stored = db([](Database& d) { return load_settings(d); });
    // At 212 by 452 the old x of 797 would lie outside the window. The point becomes unknown
    // instead of being moved or scaled.
    EXPECT_EQ(stored->pet_x, std::nullopt);
    window.size = {899, 666};
    // Without it (an older page) the point is not known; a negative one is refused.
    EXPECT_TRUE(call("capture_window_state", R"({"alwaysOnTop":true,"scale":1,"opacity":1})").ok());
    stored = db([](Database& d) { return load_settings(d); });
    EXPECT_EQ(stored->pet_x, std::nullopt);
    // Only the part that names the key is compared, so the wording of the reason may change
    // without breaking this test.
    EXPECT_NE(error_of(call("capture_window_state",
                            R"({"alwaysOnTop":true,"scale":1,"opacity":1,"petX":-1,"petY":4})"))
                  .find("invalid args `petX`"),
              std::string::npos);
}

// On the way out the shell stores where the window is, with the flags the page stored last.
TEST_F(CommandFixture, TheWindowsPlaceIsStoredWithTheStoredFlags) {
    EXPECT_TRUE(
        call("capture_window_state", R"({"alwaysOnTop":false,"scale":1.5,"opacity":0.7})").ok());
    window.position = {-40, 900};
    window.size = {640, 100};
    // Forgets the calls made by the capture above, so that the list shows only what
    // persist_window_place does.
    window.calls.clear();
    ASSERT_TRUE(persist_window_place(*state, env.main_window).ok());
    // The stored flag is applied to the window again, but the window is neither moved nor resized:
    // its present place is what gets stored.
    EXPECT_EQ(window.calls, std::vector<std::string>{"top off"});
    auto stored = db([](Database& d) { return load_settings(d); });
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->position_x, -40);
    EXPECT_EQ(stored->position_y, 900);
    EXPECT_EQ(stored->width, 640u);
    // The height of 100 is raised to 206 on storing, while the width of 640 is kept.
    EXPECT_EQ(stored->height, 206u);
    EXPECT_FALSE(stored->always_on_top);
    // Scale and opacity are not read from the window; they are the values the capture above
    // stored.
    EXPECT_EQ(stored->scale, 1.5);
    EXPECT_EQ(stored->opacity, 0.7);

    // The pet's point in the stored window stays while the window keeps its size.
    EXPECT_TRUE(call("capture_window_state",
                     R"({"alwaysOnTop":false,"scale":1.5,"opacity":0.7,"petX":320,"petY":60})")
                    .ok());
    ASSERT_TRUE(persist_window_place(*state, env.main_window).ok());
    stored = db([](Database& d) { return load_settings(d); });
    // The window is 100 high while the stored height is 206, yet the point stays. The check for a
    // changed size must therefore treat these two as the same window.
    EXPECT_EQ(stored->pet_x, 320u);
    EXPECT_EQ(stored->pet_y, 60u);

    has_window = false;
    // The missing window comes back as an error, with the same text the window commands give.
    EXPECT_EQ(persist_window_place(*state, env.main_window).error(), "main window not found");
}

TEST_F(CommandFixture, WindowCommandsWithoutAMainWindowStoreNothing) {
    has_window = false;
    EXPECT_EQ(
        error_of(call("capture_window_state", R"({"alwaysOnTop":false,"scale":2,"opacity":1})")),
        "main window not found");
    EXPECT_EQ(error_of(call("update_always_on_top", R"({"alwaysOnTop":false})")),
              "main window not found");
    auto stored = db([](Database& d) { return load_settings(d); });
    // The flag and the scale are still the defaults: neither the false nor the scale of 2 from the
    // refused calls was stored.
    EXPECT_TRUE(stored->always_on_top);
    EXPECT_EQ(stored->scale, 1.0);
}

TEST_F(CommandFixture, APoisonedLockFailsEveryDatabaseCommand) {
    // An exception thrown under the lock does not leave run_locked; it comes back as a failed
    // status. The lock stays poisoned from then on, so each later use fails, reads included.
    auto poisoned = state->db_conn.run_locked(
        [](Database&) -> Status<std::string> { throw std::runtime_error("boom"); });
    EXPECT_FALSE(poisoned.ok());
    EXPECT_EQ(error_of(call("bootstrap_bexo")), "failed to lock local database");
    EXPECT_EQ(error_of(call("update_mute_mode", R"({"muted":true})")),
              "failed to lock local database");
    // The window step before the lock still happens.
    EXPECT_EQ(
        error_of(call("capture_window_state", R"({"alwaysOnTop":false,"scale":1,"opacity":1})")),
        "failed to lock local database");
    // The window change is not undone when the store then fails, so after this error the window
    // and the store can differ.
    EXPECT_FALSE(window.always_on_top);
}

}  // namespace
}  // namespace kivoro

namespace kivoro {
namespace {

TEST_F(CommandFixture, BackupCommandsRoundTripAndReset) {
    parse_ok(call("complete_onboarding", kPrefs));
    // Away from the default x of 80, so that the move made by the reset and the move back made by
    // the import can both be seen.
    window.position = {333, 222};
    ASSERT_TRUE(
        call("capture_window_state", R"({"alwaysOnTop":true,"scale":1.25,"opacity":0.9})").ok());

    const json exported = parse_ok(call("export_local_backup", "{}"));
    ASSERT_TRUE(exported.is_string());
    // The answer is a JSON string, so the backup text has to be unwrapped before it can be passed
    // back as rawBackup.
    const std::string text = exported.get<std::string>();
    EXPECT_EQ(text.rfind("KIVORO_BACKUP::", 0), 0u);

    const json reset = parse_ok(call("reset_local_account"));
    EXPECT_TRUE(reset["onboarding_needed"].get<bool>());
    EXPECT_TRUE(reset["recent_messages"].empty());
    EXPECT_EQ(window.position.x, 80);  // default geometry applied

    const json restored = parse_ok(call("import_local_backup", json({{"rawBackup", text}}).dump()));
    EXPECT_FALSE(restored["onboarding_needed"].get<bool>());
    EXPECT_EQ(restored["config"]["user_name"], "Rani");
    // The scale comes back from the backup, since the reset had put the store back to its
    // defaults.
    EXPECT_EQ(restored["settings"]["scale"], 1.25);
    EXPECT_EQ(restored["recent_messages"].size(), 1u);
    // The import does not only store the settings, it also moves the window to the saved place.
    EXPECT_EQ(window.position.x, 333);

    // A text of nothing but spaces counts as empty, so it gets this error and not one about its
    // format.
    EXPECT_EQ(error_of(call("import_local_backup", R"({"rawBackup":"   "})")),
              "backup file is empty");
    // A text too long for its payload is refused by its length alone.
    EXPECT_EQ(error_of(call("import_local_backup",
                            json({{"rawBackup", std::string(40'000'000, '*')}}).dump())),
              "backup payload is too large");
}

// Export, import and reset run on the in-order thread like the other store commands: none
// answers on the thread that called it, none starts a task, and a command called meanwhile
// waits for it.
TEST_F(CommandFixture, BackupCommandsRunInOrderOffTheCallingThread) {
    std::vector<std::function<void()>> tasks;
    // Set before the set-up calls, which still run inline through the fixture's run_in_order. A
    // task started by any command in this test would stay in the list and be noticed.
    env.spawn = [&](std::function<void()> task) { tasks.push_back(std::move(task)); };
    parse_ok(call("complete_onboarding", kPrefs));
    window.position = {333, 222};
    ASSERT_TRUE(
        call("capture_window_state", R"({"alwaysOnTop":true,"scale":1.25,"opacity":0.9})").ok());

    std::vector<std::function<void()>> queued;
    // Swapped only now, because the calls above need their answers before call() returns. From
    // here on commands have to be sent through run_as_task.
    env.run_in_order = [&](std::function<void()> job) { queued.push_back(std::move(job)); };
    // Starts the command and a read after it, checks both pending, then runs the in-order
    // thread's jobs on a thread of its own: the command answers first.
    const auto run_as_task = [&](std::string_view name, const std::string& args) {
        std::vector<std::string> order;
        std::optional<Result<std::string, std::string>> answer;
        dispatch_command(state, env, name, args, [&](Result<std::string, std::string> r) {
            order.emplace_back(name);
            answer.emplace(std::move(r));
        });
        dispatch_command(state, env, "bootstrap_bexo", "{}",
                         [&](Result<std::string, std::string> r) {
                             EXPECT_TRUE(r.ok());
                             order.emplace_back("bootstrap_bexo");
                         });
        EXPECT_FALSE(answer.has_value()) << name << " answered on the calling thread";
        // Two jobs, one for the command and one for the read: both dispatches returned with their
        // work only queued.
        EXPECT_EQ(queued.size(), 2u) << name;
        // Joined at once, so order and answer are never touched by two threads at a time and need
        // no mutex.
        std::thread([&] {
            for (auto& job : queued) job();
        }).join();
        // Emptied so that the next use of run_as_task starts from zero and its check for two jobs
        // holds.
        queued.clear();
        EXPECT_TRUE(tasks.empty()) << name << " started a task";
        EXPECT_EQ(order, (std::vector<std::string>{std::string(name), "bootstrap_bexo"}));
        EXPECT_TRUE(answer.has_value()) << name;
        // Without an answer a failed result takes its place, so parse_ok reports a test failure
        // and the empty optional is not read.
        return parse_ok(answer ? std::move(*answer) : Result<std::string, std::string>(fail("")));
    };

    const std::string text = run_as_task("export_local_backup", "{}").get<std::string>();
    EXPECT_EQ(text.rfind("KIVORO_BACKUP::", 0), 0u);

    const json reset = run_as_task("reset_local_account", "{}");
    EXPECT_TRUE(reset["onboarding_needed"].get<bool>());
    // The window went from 333 to the default 80 although the reset ran on another thread, so the
    // window step is part of the queued job's work or follows from it. The import below brings
    // back 333.
    EXPECT_EQ(window.position.x, 80);

    const json restored = run_as_task("import_local_backup", json({{"rawBackup", text}}).dump());
    EXPECT_EQ(restored["config"]["user_name"], "Rani");
    EXPECT_EQ(window.position.x, 333);
}

}  // namespace
}  // namespace kivoro
