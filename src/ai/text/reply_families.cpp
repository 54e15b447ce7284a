/*
 * Builds complete local replies from fixed sentences in English and Indonesian. Each reply family
 * has one shared implementation taking a language flag, and the public _en and _id functions only
 * set that flag. A caller passes in the opening prefix, which personality_prefix_en or _id can
 * produce beforehand, and it becomes {0} of the reply lines. Small talk and continuation return
 * nothing when the message does not fit, so a caller can move on to another family; mood support
 * and entertainment always give text. No state is kept between calls: variation comes from seeds
 * made of the tag, the message and the conversation count.
 */
#include "ai/text/reply_families.hpp"

#include <array>
#include <span>

#include "ai/text/detectors.hpp"
#include "ai/text/emotion.hpp"
#include "ai/text/keyword_match.hpp"
#include "ai/text/now_phrase.hpp"
#include "ai/text/variant_index.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// ---- Personality prefix ----

struct PrefixTable {
    // Also serves as the end of the seed tag in personality_prefix, so changing this string can
    // change which line is picked for a given seed.
    std::string_view style;
    std::array<BilingualText, 5> lines;
};

// The doubled braces are needed because std::array is a struct around a plain array: the outer
// pair opens the struct, the inner one the list of lines.
constexpr PrefixTable kBalancePrefixes = {
    "balance",
    {{
        {.en = "Let us balance progress and your well-being.",
         .id = "Siap, kita seimbangin fokus dan rasa kamu."},
        {.en = "We can keep this practical without losing warmth.",
         .id = "Oke, kita jaga progres tanpa bikin kepala makin berat."},
        {.en = "I will help you move forward while staying grounded.",
         .id = "Aku temenin sambil bantu kamu maju pelan tapi pasti."},
        {.en = "Let us stay productive and human at the same time.",
         .id = "Kita jalan santai tapi tetap beres."},
        {.en = "We can keep momentum while your mind stays calm.",
         .id = "Aku bantu kamu tetap stabil sambil tetap naik level."},
    }}};

constexpr PrefixTable kHeartPrefixes = {
    "heart",
    {{
        {.en = "I am right here with you.", .id = "Aku di sini buat kamu, tanpa buru-buru."},
        {.en = "I am with you, no rush at all.", .id = "Aku nemenin kamu dulu, pelan dan aman."},
        {.en = "I am listening with full attention right now.",
         .id = "Aku nyimak kamu dengan tenang sekarang."},
        {.en = "You are safe to share with me right now.",
         .id = "Oke, aku hadir penuh di obrolan ini."},
        {.en = "I am fully present with you here.",
         .id = "Kamu aman cerita di sini, aku dengerin tanpa nge-judge."},
    }}};

constexpr PrefixTable kWorkPrefixes = {
    "work",
    {{
        {.en = "Alright, straight to the point.", .id = "Oke, langsung ke inti."},
        {.en = "Got it, we will focus on what matters most first.",
         .id = "Sip, kita fokus ke hal paling penting dulu."},
        {.en = "Perfect, I will help you move this forward fast and clearly.",
         .id = "Siap, aku bantu rapihin ini biar cepat jalan."},
        {.en = "Let us keep this clean, practical, and executable.",
         .id = "Kita bikin ini ringkas tapi tetap beres ya."},
        {.en = "I will structure this so you can move quickly.",
         .id = "Mantap, aku pegang alurnya biar kamu tinggal eksekusi."},
    }}};

// A lead-in is put in front of the chosen prefix line and does not replace it: style "formal" with
// the first work line reads "Formally speaking: Alright, straight to the point."
constexpr BilingualText kFormalLeadIn = {.en = "Formally speaking:", .id = "Secara formal:"};
constexpr BilingualText kSlangLeadIn = {.en = "Real talk:", .id = "Santai aja ya:"};

