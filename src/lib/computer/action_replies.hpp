#pragma once

// What the pet says after a computer action, in both languages, and the mood of each action.

#include <string_view>

#include "lib/computer/computer_action.hpp"
#include "records/bilingual.hpp"

namespace kivoro::action_text {

inline constexpr BilingualText kOpenedUrl{.en = "Done, I opened {0} in your browser.",
                                          .id = "Siap, aku sudah buka {0} di browser kamu."};
inline constexpr BilingualText kOpenedBrowser{.en = "Done, I opened your browser.",
                                              .id = "Siap, browser sudah kubuka."};
inline constexpr BilingualText kOpenedBrowserAt{.en = "Done, browser is open at {0}.",
                                                .id = "Siap, browser sudah kubuka ke {0}."};
inline constexpr BilingualText kLaunchedApp{.en = "Done, I launched {0}.",
                                            .id = "Siap, aku sudah jalankan aplikasi {0}."};
// Also the reply of an opened path.
inline constexpr BilingualText kOpened{.en = "Done, I opened {0}.",
                                       .id = "Siap, aku sudah buka {0}."};
inline constexpr BilingualText kMusicPlaying{
    .en =
        "Done. I started Spotify playback for \"{0}\". If it is not the right track, tell me "
        "\"next\" or mention the exact title.",
    .id =
        "Siap. Aku sudah mulai memutar Spotify untuk \"{0}\". Kalau belum pas, bilang \"next\" "
        "atau sebut judul yang lebih spesifik."};
inline constexpr BilingualText kMusicSearchOpened{
    .en =
        "Done. I opened Spotify search for \"{0}\". Pick the track once, then I can continue with "
        "play/pause/next controls.",
    .id =
        "Siap. Aku sudah buka pencarian Spotify untuk \"{0}\". Pilih lagunya sekali, lalu aku bisa "
        "lanjut kontrol play/pause/next."};
inline constexpr BilingualText kMusicPlayPause{
    .en = "Done, Spotify play/pause executed.",
    .id = "Siap, kontrol play/pause Spotify sudah dijalankan."};
inline constexpr BilingualText kMusicNext{.en = "Done, moved to next Spotify track.",
                                          .id = "Siap, pindah ke lagu Spotify berikutnya."};
inline constexpr BilingualText kMusicPrevious{.en = "Done, moved to previous Spotify track.",
                                              .id = "Siap, kembali ke lagu Spotify sebelumnya."};
inline constexpr BilingualText kCalendarOpened{
    .en = "Done, I opened your calendar app ({0}).",
    .id = "Siap, aku sudah buka aplikasi kalender ({0})."};
inline constexpr BilingualText kEventCreated{
    .en = "Done. I created calendar event \"{0}\" at {1} for {2} minutes.",
    .id = "Siap. Aku sudah bikin event kalender \"{0}\" pada {1} selama {2} menit."};
inline constexpr BilingualText kCalendarNeedsTime{
    .en =
        R"txt(I can create it directly, but I need exact time first. Example: "Create calendar event \"Meeting with Riko\" tomorrow at 09:00 for 60 minutes" or `/control create_calendar_event "Meeting with Riko" | 2026-04-07 09:00 | 60`.)txt",
    .id =
        R"txt(Aku bisa bikin langsung di kalender, tapi butuh waktu yang jelas dulu. Contoh: "Bikin jadwal kalender \"Meeting dengan Riko\" besok jam 09:00 selama 60 menit" atau `/control create_calendar_event "Meeting dengan Riko" | 2026-04-07 09:00 | 60`.)txt"};
inline constexpr BilingualText kPathNotFound{.en = "Path not found: {0}",
                                             .id = "Path tidak ditemukan: {0}"};
inline constexpr BilingualText kOpenOutsideHome{
    .en = "For safety, I can only open paths inside your home folder.",
    .id = "Untuk keamanan, aku hanya boleh buka path di dalam folder home kamu."};
inline constexpr BilingualText kNoteEmpty{.en = "The note text is empty.",
                                          .id = "Isi catatan masih kosong."};
inline constexpr BilingualText kNoteSaved{.en = "Done. Your note is saved to Apple Notes.",
                                          .id = "Siap. Catatanmu sudah kusimpan ke Apple Notes."};
inline constexpr BilingualText kNoteSavedAsFile{
    .en =
        "I could not save directly to Apple Notes, but I saved the note as a file and opened it "
        "for you.",
    .id =
        "Aku belum bisa menulis langsung ke Apple Notes, tapi catatannya sudah kusimpan sebagai "
        "file dan langsung kubuka untukmu."};
// Where no notes program can be scripted: the note is a file, opened for the user.
inline constexpr BilingualText kNoteSavedToFile{
    .en = "Done. I saved your note as a file and opened it: {0}",
    .id = "Siap. Catatanmu sudah kusimpan sebagai file dan kubuka: {0}"};
inline constexpr BilingualText kEditOutsideHome{
    .en = "For safety, I can only edit files inside your home folder.",
    .id = "Untuk keamanan, aku hanya boleh edit file di dalam folder home kamu."};
inline constexpr BilingualText kEditProtected{
    .en =
        "For safety, I do not edit hidden files or folders (names that start with a dot) or "
        "Kivoro's own data.",
    .id =
        "Demi keamanan, aku tidak mengedit file atau folder tersembunyi (nama yang diawali titik) "
        "atau data Kivoro sendiri."};
inline constexpr BilingualText kFileReplaced{.en = "Done, I replaced file content: {0}",
                                             .id = "Siap, konten file sudah aku ganti: {0}"};
inline constexpr BilingualText kFileAppended{.en = "Done, I appended to file: {0}",
                                             .id = "Siap, aku sudah tambahkan ke file: {0}"};
inline constexpr BilingualText kCopyEmpty{.en = "Text to copy is empty.",
                                          .id = "Teks untuk disalin masih kosong."};
inline constexpr BilingualText kCopied{.en = "Done, the text is copied to clipboard.",
                                       .id = "Siap, teksnya sudah aku salin ke clipboard."};

// Single-language error of a calendar event that could not be created.
inline constexpr std::string_view kCalendarEventFailed = "failed to create macOS Calendar event";

// Single-language error of every action that needs the home folder.
inline constexpr std::string_view kHomeNotFound = "home directory tidak ditemukan";

}  // namespace kivoro::action_text

namespace kivoro {

// The mood word of a successful run of the action's variant.
std::string_view action_mood(const ComputerControlAction& action);

}  // namespace kivoro
