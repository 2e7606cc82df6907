/*
 * Reads the error codes out of the source header and looks up the message of each, so that a code
 * added without a text fails here.
 */
#include "datacore/resource/ErrorMessages.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "datacore/resource/DBResource.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

TEST(ErrorMessagesTest, EveryCodeHasAMessage) {
    std::map<unistring, int> ids;
    ASSERT_TRUE(DBResource::GetResourceStringToIdMap(StringTable::kErrorMessages, 1, ids));

    std::istringstream header(Zelto::Test::ReadFile(Zelto::Test::SourcePath("src/basekit/core/ErrorCodes.h")));
    int codes = 0;
    for (std::string line; std::getline(header, line);) {
        int code;
        // The name is matched but not stored, so a line that defines a code gives 1. Other lines
        // are skipped.
        if (std::sscanf(line.c_str(), " k%*s = %d,", &code) != 1) continue;
        ++codes;
        EXPECT_FALSE(GetErrorMessage(Error(code)).empty()) << "resources/strings/errors.txt lacks" << line;
        // Resource numbers have 16 bits: a code of -1 would be found under 65535.
        EXPECT_EQ(ids[unistring::NumToString(code)], code & 0xFFFF) << line;
    }
    // Guards against a pattern that no longer matches the header, which would let the loop pass
    // without checking anything.
    EXPECT_GT(codes, 200);
    EXPECT_EQ(GetErrorMessage(Error(5123)), u"A script reported an error");
    EXPECT_EQ(GetErrorMessage(Error(31999)), u"");
}

}  // namespace
}  // namespace Zelto
