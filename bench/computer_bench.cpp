// Computer control: the action detector over ordinary chat, and the command bridge's cost of
// starting a trivial program and waiting for it.
//
//   kivoro_computer_bench
//
// Detector: 10,000 chat lines in English and Indonesian that ask for no action, built from
// openers, bodies and endings; each call is one line over a 72-turn history. "actions" counts
// the lines the detector took for an action (ordinary chat should give none).
// Bridge: run_command_output_with_timeout running /bin/true (pipes for both outputs, the exit
// polled) next to a bare posix_spawn + waitpid of the same program (the baseline).

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "call_times.hpp"
#include "lib/computer/command_runner.hpp"
#include "lib/computer/computer_detector.hpp"

extern char** environ;

namespace kivoro {
namespace {

constexpr std::size_t kChatLines = 10'000;
constexpr std::size_t kStoredTurns = 72;
constexpr benchmark::IterationCount kSpawns = 100;
constexpr int kRepetitions = 5;

constexpr std::array<std::string_view, 10> kOpeners = {
    "", "eh ", "hmm ", "btw ", "jadi ", "so ", "honestly ", "wkwk ", "oke ", "hey ",
};

constexpr std::array<std::string_view, 40> kBodies = {
    "aku lagi capek banget hari ini",
    "tadi siang aku makan nasi goreng sama temen kantor",
    "kamu udah makan belum",
    "hari ini hujan terus dari pagi",
    "aku baru pulang kerja, macet parah di jalan",
    "besok aku ada ujian matematika",
    "kucingku tidur terus seharian",
    "aku kangen sama keluargaku di kampung",
    "menurut kamu aku harus ambil kerjaan baru itu",
    "tadi aku lari pagi lima kilometer",
    "minggu depan aku mau liburan ke Bali",
    "aku lagi belajar bahasa Jepang",
    "seneng banget deh ngobrol sama kamu",
    "aku bingung mau masak apa malam ini",
    "bos aku marah-marah lagi di rapat tadi",
    "aku nggak bisa tidur semalam",
    "temenku ulang tahun hari ini",
    "cuacanya panas banget di Jakarta",
    "aku baru selesai nonton film horor",
    "kopi di kafe dekat rumah enak banget",
    "I had a long day at work today",
    "my cat knocked over my coffee this morning",
    "I think I need a vacation soon",
    "the weather is really nice outside",
    "I finally finished that report for my boss",
    "do you ever get bored",
    "I'm feeling a bit lonely tonight",
    "my sister is visiting this weekend",
    "I started learning the guitar last month",
    "what do you think about pineapple on pizza",
    "I went for a long walk in the park",
    "traffic was terrible on the way home",
    "I'm so tired, I could sleep for days",
    "my friend told me a funny story at lunch",
    "I'm nervous about my presentation tomorrow",
    "thanks for always listening to me",
    "I made pancakes for breakfast",
    "the new season of that show is really good",
    "I'm trying to drink more water every day",
    "today was actually pretty great",
};

constexpr std::array<std::string_view, 25> kEndings = {
    "",          " hehe",      " lol",    " :)",   "!",     "...",   " sih",
    " deh",      " nih",       " banget", " ya",   " dong", " tbh",  " haha",
    " kayaknya", " I guess",   " anyway", " wkwk", " :(",   " huft", " gitu",
    " hari ini", " right now", " ya kan", " omg",
};

std::vector<std::string> ordinary_chat_lines() {
    std::vector<std::string> lines;
    lines.reserve(kChatLines);
    for (std::size_t i = 0; lines.size() < kChatLines; ++i) {
        // Strides that are coprime to the table sizes, so neighbours differ in every part.
        std::string line(kOpeners[(i * 7) % kOpeners.size()]);
        line += kBodies[i % kBodies.size()];
        line += kEndings[(i * 11) % kEndings.size()];
        if (i % 9 == 0) line += '?';
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<ChatMessage> chat_history(const std::vector<std::string>& lines) {
    std::vector<ChatMessage> history;
    for (std::size_t i = 0; i < kStoredTurns; ++i) {
        const bool user = i % 2 == 0;
        history.push_back(ChatMessage{static_cast<std::int64_t>(i + 1), user ? "user" : "assistant",
                                      user ? lines[i] : "Wah, terus gimana? Aku dengerin kok.",
                                      user ? "thinking" : "happy", ""});
    }
    return history;
}

const char* const kDetector = "detector, one ordinary chat line";
const char* const kBareSpawn = "posix_spawn + waitpid /bin/true (baseline)";
const char* const kBridgeSpawn = "run_command_output_with_timeout /bin/true";

void BM_DetectorOrdinaryChat(benchmark::State& state) {
    const std::vector<std::string> lines = ordinary_chat_lines();
    std::vector<ChatMessage> history = chat_history(lines);
    std::size_t i = 0;
    std::size_t actions = 0;
    bench::time_each_call(state, kDetector, [&] {
        const std::string& line = lines[i++ % lines.size()];
        history.back().content = line;
        history.back().role = "user";
        auto action = detect_computer_control_action(line, history);
        actions += action ? 1 : 0;
        benchmark::DoNotOptimize(action);
    });
    state.counters["actions"] = static_cast<double>(actions);
}

// The bare spawn and the bridge take turns, so both see the same load.
void BM_SpawnTrue(benchmark::State& state) {
    char program[] = "/bin/true";
    char* bare_argv[] = {program, nullptr};
    const std::vector<std::string> argv = {"/bin/true"};
    bench::time_side_by_side(
        state, {{kBareSpawn, "_bare",
                 [&] {
                     pid_t pid = 0;
                     if (::posix_spawn(&pid, program, nullptr, nullptr, bare_argv, environ) != 0) {
                         state.SkipWithError("posix_spawn failed");
                         return;
                     }
                     int status = 0;
                     ::waitpid(pid, &status, 0);
                 }},
                {kBridgeSpawn, "_bridge", [&] {
                     auto output = run_command_output_with_timeout(argv);
                     if (!output.ok() || !output->success()) {
                         state.SkipWithError("/bin/true failed");
                     }
                     benchmark::DoNotOptimize(output);
                 }}});
}

BENCHMARK(BM_DetectorOrdinaryChat)
    ->Iterations(static_cast<benchmark::IterationCount>(kChatLines))
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnTrue)
    ->Iterations(kSpawns)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

const bench::Ratio kRatios[] = {
    {"bridge / bare spawn of /bin/true", kBridgeSpawn, kBareSpawn, "overhead < 5,000 us"},
};

}  // namespace
}  // namespace kivoro

int main(int argc, char** argv) {
    const int code = kivoro::bench::run_with_summary(argc, argv, kivoro::kRatios);
    // The bridge's exit poll sleeps a whole interval when the child's pipes close before it can
    // be reaped; such calls take one poll interval (kCommandPoll) or more.
    const double poll_us = std::chrono::duration<double, std::micro>(kivoro::kCommandPoll).count();
    for (const auto& [name, samples] : kivoro::bench::call_rows()) {
        if (name != kivoro::kBridgeSpawn || samples.all_us.empty()) continue;
        const auto slow = std::count_if(samples.all_us.begin(), samples.all_us.end(),
                                        [&](double us) { return us >= poll_us; });
        std::printf("bridge calls of a poll interval (%lld ms) or more: %.1f%%\n",
                    static_cast<long long>(kivoro::kCommandPoll.count()),
                    100.0 * static_cast<double>(slow) / static_cast<double>(samples.all_us.size()));
    }
    return code;
}
