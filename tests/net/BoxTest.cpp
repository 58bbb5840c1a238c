/*
 * Checks the framing that turns boxes into a byte stream and back. encodeBox writes an 18-byte
 * header and the body; BoxDeframer takes the bytes in pieces of any size, keeps what is incomplete
 * and appends each finished box to the caller's list. A bad length puts the deframer into a failed
 * state that lasts until reset, so a caller has to look at the status of each feed as well as at
 * the boxes.
 */
#include "net/Box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rarov;

Box makeBox(std::uint32_t cmd, std::int32_t ret, std::uint16_t flag, std::uint32_t seq, std::string body) {
    Box b;
    b.cmd = cmd;
    b.ret = ret;
    b.flag = flag;
    b.seq = seq;
    b.body = std::move(body);
    return b;
}

void expectSame(const Box& a, const Box& b) {
    EXPECT_EQ(a.cmd, b.cmd);
    EXPECT_EQ(a.ret, b.ret);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.seq, b.seq);
    EXPECT_EQ(a.body, b.body);
}

TEST(BoxTest, HeaderIsBigEndianWithLengthOfWhatFollows) {
    const std::string wire = encodeBox(makeBox(0x01020304, -2, 0x0506, 0x0708090A, "xy"));
    // The length field counts the 14 header bytes after it and the 2 of the body, 16 in all, but
    // not its own four. -2 goes out in two's complement as FF FF FF FE. The size of 20 must be
    // given, because the text starts with zero bytes and would otherwise end at once.
    const std::string expected(
        "\x00\x00\x00\x10"  // 14 + 2
        "\x01\x02\x03\x04"
        "\xFF\xFF\xFF\xFE"
        "\x05\x06"
        "\x07\x08\x09\x0A"
        "xy",
        20);
    EXPECT_EQ(wire, expected);
}

// However the stream is cut into reads, the same boxes come out in order.
TEST(BoxTest, ReassemblesAcrossAnySplit) {
    // The bodies are an empty one, one with a zero byte inside and one far longer than the small
    // reads.
    const std::vector<Box> boxes = {makeBox(1, 0, 0, 1, ""), makeBox(7, 3, 1, 2, std::string("a\0b", 3)),
                                    makeBox(0xFFFFFFFF, -1, 0xFFFF, 0, std::string(1000, 'z'))};
    std::string stream;
    for (const auto& b : boxes) stream += encodeBox(b);

    // Reads of 1, 3 and 13 bytes cut through headers; 18 is exactly the first box, whose body is
    // empty; the last size hands over the whole stream at once.
    for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(13), std::size_t(18), stream.size()}) {
        SCOPED_TRACE(chunk);
        BoxDeframer d;
        std::vector<Box> out;
        for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
            const std::size_t n = std::min(chunk, stream.size() - pos);
            ASSERT_EQ(d.feed(stream.data() + pos, n, out), BoxDeframer::Status::Ok);
        }
        ASSERT_EQ(out.size(), boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) expectSame(out[i], boxes[i]);
    }
}

// Just the four length bytes, high byte first, with neither the rest of a header nor a body behind
// them.
std::string lengthPrefix(std::uint32_t v) {
    std::string s(4, '\0');
    s[0] = static_cast<char>(v >> 24);
    s[1] = static_cast<char>(v >> 16);
    s[2] = static_cast<char>(v >> 8);
    s[3] = static_cast<char>(v);
    return s;
}

struct BadLength {
    std::uint32_t length;
    BoxDeframer::Status status;
};
// Test names show the case, not the record's bytes.
void PrintTo(const BadLength& c, std::ostream* os) { *os << "length " << c.length; }

class BoxLengthTest : public ::testing::TestWithParam<BadLength> {};

// The failure is decided from the length alone, before the body arrives, and sticks.
TEST_P(BoxLengthTest, FailsOnLengthAndStaysFailed) {
    BoxDeframer d;
    std::vector<Box> out;
    const std::string good = encodeBox(makeBox(5, 0, 0, 9, "ok"));
    const std::string bad = lengthPrefix(GetParam().length);
    const std::string stream = good + bad;
    EXPECT_EQ(d.feed(stream.data(), stream.size(), out), GetParam().status);
    ASSERT_EQ(out.size(), 1u);  // the whole box before the bad one is still delivered
    EXPECT_EQ(out[0].seq, 9u);
    out.clear();
    // Even a well-formed box is refused now: after a bad length the deframer cannot tell where the
    // next box starts.
    EXPECT_EQ(d.feed(good.data(), good.size(), out), GetParam().status);
    EXPECT_TRUE(out.empty());
    d.reset();
    EXPECT_EQ(d.feed(good.data(), good.size(), out), BoxDeframer::Status::Ok);
    EXPECT_EQ(out.size(), 1u);
}

// The lengths lie on both sides of the allowed range: kBoxHeaderBytes - 1 cannot hold the header
// fields, and kMaxBoxBytes + 1 is the first that is too large.
INSTANTIATE_TEST_SUITE_P(Lengths, BoxLengthTest,
                         ::testing::Values(BadLength{0, BoxDeframer::Status::Malformed},
                                           BadLength{kBoxHeaderBytes - 1, BoxDeframer::Status::Malformed},
                                           BadLength{kMaxBoxBytes + 1, BoxDeframer::Status::Oversized},
                                           BadLength{0xFFFFFFFFu, BoxDeframer::Status::Oversized}));

TEST(BoxTest, LargestAllowedBoxPasses) {
    // The body fills all that the header leaves of kMaxBoxBytes, so the limit itself is still
    // accepted.
    Box big = makeBox(2, 0, 0, 4, std::string(kMaxBoxBytes - kBoxHeaderBytes, 'q'));
    const std::string wire = encodeBox(big);
    BoxDeframer d;
    std::vector<Box> out;
    EXPECT_EQ(d.feed(wire.data(), wire.size(), out), BoxDeframer::Status::Ok);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body.size(), big.body.size());
}

}  // namespace
