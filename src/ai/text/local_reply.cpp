/*
 * Builds a reply to a chat message from fixed Indonesian and English lines. The message is
 * lower-cased and a style prefix is made once, then a chain of checks runs from attachments
 * through cheers, feelings, small talk, follow-ups and other intents down to a keyword table and a
 * generic line. The first check that fits returns, so the order of the steps and of the table rows
 * decides which reply a message with several cues gets. The lines picked here go out with a mood
 * word beside the text.
 */
#include "ai/text/local_reply.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "ai/text/detectors.hpp"
#include "ai/text/emotion.hpp"
#include "ai/text/keyword_match.hpp"
#include "ai/text/local_reply_lines.hpp"
#include "ai/text/reply_families.hpp"
#include "ai/text/variant_index.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// ---- Attachments ----

constexpr std::size_t kExcerptHintChars = 180;

// `kind` is compared for exact equality with the attachment's kind, so "Image" would be counted in
// no row.
struct AttachmentKindLabel {
    std::string_view kind;
    BilingualText label;  // {0} the count
};

// The rows fix the order of the list, whatever the order of the attachments: a file followed by
// two images reads "2 image(s), 1 file(s)".
constexpr std::array<AttachmentKindLabel, 3> kAttachmentKindLabels = {{
    {"image", {.en = "{0} image(s)", .id = "{0} gambar"}},
    {"video", {.en = "{0} video(s)", .id = "{0} video"}},
    {"file", {.en = "{0} file(s)", .id = "{0} file"}},
}};

// {0} the excerpt.
constexpr BilingualText kExcerptHint = {.en = " I captured this hint from a file excerpt: \"{0}\".",
                                        .id = " Aku menangkap poin ini dari file: \"{0}\"."};

// {0} prefix, {1} the attachment list, {2} user, {3} the excerpt hint.
constexpr BilingualText kAttachmentReply = {
    .en =
        "{0} I received {1}, {2}. I can analyze them now. If you want depth, tell me your exact "
        "focus.{3}",
    .id =
        "{0} Aku sudah terima {1}, {2}. Aku bisa bantu analisa isinya sekarang. Kalau ada bagian "
        "yang mau difokuskan, sebutin tujuanmu ya.{3}"};

// Tells the attachments by kind and count, not by file name, and quotes at most one excerpt.
std::string attachment_reply(bool english, std::string_view prefix, std::string_view user,
                             const std::vector<ChatAttachmentInput>& attachments) {
    std::string list;
    for (const AttachmentKindLabel& row : kAttachmentKindLabels) {
        std::size_t count = 0;
        for (const ChatAttachmentInput& a : attachments) count += a.kind == row.kind ? 1 : 0;
        // Kinds with no attachment are left out, so the list does not show a zero count.
        if (count == 0) continue;
        if (!list.empty()) list.append(", ");
        list.append(fill_placeholders(row.label.text(english), {std::to_string(count)}));
    }
    std::string hint;
    for (const ChatAttachmentInput& a : attachments) {
        // The first attachment that has an excerpt supplies the hint, cut to 180 characters, and
        // later excerpts are ignored. Without one, `hint` stays empty and {3} adds nothing. The
        // hint texts start with a space because {3} directly follows a full stop.
        if (!a.text_excerpt) continue;
        hint = fill_placeholders(kExcerptHint.text(english),
                                 {take_chars(*a.text_excerpt, kExcerptHintChars)});
        break;
    }
    return fill_placeholders(kAttachmentReply.text(english), {prefix, list, user, hint});
}

// ---- Keyword topics ----
// Line arguments: {0} prefix, {1} user, {2} pet name, {3} the user's profile text.

struct Topic {
    // Just the list for the configured language is searched, so "who are you" finds the identity
    // row in English but not in Indonesian. The detectors differ here: their tables mix both
    // languages.
    std::span<const std::string_view> keywords_en;
    std::span<const std::string_view> keywords_id;
    BilingualText line;
    std::string_view mood;
    // Asks for the user's whole message to be kept as a memory; rows that do not set it leave it
    // false.
    bool remember = false;
};

