/*
 * Turns JSON request bodies of the data service into field values, portal rows, find requests,
 * sort fields and schema edits. A body goes through ParseStream, where a BoundedStream feeds the
 * reader and a DepthLimitedHandler passes its events on to a document; the ParseJSON methods then
 * walk that document and copy what they need into the caller's containers. Numbers arrive there as
 * strings, so an IsString check admits both. A document parsed in place points into the request
 * text, which has to stay alive until the document is gone. Some methods stop at the first fault
 * and others go on, so the returned error has to be looked at before the containers are used.
 */
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/json/DataAPIVocabulary.h"
#include "engine/web/data/json/XWBJSON.h"

#include "datacore/catalog/M_DBNameList.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/store/HBAbstractKey.h"
#include "engine/session/TFFileUser.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>

namespace TFXWB {

namespace {

using Document = TFXWB::XWBJSON::Document;
using Value = TFXWB::XWBJSON::Value;
using Zelto::Error;

// Bytes that are not UTF-8 are refused rather than carried on, to become U+FFFD where the text is read.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;

/// Whether the UTF-8 holds a surrogate: the reader checks the bytes that it is given, and a pair of escapes, but
/// writes the escape of a lone trail surrogate ("\udc00") as the three bytes of one.
bool HoldsSurrogate(const char* text, rapidjson::SizeType length) {
    // In UTF-8 the byte 0xED is a lead byte and never a trail byte. Followed by 0x80 to 0x9F it
    // starts U+D000 to U+D7FF, which are characters; followed by 0xA0 or more it starts a
    // surrogate. So ED 9F BF (U+D7FF) passes and ED B0 80 (U+DC00) is found.
    constexpr unsigned char kSurrogateLead = 0xED, kFirstSurrogateTrail = 0xA0;
    const char* end = text + length;
    for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, kSurrogateLead, end - at)));) {
        // The step past the lead byte also moves the search on, so the loop ends. When the lead
        // byte is the last one, the bound is tested before the read, and the next memchr gets a
        // length of 0 and finds nothing.
        if (++at < end && static_cast<unsigned char>(*at) >= kFirstSurrogateTrail) return true;
    }
    return false;
}

/// Hands the reader's events to a document, and stops the reading when arrays and objects nest too deep.
class DepthLimitedHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthLimitedHandler> {
public:
    explicit DepthLimitedHandler(Document& document) : mDocument(document) {}

    bool Null() { return mDocument.Null(); }
    bool Bool(bool value) { return mDocument.Bool(value); }
    // Under kParseNumbersAsStringsFlag the reader hands each number to RawNumber, so this method
    // and the ones down to Double get no numbers from a request. They complete the set of events
    // that a reader may send.
    bool Int(int value) { return mDocument.Int(value); }
    bool Uint(unsigned value) { return mDocument.Uint(value); }
    bool Int64(int64_t value) { return mDocument.Int64(value); }
    bool Uint64(uint64_t value) { return mDocument.Uint64(value); }
    bool Double(double value) { return mDocument.Double(value); }
    // The document stores the number's text as a string value, so 12 and "12" look the same to the
    // parsers. When `copy` is false, as it is in place, the value only points at the text.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return mDocument.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        // The check comes before the document sees the text: returning false ends the reading, and
        // ParseStream then replaces the reader's general termination error with the one for
        // surrogates.
        return IsWhole(text, length) && mDocument.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return IsWhole(text, length) && mDocument.Key(text, length, copy);
    }
    // Enter runs first, so an object beyond the limit never reaches the document. The matching End
    // event lowers the depth again, which makes the limit one on nesting and not on the number of
    // objects: [[],[]] reaches depth 2, not 3.
    bool StartObject() { return Enter() && mDocument.StartObject(); }
    bool EndObject(rapidjson::SizeType count) {
        --mDepth;
        return mDocument.EndObject(count);
    }
    bool StartArray() { return Enter() && mDocument.StartArray(); }
    bool EndArray(rapidjson::SizeType count) {
        --mDepth;
        return mDocument.EndArray(count);
    }

    /// Whether the reading stopped at a lone surrogate.
    bool MetLoneSurrogate() const { return mLoneSurrogate; }

