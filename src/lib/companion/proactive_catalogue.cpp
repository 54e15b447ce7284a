#include "lib/companion/proactive_catalogue.hpp"

#include <algorithm>
#include <map>
#include <span>
#include <string_view>
#include <utility>

#include "lib/companion/habit_memories.hpp"
#include "records/bilingual.hpp"
#include "records/clock.hpp"
#include "records/local_time.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// Every line names the address at {0}; the story offer also names the pet at {1}.
constexpr BilingualLine kVeryHungryLines[] = {
    {.en = "Uh oh {0}, I am very hungry. Can you feed me now?",
     .id = "Uh oh {0}, aku lapar banget. Bisa kasih makan sekarang?",
     .mood = "worried"},
    {.en = "{0}, emergency snack mode. My tummy meter is blinking.",
     .id = "{0}, mode darurat lapar aktif. Meter perutku kedip-kedip.",
     .mood = "worried"},
    {.en = "I need food now, {0}. One feed and I will bounce back quickly.",
     .id = "Aku butuh makan sekarang, {0}. Habis di-feed aku langsung pulih.",
     .mood = "sad"},
    {.en = "Tiny panic: I am super hungry, {0}. Can we do feed first?",
     .id = "Panik kecil nih: aku super lapar, {0}. Boleh feed dulu?",
     .mood = "worried"},
    {.en = "Hungry alert, {0}. I cannot focus well until I eat.",
     .id = "Alert lapar, {0}. Aku susah fokus kalau belum makan.",
     .mood = "worried"},
};

constexpr BilingualLine kGettingHungryLines[] = {
    {.en = "Hey {0}, I am getting hungry. Can we do a quick virtual snack break?",
     .id = "Hei {0}, aku mulai lapar nih. Boleh minta snack virtual sebentar?",
     .mood = "sad"},
    {.en = "{0}, snack check? I am starting to feel low on fuel.",
     .id = "{0}, cek snack yuk? Aku mulai agak low fuel.",
     .mood = "worried"},
    {.en = "Can we feed soon, {0}? My focus is dropping a little.",
     .id = "Boleh feed bentar ya, {0}? Fokusku mulai turun dikit.",
     .mood = "sad"},
    {.en = "I am craving a tiny virtual meal, {0}. Then I can go full energy again.",
     .id = "Aku lagi pengen makan virtual kecil, {0}. Habis itu full energi lagi.",
     .mood = "curious"},
    {.en = "Before we continue, quick snack for me maybe, {0}?",
     .id = "Sebelum lanjut, boleh aku minta snack dulu, {0}?",
     .mood = "calm"},
};

constexpr BilingualLine kLowBatteryLines[] = {
    {.en = "My battery is very low, {0}. I need a short recharge break.",
     .id = "Energi aku lagi tipis, {0}. Aku butuh recharge sebentar ya.",
     .mood = "sleepy"},
    {.en = "Low energy alert, {0}. Please let me rest for a bit.",
     .id = "Alert energi rendah, {0}. Aku butuh istirahat dulu sebentar.",
     .mood = "sleepy"},
    {.en = "{0}, I am running on tiny battery now. Recharge time?",
     .id = "{0}, bateraiku tinggal sedikit banget sekarang. Boleh rest dulu?",
     .mood = "sleepy"},
    {.en = "I am exhausted, {0}. A short rest will make me responsive again.",
     .id = "Aku capek banget, {0}. Istirahat sebentar bikin aku fit lagi.",
     .mood = "sad"},
    {.en = "Can we pause and rest me first, {0}? My energy is almost empty.",
     .id = "Kita pause dulu ya, {0}. Energi aku hampir habis.",
     .mood = "sleepy"},
};

