/*
 * Checks both directions between the one settings row and the structs WindowSettings and
 * AppConfig. The tests store raw values with plain SQL and read them through the load functions,
 * or save through the API and read the columns with plain SQL, so a load that repairs a value
 * cannot hide what was stored. Loads clamp or replace odd values without writing them back.
 * Preferences are cleaned before they are stored, while window scale and opacity are stored as
 * given and limited on load. init_schema must come first, since it creates the row that the
 * updates match.
 */
#include "db/settings.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "db/schema.hpp"
#include "records/clock.hpp"
#include "store_fixture.hpp"

namespace kivoro {
namespace {

using test::exec_ok;
using test::open_test_db;
using test::query_int;
using test::query_real;
using test::query_text;
using test::TempDir;
using test::utc;

class SettingsRow : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = open_test_db(dir_);
        ASSERT_TRUE(init_schema(db_).ok());
    }

    // Writes straight into the seeded row, past the functions under test, so a case can store
    // values that update_preferences would clean. The text is placed in the statement as it stands
    // and must be valid SQL.
    void store(const std::string& assignments) {
        exec_ok(db_, "UPDATE settings SET " + assignments + " WHERE id = 1");
    }

    // An ASSERT macro cannot be used in a function that returns a value, so a failed load is
    // recorded with EXPECT_TRUE and the defaults are returned to let the test go on.
    AppConfig config() {
        auto loaded = load_app_config(db_);
        EXPECT_TRUE(loaded.ok()) << loaded.error().display();
        return loaded.ok() ? loaded.value() : AppConfig{};
    }

    // Declared before db_ so that it is destroyed after it: the database closes before its
    // directory object goes.
    TempDir dir_;
    Database db_;
};

// Widths below 200 and heights below 206 are raised: 150 x 100 becomes 200 x 206. Positions may be
// negative, and the flag counts as set when it is 1, so a stored 2 reads as false.
TEST_F(SettingsRow, LoadSettingsRaisesSmallSizesAndKeepsTheRest) {
    store(
        "position_x = -1920, position_y = -40, width = 150, height = 100, always_on_top = 2, "
        "scale = 2, opacity = 0.35, updated_at = 'then'");
    auto loaded = load_settings(db_);
    ASSERT_TRUE(loaded.ok()) << loaded.error().display();
    EXPECT_EQ(loaded.value(), (WindowSettings{-1920, -40, 200, 206, false, 2.0, 0.35, "then"}));

    store("width = 201, height = 207, always_on_top = 1");
    loaded = load_settings(db_);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->width, 201u);
    EXPECT_EQ(loaded->height, 207u);
    EXPECT_TRUE(loaded->always_on_top);
}