private:
    // The outermost object or array has depth 1, so 256 levels pass and the 257th stops the
    // reading. The reader then reports a termination error, which is left as it is.
    bool Enter() { return ++mDepth <= XWBJSON::kMaxRequestDepth; }
    bool IsWhole(const char* text, rapidjson::SizeType length) {
        // Overwriting the flag on each text is enough, because the first true one ends the reading
        // and no later text can reset it.
        mLoneSurrogate = HoldsSurrogate(text, length);
        return !mLoneSurrogate;
    }

    Document& mDocument;
    unsigned mDepth = 0;
    bool mLoneSurrogate = false;
};

// Leaves the text unchanged, so the document holds copies of its strings. The error code and
// offset are dropped: the callers answer a text that does not parse with one error of their own.
bool Parse(const std::string& text, Document& document) { return XWBJSON::ParseRequestText(text, document); }

// Takes the length from the value instead of looking for a NUL: a text may hold one through an
// escape, and a number parsed in place has none after it. The value must be a string, so callers
// check IsString first; member names are strings by the rules of JSON.
std::string TextOf(const Value& value) { return std::string(value.GetString(), value.GetStringLength()); }

std::string NameOf(const Value::ConstMemberIterator& member) { return TextOf(member->name); }

bool Is(const Value::ConstMemberIterator& member, const char* name) {
    // The lengths are compared first, so memcmp stays within both texts, and a member name that
    // goes on after an escaped NUL does not pass for the shorter name.
    return member->name.GetStringLength() == std::strlen(name) &&
           std::memcmp(member->name.GetString(), name, member->name.GetStringLength()) == 0;
}

Zelto::FieldValue ValueOf(const Value& value) {
    Zelto::FieldValue result;
    result.text = TextOf(value);
    return result;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Digits from the start; 0 without any, the largest value when they do not fit.
uint64_t LeadingUnsigned(const std::string& text) {
    // For example "12ab" gives 12, and "ab" and "-5" give 0, since from_chars reads no minus sign
    // into an unsigned number.
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return std::numeric_limits<uint64_t>::max();
    return end == text.data() ? 0 : value;
}

/// A whole decimal number, perhaps signed, and nothing else.
bool ReadWholeNumber(std::string_view text, int64_t& number) {
    // from_chars does not read a plus sign, so it is taken off here; "+5" gives 5, and a lone "+"
    // is left empty and refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Refuses "12x", "1.5", " 12" and numbers beyond 64 bits. After "12x" `number` already holds
    // 12, so a caller must not use it when the result is false.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// A run of dots separates like a single one: "Invoices..7" gives "Invoices" and "7". A dot at the
// start or the end makes an empty part there, and an empty text gives one empty part, so the
// result is never empty.
std::vector<std::string> SplitAtDotRuns(const std::string& text) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '.') {
            parts.back() += text[i];
        } else if (i == 0 || text[i - 1] != '.') {
            parts.emplace_back();
        }
    }
    return parts;
}

bool FindField(Zelto::DBFieldCatalog& catalog, const std::string& name, Zelto::HBAbstractKey& key) {
    const Zelto::M_DBNameList* names = catalog.GetNameList();
    // A catalog without a name list is treated like one that lacks the name.
    return names && names->GetKeyByName(Zelto::unistring(name), key);
}

/// The first error of several.
void Keep(Zelto::DBError& result, const Zelto::DBError& error) { result.KeepFirst(error); }

}  // namespace

namespace {

/// A request's text, read where it stands and, parsed in place, rewritten there. Past its last byte it reads as its
/// end: the check of a multi-byte sequence takes every byte that its lead byte announces, so a text that ends inside
/// one would otherwise be read beyond. What is written in place never goes past the end either.
template <class CharT>
class BoundedStream {
public:
    using Ch = char;

    BoundedStream(CharT* begin, size_t size) : mHead(begin), mRead(begin), mEnd(begin + size) {}

    // Answering NUL past the end makes the reader see the end of the text there. A real NUL byte
    // inside the text reads the same, which is why parsing ends at the first one.
    Ch Peek() const { return mRead < mEnd ? *mRead : '\0'; }
    Ch Take() { return mRead < mEnd ? *mRead++ : '\0'; }
    size_t Tell() const { return static_cast<size_t>(mRead - mHead); }

