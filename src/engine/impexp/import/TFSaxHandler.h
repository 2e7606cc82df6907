#pragma once

#include <string>
#include <vector>

#include "datacore/calc/DBDataType.h"
#include "engine/foundation/xml/TF_XML_SAX_Handler.h"

namespace Zelto {

/// What went wrong last in reading or transforming an XML source.
struct XMLParseState {
    unistring message;
    int32_t line = 0;
    int32_t column = 0;
};

/// Hears the events of a TFPXMLRESULT document. It either counts its fields and rows, or gathers them one at a time.
class TFSaxHandler : public TF_XML_SAX_Handler {
public:
    enum class Pass { kCounting, kWalking };
    /// What a walk has just come to.
    enum class Event { kNone, kField, kRow, kColumnEnd, kRowEnd, kResultSetEnd };

    explicit TFSaxHandler(XMLParseState& state) : mState(state) {}

    /// A walk keeps the counts.
    void Begin(Pass pass);
    bool HasError() const { return mError; }
    bool HasReachedEnd() const { return mReachedEnd; }
    int64_t GetFieldCount() const { return mFieldCount; }
    int64_t GetRowCount() const { return mRowCount; }
    bool HasStylesheetInstruction() const { return mStylesheetInstruction; }

    /// An empty element is two events at once, so they queue.
    Event TakeEvent();
    /// Those of the last FIELD. Its repetitions are at least 1.
    const unistring& GetFieldName() const { return mFieldName; }
    DBDataType GetFieldType() const { return mFieldType; }
    int16_t GetFieldRepetitions() const { return mFieldRepetitions; }
    /// Each DATA of the last COL, with carriage returns as line breaks; at least one. White space alone is no value.
    const std::vector<unistring>& GetColumnValues() const { return mValues; }
    /// The DATEFORMAT and TIMEFORMAT of the DATABASE that the walk has passed; empty where it declares none.
    const unistring& GetDateFormat() const { return mDateFormat; }
    const unistring& GetTimeFormat() const { return mTimeFormat; }

    void endDocument() override { mReachedEnd = true; }
    bool needProcessStartElement() override { return true; }
    bool needProcessStartElementExt() override { return mPass == Pass::kWalking; }
    void processStartElementCount(const char* name) override;
    void processStartElement(const char* name, const char* qualifiedName) override;
    void processStartElementSub(const char* name, const char* value) override;
    void endElement(const char* uri, const char* name, const char* qualifiedName) override;
    void characters(const char* text, int length) override;
    void processingInstruction(const char* target, const char* data) override;
    void error(const TF_XML_ParseError& problem) override;
    void error(const unistring& message) override;
    void fatalError(const TF_XML_ParseError& problem) override { error(problem); }

private:
    /// How deep in a row the walk stands.
    enum class Place { kOutside, kRow, kColumn, kData, kAfterData };

    void AddValue();

    XMLParseState& mState;
    Pass mPass = Pass::kCounting;
    bool mError = false;
    bool mReachedEnd = false;
    bool mStylesheetInstruction = false;
    int64_t mFieldCount = 0;
    int64_t mRowCount = 0;

    std::vector<Event> mEvents;
    Place mPlace = Place::kOutside;
    bool mInField = false;
    bool mInDatabase = false;
    unistring mDateFormat;
    unistring mTimeFormat;
    unistring mFieldName;
    DBDataType mFieldType = DBDataType::kText;
    int16_t mFieldRepetitions = 1;
    std::string mCharacters;
    std::vector<unistring> mValues;
};

}  // namespace Zelto
