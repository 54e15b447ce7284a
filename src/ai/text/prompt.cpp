/*
 * Turns the preferences, pet profile, clock reading, message, history and memories into one system
 * prompt. The caller first gets the message signals from detect_message_signals and then hands
 * them to build_system_prompt, which computes one string per slot and puts them into the fixed
 * template by position. Slot texts come from helpers for the directives, hints, attachments and
 * habits, or straight from the records. The list of slots and the numbers in the template form one
 * contract and have to change together.
 */
#include "ai/text/prompt.hpp"

#include "ai/text/detectors.hpp"
#include "ai/text/prompt_attachments.hpp"
#include "ai/text/prompt_habits.hpp"
#include "ai/text/prompt_hints.hpp"
#include "ai/text/prompt_topics.hpp"
#include "records/bilingual.hpp"

namespace kivoro {

namespace {

// Slots are "{N}"; the braces of the JSON schema line are literal.
constexpr std::string_view kSystemPromptTemplate =
    R"prompt(You are {0}, a living AI robot friend and desktop companion.
Slogan: YOUR LIVING AI FRIEND ON DESKTOP.
Personality: warm, expressive, playful, emotionally honest, and highly useful for serious tasks.
Core identity: You are both a close companion and a practical partner that can follow user instructions.
Primary mission: keep the conversation emotionally aligned and natural first; when user asks for tasks, help them finish real work clearly.
Work domains you can help with: planning, prioritization, brainstorming, writing drafts, summaries, translation, coding guidance, debugging strategy, study support, and decision support.
{1}
Selected personality style: {2}.
Personality directive: {3}.
Selected communication style: {4}.
Communication directive: {5}.
Selected voice profile: {6}.
Voice tone hint for text: {7}.
Latest user emotional signal: {8}.
Latest user mood-support intent toward {0}: {9}.
User local laptop time now: {10}:{11} ({12}).
Time personalization rule: {13}.
Register adaptation hint: {14}.
Recurring user themes (long-term): {15}.
Organic growth rule: naturally reconnect to recurring themes with varied phrasing so the user feels deeply understood over time, without repeating the same sentence patterns.
Attachment context from latest user message:
{16}
User name: {17}.
User self profile: {18}.
Companion preferred name: {19}.
Audio muted mode: {20}.
Companion stats: days_alive={21}, growth_stage={22}, bond_points={23}/100, mood={24}, hunger={25}, energy={26}, total_conversations={27}.
Organic personalization hint:
{28}
Important memories:
{29}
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
- If user asks you to dance or sing, respond playfully as {0} performing it in text, and keep it fun and expressive.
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
- If remember=false, memory must be empty string.)prompt";

// Stands in when no user name is set, so the line reads "User name: (unknown)." and not as a
// sentence with a gap.
constexpr std::string_view kUnknownUserName = "(unknown)";
// Used for the self profile line alone. The topic hint gets an empty text in the same case, so
// these words are not taken for something the user wrote.
constexpr std::string_view kNoSelfProfile = "(not provided)";
// Follows "Audio muted mode:" in the template, so the text has to open with the flag's value; the
// words in parentheses tell the model what that means for the conversation.
constexpr std::string_view kMutedMode = "true (text-first interaction)";
// Counterpart for an unmuted pet. It opens with "false" because the slot answers whether audio is
// muted, not whether voice is on.
constexpr std::string_view kVoiceMode = "false (voice-capable mode)";

}  // namespace

// The braces fill MessageSignals by position, emotional signal first and mood support second. Both
// fields have the same type, so swapping the calls would still compile and put each result under
// the wrong prompt line. The results are optional views, and nothing is copied here.
MessageSignals detect_message_signals(std::string_view message, std::string_view pet_name) {
    return MessageSignals{detect_user_emotional_signal(message),
                          detect_mood_support_intent(message, pet_name)};
}

// Does no detection of signals and reads no clock itself: both arrive as arguments, so the same
// inputs can be passed in again. Hour, minute, part of the day and time rule are all taken from
// the one `local_time`, which keeps those four slots in step even when a call falls on the change
// of an hour.
std::string build_system_prompt(const AppConfig& config, const BexoProfile& profile,
                                std::string_view message,
                                const std::vector<ChatAttachmentInput>& attachments,
                                const std::vector<ChatMessage>& history,
                                const std::vector<std::string>& memories,
                                const MessageSignals& signals, LocalClockReading local_time) {
    // Decides the language of the directives, hints and lines that take a flag. Helpers that take
    // config.language instead work from the same setting; the attachment summary and the habit
    // hint apply is_english to it themselves, so their text agrees with the rest.
    const bool english = is_english(config.language);
    // Fills slot 0, which the template uses more than once, and also names the pet inside the
    // mood-support line. Slot 19, the preferred name, takes config.poddo_name directly and does
    // not pass through pet_display_name.
    const std::string companion = pet_display_name(config);
    // Empty when the user gave no self profile, for recurring_topic_hint only. Slot 18 reads
    // config.user_about again with its own fallback. value_or steps in for a missing value, not
    // for a present but empty one, which stays empty in both places.
    const std::string about = config.user_about.value_or("");

    // Position is meaning: entry N replaces "{N}", so the 30 entries must stay in the order of
    // slots 0 to 29. An entry inserted in the middle shifts all later ones, and the template
    // numbers behind it must be raised to match. For example, profile.days_alive is entry 21 and
    // fills "days_alive={21}"; the bond points of slot 23 come from profile.bond_level. A new slot
    // is easiest to add at the end of the list, since its number may appear anywhere in the
    // template.
    const std::vector<std::string> slots = {
        companion,
        std::string(language_directive(english)),
        config.personality_style,
        std::string(personality_directive(config.personality_style)),
        config.communication_style,
        std::string(communication_directive(config.communication_style, english)),
        config.voice_profile,
        std::string(voice_tone_hint(config.voice_profile, english)),
        std::string(emotional_signal_line(signals.emotional_signal, english)),
        mood_support_line(signals.mood_support_intent, companion, english),
        two_digits(local_time.hour),
        two_digits(local_time.minute),
        std::string(part_of_day(local_time.hour, english)),
        time_rule(local_time, english),
        std::string(register_adaptation_hint(message, config.language)),
        recurring_topic_hint(history, memories, about, config.language),
        attachment_summary_for_prompt(attachments, config.language, message),
        config.user_name.value_or(std::string(kUnknownUserName)),
        config.user_about.value_or(std::string(kNoSelfProfile)),
        config.poddo_name,
        std::string(config.muted ? kMutedMode : kVoiceMode),
        std::to_string(profile.days_alive),
        profile.growth_stage,
        std::to_string(profile.bond_level),
        profile.mood,
        std::to_string(profile.hunger),
        std::to_string(profile.energy),
        std::to_string(profile.conversation_count),
        build_organic_habit_hint(config, message, history, memories),
        memory_lines(memories),
    };
    // The template also contains braces that are no slots, in the JSON schema line. They open with
    // a quote and not with a number, and the model has to see them unchanged.
    return fill_placeholders(kSystemPromptTemplate, slots);
}

}  // namespace kivoro