// Stored window values out of range, or no numbers at all, are held to their ranges (or read
// as the column's default) and never fail the load; only an unreadable text does.
TEST_F(SettingsRow, LoadSettingsClampsStoredNumbers) {
    struct Case {
        const char* stored;
        WindowSettings expected;
    };
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::uint32_t kSide = std::numeric_limits<std::uint32_t>::max();
    const std::string t = "then";
    // Numbers out of range go to the nearest limit, values that are no numbers go to the default:
    // a width of -5 gives 200, but 'wide' gives 240. 9000000000 stops at the unsigned 32-bit
    // maximum and does not wrap, and 640.7 loses its fraction. Scale is held to 0.4 to 2.2 and
    // opacity to 0.35 to 1.0.
    const Case cases[] = {
        {"width = -5", {80, 80, 200, 240, true, 1.0, 1.0, t}},
        {"height = -1", {80, 80, 240, 206, true, 1.0, 1.0, t}},
        {"width = 'wide', height = x'00'", {80, 80, 240, 240, true, 1.0, 1.0, t}},
        {"width = 9000000000, height = 640.7", {80, 80, kSide, 640, true, 1.0, 1.0, t}},
        {"position_x = 5000000000, position_y = -5000000000",
         {kMax, kMin, 240, 240, true, 1.0, 1.0, t}},
        {"position_x = 'left', always_on_top = 'yes'", {80, 80, 240, 240, true, 1.0, 1.0, t}},
        {"scale = 'big', opacity = 1e999", {80, 80, 240, 240, true, 1.0, 1.0, t}},
        // The pet view's scale and opacity are held to what the page can show.
        {"scale = -3, opacity = 7", {80, 80, 240, 240, true, 0.4, 1.0, t}},
        {"scale = 1e308, opacity = -3", {80, 80, 240, 240, true, 2.2, 0.35, t}},
        {"scale = 1.5, opacity = 0.7", {80, 80, 240, 240, true, 1.5, 0.7, t}},
    };
    for (const Case& c : cases) {
        // Each case lists just the columns it changes and expects seeded values elsewhere, so the
        // row is put back afterwards.
        exec_ok(db_, "SAVEPOINT case_value");
        store(std::string(c.stored) + ", updated_at = 'then'");
        auto loaded = load_settings(db_);
        ASSERT_TRUE(loaded.ok()) << c.stored << ": " << loaded.error().display();
        EXPECT_EQ(loaded.value(), c.expected) << c.stored;
        // ROLLBACK TO undoes the change but leaves the savepoint open; RELEASE then ends it, so
        // savepoints do not pile up over the cases.
        exec_ok(db_, "ROLLBACK TO case_value; RELEASE case_value");
    }

    store("updated_at = x'00'");
    auto loaded = load_settings(db_);
    ASSERT_FALSE(loaded.ok());
    // Index 7 counts from zero over the columns the load selects, so moving updated_at among them
    // changes this message.
    EXPECT_EQ(loaded.error().display(), "Invalid column type Blob at index: 7, name: updated_at");
}

// The size is raised on saving, 150 x 100 to 200 x 206, while scale 7.5 and opacity -0.25 go to
// the file as given; load_settings is the place that limits them.
TEST_F(SettingsRow, SaveSettingsRaisesSizeAndStoresScaleWithoutLimits) {
    ScopedClock clock(utc(2026, 3, 1, 9, 5, 7));
    WindowSettings state;
    state.position_x = 1;  // not used: the position comes from the window
    state.always_on_top = false;
    state.scale = 7.5;
    state.opacity = -0.25;
    ASSERT_TRUE(save_settings(db_, state, -50, 30, 150, 100).ok());

    EXPECT_EQ(query_int(db_, "SELECT position_x FROM settings"), -50);
    EXPECT_EQ(query_int(db_, "SELECT position_y FROM settings"), 30);
    EXPECT_EQ(query_int(db_, "SELECT width FROM settings"), 200);
    EXPECT_EQ(query_int(db_, "SELECT height FROM settings"), 206);
    EXPECT_EQ(query_int(db_, "SELECT always_on_top FROM settings"), 0);
    EXPECT_EQ(query_real(db_, "SELECT scale FROM settings"), 7.5);
    EXPECT_EQ(query_real(db_, "SELECT opacity FROM settings"), -0.25);
    EXPECT_EQ(query_text(db_, "SELECT updated_at FROM settings"), now_iso());

    state.always_on_top = true;
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so the width must pass through
    // the column and back without turning negative.
    ASSERT_TRUE(save_settings(db_, state, 0, 0, 4000000000u, 640).ok());
    EXPECT_EQ(query_int(db_, "SELECT always_on_top FROM settings"), 1);
    auto loaded = load_settings(db_);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->width, 4000000000u);
    EXPECT_EQ(loaded->height, 640u);
}

