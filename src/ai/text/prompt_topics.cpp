/*
 * Scores seven fixed themes by keyword and turns the strongest into one prompt sentence.
 * recurring_topic_hint feeds user turns, memories and the self description through
 * detect_recurring_topic_scores with falling weights, all into one score array whose positions
 * match the rows of the topic table. It then drops weak themes, ranks the rest, keeps the best few
 * and writes them out in the configured language. When nothing reaches the minimum score, a fixed
 * sentence about exploring interests is returned instead.
 */
#include "ai/text/prompt_topics.hpp"

#include <algorithm>
#include <limits>

#include "records/bilingual.hpp"
#include "records/saturating.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kWorkWords[] = {
    "kerja",     "kerjaan",   "project",      "proyek", "deadline", "meeting", "task",
    "prioritas", "produktif", "productivity", "kantor", "bisnis",   "client"};
// Keywords are searched as plain substrings, so overlapping entries count together: "stressed"
// also contains "stress" and gives two hits. Entries must be lower case, because the text is
// lowered before the search.
constexpr std::string_view kEmotionWords[] = {
    "curhat", "sedih",   "cemas",    "khawatir", "capek", "lelah",  "burnout", "marah",     "kesal",
    "kecewa", "anxious", "stressed", "stress",   "upset", "lonely", "i feel",  "aku merasa"};
constexpr std::string_view kCodingWords[] = {
    "kode",     "coding",   "debug",   "bug",  "error",      "api",        "server", "deploy",
    "database", "frontend", "backend", "rust", "typescript", "javascript", "sql"};
constexpr std::string_view kLearningWords[] = {"belajar",   "materi",  "ujian",   "kelas",
                                               "study",     "learn",   "exam",    "course",
                                               "pelajaran", "ringkas", "rangkum", "summary"};
constexpr std::string_view kPlanningWords[] = {"jadwal",  "schedule", "calendar", "kalender",
                                               "catatan", "note",     "to do",    "todo",
                                               "plan",    "rencana",  "ingatkan", "reminder"};
constexpr std::string_view kCreativeWords[] = {"konten",      "content", "desain",   "design",
                                               "copywriting", "caption", "brand",    "storytelling",
                                               "naskah",      "ide",     "creative", "kreatif"};
constexpr std::string_view kFunWords[] = {"hibur",  "joke", "jokes",   "nyanyi", "dance",
                                          "tarian", "lagu", "spotify", "music",  "game",
                                          "bosan",  "seru", "fun",     "play"};

// A row's position is its index in TopicScores, so rows and scores must stay aligned. Adding a
// topic means raising kRecurringTopicCount as well: too many rows fail to compile, while too few
// leave an empty row at the end.
constexpr RecurringTopic kTopics[kRecurringTopicCount] = {
    {.key = "work",
     .label_id = "Kerja & Produktivitas",
     .label_en = "Work & Productivity",
     .description_id = "user sering membahas eksekusi kerja, prioritas, dan target harian",
     .description_en = "user often discusses execution, priorities, and daily targets",
     .keywords = kWorkWords},
    {.key = "emotion",
     .label_id = "Curhat & Emosi",
     .label_en = "Emotional Sharing",
     .description_id = "user sering curhat, butuh empati, dan validasi emosi",
     .description_en = "user often vents and seeks empathy and emotional validation",
     .keywords = kEmotionWords},
    {.key = "coding",
     .label_id = "Coding & Teknis",
     .label_en = "Coding & Technical",
     .description_id = "user sering bahas coding, debugging, API, dan implementasi teknis",
     .description_en =
         "user frequently asks about coding, debugging, APIs, and technical implementation",
     .keywords = kCodingWords},
    {.key = "learning",
     .label_id = "Belajar",
     .label_en = "Learning",
     .description_id = "user sering bertanya untuk belajar, memahami materi, dan minta rangkuman",
     .description_en = "user often asks for learning help, concept understanding, and summaries",
     .keywords = kLearningWords},
    {.key = "planning",
     .label_id = "Planning & Jadwal",
     .label_en = "Planning & Scheduling",
     .description_id = "user sering meminta rencana, jadwal, reminder, dan langkah terstruktur",
     .description_en = "user often requests plans, schedules, reminders, and structured steps",
     .keywords = kPlanningWords},
    {.key = "creative",
     .label_id = "Kreatif & Ide",
     .label_en = "Creative & Ideas",
     .description_id = "user suka eksplor ide, konten, branding, dan arahan kreatif",
     .description_en = "user likes exploring ideas, content, branding, and creative direction",
     .keywords = kCreativeWords},
    {.key = "fun",
     .label_id = "Hiburan & Playful",
     .label_en = "Fun & Playful",
     .description_id = "user suka interaksi lucu, hiburan, nyanyi, dance, atau jokes",
     .description_en = "user enjoys playful interactions, entertainment, songs, dance, or jokes",
     .keywords = kFunWords},
};

