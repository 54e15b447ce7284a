// Every text function of the engine on text a user (or a broken client) can send: never a crash,
// and from well-formed input never a reply cut inside a character.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/text/chat_attachments.hpp"
#include "ai/text/detectors.hpp"
#include "ai/text/local_reply.hpp"
#include "ai/text/model_reply.hpp"
#include "ai/text/post_process.hpp"
#include "ai/text/prompt.hpp"
#include "ai/text/prompt_attachments.hpp"
#include "ai/text/speech_text.hpp"
#include "ai/text/tool_detectors.hpp"
#include "records/text.hpp"

namespace kivoro {
namespace {

struct Hostile {
    const char* what;
    std::string text;
    // True when the text is valid UTF-8. Only then must the output be valid too; with broken input
    // a call just has to return.
    bool well_formed;
};

std::vector<Hostile> hostile_texts() {
    std::string long_mixed;
    // One round is 11 bytes with letters of one, two and four bytes plus a combining mark, so the
    // text reaches 110,000 bytes and a cut at a fixed byte length can easily fall inside a
    // character.
    for (int i = 0; i < 10'000; ++i) long_mixed += "aİ😀e\u0301 ";
    // "İ" takes two bytes but three in full lower case, so an offset found in the lowered text is
    // three bytes too far in the original once "İİİ" has gone by. The NUL row passes its length of
    // 5, since a plain literal would end at the NUL and leave "ha".
    return {
        {"empty", "", true},
        {"white space", " \t\n\u3000\u00a0 ", true},
        {"100,000 letters", std::string(100'000, 'a'), true},
        {"long mixed scripts", long_mixed, true},
        {"emoji and joiners", "👩‍👩‍👧‍👦🏳️‍🌈 halo 😀", true},
        {"combining marks", "e\u0301\u0301\u0301 ya", true},
        {"letters longer in lower case", "İİİ /search İstanbul buat gambar İİİ", true},
        {"a JSON-looking reply", R"({"reply":"x","emotion":"happy"})", true},
        {"a fence", "```json\n{\"reply\":\"ok\"}\n```", true},
        {"invalid bytes", std::string("ok \xff\xfe cari gambar \xc3 kucing \x80"), false},
        {"a lone surrogate", std::string("aku \xed\xa0\x80 sedih"), false},
        {"a cut-off emoji", std::string("halo \xf0\x9f\x98"), false},
        {"NUL inside", std::string("ha\0lo", 5), true},
    };
}

void expect_clean(const std::string& out, const Hostile& h, const char* where) {
    if (h.well_formed) {
        EXPECT_TRUE(is_valid_utf8(out)) << where << " on " << h.what;
    }
}

TEST(HostileText, EveryTextFunctionHoldsUp) {
    AppConfig config;
    BexoProfile profile;
    ChatAttachmentInput file;
    file.id = "1";
    file.name = "notes.txt";
    file.kind = "file";
    file.mime_type = "text/plain";
    file.size_bytes = 10;
    for (const std::string language : {"en", "id"}) {
        config.language = language;
        for (const Hostile& h : hostile_texts()) {
            // The same text goes in as message, file excerpt, history and memory, so each route
            // into a function carries it.
            file.text_excerpt = h.text;
            const std::vector<ChatAttachmentInput> attachments{file};
            std::vector<ChatMessage> history{{1, "user", h.text, "thinking", ""},
                                             {2, "assistant", h.text, "idle", ""},
                                             {3, "user", h.text, "thinking", ""}};
            const std::vector<std::string> memories{h.text};

            AiOutput local = fallback_reply(config, h.text, attachments, history, profile);
            expect_clean(local.reply, h, "fallback_reply");
            // The text also fills the string fields of the model's output, with the remember flag
            // on, as if the model had answered with it.
            AiOutput cleaned = post_process_ai_output(AiOutput{h.text, h.text, true, h.text},
                                                      config, h.text, history, profile);
            expect_clean(cleaned.reply, h, "post_process_ai_output");
            expect_clean(
                build_system_prompt(config, profile, h.text, attachments, history, memories,
                                    detect_message_signals(h.text, "Kivoro"), {21, 30}),
                h, "build_system_prompt");
            expect_clean(user_text_with_attachment_notes(h.text, attachments, language), h,
                         "user_text_with_attachment_notes");
            expect_clean(sanitize_tts_input(h.text, language), h, "sanitize_tts_input");
            expect_clean(sanitize_plain_reply(h.text), h, "sanitize_plain_reply");
            (void)parse_model_json(h.text);
            (void)detect_user_emotional_signal(h.text);
            (void)is_short_confirmation(h.text);
            // The list compiles only while all four detectors share one signature, because auto
            // has to deduce a single function pointer type.
            for (auto detect : {detect_image_generation_prompt, detect_live_image_search_query,
                                detect_live_web_search_query, detect_ebook_search_query}) {
                // No hit leaves nothing to check; a hit returns text taken from the message, which
                // must not start or end inside a character.
                if (auto rest = detect(h.text)) expect_clean(*rest, h, "tool detector");
            }
            auto sanitized = sanitize_chat_attachments(attachments);
            // ASSERT leaves the test here on failure, because the lines below read the result and
            // front() needs at least one attachment.
            ASSERT_TRUE(sanitized.ok());
            if (sanitized->front().text_excerpt) {
                expect_clean(*sanitized->front().text_excerpt, h, "sanitize_chat_attachments");
            }
            // Takes the sanitized attachments, not the raw ones, so sanitizing has to come first.
            expect_clean(compose_user_storage_content(h.text, *sanitized, config), h,
                         "compose_user_storage_content");
        }
    }
}

}  // namespace
}  // namespace kivoro
