// send_chat_message through the command table: JSON in and out, a real store, and fake outside
// services on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ai/text/prompt_attachments.hpp"
#include "db/schema.hpp"
#include "lib/app/app_state.hpp"
#include "lib/commands/command_dispatch.hpp"
#include "lib/companion/state_lines.hpp"
#include "lib/computer/computer_fixture.hpp"
#include "net/fake_http_server.hpp"
#include "net/http_client.hpp"
#include "net/service_hosts.hpp"
#include "records/clock.hpp"
#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

using nlohmann::json;

TimePoint at(const char* iso) {
    return *parse_iso(iso);
}

struct StoredRow {
    std::string role;
    std::string content;
    std::string emotion;
};

class ChatPipeline : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        server.http().Post("/v1/responses", [this](const auto& request, auto& response) {
            server.record(request);
            response.status = responses_status != 0 ? responses_status : model_status;
            response.set_content(model_body, "application/json");
        });
        server.http().Post("/v1/chat/completions", [this](const auto& request, auto& response) {
            server.record(request);
            response.status = model_status;
            response.set_content(model_body, "application/json");
        });
        server.http().Get("/duckduckgo/", [this](const auto& request, auto& response) {
            server.record(request);
            response.set_content(
                R"({"Heading":"Kucing","AbstractText":"Hewan.","AbstractURL":"https://example.org/kucing"})",
                "application/json");
        });
        server.start();
        ServiceHosts hosts = all_service_hosts_at(server.base_url());
        hosts.openai = server.base_url() + "/v1";
        hosts.duckduckgo = server.base_url() + "/duckduckgo/";
        scoped_hosts.emplace(hosts);
        open_store(AiConfig{});
    }
    void TearDown() override { ::unsetenv("TZ"); }

    void open_store(AiConfig ai) {
        state.reset();
        auto db = Database::open(dir / "poddo.sqlite3");
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(init_schema(*db).ok());
        state = std::make_shared<AppState>(std::move(db).value(), std::move(ai));
        host.spawn = [](std::function<void()> task) { task(); };
        host.run_in_order = [](std::function<void()> job) { job(); };
        host.spawn_blocking = [](std::function<void()> job) { job(); };
    }

    Result<json, std::string> chat(const json& args) {
        std::optional<Result<std::string, std::string>> answer;
        dispatch_command(state, host, "send_chat_message", args.dump(),
                         [&](Result<std::string, std::string> r) { answer.emplace(std::move(r)); });
        if (!answer) return fail(std::string("no answer"));
        if (!answer->ok()) return fail(answer->error());
        return json::parse(answer->value());
    }

    void sql(const std::string& statement) {
        auto done = with_db(*state, [&](Database& db) -> DbResult<Unit> {
            if (auto r = db.exec(statement); !r.ok()) return fail(r.error());
            return Unit{};
        });
        ASSERT_TRUE(done.ok()) << done.error();
    }

    std::vector<StoredRow> rows() {
        auto read = with_db(*state, [](Database& db) -> DbResult<std::vector<StoredRow>> {
            auto st = db.prepare("SELECT role, content, emotion FROM messages ORDER BY id");
            if (!st.ok()) return fail(st.error());
            std::vector<StoredRow> out;
            for (;;) {
                auto more = st->step();
                if (!more.ok()) return fail(more.error());
                if (!more.value()) break;
                RowReader r(*st);
                out.push_back({r.text(0), r.text(1), r.text(2)});
            }
            return out;
        });
        EXPECT_TRUE(read.ok());
        return read.ok() ? read.value() : std::vector<StoredRow>{};
    }

    std::vector<std::string> memories_of_type(const std::string& type) {
        auto read = with_db(*state, [&](Database& db) -> DbResult<std::vector<std::string>> {
            auto st = db.prepare(
                "SELECT content || '|' || importance_score FROM memories WHERE "
                "memory_type = ?1 ORDER BY id");
            if (!st.ok()) return fail(st.error());
            st->bind(1, type);
            std::vector<std::string> out;
            for (;;) {
                auto more = st->step();
                if (!more.ok()) return fail(more.error());
                if (!more.value()) break;
                out.push_back(RowReader(*st).text(0));
            }
            return out;
        });
        return read.ok() ? read.value() : std::vector<std::string>{};
    }

    ScopedClock clock{at("2026-03-02T09:00:00+00:00")};
    test::TempDir dir;
    test::FakeHttpServer server;
    std::optional<ScopedServiceHosts> scoped_hosts;
    std::shared_ptr<AppState> state;
    Host host;
    int model_status = 200;
    int responses_status = 0;  // 0: model_status
    std::string model_body;
};

