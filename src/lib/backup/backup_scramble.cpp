#include "lib/backup/backup_scramble.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace kivoro {

namespace {

constexpr std::string_view kScramblerLabel = "kivoro-local-backup-stream";
static_assert(kScramblerLabel.size() == 26);

std::atomic<std::uint64_t> backup_nonce_counter{1};

using Digest = std::array<unsigned char, crypto_hash_sha256_BYTES>;

void put_le64(unsigned char* out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

Digest sha256(const unsigned char* data, std::size_t size) {
    [[maybe_unused]] static const int sodium_ready = sodium_init();
    Digest digest{};
    crypto_hash_sha256(digest.data(), data, size);
    return digest;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
    const Digest digest =
        sha256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (const unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

std::string xor_with_backup_keystream(std::string_view data, std::string_view nonce) {
    std::string out(data);
    if (data.empty()) return out;
    // label | nonce | block index; only the index changes from block to block.
    std::string input;
    input.reserve(kScramblerLabel.size() + nonce.size() + 8);
    input.append(kScramblerLabel).append(nonce).append(8, '\0');
    auto* message = reinterpret_cast<unsigned char*>(input.data());
    unsigned char* index_bytes = message + input.size() - 8;

    std::uint64_t block = 0;
    for (std::size_t offset = 0; offset < out.size(); offset += crypto_hash_sha256_BYTES, ++block) {
        put_le64(index_bytes, block);
        const Digest keystream = sha256(message, input.size());
        const std::size_t end = std::min(out.size(), offset + keystream.size());
        for (std::size_t j = offset; j < end; ++j) {
            out[j] = static_cast<char>(static_cast<unsigned char>(out[j]) ^ keystream[j - offset]);
        }
    }
    return out;
}

std::string derive_backup_nonce(std::uint64_t counter, std::int64_t unix_nanos) {
    std::array<unsigned char, kScramblerLabel.size() + 16> input{};
    std::copy(kScramblerLabel.begin(), kScramblerLabel.end(), input.begin());
    put_le64(input.data() + kScramblerLabel.size(), counter);
    put_le64(input.data() + kScramblerLabel.size() + 8, static_cast<std::uint64_t>(unix_nanos));
    const Digest digest = sha256(input.data(), input.size());
    return std::string(reinterpret_cast<const char*>(digest.data()), kBackupNonceBytes);
}

std::uint64_t take_backup_nonce_counter() {
    return backup_nonce_counter.fetch_add(1, std::memory_order_seq_cst);
}

std::uint64_t peek_backup_nonce_counter() {
    return backup_nonce_counter.load();
}

}  // namespace kivoro
