#pragma once

// Minisign (Ed25519) signatures: the public key and signature texts and their check. Both
// texts may be given as the key or signature file itself or as the standard Base64 of it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/result.hpp"

namespace kivoro {

struct MinisignPublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

// The key file ("untrusted comment: …" line, key line), its Base64, or the key line alone.
Result<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text);

// Checks `data` against a signature file text (or its Base64): the key id, the signature over
// the data (legacy "Ed", or "ED" over its BLAKE2b-512 hash) and the global signature over the
// trusted comment (its exact bytes, without the line ending). Any mismatch is a failure; a
// valid signature gives its trusted comment.
Result<std::string, std::string> verify_minisign(std::string_view data,
                                                 std::string_view signature_text,
                                                 const MinisignPublicKey& key);

}  // namespace kivoro
