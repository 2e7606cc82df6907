#pragma once

#include "basekit/text/Text.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/model/DataViewTraversal.h"

namespace Zelto {

/// Appends rows to a text, with tabs between the fields and returns between the lines.
class CopyRecord : public DataViewTraversal {
public:
    CopyRecord(TFWindowModel& window, const TFLayout& layout, std::shared_ptr<DBRowSet> rows, int64_t first,
               int64_t last, Text& out)
        : DataViewTraversal(window, layout, std::move(rows), first, last, kCopyingTask), mOut(out) {}

protected:
    Error ProcessField(const TFLayout* layout, const LayoutObject& object, const DBFieldSpec& field,
                       const DBCursor& cursor, DBData& data) override {
        DataEntryModel::AppendFieldData(layout, object, field, cursor, data, mOut);
        return {};
    }
    Error EndOfField() override { return mOut.Append(u'\t'); }
    Error NextRecord() override { return mOut.Append(u'\r'); }

private:
    static constexpr int16_t kCopyingTask = 175;

    Text& mOut;
};

}  // namespace Zelto
