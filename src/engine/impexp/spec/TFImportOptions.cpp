#include "engine/impexp/spec/TFImportOptions.h"

#include <algorithm>

#include "basekit/process/ApplicationInfo.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/impexp/spec/ProfileStorage.h"
#include "engine/session/TFFileUser.h"
#include "strings/import.h"

namespace Zelto {

namespace {

TCharacterSet GetSystemCharacterSet() {
    switch (Locale().GetType()) {
        case LocaleType::kJapanese: return TCharacterSet::kShiftJIS;
        case LocaleType::kSimplifiedChinese: return TCharacterSet::kChineseSimplified;
        case LocaleType::kTraditionalChinese: return TCharacterSet::kChineseTraditional;
        case LocaleType::kKorean: return TCharacterSet::kEUCKR;
        default: return TCharacterSet::kMacintosh;
    }
}

bool IsDesktop() {
    const ApplicationType type = ApplicationInfo::GetApplicationType();
    return type == ApplicationType::kBasicDesktop || type == ApplicationType::kDesktop;
}

bool HasAutoEnter(const DBField& field) { return field.GetFieldDefinition().Has(DBField::kAnyAutoEnter); }

/// Raises the user to full access while it lives, unless a script has done so already.
class ScopedFullAccess {
public:
    explicit ScopedFullAccess(const DBFileUser& file) {
        auto* user = dynamic_cast<TFFileUser*>(const_cast<DBFileUser*>(&file));
        if (!user || user->HasStateFlag(TFFileUser::kFullAccessOverride) || user->HasRaisedPrivileges()) return;
        mRaised = user;
        user->SetPrivileges(true);
        user->SetStateFlags(TFFileUser::kFullAccessOverride);
    }
    ScopedFullAccess(const ScopedFullAccess&) = delete;
    ScopedFullAccess& operator=(const ScopedFullAccess&) = delete;
    ~ScopedFullAccess() {
        if (!mRaised) return;
        mRaised->SetPrivileges(false);
        mRaised->ClearStateFlags(TFFileUser::kFullAccessOverride);
    }

private:
    TFFileUser* mRaised = nullptr;
};

}  // namespace

bool TFImportFieldMapEntry::Read(SwapIStream& in) { return ReadFields(in, field, mapping); }

void TFImportFieldMapEntry::Write(SwapOStream& out) const { out << field << mapping; }

TFImportOptions::TFImportOptions(const DBFileUser& file)
    : mFile(file), mFresh(IsDesktop()), mCharacterSet(GetSystemCharacterSet()) {}

void TFImportOptions::SetTable(const HBSerialKey<>& table, bool load) {
    if (table == mTable) {
        mFlagsRecordRead = true;
        SyncWithSchema();
        return;
    }
    mTable = table;
    if (load) {
        mFlagsRecordRead = false;
        if (Load(table)) return;
    }
    mRebuilt = true;
    RebuildOrder(DBCatalog::OrderingID::kKey);
}

void TFImportOptions::SetDefaultOptions() {
    mAction = TImportAction::kAdd;
    mFlags = uint8_t(TImportFlags::kAutoEnter);
    mCharacterSet = GetSystemCharacterSet();
}

void TFImportOptions::GetDisplayName(unistring& name) const {
    name = Localized(StringId::kImportAction + int(mAction)) + u"; " +
           Localized(StringId::kImportCharacterSet + int(mCharacterSet));
}

DBFieldCatalog& TFImportOptions::GetFields() const {
    return mFile.GetFieldCatalog(mTable == KNewTable ? KUnknown : mTable);
}

TFImportOptions::FieldMap::iterator TFImportOptions::FindEntry(const HBAbstractKey& field) {
    return std::ranges::find(mMap, field, &TFImportFieldMapEntry::field);
}

void TFImportOptions::DropTrailingUnmapped(size_t keepCount) {
    while (mMap.size() > keepCount && mMap.back().field == KUnknown) mMap.pop_back();
}

TFImportOptions::MappingOption TFImportOptions::GetDefaultMapping(const DBField& field) const {
    const bool importable =
        field.GetFieldDefinition().IsNormal() && field.GetAccessLevel() == DBAccessLevel::kReadWrite;
    return importable && mRebuilt ? MappingOption::kImport : MappingOption::kDoNotImport;
}

void TFImportOptions::AddEntry(const DBField& field) {
    mMap.push_back({.field = field.GetKey(), .mapping = GetDefaultMapping(field)});
    mMap.back().Set(TFImportFieldMapEntry::kAutoEnter, HasFlag(TImportFlags::kAutoEnter) && HasAutoEnter(field));
}

void TFImportOptions::SyncWithSchema() {
    if (mTable == KNewTable) return;
    DBFieldCatalog& fields = GetFields();
    for (TFImportFieldMapEntry& entry : mMap) {
        if (entry.field == KUnknown || fields.MemberExists(entry.field)) continue;
        entry.field = KUnknown;
        entry.mapping = MappingOption::kDoNotImport;
    }
    for (const HBAbstractKey& key : fields.GetMemberKeys()) {
        const DBField field(fields, key);
        const auto entry = FindEntry(key);
        if (entry == mMap.end()) {
            DropTrailingUnmapped(0);
            AddEntry(field);
        } else if (!HasAutoEnter(field)) {
            entry->Set(TFImportFieldMapEntry::kAutoEnter, false);
        } else if (!mFlagsRecordRead) {
            entry->Set(TFImportFieldMapEntry::kAutoEnter, HasFlag(TImportFlags::kAutoEnter));
        }
    }
}

void TFImportOptions::RebuildOrder(DBCatalog::OrderingID order) {
    mMap.clear();
    const ScopedFullAccess fullAccess(mFile);
    for (const auto fields = GetFields().MakeFieldIterator(order); fields && fields->Next();)
        AddEntry(fields->Current());
}

void TFImportOptions::UpdateOrderForNewTable() {
    const ScopedFullAccess fullAccess(mFile);
    DBFieldCatalog& fields = GetFields();
    for (const HBAbstractKey& key : fields.GetMemberKeys()) {
        if (FindEntry(key) == mMap.end()) AddEntry(DBField(fields, key));
    }
}

void TFImportOptions::SetColumnCount(int64_t count, bool keep) {
    const auto columns = static_cast<size_t>(std::max<int64_t>(count, 0));
    DropTrailingUnmapped(columns);
    if (mMap.size() < columns) mMap.resize(columns);
    if (columns == 0 || keep) return;
    for (size_t column = columns; column < mMap.size(); ++column) mMap[column].mapping = MappingOption::kDoNotImport;
}

bool TFImportOptions::Read(const HBPosition& position, const HBAbstractKey& key) {
    mMap.clear();
    HBCharIStream in(position, key);
    const bool found = Read(in);
    ReadImportFlags(position, key.GetParent() + KFlags);
    if (found) {
        SyncWithSchema();
    } else {
        SetDefaultOptions();
    }
    return found;
}

void TFImportOptions::Write(const HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    Write(out);
    if (out) WriteImportFlags(position, key.GetParent() + KFlags);
}

bool TFImportOptions::Read(SwapIStream& in) {
    if (!in) return false;
    mFresh = false;
    uint16_t count = 0;
    if (!ReadFields(in, mTable, mAction, mFlags, mCharacterSet, count)) return false;
    mMap.resize(count);
    return std::ranges::all_of(mMap, [&in](TFImportFieldMapEntry& entry) { return entry.Read(in); });
}

void TFImportOptions::Write(SwapOStream& out) const {
    if (mMap.size() > UINT16_MAX) out.SetFailed();
    out << mTable << mAction << mFlags << mCharacterSet << static_cast<uint16_t>(mMap.size());
    for (const TFImportFieldMapEntry& entry : mMap) entry.Write(out);
}

bool TFImportOptions::ReadImportFlags(const HBPosition& position, const HBAbstractKey& key) {
    HBCharIStream in(position, key);
    if (!in) return true;
    mFlagsRecordRead = true;
    uint16_t count = 0;
    ReadFields(in, mNewTableName, count);
    HBAbstractKey field;
    for (TFImportFieldMapEntry& entry : mMap) ReadFields(in, field, entry.options);
    return true;
}

void TFImportOptions::WriteImportFlags(const HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    out << mNewTableName << static_cast<uint16_t>(mMap.size());
    for (const TFImportFieldMapEntry& entry : mMap) out << entry.field << entry.options;
}

bool TFImportOptions::Load(const HBSerialKey<>& table) {
    return Read(mFile.GetMainFilePos(), table + KImportOrder + KItems);
}

void TFImportOptions::Save() const { Write(mFile.GetMainFilePos(), mTable + KImportOrder + KItems); }

}  // namespace Zelto
