#include "lib/companion/pet_action_lines.hpp"

#include <array>
#include <cstddef>
#include <span>

#include "db/pet_actions.hpp"
#include "records/bilingual.hpp"

namespace kivoro {

namespace {

// {0} the address, {1} the waiting time.
constexpr BilingualLine kStartedFeedLines[] = {
    {.en = "Yummy mode on, {0}. I am eating now and will finish in about {1}.",
     .id = "Mode makan aktif, {0}. Aku lagi makan dulu dan selesai sekitar {1}.",
     .mood = "happy"},
    {.en = "Snack break started, {0}. Give me around {1}, then I am back.",
     .id = "Jam nyam dimulai, {0}. Kasih aku sekitar {1}, habis itu lanjut lagi.",
     .mood = "playful"},
    {.en = "Fuel refill in progress, {0}. I am on meal mode for about {1}.",
     .id = "Isi tenaga dulu ya, {0}. Sesi makan ini selesai kira-kira {1}.",
     .mood = "proud"},
    {.en = "Tiny dinner time now, {0}. I should be done in around {1}.",
     .id = "Aku lagi makan manis sekarang, {0}. Estimasi selesai sekitar {1}.",
     .mood = "happy"},
    {.en = "Food routine started, {0}. Let me finish this in about {1}.",
     .id = "Rutinitas makan jalan, {0}. Tunggu sekitar {1} ya.",
     .mood = "calm"},
    {.en = "I am munching happily now, {0}. Meal cycle completes in around {1}.",
     .id = "Nyam-nyam mode nyala, {0}. Aku beres sekitar {1}.",
     .mood = "playful"},
};

constexpr BilingualLine kStartedRestLines[] = {
    {.en = "I am taking a proper recharge break now, {0}. I will be back in about {1}.",
     .id = "Aku lagi recharge istirahat dulu ya, {0}. Aku balik sekitar {1}.",
     .mood = "sleepy"},
    {.en = "Rest mode started, {0}. Give me around {1} to recover.",
     .id = "Mode istirahat dimulai, {0}. Kasih aku sekitar {1} buat pulih.",
     .mood = "calm"},
    {.en = "Power nap activated, {0}. I should return in about {1}.",
     .id = "Power nap aktif, {0}. Aku bangun lagi kira-kira {1}.",
     .mood = "sleepy"},
    {.en = "Cooling down my system for a bit, {0}. I need around {1}.",
     .id = "Aku lagi pendinginan sistem dulu, {0}. Perlu sekitar {1}.",
     .mood = "calm"},
    {.en = "Recharge sequence is running, {0}. I will be back in about {1}.",
     .id = "Sekuens recharge sedang jalan, {0}. Aku balik sekitar {1}.",
     .mood = "sleepy"},
    {.en = "Short rest break accepted, {0}. See you again in around {1}.",
     .id = "Rest singkatnya aku mulai ya, {0}. Ketemu lagi sekitar {1}.",
     .mood = "happy"},
};

constexpr BilingualLine kBusyLines[] = {
    {.en = "One step at a time, {0}. I am still busy. Please wait about {1}.",
     .id = "Pelan-pelan ya, {0}. Aku masih proses. Tunggu sekitar {1} dulu.",
     .mood = "calm"},
    {.en = "I am still in the middle of this routine, {0}. Give me around {1} first.",
     .id = "Aku masih ngerjain siklus yang ini, {0}. Kasih jeda sekitar {1} ya.",
     .mood = "curious"},
    {.en = "Hold on a bit, {0}. I am finishing my current cycle, about {1} left.",
     .id = "Bentar ya, {0}. Aku lagi beresin proses sekarang, sisa kira-kira {1}.",
     .mood = "calm"},
    {.en = "I hear you, {0}, but I am still processing this part. Try again in about {1}.",
     .id = "Aku denger kok, {0}, tapi prosesku belum selesai. Coba lagi sekitar {1}.",
     .mood = "focused"},
    {.en = "Tiny patience mode, {0}. I am not done yet, around {1} more.",
     .id = "Mode sabar dikit ya, {0}. Aku belum selesai, sisa sekitar {1}.",
     .mood = "playful"},
};

constexpr BilingualLine kFeedCooldownLines[] = {
    {.en = "I still feel full, {0}. Let me finish digesting first. Try again in about {1}.",
     .id = "Aku masih kenyang, {0}. Kasih jeda dulu ya. Coba lagi sekitar {1}.",
     .mood = "playful"},
    {.en = "Meal cooldown is still running, {0}. I can eat again in around {1}.",
     .id = "Cooldown makan masih jalan, {0}. Aku bisa makan lagi sekitar {1}.",
     .mood = "calm"},
    {.en = "Tiny tummy says pause first, {0}. Feed me again in about {1}.",
     .id = "Perut virtualku bilang pause dulu, {0}. Feed lagi sekitar {1} ya.",
     .mood = "playful"},
    {.en = "I am not ready for another bite yet, {0}. Give me around {1}.",
     .id = "Aku belum siap buat suapan berikutnya, {0}. Tunggu sekitar {1}.",
     .mood = "curious"},
    {.en = "Still digesting here, {0}. Let us feed again in about {1}.",
     .id = "Aku masih proses cerna dulu, {0}. Nanti kasih makan lagi sekitar {1}.",
     .mood = "happy"},
};

constexpr BilingualLine kRestCooldownLines[] = {
    {.en = "I just rested, {0}. I can rest again in about {1}.",
     .id = "Aku baru istirahat, {0}. Aku bisa rest lagi sekitar {1}.",
     .mood = "calm"},
    {.en = "Rest cooldown is still active, {0}. Let me rest again in around {1}.",
     .id = "Cooldown istirahat masih aktif, {0}. Aku bisa rest lagi kira-kira {1}.",
     .mood = "focused"},
    {.en = "I am still fresh from the last break, {0}. Next rest window opens in about {1}.",
     .id = "Aku masih fresh dari jeda tadi, {0}. Slot rest berikutnya sekitar {1}.",
     .mood = "happy"},
    {.en = "No extra nap yet, {0}. Try rest again in around {1}.",
     .id = "Belum bisa nap lagi ya, {0}. Coba rest lagi sekitar {1}.",
     .mood = "playful"},
    {.en = "I am okay for now, {0}. We can run another rest cycle in about {1}.",
     .id = "Sekarang aku masih oke, {0}. Siklus rest berikutnya bisa mulai sekitar {1}.",
     .mood = "calm"},
};

constexpr BilingualLine kNotHungryLines[] = {
    {.en = "Thanks for caring, {0}. I am not hungry right now, so I will pass this one.",
     .id = "Makasih udah perhatian, {0}. Aku belum lapar sekarang, jadi aku skip dulu ya.",
     .mood = "happy"},
    {.en = "I am still pretty full, {0}. Save the next feed for later, okay?",
     .id = "Aku masih cukup kenyang, {0}. Simpan feed berikutnya buat nanti ya.",
     .mood = "playful"},
    {.en = "My hunger bar is still safe, {0}. Let me skip food for now.",
     .id = "Bar lapar aku masih aman, {0}. Untuk sekarang makan dulu nggak perlu.",
     .mood = "calm"},
    {.en = "I appreciate it, {0}, but I do not need food yet.",
     .id = "Aku apresiasi banget, {0}, tapi aku belum butuh makan sekarang.",
     .mood = "proud"},
    {.en = "Not hungry yet, {0}. I will ask when I really need food.",
     .id = "Belum lapar nih, {0}. Nanti kalau butuh, aku yang minta duluan ya.",
     .mood = "curious"},
};

constexpr BilingualLine kTooEnergeticLines[] = {
    {.en = "I still have plenty of energy, {0}. Let me keep going before we take another rest.",
     .id = "Energi aku masih penuh, {0}. Kita lanjut dulu sebelum rest lagi ya.",
     .mood = "happy"},
    {.en = "My battery is still high, {0}. I am not ready for rest yet.",
     .id = "Baterai aku masih tinggi, {0}. Aku belum siap istirahat dulu.",
     .mood = "playful"},
    {.en = "I still feel fresh right now, {0}. Let us rest a bit later.",
     .id = "Aku masih fresh sekarang, {0}. Rest-nya nanti dulu ya.",
     .mood = "calm"},
    {.en = "Not tired yet, {0}. I can keep moving for now.",
     .id = "Belum capek nih, {0}. Aku masih bisa jalan terus dulu.",
     .mood = "proud"},
    {.en = "I appreciate the rest offer, {0}, but my energy is still full.",
     .id = "Makasih udah tawarin rest, {0}, tapi energiku masih penuh.",
     .mood = "curious"},
};

// Five lines always, then two while tired and one while hungry.
constexpr BilingualLine kPlayLimitLines[] = {
    {.en = "Hey {0}, play mode is cooling down first. We already did 2 rounds this hour. Let me "
           "reset for about {1}.",
     .id = "Hei {0}, mode main lagi cooldown dulu ya. Kita udah 2 ronde dalam 1 jam ini. Coba lagi "
           "sekitar {1}.",
     .mood = "calm"},
    {.en = "Mini game break first, {0}. I am locking play after 2 rounds per hour. Try again in "
           "around {1}.",
     .id = "Mainnya jeda sebentar dulu, {0}. Batas 2 ronde per jam sudah kepakai. Lanjut lagi "
           "kira-kira {1}.",
     .mood = "curious"},
    {.en = "I am pausing our play streak for now, {0}. Rule cap reached this hour. We can continue "
           "in about {1}.",
     .id = "Aku tahan dulu mode hebohnya ya, {0}. Cap main per jam sudah kena. Kita gas lagi "
           "sekitar {1}.",
     .mood = "playful"},
    {.en = "Play queue is capped right now, {0}. Two rounds are done for this hour. Come back in "
           "around {1} and we go wild again.",
     .id = "Antri mainnya aku pause dulu, {0}. Dua ronde sudah jalan jam ini. Balik lagi sekitar "
           "{1}, nanti kita bikin atraksi baru.",
     .mood = "proud"},
    {.en = "Hold that fun button a bit, {0}. I need a short cooldown after 2 rounds. Retry in "
           "about {1}.",
     .id = "Tombol serunya ditahan bentar ya, {0}. Aku perlu cooldown dulu sekitar {1} sebelum "
           "ronde berikutnya.",
     .mood = "calm"},
    {.en = "I want to play more too, {0}, but my energy is dipping. Let me breathe for {1}, then "
           "we continue.",
     .id = "Aku pengen lanjut main juga, {0}, tapi energi aku lagi turun. Kasih jeda {1}, nanti "
           "kita lanjut heboh.",
     .mood = "sleepy"},
    {.en = "My batteries are a bit low, {0}. I will play again after this cooldown in around {1}.",
     .id = "Baterai aku lagi agak drop, {0}. Abis cooldown sekitar {1}, kita main lagi.",
     .mood = "sleepy"},
    {.en =
         "I am a little hungry now, {0}. Give me about {1}, then we can jump back into play mode.",
     .id = "Perut virtualku mulai keroncongan, {0}. Tunggu sekitar {1}, habis itu aku siap main "
           "lagi.",
     .mood = "worried"},
};

constexpr BilingualLine kForcedSleepLine = {
    .en =
        "I cannot do that yet, {0}. I am in forced rest mode because my energy hit zero. I will "
        "wake up in {1}.",
    .id =
        "Aku belum bisa lakukan itu, {0}. Aku lagi fase istirahat paksa karena energiku habis. Aku "
        "bangun lagi sekitar {1}.",
    .mood = "sleepy"};

// A play line is "{opener}, {address}! {phrase}. {closer}" for every opener and phrase.
constexpr BilingualText kPlayOpeners[] = {
    {.en = "Play burst complete", .id = "Ronde main kelar"},
    {.en = "Mini show landed", .id = "Mini show beres"},
    {.en = "Tiny stage mode unlocked", .id = "Mode panggung mini aktif"},
    {.en = "Glow performance delivered", .id = "Performa glow selesai"},
    {.en = "Freestyle packet sent", .id = "Paket freestyle sudah jalan"},
    {.en = "Cute stunt sequence done", .id = "Atraksi lucu sukses"},
};

constexpr BilingualText kPlayPhrases[] = {
    {.en = "I did a spin-pop combo", .id = "Aku tadi combo spin-pop cepat"},
    {.en = "I switched into zig-zag dance mode", .id = "Aku ganti ke dance zig-zag mini"},
    {.en = "I dropped a tiny moonwalk", .id = "Aku sempat moonwalk mungil"},
    {.en = "I ran a bounce-and-wink routine", .id = "Aku jalanin rutinitas bounce + kedip"},
    {.en = "I launched a robot shuffle burst", .id = "Aku buka shuffle robot kilat"},
    {.en = "I mixed a sparkle pose with a fast turn", .id = "Aku mix pose gemes + putaran cepat"},
    {.en = "I did a tiny side-hop groove", .id = "Aku sempat side-hop groove mini"},
    {.en = "I executed a playful neon freestyle", .id = "Aku eksekusi freestyle neon playful"},
};

constexpr BilingualText kPlayClosers[] = {
    {.en = "Want another style right away?", .id = "Mau aku ganti style lagi sekarang?"},
    {.en = "That one felt extra lively.", .id = "Ronde ini kerasa heboh banget."},
    {.en = "I can do a different trick next round.", .id = "Next round aku bisa kasih trik lain."},
    {.en = "My circuits are in fun mode now.", .id = "Sirkuit seruku lagi nyala penuh."},
    {.en = "I am ready for another heboh round.", .id = "Aku siap ronde heboh berikutnya."},
    {.en = "That was seriously fun.", .id = "Ini tadi beneran seru."},
};

constexpr std::string_view kPlayMoods[] = {"playful", "excited", "happy", "curious", "proud"};

constexpr std::string_view kPlayPattern = "{0}, {1}! {2}. {3}";

// {0} the address, {1} the bond after the play.
constexpr BilingualLine kPlayBondLine = {
    .en = "Play chain complete, {0}! Bond is now {1}/100, and I am ready for another random stunt.",
    .id =
        "Ronde main selesai, {0}! Ikatan kita sekarang {1}/100 dan aku siap kasih atraksi random "
        "lagi.",
    .mood = "playful"};

constexpr std::uint32_t kPlayLimitTiredBelowEnergy = 26;
constexpr std::uint32_t kPlayLimitHungryBelow = 21;
constexpr std::size_t kPlayLimitBaseLines = 5;

// Outcomes whose lines carry the waiting time, with their catalogue and picker salts
// (FNV-1a of "{outcome}_en" / "{outcome}_id").
struct OutcomeCatalogue {
    std::string_view outcome;
    std::span<const BilingualLine> lines;
    std::uint64_t salt_en;
    std::uint64_t salt_id;
};

const OutcomeCatalogue kCatalogues[] = {
    {.outcome = kOutcomeStartedFeed, .lines = kStartedFeedLines, .salt_en = 0, .salt_id = 0},
    {.outcome = kOutcomeStartedRest, .lines = kStartedRestLines, .salt_en = 0, .salt_id = 0},
    {.outcome = kOutcomeRejectBusy,
     .lines = kBusyLines,
     .salt_en = 0x09C1E3C983F391DCULL,
     .salt_id = 0x0998DDC983D08296ULL},
    {.outcome = kOutcomeRejectFeedCooldown,
     .lines = kFeedCooldownLines,
     .salt_en = 0x835D515A3B1E2351ULL,
     .salt_id = 0x836A675A3B28D30FULL},
    {.outcome = kOutcomeRejectNotHungry,
     .lines = kNotHungryLines,
     .salt_en = 0x25A79BF17BB6C34AULL,
     .salt_id = 0x25D091F17BD9B760ULL},
    {.outcome = kOutcomeRejectRestCooldown,
     .lines = kRestCooldownLines,
     .salt_en = 0x5E4CBA1AED5BF8B3ULL,
     .salt_id = 0x5E5AE41AED687D6DULL},
    {.outcome = kOutcomeRejectTooEnergetic,
     .lines = kTooEnergeticLines,
     .salt_en = 0xCBC9376DD08B9E7AULL,
     .salt_id = 0xCBF22D6DD0AE9290ULL},
    {.outcome = kOutcomeRejectPlayLimit,
     .lines = kPlayLimitLines,
     .salt_en = 0x32B30A6877FE3AA1ULL,
     .salt_id = 0x32C0E068780A309FULL},
};

// Outcomes whose lines name the waiting time.
constexpr std::string_view kTimedOutcomes[] = {
    kOutcomeStartedFeed,       kOutcomeStartedRest,        kOutcomeRejectBusy,
    kOutcomeRejectPlayLimit,   kOutcomeRejectFeedCooldown, kOutcomeRejectRestCooldown,
    kOutcomeRejectForcedSleep,
};

const OutcomeCatalogue* find_catalogue(std::string_view outcome) {
    for (const OutcomeCatalogue& c : kCatalogues) {
        if (c.outcome == outcome) return &c;
    }
    return nullptr;
}

LineVariant filled(const BilingualLine& line, bool english, std::string_view address,
                   std::string_view second) {
    return LineVariant{fill_placeholders(line.text(english), {address, second}),
                       std::string(line.mood)};
}

std::vector<LineVariant> play_ok_variants(bool english, std::string_view address,
                                          const BexoProfile& profile) {
    std::vector<LineVariant> out;
    out.reserve(std::size(kPlayOpeners) * std::size(kPlayPhrases) + 1);
    for (std::size_t i = 0; i < std::size(kPlayOpeners); ++i) {
        for (std::size_t j = 0; j < std::size(kPlayPhrases); ++j) {
            out.push_back(LineVariant{
                fill_placeholders(
                    kPlayPattern,
                    {kPlayOpeners[i].text(english), address, kPlayPhrases[j].text(english),
                     kPlayClosers[(i + j) % std::size(kPlayClosers)].text(english)}),
                std::string(kPlayMoods[(i + j) % std::size(kPlayMoods)])});
        }
    }
    out.push_back(filled(kPlayBondLine, english, address, std::to_string(profile.bond_level)));
    return out;
}

}  // namespace

std::vector<LineVariant> pet_action_variants(bool english, std::string_view address,
                                             std::string_view outcome, std::string_view eta,
                                             const BexoProfile& profile) {
    if (outcome == kOutcomePlayOk) return play_ok_variants(english, address, profile);
    if (outcome == kOutcomeRejectForcedSleep)
        return {filled(kForcedSleepLine, english, address, eta)};
    const OutcomeCatalogue* catalogue = find_catalogue(outcome);
    if (catalogue == nullptr) return {};

    std::vector<const BilingualLine*> rows;
    if (outcome == kOutcomeRejectPlayLimit) {
        for (std::size_t i = 0; i < kPlayLimitBaseLines; ++i) rows.push_back(&kPlayLimitLines[i]);
        if (profile.energy < kPlayLimitTiredBelowEnergy) {
            rows.push_back(&kPlayLimitLines[5]);
            rows.push_back(&kPlayLimitLines[6]);
        }
        if (profile.hunger < kPlayLimitHungryBelow) rows.push_back(&kPlayLimitLines[7]);
    } else {
        for (const BilingualLine& line : catalogue->lines) rows.push_back(&line);
    }

    std::vector<LineVariant> out;
    out.reserve(rows.size());
    for (const BilingualLine* row : rows) out.push_back(filled(*row, english, address, eta));
    return out;
}

std::uint64_t pet_action_salt(std::string_view outcome, bool english) {
    const OutcomeCatalogue* catalogue = find_catalogue(outcome);
    if (catalogue == nullptr) return 0;
    return english ? catalogue->salt_en : catalogue->salt_id;
}

LineVariant pet_action_line(const AppConfig& config, const BexoProfile& profile,
                            std::string_view /*action*/, std::string_view outcome,
                            std::uint32_t seconds, const std::vector<std::string>& recent_lines,
                            std::uint64_t seed) {
    const bool english = is_english(config.language);
    const std::string address = user_address(config);
    std::string eta;
    for (std::string_view timed : kTimedOutcomes) {
        if (timed == outcome) eta = format_eta(config.language, seconds);
    }
    std::vector<LineVariant> variants =
        pet_action_variants(english, address, outcome, eta, profile);
    if (variants.empty()) return LineVariant{"", "idle"};
    if (outcome == kOutcomeRejectForcedSleep) return variants.front();
    return pick_non_repeating_variant(variants, recent_lines,
                                      seed ^ pet_action_salt(outcome, english));
}

}  // namespace kivoro
