#include "lib/companion/habit_memories.hpp"

#include <initializer_list>
#include <span>

#include "ai/text/keyword_match.hpp"
#include "db/memories.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kWorkWords[] = {
    "kerja",     "kerjaan",      "project",   "proyek",  "deadline", "client", "task",
    "prioritas", "productivity", "produktif", "meeting", "kantor",   "bisnis"};
constexpr std::string_view kEmotionWords[] = {
    "curhat", "sedih",  "cemas",   "khawatir", "capek",   "lelah",    "burnout", "marah",
    "kesal",  "kecewa", "sendiri", "lonely",   "anxious", "stressed", "stress",  "upset"};
constexpr std::string_view kCodingWords[] = {
    "kode",     "coding",   "bug",     "debug", "error",      "server",     "api", "deploy",
    "database", "frontend", "backend", "rust",  "typescript", "javascript", "sql"};
constexpr std::string_view kLearningWords[] = {"belajar",   "materi",  "ujian",   "kelas",
                                               "study",     "learn",   "exam",    "course",
                                               "pelajaran", "ringkas", "rangkum", "summary"};
constexpr std::string_view kCreativeWords[] = {
    "konten",       "content",      "desain", "design", "copywriting", "caption", "brand",
    "storytelling", "video script", "naskah", "ide",    "creative",    "kreatif"};
constexpr std::string_view kPlanningWords[] = {"jadwal",  "schedule", "calendar", "kalender",
                                               "catatan", "note",     "to do",    "todo",
                                               "plan",    "rencana",  "ingatkan", "reminder"};
constexpr std::string_view kFunWords[] = {"hibur",  "jokes", "joke",    "nyanyi", "dance",
                                          "tarian", "lagu",  "spotify", "music",  "game",
                                          "bosan",  "seru",  "fun"};

struct HabitTopic {
    std::string_view key;
    std::span<const std::string_view> keywords;
    BilingualText fact;
};

const HabitTopic kHabitTopics[] = {
    {kHabitTopicKeys[0],
     kWorkWords,
     {.en = "User habit: frequently discusses work priorities and execution.",
      .id = "Kebiasaan user: sering membahas kerja, prioritas, dan eksekusi."}},
    {kHabitTopicKeys[1],
     kEmotionWords,
     {.en = "User habit: often uses emotional sharing and reflective conversations.",
      .id = "Kebiasaan user: sering curhat emosional dan obrolan reflektif."}},
    {kHabitTopicKeys[2],
     kCodingWords,
     {.en = "User habit: frequently asks about coding, debugging, and technical implementation.",
      .id = "Kebiasaan user: sering bertanya tentang coding, debug, dan implementasi teknis."}},
    {kHabitTopicKeys[3],
     kLearningWords,
     {.en = "User habit: often discusses learning, study material, and understanding concepts.",
      .id = "Kebiasaan user: sering membahas belajar, materi, dan pemahaman konsep."}},
    {kHabitTopicKeys[4],
     kCreativeWords,
     {.en = "User habit: often explores ideas, content creation, and creative direction.",
      .id = "Kebiasaan user: sering mengeksplor ide, pembuatan konten, dan arahan kreatif."}},
    {kHabitTopicKeys[5],
     kPlanningWords,
     {.en = "User habit: often asks for schedules, planning, reminders, and structured execution.",
      .id = "Kebiasaan user: sering meminta jadwal, perencanaan, pengingat, dan eksekusi "
            "terstruktur."}},
    {kHabitTopicKeys[6],
     kFunWords,
     {.en =
          "User habit: enjoys playful interaction such as jokes, songs, dance, and entertainment.",
      .id = "Kebiasaan user: suka interaksi playful seperti jokes, nyanyi, dance, dan hiburan."}},
};

constexpr double kTopicScore = 0.68;
constexpr double kTopicBump = 0.06;

constexpr std::string_view kSlangWords[] = {"gue", "gw",  "lo",  "lu",  "bro",  "sis",    "wkwk",
                                            "lol", "gak", "ga ", "nih", "dong", "banget", "sih"};
constexpr std::string_view kActionWords[] = {"tolong",   "please",  "bantu",     "buatkan",
                                             "kerjakan", "can you", "could you", "jadikan",
                                             "execute",  "eksekusi"};
constexpr std::string_view kEmpathyWords[] = {
    "aku merasa", "aku lagi",     "aku sedih",   "aku capek", "aku cemas",
    "i feel",     "i am feeling", "i'm feeling", "vent",      "curhat"};

struct HabitStyle {
    std::string_view memory_type;
    std::span<const std::string_view> keywords;
    double score;
    double bump;
    BilingualText fact;
};

const HabitStyle kHabitStyles[] = {
    {"habit_style_slang",
     kSlangWords,
     0.62,
     0.04,
     {.en = "User style habit: casual/slang tone is comfortable and welcome.",
      .id = "Kebiasaan gaya user: nyaman dengan nada santai/slang."}},
    {"habit_style_action",
     kActionWords,
     0.63,
     0.04,
     {.en = "User interaction habit: prefers practical action-oriented help.",
      .id = "Kebiasaan interaksi user: cenderung suka bantuan yang langsung actionable."}},
    {"habit_style_empathy",
     kEmpathyWords,
     0.64,
     0.05,
     {.en = "User interaction habit: values empathetic emotional check-ins.",
      .id = "Kebiasaan interaksi user: menghargai check-in empatik soal emosi."}},
};

const HabitTopic* find_topic(std::string_view key) {
    for (const HabitTopic& t : kHabitTopics) {
        if (t.key == key) return &t;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> detect_habit_topic_keys(std::string_view text) {
    const std::string lower = lowercase_full(text);
    std::vector<std::string> found;
    for (const HabitTopic& t : kHabitTopics) {
        if (contains_any(lower, t.keywords)) found.emplace_back(t.key);
    }
    return found;
}

DbStatus remember_user_habit_memories(Database& db, std::string_view language,
                                      std::string_view message) {
    const bool english = is_english(language);
    for (const std::string& key : detect_habit_topic_keys(message)) {
        const HabitTopic* topic = find_topic(key);
        auto stored = upsert_memory_fact(db, std::string(kHabitTopicPrefix) + key,
                                         topic->fact.text(english), kTopicScore, kTopicBump);
        if (!stored.ok()) return stored;
    }
    const std::string lower = lowercase_full(message);
    for (const HabitStyle& style : kHabitStyles) {
        if (!contains_any(lower, style.keywords)) continue;
        auto stored = upsert_memory_fact(db, style.memory_type, style.fact.text(english),
                                         style.score, style.bump);
        if (!stored.ok()) return stored;
    }
    return {};
}

DbStatus remember_user_habit_memories(Database& db, const AppConfig& config,
                                      std::string_view message) {
    return remember_user_habit_memories(db, config.language, message);
}

}  // namespace kivoro
