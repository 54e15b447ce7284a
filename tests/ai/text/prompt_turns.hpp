/*
 * Builds chat turns by setting just the role and content of a ChatMessage, singly or as a batch of
 * "user" turns that keeps the order of the given strings, oldest first.
 */
#pragma once

// Chat turns for the prompt tests.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "records/records.hpp"

namespace kivoro::prompt_testing {

inline ChatMessage turn(std::string role, std::string content) {
    ChatMessage m;
    m.role = std::move(role);
    m.content = std::move(content);
    return m;
}

inline std::vector<ChatMessage> user_turns(std::initializer_list<std::string> contents) {
    std::vector<ChatMessage> out;
    for (const std::string& c : contents) out.push_back(turn("user", c));
    return out;
}

}  // namespace kivoro::prompt_testing
