// plugin:dialog|… and plugin:fs|…: the app's file dialogs and the confirmation box, in the
// page's language, and the one file write and read the page may do: at the path the last save
// (or open) dialog returned, the read under the file actions' rule like a dropped file.
// Only a test build (KIVORO_TEST_OVERRIDES) lets the environment answer them without showing
// them: KIVORO_TEST_DIALOG_PATH both file dialogs, KIVORO_TEST_DIALOG_CONFIRM ("yes" or "no")
// the confirmation box. Other builds hold neither name.

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "shell/app_dialogs.hpp"
#include "shell/dialog_start.hpp"
#include "shell/main_window.hpp"
#include "shell/ops/file_grant.hpp"
#include "shell/ops/shell_operations.hpp"
#include "shell/web_page.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// The largest file the open dialog hands the page.
constexpr std::int64_t kMaxChosenFileBytes = 32 * 1024 * 1024;

// The paths the page may use next: set by a dialog, used once.
std::optional<QString> g_save_path;
std::optional<QString> g_open_path;

#ifdef KIVORO_TEST_OVERRIDES
std::optional<QString> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return QString::fromUtf8(value);
}

std::optional<QString> test_dialog_path() {
    return env_text("KIVORO_TEST_DIALOG_PATH");
}

std::optional<QString> test_confirm_answer() {
    return env_text("KIVORO_TEST_DIALOG_CONFIRM");
}
#else
std::optional<QString> test_dialog_path() {
    return std::nullopt;
}

std::optional<QString> test_confirm_answer() {
    return std::nullopt;
}
#endif

struct Filter {
    std::string name;
    std::vector<std::string> extensions;
};

// "Kivoro Backup (*.kivoro *.txt);;…" from [{name, extensions}].
Result<QString, std::string> filters_of(const CommandArgs& args) {
    KIVORO_ARG(raw, args.raw("filters"));
    if (!raw || *raw == "null") return QString();
    const json list = json::parse(*raw, nullptr, false);
    if (!list.is_array()) return fail("invalid args `filters`: expected a list");
    QStringList parts;
    for (const json& item : list) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) {
            return fail("invalid args `filters`: each filter needs a name");
        }
        QStringList patterns;
        if (item.contains("extensions") && item["extensions"].is_array()) {
            for (const json& ext : item["extensions"]) {
                if (ext.is_string()) patterns << "*." + qtext(ext.get<std::string>());
            }
        }
        parts << qtext(item["name"].get<std::string>()) + " (" + patterns.join(' ') + ")";
    }
    return parts.join(";;");
}

QWidget* parent_of(const ShellEnv& env) {
    return env.window;
}

// The page's language; English without a window.
DialogLanguage language_of(const ShellEnv& env) {
    return env.window != nullptr ? env.window->kivoro_page()->dialog_language() : DialogLanguage{};
}

QString first_of(const QStringList& paths) {
    return paths.isEmpty() ? QString() : paths.front();
}

json path_or_null(const QString& path) {
    if (path.isEmpty()) return json(nullptr);
    return json(path.toStdString());
}

OperationResult save_dialog(ShellEnv& env, const CommandArgs& args) {
    KIVORO_ARG(title, args.optional<std::string>("title"));
    KIVORO_ARG(default_path, args.optional<std::string>("defaultPath"));
    KIVORO_ARG(filters, filters_of(args));
    QString chosen;
    if (auto test_path = test_dialog_path()) {
        chosen = *test_path;
    } else {
        FileAsk ask;
        ask.mode = QFileDialog::AnyFile;
        ask.accept = QFileDialog::AcceptSave;
        ask.title = qtext(title.value_or(""));
        ask.start = save_dialog_start(qtext(default_path.value_or("")), QDir::homePath());
        ask.filter = filters;
        chosen = first_of(ask_for_files(parent_of(env), ask, language_of(env)));
    }
    g_save_path = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    return path_or_null(chosen);
}

