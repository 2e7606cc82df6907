#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/text/unistring.h"

namespace Zelto {

class DBData;
struct HLResultSetSpec;
class Locale;
struct DAPIRequestNames;
class TFFileUser;

/// The most bytes that the UTF-8 text of a request may hold. A longer one is refused with kAPIRequestTooLarge before
/// it is parsed, and a reader of a request from a stream reads no further than one byte past it.
inline constexpr size_t kMaxRequestBytes = size_t{256} << 20;
/// The bound in force on this thread: kMaxRequestBytes, unless a `RequestLimit` sets another.
size_t GetMaxRequestBytes();

/// Sets the bound of requests on this thread while it lasts, as a test sets a small one.
class RequestLimit {
public:
    explicit RequestLimit(size_t bytes);
    ~RequestLimit();
    RequestLimit(const RequestLimit&) = delete;
    RequestLimit& operator=(const RequestLimit&) = delete;

private:
    size_t mOuter;
};

/// A request of the data API, read from its text before it runs, so that whoever opens the file for it knows whether it
/// only reads, and the text is parsed once. A request that is refused as it is read is kept with its refusal, which it
/// answers when it is run. Not thread-safe; it runs once.
class DAPIRequest {
public:
    /// Reads the request's UTF-8 text and lets it go; `locale` is that of the answer.
    explicit DAPIRequest(std::string text);
    DAPIRequest(std::string text, const Locale& locale);
    /// Reads the text of a value in its locale; one longer than the bound is refused unread.
    static DAPIRequest FromValue(const DBData& request);
    DAPIRequest(DAPIRequest&& other) noexcept;
    DAPIRequest& operator=(DAPIRequest&& other) noexcept;
    ~DAPIRequest();

    /// Whether it only reads its file, as `IsReadingRequest` tells; one that has run does.
    bool OnlyReads() const;

private:
    friend void ExecuteDAPIInternal(TFFileUser* file, DAPIRequest&& request, DBData& answer, DAPIRequestNames* names);
    struct State;
    std::unique_ptr<State> mState;
};

/// Runs one request of the data API (docs/data-api.md), a JSON text, against an open file, in a hidden window of the
/// file's session and with script triggers off.
///
/// `answer` always receives a JSON object {"response": {...}, "messages": [{"code": "0", "message": "OK"}]}; whatever
/// goes wrong, a null file included, is told by that code and message. A request that fails changes nothing. The
/// script runtime's trigger switch and error capture are the same afterwards as before, and its last error is 0.
void ExecuteDAPIInternal(TFFileUser* file, const DBData& request, DBData& answer);
/// What a request names, beyond its answer, so that a caller can tell what a code of the answer is about.
struct DAPIRequestNames {
    /// The layouts that the request names, as the file names its layouts: one of them is missing where the answer
    /// says so.
    std::vector<unistring> layouts;
    /// The field that an answer of 102 is about, as the request names it; empty for any other answer.
    unistring missingField;
};

/// The same, taking the request over: its text is let go once it is read, so that a long one is not held while the
/// request runs. The request is left empty. `names`, when given, receives what the request names.
void ExecuteDAPIInternal(TFFileUser* file, DBData&& request, DBData& answer, DAPIRequestNames* names = nullptr);
/// The same for a request read beforehand, which is left empty.
void ExecuteDAPIInternal(TFFileUser* file, DAPIRequest&& request, DBData& answer, DAPIRequestNames* names = nullptr);
/// Whether a request only reads its file, so that it may run on a file opened read-only and answer as it would on one
/// opened for writing: a read, a find or a request for metadata, or one that fails as it is read, which changes
/// nothing.
bool IsReadingRequest(std::string text);

/// The kinds of request error, each with a fixed text.
enum class ExecuteDAPIError : uint8_t {
    kMissingRootObject = 1,    ///< 1710
    kRecordIdRequired = 2,     ///< 1708
    kUnknownAction = 3,        ///< 1708, detail the action
    kLayoutRequired = 4,       ///< 1708
    kInvalidNumber = 5,        ///< 1708
    kUnsupportedKey = 6,       ///< 3, detail the key
    kUnknownKey = 7,           ///< 1708, detail the key
    kInvalidDateFormats = 8,   ///< 1708
    kTooManyFindRequests = 9,  ///< 1708
    kInvalidPortalRange = 10,  ///< 1708, detail the key
    kRequestTooLarge = 11,     ///< 1711, detail the bound
    kRepeatedKey = 12,         ///< 1710, detail the key
};

/// The text of the kind, followed by " (detail)" when there is a detail; a long detail is quoted in part
/// (Unicode::QuotedInPart).
std::string GetExecuteDAPIError(ExecuteDAPIError kind, const std::string& detail = {});
/// The text of a JSON parse error followed by " at offset N".
std::string GetRapidJsonParseError(int code, size_t offset);

/// The largest record id, offset, limit or modification count that a request may give.
inline constexpr uint64_t kMaxRequestNumber = 72624976668147839ULL;

/// Reads an unsigned decimal number, which `text` must hold whole: blanks may stand around it, nothing else may follow
/// its digits. Whether there is one and it lies in 1 to kMaxRequestNumber; `value` is set only then.
bool ReadRequestNumber(std::string_view text, uint64_t& value);
/// Reads a number as ReadRequestNumber does. Throws DBError kAPIInvalidValue, with the kInvalidNumber text in
/// `spec.errorMessage`, unless there is one in that range.
uint64_t ValidateNumber(HLResultSetSpec& spec, const std::string& text);
/// Reads an unsigned decimal number the same way; throws DBError kAPIInvalidValue, with the kInvalidDateFormats text
/// in `spec.errorMessage`, when there is none or it does not fit 32 bits.
uint32_t ConvertDateFormatsParam(HLResultSetSpec& spec, const std::string& text);

}  // namespace Zelto
