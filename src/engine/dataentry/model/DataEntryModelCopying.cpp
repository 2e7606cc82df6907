// Copying records as text, and pasting single values into the active field.

#include "datacore/calc/DBData.h"
#include "datacore/calc/DBGetId.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/model/CopyRecord.h"
#include "engine/dataentry/model/ScriptContext.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

constexpr unichar kRepetitionSeparator = 0x1D;

DBError Paste(ActiveObjectBase& active, DBData value) {
    if (!active.HasActiveText() || active.GetOwner() == ActiveObjectBase::Owner::kColumnHeader) {
        return Error::kCommandUnavailable;
    }
    return active.InsertData(UndoOperations::kInsert, value, false);
}

DBData GetCurrent(const TFFileUser& file, DBGetId id) {
    DBData value(file);
    file.GetValue(id, nullptr, 1, value);
    return value;
}

}  // namespace

DBError DataEntryModel::CopyRecord(bool all, Text& out) {
    const int64_t first = all ? 1 : mCursor->GetRowOffset();
    const int64_t last = all ? mCursor->GetRowCount() : first;
    return Zelto::CopyRecord(mWindow, mLayout, mCursor->GetRowSet(), first, last, out).Process();
}

void DataEntryModel::AppendFieldData(const TFLayout* layout, const LayoutObject& object, const DBFieldSpec& spec,
                                     const DBCursor& cursor, DBData& data, Text& out) {
    const auto append = [&](const DBField& field, int count) {
        AppendCellRange(field, spec, static_cast<uint16_t>(spec.GetRepetition() + count - 1), cursor, data, out,
                        GetSummaryLevel(layout, object, field, cursor));
    };
    if (const auto* field = object.As<FieldLayoutObject>()) {
        append(field->GetField(), field->GetRepetitionCount());
    } else {
        append(DBField(cursor.GetFileUser(), spec), 1);
    }
}

void DataEntryModel::AppendCellRange(const DBField& field, DBFieldSpec spec, uint16_t lastRepetition,
                                     const DBCursor& cursor, DBData& data, Text& out, uint16_t summaryLevel) {
    for (int repetition = spec.GetRepetition();; ++repetition) {
        spec.SetRepetition(static_cast<int16_t>(repetition));
        if (!cursor.GetData(data, spec, field, DBCursor::kWholeValue, summaryLevel)) {
            data.Translate(nullptr, data.GetDataType());
            data.TranslateFonts(cursor.GetFileUser());
            Text text = data.GetAsText();
            ConvertWhiteSpaces(text);
            out.Append(text);
        }
        if (repetition >= lastRepetition) return;
        out.Append(kRepetitionSeparator);
    }
}

uint16_t DataEntryModel::GetSummaryLevel(const TFLayout* layout, const LayoutObject& object, const DBField& field,
                                         const DBCursor& cursor) {
    if (!layout || cursor.IsRequestCursor() || !field.GetFieldDefinition().IsSummary()) {
        return DBCursor::kNoSummaryLevel;
    }
    LayoutPartListIter parts = layout->GetPartList();
    const int16_t level = parts.FindSummaryLevel(object.FindPart(parts), cursor);
    return level < 0 ? DBCursor::kNoSummaryLevel : static_cast<uint16_t>(level);
}

void DataEntryModel::ConvertWhiteSpaces(Text& text) {
    for (size_t at = 0; (at = text.view().find_first_of(u"\t\r", at)) != Text::View::npos; ++at) {
        text.Replace(at, at + 1, text[at] == u'\t' ? u" " : u"\v");
    }
}

DBError DataEntryModel::PasteCurrentDate() {
    return Paste(GetActive(), GetCurrent(mWindow.GetFileUser(), kDBCurrentDateOp));
}

DBError DataEntryModel::PasteCurrentTime() {
    const DBField* field = GetActive().GetField();
    const bool withDate = field && field->GetDataType() == DBDataType::kTimeStamp;
    return Paste(GetActive(), GetCurrent(mWindow.GetFileUser(), withDate ? kDBLocalTimeStampOp : kDBCurrentTimeOp));
}

DBError DataEntryModel::PasteCurrentUserName() {
    return Paste(GetActive(),
                 DBData::FromText(mWindow.GetSession().GetShortSessionName(), mWindow.GetFileUser().GetLocale()));
}

DBError DataEntryModel::PasteFromLastRecord(bool andNext) {
    ActiveObjectBase& active = GetActive();
    if (!active.GetField()) return Error::kCommandUnavailable;

    DBRecordCursor visited(mWindow.GetFileUser(), active.GetTableKey());
    visited.Set(visited.GetTableProxy().GetLastVisitedRow());
    if (!visited.RowExists()) return {};

    DBData value(mWindow.GetFileUser());
    DBError error = visited.GetData(value, active.GetFieldSpec());
    if (!error) {
        const bool replaceAll = andNext || ScriptContext(mWindow).StepHas(StepFlag::kSelectAll);
        error = active.InsertData(UndoOperations::kPaste, value, replaceAll);
    }
    if (andNext) GotoNextObject(true, true, true, false);
    return error;
}

}  // namespace Zelto