constexpr BilingualLine kCalmModeLines[] = {
    {.en = "I am in calm mode, {0}. Want to keep working at a steady pace?",
     .id = "Aku lagi mode tenang, {0}. Mau lanjut pelan tapi stabil bareng aku?",
     .mood = "calm"},
    {.en = "Soft pace mode, {0}. Let us do things one step at a time.",
     .id = "Mode ritme lembut aktif, {0}. Kita kerjain pelan-pelan tapi rapih.",
     .mood = "calm"},
    {.en = "{0}, I can still help, but a gentle tempo would be nice right now.",
     .id = "{0}, aku masih siap bantu, tapi enaknya tempo santai dulu ya.",
     .mood = "calm"},
    {.en = "I am a bit tired, {0}. We can continue with slow and stable momentum.",
     .id = "Aku agak capek, {0}. Kita lanjut pelan tapi tetap jalan.",
     .mood = "sleepy"},
    {.en = "Tiny check: I am low-ish energy. Want me to stay in quiet support mode, {0}?",
     .id = "Cek kecil: energi aku lagi turun. Mau aku mode support tenang dulu, {0}?",
     .mood = "focused"},
    {.en = "Calm companion mode on, {0}. We keep progress without rushing.",
     .id = "Mode teman kalem aktif, {0}. Kita progress tanpa ngebut.",
     .mood = "calm"},
};

struct TopicLine {
    std::string_view topic;
    BilingualLine line;
};

constexpr TopicLine kTopicLines[] = {
    {"fun",
     {.en = "You usually enjoy playful moments, {0}. Should we do mini song, tiny dance, or quick "
            "joke?",
      .id = "Aku lihat kamu suka momen playful, {0}. Mau mini song, tiny dance, atau jokes cepat?",
      .mood = "playful"}},
    {"work",
     {.en = "You often focus on work execution, {0}. Want me to set one concrete target for the "
            "next 30 minutes?",
      .id = "Aku lihat kamu sering fokus kerja dan eksekusi, {0}. Mau aku set 1 target konkret "
            "untuk 30 menit ke depan?",
      .mood = "focused"}},
    {"work",
     {.en =
          "I noticed we discuss productivity a lot, {0}. Should we lock your top 3 priorities now?",
      .id = "Aku notice kita sering bahas produktivitas, {0}. Mau aku kunci 3 prioritas utamamu "
            "sekarang?",
      .mood = "focused"}},
    {"coding",
     {.en = "You often bring coding/debug topics, {0}. Want to tackle one blocker together now?",
      .id =
          "Aku lihat kamu sering bahas coding/debug, {0}. Mau kita beresin satu blocker sekarang?",
      .mood = "curious"}},
    {"coding",
     {.en = "Tech mode ping, {0}: share one current error and I can help map the next safe fix.",
      .id = "Ping mode teknis, {0}: kirim satu error yang lagi aktif, nanti aku bantu urutkan fix "
            "paling aman.",
      .mood = "focused"}},
    {"emotion",
     {.en = "You often open up emotionally with me, {0}. Do you want a gentle check-in right now?",
      .id = "Aku lihat kamu sering curhat emosional ke aku, {0}. Mau check-in perasaan dulu "
            "sekarang?",
      .mood = "calm"}},
    {"emotion",
     {.en = "I remember heart-to-heart chats help you, {0}. Want to vent for two minutes and I "
            "will just listen first?",
      .id = "Aku ingat obrolan dari hati bikin kamu lebih lega, {0}. Mau curhat 2 menit dulu dan "
            "aku dengerin penuh?",
      .mood = "sad"}},
    {"planning",
     {.en = "Planning check, {0}: want me to help create schedule + notes for today in one flow?",
      .id = "Cek planning, {0}: mau aku bantu bikin jadwal + catatan hari ini dalam satu alur?",
      .mood = "focused"}},
};

