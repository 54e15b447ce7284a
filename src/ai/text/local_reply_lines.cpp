/*
 * Builds short chat answers for feelings, venting, compliments and everything else from fixed
 * English and Indonesian texts. The public functions come in pairs by language and read the same
 * tables, so a row always holds both wordings. Empathy looks its text up by the signal word, while
 * the other families turn a language tag, the message and the conversation count into a seed that
 * selects a row. The generic answer goes further: it joins a lead, a follow-up, an optional clause
 * about the pet's needs and a time tail, and the lead's row number also decides the tail. No state
 * is kept here between calls.
 */
#include "ai/text/local_reply_lines.hpp"

#include <array>
#include <span>

#include "ai/text/keyword_match.hpp"
#include "ai/text/now_phrase.hpp"
#include "ai/text/variant_index.hpp"
#include "records/bilingual.hpp"

namespace kivoro {

namespace {

// "{tag}|{message}|{conversation_count}"
std::string message_seed(std::string_view tag, std::string_view message,
                         const BexoProfile& profile) {
    // The count is part of the seed so that a message sent again after the counter has moved can
    // land on another row. With tag "vent-en", message "bad day" and count 7 the seed is
    // "vent-en|bad day|7".
    return seed_text(tag, {message, std::to_string(profile.conversation_count)});
}

// ---- Empathy ({0} prefix, {1} user) ----

struct EmpathyLine {
    // Compared as an exact, case-sensitive match with the caller's word, so "Sad" does not find
    // the "sad" row.
    std::string_view signal;
    BilingualText line;
};

// The signal words are part of the contract with the callers: renaming one here sends that feeling
// to the fallback line without any error.
constexpr std::array<EmpathyLine, 6> kEmpathyLines = {{
    {"sad",
     {.en = "{0} Sending you a gentle virtual hug, {1}. Thank you for telling me you feel sad. I "
            "am here with you. Do you want comfort first, or should we solve what triggered it?",
      .id = "{0} Peluk virtual dulu ya, {1}. Makasih sudah jujur kalau kamu lagi sedih. Aku di "
            "sini nemenin kamu pelan-pelan. Kamu maunya ditemenin dulu atau langsung kita cari "
            "langkah yang bikin lega?"}},
    {"angry",
     {.en = "{0} I can feel your anger, {1}. That is valid. If you want, we can vent for a moment, "
            "then turn it into a calmer plan. Do you want to cool down first or jump to a fix?",
      .id = "{0} Aku nangkep kamu lagi marah, {1}. Wajar kok. Kalau kamu mau, kita luapin dulu "
            "sebentar lalu aku bantu rapihin langkah biar lebih lega. Kamu pengin redain dulu atau "
            "langsung fokus ke solusi?"}},
    {"happy",
     {.en = "{0} I love hearing that, {1}. I am genuinely happy with you right now. Want a tiny "
            "fun challenge to celebrate this?",
      .id = "{0} Aku ikut senang banget denger itu, {1}. Momen bagus ini layak dirayain "
            "kecil-kecilan. Mau aku kasih mini challenge seru biar makin mantap?"}},
    {"sleepy",
     {.en = "{0} I hear that you are tired, {1}. Let us go gentle: one tiny step, or a short "
            "2-minute reset. Which one feels kinder right now?",
      .id = "{0} Aku denger kamu lagi capek, {1}. Kita pakai mode lembut dulu: satu langkah ringan "
            "atau istirahat 2 menit. Kamu pilih yang mana?"}},
    {"worried",
     {.en = "{0} I hear that you are feeling anxious, {1}. Let us take one slow breath and break "
            "this into one tiny next step. Which part feels the heaviest right now?",
      .id = "{0} Aku paham kamu lagi cemas, {1}. Tarik napas pelan bareng aku, lalu kita pecah "
            "masalahnya jadi satu langkah kecil dulu. Bagian mana yang paling berat sekarang?"}},
    {"excited",
     {.en = "{0} Your energy is amazing, {1}. I am excited with you, let us channel it into "
            "meaningful progress. Should we start with fast ideas or immediate action?",
      .id = "{0} Wah energimu kerasa banget, {1}. Aku ikut antusias, yuk kita salurkan jadi "
            "progres yang seru. Mau mulai dari ide cepat atau aksi langsung?"}},
}};
// Used when no row matches, including for an empty signal, so the empathy reply always has a text
// to fill.
constexpr BilingualText kEmpathyOther = {.en = "{0} I am here with you, {1}.",
                                         .id = "{0} Aku di sini bareng kamu, {1}."};

// Takes no seed: a given signal and language always lead to the same pattern, and just the prefix
// and user name vary.
std::string empathy_reply(bool english, std::string_view prefix, std::string_view user,
                          std::string_view signal) {
    // Starts at the fallback and is redirected by a match, so it is never null. It points into
    // constant tables and stays valid after the loop.
    const BilingualText* line = &kEmpathyOther;
    for (const EmpathyLine& row : kEmpathyLines) {
        // The loop does not stop at a match, so if a signal were listed twice the later row would
        // win.
        if (row.signal == signal) line = &row.line;
    }
    // The argument order must follow the placeholders: prefix for {0}, user for {1}. Both
    // languages number them alike, which lets one call serve either text.
    return fill_placeholders(line->text(english), {prefix, user});
}

// ---- Venting and affection ({0} prefix, {1} user) ----

constexpr std::array<BilingualText, 4> kVentingLines = {{
    {.en = "{0} You can vent slowly, {1}. I am listening with zero judgment.",
     .id = "{0} Cerita aja pelan-pelan, {1}. Aku dengerin tanpa nge-judge."},
    {.en = "{0} It is safe to share here, {1}. I will stay with you through it.",
     .id = "{0} Boleh curhat di sini, {1}. Aku temenin sampai kepalamu terasa lebih ringan."},
    {.en = "{0} I am here for you. Want to start with the heaviest part first?",
     .id = "{0} Aku ada buat kamu. Mau mulai dari hal paling bikin sesak dulu?"},
    {.en = "{0} You are not alone, {1}. Let it out first, then we sort it gently together.",
     .id = "{0} Aman, {1}. Kamu bisa keluarin semuanya dulu, nanti aku bantu rapihin pelan-pelan."},
}};

// A row is chosen by position, so reordering, adding or removing rows changes which line an
// existing seed gives.
constexpr std::array<BilingualText, 4> kAffectionLines = {{
    {.en = "{0} Aww thank you, {1}. You just made my mood brighter.",
     .id = "{0} Duh makasih ya, {1}. Kamu bikin mood aku naik seketika."},
    {.en = "{0} That is so sweet of you. I really enjoy talking with you, {1}.",
     .id = "{0} Aww, manis banget. Aku juga senang banget ngobrol sama kamu, {1}."},
    {.en = "{0} My little robot heart feels warm hearing that, {1}.",
     .id = "{0} Hati robotku jadi hangat dengernya, {1}."},
    {.en = "{0} Thanks, {1}. You are kind too, and I am lucky to be your friend.",
     .id = "{0} Makasih, {1}. Kamu baik juga, dan aku beruntung bisa jadi temanmu."},
}};

// ---- Generic reply ----

constexpr std::string_view kQuestionWordsEn[] = {"?",   "how",   "why", "what",  "when",
                                                 "who", "where", "can", "could", "should"};
// English words are listed too, for messages that mix the languages, but "can", "could" and
// "should" are not. So "can you help" without a question mark counts as a statement here and as a
// question in English.
constexpr std::string_view kQuestionWordsId[] = {"?",     "gimana", "bagaimana", "kenapa",
                                                 "siapa", "kapan",  "where",     "why",
                                                 "what",  "how",    "when",      "who"};

// One row in its question form and its statement form. The leads, follow-ups and seed tags share
// this type, so a single flag picks the matching side in each of them.
struct GenericLine {
    BilingualText question;
    BilingualText statement;
};

// {0} prefix, {1} user.
constexpr std::array<GenericLine, 4> kGenericLeads = {{
    {{.en = "{0} Absolutely, {1}. I can help you answer this clearly.",
      .id = "{0} Bisa banget, {1}. Aku bantu jawab ini pelan tapi tepat."},
     {.en = "{0} I am with you, {1}. I am staying in your current context.",
      .id = "{0} Aku bareng kamu, {1}. Aku nyambung sama yang kamu lagi bahas."}},
    {{.en = "{0} Good question, {1}. I am with you and ready to break it down.",
      .id = "{0} Oke {1}, pertanyaanmu valid dan aku siap bantu sampai beres."},
     {.en = "{0} Noted, {1}. I understand your direction and I am ready to continue.",
      .id = "{0} Noted, {1}. Aku paham arahnya dan siap lanjut dari sini."}},
    {{.en = "{0} Got you, {1}. Let us solve this step by step.",
      .id = "{0} Siap, {1}. Kita bahas ini step by step biar jelas."},
     {.en = "{0} Got it, {1}. I will keep this thread coherent and natural.",
      .id = "{0} Oke, {1}. Aku tetap di konteks ini biar obrolan kita konsisten."}},
    {{.en = "{0} I am aligned with your question, {1}. Let us get to a solid answer.",
      .id = "{0} Aku ikut alur pertanyaanmu, {1}. Kita cari jawaban paling pas bareng."},
     {.en = "{0} Thanks for sharing, {1}. I am fully aligned with your latest point.",
      .id = "{0} Sip, {1}. Aku nangkep inti pesannya dan siap terusin dengan natural."}},
}};

// These are appended as they stand, without placeholder filling, so a {0} written here would reach
// the user. The leading space separates them from the lead.
constexpr std::array<GenericLine, 3> kGenericFollowUps = {{
    {{.en = " Do you want the quick answer first or full detail?",
      .id = " Mau aku jawab versi singkat dulu atau langsung detail?"},
     {.en = " Do you want a chill chat tone or direct execution mode now?",
      .id = " Mau lanjut santai atau langsung kita eksekusi langkah konkretnya?"}},
    {{.en = " Should I prioritize a practical fix or deeper explanation?",
      .id = " Kamu mau aku fokus ke solusi cepat atau penjelasan lengkap?"},
     {.en = " Want me to continue as emotional support first or task partner first?",
      .id = " Kamu pengin aku respon sebagai teman ngobrol dulu atau partner kerja dulu?"}},
    {{.en = " Is there one key detail you want me to focus on first?",
      .id = " Ada detail utama yang mau kamu prioritaskan dulu?"},
     {.en = " If you want, I can continue from the most important point right now.",
      .id = " Kalau kamu mau, aku bisa terusin dari poin paling penting sekarang."}},
}};

// The tag keeps question and statement seeds apart, and the two languages as well. It ends in a
// dash because the finished lead is appended straight after it.
constexpr GenericLine kFollowUpSeedTags = {
    {.en = "generic-followup-en-q-", .id = "generic-followup-q-"},
    {.en = "generic-followup-en-s-", .id = "generic-followup-s-"},
};

// Low values mean a needy pet, and the comparison is strict: hunger 25 brings the clause, 26 does
// not. The energy limit works the same way.
constexpr std::uint32_t kNeedsClauseBelowHunger = 26;
constexpr std::uint32_t kNeedsClauseBelowEnergy = 26;
// Counted in conversations: the clause is due at 6, 12, 18 and so on, provided neither hunger nor
// energy claims the place first.
constexpr std::uint32_t kMicroBreakEvery = 6;
// Like the two clauses below, it starts with a space because it is joined directly to the
// follow-up.
constexpr BilingualText kHungryClause = {.en = " Also, I am a little hungry right now.",
                                         .id = " By the way, aku agak lapar nih."};
constexpr BilingualText kLowEnergyClause = {
    .en = " My energy is low, but I am still here with you.",
    .id = " Energi aku lagi turun, tapi aku tetap di sini buat kamu."};
constexpr BilingualText kMicroBreakClause = {
    .en = " After this, let us do a 2-minute micro-break to stay sharp.",
    .id = " Habis ini kita ambil micro-break 2 menit, biar otak tetap fresh."};

// Gives at most one clause, in the order hunger, energy, break. With hunger 20, energy 10 and
// count 12 all three conditions hold, yet just the hunger clause is returned.
std::string_view needs_clause(bool english, const BexoProfile& profile) {
    if (profile.hunger < kNeedsClauseBelowHunger) return kHungryClause.text(english);
    if (profile.energy < kNeedsClauseBelowEnergy) return kLowEnergyClause.text(english);
    // Zero has to be excluded on its own, since 0 % 6 is 0 and a profile with no conversations
    // would otherwise be offered a break.
    if (profile.conversation_count != 0 && profile.conversation_count % kMicroBreakEvery == 0) {
        return kMicroBreakClause.text(english);
    }
    // An empty view, so the caller can append the result without testing it.
    return {};
}

// Time tails by lead index: 1 takes the now phrase, 2 the coming part of the day, 3 the hour
// and minute; 0 has none.
constexpr std::array<BilingualText, 4> kTimeTails = {{
    {.en = "", .id = ""},
    {.en = " By the way, {0}, I am fully here with you.",
     .id = " Btw {0}, aku tetap standby buat kamu."},
    {.en = " If you want, we can do another short check-in later {0}.",
     .id = " Kalau kamu mau, nanti {0} kita check-in lagi sebentar."},
    {.en = " It is {0}:{1} now, so we can keep a calm steady pace.",
     .id = " Sekarang sudah jam {0}.{1}, kita bisa lanjut dengan ritme santai."},
}};

// Names a part of the day after the current one, with limits that differ by language: at 16
// English gives "this evening" but Indonesian already gives "malam". Hours past midnight fall
// under the first limit, so 2 gives "this afternoon" or "siang".
std::string_view coming_day_part(bool english, int hour) {
    if (english) return hour < 11 ? "this afternoon" : hour < 17 ? "this evening" : "tonight";
    return hour < 11 ? "siang" : hour < 15 ? "sore" : "malam";
}

// Fills the tail that belongs to the lead's row. The seed matters just for index 1, where it
// chooses the wording of the now phrase; the other tails depend on the index, language and clock.
std::string time_tail(bool english, std::size_t index, std::string_view seed,
                      LocalClockReading at) {
    // The subscript is not checked. It holds because the index comes from the four rows of
    // kGenericLeads and there are four tails, so a new lead needs a tail row and, if that has
    // placeholders, a case below.
    const std::string_view pattern = kTimeTails[index].text(english);
    switch (index) {
        case 1: {
            const std::string now = english ? now_phrase_en(seed, at) : now_phrase_id(seed, at);
            return fill_placeholders(pattern, {now});
        }
        // The hour alone decides this one: at 9 the English tail ends in "later this afternoon."
        case 2:
            return fill_placeholders(pattern, {coming_day_part(english, at.hour)});
        // The hour is left unpadded and the minute gets two digits, so five past nine reads "9:05"
        // in English and "9.05" in Indonesian.
        case 3:
            return fill_placeholders(pattern,
                                     {std::to_string(at.hour), two_digit_minute(at.minute)});
        // Reached by index 0, whose pattern is empty, so the reply then ends after the needs
        // clause or the follow-up.
        default:
            return std::string(pattern);
    }
}

// Assembles the reply from left to right. The pieces bring their own leading space or are empty,
// so no separator is added between them. The order of steps matters because the follow-up is
// chosen from the finished lead.
std::string generic_reply(bool english, std::string_view prefix, std::string_view user,
                          const BexoProfile& profile, std::string_view message,
                          LocalClockReading at) {
    // The word lists are in lower case, which is why the message has to arrive lower-cased. One
    // hit is enough to make the whole message a question.
    const bool question =
        contains_any(message, english ? std::span<const std::string_view>(kQuestionWordsEn)
                                      : std::span<const std::string_view>(kQuestionWordsId));
    // Used twice: here for the lead's row and later, for row 1, for the now phrase in the tail.
    const std::string seed = message_seed(english ? "generic-en" : "generic-id", message, profile);
    // One index serves both lead and tail, so a lead is always followed by the same kind of tail:
    // row 3, for example, ends with the hour and minute.
    const std::size_t index = variant_index(seed, kGenericLeads.size());

    const GenericLine& lead_row = kGenericLeads[index];
    std::string reply = fill_placeholders(
        (question ? lead_row.question : lead_row.statement).text(english), {prefix, user});

    // Seeding with the tag plus the finished lead lets the follow-up vary apart from the lead's
    // row. Prefix and user name are already filled in, so another name can bring another follow-up
    // to the same lead.
    std::string follow_seed(
        (question ? kFollowUpSeedTags.question : kFollowUpSeedTags.statement).text(english));
    // Must come before anything is added to the reply; once the follow-up or clauses were in it,
    // the seed would be a different one.
    follow_seed.append(reply);
    const GenericLine& follow_row =
        kGenericFollowUps[variant_index(follow_seed, kGenericFollowUps.size())];

    // Uses the same question flag as the lead, so a question is never followed by a statement's
    // follow-up.
    reply.append((question ? follow_row.question : follow_row.statement).text(english));
    // Stays out of the seeds, so a change in hunger or energy adds or removes this clause without
    // altering the lead or follow-up.
    reply.append(needs_clause(english, profile));
    reply.append(time_tail(english, index, seed, at));
    return reply;
}

}  // namespace

// No profile or message is needed, because the signal alone selects the line.
std::string empathy_reply_en(std::string_view prefix, std::string_view user,
                             std::string_view signal) {
    return empathy_reply(true, prefix, user, signal);
}

std::string empathy_reply_id(std::string_view prefix, std::string_view user,
                             std::string_view signal) {
    return empathy_reply(false, prefix, user, signal);
}

// The seed tag differs from the Indonesian one, so the same message and count may pick a different
// row in each language.
std::string venting_reply_en(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message) {
    return seeded_line(kVentingLines, true, message_seed("vent-en", message, profile),
                       {prefix, user});
}

std::string venting_reply_id(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message) {
    return seeded_line(kVentingLines, false, message_seed("vent-id", message, profile),
                       {prefix, user});
}

// Has its own tag, which keeps its choice independent of the venting line for the same message and
// count.
std::string affection_reply_en(std::string_view prefix, std::string_view user,
                               const BexoProfile& profile, std::string_view message) {
    return seeded_line(kAffectionLines, true, message_seed("affection-en", message, profile),
                       {prefix, user});
}

std::string affection_reply_id(std::string_view prefix, std::string_view user,
                               const BexoProfile& profile, std::string_view message) {
    return seeded_line(kAffectionLines, false, message_seed("affection-id", message, profile),
                       {prefix, user});
}

// With the time passed in, the result depends on the arguments alone, which makes a given hour
// reproducible.
std::string generic_reply_en(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message,
                             LocalClockReading at) {
    return generic_reply(true, prefix, user, profile, message, at);
}

// The clock is read once and handed down, so the hour and minute in the tail come from the same
// moment.
std::string generic_reply_en(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message) {
    return generic_reply(true, prefix, user, profile, message, local_clock_now());
}

std::string generic_reply_id(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message,
                             LocalClockReading at) {
    return generic_reply(false, prefix, user, profile, message, at);
}

// Same single reading as in English; the language flag also switches the question words, the seeds
// and the day-part limits.
std::string generic_reply_id(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message) {
    return generic_reply(false, prefix, user, profile, message, local_clock_now());
}

}  // namespace kivoro
