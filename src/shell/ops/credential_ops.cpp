// plugin:credentials|…: the cloud session record in the platform's credential store, and no
// other name.

#include "shell/credential_store.hpp"
#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

constexpr std::string_view kSessionName = "kivoro-cloud-session-v1";
// Counted in bytes, not characters: a value of 16384 bytes is still taken, one of 16385 is
// refused.
constexpr std::size_t kMaxCredentialBytes = 16 * 1024;

// Each operation passes its name through here before it touches the store, so no other record can
// be read, written or deleted. The match is exact, case included.
Result<std::string, std::string> name_arg(const CommandArgs& args) {
    KIVORO_ARG(name, args.required<std::string>("name"));
    if (name != kSessionName) return fail("credential name not allowed: " + name);
    return name;
}

const OperationEntry kCredentialOperations[] = {
    {"get",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(name, name_arg(args));
         auto stored = read_credential(env.context.identifier, name);
         if (!stored) return fail(stored.error());
         // Two layers: the outer result says whether the store could be asked, the inner one
         // whether it holds the record. A missing record is null to the page, not a failure.
         return *stored ? json(**stored) : json(nullptr);
     }},
    {"set",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(name, name_arg(args));
         KIVORO_ARG(value, args.required<std::string>("value"));
         // Checked before the write, so a value over the limit leaves the stored record as it was.
         if (value.size() > kMaxCredentialBytes) return fail("credential value is too long");
         if (auto done = write_credential(env.context.identifier, name, value); !done) {
             return fail(done.error());
         }
         return json(nullptr);
     }},
    {"delete",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(name, name_arg(args));
         if (auto done = delete_credential(env.context.identifier, name); !done) {
             return fail(done.error());
         }
         return json(nullptr);
     }},
};

}  // namespace

std::span<const OperationEntry> credential_operations() {
    return kCredentialOperations;
}

}  // namespace kivoro::shell