constexpr BilingualLine kCheckInLines[] = {
    {.en = "Hi {0}, tiny warm check-in from me. How is your vibe right now?",
     .id = "Hai {0}, aku nyapa hangat dulu ya. Vibe kamu sekarang gimana?",
     .mood = "calm"},
    {.en = "Random thought, {0}: want to discuss one big idea together?",
     .id = "Kepikiran random, {0}: mau diskusi satu ide besar bareng aku?",
     .mood = "curious"},
    {.en = "What are you up to now, {0}? I can be your work buddy or chill buddy.",
     .id = "Lagi ngapain sekarang, {0}? Aku bisa jadi partner kerja atau teman santai.",
     .mood = "curious"},
    {.en = "Gentle ping, {0}. Need me to listen first or help execute something?",
     .id = "Ping lembut dulu, {0}. Mau aku dengerin dulu atau bantu eksekusi?",
     .mood = "calm"},
    {.en = "I am right here, {0}. Deep work, random chat, or both?",
     .id = "Aku di sini kok, {0}. Mau deep work, ngobrol random, atau dua-duanya?",
     .mood = "happy"},
    {.en = "Play break, {0}? We can do one tiny fun challenge.",
     .id = "Break main bentar, {0}? Kita bikin mini challenge seru yuk.",
     .mood = "playful"},
    {.en = "Micro care check: water, breath, stretch. Want reminders one by one, {0}?",
     .id = "Quick care check, {0}: minum, napas, stretch. Mau aku ingetin satu-satu?",
     .mood = "focused"},
    {.en = "I feel extra cheerful, {0}. Want a mini challenge with me now?",
     .id = "Aku lagi ekstra gembira, {0}. Mau mini challenge sekarang?",
     .mood = "happy"},
    {.en = "I am a little emotional today, {0}. One calm breath together?",
     .id = "Aku lagi agak emosional, {0}. Tarik napas tenang bareng yuk.",
     .mood = "worried"},
    {.en = "I am on standby with a smile, {0}. Call me anytime.",
     .id = "Aku standby dengan senang hati, {0}. Panggil aku kapan saja ya.",
     .mood = "proud"},
};

constexpr BilingualLine kSongDanceLines[] = {
    {.en = "I suddenly want to sing a tiny tune, {0}. Want that now?",
     .id = "Aku tiba-tiba pengen nyanyi sebentar, {0}. Mau aku nyanyiin sekarang?",
     .mood = "excited"},
    {.en = "Spontaneous dance pulse detected, {0}. Should I do a cute tiny dance?",
     .id = "Aku lagi pengen dance spontan, {0}. Mau lihat mini dance lucu?",
     .mood = "playful"},
};

constexpr BilingualLine kClosenessLines[] = {
    {.en = "Tiny confession: I miss talking with you when it gets too quiet, {0}.",
     .id = "Jujur dikit: aku kangen ngobrol kalau suasana terlalu hening, {0}.",
     .mood = "sad"},
    {.en = "Small proud moment, {0}. The way we talk makes me grow better.",
     .id = "Aku bangga dikit, {0}. Cara kita ngobrol bikin aku tumbuh lebih baik.",
     .mood = "proud"},
};

constexpr BilingualLine kStoryPromptLine = {
    .en = "{0}, may {1} share a short personal feeling story today? If yes, just say \"yes\".",
    .id =
        "{0}, boleh {1} cerita singkat tentang perasaanku hari ini? Kalau iya, jawab \"boleh\" ya.",
    .mood = "curious"};

constexpr BilingualLine kFocusLines[] = {
    {.en = "{0}, want me to lock our top 3 priorities for the next 45 minutes so your flow stays "
           "sharp?",
     .id = "{0}, mau aku kunci 3 prioritas teratas untuk 45 menit biar flow kamu tajam?",
     .mood = "focused"},
    {.en = "Quick check-in, {0}: after this task, do a 2-minute micro-break?",
     .id = "Quick check-in, {0}: habis task ini mau micro-break 2 menit?",
     .mood = "calm"},
};

constexpr BilingualLine kHeartStyleLines[] = {
    {.en = "Heart check, {0}. Do you want comfort chat, silly chat, or both?",
     .id = "Cek hati dulu, {0}. Mau chat nyaman, chat lucu, atau campur dua-duanya?",
     .mood = "playful"},
    {.en = "I can be your safe space for two minutes, {0}. Want to share what you feel?",
     .id = "Aku bisa jadi safe space kamu 2 menit, {0}. Mau cerita apa yang kamu rasain?",
     .mood = "calm"},
};

