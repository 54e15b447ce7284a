#pragma once

// The words of the app's own dialogs in the page's language: Qt ships no Indonesian
// translation, so the file dialogs and the message box take them from here (UTF-8).

#include <string_view>

namespace kivoro::shell {

struct DialogTexts {
    // Titles of the dialogs the page gave none: to open files, to save one, to choose a folder.
    const char* open_title;
    const char* save_title;
    const char* folder_title;
    const char* file_name;
    const char* file_type;
    const char* look_in;
    const char* open;
    const char* save;
    const char* choose;  // a folder
    const char* cancel;
    const char* ok;   // the only button of a notice
    const char* yes;  // the button that goes on
    const char* files;
    const char* all_files;
};

// "id" gives the Indonesian words, any other language the English ones.
const DialogTexts& dialog_texts(std::string_view language);

}  // namespace kivoro::shell