TEST_F(SettingsRow, SaveSettingsOfTheStoredWindowWritesNothing) {
    WindowSettings state;
    ASSERT_TRUE(save_settings(db_, state, 10, 20, 300, 400).ok());
    // A marker in place of the timestamp: it survives only if the next save writes nothing,
    // whatever the clock says.
    ASSERT_TRUE(db_.execute("UPDATE settings SET updated_at = 'then' WHERE id = 1").ok());
    ASSERT_TRUE(save_settings(db_, state, 10, 20, 300, 400).ok());
    EXPECT_EQ(query_text(db_, "SELECT updated_at FROM settings"), "then");
    state.opacity = 0.5;
    ASSERT_TRUE(save_settings(db_, state, 10, 20, 300, 400).ok());
    EXPECT_NE(query_text(db_, "SELECT updated_at FROM settings"), "then");
    EXPECT_EQ(query_real(db_, "SELECT opacity FROM settings"), 0.5);
}

TEST_F(SettingsRow, LoadAppConfigNormalisesStoredValues) {
    struct Case {
        const char* stored;
        void (*check)(const AppConfig&);
    };
    // Choice texts are trimmed and lower-cased before they are matched, and an unknown one takes
    // the default, so ' EN ' gives en but 'en-US' gives id.
    const Case cases[] = {
        {"language = ' EN '", [](const AppConfig& c) { EXPECT_EQ(c.language, "en"); }},
        {"language = 'en-US'", [](const AppConfig& c) { EXPECT_EQ(c.language, "id"); }},
        {"muted = 1", [](const AppConfig& c) { EXPECT_TRUE(c.muted); }},
        {"muted = 2, sound_effects_enabled = 2, auto_start = 2, onboarding_completed = 2",
         [](const AppConfig& c) {
             // The number 2 reads as off, even for sound effects, whose default is on.
             EXPECT_FALSE(c.muted);
             EXPECT_FALSE(c.sound_effects_enabled);
             EXPECT_FALSE(c.auto_start);
             EXPECT_FALSE(c.onboarding_completed);
         }},
        {"sound_effects_enabled = 0, auto_start = 1, onboarding_completed = 1",
         [](const AppConfig& c) {
             EXPECT_FALSE(c.sound_effects_enabled);
             EXPECT_TRUE(c.auto_start);
             EXPECT_TRUE(c.onboarding_completed);
         }},
        {"user_name = '   ', user_about = ''",
         [](const AppConfig& c) {
             EXPECT_EQ(c.user_name, std::nullopt);
             EXPECT_EQ(c.user_about, std::nullopt);
         }},
        {"user_name = '  Ana  ', user_about = printf('%.300c', 'x')",
         [](const AppConfig& c) {
             // SQLite's printf repeats the character 300 times here; the load cuts the text to
             // 280.
             EXPECT_EQ(c.user_name, "Ana");
             EXPECT_EQ(c.user_about, std::string(280, 'x'));
         }},
        {"poddo_name = ' PODDO '", [](const AppConfig& c) { EXPECT_EQ(c.poddo_name, "Kivoro"); }},
        {"poddo_name = '   '", [](const AppConfig& c) { EXPECT_EQ(c.poddo_name, "Kivoro"); }},
        {"poddo_name = ' Mochi '", [](const AppConfig& c) { EXPECT_EQ(c.poddo_name, "Mochi"); }},
        {"voice_profile = ' Calm ', personality_style = 'Supportive', "
         "communication_style = 'Slang '",
         [](const AppConfig& c) {
             // calm and supportive are other names for known choices: after trimming and
             // lower-casing they become robot_f2 and heart.
             EXPECT_EQ(c.voice_profile, "robot_f2");
             EXPECT_EQ(c.personality_style, "heart");
             EXPECT_EQ(c.communication_style, "slang");
         }},
        {"voice_profile = 'robot_f3', personality_style = 'balanced', "
         "communication_style = 'informal'",
         [](const AppConfig& c) {
             // robot_f3 is not kept and falls back to the default robot_f1; balanced and informal
             // become balance and casual.
             EXPECT_EQ(c.voice_profile, "robot_f1");
             EXPECT_EQ(c.personality_style, "balance");
             EXPECT_EQ(c.communication_style, "casual");
         }},
        {"mic_input_device_id = ' ', speaker_output_device_id = printf('%.250c', 's')",
         [](const AppConfig& c) {
             EXPECT_EQ(c.mic_input_device_id, std::nullopt);
             EXPECT_EQ(c.speaker_output_device_id, std::string(240, 's'));
         }},
        {"output_volume = 5.0, speech_rate = 3",
         [](const AppConfig& c) {
             // These are the upper limits, 1.0 for volume and 2.4 for rate. The next case meets
             // the lower ones, 0.0 and 0.75.
             EXPECT_EQ(c.output_volume, 1.0);
             EXPECT_EQ(c.speech_rate, 2.4);
         }},
        {"output_volume = -1, speech_rate = 0.5",
         [](const AppConfig& c) {
             EXPECT_EQ(c.output_volume, 0.0);
             EXPECT_EQ(c.speech_rate, 0.75);
         }},
        {"output_volume = 'loud', speech_rate = x'00', muted = 'yes', sound_effects_enabled = 'no'",
         [](const AppConfig& c) {
             // Text or a blob in a number column gives that column's default, not a limit or zero,
             // so 'no' leaves sound effects on.
             EXPECT_EQ(c.output_volume, 1.0);
             EXPECT_EQ(c.speech_rate, 1.0);
             EXPECT_FALSE(c.muted);
             EXPECT_TRUE(c.sound_effects_enabled);
         }},
        {"output_volume = 0.4, speech_rate = 1.25",
         [](const AppConfig& c) {
             EXPECT_EQ(c.output_volume, 0.4);
             EXPECT_EQ(c.speech_rate, 1.25);
         }},
    };
    for (const Case& c : cases) {
        // The checks inside the lambdas do not name the case, so the trace adds the stored text to
        // their failure messages.
        SCOPED_TRACE(c.stored);
        exec_ok(db_, "SAVEPOINT case_value");
        store(c.stored);
        c.check(config());
        exec_ok(db_, "ROLLBACK TO case_value; RELEASE case_value");
    }
    // Loading never writes the normalised values back.
    store("language = ' EN ', output_volume = 5.0");
    // The result is dropped on purpose: what matters is whether the load changed the row.
    config();
    EXPECT_EQ(query_text(db_, "SELECT language FROM settings"), " EN ");
    EXPECT_EQ(query_real(db_, "SELECT output_volume FROM settings"), 5.0);
}