    // Reached only when parsing in place, which a text that may not be changed is never.
    Ch* PutBegin() {
        if constexpr (std::is_const_v<CharT>) {
            return nullptr;
        } else {
            // Writing starts where reading stands and does not overtake it: an escape is longer
            // than what it stands for (\n takes two bytes and gives one), and the terminating NUL
            // goes where the closing quote was.
            return mWrite = mRead;
        }
    }
    void Put(Ch c) {
        if constexpr (!std::is_const_v<CharT>) {
            if (mWrite < mEnd) *mWrite++ = c;
        }
    }
    // The reader asks for this after it has put the terminating NUL, so that byte is counted here
    // and the reader takes it off.
    size_t PutEnd(Ch* begin) const { return static_cast<size_t>(mWrite - begin); }
    void Flush() {}

private:
    CharT* mHead;
    CharT* mRead;
    CharT* mEnd;
    CharT* mWrite = nullptr;
};

}  // namespace

}  // namespace TFXWB

namespace rapidjson {
// Lets the reader work on a local copy of the stream and write it back afterwards. In place, a
// number depends on this: the reader takes its start from the stream that the copy was made of,
// which still stands at the first digit or the minus. The specialization has to precede the first
// use of the reader with this stream, and has to stand outside TFXWB, so that namespace is closed
// and reopened around it.
template <class CharT>
struct StreamTraits<TFXWB::BoundedStream<CharT>> {
    enum { copyOptimization = 1 };
};
}  // namespace rapidjson

