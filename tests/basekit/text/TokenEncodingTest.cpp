/*
 * Encodes sample texts into tokens and checks that decoding them gives back the same bytes, even
 * for a NUL or malformed UTF-8, and that stopping early leaves a prefix of the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "basekit/text/TokenEncoding.h"

namespace Zelto {
namespace {

TEST(TokenEncodingTest, TokensJoinToTheTextAndEveryPrefixToAPrefix) {
    const TokenEncoding* encoding = nullptr;
    ASSERT_FALSE(TokenEncoding::GetEncoding(encoding));
    EXPECT_EQ(TokenEncoding::GetEncoding(encoding, "elsewhere"), Error::kCommandUnavailable);
    const std::string texts[] = {"",     "one two three", "Grüße, 世界! 🙂", std::string("a\0b", 3),
                                 "\xC3", "  x\r\n\t"};
    for (const std::string& text : texts) {
        const std::vector<TokenEncoding::Token> tokens = encoding->Encode(text);
        EXPECT_EQ(encoding->Decode(tokens, tokens.size()), text);
        for (size_t count = 0; count < tokens.size(); ++count) {
            // Searching backwards from position 0 can match at the start alone, so this is a
            // prefix test.
            EXPECT_EQ(text.rfind(encoding->Decode(tokens, count), 0), 0u) << text << " " << count;
        }
    }
    // Words go with the space before them, four bytes at most; other characters stand alone.
    EXPECT_EQ(encoding->Encode("one two three").size(), 4u);
    // The tokens are "one", " two", " thr" and "ee".
    EXPECT_EQ(encoding->Decode(encoding->Encode("one two three"), 3), "one two thr");
    EXPECT_EQ(encoding->Encode("世界").size(), 2u);
    // A count past the last token decodes them all.
    EXPECT_EQ(encoding->Decode(encoding->Encode("ab"), 99), "ab");
}

}  // namespace
}  // namespace Zelto
