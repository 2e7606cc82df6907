#pragma once

#include "basekit/core/Error.h"
#include "engine/layout/objects/traversal/LayoutObjectList.h"

#include <memory>

namespace Zelto {

class DBCursor;
class DBData;
class DBRowSet;
class TFLayout;
class TFWindowModel;

/// Walks rows as a layout shows them: the fields of each in reading order, and a further line for each further row of
/// its portals. A subclass acts on the steps. An error of any step but ProcessField ends the walk.
class DataViewTraversal {
public:
    /// From row `first` to row `last`. `taskMessage` names the progress task.
    DataViewTraversal(TFWindowModel& window, const TFLayout& layout, std::shared_ptr<DBRowSet> rows, int64_t first,
                      int64_t last, int16_t taskMessage);
    virtual ~DataViewTraversal() = default;

    /// Chooses the objects. Process calls it.
    Error Initialize();
    /// kRecordAccessDenied for an account that may not export the records.
    Error Process();

protected:
    virtual Error PreProcess() { return {}; }
    virtual Error StartOfRecord() { return {}; }
    virtual Error StartOfField() { return {}; }
    /// `data` is a buffer.
    virtual Error ProcessField(const TFLayout*, const LayoutObject&, const DBFieldSpec&, const DBCursor&,
                               DBData& /*data*/) {
        return {};
    }
    /// These two come between fields, and between lines.
    virtual Error EndOfField() { return {}; }
    virtual Error NextRecord() { return {}; }
    virtual Error PostProcess() { return {}; }

private:
    class PortalLines;

    bool MayExport() const;
    Error ProcessRows();
    Error ProcessLine(PortalLines& portals, int64_t line, DBData& data);

    TFWindowModel& mWindow;
    const TFLayout& mLayout;
    std::shared_ptr<DBRowSet> mRows;
    int64_t mFirst;
    int64_t mLast;
    int16_t mTaskMessage;
    LayoutObjectList::FieldSpecs mFields;
};

}  // namespace Zelto