namespace TFXWB {

namespace {

/// Fills the document from the stream; see ParseRequestText.
template <unsigned kFlags, class Stream>
bool ParseStream(Stream& stream, Document& document, int* errorCode, size_t* errorOffset) {
    // Declared outside the generator, as Populate returns the document and not the reader's
    // outcome.
    rapidjson::ParseResult result;
    auto generate = [&](Document& target) {
        DepthLimitedHandler handler(target);
        rapidjson::GenericReader<rapidjson::UTF8<char>, rapidjson::UTF8<char>, JSONAllocator> reader;
        result = reader.Parse<kFlags>(stream, handler);
        // Refused as an unpaired lead surrogate is.
        if (handler.MetLoneSurrogate())
            result.Set(rapidjson::kParseErrorStringUnicodeSurrogateInvalid, result.Offset());
        // Populate takes over the new root only when this is true. A refused text must therefore
        // give false even if part of the document has been built.
        return !result.IsError();
    };
    // std::bad_alloc derives from std::exception, so its handler has to come first; otherwise a
    // lack of memory would be reported as a syntax error in the request.
    try {
        document.Populate(generate);
    } catch (const std::bad_alloc&) {
        // Not enough memory is no fault of the text, and is told as itself.
        document.SetNull();
        throw;
    } catch (const std::exception&) {
        result.Set(rapidjson::kParseErrorUnspecificSyntaxError, 0);
    }
    // A failed Populate leaves the root as it was, so a document that is used again would still
    // show its former content.
    if (result.IsError()) document.SetNull();
    if (errorCode) *errorCode = result.Code();
    if (errorOffset) *errorOffset = result.Offset();
    return !result.IsError();
}

/// The fields of a parsed body; see ParseJSONFieldValues.
Zelto::DBError ReadFieldValues(const Document& document, XWBJSON::FieldValues& values, bool& portalCreate,
                               bool& deleteRelated, XWBJSON::DeleteSpecs& deletes);

}  // namespace

bool XWBJSON::ParseRequestText(const std::string& text, Document& document, int* errorCode, size_t* errorOffset) {
    BoundedStream<const char> stream(text.data(), text.size());
    return ParseStream<kParseFlags>(stream, document, errorCode, errorOffset);
}

bool XWBJSON::ParseRequestTextInPlace(std::string& text, Document& document, int* errorCode, size_t* errorOffset) {
    BoundedStream<char> stream(text.data(), text.size());
    return ParseStream<kParseFlags | rapidjson::kParseInsituFlag>(stream, document, errorCode, errorOffset);
}

Zelto::DBError XWBJSON::ParseFieldSpec(const std::string& text, std::string& name, int32_t& repetition) {
    // `name` is cleared before `text` is read, so the two must not be the same string.
    name.clear();
    repetition = 0;
    // Looking from the end makes only the last pair count: "Total (net)(2)" gives the name "Total
    // (net)" and repetition 2. With one bracket missing, or the last "(" after the last ")", the
    // brackets belong to the name.
    const size_t close = text.rfind(')');
    const size_t open = text.rfind('(');
    if (close == std::string::npos || open == std::string::npos || open > close) {
        name = text;
        return {};
    }
    if (close != text.size() - 1) return Zelto::HLUtils::FieldMissing(text);
    // Set before the repetition is checked, so after kRepetitionInvalid `name` holds the part
    // before the bracket, while after the missing field above it is empty.
    name = text.substr(0, open);
    int64_t number = 0;
    // A repetition that does not fit one would stand for another.
    if (!ReadWholeNumber(std::string_view(text).substr(open + 1, close - open - 1), number) || number < 1 ||
        number > std::numeric_limits<int16_t>::max()) {
        return Error::kRepetitionInvalid;
    }
    repetition = static_cast<int32_t>(number);
    return {};
}

bool XWBJSON::IsFullyQualifiedFieldName(const std::string& name, size_t& position) {
    const size_t colon = name.find(':');
    // Only the first colon is looked at, so "a:b::c" is not qualified although it holds "::".
    // `position` is left alone when the result is false.
    if (colon == std::string::npos || colon + 1 >= name.size() || name[colon + 1] != ':') return false;
    position = colon;
    return true;
}

bool XWBJSON::ParseFieldNameIntoHLFieldSpec(const std::string& name, Zelto::HLFieldSpec& spec) {
    size_t colon = 0;
    if (!IsFullyQualifiedFieldName(name, colon)) {
        spec.fieldName = name;
        return false;
    }
    // For "Orders::Total" the colon is at 6, so the table is "Orders" and the field starts at 8. A
    // further "::" stays in the field name. For an unqualified name `tableName` is not touched.
    spec.tableName = name.substr(0, colon);
    spec.fieldName = name.substr(colon + 2);
    return true;
}

bool XWBJSON::IsPortalFieldCreate(const std::string& name) {
    const std::string_view ending = PORTAL_FIELD_CREATE_SUFFIX;
    // The size is compared first because the subtraction would wrap around for a shorter name, and
    // compare would then throw.
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

Zelto::DBError XWBJSON::ParseJSONFieldValues(const std::string& text, FieldValues& values, bool& portalCreate,
                                             bool& deleteRelated, DeleteSpecs& deletes) {
    // The temporary copy selects the overload that takes the text over, so the caller's string is
    // not rewritten by parsing in place.
    return ParseJSONFieldValues(std::string(text), values, portalCreate, deleteRelated, deletes);
}

Zelto::DBError XWBJSON::ParseJSONFieldValues(std::string&& text, FieldValues& values, bool& portalCreate,
                                             bool& deleteRelated, DeleteSpecs& deletes) {
    portalCreate = false;
    deleteRelated = false;
    // Declared before the document, and so destroyed after it: the document's strings point into
    // this text. Swapping the two declarations, or changing `body` while the document is in use,
    // would break that.
    std::string body = std::move(text);
    Document document;
    if (!ParseRequestTextInPlace(body, document) || !document.IsObject()) return Error::kAPIInvalidValue;
    return ReadFieldValues(document, values, portalCreate, deleteRelated, deletes);
}

namespace {

Zelto::DBError ReadFieldValues(const Document& document, XWBJSON::FieldValues& values, bool& portalCreate,
                               bool& deleteRelated, XWBJSON::DeleteSpecs& deletes) {
    // A vector that grew by doubling would hold up to twice the members of a body of many.
    values.reserve(values.size() + document.MemberCount());
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        if (Is(member, DELETE_RELATED_PROPERTY)) {
            if (!member->value.IsString() && !member->value.IsArray()) return Error::kAPIInvalidValue;
            // Handled before the name is read as a field. The flag is set only once the whole
            // value has been accepted; an empty array also sets it, and adds no deletions.
            if (Zelto::DBError error = XWBJSON::ParseJSONDeleteRelatedFieldValues(member->value, deletes)) return error;
            deleteRelated = true;
            continue;
        }
        const std::string name = NameOf(member);
        std::string field;
        int32_t repetition = 0;
        // Serves only as a check: the name without its repetition is dropped, and the entry keeps
        // the name as it was sent, such as "Price(3)". Names given twice yield two entries in the
        // order of the text.
        if (Zelto::DBError error = XWBJSON::ParseFieldSpec(name, field, repetition)) return error;
        // Once true it stays true, so one name with the suffix marks the whole body, wherever it
        // stands.
        if (!portalCreate) portalCreate = XWBJSON::IsPortalFieldCreate(name);
        if (!member->value.IsString()) return Error::kAPIInvalidValue;
        values.emplace_back(name, ValueOf(member->value));
    }
    return {};
}

}  // namespace

Zelto::DBError XWBJSON::ParseJSONDeleteRelatedFieldValues(const Value& value, DeleteSpecs& deletes) {
    if (value.IsString()) {
        // Whatever error the spec gives is answered as kAPIInvalidValue. In an array the first
        // faulty element ends the reading, and the specs before it stay in `deletes`.
        return parseDeleteRecordSpec(TextOf(value), deletes) ? DBError(Error::kAPIInvalidValue) : DBError();
    }
    if (!value.IsArray()) return Error::kAPIInvalidValue;
    for (const Value& element : value.GetArray()) {
        if (!element.IsString() || parseDeleteRecordSpec(TextOf(element), deletes)) return Error::kAPIInvalidValue;
    }
    return {};
}

Zelto::DBError XWBJSON::parseDeleteRecordSpec(const std::string& text, DeleteSpecs& deletes) {
    const std::vector<std::string> parts = SplitAtDotRuns(text);
    // A portal name that itself holds a dot, as in "a.b.7", gives three parts and is refused.
    if (parts.size() != 2) return Error::kAPIInvalidValue;
    // The whole id is the number: "Invoices.1x" must not delete record 1.
    uint64_t number = 0;
    // The id has to fit a signed 64-bit number as well: 9223372036854775807 passes and
    // 9223372036854775808 does not. It is kept as text, so `number` serves only this check.
    if (!Zelto::HLUtils::ReadWholeUnsigned(parts[1], number) ||
        number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return Error::kAPIInvalidValue;
    }
    deletes.emplace_back(parts[0], parts[1]);
    return {};
}

Zelto::DBError XWBJSON::ParseJSONPortalFieldValues(const std::string& text, std::vector<Zelto::HLPortalData>& portals) {
    Document document;
    if (!Parse(text, document) || !document.IsObject()) return Error::kParameterInvalid;
    // Faults inside a row are noted here while the later rows are still read, and a later fault
    // replaces an earlier one. A portal that is no array, or a row that is no object, ends the
    // parse at once, and the portal being read is then not appended.
    DBError result;
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        if (!member->value.IsArray()) return Error::kParameterInvalid;
        Zelto::HLPortalData portal;
        portal.portalName = NameOf(member);
        portal.rows.reserve(member->value.Size());
        for (const Value& element : member->value.GetArray()) {
            if (!element.IsObject()) return Error::kParameterInvalid;
            Zelto::HLPortalRowData& row = portal.rows.emplace_back();
            row.fieldValues.reserve(element.MemberCount());
            for (auto field = element.MemberBegin(); field != element.MemberEnd(); ++field) {
                if (!field->value.IsString()) {
                    result = Error::kParameterInvalid;
                    // Leaves only the loop over this row's members: the row keeps what came before
                    // the fault, and the next row is read.
                    break;
                }
                if (Is(field, MOD_ID_PROPERTY)) {
                    // Reads only the leading digits, so "7x" gives 7 and "x" gives 0. `hasModId`
                    // tells a 0 that was sent from none at all.
                    row.modId = LeadingUnsigned(TextOf(field->value));
                    row.hasModId = true;
                } else if (Is(field, RECORD_ID_PROPERTY)) {
                    // A row names its record by the whole text, or none by an empty one: "1x" is not record 1.
                    uint64_t id = 0;
                    row.recordId = TextOf(field->value);
                    if (!row.recordId.empty() && !Zelto::HLUtils::ReadWholeUnsigned(row.recordId, id)) {
                        // The row then looks like one that names no record, and only the result
                        // tells the two apart, so a caller must check it before using the rows.
                        row.recordId.clear();
                        result = Error::kAPIInvalidValue;
                        break;
                    }
                } else {
                    // The name goes in as it was sent, with no check by ParseFieldSpec here,
                    // unlike the names of a find request.
                    row.fieldValues.emplace_back(NameOf(field), ValueOf(field->value));
                }
            }
        }
        portals.push_back(std::move(portal));
    }
    return result;
}