OperationResult open_dialog(ShellEnv& env, const CommandArgs& args) {
    KIVORO_ARG(title, args.optional<std::string>("title"));
    KIVORO_ARG(filters, filters_of(args));
    QString chosen;
    if (auto test_path = test_dialog_path()) {
        chosen = *test_path;
    } else {
        FileAsk ask;
        ask.title = qtext(title.value_or(""));
        ask.start = dialog_start_folder(QDir::homePath());
        ask.filter = filters;
        chosen = first_of(ask_for_files(parent_of(env), ask, language_of(env)));
    }
    g_open_path = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    return path_or_null(chosen);
}

OperationResult message_dialog(ShellEnv& env, const CommandArgs& args) {
    KIVORO_ARG(message, args.required<std::string>("message"));
    KIVORO_ARG(title, args.optional<std::string>("title"));
    KIVORO_ARG(buttons, args.optional<std::string>("buttons"));
    const bool ask = buttons.value_or("Ok") != "Ok";
    if (auto answer = test_confirm_answer()) return json(*answer == "yes");
    if (!ask) {
        show_notice(parent_of(env), qtext(title.value_or("")), qtext(message), language_of(env));
        return json(true);
    }
    return json(ask_to_confirm(parent_of(env), qtext(title.value_or("")), qtext(message),
                               language_of(env)));
}

// Takes the remembered path when `path` is exactly it; the path is then used up.
Result<QString, std::string> take_chosen(std::optional<QString>& slot, const std::string& path,
                                         const char* dialog) {
    if (!slot || *slot != qtext(path)) {
        return fail(std::string("path was not chosen in the last ") + dialog + " dialog");
    }
    QString chosen = *slot;
    slot.reset();
    return chosen;
}

OperationResult write_text_file(ShellEnv&, const CommandArgs& args) {
    KIVORO_ARG(path, args.required<std::string>("path"));
    KIVORO_ARG(contents, args.required<std::string>("contents"));
    KIVORO_ARG(chosen, take_chosen(g_save_path, path, "save"));
    QSaveFile file(chosen);
    if (!file.open(QIODevice::WriteOnly)) return fail("failed to open file: " + path);
    const auto bytes = static_cast<qint64>(contents.size());
    if (file.write(contents.data(), bytes) != bytes || !file.commit()) {
        return fail("failed to write file: " + path);
    }
    return json(nullptr);
}

// The page learns the size of a file over its limit: "file too large: <bytes>".
OperationResult read_text_file(ShellEnv&, const CommandArgs& args) {
    KIVORO_ARG(path, args.required<std::string>("path"));
    KIVORO_ARG(max_bytes, args.optional<std::int64_t>("maxBytes"));
    KIVORO_ARG(chosen, take_chosen(g_open_path, path, "open"));
    const std::string file = chosen.toStdString();
    const auto bound = static_cast<std::size_t>(
        std::clamp<std::int64_t>(max_bytes.value_or(kMaxChosenFileBytes), 0, kMaxChosenFileBytes));
    auto bytes = read_granted_file(file, bound);
    if (bytes) return json(std::move(bytes).value());
    if (bytes.error() == HandedFileError::too_large) {
        // Told from a checked open too, never a second look at whatever the path is now.
        auto size = granted_file_size(file, std::numeric_limits<std::size_t>::max());
        if (size) return fail("file too large: " + std::to_string(size.value()));
    }
    return fail(grant_refusal_text(bytes.error(), path));
}

const OperationEntry kDialogOperations[] = {
    {"save", save_dialog},
    {"open", open_dialog},
    {"message", message_dialog},
};

const OperationEntry kFileOperations[] = {
    {"write_text_file", write_text_file},
    {"read_text_file", read_text_file},
};

}  // namespace

Result<QString, std::string> take_opened_path(const std::string& path) {
    return take_chosen(g_open_path, path, "open");
}

std::span<const OperationEntry> dialog_operations() {
    return kDialogOperations;
}

std::span<const OperationEntry> fs_operations() {
    return kFileOperations;
}

}  // namespace kivoro::shell
