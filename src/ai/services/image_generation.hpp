#pragma once

// Image generation through the AI service's image endpoint.

#include <string>
#include <string_view>

#include "ai/config/ai_config.hpp"
#include "records/result.hpp"

namespace kivoro {

// The picture's address: the "url" the service returns, or a "data:image/png;base64," address
// of its "b64_json". Failures: "OPENAI_API_KEY is not set", "image prompt cannot be empty",
// "status={status} body={body}", "image generation succeeded but no image URL returned", the
// client's text or the JSON reader's text.
Result<std::string, std::string> generate_image_url(const AiConfig& config,
                                                    std::string_view prompt);

}  // namespace kivoro