json image(const std::string& name, std::uint64_t size = 10) {
    return {{"id", "a1"},
            {"name", name},
            {"kind", "image"},
            {"mime_type", "image/png"},
            {"size_bytes", size}};
}

TEST_F(ChatPipeline, InputIsCheckedBeforeAnythingIsStored) {
    struct Case {
        json args;
        const char* error;
    };
    const Case cases[] = {
        {{{"message", "  \n\t "}}, "message cannot be empty"},
        {{{"message", "hi"},
          {"attachments", {image("a"), image("b"), image("c"), image("d"), image("e")}}},
         "too many attachments, maximum is 4"},
        {{{"message", "hi"}, {"attachments", {image(" big.png ", 8'388'609)}}},
         "attachment ' big.png ' exceeds size limit for image"},
        {{{"message", "hi"},
          {"attachments",
           {{{"id", "x"},
             {"name", "a"},
             {"kind", "audio"},
             {"mime_type", "a"},
             {"size_bytes", 0}}}}},
         "invalid attachment kind"},
    };
    for (const Case& c : cases) {
        auto answer = chat(c.args);
        ASSERT_FALSE(answer.ok()) << c.args;
        EXPECT_EQ(answer.error(), c.error);
    }
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(ChatPipeline, WithoutAKeyThePetAnswersLocallyAndCountsTheTurn) {
    auto answer = chat({{"message", "  halo Kivoro  "}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    const json& reply = (*answer)["reply"];
    EXPECT_EQ(reply["role"], "assistant");
    EXPECT_FALSE(reply["content"].get<std::string>().empty());
    EXPECT_FALSE((*answer)["remembered"].get<bool>());
    EXPECT_EQ((*answer)["profile"]["conversation_count"], 1);

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].role, "user");
    EXPECT_EQ(stored[0].content, "halo Kivoro");
    EXPECT_EQ(stored[0].emotion, "thinking");
    EXPECT_EQ(stored[1].content, reply["content"]);
    EXPECT_EQ(stored[1].emotion, reply["emotion"]);
    EXPECT_TRUE(server.seen().empty());  // no model asked
}

TEST_F(ChatPipeline, AttachmentsGiveTheLabelLineInTheTurnsLanguage) {
    auto answer =
        chat({{"message", "   "}, {"attachments", {image("cat.png")}}, {"languageOverride", "EN"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(rows()[0].content, "[attachments] image:cat.png");

    answer = chat({{"message", "lihat"},
                   {"attachments",
                    {image("cat.png"),
                     {{"id", "2"},
                      {"name", "clip.mp4"},
                      {"kind", " VIDEO "},
                      {"mime_type", "v"},
                      {"size_bytes", 5}}}}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(rows()[2].content, "lihat\n[lampiran] gambar:cat.png, video:clip.mp4");
}

TEST_F(ChatPipeline, ThePetsStateAnswersFirstAndCountsNoTurn) {
    const std::string soon = "2026-03-02T09:05:00+00:00";
    struct Case {
        std::string profile;
        std::string mood;
        std::string activity_after;
    };
    const Case cases[] = {
        // Busy beats spent: the activity is tested first.
        {"activity_state = 'feeding', activity_until = '" + soon + "', energy = 0", "", "feeding"},
        {"energy = 6, hunger = 50", "", "forced_sleep"},
        {"energy = 7, hunger = 3", "worried", "idle"},
    };
    for (const Case& c : cases) {
        sql("UPDATE bexo_profile SET " + c.profile + " WHERE id = 1");
        auto answer = chat({{"message", "halo"}});
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ((*answer)["profile"]["activity_state"], c.activity_after) << c.profile;
        EXPECT_EQ((*answer)["profile"]["conversation_count"], 0) << c.profile;
        if (!c.mood.empty()) {
            EXPECT_EQ((*answer)["profile"]["mood"], c.mood);
        }
        const auto stored = rows();
        ASSERT_GE(stored.size(), 2u);
        EXPECT_EQ(stored[stored.size() - 2].content, "halo");
        sql("UPDATE bexo_profile SET activity_state = 'idle', activity_until = '', energy = 90, "
            "hunger = 85 WHERE id = 1");
    }
    // The starving line is the hunger line of the companion.
    AppConfig config;
    EXPECT_EQ(rows().back().content, hungry_state_line(config, 3).text);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(ChatPipeline, TheStoryOfferIsAnsweredBeforeTheTools) {
    sql("INSERT INTO messages (role, content, emotion, created_at) VALUES ('assistant', "
        "'Boleh aku cerita singkat tentang perasaanku? Kalau iya, jawab \"boleh\".', 'calm', "
        "'2026-03-02T08:59:00+00:00')");
    auto answer = chat({{"message", "boleh, cari di web berita"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["profile"]["conversation_count"], 1);
    EXPECT_TRUE(server.seen().empty());  // no web search
}

TEST_F(ChatPipeline, AToolTakesTheMessageAndItsFailureIsAReply) {
    auto answer = chat({{"message", "tolong /search kucing lucu"}, {"languageOverride", "id"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["reply"]["emotion"], "curious");
    EXPECT_EQ((*answer)["reply"]["content"].get<std::string>().rfind(
                  "Ini hasil web search real-time untuk \"kucing lucu\":\n1. Kucing — "
                  "https://example.org/kucing",
                  0),
              0u);
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].params.find("q")->second, "kucing lucu");

    // The same search against a dead service: an apology, and the command succeeds.
    ServiceHosts dead = service_hosts();
    dead.duckduckgo = "http://127.0.0.1:1/";
    ScopedServiceHosts guard(dead);
    answer = chat({{"message", "/search kucing lucu"}, {"languageOverride", "en"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["reply"]["content"],
              "Web search is temporarily unavailable. Please check your internet connection and "
              "retry.");
    EXPECT_EQ((*answer)["reply"]["emotion"], "confused");
}

TEST_F(ChatPipeline, AComputerActionWhoseJobNeverRunsGetsTheTemporaryIssueReply) {
    host.spawn_blocking = nullptr;
    auto answer =
        chat({{"message", "/control open_url https://example.org"}, {"languageOverride", "en"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["reply"]["content"],
              "I hit a temporary issue while running that computer command. Please try once "
              "more.");
    EXPECT_EQ((*answer)["reply"]["emotion"], "confused");
    EXPECT_EQ((*answer)["profile"]["conversation_count"], 1);
}

// A refused edit is told with the reason of its rule, and the reason's own full stop gives way
// to the template's.
TEST_F(ChatPipeline, ARefusedEditTellsItsReasonWithOneFullStop) {
    const std::filesystem::path home = dir / "home";
    std::filesystem::create_directories(home / "Documents");
    const test::ScopedEnv scoped_home{"HOME", home.string()};
    struct Case {
        const char* message;
        const char* language;
        const char* reply;
    };
    const Case cases[] = {
        {"edit file ~/Documents/.notes/x.txt => hi", "en",
         "I could not run that computer command yet. Reason: For safety, I do not edit hidden "
         "files or folders (names that start with a dot) or Kivoro's own data. Try: open "
         "website/app, write note, create calendar event with clear date-time, or control "
         "Spotify (play/pause/next)."},
        {"edit file ~/Documents/.notes/x.txt => hi", "id",
         "Aku belum bisa menjalankan perintah komputer itu sekarang. Alasan: Demi keamanan, aku "
         "tidak mengedit file atau folder tersembunyi (nama yang diawali titik) atau data Kivoro "
         "sendiri. Coba: buka website/aplikasi, buat catatan, buat jadwal dengan tanggal & jam "
         "yang jelas, atau kontrol Spotify (play/pause/next)."},
        {"edit file /etc/kivoro-test.txt => hi", "en",
         "I could not run that computer command yet. Reason: For safety, I can only edit files "
         "inside your home folder. Try: open website/app, write note, create calendar event "
         "with clear date-time, or control Spotify (play/pause/next)."},
        {"edit file /etc/kivoro-test.txt => hi", "id",
         "Aku belum bisa menjalankan perintah komputer itu sekarang. Alasan: Untuk keamanan, aku "
         "hanya boleh edit file di dalam folder home kamu. Coba: buka website/aplikasi, buat "
         "catatan, buat jadwal dengan tanggal & jam yang jelas, atau kontrol Spotify "
         "(play/pause/next)."},
    };
    for (const Case& c : cases) {
        auto answer = chat({{"message", c.message}, {"languageOverride", c.language}});
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ((*answer)["reply"]["content"], c.reply) << c.message << " " << c.language;
        EXPECT_EQ((*answer)["reply"]["emotion"], "confused");
    }
    EXPECT_FALSE(std::filesystem::exists(home / "Documents" / ".notes"));
}

TEST_F(ChatPipeline, WithAKeyTheModelAnswersWithTheHistoryAndMayRemember) {
    AiConfig ai;
    ai.api_key = "sk-test";
    open_store(ai);
    model_body = json{{"output_text", R"({"reply":"Halo juga! Lagi ngapain hari ini?"})"}}.dump();
    ASSERT_TRUE(chat({{"message", "halo"}}).ok());
    model_body = json{{"output_text", R"({"reply":"Teh hangat cocok!","emotion":"HAPPY",)"
                                      R"("remember":true,"memory":"User suka teh"})"}}
                     .dump();
    auto answer = chat({{"message", "aku suka teh"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["reply"]["content"], "Teh hangat cocok!");
    EXPECT_EQ((*answer)["reply"]["emotion"], "happy");
    EXPECT_TRUE((*answer)["remembered"].get<bool>());
    EXPECT_EQ(memories_of_type("preference"), (std::vector<std::string>{"User suka teh|0.8"}));

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, "/v1/responses");
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer sk-test");
    // The recent history travels with the request: the earlier turn and this one.
    EXPECT_NE(seen[1].body.find("halo"), std::string::npos);
    EXPECT_NE(seen[1].body.find("Halo juga! Lagi ngapain hari ini?"), std::string::npos);
    EXPECT_NE(seen[1].body.find("aku suka teh"), std::string::npos);
}

// The new message reaches the model once, after the earlier turns, as the final user message
// with its picture; its stored copy is not sent again.
TEST_F(ChatPipeline, TheModelGetsTheNewMessageOnceAfterTheEarlierTurns) {
    AiConfig ai;
    ai.api_key = "sk-test";
    open_store(ai);
    model_body = json{{"output_text", R"({"reply":"Hi there!"})"}}.dump();
    ASSERT_TRUE(chat({{"message", "hello"}, {"languageOverride", "en"}}).ok());

    responses_status = 500;
    model_body = json{{"choices", {{{"message", {{"content", R"({"reply":"A cat!"})"}}}}}}}.dump();
    json picture = image("cat.png");
    picture["preview_image_data_url"] = "data:image/png;base64,QUJD";
    auto answer = chat({{"message", " what now? "},
                        {"attachments", json::array({picture})},
                        {"languageOverride", "en"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["reply"]["content"], "A cat!");

    ChatAttachmentInput attachment;
    attachment.id = "a1";
    attachment.name = "cat.png";
    attachment.kind = "image";
    attachment.mime_type = "image/png";
    attachment.size_bytes = 10;
    attachment.preview_image_data_url = "data:image/png;base64,QUJD";
    const std::string text = user_text_with_attachment_notes("what now?", {attachment}, "en");

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(json::parse(seen[1].body)["input"],
              "Conversation history:\nUser: hello\nKivoro: Hi there!\n\nLatest user input:\n" +
                  text + "\n[image] data:image/png;base64,QUJD");
    ASSERT_EQ(seen[2].path, "/v1/chat/completions");
    json messages = json::parse(seen[2].body)["messages"];
    ASSERT_EQ(messages.size(), 4u) << messages.dump();
    EXPECT_EQ(messages[0]["role"], "system");
    messages.erase(messages.begin());
    const json parts = json::array({
        {{"text", text}, {"type", "text"}},
        {{"image_url", {{"url", "data:image/png;base64,QUJD"}}}, {"type", "image_url"}},
    });
    EXPECT_EQ(messages, json::array({
                            {{"content", "hello"}, {"role", "user"}},
                            {{"content", "Hi there!"}, {"role", "assistant"}},
                            {{"content", parts}, {"role", "user"}},
                        }));
}

// A message longer than a turn keeps is cut before the model or any detector reads it: what
// lies past the cut never reaches the service, and the prompt is as small as the stored turn.
TEST_F(ChatPipeline, AnOversizedMessageIsCutBeforeAnyStepReadsIt) {
    AiConfig ai;
    ai.api_key = "sk-test";
    open_store(ai);
    model_body = json{{"output_text", R"({"reply":"That is long."})"}}.dump();
    const std::string kept(31'999, 'x');
    auto answer = chat({{"message", "  " + kept + "PAST THE CUT" + std::string(2'000'000, 'y')},
                        {"languageOverride", "en"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["reply"]["content"], "That is long.");

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].content, kept + "…");
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body.find("PAST THE CUT"), std::string::npos);
    EXPECT_NE(seen[0].body.find(kept + "…"), std::string::npos);
    EXPECT_LT(seen[0].body.size(), 200'000u);
}

TEST_F(ChatPipeline, AFailingModelFallsBackToTheLocalReply) {
    AiConfig ai;
    ai.api_key = "sk-test";
    open_store(ai);
    model_status = 500;
    model_body = R"({"error":"boom"})";
    auto answer = chat({{"message", "halo"}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_FALSE((*answer)["reply"]["content"].get<std::string>().empty());
    EXPECT_FALSE((*answer)["remembered"].get<bool>());
    EXPECT_EQ(server.seen().size(), 2u);  // the first request and its one fallback
    EXPECT_EQ(rows().size(), 2u);
}

// Quitting while the model or a search keeps the pet waiting: the user's turn stays stored, no
// reply is stored (not even the local one) and the command ends at once. Cancelling is for the
// whole process, so the test runs in a process of its own.
TEST_F(ChatPipeline, QuittingCutsAWaitingReplyAndKeepsTheUsersTurn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [this] {
        using namespace std::chrono_literals;
        auto expect = [](bool holds, const char* what) {
            if (holds) return;
            std::fprintf(stderr, "failed: %s\n", what);
            std::exit(1);
        };
        test::SilentListener silent;
        ServiceHosts hosts = service_hosts();
        hosts.openai = silent.base_url() + "/v1";
        hosts.duckduckgo = silent.base_url() + "/duckduckgo/";
        ScopedServiceHosts guard(hosts);
        AiConfig ai;
        ai.api_key = "sk-test";
        open_store(ai);
        auto waiting = std::async(std::launch::async, [this] {
            return chat({{"message", "halo"}});
        });
        expect(waiting.wait_for(300ms) == std::future_status::timeout,
               "the model keeps it waiting");
        cancel_all_requests();
        expect(waiting.wait_for(10s) == std::future_status::ready, "the command ends");
        auto answer = waiting.get();
        expect(!answer.ok() && answer.error() == "the application is quitting", "no reply");
        auto searched = chat({{"message", "/search kucing lucu"}});
        expect(!searched.ok() && searched.error() == "the application is quitting",
               "no search reply");
        const std::vector<StoredRow> stored = rows();
        expect(stored.size() == 2 && stored[0].role == "user" && stored[0].content == "halo" &&
                   stored[1].role == "user",
               "only the user's turns are stored");
        std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kivoro
