#pragma once

// What the pet says after a computer action, in both languages, and the mood of each action.

#include <string_view>

#include "lib/computer/computer_action.hpp"
#include "records/bilingual.hpp"

namespace kivoro::action_text {

inline constexpr BilingualText kOpenedUrl{"Done, I opened {0} in your browser.",
                                          "Siap, aku sudah buka {0} di browser kamu."};
inline constexpr BilingualText kOpenedBrowser{"Done, I opened your browser.",
                                              "Siap, browser sudah kubuka."};
inline constexpr BilingualText kOpenedBrowserAt{"Done, browser is open at {0}.",
                                                "Siap, browser sudah kubuka ke {0}."};
inline constexpr BilingualText kLaunchedApp{"Done, I launched {0}.",
                                            "Siap, aku sudah jalankan aplikasi {0}."};
// Also the reply of an opened path.
inline constexpr BilingualText kOpened{"Done, I opened {0}.", "Siap, aku sudah buka {0}."};
inline constexpr BilingualText kMusicPlaying{
    "Done. I started Spotify playback for \"{0}\". If it is not the right track, tell me "
    "\"next\" or mention the exact title.",
    "Siap. Aku sudah mulai memutar Spotify untuk \"{0}\". Kalau belum pas, bilang \"next\" atau "
    "sebut judul yang lebih spesifik."};
inline constexpr BilingualText kMusicSearchOpened{
    "Done. I opened Spotify search for \"{0}\". Pick the track once, then I can continue with "
    "play/pause/next controls.",
    "Siap. Aku sudah buka pencarian Spotify untuk \"{0}\". Pilih lagunya sekali, lalu aku bisa "
    "lanjut kontrol play/pause/next."};
inline constexpr BilingualText kMusicPlayPause{
    "Done, Spotify play/pause executed.", "Siap, kontrol play/pause Spotify sudah dijalankan."};
inline constexpr BilingualText kMusicNext{"Done, moved to next Spotify track.",
                                          "Siap, pindah ke lagu Spotify berikutnya."};
inline constexpr BilingualText kMusicPrevious{"Done, moved to previous Spotify track.",
                                              "Siap, kembali ke lagu Spotify sebelumnya."};
inline constexpr BilingualText kCalendarOpened{"Done, I opened your calendar app ({0}).",
                                               "Siap, aku sudah buka aplikasi kalender ({0})."};
inline constexpr BilingualText kEventCreated{
    "Done. I created calendar event \"{0}\" at {1} for {2} minutes.",
    "Siap. Aku sudah bikin event kalender \"{0}\" pada {1} selama {2} menit."};
inline constexpr BilingualText kCalendarNeedsTime{
    R"txt(I can create it directly, but I need exact time first. Example: "Create calendar event \"Meeting with Riko\" tomorrow at 09:00 for 60 minutes" or `/control create_calendar_event "Meeting with Riko" | 2026-04-07 09:00 | 60`.)txt",
    R"txt(Aku bisa bikin langsung di kalender, tapi butuh waktu yang jelas dulu. Contoh: "Bikin jadwal kalender \"Meeting dengan Riko\" besok jam 09:00 selama 60 menit" atau `/control create_calendar_event "Meeting dengan Riko" | 2026-04-07 09:00 | 60`.)txt"};
inline constexpr BilingualText kPathNotFound{"Path not found: {0}", "Path tidak ditemukan: {0}"};
inline constexpr BilingualText kOpenOutsideHome{
    "For safety, I can only open paths inside your home folder.",
    "Untuk keamanan, aku hanya boleh buka path di dalam folder home kamu."};
inline constexpr BilingualText kNoteEmpty{"The note text is empty.", "Isi catatan masih kosong."};
inline constexpr BilingualText kNoteSaved{"Done. Your note is saved to Apple Notes.",
                                          "Siap. Catatanmu sudah kusimpan ke Apple Notes."};
inline constexpr BilingualText kNoteSavedAsFile{
    "I could not save directly to Apple Notes, but I saved the note as a file and opened it for "
    "you.",
    "Aku belum bisa menulis langsung ke Apple Notes, tapi catatannya sudah kusimpan sebagai file "
    "dan langsung kubuka untukmu."};
// Where no notes program can be scripted: the note is a file, opened for the user.
inline constexpr BilingualText kNoteSavedToFile{
    "Done. I saved your note as a file and opened it: {0}",
    "Siap. Catatanmu sudah kusimpan sebagai file dan kubuka: {0}"};
inline constexpr BilingualText kEditOutsideHome{
    "For safety, I can only edit files inside your home folder.",
    "Untuk keamanan, aku hanya boleh edit file di dalam folder home kamu."};
inline constexpr BilingualText kEditProtected{
    "For safety, I do not edit hidden files or folders (names that start with a dot) or Kivoro's "
    "own data.",
    "Demi keamanan, aku tidak mengedit file atau folder tersembunyi (nama yang diawali titik) atau "
    "data Kivoro sendiri."};
inline constexpr BilingualText kFileReplaced{"Done, I replaced file content: {0}",
                                             "Siap, konten file sudah aku ganti: {0}"};
inline constexpr BilingualText kFileAppended{"Done, I appended to file: {0}",
                                             "Siap, aku sudah tambahkan ke file: {0}"};
inline constexpr BilingualText kCopyEmpty{"Text to copy is empty.",
                                          "Teks untuk disalin masih kosong."};
inline constexpr BilingualText kCopied{"Done, the text is copied to clipboard.",
                                       "Siap, teksnya sudah aku salin ke clipboard."};

// Single-language error of a calendar event that could not be created.
inline constexpr std::string_view kCalendarEventFailed = "failed to create macOS Calendar event";

// Single-language error of every action that needs the home folder.
inline constexpr std::string_view kHomeNotFound = "home directory tidak ditemukan";

}  // namespace kivoro::action_text

namespace kivoro {

// The mood word of a successful run of the action's variant.
std::string_view action_mood(const ComputerControlAction& action);

}  // namespace kivoro