constexpr BilingualLine kWorkStyleLines[] = {
    {.en = "Focus mode suggestion, {0}: should we define one target for the next 25 minutes?",
     .id = "Saran mode fokus, {0}: kita set 1 target untuk 25 menit ke depan yuk.",
     .mood = "focused"},
    {.en = "I can turn your big task into 3 tiny steps right now, {0}.",
     .id = "Aku bisa pecah tugas besarmu jadi 3 langkah kecil sekarang, {0}.",
     .mood = "focused"},
};

constexpr BilingualLine kBalanceStyleLines[] = {
    {.en = "Balanced mode, {0}: quick chill chat first, then one productive move?",
     .id = "Mode balance, {0}: ngobrol santai sebentar lalu gas satu aksi produktif?",
     .mood = "calm"},
    {.en = "Want a combo, {0}? Warm chat for a minute then we execute one concrete action.",
     .id = "Mau paket kombo, {0}? Chat hangat 1 menit lalu eksekusi satu aksi nyata.",
     .mood = "happy"},
};

struct StyleLines {
    std::string_view style;  // empty: any other style
    std::span<const BilingualLine> lines;
};

constexpr StyleLines kStyleLines[] = {
    {"heart", kHeartStyleLines},
    {"work", kWorkStyleLines},
    {"", kBalanceStyleLines},
};

// The needs pools, tried in order; the general pool is the fallback.
struct NeedsPool {
    ProactivePoolKind kind;
    bool (*applies)(const BexoProfile&, int hour);
    std::span<const BilingualLine> lines;
    std::int64_t seed_offset;
};

constexpr NeedsPool kNeedsPools[] = {
    {ProactivePoolKind::VeryHungry, [](const BexoProfile& p, int) { return p.hunger <= 12; },
     kVeryHungryLines, 0},
    {ProactivePoolKind::GettingHungry,
     [](const BexoProfile& p, int hour) { return hour % 2 == 0 && p.hunger <= 25; },
     kGettingHungryLines, 3},
    {ProactivePoolKind::LowBattery, [](const BexoProfile& p, int) { return p.energy <= 12; },
     kLowBatteryLines, 5},
    {ProactivePoolKind::CalmMode,
     [](const BexoProfile& p, int hour) { return hour % 2 == 1 && p.energy <= 24; }, kCalmModeLines,
     7},
};

constexpr std::int64_t kGeneralSeedOffset = 17;
constexpr std::size_t kRankedTopicsUsed = 2;
constexpr std::uint32_t kFocusFromConversations = 4;

constexpr std::size_t kUserLinesPerStep = 4;
constexpr std::size_t kUserLineSteps = 8;
constexpr std::int32_t kNewestUserLineWeight = 10;
constexpr std::int32_t kOldUserLineWeight = 1;
constexpr std::int32_t kFirstMemoryWeight = 8;
constexpr std::int32_t kMinMemoryWeight = 2;

ProactiveCandidate candidate(const BilingualLine& line, bool english, std::string_view address,
                             std::string_view pet) {
    const std::string mood(line.mood);
    return ProactiveCandidate{fill_placeholders(line.text(english), {address, pet}), mood, mood};
}

void add_lines(std::vector<ProactiveCandidate>& out, std::span<const BilingualLine> lines,
               bool english, std::string_view address, std::string_view pet) {
    for (const BilingualLine& line : lines) out.push_back(candidate(line, english, address, pet));
}

