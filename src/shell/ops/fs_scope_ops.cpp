// plugin:fs|… by path: the page's file-access scope is empty (no app folder is granted), so
// every path given to these operations is refused. The one write and read the page may do
// (at the path a dialog just returned) are the dialog group's; the files of a drop are read by
// dropped_files.

#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

OperationResult outside_scope(ShellEnv&, const CommandArgs& args) {
    KIVORO_ARG(path, args.optional<std::string>("path"));
    return fail("forbidden path: " + path.value_or("") + " (outside the allowed file scope)");
}

OperationResult not_an_operation(ShellEnv&, const CommandArgs&) {
    return fail("file scopes are granted by the bundle, not called");
}

const OperationEntry kFsScopeOperations[] = {
    {"exists", outside_scope},
    {"mkdir", outside_scope},
    {"read_dir", outside_scope},
    {"read_text_file_lines", outside_scope},
    {"read_text_file_lines_next", outside_scope},
    {"scope-app-index", not_an_operation},
    {"scope-app-recursive", not_an_operation},
};

}  // namespace

std::span<const OperationEntry> fs_scope_operations() {
    return kFsScopeOperations;
}

}  // namespace kivoro::shell
