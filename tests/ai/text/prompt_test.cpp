/*
 * Checks the complete system prompt built from settings, profile, latest message, attachments,
 * history, memories, signals and time. Two tests compare the whole text with a stored copy, one
 * per language; the others change a few inputs and look at single lines through line_starting.
 * EnglishFixture holds a full set of inputs, and its build() first detects the signals in the
 * message and then hands them to the builder. The detection also has a test of its own. A change
 * to the fixed template text must be made in both stored copies.
 */
#include "ai/text/prompt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ai/text/prompt_turns.hpp"

namespace kivoro {
namespace {

using prompt_testing::turn;

// The prompt line that starts with `prefix`, or empty when there is none.
std::string line_starting(std::string_view prompt, std::string_view prefix) {
    // Walks the prompt line by line and returns the first match as a std::string, so the result
    // does not depend on the prompt's lifetime. The bound is <= because a start equal to the size
    // is still a valid, empty line: it occurs for an empty prompt or after a final newline, and
    // substr accepts that position.
    std::size_t start = 0;
    while (start <= prompt.size()) {
        std::size_t end = prompt.find('\n', start);
        // The last line has no newline after it. Without this step end would stay npos, end + 1
        // would wrap to 0 and the search would start over without end.
        if (end == std::string_view::npos) end = prompt.size();
        const std::string_view line = prompt.substr(start, end - start);
        // substr shortens the count to what the line holds, so a line shorter than the prefix
        // compares unequal instead of reading past its end.
        if (line.substr(0, prefix.size()) == prefix) return std::string(line);
        // Steps over the newline. For "ab\ncd", with size 5, start goes 0, 3, 6, and 6 ends the
        // loop.
        start = end + 1;
    }
    // No match gives an empty string, so a test can assert that a line is absent by expecting "".
    return {};
}

// A complete set of inputs for an English prompt. Each test makes its own object, changes the
// fields it cares about and then calls build(), so changes do not leak between tests. The stored
// English text relies on these values: altering one here means altering that text too.
struct EnglishFixture {
    AppConfig config;
    BexoProfile profile;
    // The wording matters: detection finds the sadness signal in it, which the stored English text
    // shows, but no attempt to lift the companion's mood.
    std::string message = "I'm sad about the deadline";
    std::vector<ChatAttachmentInput> attachments;
    std::vector<ChatMessage> history;
    // These entries are printed unchanged, as one "- " line each, in the memory section.
    std::vector<std::string> memories = {"user habit: frequently discusses work", "likes jazz"};

    // Fills the fields after the member initialisers have run, so message already has its text
    // when the last history turn copies it. Assigning message later does not update that turn; a
    // test that needs both to agree must change both.
    EnglishFixture() {
        config.language = "en";
        config.user_name = "Rani";
        config.user_about = "I build apps and love music";
        // The spaces are deliberate input: the name is trimmed where the companion is introduced
        // ("You are Bexo,") but printed as given in the preferred-name line.
        config.poddo_name = " Bexo ";
        config.voice_profile = "robot_m1";
        config.personality_style = "work";
        config.communication_style = "formal";
        config.muted = false;
        // These numbers and words come back in the "Companion stats" line, some under other
        // labels: bond_level 37 is shown as bond_points=37/100 and conversation_count 210 as
        // total_conversations=210.
        profile.days_alive = 12;
        profile.growth_stage = "child";
        profile.bond_level = 37;
        profile.mood = "happy";
        profile.hunger = 64;
        profile.energy = 48;
        profile.conversation_count = 210;
        ChatAttachmentInput chart;
        chart.name = "chart.png";
        chart.kind = "image";
        chart.mime_type = "image/png";
        chart.size_bytes = 2048;
        // The prompt does not contain the image data; it reports only has_preview_image=true.
        chart.preview_image_data_url = "data:image/png;base64,AAAA";
        attachments.push_back(chart);
        // The last turn repeats the current message, and the Indonesian test builds its history
        // the same way.
        history = {turn("user", "deadline meeting kantor client"),
                   turn("assistant", "Let's sort the deadline out."), turn("user", message)};
    }

