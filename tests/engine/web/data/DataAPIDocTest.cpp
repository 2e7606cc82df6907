/*
 * Runs the request examples of the Data API page and checks that the service gives the answers
 * printed there, so the page and the code cannot drift apart. ReadExamples pairs the fenced
 * blocks, and Parse turns both answers into values, so that layout and member order do not matter.
 */
#include "engine/web/data/ExecuteDAPI.h"

#include "datacore/calc/DBData.h"
#include "support/basekit/Sandbox.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>

namespace Zelto::Test {
namespace {

struct Example {
    std::string request;
    std::string answer;
};

/// The blocks "```json request" of the page, each with the "```json answer" that follows it.
std::vector<Example> ReadExamples(const std::string& page) {
    std::vector<Example> examples;
    std::istringstream lines(page);
    std::string line;
    // Points into the last element of `examples`. That holds because the vector grows only while
    // no block is open.
    std::string* block = nullptr;
    while (std::getline(lines, line)) {
        if (block) {
            if (line == "```") {
                block = nullptr;
            } else {
                *block += line + "\n";
            }
        } else if (line == "```json request") {
            block = &examples.emplace_back().request;
        } else if (line == "```json answer" && !examples.empty()) {
            // An answer block before the first request is skipped.
            block = &examples.back().answer;
        }
    }
    return examples;
}

Json::Value Parse(const std::string& text) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << text;
    return root;
}

TEST(DataAPIDocTest, AnswersEveryExampleAsThePageSays) {
    const std::vector<Example> examples = ReadExamples(ReadFile(SourcePath("docs/data-api.md")));
    // Without this a page whose fences were renamed would give no examples and pass.
    ASSERT_GE(examples.size(), 10u);
    for (const Example& example : examples) {
        // A new solution for each example, so that a create or delete in one cannot change the
        // answer of the next.
        SessionFixture solution;
        solution.AddSampleRecords();
        DBData answer;
        ExecuteDAPIInternal(&solution.File(), DBData::FromText(unistring(example.request)), answer);
        EXPECT_EQ(Parse(answer.GetAsUTF8()), Parse(example.answer)) << example.request << "answers\n"
                                                                    << answer.GetAsUTF8();
    }
}

}  // namespace
}  // namespace Zelto::Test
