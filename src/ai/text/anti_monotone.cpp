/*
 * Picks a local reply by testing the message against a fixed chain of detectors; the first match
 * returns, so the order of the tests is their priority. Mood support and emotional signals come
 * first, then continuation and small talk, then entertainment, venting and short confirmations.
 * The chain ends in general lines that need no match, so there is a reply for any message. One
 * lowercased message and one seed are built at the start and shared by the steps below.
 */
#include "ai/text/anti_monotone.hpp"

#include <array>
#include <span>

#include "ai/text/detectors.hpp"
#include "ai/text/local_reply_lines.hpp"
#include "ai/text/reply_families.hpp"
#include "ai/text/variant_index.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// Lines without the prefix take {0} user; lines with it take {0} prefix and {1} user.

constexpr BilingualText kAffectionLine = {
    .en = "Thanks for saying that, {0}. You just made my little robot heart brighter.",
    .id = "Aww makasih, {0}. Kamu bikin hati robotku jadi hangat."};

// The two languages of an entry are not literal translations: the third counts down to a joke in
// English, while in Indonesian it asks whether to begin with light humour. An edit to one side
// need not be mirrored word for word.
constexpr std::array<BilingualText, 3> kFunLines = {{
    {.en = "Fun mode on, {0}. Quick one: want a silly joke or tiny guessing game?",
     .id = "Mode seru aktif, {0}. Mau tebak-tebakan receh atau mini game kata?"},
    {.en = "I am in playful mode, {0}. Pick one: random story, riddle, or mini word game.",
     .id = "Asik, {0}. Pilih satu: jokes imut, cerita random, atau challenge 30 detik."},
    {.en = "Yay, let us make this fun, {0}. I can start with a cute joke in 3...2...1.",
     .id = "Gas seru-seruan, {0}. Aku mulai dari humor ringan dulu boleh?"},
}};

constexpr std::array<BilingualText, 3> kVentingLines = {{
    {.en = "I am here, {0}. You can vent freely and I will stay with you.",
     .id = "Aku di sini kok, {0}. Cerita pelan-pelan aja, aku dengerin penuh."},
    {.en = "Take your time, {0}. Tell me the heaviest part first, I am listening.",
     .id = "Aman ya, {0}. Keluarin dulu semuanya, nanti aku bantu rapihin pelan-pelan."},
    {.en = "You are safe here, {0}. Let it out first, then we sort it gently.",
     .id = "Aku temenin kamu, {0}. Mau mulai dari bagian yang paling bikin berat dulu."},
}};

constexpr BilingualText kConfirmationLine = {
    .en = "{0} Nice, {1}. I am still with your previous context, so we stay connected.",
    .id = "{0} Sip, {1}. Kita tetap lanjut di konteks tadi, aku ngikutin alurnya."};

// Used when nothing else matched, so the wording has to fit any message and names no topic.
constexpr std::array<BilingualText, 4> kContinueLines = {{
    {.en = "{0} I am with you, {1}. I got your point and I will keep this conversation connected.",
     .id = "{0} Aku bareng kamu, {1}. Aku nangkep poinmu dan bakal jawab tetap nyambung."},
    {.en = "{0} Staying in the same thread, {1}. I can respond directly to your last point without "
           "resetting.",
     .id = "{0} Kita lanjut di alur yang sama, {1}. Aku respon langsung dari pesan terakhirmu "
           "tanpa reset."},
    {.en = "{0} I got your point, {1}. We continue naturally from here, no reset needed.",
     .id = "{0} Aku nangkep maksudmu, {1}. Kita bisa terusin natural dari titik ini, tanpa reset "
           "topik."},
    {.en = "{0} I hear you, {1}. I will answer this in a warm and direct way, still aligned with "
           "your context.",
     .id = "{0} Aku dengerin, {1}. Aku jawab dengan hangat dan tetap relevan ke yang kamu bilang "
           "barusan."},
}};

}  // namespace

std::string anti_monotone_reply(const AppConfig& config, std::string_view message,
                                const std::vector<ChatMessage>& history,
                                const BexoProfile& profile) {
    const bool english = is_english(config.language);
    // Trimmed and lowercased once for both the detectors and the seed, so "Hello " and "hello"
    // lead to the same seed text.
    const std::string lowered = lowercase_full(trim_unicode(message));
    const std::string user = user_address(config);
    const std::string pet = pet_display_name(config);
    // Built only from the message and two profile counters: the same inputs give the same seed
    // text, and a change in `conversation_count` alters it, so a repeated message can draw another
    // line.
    const std::string seed = seed_text(
        "anti-mono",
        {lowered, std::to_string(profile.conversation_count), std::to_string(profile.bond_level)});

    // In Indonesian a compliment is answered before anything else.
    if (!english && detect_affection_intent(lowered)) {
        // Returns before the prefix is built, since this line has no place for one.
        return fill_placeholders(kAffectionLine.id, {user});
    }

    // The prefix shares the seed with the line choice below, so both depend on the same message
    // and counters.
    const std::string prefix =
        english ? personality_prefix_en(config.personality_style, config.communication_style, seed)
                : personality_prefix_id(config.personality_style, config.communication_style, seed);

    // Ahead of the emotional signal, so a message that matches both gets the mood reply, which
    // also receives the pet's hunger and energy.
    if (const auto kind = detect_mood_support_intent(lowered, pet)) {
        return english ? mood_support_reply_en(prefix, user, *kind, profile.hunger, profile.energy)
                       : mood_support_reply_id(prefix, user, *kind, profile.hunger, profile.energy);
    }
    if (const auto signal = detect_user_emotional_signal(lowered)) {
        return english ? empathy_reply_en(prefix, user, *signal)
                       : empathy_reply_id(prefix, user, *signal);
    }
    // The only step that looks at the history. An empty result lets the chain go on; from a match
    // only `reply` is taken, as the mood is left to the caller.
    if (auto follow_up = english ? continuation_reply_en(prefix, user, profile.hunger,
                                                         profile.energy, history, lowered)
                                 : continuation_reply_id(prefix, user, profile.hunger,
                                                         profile.energy, history, lowered)) {
        return std::move(follow_up->reply);
    }
    if (auto smalltalk = english
                             ? smalltalk_checkin_reply_en(prefix, user, pet, profile, lowered)
                             : smalltalk_checkin_reply_id(prefix, user, pet, profile, lowered)) {
        return std::move(smalltalk->reply);
    }
    // English compliments wait until here, so one that also passes as a continuation or as small
    // talk gets that reply. The Indonesian check ran before all of these, and moving either one
    // changes which reply wins.
    if (english && detect_affection_intent(lowered)) {
        return fill_placeholders(kAffectionLine.en, {user});
    }
    // Entertainment is tested before venting, so a message that matches both gets a playful line.
    if (detect_entertainment_intent(lowered)) return seeded_line(kFunLines, english, seed, {user});
    if (detect_venting_intent(lowered)) return seeded_line(kVentingLines, english, seed, {user});
    // Takes the message as written, not `lowered`, unlike the detectors above.
    if (is_short_confirmation(message)) {
        return fill_placeholders(kConfirmationLine.text(english), {prefix, user});
    }
    return seeded_line(kContinueLines, english, seed, {prefix, user});
}

}  // namespace kivoro
