/*
 * Turns the parser's callbacks for a TFPXMLRESULT document into counts or into a queue of events.
 * Begin sets the pass and empties the queue. During a walk, start tags move mPlace inwards, text
 * gathers in mCharacters, and end tags move mPlace back out and queue what is complete. The reader
 * takes events with TakeEvent and then looks at the field or the column's values, which the next
 * FIELD or COL overwrites.
 */
#include "engine/impexp/import/TFSaxHandler.h"

#include <algorithm>
#include <charconv>

#include "basekit/text/Unicode.h"
#include "datacore/schema/DBFieldDefinition.h"

namespace Zelto {
namespace {

constexpr std::string_view kDatabase = "DATABASE";
constexpr std::string_view kField = "FIELD";
constexpr std::string_view kResultSet = "RESULTSET";
constexpr std::string_view kRow = "ROW";
constexpr std::string_view kColumn = "COL";
constexpr std::string_view kData = "DATA";

// Without a colon find gives npos, and npos + 1 wraps to 0, so the whole name stays. "x:ROW"
// becomes "ROW".
std::string_view WithoutPrefix(std::string_view name) { return name.substr(name.find(':') + 1); }

DBDataType ToDataType(std::string_view type) {
    if (type.starts_with('C')) return DBDataType::kContainer;
    if (type.starts_with('D')) return DBDataType::kDate;
    if (type.starts_with('N')) return DBDataType::kNumber;
    if (!type.starts_with("TI")) return DBDataType::kText;
    // Length tells the two apart: TIME has 4 characters and is a time, TIMESTAMP has 9 and is a
    // timestamp.
    return type.size() <= std::string_view("TIME").size() ? DBDataType::kTime : DBDataType::kTimeStamp;
}

/// A count that is missing, no number or out of range reads as 1, and one beyond the most a field can have as that.
int16_t ToRepetitions(std::string_view text) {
    int64_t count = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), count);
    // from_chars leaves count at 0 when the number overflows, so this test has to come before the
    // one for less than 1.
    if (problem == std::errc::result_out_of_range) return DBFieldDefinition::kMaxRepetitions;
    if (problem != std::errc() || count < 1) return 1;
    // Bounded while still 64 bits wide: 70000 cast at once would wrap to 4464.
    return static_cast<int16_t>(std::min<int64_t>(count, DBFieldDefinition::kMaxRepetitions));
}

}  // namespace

void TFSaxHandler::Begin(Pass pass) {
    mPass = pass;
    mError = mReachedEnd = mInField = mInDatabase = false;
    if (pass == Pass::kWalking) {
        mDateFormat.clear();
        mTimeFormat.clear();
    }
    mEvents.clear();
    mPlace = Place::kOutside;
    if (pass == Pass::kCounting) mFieldCount = mRowCount = 0;
}

TFSaxHandler::Event TFSaxHandler::TakeEvent() {
    if (mEvents.empty()) return Event::kNone;
    const Event event = mEvents.front();
    mEvents.erase(mEvents.begin());
    return event;
}

void TFSaxHandler::processStartElementCount(const char* name) {
    mFieldCount += name == kField;
    mRowCount += name == kRow;
}

void TFSaxHandler::processStartElement(const char* name, const char*) {
    const std::string_view element = WithoutPrefix(name);
    // Set anew by each start tag, so the attributes of an element inside a FIELD are not taken for
    // the field's own.
    mInField = element == kField;
    mInDatabase = element == kDatabase && mPlace == Place::kOutside;
    if (mInField) {
        mFieldName.clear();
        mFieldType = DBDataType::kText;
        mFieldRepetitions = 1;
        // Queued before the attributes are in: processStartElementSub then writes them over the
        // defaults set here.
        mEvents.push_back(Event::kField);
    } else if (element == kRow && mPlace == Place::kOutside) {
        mPlace = Place::kRow;
        mEvents.push_back(Event::kRow);
    } else if (element == kColumn && mPlace == Place::kRow) {
        mPlace = Place::kColumn;
        mValues.clear();
    } else if (element == kData && (mPlace == Place::kColumn || mPlace == Place::kAfterData)) {
        // Also reached from kAfterData, so a COL with the DATA a and b ends with the values {a, b}
        // and a single kColumnEnd.
        mPlace = Place::kData;
        mCharacters.clear();
    }
}

void TFSaxHandler::processStartElementSub(const char* name, const char* value) {
    if (mInDatabase && name) {
        if (name == std::string_view("DATEFORMAT")) mDateFormat = unistring::FromUTF8(value);
        if (name == std::string_view("TIMEFORMAT")) mTimeFormat = unistring::FromUTF8(value);
    }
    if (!mInField || !name) return;
    if (name == std::string_view("NAME")) mFieldName = unistring::FromUTF8(value);
    if (name == std::string_view("TYPE")) mFieldType = ToDataType(value);
    if (name == std::string_view("MAXREPEAT")) mFieldRepetitions = ToRepetitions(value);
}

void TFSaxHandler::endElement(const char*, const char* name, const char*) {
    // RESULTSET closes with mPlace at kOutside, so a counting pass would otherwise leave
    // kResultSetEnd in the queue.
    if (mPass != Pass::kWalking) return;
    const std::string_view element = WithoutPrefix(name);
    if (element == kData && mPlace == Place::kData) {
        mPlace = Place::kAfterData;
        AddValue();
    } else if (element == kColumn && mPlace > Place::kRow) {
        // The test for a place deeper than kRow relies on the order of the enumerators in Place.
        mPlace = Place::kRow;
        // A COL without DATA still gives one empty value, which keeps the promise of at least one.
        if (mValues.empty()) mValues.emplace_back();
        mEvents.push_back(Event::kColumnEnd);
    } else if (element == kRow && mPlace == Place::kRow) {
        mPlace = Place::kOutside;
        mEvents.push_back(Event::kRowEnd);
    } else if (element == kResultSet && mPlace == Place::kOutside) {
        mEvents.push_back(Event::kResultSetEnd);
    }
}

void TFSaxHandler::characters(const char* text, int length) {
    // A parser may hand over one text in several pieces, so they are appended. White space between
    // elements falls outside kData and is dropped.
    if (mPlace == Place::kData) mCharacters.append(text, static_cast<size_t>(length));
}

void TFSaxHandler::AddValue() {
    // Converted once the whole text is there: a piece can end in the middle of a UTF-8 character,
    // whose halves cannot be converted apart.
    unistring& value = mValues.emplace_back();
    // Blanks alone are a value, as an export writes one.
    value.AppendUTF8(mCharacters).ReplaceAll(Unicode::kLineFeed, Unicode::kReturn);
}

void TFSaxHandler::processingInstruction(const char* target, const char*) {
    mStylesheetInstruction |= target == std::string_view("xml-stylesheet");
}

void TFSaxHandler::error(const TF_XML_ParseError& problem) {
    mError = true;
    mState = {problem.text, problem.line, problem.column};
}

void TFSaxHandler::error(const unistring& message) {
    mError = true;
    // Line and column go back to 0, so a message without a position does not keep that of an
    // earlier error.
    mState = {message};
}

}  // namespace Zelto
