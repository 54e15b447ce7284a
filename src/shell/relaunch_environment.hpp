#pragma once

// The environment a restarted copy of the app starts with: this process's own, plus the secret
// entries it removed from it at start (the new copy reads its keys again).

#include <QProcessEnvironment>
#include <string>
#include <vector>

namespace kivoro::shell {

void keep_for_relaunch(std::vector<std::string> secret_entries);
QProcessEnvironment relaunch_environment();

}  // namespace kivoro::shell
