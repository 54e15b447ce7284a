/*
 * Reads minisign public keys and checks signature files against them with libsodium. Both kinds of
 * text take the same path: unwrap an outer Base64 layer if there is one, split into lines, decode
 * the Base64 lines and check their exact sizes. Verification then runs from cheap to costly:
 * shape, algorithm, key id, signature over the data, and last the signature over the trusted
 * comment. The comment is returned only after both signatures hold.
 */
#include "lib/updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "records/base64.hpp"

namespace kivoro {

namespace {

constexpr std::size_t kKeyBytes = 2 + 8 + 32;        // "Ed", key id, key
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;  // algorithm, key id, signature
// The trailing space belongs to the prefix; what follows it is the signed comment.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Signature files are a few hundred bytes; a longer text is not one.
constexpr std::size_t kMaxSignatureText = 8 * 1024;

bool sodium_ready() {
    // sodium_init gives 0 on the first success and 1 when already initialised, so both count. The
    // static keeps the first result, a failure too, for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string_view trim_blanks(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// The lines of a text without their line endings ("\n" or "\r\n") but otherwise as they are
// (the trusted comment is signed byte for byte); blank lines are left out.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only a carriage return in front of a line feed is part of the ending; one at the end of
        // the text stays on the line.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // Trimming serves the blank test only; the line is stored untrimmed, since cutting a
        // signed trailing space would break the comment's signature.
        if (!trim_blanks(line).empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool is_comment_line(std::string_view line) {
    return trim_blanks(line).starts_with("untrusted comment:");
}

// A text that holds a comment line is the file itself; otherwise it may be the Base64 of it.
std::string file_text_of(std::string_view text) {
    const std::string_view trimmed = trim_blanks(text);
    if (trimmed.find("untrusted comment:") != std::string_view::npos) return std::string(trimmed);
    if (auto decoded = base64_decode(trimmed)) {
        // The decoded text counts only if it shows a comment line. A bare key line is valid Base64
        // too, but decodes to key bytes and must be passed on as typed.
        if (decoded->find("untrusted comment:") != std::string::npos) return *decoded;
    }
    return std::string(trimmed);
}

}  // namespace

Result<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text) {
    const std::string file = file_text_of(text);
    const auto lines = lines_of(file);
    std::string_view key_line;
    // One line is the bare key, two are a comment and the key; any other count is refused.
    if (lines.size() == 1) {
        key_line = trim_blanks(lines[0]);
    } else if (lines.size() == 2 && is_comment_line(lines[0])) {
        key_line = trim_blanks(lines[1]);
    } else {
        return fail("invalid update public key: not a minisign public key");
    }
    const auto bytes = base64_decode(key_line);
    if (!bytes || bytes->size() != kKeyBytes || bytes->compare(0, 2, "Ed") != 0) {
        return fail("invalid update public key: not a minisign Ed25519 key");
    }
    MinisignPublicKey key;
    // Layout: bytes 0-1 the algorithm, 2-9 the key id, 10-41 the key. The size check above makes
    // these fixed copies stay in range.
    std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
    std::memcpy(key.key.data(), bytes->data() + 10, 32);
    return key;
}

Result<std::string, std::string> verify_minisign(std::string_view data,
                                                 std::string_view signature_text,
                                                 const MinisignPublicKey& key) {
    if (!sodium_ready()) return fail("signature check unavailable");
    if (signature_text.size() > kMaxSignatureText) return fail("invalid update signature");
    const std::string file = file_text_of(signature_text);
    const auto lines = lines_of(file);
    // Expected lines: untrusted comment, signature, trusted comment, global signature. The trusted
    // line is tested untrimmed because its bytes are signed.
    if (lines.size() != 4 || !is_comment_line(lines[0]) || !lines[2].starts_with(kTrustedPrefix)) {
        return fail("invalid update signature: not a minisign signature");
    }
    const auto sig = base64_decode(trim_blanks(lines[1]));
    const auto global = base64_decode(trim_blanks(lines[3]));
    if (!sig || sig->size() != kSignatureBytes || !global || global->size() != crypto_sign_BYTES) {
        return fail("invalid update signature: not a minisign signature");
    }
    // "ED" signs a hash of the data, "Ed" the data itself; the case of the second letter decides
    // which bytes are verified below.
    const bool prehashed = sig->compare(0, 2, "ED") == 0;
    if (!prehashed && sig->compare(0, 2, "Ed") != 0) {
        return fail("invalid update signature: unknown algorithm");
    }
    // The id only gives a clearer error for a wrong key; the proof is the signature check itself.
    if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0) {
        return fail("update signature was made with another key");
    }
    const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 10);

    // Starts as a failure, so only a verification that returns 0 can pass.
    int checked = -1;
    if (prehashed) {
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()),
                           data.size(), nullptr, 0);
        checked = crypto_sign_verify_detached(signature, hash, sizeof hash, key.key.data());
    } else {
        checked = crypto_sign_verify_detached(signature,
                                              reinterpret_cast<const unsigned char*>(data.data()),
                                              data.size(), key.key.data());
    }
    if (checked != 0) return fail("update signature does not match the archive");

    // The trusted comment is signed together with the signature.
    const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
    // The global signature covers the 64 raw signature bytes followed directly by the comment,
    // without its prefix. This ties the comment to this one signature: it cannot be moved to
    // another.
    std::string signed_comment(sig->data() + 10, 64);
    signed_comment.append(comment);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.key.data()) != 0) {
        return fail("update signature's trusted comment does not match");
    }
    return std::string(comment);
}

}  // namespace kivoro