// The pet's point in the stored window: kept only whole and inside the stored size; an older
// row (NULL) or any other value reads as not known.
TEST_F(SettingsRow, ThePetsPointIsKeptOnlyInsideTheStoredWindow) {
    struct Case {
        const char* stored;
        std::optional<std::uint32_t> x;
        std::optional<std::uint32_t> y;
    };
    // Both coordinates are kept or neither. With a width of 899 the valid x values end at 898, so
    // 899 is already outside, and it takes the good y of 300 with it.
    const Case cases[] = {
        {"pet_x = 555, pet_y = 300", 555u, 300u},
        {"pet_x = NULL, pet_y = NULL", std::nullopt, std::nullopt},
        {"pet_x = 555, pet_y = NULL", std::nullopt, std::nullopt},
        {"pet_x = 899, pet_y = 300", std::nullopt, std::nullopt},
        {"pet_x = -5, pet_y = 300", std::nullopt, std::nullopt},
        {"pet_x = 'left', pet_y = 300", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        store(std::string("width = 899, height = 666, ") + c.stored);
        auto loaded = load_settings(db_);
        ASSERT_TRUE(loaded.ok()) << loaded.error().display();
        EXPECT_EQ(loaded->pet_x, c.x) << c.stored;
        EXPECT_EQ(loaded->pet_y, c.y) << c.stored;
    }

    WindowSettings state;
    state.pet_x = 106;
    state.pet_y = 246;
    ASSERT_TRUE(save_settings(db_, state, 10, 20, 212, 452).ok());
    EXPECT_EQ(query_int(db_, "SELECT pet_x FROM settings"), 106);
    EXPECT_EQ(query_int(db_, "SELECT pet_y FROM settings"), 246);
    // A point outside the size read from the window is not stored.
    state.pet_x = 300;
    // 300 lies beyond the width of 212, so both coordinates are cleared although y is still valid.
    // The other arguments repeat the save before, so the point alone must be enough to cause a
    // write.
    ASSERT_TRUE(save_settings(db_, state, 10, 20, 212, 452).ok());
    // quote() turns NULL into the text NULL; joining the bare columns would give a single NULL as
    // soon as one of them was empty.
    EXPECT_EQ(query_text(db_, "SELECT quote(pet_x) || quote(pet_y) FROM settings"), "NULLNULL");
}

TEST(SettingsNulls, NullTextsOfAnOlderTableTakeTheirDefaults) {
    // Older tables may have declared these columns without NOT NULL.
    TempDir dir;
    Database db = open_test_db(dir);
    // init_schema adds missing columns but leaves existing ones as declared, so these four text
    // columns still accept NULL afterwards.
    exec_ok(db, R"sql(
        CREATE TABLE settings (id INTEGER PRIMARY KEY, position_x INTEGER NOT NULL DEFAULT 80,
            position_y INTEGER NOT NULL DEFAULT 80, width INTEGER NOT NULL DEFAULT 240,
            height INTEGER NOT NULL DEFAULT 240, always_on_top INTEGER NOT NULL DEFAULT 1,
            scale REAL NOT NULL DEFAULT 1.0, opacity REAL NOT NULL DEFAULT 1.0,
            updated_at TEXT NOT NULL, poddo_name TEXT, voice_profile TEXT,
            personality_style TEXT, communication_style TEXT);
        INSERT INTO settings (id, updated_at) VALUES (1, '');
    )sql");
    ASSERT_TRUE(init_schema(db).ok());
    exec_ok(db, "UPDATE settings SET poddo_name = NULL");  // after the start-up fix-up
    auto config = load_app_config(db);
    ASSERT_TRUE(config.ok()) << config.error().display();
    EXPECT_EQ(config->poddo_name, "Kivoro");
    EXPECT_EQ(config->voice_profile, "robot_f1");
    EXPECT_EQ(config->personality_style, "balance");
    EXPECT_EQ(config->communication_style, "casual");
}

// Every preference here differs from its default, so a column that an update forgets shows up.
// Several values also need cleaning: the case of EN and ROBOT_M2, the spaces around Ana, and
// focused, which is stored as work.
PreferencesInput sample_preferences() {
    PreferencesInput p;
    p.language = "EN";
    p.user_name = "  Ana  ";
    p.user_about = "likes tea";
    p.poddo_name = "Mochi";
    p.muted = true;
    p.sound_effects_enabled = false;
    p.voice_profile = "ROBOT_M2";
    p.personality_style = "focused";
    p.communication_style = "formal";
    p.mic_input_device_id = "mic-1";
    p.speaker_output_device_id = "spk-2";
    p.output_volume = 0.5;
    p.speech_rate = 1.5;
    p.auto_start = true;
    return p;
}

TEST_F(SettingsRow, UpdatePreferencesStoresSanitisedValuesAndReloads) {
    ScopedClock clock(utc(2026, 3, 2, 8));
    auto updated = update_preferences(db_, sample_preferences());
    ASSERT_TRUE(updated.ok()) << updated.error().display();
    // Positional, in AppConfig's member order; neighbouring members of one type, such as the
    // flags, would swap without a compile error. The final false is onboarding_completed, which
    // update_preferences leaves alone.
    const AppConfig expected{"en",    true,       false,  "Ana",    "likes tea",
                             "Mochi", "robot_m2", "work", "formal", "mic-1",
                             "spk-2", 0.5,        1.5,    true,     false};
    EXPECT_EQ(updated.value(), expected);
    // A second load shows that the row agrees with what the update returned.
    EXPECT_EQ(config(), expected);

    // Stored as sanitised, flags as 1/0.
    EXPECT_EQ(query_text(db_, "SELECT language FROM settings"), "en");
    // Read as raw columns, because a load would clean the values again and hide a missed step.
    EXPECT_EQ(query_text(db_, "SELECT user_name FROM settings"), "Ana");
    EXPECT_EQ(query_text(db_, "SELECT voice_profile FROM settings"), "robot_m2");
    EXPECT_EQ(query_int(db_, "SELECT muted FROM settings"), 1);
    EXPECT_EQ(query_int(db_, "SELECT sound_effects_enabled FROM settings"), 0);
    EXPECT_EQ(query_int(db_, "SELECT auto_start FROM settings"), 1);
    EXPECT_EQ(query_int(db_, "SELECT onboarding_completed FROM settings"), 0);
    EXPECT_EQ(query_text(db_, "SELECT updated_at FROM settings"), now_iso());
}

TEST_F(SettingsRow, UpdatePreferencesLimitsAndBlanks) {
    struct Case {
        const char* what;
        void (*change)(PreferencesInput&);
        const char* column;  // checked as stored
        std::optional<std::string> stored_text;
        double stored_number;
    };
    // The limits match those of the load: rate 0.75 to 2.4, volume 0 to 1, and an about text of
    // 300 cut to 280. A name of 40 is cut to 36. Blank or absent optional texts are stored as
    // NULL, but a blank or absent pet name becomes Kivoro.
    const Case cases[] = {
        {"rate 3.0", [](PreferencesInput& p) { p.speech_rate = 3.0; }, "speech_rate", {}, 2.4},
        {"rate 0.5", [](PreferencesInput& p) { p.speech_rate = 0.5; }, "speech_rate", {}, 0.75},
        {"volume -1", [](PreferencesInput& p) { p.output_volume = -1; }, "output_volume", {}, 0},
        {"volume 1.5", [](PreferencesInput& p) { p.output_volume = 1.5; }, "output_volume", {}, 1},
        {"name of 40", [](PreferencesInput& p) { p.user_name = std::string(40, 'n'); }, "user_name",
         std::string(36, 'n'), 0},
        {"name of spaces", [](PreferencesInput& p) { p.user_name = "    "; }, "user_name",
         std::nullopt, 0},
        {"about of 300", [](PreferencesInput& p) { p.user_about = std::string(300, 'a'); },
         "user_about", std::string(280, 'a'), 0},
        {"absent pet name", [](PreferencesInput& p) { p.poddo_name.reset(); }, "poddo_name",
         "Kivoro", 0},
        {"blank pet name", [](PreferencesInput& p) { p.poddo_name = " \t "; }, "poddo_name",
         "Kivoro", 0},
        {"old pet name", [](PreferencesInput& p) { p.poddo_name = " Poddo "; }, "poddo_name",
         "Kivoro", 0},
        {"blank mic", [](PreferencesInput& p) { p.mic_input_device_id = "  "; },
         "mic_input_device_id", std::nullopt, 0},
        {"absent speaker", [](PreferencesInput& p) { p.speaker_output_device_id.reset(); },
         "speaker_output_device_id", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        PreferencesInput input = sample_preferences();
        c.change(input);
        // The cases write to the same row without a reset; this works because an update stores the
        // full set of preferences, so nothing is left from the case before.
        ASSERT_TRUE(update_preferences(db_, input).ok()) << c.what;
        const std::string sql = std::string("SELECT ") + c.column + " FROM settings";
        // The std::string is needed: == on two const char pointers would compare addresses, not
        // text.
        if (std::string(c.column) == "speech_rate" || std::string(c.column) == "output_volume") {
            EXPECT_EQ(query_real(db_, sql), c.stored_number) << c.what;
        } else {
            EXPECT_EQ(query_text(db_, sql), c.stored_text) << c.what;
        }
    }
}

// complete_onboarding stores the preferences as update_preferences does and also sets the flag. A
// later update must leave the flag at 1 while it still changes the other values, here the name
// back to Ana.
TEST_F(SettingsRow, OnboardingCanBeCompletedButNotUndone) {
    auto before = update_preferences(db_, sample_preferences());
    ASSERT_TRUE(before.ok());
    EXPECT_FALSE(before->onboarding_completed);

    PreferencesInput input = sample_preferences();
    input.user_name = std::string(40, 'z');
    auto completed = complete_onboarding(db_, input);
    ASSERT_TRUE(completed.ok()) << completed.error().display();
    EXPECT_TRUE(completed->onboarding_completed);
    EXPECT_EQ(completed->user_name, std::string(36, 'z'));  // same sanitising path
    EXPECT_EQ(query_int(db_, "SELECT onboarding_completed FROM settings"), 1);

    auto after = update_preferences(db_, sample_preferences());
    ASSERT_TRUE(after.ok());
    EXPECT_TRUE(after->onboarding_completed);
    EXPECT_EQ(after->user_name, "Ana");
}

TEST_F(SettingsRow, UpdateMuteModeWritesTheFlagAndReloads) {
    ScopedClock clock(utc(2026, 3, 3, 7, 30));
    // An uncleaned language shows that update_mute_mode returns a freshly loaded config and not
    // just the flag.
    store("language = ' EN '");
    auto muted = update_mute_mode(db_, true);
    ASSERT_TRUE(muted.ok());
    EXPECT_TRUE(muted->muted);
    EXPECT_EQ(muted->language, "en");  // the reload normalises as usual
    EXPECT_EQ(query_int(db_, "SELECT muted FROM settings"), 1);
    EXPECT_EQ(query_text(db_, "SELECT updated_at FROM settings"), now_iso());

    auto unmuted = update_mute_mode(db_, false);
    ASSERT_TRUE(unmuted.ok());
    EXPECT_FALSE(unmuted->muted);
    EXPECT_EQ(query_int(db_, "SELECT muted FROM settings"), 0);
}

TEST_F(SettingsRow, MissingRowFailsLoadsAndTheReloadOfUpdates) {
    exec_ok(db_, "DELETE FROM settings");
    const std::string no_rows = "Query returned no rows";

    auto settings = load_settings(db_);
    ASSERT_FALSE(settings.ok());
    EXPECT_EQ(settings.error().display(), no_rows);
    auto config = load_app_config(db_);
    ASSERT_FALSE(config.ok());
    EXPECT_EQ(config.error().display(), no_rows);

    // The UPDATE matches nothing and succeeds; the reload fails.
    auto preferences = update_preferences(db_, sample_preferences());
    ASSERT_FALSE(preferences.ok());
    EXPECT_EQ(preferences.error().display(), no_rows);
    auto onboarding = complete_onboarding(db_, sample_preferences());
    ASSERT_FALSE(onboarding.ok());
    EXPECT_EQ(onboarding.error().display(), no_rows);
    auto mute = update_mute_mode(db_, true);
    ASSERT_FALSE(mute.ok());
    EXPECT_EQ(mute.error().display(), no_rows);
    // save_settings does not load afterwards, so it reports success here, and it does not insert a
    // row in place of the missing one.
    EXPECT_TRUE(save_settings(db_, WindowSettings{}, 1, 2, 300, 300).ok());
    EXPECT_EQ(query_int(db_, "SELECT COUNT(*) FROM settings"), 0);
}

TEST_F(SettingsRow, DatabaseErrorsPassThroughUnchanged) {
    // With the table gone the statement itself fails, unlike the missing row above, and SQLite's
    // message must reach the caller without added text.
    exec_ok(db_, "DROP TABLE settings");
    auto saved = save_settings(db_, WindowSettings{}, 0, 0, 240, 240);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().display(), "no such table: settings");
    auto updated = update_preferences(db_, sample_preferences());
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(updated.error().display(), "no such table: settings");
}

}  // namespace
}  // namespace kivoro