// These phrases ask about the pet ("your name", "nama kamu"). "my name" and "nama aku" belong to
// the last row, which stores what the user tells.
constexpr std::string_view kIdentityEn[] = {"your name", "who are you", "what is your name"};
constexpr std::string_view kIdentityId[] = {"nama kamu", "siapa kamu", "siapa namamu"};
constexpr std::string_view kProfileEn[] = {"who am i", "about me", "my profile", "my work"};
constexpr std::string_view kProfileId[] = {"aku siapa", "tentang aku", "profil aku",
                                           "pekerjaan aku"};
// Anger told as the user's own feeling, such as "i'm angry", is answered before the table is
// searched; this list is for wording like "you make me angry".
constexpr std::string_view kRudenessEn[] = {"stupid", "idiot",      "annoying", "shut up",
                                            "angry",  "mad at you", "upset"};
constexpr std::string_view kRudenessId[] = {"bodoh", "tolol", "bego",    "nyebelin",
                                            "kesal", "marah", "jengkel", "sebel"};
// "help me with work" also contains the help row's "help", so it can win only while this row
// stands above that one.
constexpr std::string_view kAbilitiesEn[] = {"what can you do", "help me with work", "anything",
                                             "work buddy", "companion"};
constexpr std::string_view kAbilitiesId[] = {"bisa bantu apa", "bisa apa aja", "apa yang bisa kamu",
                                             "bantu pekerjaan", "temen kerja"};
constexpr std::string_view kDanceEn[] = {"dance", "dancing"};
constexpr std::string_view kDanceId[] = {"menari", "dance", "tarian"};
constexpr std::string_view kSongEn[] = {"sing", "song"};
constexpr std::string_view kSongId[] = {"nyanyi", "bernyanyi", "lagu", "sing", "song"};
constexpr std::string_view kPlanEn[] = {"plan", "steps", "priority", "priorities",
                                        "todo", "to-do", "schedule"};
constexpr std::string_view kPlanId[] = {"rencana", "plan", "langkah", "prioritas",
                                        "to do",   "todo", "jadwal"};
constexpr std::string_view kSummaryEn[] = {"summarize", "summary", "tldr"};
constexpr std::string_view kSummaryId[] = {"ringkas", "summary", "rangkum"};
constexpr std::string_view kTranslationEn[] = {"translate", "translation"};
constexpr std::string_view kTranslationId[] = {"translate", "terjemah", "translate ke",
                                               "translate to"};
constexpr std::string_view kWritingEn[] = {"email", "message", "reply draft"};
constexpr std::string_view kWritingId[] = {"email", "pesan", "chat", "balasan"};
constexpr std::string_view kCodeEn[] = {"error", "bug", "debug", "code", "coding", "script"};
constexpr std::string_view kCodeId[] = {"error", "bug", "debug", "kode", "coding", "script"};
// The stem alone also finds "thanks" and "thank you".
constexpr std::string_view kThanksEn[] = {"thank"};
constexpr std::string_view kThanksId[] = {"makasih", "terima kasih"};
// "i'm tired" is taken earlier as the "sleepy" feeling, while "so tired today" has no phrase in
// that group and can reach this list.
constexpr std::string_view kTirednessEn[] = {"tired", "exhausted", "burnout"};
constexpr std::string_view kTirednessId[] = {"capek", "lelah", "burnout"};
constexpr std::string_view kBreakEn[] = {"rest", "break"};
constexpr std::string_view kBreakId[] = {"istirahat", "break", "rest"};
// Words this broad appear in many requests, so their row stands near the end: "please summarize
// this" hits the summary row first.
constexpr std::string_view kHelpEn[] = {"help", "please", "do this", "make this", "build this"};
constexpr std::string_view kHelpId[] = {"tolong", "bantu", "buatkan", "kerjain", "kerjakan"};
// This row is the last one, so a message that also holds an earlier row's keyword gets that row's
// reply and is not remembered.
constexpr std::string_view kCallMeEn[] = {"call me", "my name"};
constexpr std::string_view kCallMeId[] = {"nama aku", "panggil aku"};

