#pragma once

#include <string>

namespace kivoro::shell {

// Tells a person why the application ends, in a message box: someone who started it from the
// desktop sees no standard error. Nothing is shown where there is no screen to show it on, nor
// when the environment asks for no dialog (kNoErrorDialogVariable).
void show_failure_box(const std::string& product_name, const std::string& text);

}  // namespace kivoro::shell