Zelto::DBError XWBJSON::ParseJSONQueryFieldValues(const std::string& text,
                                                  std::vector<Zelto::HLFindRequest>& requests) {
    Document document;
    // The count is checked before any request is read, so nothing is appended for an array that is
    // too long: 1000 requests pass, 1001 do not.
    if (!Parse(text, document) || !document.IsArray() || document.Size() > kMaxFindRequests) {
        return Error::kAPIInvalidValue;
    }
    DBError result;
    for (const Value& element : document.GetArray()) {
        if (!element.IsObject()) return Error::kAPIInvalidValue;
        Zelto::HLFindRequest request;
        request.criteria.reserve(element.MemberCount());
        for (auto member = element.MemberBegin(); member != element.MemberEnd(); ++member) {
            if (Is(member, OMIT_PROPERTY)) {
                // A bare true or false in the JSON is not a string, so it is answered with
                // kFindValueInvalid like any other wrong word.
                const std::string value = member->value.IsString() ? TextOf(member->value) : std::string();
                if (value == TRUE_PROPERTY) {
                    request.omit = true;
                } else if (value != FALSE_PROPERTY) {
                    result = Error::kFindValueInvalid;
                    // Ends only this request: criteria read before the fault are still appended
                    // below, and the next request is read. A faulty field name, by contrast,
                    // returns at once and drops the request it stands in.
                    break;
                }
                continue;
            }
            const std::string name = NameOf(member);
            std::string field;
            int32_t repetition = 0;
            if (DBError error = ParseFieldSpec(name, field, repetition)) return error;
            if (!member->value.IsString()) {
                result = Error::kAPIInvalidValue;
                break;
            }
            request.criteria.emplace_back(name, ValueOf(member->value));
        }
        // A request of nothing but "omit" finds nothing of its own.
        if (!request.criteria.empty()) requests.push_back(std::move(request));
    }
    return result;
}

