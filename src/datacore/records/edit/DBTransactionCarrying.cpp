// Carries the open records of a transaction over a hibernation or a reconnection.

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/edit/HeldRows.h"
#include "datacore/records/edit/RecordWriter.h"

namespace Zelto {
namespace {

struct SavedRow {
    HBAbstractKey occurrence;
    DBRecordId id = 0;
    bool isNew = false;
    bool isDeleted = false;
    bool isWritten = false;
    std::string_view original;
    std::string_view image;
};

/// The key by which `file` knows a table, or KNull.
HBAbstractKey GetKeyIn(const DBFileUser& file, const HeldTable& table) {
    // Only addresses are compared, so this also works after the file of the occurrence has closed.
    // Failing that, a table whose records live in `file` goes by the key of its base table.
    if (table.fileAddress == &file) return table.occurrence;
    return &table.proxy->GetFileUser() == &file ? table.proxy->GetTableKey() : KNull;
}

Error Restore(DBTransaction& transaction, const DBFileUser& file, const SavedRow& saved) {
    DBTableProxy& table = file.GetTableProxy(saved.occurrence);
    const DBRecordCursor cursor =
        RecordReader::MakeCursor(file, saved.occurrence, table, RecordReader::Sight::kAccount, saved.id);
    HeldRows& held = transaction.GetHeldRows();
    // A record that the transaction has open already keeps its pending values, and the saved ones
    // are dropped without an error.
    if (held.Find(cursor)) return {};
    // Until Keep is called, a return lets go of the rows added to `held`, so a record that turns
    // out to be modified does not stay open.
    HeldRows::Attempt attempt(held);
    PendingRow* row = nullptr;
    if (saved.isNew) {
        if (Error error = saved.id != 0 ? cursor.GetCreateAccess() : Error::kRecordMissing) return error;
        Error error = table.GetView().Create(saved.id, transaction.GetID(), row);
        // The id was never stored, so another record may have been given it since.
        if (error == Error::kIDExists) error = table.GetView().Create(0, transaction.GetID(), row);
        if (error) return error;
        row->limit = RecordReader::Of(cursor).GetLimit(DBAccess::Selector::kCreate);
        held.Add(cursor, *row);
    } else {
        const auto purpose = saved.isDeleted ? DBAccess::Selector::kDelete : DBAccess::Selector::kEdit;
        if (Error error = RecordWriter::Open(transaction, cursor, purpose, row)) return error;
        // If the stored bytes differ from those at the time of saving, the record was stored
        // meanwhile, and the saved image would undo that change.
        if (row->original != saved.original) return Error::kRecordAlreadyModified;
    }
    row->isWritten = saved.isWritten;
    // A version that does not match the plan's makes the commit prepare the row anew, for the
    // schema may have changed since the image was saved.
    row->planVersion = 0;
    std::string image(saved.image);
    // The count is that of the row as opened just now, since SetImage below replaces the whole
    // image.
    RowImage::SetModCount(image, RowImage::GetModCount(row->image));
    table.GetView().SetImage(*row, std::move(image));
    if (saved.isDeleted) table.GetView().MarkDeleted(*row);
    attempt.Keep();
    return {};
}

}  // namespace

// `true` goes before a row and `false` after the last, so the reader needs no count: two rows give
// true, row, true, row, false. The order of the fields must match that in RestoreFromHibernation.
Error DBTransaction::SaveForHibernation(const DBFileUser& file, SwapOStream& out) const {
    for (const HeldTable& table : mRows->tables) {
        const HBAbstractKey key = GetKeyIn(file, table);
        if (key.empty()) continue;
        for (const PendingRow* row : table.rows) {
            out << true << key << row->id << row->isNew << row->isDeleted << row->isWritten;
            out.WriteBlock(row->original).WriteBlock(row->image);
        }
    }
    return (out << false).IsGood() ? Error::kNone : Error::kShortWrite;
}

Error DBTransaction::RestoreFromHibernation(const DBFileUser& file, SwapIStream& in) {
    Error error;
    while (in.Read<bool>()) {
        SavedRow saved;
        in >> saved.occurrence >> saved.id >> saved.isNew >> saved.isDeleted >> saved.isWritten;
        saved.original = in.ReadBlock().AsStringView();
        saved.image = in.ReadBlock().AsStringView();
        // An error with one record does not end the loop: if the second of three has changed, the
        // first and third are opened and kRecordAlreadyModified is returned.
        if (in.IsGood()) error.KeepFirst(Restore(*this, file, saved));
    }
    return in.IsGood() ? error : Error::kFileDamaged;
}

Error DBTransaction::SaveForReconnect(const DBFileUser& file) {
    // Rows set aside earlier were let go of then and exist only in these bytes, which another save
    // would overwrite.
    if (!mRows->savedRows.empty()) return {};
    SwapOStream out;
    // Saving comes before letting go, so a failure here leaves the rows open.
    if (Error error = SaveForHibernation(file, out)) return error;
    mRows->savedFile = file.GetSharedPtr();
    mRows->savedRows = out.TakeBytes();
    for (HeldTable& table : mRows->tables) {
        if (!GetKeyIn(file, table).empty()) mRows->ReleaseTable(table);
    }
    return {};
}

Error DBTransaction::RelockRecords() {
    Error error;
    for (const HeldTable& table : mRows->tables) {
        if (table.proxy->GetView().IsClosed()) continue;
        const DBFileUser& file = table.proxy->GetFileUser();
        for (PendingRow* row : table.rows) {
            if (row->isNew) continue;
            const HBAbstractKey path = DBLock::MakePath(table.proxy->GetTableKey(), HBAbstractKey::FromSerial(row->id));
            row->lock.Release();
            if (const Error failure = row->lock.Acquire(DBLockUser(file, mID), path)) {
                error.KeepFirst(DBLockError::WithCode(failure, Error::kRecordLocked));
            }
        }
    }
    if (!mRows->savedRows.empty()) {
        const std::shared_ptr<DBFileUser> file = mRows->savedFile.lock();
        // The bytes are taken out first, so they are tried once, whether the file is still there
        // or not.
        SwapIStream in(std::exchange(mRows->savedRows, {}));
        error.KeepFirst(file ? RestoreFromHibernation(*file, in) : Error::kFileClosing);
    }
    mNotCarriedOver = !error.IsOK();
    return error;
}

}  // namespace Zelto
