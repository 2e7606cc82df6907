#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/web/data/FieldValue.h"
#include "engine/web/data/HLSavedCursorState.h"
#include "engine/web/data/RecordData.h"

#include "engine/web/data/DataServiceUnbuilt.h"

void FieldValue::setStringValue(const std::string& /*value*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("FieldValue::setStringValue");
}

void FieldValue::setDoubleValue(double /*value*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("FieldValue::setDoubleValue");
}

void FieldValue::setLongLongValue(int64_t /*value*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("FieldValue::setLongLongValue");
}

bool FieldValue::clear() {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("FieldValue::clear");
}

std::string FieldValue::getValueAsString() const {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("FieldValue::getValueAsString");
}

RecordData::RecordData() {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("RecordData::RecordData");
}

HLSavedCursorState::HLSavedCursorState() = default;

HLSavedCursorState::HLSavedCursorState(const HLSavedCursorState& /*other*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLSavedCursorState::HLSavedCursorState");
}

HLSavedCursorState& HLSavedCursorState::operator=(const HLSavedCursorState& /*other*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLSavedCursorState::operator=");
}

HLSavedCursorState::~HLSavedCursorState() = default;

void HLSavedCursorState::SetRecordCursorPtr(Zelto::DBRecordCursor* /*newCursor*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLSavedCursorState::SetRecordCursorPtr");
}
