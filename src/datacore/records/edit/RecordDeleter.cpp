#include "datacore/records/edit/RecordDeleter.h"

#include <deque>

#include "datacore/file/DBFileUser.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/edit/HeldRows.h"
#include "datacore/records/edit/RecordWriter.h"

namespace Zelto {
namespace {

struct Doomed {
    const DBFileUser* file;
    HBAbstractKey occurrence;
    DBTableProxy* table;
    DBRecordId id;
    PendingRow* row = nullptr;
};

}  // namespace

Error RecordDeleter::Delete(const DBRecordCursor& cursor, std::span<const DBRecordId> records) {
    DBRecordCursor record = cursor;
    for (const DBRecordId id : records) {
        RecordReader::MoveTo(record, id);
        // It may have gone with an earlier one.
        if (id != records.front() && !record.RowExists()) continue;
        if (Error error = DeleteWithRelated(record)) return error;
    }
    return {};
}

const std::vector<RecordJoin::Cascade>& RecordDeleter::GetCascades(const DBTableProxy& table) {
    if (!mCascades.contains(&table)) mCascades[&table] = RecordJoin::GetCascades(table);
    return mCascades[&table];
}

/// All are opened before any is marked, so that a refusal leaves everything as it was.
Error RecordDeleter::DeleteWithRelated(const DBRecordCursor& record) {
    using Sight = RecordReader::Sight;
    HeldRows& held = mTransaction.GetHeldRows();
    HeldRows::Attempt attempt(held);
    std::deque<Doomed> doomed{
        {&record.GetFileUser(), record.GetTableKey(), &record.GetTableProxy(), record.GetRecordId()}};
    std::map<const DBTableProxy*, DBRidList> seen{{&record.GetTableProxy(), {record.GetRecordId()}}};
    for (size_t next = 0; next < doomed.size(); ++next) {
        Doomed& victim = doomed[next];
        const Error error = RecordWriter::Open(
            mTransaction,
            RecordReader::MakeCursor(*victim.file, victim.occurrence, *victim.table, Sight::kAccount, victim.id),
            DBAccess::Selector::kDelete, victim.row);
        // Another session may have deleted a related record since it was found.
        if (error == Error::kRecordMissing && next > 0) victim.row = nullptr;
        if (error && (error != Error::kRecordMissing || next == 0)) return error;

        for (const auto& [file, graph, hop] : GetCascades(*victim.table)) {
            DBRidList related;
            const Error failure = RecordJoin::Follow(
                RecordReader::MakeCursor(*file, hop->from, *victim.table, Sight::kInternal, victim.id), *hop, related);
            if (failure && failure != Error::kTableMissing) return failure;
            DBTableProxy& table = file->GetTableProxy(hop->to);
            for (const DBRecordId id : related -= seen[&table]) doomed.push_back({file.get(), hop->to, &table, id});
            seen[&table] |= related;
        }
    }
    for (const Doomed& victim : doomed) {
        if (!victim.row) continue;
        victim.table->GetView().MarkDeleted(*victim.row);
        held.Notify(*victim.table, kDBAttnDelete, victim.id);
    }
    attempt.Keep();
    return {};
}

}  // namespace Zelto
