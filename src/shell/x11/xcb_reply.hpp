#pragma once

#include <cstdlib>
#include <memory>

namespace kivoro::shell {

// An xcb reply, freed with the C allocator as xcb asks.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XcbReply<Reply> owned(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

}  // namespace kivoro::shell
