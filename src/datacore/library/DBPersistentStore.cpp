/*
 * Keeps one persistent value either as text in the entry or as a reference to a library item.
 * `SetValue` only remembers a container in `mNewBinary`; `Commit` puts it into the library and
 * moves the reference counts, and until then `GetValue` answers from memory.
 */
#include "datacore/library/DBPersistentStore.h"

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/schema/MemberData.h"

namespace Zelto {

Error DBPersistentStore::GetValue(DBData& value) const {
    value.Clear();
    value.SetLocale(GetLocale());
    if (mNewBinary) {
        value.SetBinaryData(*mNewBinary);
        return {};
    }
    if (GetLibraryKey() == KUnknown) return value.ReadTranslatedTextData(ReadData(), KValue, GetLocale());
    DBBinaryData binary;
    if (Error error = binary.Reset(GetFileUser(), KUnknown, GetLibraryKey())) return error;
    value.SetBinaryData(binary);
    return {};
}

Error DBPersistentStore::SetValue(const DBData& value) {
    // Both forms are cleared or overwritten here, so an entry does not hold a text and a container
    // together.
    if (Error error = DeleteMemberData(KBlob)) return error;
    mNewBinary.reset();
    if (value.HasBinaryData()) {
        mNewBinary = value.GetBinaryData();
        return DeleteMemberData(KValue);
    }
    // Fonts are translated in a copy, which leaves the caller's value alone.
    DBData own = value;
    own.TranslateFonts(GetFileUser());
    HBPosition data = GetDataPos();
    return own.WriteTranslatedTextData(data, KValue);
}

HBAbstractKey DBPersistentStore::GetLibraryKey() const { return MemberData::ReadKey(*this, KBlob); }

Error DBPersistentStore::Commit(bool isLast, InteractiveErrorHandler* handler) {
    if (!IsOpen()) return {};
    DBLibrary& library = GetFileUser().GetLibraryCatalog();
    const HBAbstractKey before = DBPersistentStore(*this).GetLibraryKey();
    HBAbstractKey added = KUnknown;
    if (mNewBinary) {
        if (Error error = library.AddReference(*mNewBinary, added)) return error;
        SetMemberData(KBlob, added);
    }
    // The reference was taken before the commit, so a failed commit gives it back.
    if (Error error = DBCatalogMember::Commit(isLast, handler)) {
        library.AdjustReferenceCount(added, -1);
        return error;
    }
    // Setting the same content again yields the same key: its count goes from 1 to 2 and here back
    // to 1. Comparing the keys alone would miss that case and leave one reference too many.
    if (added != KUnknown || GetLibraryKey() != before) library.AdjustReferenceCount(before, -1);
    mNewBinary.reset();
    return {};
}

Error DBPersistentStore::Delete(InteractiveErrorHandler* handler) {
    // Read first, since the key goes with the entry.
    const HBAbstractKey item = DBPersistentStore(*this).GetLibraryKey();
    if (Error error = DBCatalogMember::Delete(handler)) return error;
    GetFileUser().GetLibraryCatalog().AdjustReferenceCount(item, -1);
    mNewBinary.reset();
    return {};
}

Error DBPersistentStore::Duplicate(const DBCatalogMember& source) {
    const auto* entry = dynamic_cast<const DBPersistentStore*>(&source);
    DBData value;
    if (Error error = entry ? entry->GetValue(value) : Error::kDataMissing) return error;
    if (Error error = CreateCopy(source)) return error;
    // The copy needs a reference of its own, perhaps in another file's library.
    return SetValue(value);
}

}  // namespace Zelto