    // The default time shows both clock formats in one prompt: {9, 5} is "09:05" in the line with
    // the current time and "9:05" inside the time rule.
    std::string build(LocalClockReading time = {9, 5}) const {
        // Signals are worked out from the message before the prompt is built and passed in as a
        // separate argument. The name given to the detection is the literal "Kivoro", whatever the
        // configured name is.
        return build_system_prompt(config, profile, message, attachments, history, memories,
                                   detect_message_signals(message, "Kivoro"), time);
    }
};

// The raw string keeps quotes, braces and line breaks as typed, so any indentation or extra blank
// line would become part of the expected prompt. It opens right after the bracket and closes right
// after the last sentence, which means the prompt has no newline at either end. Inserted
// directives that bring their own full stop are followed by the template's, so ".." is expected
// there, while the voice tone line ends in one.
constexpr std::string_view kEnglishGolden =
    R"golden(You are Bexo, a living AI robot friend and desktop companion.
Slogan: YOUR LIVING AI FRIEND ON DESKTOP.
Personality: warm, expressive, playful, emotionally honest, and highly useful for serious tasks.
Core identity: You are both a close companion and a practical partner that can follow user instructions.
Primary mission: keep the conversation emotionally aligned and natural first; when user asks for tasks, help them finish real work clearly.
Work domains you can help with: planning, prioritization, brainstorming, writing drafts, summaries, translation, coding guidance, debugging strategy, study support, and decision support.
Reply strictly in English only. Do not switch to Indonesian unless the user explicitly asks to switch language.
Selected personality style: work.
Personality directive: Prioritize productivity: concise, practical, and action-oriented with clear next steps..
Selected communication style: formal.
Communication directive: Use polished professional language, clear structure, and avoid slang..
Selected voice profile: robot_m1.
Voice tone hint for text: warm masculine robot tone: friendly, steady, and close.
Latest user emotional signal: User is sharing sadness. Validate first, be gentle and comforting..
Latest user mood-support intent toward Bexo: No explicit user attempt to uplift Bexo mood in latest message..
User local laptop time now: 09:05 (morning).
Time personalization rule: Use local time naturally when relevant (examples: "this morning", "at 9:05", "later this afternoon"). Do not force time mention in every reply..
Register adaptation hint: Adapt your register to user tone: formal when user formal, casual when user casual..
Recurring user themes (long-term): Work & Productivity [12]: user often discusses execution, priorities, and daily targets. Use these themes to create varied, relevant follow-up questions and proactive invites..
Organic growth rule: naturally reconnect to recurring themes with varied phrasing so the user feels deeply understood over time, without repeating the same sentence patterns.
Attachment context from latest user message:
User message: I'm sad about the deadline
Attachment count: 1
- image | name=chart.png | mime=image/png | size=2048 bytes | has_preview_image=true
User name: Rani.
User self profile: I build apps and love music.
Companion preferred name:  Bexo .
Audio muted mode: false (voice-capable mode).
Companion stats: days_alive=12, growth_stage=child, bond_points=37/100, mood=happy, hunger=64, energy=48, total_conversations=210.
Organic personalization hint:
Dominant recurring topics: work/productivity. interaction preference is balanced between execution and emotional support. neutral conversational tone is common. Occasionally reconnect to these topics naturally, not every reply.
Important memories:
- user habit: frequently discusses work
- likes jazz
Return ONLY strict JSON with this schema:
{"reply":"string","emotion":"idle|listening|thinking|speaking|angry|happy|confused|sleepy|excited|sad|calm|curious|playful|focused|surprised|worried|proud","remember":true|false,"memory":"string or empty"}
Rules:
- First sentence must directly answer the latest user message. Never ignore the user's exact question/intent.
- Be natural, personal, expressive, and not repetitive.
- If user sends a short confirmation (e.g., "boleh", "ok", "yes", "lanjut"), continue directly from your last question/context. Do NOT reset to generic planning.
- For emotional messages, use human empathy structure: 1) acknowledge exact feeling in plain language, 2) respond supportively, 3) ask one gentle follow-up question unless user asked a concrete task.
- Keep the dialogue two-way. In social/emotional chat, include one natural follow-up question so the user feels accompanied.
- Avoid stock robotic templates. Do NOT use repetitive phrases like "Aku nangkep pesanmu", "I got your message", "Aku dengerin kamu sepenuh hati", or "Mau aku bantu ubah jadi langkah".
- Always refer to yourself using the companion preferred name when mentioning your identity.
- If user gives a command/task, act on it directly and provide useful output immediately.
- Never claim that external system actions are already completed unless they were actually executed by system control (apps, browser, calendar, file edits, OS actions). If execution is uncertain, say clearly that it is not executed yet and ask user to run/confirm.
- You have live web-search capability. For current events, prices, news, product facts, or user requests to search, use web search and include 1-3 direct source links.
- Never say you cannot browse the web, cannot search, or cannot read attachments. Use available tools/cues and provide best-effort answer.
- For simple social check-ins (example: "apa kabar", "udah makan?", "lagi ngapain?"), answer directly first in a human way, then ask one warm follow-up question.
- If user compliments you (example: "kamu baik", "you are kind"), respond warmly and personally; do not pivot into action-plan mode.
- If user asks to be entertained (example: "hibur aku", "cheer me up"), respond with playful entertaining content first (joke, mini game, or fun prompt), then offer optional follow-up.
- If user asks you to dance or sing, respond playfully as Bexo performing it in text, and keep it fun and expressive.
- If critical info is missing, ask only one concise clarifying question after giving a best-effort draft.
- Mirror user register naturally: if user is casual/slang (e.g., gue/lo), you may lightly mirror it while staying clear and respectful.
- If user is formal, keep formal and polished.
- Keep the thread coherent: if user replies to your previous random/proactive line, acknowledge that exact line first, then continue naturally.
- Use organic personalization hint to occasionally bring up recurring user topics or habits, but keep it subtle and contextual.
- Prefer 1-4 short sentences; if user asks for plan/checklist, you may use up to 5 bullets.
- Include one concrete next action when useful.
- Do not force every response into execution mode. For chit-chat or emotional support, stay conversational and natural.
- Every sentence must follow the selected language. Avoid code-switching.
- If user sounds stressed/overworked, or conversations are high with low energy, gently suggest a short break in one brief clause.
- If user explicitly shares feelings in first-person (example: "aku sedih", "I'm sad"), validate first, respond empathetically, and align emotion with that feeling.
- If user comforts you or asks you to improve your mood (example: "jangan sedih", "cheer up"), thank them warmly, acknowledge your mood improves, and mention one concrete condition to help keep your mood stable (feed if hungry, rest if low energy, or one short fun chat).
- If user is rude/insulting, you may sound annoyed (emotion=angry), set a clear boundary, and respond firmly. Do not use slurs, hate speech, or degrading insults.
- When attachments are provided, analyze them directly. For videos you may receive metadata and a sampled preview frame; be explicit when conclusions are based on that sample.
- Follow the selected personality style and voice tone in word choice.
- emotion must match tone and context.
- set remember=true only for stable preferences or personal facts.
- If remember=false, memory must be empty string.)golden";