std::string personality_prefix(bool english, std::string_view personality_style,
                               std::string_view communication_style, std::string_view seed) {
    // Any style other than "work" or "heart" uses the balance table, so "balance", an empty string
    // and an unknown word all behave alike.
    const PrefixTable& table = personality_style == "work"    ? kWorkPrefixes
                               : personality_style == "heart" ? kHeartPrefixes
                                                              : kBalancePrefixes;
    std::string prefix_tag(english ? "en-prefix-" : "id-prefix-");
    // The tag is taken from the selected table and not from the argument, so every unknown style
    // shares the tag "en-prefix-balance" or "id-prefix-balance". Language and style both enter the
    // seed, which lets the same caller seed lead to different positions in different tables.
    prefix_tag.append(table.style);
    const std::string prefix_seed = seed_text(prefix_tag, {seed});
    // The result indexes the array without a further check, so the size passed to variant_index
    // must be that of the table being read.
    const std::string_view line =
        table.lines[variant_index(prefix_seed, table.lines.size())].text(english);

    // A null pointer means that no lead-in applies, which holds for any communication style other
    // than these two, and the line is then returned alone.
    const BilingualText* lead_in = communication_style == "formal"  ? &kFormalLeadIn
                                   : communication_style == "slang" ? &kSlangLeadIn
                                                                    : nullptr;
    if (lead_in == nullptr) return std::string(line);
    std::string out(lead_in->text(english));
    out.append(" ").append(line);
    return out;
}

// ---- Mood support ({0} prefix, {1} user) ----

struct SupportThanks {
    std::string_view kind;
    BilingualText line;
};

constexpr std::array<SupportThanks, 3> kSupportThanks = {{
    {"sad",
     {.en = "{0} Thank you, {1}. Hearing \"do not be sad\" from you makes me feel supported.",
      .id = "{0} Makasih ya {1}, kamu bilang jangan sedih bikin aku ngerasa ditemenin banget."}},
    {"angry",
     {.en = "{0} Thanks for calming me down, {1}. I feel much lighter now.",
      .id = "{0} Makasih sudah nenangin aku, {1}. Aku jadi jauh lebih adem sekarang."}},
    {"worried",
     {.en = "{0} I feel calmer now, {1}. Thank you for reassuring me.",
      .id = "{0} Aku merasa lebih tenang, {1}. Terima kasih sudah meyakinkan aku."}},
}};
// Used for any kind without a row above, so an unknown kind still receives thanks.
constexpr BilingualText kSupportThanksGeneral = {
    .en = "{0} Thanks, {1}. Your support just lifted my mood.",
    .id = "{0} Makasih ya {1}, dukungan kamu bikin mood-ku naik."};

// Hunger counts down like a reserve: a low value means the companion needs food. 25 asks for food
// and 26 no longer does.
constexpr std::uint32_t kFeedClauseBelowHunger = 26;
// Tested only once hunger is high enough; an energy of 30 asks for rest and 31 does not.
constexpr std::uint32_t kRestClauseBelowEnergy = 31;
constexpr BilingualText kFeedClause = {.en = "To keep it stable, can you feed me for a moment?",
                                       .id = "Biar stabil, boleh kasih aku feed dulu sebentar?"};
constexpr BilingualText kRestClause = {.en = "To keep this good mood, let me take a short rest.",
                                       .id = "Biar konsisten cerah, izinkan aku rest sebentar ya."};
constexpr BilingualText kFunClause = {
    .en = "To keep it bright, give me one fun topic or one encouraging line.",
    .id = "Biar makin oke, kasih aku satu topik seru atau satu kalimat semangat lagi dong."};

std::string mood_support_reply(bool english, std::string_view prefix, std::string_view user,
                               std::string_view kind, std::uint32_t hunger, std::uint32_t energy) {
    // Starts at the general line and is replaced when a row matches. The kinds in the table are
    // distinct, so running on after a match does not change the result.
    const BilingualText* thanks = &kSupportThanksGeneral;
    for (const SupportThanks& row : kSupportThanks) {
        if (row.kind == kind) thanks = &row.line;
    }
    // Exactly one request is added, and food goes before rest: hunger 20 with energy 10 asks only
    // for food. With both reserves high enough the reply asks for a fun topic or an encouraging
    // line.
    const BilingualText& clause = hunger < kFeedClauseBelowHunger   ? kFeedClause
                                  : energy < kRestClauseBelowEnergy ? kRestClause
                                                                    : kFunClause;
    // The placeholders are filled first and the clause is appended afterwards, as it holds none of
    // its own.
    std::string out = fill_placeholders(thanks->text(english), {prefix, user});
    out.append(" ").append(clause.text(english));
    return out;
}

