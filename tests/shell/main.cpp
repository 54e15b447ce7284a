// The shell tests need widgets (menus, tray icons): an application on the off-screen platform
// unless a display is chosen.

#include <gtest/gtest.h>

#include <QApplication>

#include "shell/ops/resource_table.hpp"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    kivoro::shell::close_all_resources();
    return code;
}
