#pragma once

// The names that the AI steps read from their JSON options texts, and what the JSON lines writer escapes.

namespace Zelto::AIStepOptions {

// Bulk embedding
inline constexpr const char* sMAX_WORKER = "MaxWorker";                      ///< Workers that run at once.
inline constexpr const char* sMAX_REC_PER_CALL = "MaxRecPerCall";            ///< Records in one model call.
inline constexpr const char* sMAX_RETRY_PER_WORKER = "MaxRetryPerWorker";    ///< Retries of one batch.
inline constexpr const char* sMAX_WAIT_PER_RETRY_IN_MS = "MaxWaitPerRetry";  ///< The longest wait before a retry.
inline constexpr const char* sTRUNCATE_TOKEN_LIMIT = "TruncateTokenLimit";   ///< Tokens of one input.
inline constexpr const char* sTRUNCATE_ENABLED = "TruncateEnabled";
inline constexpr const char* sRETRY_ON_ERROR = "RetryOnError";  ///< After a failed batch, record by record.

// Model training
inline constexpr const char* sNUM_TREES = "numTrees";
inline constexpr const char* sMAX_DEPTH = "maxDepth";
inline constexpr const char* sMIN_SAMPLES_SPLIT = "minSamplesSplit";
inline constexpr const char* sNUM_FEATURES = "numFeatures";
inline constexpr const char* sMAX_FEATURES = "maxFeatures";  ///< The rule for the features tried at a split.

/// One character of a JSON lines text and what stands for it, applied after every reverse solidus is doubled.
struct JSONEscape {
    char16_t character;
    const char16_t* replacement;
};

inline constexpr JSONEscape kJSONLinesEscapes[] = {
    {u'"', u"\\\""}, {u'\b', u"\\b"}, {u'\f', u"\\f"}, {u'\t', u"\\t"}, {u'\n', u"\\n"}, {u'\r', u"\\r"},
};

}  // namespace Zelto::AIStepOptions