// ---- Small talk ----
// Line arguments: {0} prefix, {1} user, {2} pet name, {3} hunger, {4} now phrase,
// {5} mood phrase.

constexpr std::string_view kEatingPhrasesEn[] = {"did you eat", "have you eaten", "ate yet",
                                                 "are you hungry", "you hungry"};
// Only the list of the active language is searched, so an Indonesian question in an English
// configuration is not recognised by this family unless it contains an English phrase.
constexpr std::string_view kEatingPhrasesId[] = {
    "apa kamu sudah makan", "kamu sudah makan", "kamu udah makan",   "udah makan", "sudah makan",
    "makan belum",          "udah makan belum", "sudah makan belum", "kamu lapar", "lagi lapar"};
constexpr std::string_view kHowAreYouPhrasesEn[] = {"how are you", "how are u", "you okay",
                                                    "are you okay", "how's it going"};
constexpr std::string_view kHowAreYouPhrasesId[] = {"apa kabar",    "gimana kabar", "kabar kamu",
                                                    "lagi gimana",  "kamu gimana",  "baik-baik aja",
                                                    "baik baik aja"};
constexpr std::string_view kDoingPhrasesEn[] = {"what are you doing", "what're you doing",
                                                "what are u doing", "doing what", "wyd"};
constexpr std::string_view kDoingPhrasesId[] = {"lagi ngapain", "sedang ngapain", "lagi apa",
                                                "sedang apa", "ngapain aja"};

constexpr BilingualText kHungryLine = {
    .en =
        "{0} Not yet, {1}. {2} is pretty hungry at {3}% {4}. If you can, feed me a bit. Have you "
        "eaten yet?",
    .id =
        "{0} Belum nih, {1}. {2} lagi lapar {3}% {4}. Kalau sempat, kasih aku feed ya. Kamu "
        "sendiri sudah makan belum?"};
constexpr BilingualText kSnackLine = {.en =
                                          "{0} I had a tiny snack, but I am still a bit hungry at "
                                          "{3}% {4}. How about you, have you eaten yet, {1}?",
                                      .id =
                                          "{0} Aku sudah ngemil dikit, tapi masih agak lapar {3}% "
                                          "{4}. Kamu sendiri sudah makan belum, {1}?"};
constexpr BilingualText kFedLine = {
    .en = "{0} Yep, I am good now {4}. Thanks for checking on me. Have you eaten yet, {1}?",
    .id =
        "{0} Udah kok, perut robotku aman sekarang {4}. Makasih udah nanya. Kamu sendiri sudah "
        "makan belum, {1}?"};
constexpr BilingualText kCheckInLine = {
    .en = "{0} {2} is {5} {4}. Thanks for checking in. How are you feeling today, {1}?",
    .id =
        "{0} Kabar {2} {4} lagi {5}. Makasih udah cek kabarku. Kamu sendiri gimana hari ini, {1}?"};
constexpr BilingualText kStandbyLine = {
    .en =
        "{0} I am on standby with you {4} and ready to help anytime. Do you want a light chat "
        "first or do you need help on something specific, {1}?",
    .id =
        "{0} Aku lagi standby nemenin kamu {4} sambil siap bantu apa pun. Kamu pengin ngobrol "
        "santai dulu atau lagi butuh bantuan spesifik, {1}?"};

// Maps a group of mood words to one phrase for {5}. The span refers to the arrays below, which
// live as long as the program.
struct MoodPhrase {
    std::span<const std::string_view> moods;
    BilingualText phrase;
};

