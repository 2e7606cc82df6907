#pragma once

#include <optional>
#include <string>
#include <vector>

#include "basekit/text/unistring.h"
#include "datacore/llm/TFLLMTypes.h"
#include "support/datacore/LocalPeer.h"

namespace Zelto::Test {

/// Stands in for the model providers while it lives, at the paths of their own interfaces: OpenAI's (which "Other"
/// servers share) under /v1/ with chat/completions, embeddings, files and fine_tuning/jobs, Anthropic's /v1/messages,
/// Cohere's /v2/chat and /v2/embed, and Google's /v1beta/models/MODEL:generateContent, :streamGenerateContent and
/// :batchEmbedContents. It refuses, with 400 and the reason as the provider's message, a request that breaks the
/// provider's documented form or does not carry `key` the way that provider takes it.
///
/// What it answers depends on the user's prompt: "Echo: " and the prompt; "[answer] TEXT" answers TEXT; with "[tool]" a
/// call of the first tool with
/// {"city":"Paris"} (id "call_1"), and once a tool result is among the messages "The tool said RESULT for ID"; with
/// "[unknown-tool]" a call of a tool that was not defined; "[sql]" an SQL block of two statements; "[slow]" waits 4
/// seconds; "[whole]" answers whole though asked to stream; "[broken]" cut JSON; "[ratelimit]" 429 with Retry-After 2;
/// "[gate]" waits until OpenGate was called, 30 seconds at most; "[redirect URL]" a redirect; a picture in the prompt
/// "A picture of TYPE in N bytes". Streams where asked. A prompt that starts with one of these gets a hostile answer in
/// OpenAI's form: "[big N]" a whole answer of N bytes, "[many N]" one of N zeros (or "[many N VALUE]" of N times
/// VALUE),
/// "[endless]" a chunked one without end, "[error N]" status 500 with a message of N bytes, "[trickle]" an answer at
/// two bytes a second, "[endless-stream]" events of "word " without end, "[deep N]" arrays nested N deep,
/// "[deep-arguments N]" a call of get_weather whose arguments nest N deep (streamed where asked, and in Google's form
/// to Google), "[many-arguments N]" one whose arguments hold N empty arrays (or "[many-arguments N K]" K such calls,
/// each in an event of its own in a stream of Google's), "[many-text N]" a text that is JSON of N empty arrays,
/// "[stream-error N]" a stream that fails in an event of its own with a message of N bytes after the key; what never
/// ends is cut at 256 MiB. The embedding of a text is {its length, its count of "a", 1, 0.5}; an input with "[ragged]"
/// makes the last vector longer, "[short]" drops it, "[ratelimit]" refuses, "[fail]" fails with 500, "[reduce]" refuses
/// with 400 as a prompt too long, "[flaky]" answers 503 to the first two requests of the same inputs, "[slow]" waits
/// half a second, and an input that starts with "[dimension N]" makes vectors of N numbers, the rest as long as a
/// provider writes them, in an answer indented as OpenAI's. Under /v1/spaces/ID/ it is also a retrieval service with
/// the bearer key: "documents" adds a text or a Base64 file in chunks of "tokens_per_chunk" words, "documents/remove"
/// removes one "document_id" or all, and "query" gives the "top_k" chunks that share most words with the query.
class LLMPeer : public LocalPeer {
public:
    static constexpr const char* kKey = "sk-test-5ecret-key";

    /// An empty key expects none. With a certificate it speaks HTTPS.
    explicit LLMPeer(std::string key = kKey, std::optional<ServerCertificate> certificate = std::nullopt);

    /// "http://127.0.0.1:PORT/"
    std::string Root() const { return mScheme + Address() + "/"; }
    /// Where an account of the provider points.
    unistring Endpoint(TFLLM::LLMType type) const;
    /// Each request as a JSON text: method, path, headers and body.
    std::vector<std::string> Requests() const;
    /// Lets the chats of "[gate]" be answered.
    void OpenGate() const { WriteFile(Folder() / "open", ""); }

private:
    std::string mScheme;
};

}  // namespace Zelto::Test
