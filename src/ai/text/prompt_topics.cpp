#include "ai/text/prompt_topics.hpp"

#include <algorithm>
#include <limits>

#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kWorkWords[] = {
    "kerja",     "kerjaan",   "project",      "proyek", "deadline", "meeting", "task",
    "prioritas", "produktif", "productivity", "kantor", "bisnis",   "client"};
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

constexpr RecurringTopic kTopics[kRecurringTopicCount] = {
    {"work", "Kerja & Produktivitas", "Work & Productivity",
     "user sering membahas eksekusi kerja, prioritas, dan target harian",
     "user often discusses execution, priorities, and daily targets", kWorkWords},
    {"emotion", "Curhat & Emosi", "Emotional Sharing",
     "user sering curhat, butuh empati, dan validasi emosi",
     "user often vents and seeks empathy and emotional validation", kEmotionWords},
    {"coding", "Coding & Teknis", "Coding & Technical",
     "user sering bahas coding, debugging, API, dan implementasi teknis",
     "user frequently asks about coding, debugging, APIs, and technical implementation",
     kCodingWords},
    {"learning", "Belajar", "Learning",
     "user sering bertanya untuk belajar, memahami materi, dan minta rangkuman",
     "user often asks for learning help, concept understanding, and summaries", kLearningWords},
    {"planning", "Planning & Jadwal", "Planning & Scheduling",
     "user sering meminta rencana, jadwal, reminder, dan langkah terstruktur",
     "user often requests plans, schedules, reminders, and structured steps", kPlanningWords},
    {"creative", "Kreatif & Ide", "Creative & Ideas",
     "user suka eksplor ide, konten, branding, dan arahan kreatif",
     "user likes exploring ideas, content, branding, and creative direction", kCreativeWords},
    {"fun", "Hiburan & Playful", "Fun & Playful",
     "user suka interaksi lucu, hiburan, nyanyi, dance, atau jokes",
     "user enjoys playful interactions, entertainment, songs, dance, or jokes", kFunWords},
};

constexpr std::size_t kUserTurnLimit = 80;
constexpr std::size_t kMemoryLimit = 24;
constexpr std::uint32_t kUserTurnWeight = 3;
constexpr std::uint32_t kMemoryWeight = 2;
constexpr std::uint32_t kAboutWeight = 1;
constexpr std::uint32_t kMinimumShownScore = 3;
constexpr std::size_t kShownTopics = 3;
constexpr std::uint32_t kMaxCountedHits = 3;

constexpr BilingualText kThemesClosing = {
    "{0}. Use these themes to create varied, relevant follow-up questions and proactive invites.",
    "{0}. Gunakan tema ini untuk membuat follow-up dan ajakan proaktif yang relevan serta "
    "bervariasi."};
constexpr BilingualText kNoThemes = {
    "No strong recurring theme yet. Keep exploring user interests and update naturally.",
    "Belum ada tema dominan yang kuat. Tetap eksplor minat user secara natural."};

std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b) {
    const std::uint64_t sum = static_cast<std::uint64_t>(a) + b;
    constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::min(sum, max));
}

}  // namespace

std::span<const RecurringTopic> recurring_topics() {
    return kTopics;
}

void detect_recurring_topic_scores(TopicScores& scores, std::string_view text,
                                   std::uint32_t weight) {
    const std::string lowered = lowercase_full(text);
    for (std::size_t i = 0; i < kRecurringTopicCount; ++i) {
        std::uint32_t hits = 0;
        for (std::string_view keyword : kTopics[i].keywords) {
            if (lowered.find(keyword) != std::string::npos) ++hits;
        }
        if (hits == 0) continue;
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
    for (auto it = history.rbegin(); it != history.rend() && user_turns < kUserTurnLimit; ++it) {
        if (it->role != "user") continue;
        detect_recurring_topic_scores(scores, it->content, kUserTurnWeight);
        ++user_turns;
    }
    const std::size_t memory_count = std::min(memories.size(), kMemoryLimit);
    for (std::size_t i = 0; i < memory_count; ++i) {
        detect_recurring_topic_scores(scores, memories[i], kMemoryWeight);
    }
    if (!trim_unicode(about).empty()) detect_recurring_topic_scores(scores, about, kAboutWeight);

    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < kRecurringTopicCount; ++i) {
        if (scores[i] >= kMinimumShownScore) kept.push_back(i);
    }
    std::sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
        if (scores[a] != scores[b]) return scores[a] > scores[b];
        return kTopics[a].key < kTopics[b].key;
    });
    if (kept.size() > kShownTopics) kept.resize(kShownTopics);

    const bool english = is_english(language);
    if (kept.empty()) return std::string(kNoThemes.text(english));

    std::string lines;
    for (std::size_t i : kept) {
        const RecurringTopic& topic = kTopics[i];
        if (!lines.empty()) lines += " | ";
        lines += fill_placeholders(
            "{0} [{1}]: {2}", {english ? topic.label_en : topic.label_id, std::to_string(scores[i]),
                               english ? topic.description_en : topic.description_id});
    }
    return fill_placeholders(kThemesClosing.text(english), {lines});
}

}  // namespace kivoro
