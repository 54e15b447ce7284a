/*
 * Looks up a compiled-in file by its exact request path and unpacks its Brotli stream into memory,
 * anew on each call.
 */
#include "lib/app/embedded_assets.hpp"

#include <brotli/decode.h>

namespace kivoro {

std::optional<ServedAsset> find_asset(const AssetTable& table, std::string_view path) {
    for (const EmbeddedAsset& asset : table.files) {
        if (asset.path != path) continue;
        ServedAsset served{std::string(asset.content_type), {}};
        BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
        if (state == nullptr) return std::nullopt;
        const uint8_t* next_in = asset.data;
        size_t available_in = asset.size;
        // Set so that the loop is entered; the decoder then decides when it ends.
        BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
        char buffer[64 * 1024];
        // Input position and decoder state carry over between rounds, while the output buffer
        // starts afresh: a body of 150000 bytes needs at least three rounds.
        while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            uint8_t* next_out = reinterpret_cast<uint8_t*>(buffer);
            size_t available_out = sizeof buffer;
            result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                                   &next_out, nullptr);
            served.body.append(buffer, sizeof buffer - available_out);
        }
        BrotliDecoderDestroyInstance(state);
        // A truncated stream ends the loop asking for more input, and is refused here instead of
        // being served in part.
        if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
        return served;
    }
    return std::nullopt;
}

}  // namespace kivoro
