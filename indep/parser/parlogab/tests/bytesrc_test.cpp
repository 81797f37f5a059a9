#include "indep/parser/parlogab/bytesrc.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t k = 0; k < size; ++k)
        s[k] = static_cast<char>((k * 7 + k / 251) & 0xFF);
    return s;
}

TEST(ByteSource, KeepsItsOffsetAcrossBufferRefillsAndSeeks) {
    const std::string data = Pattern(200000);  // several buffer fills
    std::istringstream stream(data, std::ios::binary);
    VByteSource in;
    in.Attach(&stream);
    EXPECT_EQ(in.Size(), 200000);
    for (size_t k = 0; k < data.size(); ++k) {
        ASSERT_EQ(in.Get(), static_cast<unsigned char>(data[k])) << k;
        ASSERT_EQ(in.Position(), static_cast<int64_t>(k + 1));
    }
    EXPECT_EQ(in.Get(), VByteSource::kEnd);
    EXPECT_EQ(in.Get(), VByteSource::kEnd);

    for (int64_t at : {int64_t{65535}, int64_t{5}, int64_t{131072}, int64_t{199999}, int64_t{65536}}) {
        ASSERT_TRUE(in.Seek(at));
        EXPECT_EQ(in.Position(), at);
        EXPECT_EQ(in.Get(), static_cast<unsigned char>(data[static_cast<size_t>(at)])) << at;
    }
    ASSERT_TRUE(in.Seek(65530));
    char block[20];
    EXPECT_EQ(in.Read(block, 20), 20);
    EXPECT_EQ(std::string(block, 20), data.substr(65530, 20));
    ASSERT_TRUE(in.Seek(199990));
    EXPECT_EQ(in.Read(block, 20), 10);  // only what is there
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_FALSE(in.Seek(-1));
}

TEST(ByteSource, StartsAtTheStreamsPosition) {
    const std::string data = Pattern(300);
    std::istringstream stream(data, std::ios::binary);
    stream.seekg(130);
    VByteSource in;
    in.Attach(&stream);
    EXPECT_EQ(in.Position(), 130);
    EXPECT_EQ(in.Get(), static_cast<unsigned char>(data[130]));
    EXPECT_EQ(in.Remaining(), 169);
}

}  // namespace
