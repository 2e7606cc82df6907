/*
 * Checks digests, Base64, unique identifiers and a byte scrambler in tests that share no state.
 * Digests are compared with fixed hex values, while the encodings and the scrambler are mostly run
 * forth and back and compared with their input. One test forks, and its child hands back what it
 * generated through a pipe.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "basekit/crypto/CRCContext.h"
#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/SHA256.h"
#include "basekit/crypto/Shuffle.h"
#include "basekit/crypto/UUniqueID.h"

namespace Zelto {
namespace {

using namespace ConversionUtils;
using enum HashDigest::Algorithm;

TEST(DigestTest, GivesThePublishedValues) {
    EXPECT_EQ(ConvertToHex(HashDigest::Compute(kSHA1, "abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // The key comes before the message: "Jefe" is the key here.
    EXPECT_EQ(ConvertToHex(HashDigest::HMAC(kMD5, "Jefe", "what do ya want for nothing?")),
              "750C783E6AB0B503EAA86E310A5DB738");
    // Two rounds and 20 bytes of key, hence the 40 hex digits.
    EXPECT_EQ(ConvertToHex(HashDigest::DeriveKey(kSHA1, "password", "salt", 2, 20)),
              "EA6C014DC72D6F8CCD1ED92ACE1D41F0D8DE8957");

    SHA256Context sha;
    // Wide text must count as one byte for this letter: the expected digest is that of the three
    // bytes "abc", however they are split over updates.
    sha.Update(u"a");
    sha.Update("bc", 2);
    SHA256 expected;
    ASSERT_TRUE(expected.SetFromHex(u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(sha.Finalize(), expected);

    CRCContext crc;
    crc.Update(u"password");
    EXPECT_NE(crc.Finalize(), CRC());
    // Finalize starts the context afresh, so a second call gives the MD5 of no input at all.
    EXPECT_EQ(crc.Finalize().ConvertDataToBase16String(), u"D41D8CD98F00B204E9800998ECF8427E");
}

TEST(DigestTest, CopyGoesOnFromWhereTheOriginalStood) {
    HashDigest digest(kMD5);
    digest.Update("ab");
    HashDigest copy(digest);
    digest.Update("c");
    copy.Update("d");
    EXPECT_EQ(ConvertToHex(digest.Finalize()), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(ConvertToHex(copy.Finalize()), "4911E516E5AA21D327512E0C8B197616");
    // Finalize has emptied both objects, so "ab" is fed anew; the assignment must then carry this
    // half-done state over, not the finished one.
    copy.Update("ab");
    digest = copy;
    copy.Update("c");
    EXPECT_EQ(ConvertToHex(copy.Finalize()), "900150983CD24FB0D6963F7D28E17F72");
    digest.Update("d");
    EXPECT_EQ(ConvertToHex(digest.Finalize()), "4911E516E5AA21D327512E0C8B197616");
}

TEST(Base64Test, ConvertsBothWaysAndRejectsDamage) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}};
    std::string bytes;
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(ConvertToBase64(plain), text);
        EXPECT_TRUE(ConvertFromBase64(text, bytes));
        EXPECT_EQ(bytes, plain);
    }
    EXPECT_EQ(ConvertToBase64("\xFB\xFF", true), "-_8=");
    // Decoding skips white space and does without padding: three characters hold 18 bits, which
    // give two bytes.
    EXPECT_TRUE(ConvertFromBase64(" -_\r\n8", bytes));
    EXPECT_EQ(bytes, "\xFB\xFF");
    // In turn: a last character that holds only 6 bits, data after the padding, and a character
    // outside the alphabet.
    for (const char* text : {"Zm9vY", "Zg==Zg==", "Zm*v"}) EXPECT_FALSE(ConvertFromBase64(text, bytes)) << text;
}

// The identifiers come from a pool of random bytes, which a forked child must not share with its parent.
TEST(UUniqueIDTest, AForkedChildMakesOthersThanItsParent) {
    // The parent's pool is filled before the fork.
    (void)UUniqueID::Generate();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const UUniqueID::Bytes bytes = UUniqueID::Generate().GetBytes();
        // _exit keeps the child from running on into the test framework; its status tells whether
        // all bytes went into the pipe.
        _exit(write(pipeEnds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
    }
    const UUniqueID own = UUniqueID::Generate();
    UUniqueID::Bytes theirs{};
    EXPECT_EQ(read(pipeEnds[0], theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_EQ(status, 0);
    EXPECT_NE(theirs, own.GetBytes());
}

TEST(UUniqueIDTest, ReadsItsOwnTextsOnly) {
    const UUniqueID id = UUniqueID::Generate();
    EXPECT_NE(id, UUniqueID::Generate());
    EXPECT_THAT(id.ConvertToHex().ToUTF8(),
                testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    for (bool hyphens : {true, false}) {
        UUniqueID read;
        EXPECT_TRUE(read.SetFromHex(id.ConvertToHex(hyphens).Lowercased()));
        EXPECT_EQ(read, id);
    }
    // The second text has 32 digits but its hyphens stand wrongly, after 7 and 12 digits; the
    // third has the right length but no hex digit in front.
    for (auto text : {u"", u"0123456-789AB-CDEF-0123-456789ABCDEF", u"G123456789ABCDEF0123456789ABCDEF"}) {
        EXPECT_FALSE(UUniqueID::IsValid(text));
    }
}

TEST(ShuffleTest, HidesAndRestoresAText) {
    const std::string secret = "p\xC3\xA4ssword";
    std::string scrambled(secret.size() * 3, '\0'), restored(secret.size(), '\0');
    scrambled.resize(Encrypt_ShuffleExpand(scrambled.data(), scrambled.size(), secret.data(), secret.size()));
    EXPECT_EQ(scrambled.find("word"), std::string::npos);
    // Three bytes cannot hold the nine of the secret, which is told by a length of 0.
    EXPECT_EQ(Encrypt_ShuffleCondense(restored.data(), 3, scrambled.data(), scrambled.size()), 0u);
    Encrypt_ShuffleCondense(restored.data(), restored.size(), scrambled.data(), scrambled.size());
    EXPECT_EQ(restored, secret);
}

}  // namespace
}  // namespace Zelto
