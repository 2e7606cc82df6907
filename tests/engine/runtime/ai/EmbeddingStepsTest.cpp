/*
 * Runs the embedding, image caption, on-device model and semantic find steps as scripts against a
 * peer that stands in for the provider. A test builds a script with the helpers, runs it, and
 * compares the noted values, joined by spaces, with the expected text; the body of the last
 * request shows what was sent. The fixture adds the target fields and an account named AI, and the
 * derived fixture adds four records with stored vectors to search. Pictures and binary vectors
 * reach a script through global variables of the file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "datacore/library/DBBinaryData.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/records/find/DBEmbeddingConverter.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/LLMPeer.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;
using json = nlohmann::json;
using testing::HasSubstr;
using TFLLM::LLMType;
namespace Search = StepSlot::LLMSemanticSearch;
namespace SearchFlag = StepFlag::LLMSemanticSearch;

// The peer logs a request as JSON text whose "body" is itself JSON text, hence two parses. At
// least one request must have been sent, since back() needs an element.
json LastBody(const LLMPeer& peer) {
    return json::parse(json::parse(peer.Requests().back())["body"].get<std::string>());
}

// Dot product over the root of the product of both squared lengths. For {3, 3, 1, 0.5} and {1, 0,
// 0, 0} that is 3 / sqrt(19.25 * 1), about 0.684. The second vector must be at least as long as
// the first, and neither may be all zeros, or the division has no meaning.
double Cosine(const std::vector<double>& a, const std::vector<double>& b) {
    double dot = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return dot / std::sqrt(aa * bb);
}

class EmbeddingStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    // The fields cover the kinds of target that the steps tell apart: plain ones, a container, and
    // one with two repetitions, which the found set steps refuse.
    void SetUp() override {
        embedding = AddField(File(), customers.occurrence, u"Embedding");
        vector = AddField(File(), customers.occurrence, u"Vector", DBDataType::kContainer);
        result = AddField(File(), customers.occurrence, u"Result");
        repeating = AddField(File(), customers.occurrence, u"Repeating", DBDataType::kText,
                             [](DBField& field) { field.SetMaxRepetitions(2); });
        Register(u"AI", LLMType::kOpenAI);
    }

    // The peer has an endpoint for each provider type, so the type given here decides which form
    // of request and answer a test exercises.
    void Register(const unistring& name, LLMType type) const {
        File().InsertLLMEndpoint(name, LLMEndpointInfo(type, peer.Endpoint(type), unistring(LLMPeer::kKey), true));
    }

    // Starts the step and fills its account and model. The writer comes back with that step still
    // current, so the calls chained after it add to the same step. The arguments are formulas, so
    // a literal name carries its own quotes.
    ScriptWriter& Account(ScriptWriter& script, StepId id, const unistring& account = u"\"AI\"",
                          const unistring& model = u"\"embed-1\"") {
        return script.Add(id).Calc(account, StepSlot::LLM::kAccount).Calc(model, StepSlot::LLM::kModel);
    }

    ScriptWriter& List(ScriptWriter& script, int16_t slot, int32_t value) {
        return script.With([=](ScriptStep& step, ScriptStepList& list) { step.SetListValue(list, slot, value); });
    }

    /// The found count and the names of the found records, in order.
    ScriptWriter& NoteFound(ScriptWriter& script) {
        script.Note(u"Get(FoundCount)");
        script.Add(kGoToRecord).Choice(StepChoice::Record::kFirst).Note(u"Customers::Name");
        // Two guarded moves after the first record give at most three names. With one record found
        // both blocks are skipped; with four found the last name is left out, which is why a full
        // set reads "4 Ada Grace Linus".
        for (int i = 0; i < 2; ++i) {
            script.If(u"Get(RecordNumber) < Get(FoundCount)")
                .Add(kGoToRecord)
                .Choice(StepChoice::Record::kNext)
                .Note(u"Customers::Name")
                .Add(kEndIf);
        }
        return script;
    }

    /// The embedding that a field of the current record holds.
    std::vector<double> Stored(const DBFieldSpec& field) {
        // Reads the field back through the window's cursor and decodes it, whether it was kept as
        // text or as a binary container. Both calls give an error that is false on success.
        DBData value;
        EXPECT_FALSE(Window().GetCursor().GetData(value, field));
        std::vector<double> numbers;
        EXPECT_FALSE(DBEmbeddingConverter::GetEmbeddings(value, numbers));
        return numbers;
    }

    LLMPeer peer;
    DBFieldSpec embedding, vector, result, repeating;
};

TEST_F(EmbeddingStepsTest, AnEmbeddingIsStoredInAVariableATextFieldAndAContainer) {
    AddSampleRecords();
    ScriptWriter script = Script();
    Account(script, kLLMEmbedding).Calc(u"\"ab\" & ¶ & \"ca\"", StepSlot::LLMEmbedding::kInput).Variable(u"$e");
    script.NoteError().Note(u"$e");
    // The peer's vector follows the text: "ab\nca" has 5 characters and 2 of them are "a", and 1
    // and 0.5 fill the rest. In the same way "aaa" gives 3, 3, 1, 0.5, so a test can tell which
    // input was embedded.
    EXPECT_EQ(Run(script), "0 [5.0,2.0,1.0,0.5]");
    EXPECT_EQ(LastBody(peer)["input"], json::array({"ab\nca"}));  // line breaks go as line feeds
    EXPECT_EQ(LastBody(peer)["model"], "embed-1");

    // Both fields are written in the same open record and committed once, so the three zeros are
    // the two embeddings and the commit.
    ScriptWriter stored = Script();
    Account(stored, kLLMEmbedding).Calc(u"\"aaa\"", StepSlot::LLMEmbedding::kInput).Field(embedding).NoteError();
    Account(stored, kLLMEmbedding).Calc(u"\"aaaa\"", StepSlot::LLMEmbedding::kInput).Field(vector).NoteError();
    stored.Add(kCommitRecord).NoteError();
    EXPECT_EQ(Run(stored), "0 0 0");
    EXPECT_EQ(Stored(embedding), (std::vector<double>{3, 3, 1, 0.5}));
    EXPECT_EQ(Stored(vector), (std::vector<double>{4, 4, 1, 0.5}));
    // In a container the vector is kept as a file in binary form, known by its extension, rather
    // than as text.
    DBData container;
    ASSERT_FALSE(Window().GetCursor().GetData(container, vector));
    EXPECT_EQ(container.GetDataType(), DBDataType::kContainer);
    EXPECT_TRUE(container.GetBinaryData().GetExtensionFromFNAM().CaseInsensitiveEqual(
        DBEmbeddingConverter::kEmbeddingExtension));
}

TEST_F(EmbeddingStepsTest, AnAnswerCutShortFailsTheStepAsTheProvidersFailureAndStoresNothing) {
    AddSampleRecords();
    ScriptWriter script = Script();
    // The variable is filled beforehand, so a step that stored part of an answer or cleared its
    // target would show. The mark in the input makes the peer cut its answer short.
    script.Set(u"$e", u"\"kept\"");
    Account(script, kLLMEmbedding).Calc(u"\"a [cut]\"", StepSlot::LLMEmbedding::kInput).Variable(u"$e");
    script.Note(u"Get(LastError) & \" \" & $e");
    EXPECT_EQ(Run(script), "882 kept");
}

TEST_F(EmbeddingStepsTest, TheEmbeddingStepsCheckTheirAccountModelAndFields) {
    // Every case runs the same step with a valid input, so the account, the model and what the
    // last argument adds are what vary. The error's detail is noted too, because an unknown
    // account is named there.
    const auto run = [&](StepId id, const unistring& account, const unistring& model,
                         const std::function<void(ScriptWriter&)>& more) {
        ScriptWriter script = Script();
        Account(script, id, account, model).Calc(u"\"x\"", StepSlot::LLMEmbedding::kInput);
        if (more) more(script);
        return Run(script.Note(u"Get(LastError) & \" \" & Get(LastErrorDetail)"));
    };
    const auto target = [&](const DBFieldSpec& field) {
        // The returned function holds copies of both field specs, as it runs after this call has
        // returned. It sets the source field along with the target, so the found set steps are not
        // refused for a lack of one.
        return [field, source = embedding](ScriptWriter& script) {
            script.Field(field).With([source](ScriptStep& step, ScriptStepList& list) {
                step.SetFieldSpec(list, source, StepSlot::LLMFoundSet::kSourceField);
            });
        };
    };
    for (const StepId id : {kLLMEmbedding, kLLMBulkEmbedding, kInsertImageCaption, kInsertImageCaptionInFoundSet}) {
        // This case has no target either, yet gives 5 and not 102: an empty account is noticed
        // before a missing target.
        EXPECT_EQ(run(id, u"\"\"", u"\"m\"", {}), "5 ") << static_cast<int>(id);
        EXPECT_EQ(run(id, u"\"AI\"", u"\"\"", target(result)), "5 ") << static_cast<int>(id);
        EXPECT_EQ(run(id, u"\"Nobody\"", u"\"m\"", target(result)), "877 Nobody") << static_cast<int>(id);
    }
    // No target for one value; a repeating target or a variable for a found set.
    EXPECT_EQ(run(kLLMEmbedding, u"\"AI\"", u"\"m\"", {}), "102 ");
    EXPECT_EQ(run(kInsertImageCaption, u"\"AI\"", u"\"m\"", {}), "102 ");
    EXPECT_EQ(run(kLLMBulkEmbedding, u"\"AI\"", u"\"m\"", target(repeating)), "883 ");
    // The field is set first and the variable after it, so the step ends up aimed at a variable,
    // which cannot hold one value for each record.
    EXPECT_EQ(run(kInsertImageCaptionInFoundSet, u"\"AI\"", u"\"m\"",
                  [&](ScriptWriter& script) {
                      target(result)(script);
                      script.Variable(u"$v");
                  }),
              "102 ");
    EXPECT_EQ(run(kLLMBulkEmbedding, u"\"AI\"", u"\"m\"", {}), "102 ");  // no source field
    // Every case above fails before anything goes to the provider.
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(EmbeddingStepsTest, APictureIsCaptionedFromItsContainer) {
    // The caption of a text names no picture, and the provider's refusal of it arrives as the kit's reason.
    ScriptWriter text = Script();
    Account(text, kInsertImageCaption).Calc(u"\"no picture\"", StepSlot::LLMEmbedding::kInput).Variable(u"$c");
    EXPECT_EQ(Run(text.NoteError()), "5");

    DBBinaryData picture;
    // The bytes are a PNG signature with filler after it. The caption reports the type and the
    // size, so the expected text proves that the whole stream was sent under the right type.
    const std::string png = "\x89PNG\r\n\x1a\n fake picture bytes";
    ASSERT_FALSE(picture.InsertStream(QuadChar::kType_PNG, BlobProxy(png)));
    DBData value;
    value.SetBinaryData(picture);
    // A picture cannot be written as a literal in a formula, so the script reads it from a global
    // variable that the test sets on the file.
    File().GetGlobalVars().SetVariableValue(DBVarMap::Key(u"$$picture"), value);
    ScriptWriter script = Script();
    Account(script, kInsertImageCaption).Calc(u"$$picture", StepSlot::LLMEmbedding::kInput).Variable(u"$c");
    script.NoteError().Note(u"$c");
    EXPECT_EQ(Run(script), "0 A picture of image/png in " + std::to_string(png.size()) + " bytes");

    // A server that cannot be reached is the provider's failure, as the steps report every failure of the kit.
    File().InsertLLMEndpoint(
        u"Nowhere", LLMEndpointInfo(LLMType::kOpenAI, u"http://127.0.0.1:1/v1/", unistring(LLMPeer::kKey), true));
    ScriptWriter unreached = Script();
    Account(unreached, kInsertImageCaption, u"\"Nowhere\"").Calc(u"$$picture", StepSlot::LLMEmbedding::kInput);
    unreached.Variable(u"$c").NoteError();
    EXPECT_EQ(Run(unreached), "882");
}

TEST_F(EmbeddingStepsTest, APictureIsEmbeddedAsAnImageWhereTheProviderTakesOne) {
    Register(u"Cohere", LLMType::kCohere);
    DBBinaryData picture;
    const std::string png = "\x89PNG\r\n\x1a\n fake picture bytes";
    ASSERT_FALSE(picture.InsertStream(QuadChar::kType_PNG, BlobProxy(png)));
    DBData value;
    value.SetBinaryData(picture);
    File().GetGlobalVars().SetVariableValue(DBVarMap::Key(u"$$picture"), value);
    ScriptWriter script = Script();
    Account(script, kLLMEmbedding, u"\"Cohere\"").Calc(u"$$picture", StepSlot::LLMEmbedding::kInput).Variable(u"$e");
    // The keys of a JSON array are its indexes, so their count is the length of the vector: four
    // numbers.
    EXPECT_EQ(Run(script.NoteError().Note(u"ValueCount(JSONListKeys($e; \"\"))")), "0 4");
    const json sent = LastBody(peer);
    EXPECT_EQ(sent["input_type"], "image");
    EXPECT_THAT(sent["images"][0].get<std::string>(), testing::StartsWith("data:image/png;base64,"));

    // Providers that embed no pictures say so.
    ScriptWriter openAI = Script();
    Account(openAI, kLLMEmbedding).Calc(u"$$picture", StepSlot::LLMEmbedding::kInput).Variable(u"$e");
    EXPECT_EQ(Run(openAI.NoteError()), "3");
}

TEST_F(EmbeddingStepsTest, OnDeviceModelsAreNotAvailable) {
    namespace Slot = StepSlot::CoreML;
    // The checks show their order through the error: the name comes first (11), then the
    // operation. An uninstall of a well-named model gives 3, while the vision operation wants a
    // target field (102) of a fitting type (408), and an operation outside the list gives -1.
    const auto configure = [&](int32_t operation, const unistring& name, bool withField) {
        ScriptWriter script = Script();
        script.Add(kConfigureCoreMLModel).Calc(name, Slot::kName);
        if (withField) script.Field(result);
        List(script, Slot::kOperation, operation);
        return Run(script.NoteError());
    };
    EXPECT_EQ(configure(StepChoice::CoreML::kUninstall, u"\"?\"", false), "11");
    EXPECT_EQ(configure(StepChoice::CoreML::kUninstall, u"\"\"", false), "11");
    EXPECT_EQ(configure(StepChoice::CoreML::kUninstall, u"\"Model\"", false), "3");
    EXPECT_EQ(configure(StepChoice::CoreML::kVision, u"\"Model\"", false), "102");
    EXPECT_EQ(configure(StepChoice::CoreML::kVision, u"\"Model\"", true), "408");  // a text field
    EXPECT_EQ(configure(7, u"\"Model\"", true), "-1");
}

class SemanticFindTest : public EmbeddingStepsTest {
protected:
    // The base must run first, because it makes the embedding field that the records fill. The
    // last record's vector has two numbers, so a query of four never matches it: a find without
    // limits gives three records out of four.
    void SetUp() override {
        EmbeddingStepsTest::SetUp();
        AddRecord(File(), {{customers.name, "Ada"}, {embedding, "[1, 0, 0, 0]"}});
        AddRecord(File(), {{customers.name, "Grace"}, {embedding, "[0.6, 0.8, 0, 0]"}});
        AddRecord(File(), {{customers.name, "Linus"}, {embedding, "[0.2, 0.9, 0.1, 0]"}});
        AddRecord(File(), {{customers.name, "Nobody"}, {embedding, "[1, 2]"}});  // another dimension
    }

    /// Perform Semantic Find by text over the embeddings.
    ScriptWriter& Find(ScriptWriter& script, int32_t source, const unistring& query) {
        // Account writes an empty text as the model, and the search's own slot then names the real
        // one.
        Account(script, kLLMSemanticSearch, u"\"AI\"", u"\"\"").Calc(u"\"embed-1\"", Search::kModel);
        // The query goes to the vector slot for a vector search and to the text slot for any other
        // source. A search by picture has to fill the image slot itself.
        script.Calc(query, source == StepChoice::SearchSource::kVector ? Search::kVector : Search::kText)
            .Field(embedding);
        return List(script, Search::kSource, source);
    }
};

TEST_F(SemanticFindTest, RecordsAreFoundInTheOrderOfTheirCosineSimilarity) {
    ScriptWriter script = Script();
    Find(script, StepChoice::SearchSource::kText, u"\"aaa\"").Flag(SearchFlag::kResultTarget);
    script.With(
        [&](ScriptStep& step, ScriptStepList& list) { step.SetFieldSpec(list, result, Search::kResultTarget); });
    // The scores are noted before NoteFound moves through the records, since they lie in a field
    // of the record that was current.
    NoteFound(script.NoteError().Note(u"Customers::Result"));
    const std::string noted = Run(script);
    // Against {3, 3, 1, 0.5} the cosines are about 0.957 for Grace, 0.836 for Linus and 0.684 for
    // Ada, so the order differs from that of creation.
    const std::string found = " 3 Grace Linus Ada";
    ASSERT_THAT(noted, testing::StartsWith("0 "));
    ASSERT_THAT(noted, testing::EndsWith(found));
    EXPECT_EQ(LastBody(peer)["input"], json::array({"aaa"}));

    // The scores, against the cosine of the query's vector {3, 3, 1, 0.5}.
    const json scores = json::parse(noted.substr(2, noted.size() - 2 - found.size()));
    const std::vector<double> query{3, 3, 1, 0.5};
    // The stored vectors are listed in the order of the find, so that index i means the same
    // record on both sides. The first score belongs to Grace, the second record made.
    const std::vector<std::vector<double>> stored{{0.6, 0.8, 0, 0}, {0.2, 0.9, 0.1, 0}, {1, 0, 0, 0}};
    ASSERT_EQ(scores.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(scores[i]["similarity"].get<double>(), Cosine(query, stored[i]), 1e-9);
    EXPECT_EQ(scores[0]["recordId"], "2");
}

TEST_F(SemanticFindTest, AStoredVectorCountAndThresholdNarrowTheFind) {
    const auto find = [&](const unistring& vectorFormula, const std::function<void(ScriptWriter&)>& more = {}) {
        ScriptWriter script = Script();
        // The window outlives each script, so all four records are shown again before each find. A
        // find that fails then reads 4, whatever the one before it left.
        script.Add(kShowAllRecords);
        Find(script, StepChoice::SearchSource::kVector, vectorFormula);
        if (more) more(script);
        return Run(NoteFound(script.NoteError()));
    };
    // The cosines with {1, 0, 0, 0} are 1 for Ada, 0.6 for Grace and about 0.216 for Linus. A
    // count of 2 keeps the best two, and a negative count sets no limit.
    EXPECT_EQ(find(u"\"[1, 0, 0, 0]\""), "0 3 Ada Grace Linus");
    EXPECT_EQ(find(u"\"[1, 0, 0, 0]\"", [](ScriptWriter& s) { s.Flag(SearchFlag::kCount).Calc(u"2", Search::kCount); }),
              "0 2 Ada Grace");
    EXPECT_EQ(
        find(u"\"[1, 0, 0, 0]\"", [](ScriptWriter& s) { s.Flag(SearchFlag::kCount).Calc(u"-4", Search::kCount); }),
        "0 3 Ada Grace Linus");
    // Greater than 0.5 (the list's "greater" is its first choice), and less than 0.5.
    const auto threshold = [&](int32_t condition, const unistring& bound) {
        // The condition and the bound are copied into the returned function, since it runs after
        // this call has ended.
        return [=, this](ScriptWriter& s) {
            s.Flag(SearchFlag::kThreshold).Calc(bound, Search::kThreshold);
            List(s, Search::kCondition, condition);
        };
    };
    EXPECT_EQ(find(u"\"[1, 0, 0, 0]\"", threshold(StepChoice::SearchCondition::kGreater, u"0.5")), "0 2 Ada Grace");
    EXPECT_EQ(find(u"\"[1, 0, 0, 0]\"", threshold(StepChoice::SearchCondition::kLess, u"0.5")), "0 1 Linus");
    // An empty bound drops the threshold altogether. A bound of -1 is allowed but no cosine lies
    // below it, so nothing matches (401), while 1.01 is beyond what a cosine can be and is refused
    // (5).
    EXPECT_EQ(find(u"\"[1, 0, 0, 0]\"", threshold(StepChoice::SearchCondition::kLess, u"")), "0 3 Ada Grace Linus");
    EXPECT_EQ(find(u"\"[1, 0, 0, 0]\"", threshold(StepChoice::SearchCondition::kLess, u"-1")), "401 4 Ada Grace Linus");
    EXPECT_EQ(find(u"\"[1, 0, 0, 0]\"", threshold(StepChoice::SearchCondition::kLess, u"1.01")), "5 4 Ada Grace Linus");
    // No vector of that dimension: nothing matches (which a script reads as 401), and the found set is what it was.
    EXPECT_EQ(find(u"\"[1, 0, 0]\""), "401 4 Ada Grace Linus");
    // An array with a text in it and a bare number are no vectors, so they are refused as
    // parameters and not treated as a find without matches.
    EXPECT_EQ(find(u"\"[1, \\\"a\\\"]\""), "5 4 Ada Grace Linus");
    EXPECT_EQ(find(u"7"), "5 4 Ada Grace Linus");
    EXPECT_TRUE(peer.Requests().empty());

    // A binary embedding in a container queries the same.
    DBData binary;
    ASSERT_FALSE(DBEmbeddingConverter::ConvertEmbeddingToBinary(std::vector<double>{0, 1, 0, 0}, binary));
    File().GetGlobalVars().SetVariableValue(DBVarMap::Key(u"$$query"), binary);
    // With {0, 1, 0, 0} Linus scores about 0.970, Grace 0.8 and Ada 0. Ada is found all the same,
    // as a similarity of zero excludes no record when no threshold is set.
    EXPECT_EQ(find(u"$$query"), "0 3 Linus Grace Ada");
}

TEST_F(SemanticFindTest, TheAccountAndTheQueryAreCheckedFirst) {
    ScriptWriter script = Script();
    Account(script, kLLMSemanticSearch, u"\"Nobody\"").Calc(u"\"q\"", Search::kText).Field(embedding);
    EXPECT_EQ(Run(script.Note(u"Get(LastError) & \" \" & Get(LastErrorDetail)")), "877 Nobody");
    ScriptWriter empty = Script();
    Find(empty, StepChoice::SearchSource::kText, u"\"\"");
    EXPECT_EQ(Run(empty.NoteError()), "5");
    ScriptWriter noField = Script();
    Account(noField, kLLMSemanticSearch).Calc(u"\"embed-1\"", Search::kModel).Calc(u"\"q\"", Search::kText);
    EXPECT_EQ(Run(noField.NoteError()), "102");
    // An image query needs a provider that embeds pictures.
    ScriptWriter image = Script();
    // Find leaves its empty query in the text slot, and the picture's slot gets a text, which is
    // refused before the provider is asked.
    Find(image, StepChoice::SearchSource::kImage, u"\"\"").Calc(u"\"not a picture\"", Search::kImage);
    EXPECT_EQ(Run(image.NoteError()), "5");
    EXPECT_TRUE(peer.Requests().empty());

    // A picture is embedded by a provider that takes pictures, and by no other.
    DBBinaryData picture;
    ASSERT_FALSE(picture.InsertStream(QuadChar::kType_JPEG, BlobProxy(std::string("\xFF\xD8\xFF picture"))));
    DBData value;
    value.SetBinaryData(picture);
    File().GetGlobalVars().SetVariableValue(DBVarMap::Key(u"$$picture"), value);
    Register(u"Cohere", LLMType::kCohere);
    const auto byImage = [&](const unistring& account) {
        ScriptWriter script = Script();
        Account(script, kLLMSemanticSearch, account, u"\"\"").Calc(u"\"embed-1\"", Search::kModel);
        script.Calc(u"$$picture", Search::kImage).Field(embedding);
        List(script, Search::kSource, StepChoice::SearchSource::kImage);
        return Run(script.NoteError().Note(u"Get(FoundCount)"));
    };
    // The found set still has all four records after the refusal. The other account answers with a
    // vector of four numbers, so the record with two drops out.
    EXPECT_EQ(byImage(u"\"AI\""), "5 4");
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_EQ(byImage(u"\"Cohere\""), "0 3");
    EXPECT_THAT(LastBody(peer)["images"][0].get<std::string>(), testing::StartsWith("data:image/jpeg;base64,"));
}

}  // namespace
}  // namespace Zelto::Test