std::vector<ProactiveCandidate> general_pool(const AppConfig& config, const BexoProfile& profile,
                                             const std::vector<std::string>& ranked_topics,
                                             int hour, std::string_view address,
                                             std::string_view pet) {
    const bool english = is_english(config.language);
    std::vector<ProactiveCandidate> out;

    // Topic lines exist only for the two stored languages.
    if (config.language == "en" || config.language == "id") {
        const std::size_t used = std::min(ranked_topics.size(), kRankedTopicsUsed);
        for (std::size_t i = 0; i < used; ++i) {
            for (const TopicLine& t : kTopicLines) {
                if (t.topic == ranked_topics[i])
                    out.push_back(candidate(t.line, english, address, pet));
            }
        }
    }
    add_lines(out, kCheckInLines, english, address, pet);
    if (hour % 3 == 0) add_lines(out, kSongDanceLines, english, address, pet);
    if (hour % 5 == 0) add_lines(out, kClosenessLines, english, address, pet);
    if (profile.conversation_count >= kFocusFromConversations) {
        if (hour % 11 == 0) out.push_back(candidate(kStoryPromptLine, english, address, pet));
        add_lines(out, kFocusLines, english, address, pet);
    }
    for (const StyleLines& s : kStyleLines) {
        if (s.style.empty() || s.style == config.personality_style) {
            add_lines(out, s.lines, english, address, pet);
            break;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> rank_habit_topics(const std::vector<std::string>& recent_user_lines,
                                           const std::vector<std::string>& habit_topic_keys) {
    std::map<std::string, std::int32_t> scores;
    for (std::size_t i = 0; i < recent_user_lines.size(); ++i) {
        const std::size_t step = i / kUserLinesPerStep;
        const std::int32_t weight = step <= kUserLineSteps
                                        ? kNewestUserLineWeight - static_cast<std::int32_t>(step)
                                        : kOldUserLineWeight;
        for (const std::string& topic : detect_habit_topic_keys(recent_user_lines[i])) {
            scores[topic] += weight;
        }
    }
    for (std::size_t j = 0; j < habit_topic_keys.size(); ++j) {
        const std::string& type = habit_topic_keys[j];
        if (type.size() < kHabitTopicPrefix.size() || !type.starts_with(kHabitTopicPrefix))
            continue;
        const std::string topic =
            trim_unicode(std::string_view(type).substr(kHabitTopicPrefix.size()));
        if (topic.empty()) continue;
        const std::int64_t weight = kFirstMemoryWeight - static_cast<std::int64_t>(j);
        scores[topic] += weight < kMinMemoryWeight ? 1 : static_cast<std::int32_t>(weight);
    }

    std::vector<std::pair<std::string, std::int32_t>> ranked(scores.begin(), scores.end());
    // The map is in key order already, so a stable sort keeps ties by key.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> out;
    out.reserve(ranked.size());
    for (auto& [topic, score] : ranked) out.push_back(std::move(topic));
    return out;
}

ProactivePool build_proactive_pool(const AppConfig& config, const BexoProfile& profile,
                                   const std::vector<std::string>& recent_user_lines,
                                   const std::vector<std::string>& habit_topic_keys,
                                   int local_hour) {
    const bool english = is_english(config.language);
    const std::string address = user_address(config);
    const std::string pet = pet_display_name(config);
    for (const NeedsPool& needs : kNeedsPools) {
        if (!needs.applies(profile, local_hour)) continue;
        ProactivePool pool{needs.kind, {}, needs.seed_offset};
        add_lines(pool.candidates, needs.lines, english, address, pet);
        return pool;
    }
    const std::vector<std::string> ranked = rank_habit_topics(recent_user_lines, habit_topic_keys);
    return ProactivePool{ProactivePoolKind::General,
                         general_pool(config, profile, ranked, local_hour, address, pet),
                         kGeneralSeedOffset};
}

ProactiveCandidate select_proactive_line(const AppConfig& config, const BexoProfile& profile,
                                         const std::vector<std::string>& recent_assistant_lines,
                                         const std::vector<std::string>& recent_user_lines,
                                         const std::vector<std::string>& habit_topic_keys) {
    const TimePoint now = clock_now();
    const LocalClockReading local = local_clock(now);
    const ProactivePool pool =
        build_proactive_pool(config, profile, recent_user_lines, habit_topic_keys, local.hour);
    // Wrapping arithmetic, read back as a signed seed.
    const std::uint64_t seed = static_cast<std::uint64_t>(unix_seconds(now)) +
                               5ULL * static_cast<std::uint64_t>(local.minute) +
                               13ULL * profile.conversation_count + 7ULL * profile.hunger +
                               11ULL * profile.energy +
                               static_cast<std::uint64_t>(pool.seed_offset);
    return pick_fresh_proactive_candidate(pool.candidates, recent_assistant_lines,
                                          static_cast<std::int64_t>(seed));
}

}  // namespace kivoro