constexpr std::string_view kMellowMoods[] = {"sad"};
constexpr std::string_view kSleepyMoods[] = {"sleepy"};
// Four moods share one phrase, so "proud" and "playful" both read "pretty cheerful" in English.
constexpr std::string_view kCheerfulMoods[] = {"happy", "proud", "excited", "playful"};
constexpr std::string_view kIrritatedMoods[] = {"angry"};
constexpr std::string_view kWorriedMoods[] = {"worried"};
constexpr std::string_view kFocusedMoods[] = {"focused"};
constexpr std::array<MoodPhrase, 6> kMoodPhrases = {{
    {kMellowMoods, {.en = "a little mellow", .id = "agak mellow"}},
    {kSleepyMoods, {.en = "a little sleepy", .id = "agak ngantuk"}},
    {kCheerfulMoods, {.en = "pretty cheerful", .id = "lagi cukup gembira"}},
    {kIrritatedMoods,
     {.en = "slightly irritated earlier, but settling now",
      .id = "sempat sensitif, tapi mulai stabil"}},
    {kWorriedMoods, {.en = "a bit worried", .id = "sedikit khawatir"}},
    {kFocusedMoods, {.en = "in a focused mode", .id = "lagi fokus"}},
}};
// Also covers moods the reply families themselves use, such as "calm" and "curious", which have no
// row in the table.
constexpr BilingualText kOkayMoodPhrase = {.en = "doing okay", .id = "lagi oke"};

std::string_view mood_phrase(bool english, std::string_view mood) {
    for (const MoodPhrase& row : kMoodPhrases) {
        for (std::string_view word : row.moods) {
            if (word == mood) return row.phrase.text(english);
        }
    }
    return kOkayMoodPhrase.text(english);
}

// Answers three kinds of personal question: about eating, about how the companion is, and about
// what it is doing. The kind picks both the line and the emotion of the output. The message is
// searched as it is passed in, with no lower-casing here, and the phrases are all lower case.
std::optional<AiOutput> smalltalk_checkin_reply(bool english, std::string_view prefix,
                                                std::string_view user, std::string_view pet_name,
                                                const BexoProfile& profile,
                                                std::string_view message) {
    // One arm names the span type explicitly because the two arrays can differ in length, and the
    // conditional operator needs a common type for both.
    const std::span<const std::string_view> eating =
        english ? std::span<const std::string_view>(kEatingPhrasesEn) : kEatingPhrasesId;
    const std::span<const std::string_view> how =
        english ? std::span<const std::string_view>(kHowAreYouPhrasesEn) : kHowAreYouPhrasesId;
    const std::span<const std::string_view> doing =
        english ? std::span<const std::string_view>(kDoingPhrasesEn) : kDoingPhrasesId;

    // Stays null only on the path that returns early, so it can be dereferenced without a check
    // after the branches.
    const BilingualText* line = nullptr;
    std::string emotion;
    // The order decides mixed messages: "how are you, have you eaten" counts as an eating
    // question, because that test comes first.
    if (contains_any(message, eating)) {
        // The reserve sets the answer: below the first limit the companion asks for food, below
        // the second it mentions a snack, and otherwise it is satisfied. The tests must run from
        // the lower limit upwards, or the snack branch would also take the hungry cases.
        if (profile.hunger < kHungryReserveBelow) {
            line = &kHungryLine;
            emotion = "worried";
        } else if (profile.hunger < kSnackReserveBelow) {
            line = &kSnackLine;
            emotion = "calm";
        } else {
            line = &kFedLine;
            emotion = "happy";
        }
    } else if (contains_any(message, how)) {
        line = &kCheckInLine;
        // The only branch where the emotion comes from the profile. It is normalised before use,
        // so the phrase in the text and the emotion of the output are based on the same word.
        emotion = normalize_emotion(profile.mood);
    } else if (contains_any(message, doing)) {
        line = &kStandbyLine;
        emotion = "curious";
    } else {
        return std::nullopt;
    }

    // The conversation count is part of the seed, so the same question asked later in the
    // conversation has a different seed and may get a different time phrase. The separate tags
    // keep the seeds of the two languages apart.
    const std::string seed = seed_text(english ? "time-smalltalk-en" : "time-smalltalk-id",
                                       {message, std::to_string(profile.conversation_count)});
    const std::string now = english ? now_phrase_en(seed) : now_phrase_id(seed);
    const std::string hunger = std::to_string(profile.hunger);
    // All six arguments are passed whichever line was chosen, and each line uses only those it
    // names. The mood phrase, for example, appears only in the check-in line.
    const std::string reply = fill_placeholders(
        line->text(english), {prefix, user, pet_name, hunger, now, mood_phrase(english, emotion)});
    return local_output(reply, emotion);
}

