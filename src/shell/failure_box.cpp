/*
 * Shows a blocking error box unless the environment or the Qt platform rules it out.
 */
#include "shell/failure_box.hpp"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdlib>

#include "lib/app/setup.hpp"

namespace kivoro::shell {

void show_failure_box(const std::string& product_name, const std::string& text) {
    const char* quiet = std::getenv(kNoErrorDialogVariable);
    // A variable that is set but empty does not silence the box.
    if (quiet != nullptr && *quiet != '\0') return;
    const QString platform = QGuiApplication::platformName();
    // The box would wait here for a click nobody can make.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    QMessageBox::critical(nullptr, QString::fromStdString(product_name),
                          QString::fromStdString(text));
}

}  // namespace kivoro::shell
