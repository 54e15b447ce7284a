#pragma once

// Line families of the local reply router: empathy for the user's feeling, venting, affection,
// and the generic reply. `message` is the trimmed, lower-cased user message.

#include <string>
#include <string_view>

#include "records/local_time.hpp"
#include "records/records.hpp"

namespace kivoro {

// The comforting line for the user's feeling ("sad", "angry", "happy", "sleepy", "worried",
// "excited"; any other word gets a plain "I am here" line).
std::string empathy_reply_en(std::string_view prefix, std::string_view user,
                             std::string_view signal);
std::string empathy_reply_id(std::string_view prefix, std::string_view user,
                             std::string_view signal);

// One of four listening lines.
std::string venting_reply_en(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message);
std::string venting_reply_id(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message);

// One of four thank-you lines for a compliment.
std::string affection_reply_en(std::string_view prefix, std::string_view user,
                               const BexoProfile& profile, std::string_view message);
std::string affection_reply_id(std::string_view prefix, std::string_view user,
                               const BexoProfile& profile, std::string_view message);

// Lead line (question or statement), follow-up, needs clause and time tail, joined. Reads the
// local clock; the overloads with `at` use the given time instead.
std::string generic_reply_en(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message);
std::string generic_reply_en(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message,
                             LocalClockReading at);
std::string generic_reply_id(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message);
std::string generic_reply_id(std::string_view prefix, std::string_view user,
                             const BexoProfile& profile, std::string_view message,
                             LocalClockReading at);

}  // namespace kivoro