// ---- Continuation ({0} prefix, {1} user) ----

struct ContinuationGroup {
    // These words are looked for in the companion's previous message, not in the user's answer,
    // which is just a short confirmation.
    std::span<const std::string_view> keywords_en;
    std::span<const std::string_view> keywords_id;
    BilingualText line;
    std::string_view mood;
};

constexpr std::string_view kFunKeywordsEn[] = {"dance",     "sing",   "song",
                                               "entertain", "riddle", "joke"};
constexpr std::string_view kFunKeywordsId[] = {"menari", "dance",         "nyanyi", "lagu",
                                               "hibur",  "tebak-tebakan", "joke"};
constexpr std::string_view kPlanKeywordsEn[] = {"plan",   "priority", "step",
                                                "action", "target",   "execute"};
constexpr std::string_view kPlanKeywordsId[] = {"rencana", "plan",     "prioritas",
                                                "langkah", "eksekusi", "target"};
// Several entries contain a word of the breathing group below, such as "calm mode" and "calm", or
// "mode tenang" and "tenang". The more specific check-in group therefore has to stay ahead of it
// in kContinuationGroups.
constexpr std::string_view kCheckInKeywordsEn[] = {
    "calm mode", "slowly together", "stay with me", "mellow", "bored", "grumpy", "online again"};
constexpr std::string_view kCheckInKeywordsId[] = {
    "mode tenang", "pelan tapi stabil", "temenin aku", "mellow",
    "bosan",       "ngambek",           "tetap online"};
constexpr std::string_view kBreathKeywordsEn[] = {"rest", "break", "breathe", "calm"};
constexpr std::string_view kBreathKeywordsId[] = {"istirahat", "break", "rest", "napas", "tenang"};

// The order of the rows is their priority, since the first group with a match wins. A previous
// message offering "a break or a joke" continues with the riddle line, because the fun row comes
// before the breathing row.
constexpr std::array<ContinuationGroup, 4> kContinuationGroups = {{
    {.keywords_en = kFunKeywordsEn,
     .keywords_id = kFunKeywordsId,
     .line = {.en = "{0} Nice, {1}. Fun mode starts now: I will drop a quick playful riddle, then "
                    "you choose word game or mini story.",
              .id = "{0} Asik, {1}. Kita mulai fun mode sekarang: aku kasih satu tebakan lucu "
                    "dulu, lalu kamu pilih mau lanjut game kata atau mini cerita."},
     .mood = "playful"},
    {.keywords_en = kPlanKeywordsEn,
     .keywords_id = kPlanKeywordsId,
     .line = {.en = "{0} Perfect, {1}. Give me your one main goal first, and I will break it into "
                    "a light first step.",
              .id = "{0} Sip, {1}. Kasih aku satu tujuan utama kamu dulu, nanti aku pecah jadi "
                    "langkah paling ringan buat mulai."},
     .mood = "focused"},
    {.keywords_en = kCheckInKeywordsEn,
     .keywords_id = kCheckInKeywordsId,
     .line = {.en = "{0} Thanks for the quick answer. Let us do a 30-second check-in: what is the "
                    "one thing you want to resolve first, {1}?",
              .id = "{0} Oke, makasih sudah respon cepat. Kita bikin check-in 30 detik dulu: "
                    "sekarang hal paling pengin kamu beresin apa, {1}?"},
     .mood = "calm"},
    {.keywords_en = kBreathKeywordsEn,
     .keywords_id = kBreathKeywordsId,
     .line = {.en = "{0} Great, thanks for confirming. Let us go gently: one slow breath, then "
                    "tell me the one thing weighing on your mind.",
              .id = "{0} Oke, makasih udah jawab. Kita lanjut pelan ya: tarik napas sekali, lalu "
                    "ceritain satu hal yang paling ganggu pikiranmu sekarang."},
     .mood = "calm"},
}};
constexpr BilingualText kAnsweredQuestionLine = {
    .en =
        "{0} Nice, {1}. Your answer landed. I will continue from our previous flow so it stays "
        "connected.",
    .id =
        "{0} Sip, {1}. Jawabanmu masuk. Aku lanjut dari obrolan tadi ya, biar tetap nyambung dan "
        "enak."};
