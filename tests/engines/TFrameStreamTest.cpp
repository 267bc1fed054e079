/*
 * Tests TFrameStream's framing. Encode turns a JSON object and an optional attachment into bytes,
 * and Append takes received bytes in any pieces. Next hands out whole frames until a malformed one
 * sets Broken, after which Append refuses more input.
 */
#include <gtest/gtest.h>

#include "engines/shared/TFrameStream.h"

namespace {

// Writes both header values big-endian, then the bytes. Frame(7, 3, "{x}") gives 00 00 00 07 00 00
// 00 03 then "{x}", and in the cases below the total is 4 plus the text length.
std::string Frame(uint32_t total, uint32_t text, const std::string& bytes) {
    std::string out;
    for (uint32_t value : {total, text})
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xFF));
    return out + bytes;
}

}  // namespace

TEST(TFrameStream, FramesComeWholeWhateverPiecesTheyArriveIn) {
    // Given an explicit length because the attachment holds a zero byte.
    const std::string attachment("\0bytes\xff", 7);
    const std::string bytes = TFrameStream::Encode({{"t", "html"}, {"req", 7}}, attachment) +
                              TFrameStream::Encode({{"t", "ping"}, {"text", "中文"}});
    TFrameStream stream;
    std::vector<TFrame> frames;
    // One byte at a time: a frame is handed out only once all of it is there.
    for (char byte : bytes) {
        ASSERT_TRUE(stream.Append(&byte, 1));
        while (auto frame = stream.Next()) frames.push_back(*frame);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].message["req"], 7);
    EXPECT_EQ(frames[0].data, attachment);
    EXPECT_EQ(frames[1].message["text"], "中文");
    EXPECT_EQ(frames[1].data, "");
    EXPECT_FALSE(stream.Broken());
}

TEST(TFrameStream, AFrameThatBreaksABoundBreaksTheStream) {
    // 40 opening brackets then 40 closing ones, an array nested 40 deep.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"longer than the bound", Frame(TFrameStream::kMaxFrameBytes + 1, 2, "{}")},
        {"shorter than its text length", Frame(4, 2, "")},
        {"text longer than the frame", Frame(6, 9, "{}")},
        {"not JSON", Frame(7, 3, "{x}")},
        {"not an object", Frame(6, 2, "[]")},
        {"nested too deep", Frame(4 + deep.size(), deep.size(), deep)},
    };
    for (const auto& c : cases) {
        TFrameStream stream;
        stream.Append(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(stream.Next()) << c.name;
        EXPECT_TRUE(stream.Broken()) << c.name;
        // Nothing after a broken frame is taken.
        const std::string next = TFrameStream::Encode({{"t", "ping"}});
        // Once broken, Append returns false even for a well-formed frame.
        EXPECT_FALSE(stream.Append(next.data(), next.size())) << c.name;
    }
}