Zelto::DBError XWBJSON::ParseJSONSortFieldValues(Zelto::TFFileUser& file, const std::string& text,
                                                 std::vector<Zelto::HLSortFieldSpec>& fields) {
    Document document;
    if (!Parse(text, document) || !document.IsArray()) return Error::kAPIInvalidValue;
    fields.reserve(fields.size() + document.Size());
    DBError result;
    for (const Value& element : document.GetArray()) {
        // Goes through all the elements even after a fault, so `fields` may hold entries from
        // behind the faulty one while the result names the first error.
        Keep(result,
             element.IsObject() ? ParseJSONSortFieldObject(file, element, fields) : DBError(Error::kAPIInvalidValue));
    }
    return result;
}

Zelto::DBError XWBJSON::ParseJSONSortFieldObject(Zelto::TFFileUser& file, const Value& object,
                                                 std::vector<Zelto::HLSortFieldSpec>& fields) {
    Zelto::HLSortFieldSpec spec;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const bool isField = Is(member, FIELD_NAME_PROPERTY);
        // Stricter than the field definitions of a schema edit, which skip members they do not
        // know: here one unknown name refuses the object.
        if (!isField && !Is(member, SORT_ORDER_PROPERTY)) return Error::kParameterInvalid;
        if (!member->value.IsString()) return Error::kParameterInvalid;
        if (isField) {
            // The result only tells whether the name was qualified, and both forms are accepted,
            // so it is not used.
            ParseFieldNameIntoHLFieldSpec(TextOf(member->value), spec);
        } else if (DBError error = ParseSortOrderProperty(file, TextOf(member->value), spec)) {
            return error;
        }
    }
    fields.push_back(std::move(spec));
    return {};
}

