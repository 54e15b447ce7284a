// The 17 commands of the web UI: their names, argument keys in reading order, and bodies.

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "ai/services/speech_synthesis.hpp"
#include "ai/services/transcription.hpp"
#include "db/settings.hpp"
#include "lib/app/app_state.hpp"
#include "lib/app/bootstrap.hpp"
#include "lib/backup/account_reset.hpp"
#include "lib/backup/backup_export.hpp"
#include "lib/backup/backup_import.hpp"
#include "lib/chat/send_chat_message.hpp"
#include "lib/commands/command_args.hpp"
#include "lib/commands/command_dispatch.hpp"
#include "lib/companion/pet_action_command.hpp"
#include "lib/companion/proactive_engine.hpp"
#include "lib/companion/profile_commands.hpp"
#include "lib/onboarding/onboarding.hpp"
#include "lib/window/window_commands.hpp"
#include "records/json.hpp"

namespace kivoro {

namespace {

using Answer = Result<std::string, std::string>;

struct CommandCall {
    AppState& state;
    const Host& host;
    const CommandArgs& args;
};

template <class T>
Answer as_json(const Result<T, std::string>& result) {
    if (!result) return fail(result.error());
    return to_json(result.value());
}

Answer as_null(const Status<std::string>& result) {
    if (!result) return fail(result.error());
    return std::string("null");
}

Result<PreferencesInput> read_preferences(const CommandArgs& args) {
    PreferencesInput in;
    KIVORO_ARG(language, args.required<std::string>("language"));
    KIVORO_ARG(user_name, args.optional<std::string>("userName"));
    KIVORO_ARG(user_about, args.optional<std::string>("userAbout"));
    KIVORO_ARG(poddo_name, args.optional<std::string>("poddoName"));
    KIVORO_ARG(muted, args.required<bool>("muted"));
    KIVORO_ARG(sound_effects, args.required<bool>("soundEffectsEnabled"));
    KIVORO_ARG(voice_profile, args.required<std::string>("voiceProfile"));
    KIVORO_ARG(personality, args.required<std::string>("personalityStyle"));
    KIVORO_ARG(communication, args.required<std::string>("communicationStyle"));
    KIVORO_ARG(mic, args.optional<std::string>("micInputDeviceId"));
    KIVORO_ARG(speaker, args.optional<std::string>("speakerOutputDeviceId"));
    KIVORO_ARG(volume, args.required<double>("outputVolume"));
    KIVORO_ARG(rate, args.required<double>("speechRate"));
    KIVORO_ARG(auto_start, args.required<bool>("autoStart"));
    in.language = std::move(language);
    in.user_name = std::move(user_name);
    in.user_about = std::move(user_about);
    in.poddo_name = std::move(poddo_name);
    in.muted = muted;
    in.sound_effects_enabled = sound_effects;
    in.voice_profile = std::move(voice_profile);
    in.personality_style = std::move(personality);
    in.communication_style = std::move(communication);
    in.mic_input_device_id = std::move(mic);
    in.speaker_output_device_id = std::move(speaker);
    in.output_volume = volume;
    in.speech_rate = rate;
    in.auto_start = auto_start;
    return in;
}

Answer bootstrap_bexo(CommandCall& call) {
    return as_json(with_db(call.state, [](Database& db) { return build_bootstrap_payload(db); }));
}

Answer complete_onboarding_command(CommandCall& call) {
    KIVORO_ARG(prefs, read_preferences(call.args));
    return as_json(
        with_db(call.state, [&](Database& db) { return complete_onboarding_step(db, prefs); }));
}

Answer update_preferences_command(CommandCall& call) {
    KIVORO_ARG(prefs, read_preferences(call.args));
    return as_json(
        with_db(call.state, [&](Database& db) { return update_preferences(db, prefs); }));
}

Answer update_mute_mode_command(CommandCall& call) {
    KIVORO_ARG(muted, call.args.required<bool>("muted"));
    return as_json(with_db(call.state, [&](Database& db) { return update_mute_mode(db, muted); }));
}

Answer perform_pet_action_command(CommandCall& call) {
    KIVORO_ARG(action, call.args.required<std::string>("action"));
    KIVORO_ARG(language, call.args.optional<std::string>("languageOverride"));
    return as_json(perform_pet_action(call.state, action, language));
}

Answer apply_challenge_outcome_command(CommandCall& call) {
    KIVORO_ARG(success, call.args.required<bool>("success"));
    KIVORO_ARG(energy, call.args.optional<std::uint32_t>("energyGain"));
    KIVORO_ARG(xp, call.args.optional<std::uint32_t>("xpGain"));
    KIVORO_ARG(bond, call.args.optional<std::uint32_t>("bondGain"));
    return as_json(apply_challenge_outcome(call.state, success, energy, xp, bond));
}

Answer apply_companion_reaction_penalty_command(CommandCall& call) {
    KIVORO_ARG(delta, call.args.required<std::int32_t>("bondDelta"));
    KIVORO_ARG(mood, call.args.optional<std::string>("moodOverride"));
    return as_json(apply_companion_reaction_penalty(call.state, delta, mood));
}

Answer merge_cloud_profile_progress_command(CommandCall& call) {
    using Field = std::optional<std::uint32_t> CloudProfileProgress::*;
    struct Key {
        const char* name;
        Field field;
    };
    static constexpr Key kKeys[] = {
        {"level", &CloudProfileProgress::level},
        {"levelXp", &CloudProfileProgress::level_xp},
        {"bondLevel", &CloudProfileProgress::bond_level},
        {"conversationCount", &CloudProfileProgress::conversation_count},
        {"activeDays", &CloudProfileProgress::active_days},
        {"hunger", &CloudProfileProgress::hunger},
        {"energy", &CloudProfileProgress::energy},
    };
    CloudProfileProgress progress;
    for (const Key& key : kKeys) {
        KIVORO_ARG(value, call.args.optional<std::uint32_t>(key.name));
        progress.*key.field = value;
    }
    KIVORO_ARG(mood, call.args.optional<std::string>("mood"));
    progress.mood = std::move(mood);
    return as_json(merge_cloud_profile_progress(call.state, progress));
}

Answer generate_proactive_event_command(CommandCall& call) {
    KIVORO_ARG(language, call.args.optional<std::string>("languageOverride"));
    return as_json(generate_proactive_event(call.state, language));
}

Answer capture_window_state_command(CommandCall& call) {
    KIVORO_ARG(on_top, call.args.required<bool>("alwaysOnTop"));
    KIVORO_ARG(scale, call.args.required<double>("scale"));
    KIVORO_ARG(opacity, call.args.required<double>("opacity"));
    KIVORO_ARG(pet_x, call.args.optional<std::uint32_t>("petX"));
    KIVORO_ARG(pet_y, call.args.optional<std::uint32_t>("petY"));
    return as_null(persist_window_state(call.state, call.host.main_window,
                                        {on_top, scale, opacity, pet_x, pet_y}));
}

Answer update_always_on_top_command(CommandCall& call) {
    KIVORO_ARG(on_top, call.args.required<bool>("alwaysOnTop"));
    return as_null(update_always_on_top(call.state, call.host.main_window, on_top));
}

Answer export_local_backup_command(CommandCall& call) {
    auto text = export_local_backup(call.state);
    if (!text) return fail(text.error());
    return nlohmann::json(text.value()).dump();
}

Answer import_local_backup_command(CommandCall& call) {
    KIVORO_ARG(raw, call.args.required<std::string>("rawBackup"));
    return as_json(import_local_backup(call.state, call.host.main_window, raw));
}

Answer reset_local_account_command(CommandCall& call) {
    return as_json(reset_local_account(call.state, call.host.main_window));
}

Answer send_chat_message_command(CommandCall& call) {
    KIVORO_ARG(message, call.args.required<std::string>("message"));
    KIVORO_ARG(attachments, call.args.attachments("attachments"));
    KIVORO_ARG(language, call.args.optional<std::string>("languageOverride"));
    return as_json(send_chat_message(call.state, call.host.spawn_blocking, message,
                                     std::move(attachments), language));
}

Answer synthesize_speech_command(CommandCall& call) {
    KIVORO_ARG(text, call.args.required<std::string>("text"));
    KIVORO_ARG(language, call.args.required<std::string>("language"));
    KIVORO_ARG(voice, call.args.required<std::string>("voiceProfile"));
    return as_json(synthesize_speech(call.state.ai_config, text, language, voice));
}

Answer transcribe_audio_command(CommandCall& call) {
    KIVORO_ARG(audio, call.args.required<std::string>("audioBase64"));
    KIVORO_ARG(mime, call.args.required<std::string>("mimeType"));
    KIVORO_ARG(language, call.args.required<std::string>("language"));
    return as_json(transcribe_audio(call.state.ai_config, audio, mime, language));
}

#undef KIVORO_ARG

// Store commands run one at a time on the in-order thread, in the order they came. The whole
// store commands (backups and reset) run there too, once the chats started before them are
// answered: a turn written after a restore would land in the new store. A chat starts on a
// thread of its own once the commands before it ran; the store commands after it do not wait
// for its reply (it waits on the network). The other tasks touch no store.
enum class Kind { Store, WholeStore, Chat, Task };

struct CommandEntry {
    std::string_view name;
    Kind kind;
    Answer (*run)(CommandCall&);
    // Reads the window's position and size, which only the calling thread can.
    bool reads_window = false;
};

constexpr CommandEntry kCommands[] = {
    {"bootstrap_bexo", Kind::Store, bootstrap_bexo},
    {"complete_onboarding", Kind::Store, complete_onboarding_command},
    {"update_preferences", Kind::Store, update_preferences_command},
    {"update_mute_mode", Kind::Store, update_mute_mode_command},
    {"perform_pet_action", Kind::Store, perform_pet_action_command},
    {"apply_challenge_outcome", Kind::Store, apply_challenge_outcome_command},
    {"apply_companion_reaction_penalty", Kind::Store, apply_companion_reaction_penalty_command},
    {"merge_cloud_profile_progress", Kind::Store, merge_cloud_profile_progress_command},
    {"generate_proactive_event", Kind::Store, generate_proactive_event_command},
    {"capture_window_state", Kind::Store, capture_window_state_command, true},
    {"update_always_on_top", Kind::Store, update_always_on_top_command, true},
    {"export_local_backup", Kind::WholeStore, export_local_backup_command},
    {"import_local_backup", Kind::WholeStore, import_local_backup_command},
    {"reset_local_account", Kind::WholeStore, reset_local_account_command},
    {"send_chat_message", Kind::Chat, send_chat_message_command},
    {"synthesize_speech", Kind::Task, synthesize_speech_command},
    {"transcribe_audio", Kind::Task, transcribe_audio_command},
};

// Reads the arguments and runs one body; nothing thrown inside escapes the command.
Answer run_entry(const CommandEntry& entry, AppState& state, const Host& host,
                 const ArgsReader& read) {
    try {
        const Result<CommandArgs> args = read();
        if (!args) return fail(args.error());
        CommandCall call{state, host, args.value()};
        return entry.run(call);
    } catch (const std::exception& e) {
        return fail(std::string(entry.name) + " failed: " + e.what());
    } catch (...) {
        return fail(std::string(entry.name) + " failed");
    }
}

const CommandEntry* find_command(std::string_view name) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace

void dispatch_command(const std::shared_ptr<AppState>& state, const Host& host,
                      std::string_view name, std::string_view args_json,
                      const CommandReply& reply) {
    dispatch_command(
        state, host, name,
        [name = std::string(name), text = std::string(args_json)] {
            return CommandArgs::read(name, text);
        },
        reply);
}

void dispatch_command(const std::shared_ptr<AppState>& state, const Host& host,
                      std::string_view name, ArgsReader read, const CommandReply& reply) {
    const CommandEntry* entry = find_command(name);
    if (entry == nullptr) {
        reply(fail("Command " + std::string(name) + " not found"));
        return;
    }
    Host at_call = host;
    if (entry->reads_window) at_call.main_window = window_as_called(host.main_window);
    host.run_in_order([entry, state, at_call, read = std::move(read), reply] {
        if (entry->kind == Kind::WholeStore) state->chats.wait_until_none();
        if (entry->kind == Kind::Store || entry->kind == Kind::WholeStore) {
            reply(run_entry(*entry, *state, at_call, read));
            return;
        }
        const bool chat = entry->kind == Kind::Chat;
        if (chat) state->chats.begin();
        try {
            at_call.spawn([entry, state, at_call, read, reply, chat] {
                Answer answer = run_entry(*entry, *state, at_call, read);
                // Counted out before the reply: a command the reply leads to sees it done.
                if (chat) state->chats.end();
                reply(std::move(answer));
            });
        } catch (const std::exception& e) {
            if (chat) state->chats.end();
            reply(fail(std::string(entry->name) + " failed: " + e.what()));
        }
    });
}

std::string args_too_large_error(std::string_view name) {
    return command_args_error(
        name, kWholeArgsKey,
        "the argument text is larger than " + std::to_string(kMaxCommandArgsBytes) + " bytes");
}

}  // namespace kivoro
