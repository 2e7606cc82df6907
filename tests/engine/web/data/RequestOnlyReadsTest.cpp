#include "engine/web/data/json/RequestOnlyReads.h"

#include "basekit/text/unistring.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

TEST(RequestOnlyReadsTest, TellsTheActionThatTheRequestRuns) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"layouts": "People"})", true},
        {R"({"action": "read", "layouts": "People", "query": [{"Name": "Ada"}]})", true},
        {R"({"action": "metaData", "layouts": "People"})", true},
        {R"({"action": "create", "layouts": "People", "fieldData": {"Name": "Zoe"}})", false},
        {R"({"action": "update", "recordId": "1"})", false},
        {R"({"action": "delete", "recordId": "1"})", false},
        {R"({"action": "duplicate", "recordId": "1"})", false},
        // The last action is the one that runs, and only one of the request's own object.
        {R"({"action": "create", "action": "read"})", true},
        {R"({"action": "read", "action": "delete"})", false},
        {R"({"action": "read", "query": [{"action": "create"}], "fieldData": {"action": "delete"}})", true},
        {R"({"\u0061ction": "delete"})", false},
        // An action that is no text, or none that the service knows, reads nothing, and neither does a text that is
        // no JSON: such a request fails without changing anything, however the file was opened.
        {R"({"action": ["read"]})", false},
        {R"({"action": 1})", false},
        {R"({"action": "Read"})", false},
        {R"({"action": "read")", false},
        {"", false},
    };
    for (const auto& [text, reads] : cases) {
        EXPECT_EQ(RequestOnlyReads(unistring(std::string_view(text))), reads) << text;
    }
}

}  // namespace
}  // namespace Zelto::Test
