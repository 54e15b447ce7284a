/*
 * Exercises the local replies of anti_monotone_reply in English and Indonesian. Where wording
 * varies, a test rebuilds the seed with anti_seed and uses it to work out the expected prefix or
 * line instead of hard-coding one choice. Config, history and profile come from the fixture and
 * are shared by the calls in a test, so a change to one of them affects the calls after it.
 */
#include "ai/text/anti_monotone.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ai/text/reply_families.hpp"
#include "ai/text/variant_index.hpp"
#include "local_reply_fixture.hpp"

namespace kivoro {
namespace {

using test::LocalReplyTest;

// This has to match the seed built by the code under test: same label, same parts, same order. The
// text must be passed in lowercase already, because nothing here lowers it. Conversation count and
// bond level take part, so the same message can get another line as the profile changes.
std::string anti_seed(std::string_view lowered, const BexoProfile& profile) {
    return seed_text("anti-mono", {lowered, std::to_string(profile.conversation_count),
                                   std::to_string(profile.bond_level)});
}

TEST_F(LocalReplyTest, AntiMonotonyComplimentOrderDiffersByLanguage) {
    // English: the comfort step comes before the compliment.
    english();
    // The message holds both a compliment and a comfort phrase, so the reply shows which step is
    // tried first.
    const std::string en =
        anti_monotone_reply(config, "You are kind, don't worry", history, profile);
    const std::string prefix =
        personality_prefix_en(config.personality_style, config.communication_style,
                              anti_seed("you are kind, don't worry", profile));
    EXPECT_EQ(en, mood_support_reply_en(prefix, "friend", "worried", 100, 100));

    // Indonesian: the compliment line wins, without a prefix.
    indonesian();
    EXPECT_EQ(anti_monotone_reply(config, "kamu baik, jangan sedih", history, profile),
              "Aww makasih, teman. Kamu bikin hati robotku jadi hangat.");
}

TEST_F(LocalReplyTest, AntiMonotonyLinesWithoutPrefix) {
    // A style is set on purpose, yet the expected lines below start without a personality prefix.
    config.personality_style = "work";
    config.communication_style = "formal";
    config.user_name = "Rin";
    english();
    EXPECT_EQ(anti_monotone_reply(config, "you are sweet", history, profile),
              "Thanks for saying that, Rin. You just made my little robot heart brighter.");

    // The order of these lines is part of the expectation, because variant_index picks by
    // position; swapping two would break the test.
    const char* fun_en[] = {
        "Fun mode on, Rin. Quick one: want a silly joke or tiny guessing game?",
        "I am in playful mode, Rin. Pick one: random story, riddle, or mini word game.",
        "Yay, let us make this fun, Rin. I can start with a cute joke in 3...2...1."};
    // The call gets "Entertain me" while the seed uses the lowercase form.
    EXPECT_EQ(anti_monotone_reply(config, "Entertain me", history, profile),
              fun_en[variant_index(anti_seed("entertain me", profile), 3)]);

    const char* vent_id[] = {
        "Aku di sini kok, Rin. Cerita pelan-pelan aja, aku dengerin penuh.",
        "Aman ya, Rin. Keluarin dulu semuanya, nanti aku bantu rapihin pelan-pelan.",
        "Aku temenin kamu, Rin. Mau mulai dari bagian yang paling bikin berat dulu."};
    indonesian();
    // The new bond level is set before both the call and the expected seed, so the two agree on
    // the changed value.
    profile.bond_level = 7;
    EXPECT_EQ(anti_monotone_reply(config, "mau curhat", history, profile),
              vent_id[variant_index(anti_seed("mau curhat", profile), 3)]);
}

TEST_F(LocalReplyTest, AntiMonotonyConfirmationAndContinueLines) {
    english();
    // One prefix serves both checks below, since the added turns change the history but not the
    // values in the seed.
    const std::string prefix = personality_prefix_en(
        config.personality_style, config.communication_style, anti_seed("ok", profile));
    // No assistant turn: the confirmation line.
    EXPECT_EQ(
        anti_monotone_reply(config, "ok", history, profile),
        prefix + " Nice, friend. I am still with your previous context, so we stay connected.");
    // With one, the continuation family answers.
    turn("assistant", "Noted.");
    // The history also gets the current user message, so the assistant turn is not the last entry
    // when the reply is chosen.
    turn("user", "ok");
    EXPECT_EQ(anti_monotone_reply(config, "ok", history, profile),
              prefix + " Sounds good, friend. Let us continue naturally from where we left off.");

    // Each line starts with a space because it is joined directly to the prefix.
    const char* continue_id[] = {
        " Aku bareng kamu, teman. Aku nangkep poinmu dan bakal jawab tetap nyambung.",
        " Kita lanjut di alur yang sama, teman. Aku respon langsung dari pesan terakhirmu tanpa "
        "reset.",
        " Aku nangkep maksudmu, teman. Kita bisa terusin natural dari titik ini, tanpa reset "
        "topik.",
        " Aku dengerin, teman. Aku jawab dengan hangat dan tetap relevan ke yang kamu bilang "
        "barusan."};
    indonesian();
    // The same seed picks the prefix and one of the four lines, so both stay in step with the
    // lowercase message.
    const std::string seed = anti_seed("hmm begitu", profile);
    EXPECT_EQ(anti_monotone_reply(config, "Hmm begitu", history, profile),
              personality_prefix_id(config.personality_style, config.communication_style, seed) +
                  continue_id[variant_index(seed, 4)]);
}

TEST_F(LocalReplyTest, AntiMonotonyEmpathyAndSmallTalk) {
    english();
    const std::string prefix = personality_prefix_en(
        config.personality_style, config.communication_style, anti_seed("i'm happy", profile));
    EXPECT_EQ(anti_monotone_reply(config, "I'm happy", history, profile),
              prefix +
                  " I love hearing that, friend. I am genuinely happy with you right now. "
                  "Want a tiny fun challenge to celebrate this?");
    // Checking for a fragment leaves the prefix and the rest of the small-talk line open.
    EXPECT_NE(
        anti_monotone_reply(config, "wyd", history, profile).find(" I am on standby with you "),
        std::string::npos);
}

}  // namespace
}  // namespace kivoro
