#pragma once

// The words of the app's own dialogs, English and Indonesian side by side (UTF-8): Qt ships no
// Indonesian translation, so the file dialogs and the message box take them from here.

#include <string_view>

namespace kivoro::shell {

struct DialogWord {
    const char* en;
    const char* id;
};

struct DialogTexts {
    // Titles of the dialogs the page gave none: to open files, to save one, to choose a folder.
    DialogWord open_title;
    DialogWord save_title;
    DialogWord folder_title;
    DialogWord file_name;
    DialogWord file_type;
    DialogWord look_in;
    DialogWord open;
    DialogWord save;
    DialogWord choose;  // a folder
    DialogWord cancel;
    DialogWord ok;   // the only button of a notice
    DialogWord yes;  // the button that goes on
    DialogWord files;
    DialogWord all_files;
};

inline constexpr DialogTexts kDialogTexts{
    .open_title = {"Open", "Buka"},
    .save_title = {"Save As", "Simpan Sebagai"},
    .folder_title = {"Find Directory", "Pilih Folder"},
    .file_name = {"File name:", "Nama file:"},
    .file_type = {"Files of type:", "Jenis file:"},
    .look_in = {"Look in:", "Lihat di:"},
    .open = {"Open", "Buka"},
    .save = {"Save", "Simpan"},
    .choose = {"Choose", "Pilih"},
    .cancel = {"Cancel", "Batal"},
    .ok = {"OK", "Oke"},
    .yes = {"OK", "Ya"},
    .files = {"Files", "File"},
    .all_files = {"All Files", "Semua File"},
};

// The language the dialogs speak: "id" is Indonesian, any other language English.
struct DialogLanguage {
    bool indonesian = false;

    const char* operator()(const DialogWord& word) const { return indonesian ? word.id : word.en; }
};

inline DialogLanguage dialog_language(std::string_view language) {
    return {language == "id"};
}

}  // namespace kivoro::shell