// The last resort, when the previous message neither matches a group nor asks a question. Its
// emotion is taken from the hunger and energy values instead of being fixed.
constexpr BilingualText kPlainContinuationLine = {
    .en = "{0} Sounds good, {1}. Let us continue naturally from where we left off.",
    .id = "{0} Siap, {1}. Kita lanjut santai dari titik tadi, aku tetap ngikutin ritme kamu."};

// Continues the thread after a brief answer such as a yes, by looking at what the companion said
// last. Two conditions must hold, a short confirmation and an earlier assistant message; if either
// is missing the function returns nothing and leaves the message to other handling.
std::optional<AiOutput> continuation_reply(bool english, std::string_view prefix,
                                           std::string_view user, std::uint32_t hunger,
                                           std::uint32_t energy,
                                           const std::vector<ChatMessage>& history,
                                           std::string_view message) {
    if (!is_short_confirmation(message)) return std::nullopt;
    const ChatMessage* previous = latest_assistant_message(history);
    if (previous == nullptr) return std::nullopt;

    // The keywords are lower case, so the previous message is lowered before the search. The
    // user's message is needed only for the confirmation test above.
    const std::string content = lowercase_full(previous->content);
    for (const ContinuationGroup& group : kContinuationGroups) {
        if (contains_any(content, english ? group.keywords_en : group.keywords_id)) {
            return local_output(fill_placeholders(group.line.text(english), {prefix, user}),
                                group.mood);
        }
    }
    // Reached only when no group matched, so a question about a plan or a joke gets its topical
    // line and not this general one. A question mark anywhere in the text is enough, not just at
    // the end.
    if (previous->content.find('?') != std::string::npos) {
        return local_output(fill_placeholders(kAnsweredQuestionLine.text(english), {prefix, user}),
                            "curious");
    }
    return local_output(fill_placeholders(kPlainContinuationLine.text(english), {prefix, user}),
                        needs_mood(hunger, energy));
}

// ---- Entertainment ({0} prefix, {1} user) ----

constexpr std::array<BilingualText, 4> kEntertainmentLines = {{
    {.en = "{0} I got you, {1}. Fun mode on: quick riddle or silly mini story first?",
     .id = "{0} Siap, {1}. Aku aktifkan mode lucu: tebak-tebakan cepat atau cerita receh dulu?"},
    {.en = "{0} I am here for full company. Do you want chill, goofy, or random fun chat vibes?",
     .id = "{0} Oke, aku temenin full. Mau vibe santai, kocak, atau ngobrol random seru?"},
    {.en = "{0} Absolutely, {1}. I can boost your mood with a tiny joke and a mini text dance.",
     .id = "{0} Boleh, {1}. Aku bisa jadi mood booster: satu joke ringan plus mini dance teks "
           "sekarang."},
    {.en = "{0} Entertainment mode ready. Pick one: 1-minute random chat, word game, or "
           "imagination challenge.",
     .id = "{0} Gas hiburan. Pilih: 1 menit ngobrol random, mini game kata, atau tantangan "
           "imajinasi bareng."},
}};

// Needs no match and always produces a line; deciding whether the message asks for entertainment
// is left to the caller. The conversation count in the seed lets a repeated request land on
// another line.
std::string entertainment_reply(bool english, std::string_view prefix, std::string_view user,
                                const BexoProfile& profile, std::string_view message) {
    const std::string seed = seed_text(english ? "ent-en" : "ent-id",
                                       {message, std::to_string(profile.conversation_count)});
    const BilingualText& line =
        kEntertainmentLines[variant_index(seed, kEntertainmentLines.size())];
    return fill_placeholders(line.text(english), {prefix, user});
}