constexpr std::size_t kUserTurnLimit = 80;
constexpr std::size_t kMemoryLimit = 24;
constexpr std::uint32_t kUserTurnWeight = 3;
constexpr std::uint32_t kMemoryWeight = 2;
constexpr std::uint32_t kAboutWeight = 1;
// One keyword in a single user turn scores 3 and is enough to show a topic. One keyword in one
// memory scores 2 and is not, and the self description needs three different keywords of a topic
// to get there by itself.
constexpr std::uint32_t kMinimumShownScore = 3;
constexpr std::size_t kShownTopics = 3;
// Limits what a single text can add, so that one long message full of keywords cannot outweigh a
// theme that returns over several turns.
constexpr std::uint32_t kMaxCountedHits = 3;

constexpr BilingualText kThemesClosing = {.en =
                                              "{0}. Use these themes to create varied, relevant "
                                              "follow-up questions and proactive invites.",
                                          .id =
                                              "{0}. Gunakan tema ini untuk membuat follow-up dan "
                                              "ajakan proaktif yang relevan serta bervariasi."};
constexpr BilingualText kNoThemes = {
    .en = "No strong recurring theme yet. Keep exploring user interests and update naturally.",
    .id = "Belum ada tema dominan yang kuat. Tetap eksplor minat user secara natural."};

}  // namespace

std::span<const RecurringTopic> recurring_topics() {
    return kTopics;
}

void detect_recurring_topic_scores(TopicScores& scores, std::string_view text,
                                   std::uint32_t weight) {
    const std::string lowered = lowercase_full(text);
    for (std::size_t i = 0; i < kRecurringTopicCount; ++i) {
        std::uint32_t hits = 0;
        // Each keyword adds at most one hit, however often it occurs in the text. "bug, api,
        // server, deploy" gives coding four hits, which the cap below reduces to three; as a user
        // turn that adds 3 x 3 = 9.
        for (std::string_view keyword : kTopics[i].keywords) {
            if (lowered.find(keyword) != std::string::npos) ++hits;
        }
        if (hits == 0) continue;
        // Multiplied in 64 bits because a large weight times three could exceed 32 bits before the
        // saturating addition gets to limit the sum.
        const std::uint64_t added =
            static_cast<std::uint64_t>(weight) * std::min(hits, kMaxCountedHits);
        scores[i] = saturating_add(scores[i], added);
    }
}

std::string recurring_topic_hint(const std::vector<ChatMessage>& history,
                                 const std::vector<std::string>& memories, std::string_view about,
                                 std::string_view language) {
    TopicScores scores{};
    std::size_t user_turns = 0;
    // Walks from newest to oldest so that the limit keeps the latest user turns. Only user turns
    // count towards it; replies in between are skipped without using it up.
    for (auto it = history.rbegin(); it != history.rend() && user_turns < kUserTurnLimit; ++it) {
        if (it->role != "user") continue;
        detect_recurring_topic_scores(scores, it->content, kUserTurnWeight);
        ++user_turns;
    }
    // Takes memories from the front of the list, so the caller's order decides which ones count
    // when there are more than the limit.
    const std::size_t memory_count = std::min(memories.size(), kMemoryLimit);
    for (std::size_t i = 0; i < memory_count; ++i) {
        detect_recurring_topic_scores(scores, memories[i], kMemoryWeight);
    }
    if (!trim_unicode(about).empty()) detect_recurring_topic_scores(scores, about, kAboutWeight);

    // Holds topic indices, not scores, so that the table row and its score can both be reached
    // after sorting.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < kRecurringTopicCount; ++i) {
        if (scores[i] >= kMinimumShownScore) kept.push_back(i);
    }
    std::sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
        // Higher scores come first and ties go by key in alphabetical order. As the keys differ,
        // no two topics compare equal and the result is the same on each run, although std::sort
        // is not stable: coding and fun at 9 each always list coding first.
        if (scores[a] != scores[b]) return scores[a] > scores[b];
        return kTopics[a].key < kTopics[b].key;
    });
    // Has to follow the sort, otherwise the cut would keep the first topics in table order instead
    // of the strongest.
    if (kept.size() > kShownTopics) kept.resize(kShownTopics);

    const bool english = is_english(language);
    if (kept.empty()) return std::string(kNoThemes.text(english));

    std::string lines;
    for (std::size_t i : kept) {
        const RecurringTopic& topic = kTopics[i];
        if (!lines.empty()) lines += " | ";
        // Gives pieces such as "Coding & Technical [9]: user frequently asks about ...", where the
        // bracket shows the raw score. The pieces are joined with " | " and become {0} of the
        // closing sentence.
        lines += fill_placeholders(
            "{0} [{1}]: {2}", {english ? topic.label_en : topic.label_id, std::to_string(scores[i]),
                               english ? topic.description_en : topic.description_id});
    }
    return fill_placeholders(kThemesClosing.text(english), {lines});
}

}  // namespace kivoro
