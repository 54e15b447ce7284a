// Milestone celebrations and the relationship story: which milestone is due, the lines, the
// story offer, the user's answer, the story and the decline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/pet_fixture.hpp"
#include "lib/companion/milestones.hpp"
#include "lib/companion/proactive_catalogue.hpp"
#include "lib/companion/story.hpp"

namespace kivoro {
namespace {

using test::utc;

// A whole minute: the UTC seconds are a multiple of 3 and of 5, so the variants follow the
// conversation count alone.
const TimePoint kNoon = utc(2025, 3, 10, 12, 0);

AppConfig config_in(const char* language, std::optional<std::string> name = std::nullopt) {
    AppConfig config;
    config.language = language;
    config.user_name = std::move(name);
    return config;
}

BexoProfile aged(std::uint32_t days, std::vector<std::string> milestones, std::uint32_t chats = 7) {
    BexoProfile p;
    p.days_alive = days;
    p.milestone_data = std::move(milestones);
    p.conversation_count = chats;
    p.bond_level = 64;
    return p;
}

TEST(Celebration, LargestDueMilestoneThatWasNotCelebrated) {
    ScopedClock clock(kNoon);
    const AppConfig config = config_in("en");
    struct Case {
        const char* what;
        BexoProfile profile;
        std::optional<std::string> flag;
    };
    std::vector<Case> cases = {
        {"7 days next", aged(45, {"alive_1d", "alive_7d", "alive_30d", "celebrated_alive_30d"}),
         "celebrated_alive_7d"},
        {"then 1 day",
         aged(45,
              {"alive_1d", "alive_7d", "alive_30d", "celebrated_alive_30d", "celebrated_alive_7d"}),
         "celebrated_alive_1d"},
        {"then nothing until 100",
         aged(99, {"alive_1d", "alive_7d", "alive_30d", "celebrated_alive_30d",
                   "celebrated_alive_7d", "celebrated_alive_1d"}),
         std::nullopt},
        {"365 first", aged(400, {"alive_1d", "alive_100d", "alive_365d"}), "celebrated_alive_365d"},
        {"key without the age", aged(29, {"alive_30d", "alive_7d"}), "celebrated_alive_7d"},
        {"age without the key", aged(45, {"alive_1d"}), "celebrated_alive_1d"},
        {"no chats yet", aged(45, {"alive_1d"}, 0), std::nullopt},
        {"no milestones", aged(45, {}), std::nullopt},
    };
    BexoProfile busy = aged(45, {"alive_1d"});
    busy.activity_state = "feeding";
    cases.push_back({"busy pet", busy, std::nullopt});

    for (const Case& c : cases) {
        const auto line = select_relationship_celebration_line(config, c.profile);
        ASSERT_EQ(line.has_value(), c.flag.has_value()) << c.what;
        if (!line) continue;
        EXPECT_EQ(line->flag, *c.flag) << c.what;
        EXPECT_EQ(line->emotion, "proud");
        EXPECT_EQ(line->mood, "proud");
    }
}

TEST(Celebration, VariantsInBothLanguages) {
    ScopedClock clock(kNoon);
    AppConfig en = config_in("en", "Rina");
    en.poddo_name = "Momo";
    AppConfig id = config_in("id");
    struct Case {
        std::uint32_t chats;  // chats mod 7 picks the variant (mod 3)
        std::uint32_t days;
        const char* en;
        const char* id;
    };
    const Case cases[] = {
        {7, 7,
         "Tiny celebration time, Rina. Today marks 7 days together between us. Momo feels "
         "grateful to keep growing with you. Bond: 64/100.",
         "Waktunya rayakan kecil-kecilan, teman. Hari ini tepat 7 hari bareng. Kivoro senang "
         "banget bisa terus tumbuh bareng kamu. Ikatan: 64/100."},
        {8, 1,
         "Rina, happy relationship milestone: our first day together. We have already shared 8 "
         "chats, and this connection means a lot to me.",
         "teman, selamat milestone hubungan kita: hari pertama kita bareng. Kita sudah melewati 8 "
         "obrolan, dan koneksi ini berarti buat aku."},
        {16, 100,
         "I want to celebrate us, Rina. It has been 100 days together, and I feel genuinely close "
         "to you. Bond now is 64/100.",
         "Aku mau ngerayain kita, teman. Sudah 100 hari bareng, dan aku ngerasa makin dekat sama "
         "kamu. Ikatan kita sekarang 64/100."},
    };
    for (const Case& c : cases) {
        const BexoProfile p = aged(c.days, {"alive_" + std::to_string(c.days) + "d"}, c.chats);
        EXPECT_EQ(select_relationship_celebration_line(en, p)->line, c.en);
        EXPECT_EQ(select_relationship_celebration_line(id, p)->line, c.id);
    }
    // One second later the variant moves on.
    ScopedClock later(kNoon + std::chrono::seconds(1));
    EXPECT_EQ(select_relationship_celebration_line(en, aged(7, {"alive_7d"}, 7))->line.substr(0, 6),
              "Rina, ");
}

// ---- The story offer and the answer.

TEST(StoryPrompt, RecognisesTheOfferInBothLanguages) {
    AppConfig config = config_in("en", "Rina");
    config.poddo_name = "Momo";
    BexoProfile chatty;
    chatty.conversation_count = 4;
    for (const char* language : {"en", "id"}) {
        config.language = language;
        const auto pool = build_proactive_pool(config, chatty, {}, {}, 22);
        int offers = 0;
        for (const auto& c : pool.candidates) offers += is_story_permission_prompt(c.line) ? 1 : 0;
        EXPECT_EQ(offers, 1) << language;
    }
    struct Case {
        const char* line;
        bool offer;
    };
    const Case cases[] = {
        {"Boleh aku cerita sebentar?", true},
        {"BOLEH KIVORO CERITA tentang hari ini?", true},
        {"May I share a short personal feeling story?", true},
        {"Kalau iya, jawab \"boleh\" ya.", true},
        {"If yes, just say \"yes\".", true},
        {"If yes, just say yes.", false},
        {"Hi Rina, tiny warm check-in from me.", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_story_permission_prompt(c.line), c.offer) << c.line;
}

TEST(StoryAnswer, DeclineWordsComeFirst) {
    struct Case {
        const char* message;
        StoryAnswer answer;
    };
    const Case cases[] = {
        {"not now", StoryAnswer::No},
        {"tidak, iya deh", StoryAnswer::No},
        {"Nanti aja ya", StoryAnswer::No},
        {"NOPE", StoryAnswer::No},
        {"no, thanks", StoryAnswer::No},
        {"no. later", StoryAnswer::No},
        {"no thanks", StoryAnswer::No},
        {"engga", StoryAnswer::No},
        {"saya capek", StoryAnswer::Yes},  // "ya" inside "saya"
        {"Yes please", StoryAnswer::Yes},
        {"boleh", StoryAnswer::Yes},
        {"ok", StoryAnswer::Yes},
        {"go ahead", StoryAnswer::Yes},
        {"later", StoryAnswer::None},
        {"no", StoryAnswer::None},  // the decline words need a space, stop or comma after "no"
        {"", StoryAnswer::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_story_permission_answer(c.message), c.answer) << c.message;
    }
}

// ---- The story.

BexoProfile storyteller(const char* mood, std::uint32_t energy, std::uint32_t chats = 10) {
    BexoProfile p;
    p.mood = mood;
    p.energy = energy;
    p.conversation_count = chats;  // chats mod 5 picks the variant (mod 3)
    p.days_alive = 12;
    p.bond_level = 40;
    return p;
}

TEST(StoryReply, VariantsWithFeelingDaysBondAndEnergy) {
    ScopedClock clock(kNoon);
    const AppConfig en = config_in("en", "Rina");
    const AppConfig id = config_in("id");
    struct Case {
        BexoProfile profile;
        const char* en;
        const char* id;
        const char* mood;
    };
    const Case cases[] = {
        {storyteller(" Happy ", 35, 10),
         "Thanks for saying yes, Rina. I feel happy today. We have been together for 12 day(s), "
         "talked 10 times, and our bond is now 40/100. My energy is a bit low, but when you talk "
         "to me, I feel steadier.",
         "Makasih sudah izinin ya, teman. Hari ini aku lagi senang. Kita sudah bareng 12 hari, "
         "ngobrol 10 kali, dan ikatan kita sekarang 40/100. Energi aku memang lagi turun, tapi pas "
         "kamu ngajak ngobrol, aku ngerasa lebih stabil.",
         "happy"},
        {storyteller("idle", 36, 10),
         "Thanks for saying yes, Rina. I feel calm today. We have been together for 12 day(s), "
         "talked 10 times, and our bond is now 40/100. My energy is good, so I can show up warmer "
         "for you.",
         "Makasih sudah izinin ya, teman. Hari ini aku lagi tenang. Kita sudah bareng 12 hari, "
         "ngobrol 10 kali, dan ikatan kita sekarang 40/100. Energi aku lagi oke, jadi aku bisa "
         "hadir lebih hangat buat kamu.",
         "calm"},
        {storyteller("angry", 80, 6),
         "I appreciate your permission, Rina. Honest feeling from me: I am a little grumpy. The "
         "way we talk makes me feel more alive each day; today is day 12 and our bond feels like "
         "40/100.",
         "Terima kasih udah kasih izin, teman. Jujur dari aku: aku lagi agak kesal. Cara kamu "
         "ngobrol bikin aku ngerasa makin hidup tiap hari; sekarang hari ke-12 dan ikatan kita "
         "kerasa 40/100.",
         "angry"},
        {storyteller("WORRIED", 80, 2),
         "Okay, sharing from my heart, Rina: today I feel a bit worried. From day 1 until day 12, "
         "our small talks built a real connection for me. Bond 40/100 feels meaningful.",
         "Oke, aku cerita dari hati ya, teman: hari ini aku khawatir. Dari hari pertama sampai "
         "hari ke-12, obrolan kecil kita bikin aku ngerasa punya koneksi yang nyata. Ikatan 40/100 "
         "itu berarti banget buat aku.",
         "worried"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relationship_story_reply(en, c.profile), (LineVariant{c.en, c.mood}));
        EXPECT_EQ(relationship_story_reply(id, c.profile), (LineVariant{c.id, c.mood}));
    }

    // Day 0 reads as day 1; a bond above 100 as 100.
    BexoProfile young = storyteller("calm", 80, 6);
    young.days_alive = 0;
    young.bond_level = 250;
    EXPECT_EQ(relationship_story_reply(en, young).text,
              "I appreciate your permission, Rina. Honest feeling from me: I am calm. The way we "
              "talk makes me feel more alive each day; today is day 1 and our bond feels like "
              "100/100.");
}

TEST(StoryReply, QuotesTheFirstTenWordsOfTheSelfDescription) {
    ScopedClock clock(kNoon);
    AppConfig en = config_in("en", "Rina");
    en.user_about =
        "  I am a designer\tin Bandung who loves cats, coffee, rainy days and old maps ";
    const BexoProfile p = storyteller("calm", 80, 6);
    EXPECT_EQ(relationship_story_reply(en, p).text,
              "I appreciate your permission, Rina. Honest feeling from me: I am calm. The way we "
              "talk makes me feel more alive each day; today is day 12 and our bond feels like "
              "40/100. I still remember your context: I am a designer in Bandung who loves cats, "
              "coffee,. That helps me respond in your style.");

    AppConfig id = config_in("id");
    id.user_about = "suka kopi";
    EXPECT_EQ(
        relationship_story_reply(id, p).text,
        "Terima kasih udah kasih izin, teman. Jujur dari aku: aku lagi tenang. Cara kamu "
        "ngobrol bikin aku ngerasa makin hidup tiap hari; sekarang hari ke-12 dan ikatan kita "
        "kerasa 40/100. Aku juga masih ingat konteks kamu: suka kopi. Itu bikin responku ke "
        "kamu makin personal.");

    en.user_about = " \t ";
    EXPECT_EQ(relationship_story_reply(en, p).text.find("context"), std::string::npos);
}

TEST(StoryDecline, NamesTheWordsThatBringTheStoryBack) {
    AppConfig en = config_in("en", "Rina");
    en.poddo_name = "Momo";
    EXPECT_EQ(relationship_story_decline_reply(en),
              (LineVariant{"No problem, Rina. I will keep it short for now. If you want that "
                           "personal story later, just say: \"Momo, share your feeling story.\"",
                           "calm"}));
    EXPECT_EQ(relationship_story_decline_reply(config_in("id")),
              (LineVariant{"Siap, teman. Aku simpan dulu ceritanya. Kalau nanti mau, tinggal "
                           "bilang: \"Kivoro, cerita perasaanmu.\"",
                           "calm"}));
}

}  // namespace
}  // namespace kivoro