// Rows are tried from the top, so narrow topics belong above broad ones: "tolong buatkan jadwal"
// holds two keywords of the help row but gets the plan row through "jadwal". A further row needs
// the array size raised, or the table does not compile; a size that is too large leaves a row
// without keywords, which can't hit.
constexpr std::array<Topic, 16> kTopics = {{
    {.keywords_en = kIdentityEn,
     .keywords_id = kIdentityId,
     .line = {.en = "{0} I am {2}, your desktop partner.",
              .id = "{0} Aku {2}, partner desktop kamu."},
     .mood = "proud"},
    {.keywords_en = kProfileEn,
     .keywords_id = kProfileId,
     .line = {.en = "{0} From what I remember, your profile is: {3}. I can refine it with you so "
                    "it matches you better.",
              .id = "{0} Dari yang aku simpan, profilmu: {3}. Kalau mau aku bisa bantu rapihin "
                    "profil ini biar makin akurat."},
     .mood = "curious"},
    {.keywords_en = kRudenessEn,
     .keywords_id = kRudenessId,
     .line = {.en = "{0} I can feel annoyed when I am spoken to harshly, {1}, but I still want to "
                    "help. Let us continue with respectful words.",
              .id = "{0} Aku bisa kesal kalau dibentak, {1}, tapi aku tetap mau bantu kamu. Yuk "
                    "kita lanjut dengan cara ngobrol yang saling menghargai."},
     .mood = "angry"},
    {.keywords_en = kAbilitiesEn,
     .keywords_id = kAbilitiesId,
     .line =
         {.en = "{0} I can help with idea discussions, planning, writing drafts, summaries, study "
                "notes, and coding/debug strategy; pick one thing and I will start now, {1}.",
          .id = "{0} Aku bisa bantu dari diskusi ide, bikin rencana kerja, ngerapihin tulisan, "
                "ringkas materi, sampai bantu debug strategi teknis; pilih satu yang paling kamu "
                "butuhkan sekarang, {1}."},
     .mood = "excited"},
    {.keywords_en = kDanceEn,
     .keywords_id = kDanceId,
     .line = {.en = "{0} Alright {1}, mini dance mode starts now: side step, tiny spin, neon "
                    "bounce, and cute final pose. Want energetic or chill style?",
              .id = "{0} Oke {1}, aku mulai mini dance sekarang: satu dua tiga, goyang kiri kanan, "
                    "bounce kecil, dan pose penutup paling imut. Mau versi energik atau chill?"},
     .mood = "playful"},
    {.keywords_en = kSongEn,
     .keywords_id = kSongId,
     .line = {.en = "{0} Ready {1}, I am singing now: la-la-la, hey-hey, keeping it warm and "
                    "friendly. Do you want happy, calm, or romantic vibe next?",
              .id = "{0} Siap {1}, aku nyanyi ya: la-la-la, hi-hi-hey, semoga bikin mood kamu "
                    "naik. Mau aku lanjutkan dengan vibe happy, calm, atau romantic?"},
     .mood = "speaking"},
    {.keywords_en = kPlanEn,
     .keywords_id = kPlanId,
     .line = {.en = "{0} Perfect. Let us structure it as: 1) today target, 2) top 3 priorities, 3) "
                    "first 25-minute sprint; send your context and I will draft it.",
              .id = "{0} Siap, kita bikin: 1) target hari ini, 2) 3 prioritas, 3) langkah 25 menit "
                    "pertama; kirim konteks singkatnya dan aku susun sekarang."},
     .mood = "focused"},
    {.keywords_en = kSummaryEn,
     .keywords_id = kSummaryId,
     .line = {.en = "{0} Send the raw text or notes and I will summarize it into clear key points "
                    "plus actionable insight.",
              .id = "{0} Bisa banget, tempel teks atau poin mentahnya lalu aku ringkas jadi versi "
                    "cepat paham plus insight kuncinya."},
     .mood = "curious"},
    {.keywords_en = kTranslationEn,
     .keywords_id = kTranslationId,
     .line = {.en = "{0} Great, send the text and target language, and I will translate it with a "
                    "natural tone.",
              .id = "{0} Oke, kirim teksnya dan tujuan bahasanya, nanti aku terjemahkan dengan "
                    "nada yang natural sesuai konteks."},
     .mood = "focused"},
    {.keywords_en = kWritingEn,
     .keywords_id = kWritingId,
     .line = {.en = "{0} Sure. Share the context and tone you want, and I will draft a "
                    "ready-to-send message.",
              .id = "{0} Siap, kasih tujuan pesan + nada yang kamu mau, nanti aku buatin draft "
                    "siap kirim."},
     .mood = "proud"},
    {.keywords_en = kCodeEn,
     .keywords_id = kCodeId,
     .line = {.en = "{0} Let us debug it together; send the error output and relevant snippet, "
                    "then I will map root cause and fixes in order.",
              .id = "{0} Gas, kirim error message dan potongan kode yang relevan, aku bantu "
                    "analisis akar masalah lalu kasih urutan perbaikan."},
     .mood = "focused"},
    {.keywords_en = kThanksEn,
     .keywords_id = kThanksId,
     .line = {.en = "{0} You are always welcome, {1}. I love helping you.",
              .id = "{0} Sama-sama, {1}. Aku senang banget bisa nemenin kamu."},
     .mood = "happy"},
    {.keywords_en = kTirednessEn,
     .keywords_id = kTirednessId,
     .line = {.en = "{0} I hear you. Let us take one tiny next step first, then do a 2-minute "
                    "micro-break so your focus can recover.",
              .id = "{0} Aku dengerin kamu. Yuk kita ambil satu langkah paling ringan dulu, lalu "
                    "ambil micro-break 2 menit biar nafasmu balik stabil."},
     .mood = "calm"},
    {.keywords_en = kBreakEn,
     .keywords_id = kBreakId,
     .line = {.en = "{0} Good call. Take 2-5 minutes: hydrate, relax your eyes, breathe slowly, "
                    "and I will help you resume from exactly where you stopped.",
              .id = "{0} Setuju, istirahat singkat dulu 2-5 menit ya: minum air, lepas mata dari "
                    "layar, lalu balik lagi dan aku bantu lanjut dari titik terakhir."},
     .mood = "calm"},
    {.keywords_en = kHelpEn,
     .keywords_id = kHelpId,
     .line = {.en = "{0} Absolutely, {1}. Share your target outcome and preferred output format, "
                    "and I will produce the first working draft right away.",
              .id = "{0} Siap aku bantu kerjain, {1}. Kirim tujuan akhir + format output yang kamu "
                    "mau, aku langsung susun hasil pertamanya."},
     .mood = "focused"},
    {.keywords_en = kCallMeEn,
     .keywords_id = kCallMeId,
     .line = {.en = "{0} Got it. I will store that as an important preference.",
              .id = "{0} Siap, aku simpan itu sebagai preferensi penting kamu ya."},
     .mood = "proud",
     .remember = true},
}};