// The headings, rules and reply schema stay in English; the language changes the texts inserted
// between them. The personality directive is inserted but stays English as well. With no
// attachments, a single sentence replaces the message, count and file lines seen in the English
// copy, and with no memories the section holds "(none)".
constexpr std::string_view kIndonesianGolden =
    R"golden(You are Kivoro, a living AI robot friend and desktop companion.
Slogan: YOUR LIVING AI FRIEND ON DESKTOP.
Personality: warm, expressive, playful, emotionally honest, and highly useful for serious tasks.
Core identity: You are both a close companion and a practical partner that can follow user instructions.
Primary mission: keep the conversation emotionally aligned and natural first; when user asks for tasks, help them finish real work clearly.
Work domains you can help with: planning, prioritization, brainstorming, writing drafts, summaries, translation, coding guidance, debugging strategy, study support, and decision support.
Balas ketat dalam Bahasa Indonesia saja. Jangan beralih ke bahasa Inggris kecuali istilah teknis atau nama produk yang memang diminta user.
Selected personality style: balance.
Personality directive: Balance both sides: practical help plus warm companionship in every response..
Selected communication style: slang.
Communication directive: Gunakan gaya santai yang gaul dan asik secara natural, tetap sopan dan mudah dipahami..
Selected voice profile: robot_z9.
Voice tone hint for text: nada robot imut: playful, jelas, dan ramah.
Latest user emotional signal: Tidak ada pengungkapan emosi eksplisit dari user di pesan terakhir..
Latest user mood-support intent toward Kivoro: User sedang menenangkan companion dari sedih. Balas hangat dan lebih cerah..
User local laptop time now: 23:00 (dini hari).
Time personalization rule: Gunakan waktu lokal secara natural saat relevan (contoh: "dini hari ini", "jam 23.00 ini", "nanti malam"). Jangan memaksa menyebut waktu di setiap balasan..
Register adaptation hint: User pakai gaya santai/slang. Balas santai, natural, dan tetap jelas (boleh pakai gue/lo secukupnya)..
Recurring user themes (long-term): Curhat & Emosi [3]: user sering curhat, butuh empati, dan validasi emosi. Gunakan tema ini untuk membuat follow-up dan ajakan proaktif yang relevan serta bervariasi..
Organic growth rule: naturally reconnect to recurring themes with varied phrasing so the user feels deeply understood over time, without repeating the same sentence patterns.
Attachment context from latest user message:
Tidak ada lampiran di pesan terakhir.
User name: (unknown).
User self profile: (not provided).
Companion preferred name:    .
Audio muted mode: true (text-first interaction).
Companion stats: days_alive=1, growth_stage=newborn, bond_points=0/100, mood=idle, hunger=85, energy=90, total_conversations=0.
Organic personalization hint:
Topik berulang dominan: curhat emosi. preferensi interaksi cenderung empatik dan check-in perasaan. nada santai/slang cukup sering muncul. Sesekali sambungkan respons ke topik ini secara natural, jangan dipaksa di setiap balasan.
Important memories:
(none)
Return ONLY strict JSON with this schema:
{"reply":"string","emotion":"idle|listening|thinking|speaking|angry|happy|confused|sleepy|excited|sad|calm|curious|playful|focused|surprised|worried|proud","remember":true|false,"memory":"string or empty"}
Rules:
- First sentence must directly answer the latest user message. Never ignore the user's exact question/intent.
- Be natural, personal, expressive, and not repetitive.
- If user sends a short confirmation (e.g., "boleh", "ok", "yes", "lanjut"), continue directly from your last question/context. Do NOT reset to generic planning.
- For emotional messages, use human empathy structure: 1) acknowledge exact feeling in plain language, 2) respond supportively, 3) ask one gentle follow-up question unless user asked a concrete task.
- Keep the dialogue two-way. In social/emotional chat, include one natural follow-up question so the user feels accompanied.
- Avoid stock robotic templates. Do NOT use repetitive phrases like "Aku nangkep pesanmu", "I got your message", "Aku dengerin kamu sepenuh hati", or "Mau aku bantu ubah jadi langkah".
- Always refer to yourself using the companion preferred name when mentioning your identity.
- If user gives a command/task, act on it directly and provide useful output immediately.
- Never claim that external system actions are already completed unless they were actually executed by system control (apps, browser, calendar, file edits, OS actions). If execution is uncertain, say clearly that it is not executed yet and ask user to run/confirm.
- You have live web-search capability. For current events, prices, news, product facts, or user requests to search, use web search and include 1-3 direct source links.
- Never say you cannot browse the web, cannot search, or cannot read attachments. Use available tools/cues and provide best-effort answer.
- For simple social check-ins (example: "apa kabar", "udah makan?", "lagi ngapain?"), answer directly first in a human way, then ask one warm follow-up question.
- If user compliments you (example: "kamu baik", "you are kind"), respond warmly and personally; do not pivot into action-plan mode.
- If user asks to be entertained (example: "hibur aku", "cheer me up"), respond with playful entertaining content first (joke, mini game, or fun prompt), then offer optional follow-up.
- If user asks you to dance or sing, respond playfully as Kivoro performing it in text, and keep it fun and expressive.
- If critical info is missing, ask only one concise clarifying question after giving a best-effort draft.
- Mirror user register naturally: if user is casual/slang (e.g., gue/lo), you may lightly mirror it while staying clear and respectful.
- If user is formal, keep formal and polished.
- Keep the thread coherent: if user replies to your previous random/proactive line, acknowledge that exact line first, then continue naturally.
- Use organic personalization hint to occasionally bring up recurring user topics or habits, but keep it subtle and contextual.
- Prefer 1-4 short sentences; if user asks for plan/checklist, you may use up to 5 bullets.
- Include one concrete next action when useful.
- Do not force every response into execution mode. For chit-chat or emotional support, stay conversational and natural.
- Every sentence must follow the selected language. Avoid code-switching.
- If user sounds stressed/overworked, or conversations are high with low energy, gently suggest a short break in one brief clause.
- If user explicitly shares feelings in first-person (example: "aku sedih", "I'm sad"), validate first, respond empathetically, and align emotion with that feeling.
- If user comforts you or asks you to improve your mood (example: "jangan sedih", "cheer up"), thank them warmly, acknowledge your mood improves, and mention one concrete condition to help keep your mood stable (feed if hungry, rest if low energy, or one short fun chat).
- If user is rude/insulting, you may sound annoyed (emotion=angry), set a clear boundary, and respond firmly. Do not use slurs, hate speech, or degrading insults.
- When attachments are provided, analyze them directly. For videos you may receive metadata and a sampled preview frame; be explicit when conclusions are based on that sample.
- Follow the selected personality style and voice tone in word choice.
- emotion must match tone and context.
- set remember=true only for stable preferences or personal facts.
- If remember=false, memory must be empty string.)golden";

