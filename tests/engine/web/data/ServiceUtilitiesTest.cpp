#include "engine/web/data/HLUtils.h"

#include "datacore/store/HBAbstractKey.h"
#include "engine/web/data/WPError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>

namespace Zelto {
namespace {

TEST(ServiceUtilitiesTest, ReadsAndWritesRecordIds) {
    struct Case {
        const char* text;
        uint64_t id;
    };
    for (const Case& c : {Case{"  42", 42}, Case{"42abc", 42}, Case{"", 0}, Case{"abc", 0},
                          Case{"18446744073709551615", 18446744073709551615ULL}}) {
        HBAbstractKey key;
        HLUtils::ConvertRecordIdStringToDbRowKey(c.text, key);
        EXPECT_EQ(key.GetSerialKeyValue(), c.id) << c.text;
        std::string text;
        HLUtils::SetStdStringFromDBRowKey(text, key);
        EXPECT_EQ(text, std::to_string(c.id));
    }
}

// Under a single-byte locale the C library lower-cases the lead bytes of UTF-8 letters and takes 0x85 and 0xA0 for
// blanks; names and numbers of a request must read the same as under the C locale.
TEST(ServiceUtilitiesTest, ReadsCaseAndBlanksWhateverTheProcessLocale) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "de_DE") && !std::setlocale(LC_CTYPE, "en_US.iso885915")) {
        GTEST_SKIP() << "no single-byte locale installed";
    }
    EXPECT_EQ(HLUtils::LowerCaseASCII("Offset.\xC3\x84RZTE Z"), "offset.\xC3\x84rzte z");
    EXPECT_FALSE(HLUtils::IsASCIISpace('\xA0'));
    EXPECT_FALSE(HLUtils::IsASCIISpace('\x85'));
    uint64_t value = 7;
    EXPECT_FALSE(
        HLUtils::ReadLeadingUnsigned("\xA0"
                                     "12",
                                     value));
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(HLUtils::ReadLeadingUnsigned(" \t-1x", value));
    EXPECT_EQ(value, 18446744073709551615ULL);
    EXPECT_FALSE(HLUtils::ReadLeadingUnsigned("18446744073709551616", value));
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(ServiceUtilitiesTest, NamesTypes) {
    EXPECT_EQ(HLUtils::DBDataTypeToString(DBDataType::kTimeStamp), "timeStamp");
    EXPECT_EQ(HLUtils::DBDataTypeToString(DBDataType::kJSON), "json");
    EXPECT_EQ(HLUtils::DBDataTypeToString(static_cast<DBDataType>(10)), "");
    EXPECT_EQ(HLUtils::StringToDBDataType("container"), DBDataType::kContainer);
    for (const char* name : {"Text", "json", "unknown", ""}) {
        EXPECT_EQ(HLUtils::StringToDBDataType(name), DBDataType::kNone) << name;
    }
    EXPECT_EQ(HLUtils::StringToDBFieldType("summary"), HLUtils::FieldType::kSummary);
    EXPECT_EQ(HLUtils::StringToDBFieldType("invalid"), HLUtils::FieldType::kInvalid);
    EXPECT_EQ(HLUtils::TDisplayTypeToString(6), "calendar");
    EXPECT_EQ(HLUtils::TDisplayTypeToString(8), "");
}

TEST(ServiceUtilitiesTest, DecodesTrimsAndMakesHexStrings) {
    unistring text(u"&lt;a&gt; &amp;lt; &amp;amp; &quot;&apos;");
    HLUtils::DecodeFromHTML(text);
    EXPECT_EQ(text, unistring(u"<a> < &amp; \"'"));
    EXPECT_EQ(HLUtils::TrimString(" \t\r\nab c\f\v "), "ab c");
    EXPECT_EQ(HLUtils::TrimString("   "), "");
    const std::string hex = HLUtils::GenerateRandomHexString(16);
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(hex, HLUtils::GenerateRandomHexString(16));
    EXPECT_EQ(HLUtils::GenerateRandomHexString(0), "");
}

TEST(ServiceUtilitiesTest, ReadsFileReferences) {
    unistring value;
    EXPECT_TRUE(HLUtils::GetFileRefName(u"k", u"k:v\rkx:w", value));
    EXPECT_EQ(value, unistring(u"v"));
    EXPECT_FALSE(HLUtils::GetFileRefName(u"k", u"k:v", value));
    EXPECT_TRUE(value.IsEmpty());
}

TEST(ServiceUtilitiesTest, TellsErrors) {
    EXPECT_EQ(HLUtils::convertToPublicZeltoErrror(Error::kAuthenticationRejected), Error::kInvalidAccountOrPassword);
    EXPECT_EQ(HLUtils::convertToPublicZeltoErrror(Error::kRecordMissing), Error::kRecordMissing);
    EXPECT_EQ(HLUtils::LookupInternalErrorString(1703), "Invalid username or password, or JSON Web Token");
    EXPECT_EQ(HLUtils::LookupInternalErrorString(101), "");
    // The error table wins over the service's own texts.
    EXPECT_EQ(HLUtils::GetZeltoErrorStringFromError(Error::kAPIInvalidCredentials).ConvertToStdString(),
              "The credentials or the token are not valid");
    EXPECT_EQ(HLUtils::GetZeltoErrorStringFromError(static_cast<Error::Code>(1707)).ConvertToStdString(),
              "Required parameter wasn't specified in the request");

    std::ostringstream out;
    out << TFXWB::WPError(Error::kRecordMissing);
    EXPECT_EQ(out.str(), "error code = 101, error string = The record is missing");
    EXPECT_TRUE(TFXWB::WPError(Error::kPasswordExpired).IsAuthenticationError());
    EXPECT_FALSE(TFXWB::WPError(Error::kRecordMissing).IsAuthenticationError());
}

}  // namespace
}  // namespace Zelto