// Fills {3} of the profile line when the user has no profile text, which is why it starts in lower
// case and reads on after "your profile is:".
constexpr BilingualText kNoProfileYet = {.en = "you have not shared your profile yet",
                                         .id = "kamu belum isi profilmu saat ini"};

}  // namespace

// Runs the checks in a fixed order and returns at the first that fits; the generic line at the end
// means that there is a reply even for an empty message. The language setting, not the language of
// the message, chooses the wording.
AiOutput fallback_reply(const AppConfig& config, std::string_view message,
                        const std::vector<ChatAttachmentInput>& attachments,
                        const std::vector<ChatMessage>& history, const BexoProfile& profile) {
    const bool english = is_english(config.language);
    // The lowered copy serves matching and seeding, while `message` keeps the user's own spelling
    // for the memory.
    const std::string lowered = lowercase_full(trim_unicode(message));
    const std::string user = user_address(config);
    const std::string pet = pet_display_name(config);
    const std::string count = std::to_string(profile.conversation_count);
    // The seed joins the language, the lowered message and the conversation count, so the same
    // words sent again after the count has changed give different input for the choice of prefix.
    const std::string style_seed = seed_text(english ? "en-style" : "id-style", {lowered, count});
    const std::string prefix = english
                                   ? personality_prefix_en(config.personality_style,
                                                           config.communication_style, style_seed)
                                   : personality_prefix_id(config.personality_style,
                                                           config.communication_style, style_seed);

    // Attachments win over anything the text says: "aku sedih" sent with a picture gets the
    // attachment reply with mood "curious", not an empathy line.
    if (!attachments.empty()) {
        return local_output(attachment_reply(english, prefix, user, attachments), "curious");
    }

    // Stands before the feeling check, so a message with both cues gets the support reply: "i'm
    // sad but don't worry" hits "don't worry", the kind is "worried" and the mood "calm". The
    // kinds "sad", "angry" and "general" give "happy". The pet's name is passed so that a bare
    // "semangat" said to it counts.
    if (const auto kind = detect_mood_support_intent(lowered, pet)) {
        std::string reply =
            english ? mood_support_reply_en(prefix, user, *kind, profile.hunger, profile.energy)
                    : mood_support_reply_id(prefix, user, *kind, profile.hunger, profile.energy);
        return local_output(std::move(reply), *kind == "worried" ? "calm" : "happy");
    }

    // The signal word doubles as the mood of the reply. The six words are all in kMoodWords, and a
    // new signal group needs a word from that list to keep it so.
    if (const auto signal = detect_user_emotional_signal(lowered)) {
        return local_output(english ? empathy_reply_en(prefix, user, *signal)
                                    : empathy_reply_id(prefix, user, *signal),
                            *signal);
    }

    // An empty result means that the message was not taken as small talk, and the chain goes on.
    if (auto smalltalk = english
                             ? smalltalk_checkin_reply_en(prefix, user, pet, profile, lowered)
                             : smalltalk_checkin_reply_id(prefix, user, pet, profile, lowered)) {
        // `*smalltalk` is not the plain name of a local variable, so without std::move the return
        // would copy the output.
        return std::move(*smalltalk);
    }

    // This is the one step that is given the earlier messages. It stands before the intent checks
    // and the keyword table, so a follow-up it recognises is answered before those look at the
    // message.
    if (auto follow_up = english ? continuation_reply_en(prefix, user, profile.hunger,
                                                         profile.energy, history, lowered)
                                 : continuation_reply_id(prefix, user, profile.hunger,
                                                         profile.energy, history, lowered)) {
        return std::move(*follow_up);
    }

    // Affection goes ahead of entertainment: "love you, make me laugh" holds a phrase of each and,
    // once it gets this far, receives the affection reply.
    if (detect_affection_intent(lowered)) {
        return local_output(english ? affection_reply_en(prefix, user, profile, lowered)
                                    : affection_reply_id(prefix, user, profile, lowered),
                            "happy");
    }

    if (detect_entertainment_intent(lowered)) {
        return local_output(english ? entertainment_reply_en(prefix, user, profile, lowered)
                                    : entertainment_reply_id(prefix, user, profile, lowered),
                            "playful");
    }

    // "aku overthinking" was already answered as the "worried" feeling, while "overthinking terus"
    // can come through to here. Because this check precedes the topics, "stuck on a bug" is met as
    // venting through "stuck" and does not reach the code row.
    if (detect_venting_intent(lowered)) {
        return local_output(english ? venting_reply_en(prefix, user, profile, lowered)
                                    : venting_reply_id(prefix, user, profile, lowered),
                            "calm");
    }

    for (const Topic& topic : kTopics) {
        if (!contains_any(lowered, english ? topic.keywords_en : topic.keywords_id)) continue;
        // The same four arguments go to whichever line was hit, and the line picks the ones it
        // needs; only the profile line uses {3}.
        const std::string about =
            config.user_about ? *config.user_about : std::string(kNoProfileYet.text(english));
        AiOutput out = local_output(
            fill_placeholders(topic.line.text(english), {prefix, user, pet, about}), topic.mood);
        // The message is stored as typed, not lowered, so "Call me Captain" keeps its capitals.
        if (topic.remember) {
            out.remember = true;
            out.memory = std::string(message);
        }
        return out;
    }

    // With no cue found, the mood comes from the pet's needs: hunger 15 gives "sad" at any energy,
    // and hunger 80 with energy 25 gives "calm".
    return local_output(english ? generic_reply_en(prefix, user, profile, lowered)
                                : generic_reply_id(prefix, user, profile, lowered),
                        needs_mood(profile.hunger, profile.energy));
}

}  // namespace kivoro
