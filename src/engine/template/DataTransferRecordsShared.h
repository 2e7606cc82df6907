#pragma once

// What the writing and the reading of the records of tables share: the fixed locale of their values and the state
// that a reading keeps from row to row.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basekit/locale/Locale.h"
#include "basekit/number/FixPt.h"
#include "basekit/text/unistring.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DataTransferRecords.h"
#include "engine/xml/transfer/ObjectTransferBase.h"

namespace Zelto {

namespace RecordValues {

/// The locale in which documents write every value.
inline const Locale& CanonicalLocale() {
    static const Locale locale(Locale::Type::kCanonical);
    return locale;
}

/// Whether two readings of a text give the same number, or neither gives one.
inline bool SameNumber(const FixPt& one, const FixPt& other) {
    return one.IsValid() == other.IsValid() && (!one.IsValid() || one == other);
}

}  // namespace RecordValues

// The reading's state is known wherever the transfer is made or destroyed.

/// A field that the cells of rows read from their records name, with what storing a text in it needs.
struct DataTransferRecords::RecordedField {
    std::string reference;
    DBFieldSpec spec;
    DBField::FieldType fieldType{};
    DBDataType dataType{};
    /// A field of one repetition, whose value is no container, takes a cell's text.
    bool fromRecord = false;
};

/// A cell of the row being read from its record.
struct DataTransferRecords::RecordedCell {
    const RecordedField* field = nullptr;
    bool hasData = false;
    /// The value as it lies in the record, when it is one text or section there; else it is made in `joined`.
    std::string_view single;
    bool isJoined = false;
    std::string joined;

    std::string_view Data() const { return isJoined ? std::string_view(joined) : single; }
};

/// What the reading of one "Records" element keeps from row to row.
struct DataTransferRecords::Reading {
    HBAbstractKey table;
    DBFieldCatalog* fields = nullptr;
    std::unique_ptr<ObjectTransferBase> transfer;
    bool belowVelmar = false;
    DBTransaction transaction{true};
    std::unique_ptr<DBRecordCursor> cursor;
    int64_t pending = 0;
    /// The records made since the last commit, each with the place of its row.
    std::vector<std::pair<HBAbstractKey, int64_t>> pendingRows;
    /// The fields that the references of the element's cells resolved to, by what the references hold: each cell of
    /// a field names it in the same words.
    std::unordered_map<unistring, DBFieldSpec> resolved;
    // The same for rows read from their records, by the bytes of the references, with the field that the cell at
    // each place of the last row named; and the cells of the row being read.
    std::unordered_map<std::string, RecordedField> recordedFields;
    std::vector<const RecordedField*> lastFields;
    std::vector<RecordedCell> cells;
    size_t cellCount = 0;
    RefCountedObjPtr<TF_XML_Results> scratch = MakeRefCounted<TF_XML_Results>(0);
    /// The place of the row being read among the rows of the element, from 1.
    int64_t row = 0;
};

}  // namespace Zelto