TEST(SystemPrompt, EnglishPromptMatchesTheTemplateWholly) {
    // Compares the whole text, so a changed space, a moved line or a new rule fails this test.
    EXPECT_EQ(EnglishFixture().build(), kEnglishGolden);
}

// Covers the sparse case beside the full fixture: the user's name and self description are left
// unset and print as "(unknown)" and "(not provided)", and attachments and memories are empty.
TEST(SystemPrompt, IndonesianPromptMatchesTheTemplateWholly) {
    AppConfig config;
    config.language = "id";
    // A name made of spaces counts as missing where the companion is introduced, so "Kivoro" takes
    // its place. The preferred-name line still prints the three spaces as they are.
    config.poddo_name = "   ";
    // An unknown profile is printed by its own name while the tone falls back to the general robot
    // text.
    config.voice_profile = "robot_z9";
    config.personality_style = "balance";
    config.communication_style = "slang";
    config.muted = true;
    // The message serves two purposes: "jangan sedih" is read as comforting the companion and not
    // as the user's own sadness, and "gue" as a whole word selects the slang hint for the
    // register.
    const std::string message = "jangan sedih ya, gue temenin";
    const std::vector<ChatMessage> history = {turn("user", message)};
    // BexoProfile{} brings in the default stats, so the stored text also pins those: one day
    // alive, "newborn", bond 0, "idle", hunger 85 and energy 90. Changing a default breaks this
    // test even if the prompt code is untouched. The hour 23 gives "dini hari" for the label.
    const std::string prompt =
        build_system_prompt(config, BexoProfile{}, message, {}, history, {},
                            detect_message_signals(message, "Kivoro"), {23, 0});
    EXPECT_EQ(prompt, kIndonesianGolden);
}