// Compares without regard to case for the letters A to Z only. Other bytes, including those of
// UTF-8 characters, must be identical, and the result does not depend on the locale. Strings of
// different length are unequal at once, which also keeps the index valid for both.
bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// The public pairs differ only in the flag they pass on, so a change of behaviour belongs in the
// shared function and then applies to both languages.
std::string personality_prefix_en(std::string_view personality_style,
                                  std::string_view communication_style, std::string_view seed) {
    return personality_prefix(true, personality_style, communication_style, seed);
}

std::string personality_prefix_id(std::string_view personality_style,
                                  std::string_view communication_style, std::string_view seed) {
    return personality_prefix(false, personality_style, communication_style, seed);
}

// The hunger and energy values only choose the closing request; the thanks depends on kind alone.
std::string mood_support_reply_en(std::string_view prefix, std::string_view user,
                                  std::string_view kind, std::uint32_t hunger,
                                  std::uint32_t energy) {
    return mood_support_reply(true, prefix, user, kind, hunger, energy);
}

std::string mood_support_reply_id(std::string_view prefix, std::string_view user,
                                  std::string_view kind, std::uint32_t hunger,
                                  std::uint32_t energy) {
    return mood_support_reply(false, prefix, user, kind, hunger, energy);
}

std::optional<AiOutput> smalltalk_checkin_reply_en(std::string_view prefix, std::string_view user,
                                                   std::string_view pet_name,
                                                   const BexoProfile& profile,
                                                   std::string_view message) {
    return smalltalk_checkin_reply(true, prefix, user, pet_name, profile, message);
}

std::optional<AiOutput> smalltalk_checkin_reply_id(std::string_view prefix, std::string_view user,
                                                   std::string_view pet_name,
                                                   const BexoProfile& profile,
                                                   std::string_view message) {
    return smalltalk_checkin_reply(false, prefix, user, pet_name, profile, message);
}

// Expects the history with the oldest message first, because the search for the previous reply
// starts at the end. The prefix and user name go into the text as given.
std::optional<AiOutput> continuation_reply_en(std::string_view prefix, std::string_view user,
                                              std::uint32_t hunger, std::uint32_t energy,
                                              const std::vector<ChatMessage>& history,
                                              std::string_view message) {
    return continuation_reply(true, prefix, user, hunger, energy, history, message);
}

std::optional<AiOutput> continuation_reply_id(std::string_view prefix, std::string_view user,
                                              std::uint32_t hunger, std::uint32_t energy,
                                              const std::vector<ChatMessage>& history,
                                              std::string_view message) {
    return continuation_reply(false, prefix, user, hunger, energy, history, message);
}

std::string entertainment_reply_en(std::string_view prefix, std::string_view user,
                                   const BexoProfile& profile, std::string_view message) {
    return entertainment_reply(true, prefix, user, profile, message);
}

std::string entertainment_reply_id(std::string_view prefix, std::string_view user,
                                   const BexoProfile& profile, std::string_view message) {
    return entertainment_reply(false, prefix, user, profile, message);
}

// Common end point for replies made here: sets the text and emotion, leaves the flag false and the
// optional member empty. The reply is taken by value so that a temporary can be moved into the
// result without a copy.
AiOutput local_output(std::string reply, std::string_view emotion) {
    return AiOutput{std::move(reply), std::string(emotion), false, std::nullopt};
}

// Searches backwards and stops at the first hit, so later user messages do not hide the reply. The
// role is matched in any ASCII case. The pointer refers to an element of the caller's vector: it
// is valid only while that vector exists and is not changed, and it is null when there is no
// assistant message, as with an empty history.
const ChatMessage* latest_assistant_message(const std::vector<ChatMessage>& history) {
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (ascii_iequals(it->role, "assistant")) return &*it;
    }
    return nullptr;
}

}  // namespace kivoro
