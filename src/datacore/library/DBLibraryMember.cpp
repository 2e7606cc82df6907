/*
 * Reads, fills and counts one library item, whose content lies below `KValue`, its digest under
 * `KUnique` and its references under `KCount`; an open item is read in place, a closed one through
 * the catalog.
 */
#include "datacore/library/DBLibraryMember.h"

#include "datacore/library/DBBinaryData.h"

namespace Zelto {

Error DBLibraryMember::Get(DBBinaryData& data) const {
    return IsOpen() ? data.LoadFromPosition(ReadData(), KValue) : GetCatalog().Load(GetKey(), data);
}

Error DBLibraryMember::Set(const DBBinaryData& data) {
    if (Error error = SetMemberData(KUnique, data.GetContentDigest())) return error;
    if (data.HasStream(QuadChar::kType_GLYPH)) SetGlyph(true);
    HBPosition node = GetDataPos();
    return data.SaveToPosition(node, KValue);
}

void DBLibraryMember::AdjustReferenceCount(int64_t difference) {
    if (IsNew()) {
        SetMemberDataSwapped(KCount, std::max<int64_t>(GetReferenceCount() + difference, 0));
        return;
    }
    GetCatalog().AdjustReferenceCount(GetKey(), difference);
    // The catalog deletes an item with its last reference, so this object must then let go of it
    // too.
    if (!GetCatalog().MemberExists(GetKey())) Abort();
}

Error DBLibraryMember::Duplicate(const DBCatalogMember& source) {
    const auto* item = dynamic_cast<const DBLibraryMember*>(&source);
    if (!item) return Error::kDataMissing;
    DBBinaryData data;
    const bool isGlyph = item->IsGlyph();
    if (Error error = item->Get(data)) return error;
    if (Error error = Create()) return error;
    SetGlyph(isGlyph);
    return Set(data);
}

bool DBLibraryMember::DoRecover(Task& task, RecoverInfo& info) {
    DBBinaryData data;
    // Unreadable content condemns the item; true means that the deletion went through.
    if (Get(data)) return !Delete();
    const bool changed = DBCatalogMember::DoRecover(task, info);
    // Storing the content again also restores a missing digest.
    return HasMemberData(KUnique) ? changed : !Set(data);
}

}  // namespace Zelto