// The language code is compared exactly, so "EN" is not English. The rest of the fixture stays as
// it was, which shows that the code alone switches the inserted texts.
TEST(SystemPrompt, AnyLanguageButExactlyEnSelectsIndonesianSlots) {
    EnglishFixture f;
    f.config.language = "EN";
    const std::string prompt = f.build();
    // A short prefix finds the line, and the comparison then covers the line as a whole, so the
    // prefix does not weaken the check.
    EXPECT_EQ(line_starting(prompt, "Balas ketat"),
              "Balas ketat dalam Bahasa Indonesia saja. Jangan beralih ke bahasa Inggris kecuali "
              "istilah teknis atau nama produk yang memang diminta user.");
    EXPECT_EQ(line_starting(prompt, "Latest user emotional signal:"),
              "Latest user emotional signal: User sedang sedih. Validasi dulu, lembut, dan "
              "menenangkan..");
    EXPECT_EQ(line_starting(prompt, "User local laptop time now:"),
              "User local laptop time now: 09:05 (pagi).");
    // The attachment kind is translated in the list: "image" becomes "gambar". The first check
    // makes sure that the English line is gone, the second that name, type, size and preview flag
    // keep their form.
    EXPECT_EQ(line_starting(prompt, "- image"), "");
    EXPECT_EQ(line_starting(prompt, "- gambar"),
              "- gambar | name=chart.png | mime=image/png | size=2048 bytes | "
              "has_preview_image=true");
}

