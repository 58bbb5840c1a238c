// Framing of server messages on the TCP link. A box on the wire, all big-endian:
// u32 length of what follows, u32 cmd, i32 ret, u16 flag, u32 seq, body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rarov {

struct Box {
    std::uint32_t cmd = 0;
    std::int32_t ret = 0;
    std::uint16_t flag = 0;
    std::uint32_t seq = 0;  // the client's request number, echoed in the reply; 0 on a push
    std::string body;
};

constexpr std::size_t kBoxHeaderBytes = 14;            // cmd, ret, flag, seq (after the length)
constexpr std::size_t kMaxBoxBytes = 4 * 1024 * 1024;  // a larger frame closes the connection

// The whole frame, with the leading length.
std::string encodeBox(const Box& box);

// Streaming: bytes in, whole boxes out. A box split across reads is kept until it is complete.
class BoxDeframer {
public:
    enum class Status { Ok, Oversized, Malformed };
    // Appends every complete box to out. After an error the stream cannot be resynchronised, so
    // the deframer stays failed (and returns the same status) until reset().
    Status feed(const char* data, std::size_t size, std::vector<Box>& out);
    void reset();

private:
    std::string pending_;
    Status status_ = Status::Ok;
};

}  // namespace rarov
