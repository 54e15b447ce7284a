/*
 * Scores what the user tends to write about and turns it into one hint sentence for the system
 * prompt. User turns and the current message are read from newest to oldest, each adding a weight
 * that falls with age to the topics, task intent, empathy and slang it shows. Memories then add a
 * fixed bonus to topics. The top topics, a preference drawn from task against empathy scores, and
 * a tone drawn from the slang score fill a template in the configured language.
 */
#include "ai/text/prompt_habits.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "ai/text/detectors.hpp"
#include "ai/text/keyword_match.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// The word lists and memory phrases are compared with lower-cased text, so they must be written in
// lower case; labels are shown to the model and are never matched.
struct HabitTopic {
    // Not shown to the model: it settles the order of topics with equal scores.
    std::string_view key;
    // A view of one of the arrays above the table, which have static storage and so outlive it.
    std::span<const std::string_view> words;
    BilingualText label;
    BilingualText memory_phrase;
};

constexpr std::string_view kWorkWords[] = {"kerja",        "kerjaan", "project",   "proyek",
                                           "deadline",     "task",    "prioritas", "produktif",
                                           "productivity", "meeting", "bisnis"};
constexpr std::string_view kEmotionWords[] = {
    "curhat", "sedih",    "cemas",  "khawatir", "capek", "lelah",  "burnout",   "marah",
    "kesal",  "stressed", "stress", "anxious",  "upset", "i feel", "aku merasa"};
constexpr std::string_view kCodingWords[] = {
    "kode",   "coding",   "bug",      "debug",   "error", "server",     "api",
    "deploy", "database", "frontend", "backend", "rust",  "typescript", "sql"};
constexpr std::string_view kLearningWords[] = {"belajar",   "materi",  "ujian",   "kelas",
                                               "study",     "learn",   "exam",    "course",
                                               "pelajaran", "ringkas", "rangkum", "summary"};
constexpr std::string_view kCreativeWords[] = {"konten",      "content", "desain",       "design",
                                               "copywriting", "caption", "storytelling", "kreatif",
                                               "creative",    "ide"};
constexpr std::string_view kPlanningWords[] = {"jadwal",  "schedule", "calendar", "kalender",
                                               "catatan", "note",     "to do",    "todo",
                                               "plan",    "rencana",  "reminder", "ingatkan"};
constexpr std::string_view kFunWords[] = {"hibur",  "joke", "jokes",   "nyanyi", "dance",
                                          "tarian", "lagu", "spotify", "music",  "game",
                                          "bosan",  "fun",  "seru"};

// In matching order; the memory phrases are tested in this order too.
constexpr HabitTopic kHabitTopics[] = {
    {"work",
     kWorkWords,
     {.en = "work/productivity", .id = "kerja/produktif"},
     {.en = "user habit: frequently discusses work",
      .id = "kebiasaan user: sering membahas kerja"}},
    {"emotion",
     kEmotionWords,
     {.en = "emotional sharing", .id = "curhat emosi"},
     {.en = "emotional sharing", .id = "sering curhat emosional"}},
    {"coding",
     kCodingWords,
     {.en = "coding/technical", .id = "coding/teknis"},
     {.en = "asks about coding", .id = "sering bertanya tentang coding"}},
    {"learning",
     kLearningWords,
     {.en = "learning/study", .id = "belajar/studi"},
     {.en = "discusses learning", .id = "sering membahas belajar"}},
    {"creative",
     kCreativeWords,
     {.en = "creative/content", .id = "kreatif/konten"},
     {.en = "explores ideas", .id = "sering mengeksplor ide"}},
    {"planning",
     kPlanningWords,
     {.en = "planning/schedule", .id = "planning/jadwal"},
     {.en = "asks for schedules", .id = "sering meminta jadwal"}},
    {"fun",
     kFunWords,
     {.en = "playful entertainment", .id = "hiburan/playful"},
     {.en = "playful interaction", .id = "interaksi playful"}},
};
// Sizes the score array, so a new row in the table gets its own counter without further changes.
constexpr std::size_t kHabitTopicCount = std::size(kHabitTopics);

constexpr std::string_view kEmpathyWords[] = {"aku merasa",   "aku lagi", "i feel", "i'm feeling",
                                              "i am feeling", "curhat",   "vent",   "sedih",
                                              "cemas",        "khawatir", "capek",  "burnout"};
constexpr std::string_view kSlangWords[] = {"gue", "gw",  "lo",  "lu",  "bro",  "sis",    "wkwk",
                                            "lol", "gak", "ga ", "nih", "dong", "banget", "sih"};

constexpr std::size_t kTextLimit = 60;
// Equals half the weight of one of the five newest texts, so what is remembered counts, but less
// than a fresh mention.
constexpr std::int64_t kMemoryHabitBonus = 5;
constexpr std::size_t kNamedTopics = 3;
// The lead must exceed this, so 9 is the smallest that tips the balance. One recent text with
// weight 10 is enough when the other side has nothing.
constexpr std::int64_t kPreferenceMargin = 8;
// A single slang text reaches this alone if it is among the 20 newest: index 19 still weighs 7,
// index 20 weighs 6.
constexpr std::int64_t kSlangThreshold = 7;

constexpr BilingualText kNoTopic = {.en = "no dominant recurring topic yet",
                                    .id = "belum ada topik dominan berulang"};
constexpr BilingualText kActionPreference = {.en = "interaction preference leans action-oriented",
                                             .id = "preferensi interaksi cenderung actionable"};
constexpr BilingualText kEmpathyPreference = {
    .en = "interaction preference leans empathetic check-ins",
    .id = "preferensi interaksi cenderung empatik dan check-in perasaan"};
