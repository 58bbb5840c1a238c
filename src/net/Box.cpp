/*
 * Turns a Box into one wire frame and cuts a byte stream back into boxes. Integers are written and
 * read byte by byte, so the machine's own byte order does not matter. BoxDeframer keeps unread
 * bytes and its status between feed() calls, so one object follows one stream and needs reset()
 * before the next.
 */
#include "net/Box.h"

#include <cstring>

namespace rarov {

namespace {

void putU32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>((v >> 24) & 0xFF));
    out.push_back(static_cast<char>((v >> 16) & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

void putU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

std::uint32_t readU32(const char* p) {
    // Read as unsigned char, since a negative plain char would fill the upper bits when widened.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8) | std::uint32_t(u[3]);
}

std::uint16_t readU16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>((std::uint16_t(u[0]) << 8) | std::uint16_t(u[1]));
}

}  // namespace

std::string encodeBox(const Box& box) {
    std::string out;
    out.reserve(4 + kBoxHeaderBytes + box.body.size());
    // The length leaves out its own four bytes: a 5-byte body gives 19 in a 23-byte frame.
    putU32(out, static_cast<std::uint32_t>(kBoxHeaderBytes + box.body.size()));
    putU32(out, box.cmd);
    putU32(out, static_cast<std::uint32_t>(box.ret));
    putU16(out, box.flag);
    putU32(out, box.seq);
    out.append(box.body);
    return out;
}

BoxDeframer::Status BoxDeframer::feed(const char* data, std::size_t size, std::vector<Box>& out) {
    if (status_ != Status::Ok) return status_;
    pending_.append(data, size);
    std::size_t pos = 0;
    while (pending_.size() - pos >= 4) {
        const std::uint32_t length = readU32(pending_.data() + pos);
        if (length < kBoxHeaderBytes) {
            status_ = Status::Malformed;
            break;
        }
        // Checked before waiting for the body, so a huge announced length never makes the buffer
        // grow towards it.
        if (length > kMaxBoxBytes) {
            status_ = Status::Oversized;
            break;
        }
        if (pending_.size() - pos - 4 < length) break;
        const char* p = pending_.data() + pos + 4;
        Box box;
        box.cmd = readU32(p);
        box.ret = static_cast<std::int32_t>(readU32(p + 4));
        box.flag = readU16(p + 8);
        box.seq = readU32(p + 10);
        box.body.assign(p + kBoxHeaderBytes, length - kBoxHeaderBytes);
        out.push_back(std::move(box));
        pos += 4 + length;
    }
    // Boxes cut before the bad frame are already in `out` and stay there.
    if (status_ != Status::Ok) {
        pending_.clear();
        pending_.shrink_to_fit();
        return status_;
    }
    // One erase after the loop, instead of moving the remaining bytes for every box.
    pending_.erase(0, pos);
    return status_;
}

void BoxDeframer::reset() {
    pending_.clear();
    status_ = Status::Ok;
}

}  // namespace rarov