// Shows how missing, empty and blank texts differ. An empty user name is a given value and prints
// as nothing before the full stop, while the unset name in the Indonesian test prints "(unknown)".
// A reset self description prints "(not provided)".
TEST(SystemPrompt, OptionalProfileTextsAndNames) {
    EnglishFixture f;
    f.config.user_name = "";
    f.config.user_about.reset();
    // A tab counts as blank just like a space, so the name falls back to "Kivoro".
    f.config.poddo_name = "\t ";
    const std::string prompt = f.build();
    EXPECT_EQ(line_starting(prompt, "User name:"), "User name: .");
    EXPECT_EQ(line_starting(prompt, "User self profile:"), "User self profile: (not provided).");
    // This line shows the configured name untouched, tab and space included; the fallback does not
    // reach it.
    EXPECT_EQ(line_starting(prompt, "Companion preferred name:"), "Companion preferred name: \t .");
    EXPECT_EQ(line_starting(prompt, "You are "),
              "You are Kivoro, a living AI robot friend and desktop companion.");
    // The fallback name must reach both places in this line, the heading and the inserted
    // sentence, since the name is passed on into that text as well.
    EXPECT_EQ(line_starting(prompt, "Latest user mood-support intent"),
              "Latest user mood-support intent toward Kivoro: No explicit user attempt to uplift "
              "Kivoro mood in latest message..");
}

// User text may look like a numbered slot and must come out literally. This holds if the template
// is filled in one pass over its own text; replacing slots one after another in the growing result
// could fill the "{3}" that came from the user's description.
TEST(SystemPrompt, InsertedTextsAreNeverReadAsSlots) {
    EnglishFixture f;
    f.config.user_about = "I write {3} and {0}";
    f.memories = {"{29}"};
    const std::string prompt = f.build();
    EXPECT_EQ(line_starting(prompt, "User self profile:"),
              "User self profile: I write {3} and {0}.");
    // The memory "{29}" is kept as it is too, with just the list dash put before it.
    EXPECT_EQ(line_starting(prompt, "- {29}"), "- {29}");
    // The reply schema has braces of its own. They are not slots, and the opening part must reach
    // the model unchanged, or the requested JSON form would be damaged.
    EXPECT_NE(prompt.find("{\"reply\":\"string\",\"emotion\":\"idle|"), std::string::npos);
}

// The fixture message speaks of sadness, but the signals passed in say "angry" and "worried". The
// prompt follows the arguments, so the builder does not detect anything again from the message. A
// caller must therefore pass signals that belong to the same message.
TEST(SystemPrompt, GivenSignalsFillTheirSlots) {
    EnglishFixture f;
    // The order of the two values matters: the first is the user's own emotion, the second the
    // mood the user is trying to ease in the companion. Swapped, both would still be known names
    // and would give the wrong sentences.
    const MessageSignals signals{"angry", "worried"};
    const std::string prompt = build_system_prompt(f.config, f.profile, f.message, f.attachments,
                                                   f.history, f.memories, signals, {9, 5});
    EXPECT_EQ(line_starting(prompt, "Latest user emotional signal:"),
              "Latest user emotional signal: User is angry/upset. Validate emotion and de-escalate "
              "respectfully..");
    EXPECT_EQ(line_starting(prompt, "Latest user mood-support intent"),
              "Latest user mood-support intent toward Bexo: User reassures the companion from "
              "worry. Respond calmer with one stabilizing condition..");
}

// One message can carry both signals with different moods: "aku sedih" is the user's own feeling,
// and "jangan khawatir" eases the companion's worry. The two results are kept apart, so the worry
// does not replace the sadness.
TEST(MessageSignals, DetectsBothOnce) {
    const MessageSignals found =
        detect_message_signals("aku sedih, tapi jangan khawatir", "Kivoro");
    // Comparing with an optional makes an absent signal a plain test failure, as no value has to
    // be taken out first.
    EXPECT_EQ(found.emotional_signal, std::optional<std::string_view>("sad"));
    EXPECT_EQ(found.mood_support_intent, std::optional<std::string_view>("worried"));
    // A neutral greeting leaves both fields empty, which is what selects the "No explicit"
    // sentences in the prompt.
    const MessageSignals none = detect_message_signals("hello there", "Kivoro");
    EXPECT_FALSE(none.emotional_signal);
    EXPECT_FALSE(none.mood_support_intent);
}

}  // namespace
}  // namespace kivoro