constexpr BilingualText kBalancedPreference = {
    .en = "interaction preference is balanced between execution and emotional support",
    .id = "preferensi interaksi seimbang antara eksekusi dan dukungan emosional"};
constexpr BilingualText kSlangTone = {.en = "casual/slang tone often appears",
                                      .id = "nada santai/slang cukup sering muncul"};
constexpr BilingualText kNeutralTone = {.en = "neutral conversational tone is common",
                                        .id = "nada percakapan netral lebih dominan"};
// Slot 0 takes the topic list, slot 1 the preference and slot 2 the tone.
constexpr BilingualText kHabitHint = {
    .en =
        "Dominant recurring topics: {0}. {1}. {2}. Occasionally reconnect to these topics "
        "naturally, not every reply.",
    .id =
        "Topik berulang dominan: {0}. {1}. {2}. Sesekali sambungkan respons ke topik ini secara "
        "natural, jangan dipaksa di setiap balasan."};

bool is_user_role(std::string_view role) {
    constexpr std::string_view user = "user";
    // The comparison ignores ASCII case but nothing else: "User" matches, while " user" fails on
    // its length.
    if (role.size() != user.size()) return false;
    for (std::size_t i = 0; i < user.size(); ++i) {
        char c = role[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != user[i]) return false;
    }
    return true;
}

// Five texts per weight step: 10 for the five newest, down to 1 from the 46th on.
std::int64_t recency_weight(std::size_t k) {
    // Integer division makes the steps: index 4 weighs 10, index 5 weighs 9, index 12 weighs 8.
    // The cap of 9 keeps the weight at 1 or more, and the cast makes the subtraction signed.
    return 10 - static_cast<std::int64_t>(std::min<std::size_t>(9, k / 5));
}

}  // namespace

std::string build_organic_habit_hint(const AppConfig& config, std::string_view message,
                                     const std::vector<ChatMessage>& history,
                                     const std::vector<std::string>& memories) {
    // Views into `history` and `message`, both of which outlive this call, so no text is copied at
    // this stage.
    std::vector<std::string_view> texts;
    for (const ChatMessage& turn : history) {
        if (is_user_role(turn.role)) texts.push_back(turn.content);
    }
    // Goes last because the loop below reads from the back: the message gets index 0 and full
    // weight, and `texts` is never empty.
    texts.push_back(message);

    // An empty entry marks a topic that nothing has matched; such topics are left out of the
    // ranking.
    std::array<std::optional<std::int64_t>, kHabitTopicCount> counts{};
    std::int64_t action = 0;
    std::int64_t empathy = 0;
    std::int64_t slang = 0;

    const std::size_t read = std::min(texts.size(), kTextLimit);
    for (std::size_t k = 0; k < read; ++k) {
        const std::string lowered = lowercase_full(texts[texts.size() - 1 - k]);
        const std::int64_t weight = recency_weight(k);
        for (std::size_t t = 0; t < kHabitTopicCount; ++t) {
            // Adds the weight once per text however many of the topic's words occur, so a long
            // message cannot inflate its topic. One text may still score for several topics.
            if (contains_any(lowered, kHabitTopics[t].words)) {
                counts[t] = counts[t].value_or(0) + weight;
            }
        }
        // These three scores are independent of the topics and of each other; a text can raise all
        // of them.
        if (has_explicit_task_intent(lowered)) action += weight;
        if (contains_any(lowered, kEmpathyWords)) empathy += weight;
        if (contains_any(lowered, kSlangWords)) slang += weight;
    }

    for (const std::string& memory : memories) {
        const std::string lowered = lowercase_full(memory);
        for (std::size_t t = 0; t < kHabitTopicCount; ++t) {
            const BilingualText& phrase = kHabitTopics[t].memory_phrase;
            // Phrases of both languages are tried whatever the current setting, so memories
            // written before a language change still count.
            if (lowered.find(phrase.en) != std::string::npos ||
                lowered.find(phrase.id) != std::string::npos) {
                counts[t] = counts[t].value_or(0) + kMemoryHabitBonus;
                // One memory supports one topic, the first that matches in table order.
                break;
            }
        }
    }

    std::vector<std::size_t> counted;
    for (std::size_t t = 0; t < kHabitTopicCount; ++t) {
        if (counts[t]) counted.push_back(t);
    }
    std::sort(counted.begin(), counted.end(), [&](std::size_t a, std::size_t b) {
        // The key comparison makes the order definite for equal scores, which std::sort alone does
        // not promise. With emotion 18, work 10 and coding 10 the result is emotion, coding, work.
        if (*counts[a] != *counts[b]) return *counts[a] > *counts[b];
        return kHabitTopics[a].key < kHabitTopics[b].key;
    });
    // Must follow the sort, so that the topics cut off are the lowest ranked.
    if (counted.size() > kNamedTopics) counted.resize(kNamedTopics);

    const bool english = is_english(config.language);
    std::string topics;
    for (std::size_t t : counted) {
        if (!topics.empty()) topics += ", ";
        topics += kHabitTopics[t].label.text(english);
    }
    if (topics.empty()) topics = kNoTopic.text(english);

    // With action 19 and empathy 10 the lead is 9 and the action text is chosen; with 18 and 10 it
    // is 8 and the balanced text stays. Two zero scores are balanced as well.
    const BilingualText& preference = action - empathy > kPreferenceMargin   ? kActionPreference
                                      : empathy - action > kPreferenceMargin ? kEmpathyPreference
                                                                             : kBalancedPreference;
    const BilingualText& tone = slang >= kSlangThreshold ? kSlangTone : kNeutralTone;
    return fill_placeholders(kHabitHint.text(english),
                             {topics, preference.text(english), tone.text(english)});
}

}  // namespace kivoro