Zelto::DBError XWBJSON::ParseSortOrderProperty(Zelto::TFFileUser& file, const std::string& order,
                                               Zelto::HLSortFieldSpec& spec) {
    // The two fixed words are tried first, so a value list that bears one of these names cannot be
    // chosen. The comparison is exact: a word in other letter case is looked up as a value list.
    if (order == SORT_ORDER_ASCEND_PROPERTY) {
        spec.sortOrder = Zelto::HLSortFieldSpec::kAscend;
    } else if (order == SORT_ORDER_DESCEND_PROPERTY) {
        spec.sortOrder = Zelto::HLSortFieldSpec::kDescend;
    } else if (order.empty()) {
        return Error::kAPIInvalidValue;
    } else {
        const Zelto::M_DBNameList* names = file.GetValueListCatalog().GetNameList();
        Zelto::HBAbstractKey key;
        // The key only proves that the list exists; the spec carries the list's name.
        if (!names || !names->GetKeyByName(Zelto::unistring(order), key)) return Error::kValueListMissing;
        spec.sortOrder = Zelto::HLSortFieldSpec::kByValueList;
        spec.valueListName = order;
    }
    return {};
}

Zelto::DBError XWBJSON::ParseJSONEditTableValues(const std::string& text,
                                                 std::vector<Zelto::HLFieldMetaData>& additions,
                                                 std::vector<std::pair<Zelto::HBAbstractKey, std::string>>& deletions,
                                                 std::map<Zelto::HBAbstractKey, Zelto::HLFieldMetaData>& changes,
                                                 Zelto::DBFieldCatalog& catalog) {
    Document document;
    if (!Parse(text, document) || !document.IsObject()) return Error::kAPIInvalidValue;
    DBError result;
    // Members are handled in the order of the text, and a fault in one does not keep the next from
    // being read. Unknown members are ignored. Names to edit or delete are looked up in the
    // catalog alone, so a field that the same body adds is not found through its addition.
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        if (Is(member, "add")) {
            Keep(result, ParseJSONEditTableAddValues(member->value, additions));
        } else if (Is(member, "edit")) {
            Keep(result, ParseJSONEditTableEditValues(member->value, changes, catalog));
        } else if (Is(member, "delete")) {
            Keep(result, ParseJSONEditTableDeleteValues(member->value, deletions, catalog));
        }
    }
    return result;
}

Zelto::DBError XWBJSON::ParseJSONEditTableAddValues(const Value& value,
                                                    std::vector<Zelto::HLFieldMetaData>& additions) {
    if (!value.IsArray()) return Error::kAPIInvalidValue;
    for (const Value& element : value.GetArray()) {
        Zelto::HLFieldMetaData definition;
        // Stops at the first faulty definition, and the ones before it stay in `additions`.
        if (DBError error = ParseJSONEditTableFieldDefinition(element, definition)) return error;
        additions.push_back(std::move(definition));
    }
    return {};
}

Zelto::DBError XWBJSON::ParseJSONEditTableEditValues(const Value& value,
                                                     std::map<Zelto::HBAbstractKey, Zelto::HLFieldMetaData>& changes,
                                                     Zelto::DBFieldCatalog& catalog) {
    if (!value.IsArray()) return Error::kAPIInvalidValue;
    for (const Value& element : value.GetArray()) {
        Zelto::HLFieldMetaData definition;
        if (DBError error = ParseJSONEditTableFieldDefinition(element, definition)) return error;
        Zelto::HBAbstractKey key;
        if (!FindField(catalog, definition.name, key)) return Zelto::HLUtils::FieldMissing(definition.name);
        // When two definitions name the same field, the later one replaces the earlier as a whole;
        // their members are not merged. The move comes last, since the lookup and its error still
        // need the name.
        changes[key] = std::move(definition);
    }
    return {};
}

Zelto::DBError XWBJSON::ParseJSONEditTableDeleteValues(
    const Value& value, std::vector<std::pair<Zelto::HBAbstractKey, std::string>>& deletions,
    Zelto::DBFieldCatalog& catalog) {
    if (!value.IsArray()) return Error::kAPIInvalidValue;
    DBError result;
    for (const Value& element : value.GetArray()) {
        std::pair<Zelto::HBAbstractKey, std::string> deletion;
        const DBError error = element.IsObject() ? ParseJSONEditTableDeleteFieldKeyFromName(element, deletion, catalog)
                                                 : DBError(Error::kAPIInvalidValue);
        // Unlike additions and edits, deletions go on after a fault: of three names with the
        // second unknown, the first and third are appended and the error of the second is the
        // result.
        if (!error) deletions.push_back(std::move(deletion));
        Keep(result, error);
    }
    return result;
}

