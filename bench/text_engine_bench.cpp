// The conversation text engine on a turn as the chat pipeline hands it over: the stored history
// (72 turns, the latest user turn last), 12 memories, a profile well into its life and, for the
// prompt, a text file and a picture attached.
//
//   kivoro_text_engine_bench
//
// Rows: the full system prompt (both detectors, then build_system_prompt) and the local reply
// (fallback_reply, then post_process_ai_output), each with messages as typed and padded to
// 10,000 characters, and over 72 and 16 stored turns; the three shapes take turns in one loop.
// Every call is timed on its own; the summary gives median and p99 per call and the ratios
// long / short message and 72 / 16 turns.

#include <array>
#include <string>
#include <vector>

#include "ai/text/local_reply.hpp"
#include "ai/text/post_process.hpp"
#include "ai/text/prompt.hpp"
#include "call_times.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {
namespace {

// The two history lengths differ by 72 / 16 = 4.5 times, so a cost that grows in step with the
// stored turns shows as a ratio near 4.5, while a flat one stays near 1.
constexpr std::size_t kStoredTurns = 72;
constexpr std::size_t kFewTurns = 16;
constexpr std::size_t kLongMessageChars = 10'000;
// Iterations per repetition, a fixed count so that Google Benchmark does not choose one itself.
// With 5 repetitions each benchmark runs 10,000 iterations, in five separate runs of its function.
constexpr benchmark::IterationCount kCalls = 2'000;
constexpr int kRepetitions = 5;

// Messages as users type them, in both languages; the rows cycle through them.
constexpr std::array<std::string_view, 8> kMessages = {
    "aku lagi capek banget hari ini, kerjaan numpuk terus",
    "How was your day? Mine was long but okay.",
    "kamu tau ga film yang bagus buat ditonton malam ini?",
    "I finally finished the report for my boss, feels good",
    "besok aku ada ujian matematika, deg-degan nih",
    "what should I cook for dinner tonight?",
    "tadi aku ketemu temen lama di kafe, seru banget ngobrolnya",
    "I can't sleep, my mind keeps racing about tomorrow",
};

// Each sentence ends with a space, so padded() can append them one after another without gluing
// words together.
constexpr std::array<std::string_view, 6> kFiller = {
    "Jadi gini ceritanya, dari pagi aku udah sibuk ngurusin banyak hal di kantor. ",
    "Then the meeting ran late and I missed the bus home, so I walked in the rain. ",
    "Habis itu aku mampir ke warung dekat rumah buat beli makan malam. ",
    "I keep thinking about whether I should take the new job offer or stay. ",
    "Teman-teman bilang aku harus lebih santai, tapi susah banget rasanya. ",
    "Anyway, the weekend is coming and I want to plan something fun. ",
};

constexpr std::array<std::string_view, 12> kMemories = {
    "User works as a backend developer at a small startup",
    "User likes jasmine tea in the afternoon",
    "User's cat is called Mochi",
    "User is learning Japanese on weekends",
    "User prefers short answers when busy",
    "User's favourite band plays city pop",
    "User runs every Sunday morning",
    "User is saving money for a trip to Bali",
    "User gets anxious before presentations",
    "User's sister lives in Bandung",
    "User likes spicy food, especially seblak",
    "User wants to sleep before midnight more often",
};

// Lengthens `message` with whole filler sentences until it has at least `chars` characters, then
// cuts off the surplus. Lengths are in characters, not bytes. A message already longer than
// `chars` gets no filler and is only cut.
std::string padded(std::string_view message, std::size_t chars) {
    std::string text(message);
    text += ' ';
    for (std::size_t i = 0; char_count(text) < chars; ++i) text += kFiller[i % kFiller.size()];
    // The cut can fall right after a space, which the trim then removes, so the result may be
    // slightly shorter than `chars`.
    return trim_unicode(take_chars(text, chars));
}

// `turns` stored turns, oldest first, alternating user and pet, ending with `latest`.
std::vector<ChatMessage> history_ending_with(std::size_t turns, const std::string& latest) {
    // For 72 turns the loop adds ids 1 to 71 and `latest` gets id 72. Writing the bound as i + 1 <
    // turns keeps the unsigned arithmetic from wrapping at 0 turns; even then the result holds
    // `latest`.
    std::vector<ChatMessage> history;
    for (std::size_t i = 0; i + 1 < turns; ++i) {
        const bool user = i % 2 == 0;
        // User turns sit at even i, so i / 2 counts them and steps through kMessages: i = 0 gives
        // message 0, i = 14 message 7, i = 16 message 0 again. The pet's lines carry i, so no two
        // are the same.
        history.push_back(ChatMessage{
            static_cast<std::int64_t>(i + 1), user ? "user" : "assistant",
            user ? std::string(kMessages[(i / 2) % kMessages.size()])
                 : "Wah, aku dengerin kok. Cerita " + std::to_string(i) +
                       " ini menarik, terus gimana lanjutannya? Aku di sini nemenin kamu.",
            user ? "thinking" : "happy", "2024-05-01T12:00:00.000+00:00"});
    }
    history.push_back(ChatMessage{static_cast<std::int64_t>(turns), "user", latest, "thinking",
                                  "2024-05-01T12:30:00.000+00:00"});
    return history;
}

AppConfig full_config() {
    AppConfig config;
    config.language = "id";
    config.user_name = "Rina";
    config.user_about = "Backend developer in Jakarta, likes tea, cats and city pop.";
    config.poddo_name = "Kivoro";
    config.personality_style = "balance";
    config.communication_style = "casual";
    config.onboarding_completed = true;
    return config;
}

// The figures fit together: 2024-01-10 to 2024-05-01 is 21 + 29 + 31 + 30 + 1 = 112 days, and the
// pet was last seen one minute before the latest message of history_ending_with.
BexoProfile full_profile() {
    BexoProfile profile;
    profile.created_at = "2024-01-10T08:00:00+00:00";
    profile.days_alive = 112;
    profile.bond_level = 64;
    profile.level = 9;
    profile.level_xp = 340;
    profile.level_xp_required = 520;
    profile.conversation_count = 2'480;
    profile.active_days = 87;
    profile.last_seen_at = "2024-05-01T12:29:00+00:00";
    profile.milestone_data = {"first_chat", "bond_25", "bond_50", "level_5", "days_100"};
    profile.mood = "happy";
    profile.hunger = 62;
    profile.energy = 71;
    profile.growth_stage = "teen";
    return profile;
}

std::vector<ChatAttachmentInput> two_attachments() {
    ChatAttachmentInput file;
    file.id = "att-1";
    file.name = "catatan-meeting.txt";
    file.kind = "file";
    file.mime_type = "text/plain";
    file.size_bytes = 4'096;
    file.text_excerpt = padded("Notulen rapat mingguan tim backend.", 3'000);
    ChatAttachmentInput picture;
    picture.id = "att-2";
    picture.name = "kucing.png";
    picture.kind = "image";
    picture.mime_type = "image/png";
    picture.size_bytes = 48'000;
    // 64,000 base64 characters decode to 64,000 * 3 / 4 = 48,000 bytes, which matches size_bytes.
    // The count is a multiple of 4, so no padding is needed.
    picture.preview_image_data_url = "data:image/png;base64," + std::string(64'000, 'A');
    return {file, picture};
}

// One turn per message of kMessages, all over the same shape of history.
struct Turns {
    AppConfig config = full_config();
    BexoProfile profile = full_profile();
    std::vector<std::string> memories{kMemories.begin(), kMemories.end()};
    std::vector<ChatAttachmentInput> attachments = two_attachments();
    std::vector<std::string> messages;
    std::vector<std::vector<ChatMessage>> histories;

    Turns(std::size_t turns, std::size_t message_chars) {
        for (std::string_view typed : kMessages) {
            messages.push_back(message_chars == 0 ? std::string(typed)
                                                  : padded(typed, message_chars));
            // The history ends with a copy of the message just stored, so messages and histories
            // must be read with the same index. Only this last turn is padded; the earlier ones
            // stay as typed, so the long cases vary the length of the latest message alone.
            histories.push_back(history_ending_with(turns, messages.back()));
        }
    }
};

struct Case {
    const char* key;
    const char* tag;
    std::size_t turns;
    std::size_t message_chars;  // 0: as typed
};

// The three shapes of turn, side by side in one benchmark.
constexpr std::array<Case, 3> kPromptCases = {{
    {"prompt 72 turns, typed message", "_typed", kStoredTurns, 0},
    {"prompt 72 turns, 10,000-char message", "_long", kStoredTurns, kLongMessageChars},
    {"prompt 16 turns, typed message", "_16_turns", kFewTurns, 0},
}};
constexpr std::array<Case, 3> kReplyCases = {{
    {"local reply 72 turns, typed message", "_typed", kStoredTurns, 0},
    {"local reply 72 turns, 10,000-char message", "_long", kStoredTurns, kLongMessageChars},
    {"local reply 16 turns, typed message", "_16_turns", kFewTurns, 0},
}};

// One row per case, each cycling through the messages.
template <class Fn>
void run_cases(benchmark::State& state, const std::array<Case, 3>& cases, Fn call) {
    // Built in full before the timed loop, so the measured calls do not pay for it. The lambdas
    // below hold references to this vector, to i and to call, so all three must outlive
    // time_side_by_side; k is copied because the loop variable is gone by then.
    std::vector<Turns> turns;
    for (const Case& c : cases) turns.emplace_back(c.turns, c.message_chars);
    // One counter for all cases, raised on each call. Dividing it by the 3 cases gives the round,
    // so cases that take turns get the same message: calls 0 to 2 use message 0, calls 3 to 5
    // message 1, and call 24 is back at message 0.
    std::size_t i = 0;
    std::vector<bench::TimedCall> calls;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        calls.push_back({cases[k].key, cases[k].tag, [&, k] {
                             call(turns[k], (i / cases.size()) % kMessages.size());
                             ++i;
                         }});
    }
    bench::time_side_by_side(state, calls);
}

void BM_SystemPrompt(benchmark::State& state) {
    // A fixed clock reading, so this input to the prompt does not depend on when the benchmark is
    // run.
    const LocalClockReading evening{20, 30};
    run_cases(state, kPromptCases, [&](const Turns& t, std::size_t at) {
        const MessageSignals signals =
            detect_message_signals(t.messages[at], pet_display_name(t.config));
        std::string prompt = build_system_prompt(t.config, t.profile, t.messages[at], t.attachments,
                                                 t.histories[at], t.memories, signals, evening);
        benchmark::DoNotOptimize(prompt);
    });
}

void BM_LocalReply(benchmark::State& state) {
    const std::vector<ChatAttachmentInput> none;
    run_cases(state, kReplyCases, [&](const Turns& t, std::size_t at) {
        // The output of fallback_reply goes straight into post_process_ai_output with the same
        // message, history and profile, so one time covers both steps. The attachments are empty
        // here and the memories are not used.
        AiOutput reply = post_process_ai_output(
            fallback_reply(t.config, t.messages[at], none, t.histories[at], t.profile), t.config,
            t.messages[at], t.histories[at], t.profile);
        // An empty reply marks the run as failed, so a broken path cannot pass for a fast one.
        if (reply.reply.empty()) state.SkipWithError("empty local reply");
        benchmark::DoNotOptimize(reply);
    });
}

BENCHMARK(BM_SystemPrompt)
    ->Iterations(kCalls)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocalReply)
    ->Iterations(kCalls)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Rows are picked by their place in the case arrays: 0 is typed, 1 is long, 2 is 16 turns.
// Reordering those arrays changes what is compared here.
const bench::Ratio kRatios[] = {
    {"prompt: 10,000-char / typed message", kPromptCases[1].key, kPromptCases[0].key, ""},
    {"prompt: 72 / 16 turns", kPromptCases[0].key, kPromptCases[2].key, "flat: ~1"},
    {"local reply: 10,000-char / typed message", kReplyCases[1].key, kReplyCases[0].key, ""},
    {"local reply: 72 / 16 turns", kReplyCases[0].key, kReplyCases[2].key, "flat: ~1"},
};

}  // namespace
}  // namespace kivoro

int main(int argc, char** argv) {
    return kivoro::bench::run_with_summary(argc, argv, kivoro::kRatios);
}
