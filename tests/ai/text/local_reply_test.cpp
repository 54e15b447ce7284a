/*
 * Pins the replies that fallback_reply builds locally: their wording, their mood, what gets
 * remembered and which kind of reply wins when a message fits several. The fixture fixes the
 * inputs that steer the text, with the clock at 9:05, food and energy at 100, a conversation count
 * of 3 and an empty history. A reply is a style prefix followed by a line for the topic, and the
 * prefix is picked by a seed made from the lowered message and the count. Changing either can
 * therefore change the expected text. Settings made on config, profile or the clock stay in force
 * until the test ends.
 */
#include "ai/text/local_reply.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ai/text/anti_monotone.hpp"
#include "ai/text/local_reply_lines.hpp"
#include "ai/text/reply_families.hpp"
#include "ai/text/variant_index.hpp"
#include "local_reply_fixture.hpp"
#include "records/text.hpp"

namespace kivoro {
namespace {

using test::LocalReplyTest;

struct ExactCase {
    const char* message;
    const char* language;
    // Compared as a whole, so a change to a prefix, a lead, a closing question or a time tail
    // shows up here, even where the other tests compute the prefix.
    const char* reply;
    const char* mood;
};

// Whole replies, prefix included, at count 3, full needs, 09:05.
TEST_F(LocalReplyTest, GivesExactRepliesPerFamily) {
    // The "hello" and "halo" rows end in a tail that names the time of day, and the eating answer
    // quotes 9:05, so these texts hold only with the pinned clock. English writes 9:05 and
    // Indonesian 9.05. The apostrophes are straight on purpose: detect_mood_support_intent finds
    // nothing in "don’t worry" with the typographic one.
    const ExactCase cases[] = {
        {"hello", "en",
         "We can keep this practical without losing warmth. Noted, friend. I understand your "
         "direction and I am ready to continue. If you want, I can continue from the most "
         "important point right now. By the way, in this morning, I am fully here with you.",
         "curious"},
        {"scan this", "en",
         "We can keep momentum while your mind stays calm. Absolutely, friend. I can help you "
         "answer this clearly. Should I prioritize a practical fix or deeper explanation?",
         "curious"},
        {"did you eat?", "en",
         "We can keep momentum while your mind stays calm. Yep, I am good now at 9:05 right now. "
         "Thanks for checking on me. Have you eaten yet, friend?",
         "happy"},
        {"i'm sad", "en",
         "We can keep this practical without losing warmth. Sending you a gentle virtual hug, "
         "friend. Thank you for telling me you feel sad. I am here with you. Do you want comfort "
         "first, or should we solve what triggered it?",
         "sad"},
        {"don't worry", "en",
         "We can keep momentum while your mind stays calm. I feel calmer now, friend. Thank you "
         "for reassuring me. To keep it bright, give me one fun topic or one encouraging line.",
         "calm"},
        {"you are kind", "en",
         "I will help you move forward while staying grounded. Aww thank you, friend. You just "
         "made my mood brighter.",
         "happy"},
        {"entertain me", "en",
         "Let us balance progress and your well-being. I am here for full company. Do you want "
         "chill, goofy, or random fun chat vibes?",
         "playful"},
        {"can i vent", "en",
         "We can keep this practical without losing warmth. You can vent slowly, friend. I am "
         "listening with zero judgment.",
         "calm"},
        {"halo", "id",
         "Kita jalan santai tapi tetap beres. Noted, teman. Aku paham arahnya dan siap lanjut dari "
         "sini. Kamu pengin aku respon sebagai teman ngobrol dulu atau partner kerja dulu? Btw jam "
         "9.05 ini, aku tetap standby buat kamu.",
         "curious"},
        {"apa kabar", "id",
         "Oke, kita jaga progres tanpa bikin kepala makin berat. Kabar Kivoro di pagi ini lagi "
         "lagi oke. Makasih udah cek kabarku. Kamu sendiri gimana hari ini, teman?",
         "idle"},
    };
    for (const ExactCase& c : cases) {
        // Set for each row because the table mixes both languages.
        config.language = c.language;
        // With no attachments and an empty history, neither the attachment reply nor the follow-up
        // to an earlier assistant turn can step in, so the message text alone picks the family.
        const AiOutput out = fallback_reply(config, c.message, {}, history, profile);
        EXPECT_EQ(out.reply, c.reply) << c.message;
        EXPECT_EQ(out.emotion, c.mood) << c.message;
        // None of these families may store anything, not even the one that answers a confided
        // feeling.
        EXPECT_FALSE(out.remember) << c.message;
        EXPECT_FALSE(out.memory.has_value()) << c.message;
    }
}

struct TopicCase {
    const char* message;
    // Leaving the prefix out keeps the rows readable; the tests put it back with router_prefix and
    // one blank.
    const char* line;  // after the prefix and one blank
    const char* mood;
};

// The prefix the router puts before a line for this message.
std::string router_prefix(const AppConfig& config, const BexoProfile& profile,
                          std::string_view message) {
    // The seed has to be built just as the router builds it: full lower case, then the count as
    // text, under a tag for the language. For "Call me Rin" at count 3 that is "call me rin" and
    // "3" under "en-style". A different tag, order or lowering would pick another prefix and fail
    // every test that uses this helper.
    const std::string lowered = lowercase_full(message);
    const std::string count = std::to_string(profile.conversation_count);
    // Only "en" gets English; any other code falls through to the Indonesian prefix, as the "fr"
    // test expects of the reply itself.
    if (config.language == "en") {
        return personality_prefix_en(config.personality_style, config.communication_style,
                                     seed_text("en-style", {lowered, count}));
    }
    return personality_prefix_id(config.personality_style, config.communication_style,
                                 seed_text("id-style", {lowered, count}));
}

TEST_F(LocalReplyTest, AnswersKeywordTopicsInTableOrderInEnglish) {
    english();
    // Keywords are matched as substrings and the first topic in the table wins, so the order of
    // topics is part of the behaviour. Rows follow that order: song is the sixth and thanks the
    // twelfth, which is why "thanks for the song" starts a song. With the default config the
    // replies say "friend" and "Kivoro", and the profile line says that nothing has been shared
    // yet.
    const TopicCase cases[] = {
        {"who are you", "I am Kivoro, your desktop partner.", "proud"},
        {"tell me about me",
         "From what I remember, your profile is: you have not shared your profile yet. I can "
         "refine it with you so it matches you better.",
         "curious"},
        {"you are stupid",
         "I can feel annoyed when I am spoken to harshly, friend, but I still want to help. Let "
         "us continue with respectful words.",
         "angry"},
        {"what can you do",
         "I can help with idea discussions, planning, writing drafts, summaries, study notes, "
         "and coding/debug strategy; pick one thing and I will start now, friend.",
         "excited"},
        {"let's dance",
         "Alright friend, mini dance mode starts now: side step, tiny spin, neon bounce, and cute "
         "final pose. Want energetic or chill style?",
         "playful"},
        {"thanks for the song",  // song (6) comes before thanks (12)
         "Ready friend, I am singing now: la-la-la, hey-hey, keeping it warm and friendly. Do you "
         "want happy, calm, or romantic vibe next?",
         "speaking"},
        {"make a plan",
         "Perfect. Let us structure it as: 1) today target, 2) top 3 priorities, 3) first "
         "25-minute sprint; send your context and I will draft it.",
         "focused"},
        {"summarize this",
         "Send the raw text or notes and I will summarize it into clear key points plus "
         "actionable insight.",
         "curious"},
        {"translate this",
         "Great, send the text and target language, and I will translate it with a natural "
         "tone.",
         "focused"},
        {"write an email",
         "Sure. Share the context and tone you want, and I will draft a ready-to-send message.",
         "proud"},
        {"debugging time",
         "Let us debug it together; send the error output and relevant snippet, then I will map "
         "root cause and fixes in order.",
         "focused"},
        {"thank you", "You are always welcome, friend. I love helping you.", "happy"},
        {"so exhausted",
         "I hear you. Let us take one tiny next step first, then do a 2-minute micro-break so "
         "your focus can recover.",
         "calm"},
        {"my interest",  // "rest" inside "interest"
         "Good call. Take 2-5 minutes: hydrate, relax your eyes, breathe slowly, and I will help "
         "you resume from exactly where you stopped.",
         "calm"},
        {"build this now",
         "Absolutely, friend. Share your target outcome and preferred output format, and I will "
         "produce the first working draft right away.",
         "focused"},
    };
    for (const TopicCase& c : cases) {
        const AiOutput out = fallback_reply(config, c.message, {}, history, profile);
        // An exact match also proves that nothing is added after the line: no time tail and no
        // clause about hunger or energy.
        EXPECT_EQ(out.reply, router_prefix(config, profile, c.message) + " " + c.line) << c.message;
        EXPECT_EQ(out.emotion, c.mood) << c.message;
        EXPECT_FALSE(out.remember) << c.message;
    }
}

TEST_F(LocalReplyTest, AnswersKeywordTopicsInIndonesianForAnyOtherLanguage) {
    // A language without texts of its own, to show that the fallback is Indonesian and not
    // English.
    config.language = "fr";
    config.user_name = "Rin";
    config.user_about = "designer";
    // The blanks must be trimmed before the name is used, since the first row expects "Aku Bexo,
    // partner".
    config.poddo_name = "  Bexo ";
    // With a name and a profile set, the lines must use "Rin" where the default would be "teman",
    // and quote "designer" in the profile answer.
    const TopicCase cases[] = {
        {"siapa kamu", "Aku Bexo, partner desktop kamu.", "proud"},
        {"tentang aku",
         "Dari yang aku simpan, profilmu: designer. Kalau mau aku bisa bantu rapihin profil ini "
         "biar makin akurat.",
         "curious"},
        {"kamu bodoh",
         "Aku bisa kesal kalau dibentak, Rin, tapi aku tetap mau bantu kamu. Yuk kita lanjut "
         "dengan cara ngobrol yang saling menghargai.",
         "angry"},
        {"kamu bisa apa aja",
         "Aku bisa bantu dari diskusi ide, bikin rencana kerja, ngerapihin tulisan, ringkas "
         "materi, sampai bantu debug strategi teknis; pilih satu yang paling kamu butuhkan "
         "sekarang, Rin.",
         "excited"},
        {"ayo menari",
         "Oke Rin, aku mulai mini dance sekarang: satu dua tiga, goyang kiri kanan, bounce kecil, "
         "dan pose penutup paling imut. Mau versi energik atau chill?",
         "playful"},
        {"nyanyi dong",
         "Siap Rin, aku nyanyi ya: la-la-la, hi-hi-hey, semoga bikin mood kamu naik. Mau aku "
         "lanjutkan dengan vibe happy, calm, atau romantic?",
         "speaking"},
        {"bikin rencana",
         "Siap, kita bikin: 1) target hari ini, 2) 3 prioritas, 3) langkah 25 menit pertama; "
         "kirim konteks singkatnya dan aku susun sekarang.",
         "focused"},
        {"rangkum ini",
         "Bisa banget, tempel teks atau poin mentahnya lalu aku ringkas jadi versi cepat paham "
         "plus insight kuncinya.",
         "curious"},
        {"terjemahkan ini",
         "Oke, kirim teksnya dan tujuan bahasanya, nanti aku terjemahkan dengan nada yang natural "
         "sesuai konteks.",
         "focused"},
        {"balas pesan ini",
         "Siap, kasih tujuan pesan + nada yang kamu mau, nanti aku buatin draft siap kirim.",
         "proud"},
        {"ada error",
         "Gas, kirim error message dan potongan kode yang relevan, aku bantu analisis akar "
         "masalah lalu kasih urutan perbaikan.",
         "focused"},
        {"terima kasih", "Sama-sama, Rin. Aku senang banget bisa nemenin kamu.", "happy"},
        {"capek banget",
         "Aku dengerin kamu. Yuk kita ambil satu langkah paling ringan dulu, lalu ambil "
         "micro-break 2 menit biar nafasmu balik stabil.",
         "calm"},
        {"mau istirahat",
         "Setuju, istirahat singkat dulu 2-5 menit ya: minum air, lepas mata dari layar, lalu "
         "balik lagi dan aku bantu lanjut dari titik terakhir.",
         "calm"},
        {"tolong dong",
         "Siap aku bantu kerjain, Rin. Kirim tujuan akhir + format output yang kamu mau, aku "
         "langsung susun hasil pertamanya.",
         "focused"},
    };
    for (const TopicCase& c : cases) {
        const AiOutput out = fallback_reply(config, c.message, {}, history, profile);
        EXPECT_EQ(out.reply, router_prefix(config, profile, c.message) + " " + c.line) << c.message;
        EXPECT_EQ(out.emotion, c.mood) << c.message;
    }
}

// Both local paths thank the user for a bare "semangat" only when it cheers the pet on.
TEST_F(LocalReplyTest, BareSemangatIsThankedOnlyWhenItCheersThePet) {
    struct Case {
        const char* message;
        // Drives three checks per row: the thanks line in the reply, the happy mood, and the
        // thanks line in the anti-monotone replacement.
        bool thanked;
    };
    const Case cases[] = {
        {"Semangat ya, Rani!", true},
        {"semangat yuk", true},
        {"aku kehilangan semangat", false},
        {"semangatku lagi turun banget", false},
        {"nggak ada semangat kerja hari ini", false},
    };
    indonesian();
    config.poddo_name = "Rani";
    config.user_name = "Dewi";
    // Holds the user's name, so it has to match config.user_name above.
    const std::string thanks = "Makasih ya Dewi, dukungan kamu bikin mood-ku naik.";
    for (const Case& c : cases) {
        const AiOutput out = fallback_reply(config, c.message, {}, history, profile);
        EXPECT_EQ(out.reply.find(thanks) != std::string::npos, c.thanked) << c.message;
        // Works both ways: a row that is not thanked must not come back happy either, which would
        // make the pet cheerful about the user's low spirits.
        EXPECT_EQ(out.emotion == "happy", c.thanked) << c.message << " " << out.emotion;
        // This path picks its text separately from fallback_reply and returns only a string, so
        // there is no mood to compare. It is checked on the same rows so that the two cannot drift
        // apart.
        const std::string replacement = anti_monotone_reply(config, c.message, history, profile);
        EXPECT_EQ(replacement.find(thanks) != std::string::npos, c.thanked) << c.message;
    }
}

// The one topic in these tests that asks for something to be stored. Keywords are found in lowered
// text, but the memory must keep the user's own spelling, so "Call me Rin" may not become "call me
// rin".
TEST_F(LocalReplyTest, CallMeTopicRemembersTheMessageAsReceived) {
    const struct {
        const char* language;
        const char* message;
        const char* line;
    } cases[] = {
        {"en", "Call me Rin", "Got it. I will store that as an important preference."},
        {"en", "what is my name", "Got it. I will store that as an important preference."},
        {"id", "Panggil aku Rin", "Siap, aku simpan itu sebagai preferensi penting kamu ya."},
    };
    for (const auto& c : cases) {
        config.language = c.language;
        const AiOutput out = fallback_reply(config, c.message, {}, history, profile);
        EXPECT_EQ(out.reply, router_prefix(config, profile, c.message) + " " + c.line);
        EXPECT_EQ(out.emotion, "proud");
        EXPECT_TRUE(out.remember);
        // The comparison is false when memory is empty, so this also checks that a value is there.
        EXPECT_EQ(out.memory, c.message);
    }
}

TEST_F(LocalReplyTest, AttachmentsWinOverEveryTextTest) {
    english();
    ChatAttachmentInput image;
    image.kind = "image";
    ChatAttachmentInput file;
    file.kind = "file";
    ChatAttachmentInput noted = file;
    // Longer than the quoted hint may be: the reply shows the first 180 of these 200 characters.
    noted.text_excerpt = std::string(200, 'x');
    ChatAttachmentInput later = file;
    later.text_excerpt = "later";
    // Kinds are mixed on purpose. The reply has to count them per kind, 2 images and 2 files, and
    // quote the first excerpt it meets, passing over the image that has none and never reaching
    // "later".
    const std::vector<ChatAttachmentInput> attachments = {image, noted, image, later};

    // The message would match both the sadness reply and the "call me" topic. The attachment reply
    // must come first, and remember must stay false because the topic is not reached.
    const AiOutput out =
        fallback_reply(config, "i'm sad, call me Rin", attachments, history, profile);
    EXPECT_EQ(out.reply, router_prefix(config, profile, "i'm sad, call me Rin") +
                             " I received 2 image(s), 2 file(s), friend. I can analyze them now. "
                             "If you want depth, tell me your exact focus. I captured this hint "
                             "from a file excerpt: \"" +
                             std::string(180, 'x') + "\".");
    EXPECT_EQ(out.emotion, "curious");
    EXPECT_FALSE(out.remember);

    indonesian();
    ChatAttachmentInput video;
    video.kind = "video";
    // An empty message still gets a prefix, seeded from the empty text and the count. Kinds that
    // are absent are not listed, and without an excerpt the hint sentence is dropped.
    const AiOutput id = fallback_reply(config, "", {video}, history, profile);
    EXPECT_EQ(id.reply, router_prefix(config, profile, "") +
                            " Aku sudah terima 1 video, teman. Aku bisa bantu analisa isinya "
                            "sekarang. Kalau ada bagian yang mau difokuskan, sebutin tujuanmu ya.");
}

TEST_F(LocalReplyTest, GenericMoodAndNeedsClauseFollowThePet) {
    english();
    const struct {
        std::uint32_t hunger;
        std::uint32_t energy;
        std::uint32_t count;
        const char* mood;
        // Text the reply must contain; at most one of the three clauses may appear. At 25 food and
        // 20 energy both needs are low, and hunger wins over the energy clause. Food of 25 brings
        // the clause although the mood is calm, so its limit lies above the sad band, which ends
        // at 20. A count of 6 brings the micro-break and a count of 0 must not, which a bare
        // remainder test would get wrong.
        const char* clause;  // empty: none of the three
    } cases[] = {
        {100, 100, 3, "curious", ""},
        {3, 100, 3, "angry", " Also, I am a little hungry right now."},
        {50, 20, 3, "calm", " My energy is low, but I am still here with you."},
        {25, 20, 3, "calm", " Also, I am a little hungry right now."},
        {15, 100, 3, "sad", " Also, I am a little hungry right now."},
        {100, 100, 6, "curious", " After this, let us do a 2-minute micro-break to stay sharp."},
        {100, 100, 0, "curious", ""},
    };
    for (const auto& c : cases) {
        profile.hunger = c.hunger;
        profile.energy = c.energy;
        profile.conversation_count = c.count;
        const AiOutput out = fallback_reply(config, "hello", {}, history, profile);
        EXPECT_EQ(out.emotion, c.mood) << c.hunger << "/" << c.energy;
        const std::string micro = " After this, let us do a 2-minute micro-break";
        const std::string hungry = " Also, I am a little hungry";
        const std::string low = " My energy is low";
        // Looks for all three clauses in each reply. The row's clause starts with at most one of
        // them, so that one must be found and the others must be missing; an empty clause starts
        // with none, so none may be found.
        for (const std::string& clause : {micro, hungry, low}) {
            EXPECT_EQ(out.reply.find(clause) != std::string::npos,
                      std::string_view(c.clause).starts_with(clause))
                << c.hunger << "/" << c.energy << "/" << c.count << ": " << out.reply;
        }
    }
}

// A message whose generic lead index (and so time tail) is `index`.
std::string message_with_generic_index(std::string_view tag, std::size_t index) {
    for (int n = 0;; ++n) {
        const std::string message = "note " + std::to_string(n);
        // The "3" stands for the fixture's conversation count, so the result fits only while the
        // count is left alone. The message is already in lower case, as the seed needs it. There
        // are four variants, so index must be 0 to 3; with a value that never comes up the loop
        // would not end.
        if (variant_index(seed_text(tag, {message, "3"}), 4) == index) return message;
    }
}

TEST_F(LocalReplyTest, TimeTailShowsTheLocalClock) {
    english();
    // Index 3 is the variant that states the clock time, with the hour unpadded and the minutes in
    // two digits.
    const std::string third = message_with_generic_index("generic-en", 3);
    EXPECT_TRUE(fallback_reply(config, third, {}, history, profile)
                    .reply.ends_with(" It is 9:05 now, so we can keep a calm steady pace."));
    const std::string first = message_with_generic_index("generic-en", 0);
    // Index 0 adds no tail, so the reply ends with its closing question or with the offer that
    // ends in "right now."
    const std::string untailed = fallback_reply(config, first, {}, history, profile).reply;
    EXPECT_TRUE(untailed.ends_with("?") || untailed.ends_with("now.")) << untailed;

    indonesian();
    // Searched again because the language tag is part of the seed: a message that gives index 3 in
    // English may give another in Indonesian.
    const std::string third_id = message_with_generic_index("generic-id", 3);
    at(21, 0);
    EXPECT_TRUE(
        fallback_reply(config, third_id, {}, history, profile)
            .reply.ends_with(" Sekarang sudah jam 21.00, kita bisa lanjut dengan ritme santai."));

    // Index 2 names the coming part of the day.
    const struct {
        // The languages divide the day differently, so neither column can be derived from the
        // other. 11:00 and 15:00 both give "this evening" in English but "sore" and "malam" in
        // Indonesian, while 15:00 and 17:00 differ in English and share "malam".
        int hour;
        const char* en;
        const char* id;
    } parts[] = {{9, "this afternoon", "siang"},
                 {11, "this evening", "sore"},
                 {15, "this evening", "malam"},
                 {17, "tonight", "malam"}};
    // Found once, before the loop, because the seed holds no time: moving the clock changes the
    // words of the tail but not which variant is used.
    const std::string second_en = message_with_generic_index("generic-en", 2);
    const std::string second_id = message_with_generic_index("generic-id", 2);
    for (const auto& p : parts) {
        at(p.hour, 0);
        // Needed in every round, since the Indonesian half of the round before leaves config set
        // to "id".
        english();
        EXPECT_TRUE(fallback_reply(config, second_en, {}, history, profile)
                        .reply.ends_with(std::string(" If you want, we can do another short "
                                                     "check-in later ") +
                                         p.en + "."))
            << p.hour;
        indonesian();
        EXPECT_TRUE(fallback_reply(config, second_id, {}, history, profile)
                        .reply.ends_with(std::string(" Kalau kamu mau, nanti ") + p.id +
                                         " kita check-in lagi sebentar."))
            << p.hour;
    }
}

TEST_F(LocalReplyTest, SmallTalkAndContinuationComeBeforeCompliments) {
    english();
    // An eating question wins over the how-are-you phrase in the same message.
    profile.hunger = 20;
    AiOutput out = fallback_reply(config, "how are you, did you eat", {}, history, profile);
    // The eating answer sets its own mood: a reserve of 20 gives worried here, while needs_mood
    // gives sad for the same value.
    EXPECT_EQ(out.emotion, "worried");
    EXPECT_NE(out.reply.find("Not yet, friend. Kivoro is pretty hungry at 20% "),
              std::string::npos);

    // A short yes after an assistant turn follows that turn, even when it is also a compliment.
    profile.hunger = 100;
    // History has to end with the assistant's offer followed by the user's answer, since a short
    // yes takes its meaning from that offer. The message has 16 characters, within the limit of 18
    // for a confirmation. Without these turns "you are kind" counts as a compliment and gives
    // happy.
    turn("assistant", "Want a quick joke?");
    turn("user", "yes you are kind");
    out = fallback_reply(config, "yes you are kind", {}, history, profile);
    EXPECT_EQ(out.emotion, "playful");
    // Only the ending is compared, which leaves the prefix free but allows no tail or clause after
    // the line.
    EXPECT_TRUE(
        out.reply.ends_with(" Nice, friend. Fun mode starts now: I will drop a quick "
                            "playful riddle, then you choose word game or mini story."));
}

// Variants come from seeds, not from a random source, so a repeated call must agree. The pinned
// clock matters here, because a generic reply may name the time.
TEST_F(LocalReplyTest, SameInputsGiveTheSameReply) {
    english();
    const AiOutput a = fallback_reply(config, "hello there", {}, history, profile);
    const AiOutput b = fallback_reply(config, "hello there", {}, history, profile);
    EXPECT_EQ(a.reply, b.reply);
    EXPECT_EQ(a.emotion, b.emotion);
}

}  // namespace
}  // namespace kivoro
