#pragma once

// The backup's scrambler and checksum. The scrambler hides the plaintext from a casual look; it
// is not encryption (the label is part of every build).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivoro {

inline constexpr std::size_t kBackupNonceBytes = 16;

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// data XOR keystream, where block i of the keystream is SHA-256(label, nonce, i as 8 bytes
// little-endian). Applying it twice with the same nonce gives the data back.
std::string xor_with_backup_keystream(std::string_view data, std::string_view nonce);

// The first 16 bytes of SHA-256(label, counter as 8 bytes LE, unix_nanos as 8 bytes LE).
std::string derive_backup_nonce(std::uint64_t counter, std::int64_t unix_nanos);

// The process-wide export counter: 1 at process start; each call returns the current value and
// advances it by one (one atomic step, so concurrent exports never share a value).
std::uint64_t take_backup_nonce_counter();

// The value the next take_backup_nonce_counter() returns, without taking it.
std::uint64_t peek_backup_nonce_counter();

}  // namespace kivoro
