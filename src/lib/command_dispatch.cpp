#include "lib/command_dispatch.hpp"

namespace kivoro {

void dispatch_command(const std::shared_ptr<AppState>&, const CommandEnv&, std::string_view name,
                      std::string_view, const CommandReply& reply) {
    reply(fail("Command " + std::string(name) + " not found"));
}

}  // namespace kivoro
