/*
 * Stores which table occurrence a database import reads and, in the explicit variant, the base
 * table and the key of each source field. In the binary form each class calls its parent first and
 * appends its own part, so the order of reads has to match that of writes. The explicit part opens
 * with a marker and a version, by which a reader tells whether it is there and whether it can be
 * read. In XML it is a "List" element instead, whose absence means the same as no marker.
 */
#include "engine/impexp/spec/TFDatabaseProfile.h"

#include "basekit/stream/SwapOStream.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/impexp/spec/ProfileStorage.h"

namespace Zelto {

using namespace ProfileStorage;

namespace {

constexpr uint32_t kExplicitMarker = 0xF3DBDA7E;
constexpr uint32_t kExplicitVersion = 2;
// A higher version is taken as no explicit info: 999 is still read, 1000 is not.
constexpr uint32_t kLastReadableVersion = 999;
constexpr uint32_t kMaxSourceFields = 99'999;

// XML holds a key as its serial number alone, so a key with serial 12 is stored as "12". A missing
// attribute leaves `key` unchanged.
bool ReadKeyAttribute(const Results& results, const TF_XML_Result* node, View name, HBAbstractKey& key) {
    uint64_t serial = 0;
    if (!ReadAttribute(results, node, name, serial)) return false;
    key.SetSerialKeyValue(serial);
    return true;
}

void WriteKeyAttribute(const Results& results, TF_XML_Result* node, View name, const HBAbstractKey& key) {
    results->SetAttribute(name, unistring::NumToString(key.GetSerialKeyValue()), node);
}

}  // namespace

bool TFDatabaseProfile::Read(SwapIStream& in) {
    // Reset first, so that a read that fails in the base part does not leave the key of an earlier
    // profile.
    mTable = KUnknown;
    if (!TFTranslationProfile::Read(in)) return false;
    // The result is not passed on: a stream that ends after the base part still counts as read.
    ReadFields(in, mTable);
    return true;
}

void TFDatabaseProfile::Write(SwapOStream& out) const {
    TFTranslationProfile::Write(out);
    out << mTable;
}

bool TFDatabaseProfile::Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
                             const ScriptStep& step) {
    TFTranslationProfile::Read(results, node, items, step);
    ReadKeyAttribute(results, node, u"table", mTable);
    return true;
}

void TFDatabaseProfile::Write(const XMLResults& results, TF_XML_Result* node) const {
    TFTranslationProfile::Write(results, node);
    WriteKeyAttribute(results, node, u"table", mTable);
}

void TFDatabaseProfile_Explicit::SetExplicitInfo(const HBAbstractKey& baseTable, std::vector<HBAbstractKey> fields) {
    mBaseTable = baseTable;
    mSourceFields = std::move(fields);
    // Asks mSourceFields, because `fields` has been moved from by now.
    mExplicit = !mSourceFields.empty();
}

// Records the base table behind the occurrence, not the occurrence itself; that goes through
// SetTableKey.
void TFDatabaseProfile_Explicit::ResolveExplicitInfo(const DBFileUser& source, const HBSerialKey<>& occurrence) {
    SetExplicitInfo(source.GetTableAliasCatalog().GetBaseTableKey(occurrence),
                    source.GetFieldCatalog(occurrence).GetMemberKeys());
}

bool TFDatabaseProfile_Explicit::Read(SwapIStream& in) {
    if (!TFDatabaseProfile::Read(in)) return false;
    // The parent returns true even when the stream gave out at the table key, so the stream is
    // asked again.
    if (in) ReadExplicitInfo(in);
    return true;
}

void TFDatabaseProfile_Explicit::ReadExplicitInfo(SwapIStream& in) {
    mExplicit = in.Read<uint32_t>() == kExplicitMarker;
    uint32_t version = 0;
    if (!mExplicit || !ReadFields(in, version)) return;
    mExplicit = version >= 1 && version <= kLastReadableVersion;
    if (!mExplicit) return;

    uint32_t count = 0;
    ReadFields(in, mBaseTable, count);
    if (count > kMaxSourceFields) return;
    mSourceFields.clear();
    // The size is tested before the read, so with a count of 3 the loop stops after the third key
    // and takes nothing that follows the list.
    for (HBAbstractKey field; mSourceFields.size() < count && ReadFields(in, field);) mSourceFields.push_back(field);
    // A list that breaks off is dropped whole, as the later source columns would have no field.
    if (!in) SetExplicitInfo(KUnknown, {});
}

void TFDatabaseProfile_Explicit::Write(SwapOStream& out) const {
    TFDatabaseProfile::Write(out);
    if (mExplicit) {
        out << kExplicitMarker << kExplicitVersion << mBaseTable << static_cast<uint32_t>(mSourceFields.size());
        for (const HBAbstractKey& field : mSourceFields) out << field;
    }
    // Without explicit info this 0 stands where the marker would, and ReadExplicitInfo takes it as
    // "not explicit".
    out.Write<uint32_t>(0);
}

bool TFDatabaseProfile_Explicit::Read(const XMLResults& results, const TF_XML_Result* node,
                                      const DBCatalogItemList& items, const ScriptStep& step) {
    TFDatabaseProfile::Read(results, node, items, step);
    HBAbstractKey baseTable = KUnknown;
    std::vector<HBAbstractKey> fields;
    if (const TF_XML_Result* list = results->GetNextChildByName(u"List", node)) {
        ReadKeyAttribute(results, list, u"BaseTable", baseTable);
        // Starting from null finds the first "InputField", and passing the last one found gives
        // the next. One without an id is skipped.
        for (const TF_XML_Result* item = nullptr; (item = results->GetNextChildByName(u"InputField", list, item));) {
            if (HBAbstractKey field; ReadKeyAttribute(results, item, u"id", field)) fields.push_back(field);
        }
    }
    // Also runs when there is no "List", and then clears whatever explicit info the profile had.
    SetExplicitInfo(baseTable, std::move(fields));
    return true;
}

void TFDatabaseProfile_Explicit::Write(const XMLResults& results, TF_XML_Result* node) const {
    TFDatabaseProfile::Write(results, node);
    if (!mExplicit) return;
    TF_XML_Result* list = results->AppendChild(u"List", {}, node);
    // Read does not use this size, nor the list's "id" below; it counts the "InputField" elements
    // it finds.
    results->SetAttribute(u"Size", unistring::NumToString(mSourceFields.size()), list);
    WriteKeyAttribute(results, list, u"BaseTable", mBaseTable);
    WriteKeyAttribute(results, list, u"id", GetTableKey());
    for (const HBAbstractKey& field : mSourceFields) {
        WriteKeyAttribute(results, results->AppendChild(u"InputField", {}, list), u"id", field);
    }
}

}  // namespace Zelto