Zelto::DBError XWBJSON::ParseJSONEditTableFieldDefinition(const Value& object, Zelto::HLFieldMetaData& definition) {
    if (!object.IsObject()) return Error::kAPIInvalidValue;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const bool known = Is(member, NAME_PROPERTY) || Is(member, NEW_NAME_PROPERTY) || Is(member, TYPE_PROPERTY) ||
                           Is(member, FIELD_DATA_TYPE_PROPERTY) || Is(member, GLOBAL_FIELD_PROPERTY) ||
                           Is(member, REPETITIONS_PROPERTY);
        // Skipped before the type check, so an unknown member may hold a value of any type.
        if (!known) continue;
        if (!member->value.IsString()) return Error::kAPIInvalidValue;
        const std::string text = TextOf(member->value);
        if (Is(member, NAME_PROPERTY)) {
            definition.name = text;
        } else if (Is(member, NEW_NAME_PROPERTY)) {
            definition.newName = text;
        } else if (Is(member, TYPE_PROPERTY)) {
            definition.fieldType = static_cast<int32_t>(Zelto::HLUtils::StringToDBFieldType(text));
        } else if (Is(member, FIELD_DATA_TYPE_PROPERTY)) {
            definition.dataType = static_cast<int32_t>(Zelto::HLUtils::StringToDBDataType(text));
        } else if (Is(member, GLOBAL_FIELD_PROPERTY)) {
            if (text == TRUE_PROPERTY) definition.isGlobal = true;
        } else {
            int64_t repetitions = 0;
            // Accepts 12 and "12" alike, and refuses "2.5", "1e2" and 40000, which would not fit
            // the 16-bit field. A number of 1 or less passes but leaves the definition's own count
            // in place.
            if (!ReadWholeNumber(text, repetitions) || repetitions > std::numeric_limits<int16_t>::max()) {
                return Error::kAPIInvalidValue;
            }
            if (repetitions > 1) definition.repetitions = static_cast<int16_t>(repetitions);
        }
    }
    return {};
}

Zelto::DBError XWBJSON::ParseJSONEditTableDeleteFieldKeyFromName(const Value& object,
                                                                 std::pair<Zelto::HBAbstractKey, std::string>& deletion,
                                                                 Zelto::DBFieldCatalog& catalog) {
    // Remembers the last name that matched nothing, for the error. If "name" occurs several times,
    // the first one that the catalog knows is taken.
    std::string missing;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        if (!Is(member, NAME_PROPERTY)) continue;
        if (!member->value.IsString()) return Error::kAPIInvalidValue;
        const std::string name = TextOf(member->value);
        Zelto::HBAbstractKey key;
        if (FindField(catalog, name, key)) {
            deletion = {key, Zelto::unistring(name).ConvertToStdString()};
            return {};
        }
        missing = name;
    }
    return missing.empty() ? DBError(Error::kFieldMissing) : Zelto::HLUtils::FieldMissing(missing);
}

bool XWBJSON::IsValidJSONNNumber(const std::string& text) {
    // -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
    size_t at = 0;
    const size_t end = text.size();
    // Moves `at` past a run of digits and tells whether there was at least one, so "1." and "1e"
    // fail at the missing digits.
    auto digits = [&] {
        const size_t start = at;
        while (at < end && IsDigit(text[at])) ++at;
        return at > start;
    };
    if (at < end && text[at] == '-') ++at;
    if (at < end && text[at] == '0') {
        // After a leading zero no more digits are consumed, so "01" stops at position 1 and fails
        // the final comparison with the end.
        ++at;
    } else if (!(at < end && text[at] >= '1' && text[at] <= '9') || !digits()) {
        return false;
    }
    if (at < end && text[at] == '.') {
        ++at;
        if (!digits()) return false;
    }
    if (at < end && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < end && (text[at] == '+' || text[at] == '-')) ++at;
        if (!digits()) return false;
    }
    // Anything left over makes the text invalid. For "-12.5e+3", `at` goes to 1 after the minus, 3
    // after "12", 5 after ".5" and 8 after "e+3", which is the size.
    return at == end;
}

}  // namespace TFXWB
