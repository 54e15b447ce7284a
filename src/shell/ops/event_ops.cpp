// plugin:event|…: listening is done by the page's shell script; emit sends to every page.

#include <algorithm>
#include <iterator>

#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// Whether an event for `target` reaches the one page: any target, the application, or the
// window or web view "main". The page's own name for a window is a plain label.
Result<bool, std::string> reaches_page(const CommandArgs& args) {
    KIVORO_ARG(raw, args.raw("target"));
    if (!raw) return fail("command " + args.command() + " missing required key target");
    const json target = json::parse(*raw, nullptr, false);
    if (target.is_string()) return target.get<std::string>() == "main";
    const auto bad = [&] {
        return fail(
            command_args_error(args.command(), "target", "expected a label or {kind, label}"));
    };
    if (!target.is_object() || !target.contains("kind") || !target["kind"].is_string()) {
        return bad();
    }
    const std::string kind = target["kind"].get<std::string>();
    if (kind == "Any" || kind == "App") return true;
    constexpr std::string_view kLabelled[] = {"AnyLabel", "Window", "Webview", "WebviewWindow"};
    if (std::find(std::begin(kLabelled), std::end(kLabelled), kind) == std::end(kLabelled)) {
        return bad();
    }
    const auto label = target.find("label");
    return label != target.end() && label->is_string() && label->get<std::string>() == "main";
}

const OperationEntry kEventOperations[] = {
    {"listen",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(event, args.required<std::string>("event"));
         return json(event);
     }},
    {"unlisten", [](ShellEnv&, const CommandArgs&) -> OperationResult { return json(nullptr); }},
    {"emit",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(event, args.required<std::string>("event"));
         KIVORO_ARG(payload, args.raw("payload"));
         env.broadcast(event, payload ? *payload : std::string_view("null"));
         return json(nullptr);
     }},
    {"emit_to",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(event, args.required<std::string>("event"));
         KIVORO_ARG(payload, args.raw("payload"));
         KIVORO_ARG(reaches, reaches_page(args));
         if (reaches && env.broadcast)
             env.broadcast(event, payload ? *payload : std::string_view("null"));
         return json(nullptr);
     }},
};

}  // namespace

std::span<const OperationEntry> event_operations() {
    return kEventOperations;
}

}  // namespace kivoro::shell
