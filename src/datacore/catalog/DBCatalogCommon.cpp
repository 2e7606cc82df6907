/*
 * Reads and writes the data, identity and modification stamps of catalogs and members alike. Every
 * access starts at the node that the subclass gives, so the same code serves pending and committed
 * data. Setters by key pass through WriteData, whose null position turns into kNoPrivilege when
 * the object accepts no data. The identity setters use GetDataPos instead, which asks only whether
 * the node exists, and therefore reach objects that are not open.
 */
#include "datacore/catalog/DBCatalogCommon.h"

#include "basekit/stream/SwapOStream.h"
#include "basekit/time/DateTime.h"
#include "datacore/catalog/DBIdentity.h"
#include "datacore/catalog/DBStage.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/HBCharIStream.h"

namespace Zelto {

namespace {

/// A member that is not open takes its identity at once, which no modification count tells of.
void NoteIdentityWrite(const DBCatalogCommon& object) {
    if (!object.IsOpen()) DBStage::NoteUncountedChange();
}

/// The stored form of who made a change and when. A commit of many members stamps each of them, and their catalog,
/// within the same second, so each thread keeps the last one that it made.
const ByteBuffer& ModInfoBytes(const unistring& user, const unistring& account) {
    struct Stamp {
        unistring user;
        unistring account;
        DateTime when;
        ByteBuffer bytes;
    };
    // Kept for each thread, so no lock is needed. The returned reference lasts only until the next
    // call on the same thread replaces the bytes, so it must be used at once.
    thread_local Stamp last;
    const DateTime now = DateTime::Now();
    // Empty bytes mark the first call. User and account are compared as well, because one thread
    // may commit for several file users within the same second.
    if (last.bytes.empty() || !(now == last.when) || user != last.user || account != last.account) {
        SwapOStream stored;
        stored << user << account << now.GetTimeStampInISO8601Format();
        last = {user, account, now, stored.TakeBytes()};
    }
    return last.bytes;
}

}  // namespace

const Locale& DBCatalogCommon::GetLocale() const { return mFileUser->GetLocale(); }

bool DBCatalogCommon::SetupNodePos(HBPosition& position, const HBAbstractKey& key) const {
    if (!HasNode()) return false;
    position = GetNode().At(key);
    return true;
}

// `position` is assigned only on success and otherwise keeps what the caller had in it.
bool DBCatalogCommon::GetDataPos(HBPosition& position, const HBAbstractKey& key, bool create) const {
    HBPosition data = ReadData().At(key);
    if (!data.Exists()) {
        // With `create`, a catalog gets a true answer and a position whose node need not exist
        // yet. An open member has its node put here, since its data key is empty and its data lie
        // in the node itself.
        if (!create || !AcceptsData()) return false;
        // A catalog's nodes come with their first content, so that merely looking changes nothing in the file.
        if (GetDataPosKey().empty()) data.PutNode(KNull);
    }
    position = std::move(data);
    return true;
}

// Null without a node, where ReadData would still give a position. The writers of identity rely on
// this so that they do not bring a missing member into being.
HBPosition DBCatalogCommon::GetDataPos() const { return HasNode() ? ReadData() : HBPosition(); }

bool DBCatalogCommon::HasMemberData(const HBAbstractKey& key) const { return ReadData().Exists(key); }

bool DBCatalogCommon::GetMemberData(const HBAbstractKey& key, unistring& text) const {
    text.clear();
    return ReadData().Get(key, text);
}

bool DBCatalogCommon::GetMemberData(const HBAbstractKey& key, ByteBuffer& bytes) const {
    bytes.clear();
    return ReadData().Get(key, bytes);
}

bool DBCatalogCommon::GetMemberData(const HBAbstractKey& key, HBAbstractKey& value) const {
    return ReadData().Get(key, value);
}

unistring DBCatalogCommon::GetMemberText(const HBAbstractKey& key) const {
    unistring text;
    ReadData().Get(key, text);
    return text;
}

/// Null when data may not be set.
HBPosition DBCatalogCommon::WriteData() { return AcceptsData() ? ReadData() : HBPosition(); }

Error DBCatalogCommon::SetMemberData(const HBAbstractKey& key, const unistring& text) {
    HBPosition data = WriteData();
    return data ? data.Put(key, text) : Error::kNoPrivilege;
}

Error DBCatalogCommon::SetMemberData(const HBAbstractKey& key, BlobProxy bytes) {
    HBPosition data = WriteData();
    return data ? data.Put(key, bytes) : Error::kNoPrivilege;
}

Error DBCatalogCommon::SetMemberData(const HBAbstractKey& key, const HBAbstractKey& value) {
    HBPosition data = WriteData();
    return data ? data.Put(key, value) : Error::kNoPrivilege;
}

// Stores the low `size` bytes of the value. Callers pass the size of the number's own type, so
// nothing is cut off.
Error DBCatalogCommon::SetNumber(const HBAbstractKey& key, uint64_t value, size_t size) {
    HBPosition data = WriteData();
    if (!data) return Error::kNoPrivilege;
    // Zero is kept as a missing entry, which reads back as 0.
    if (value == 0) return data.Delete(key);
    // A number stored again as it stands is no change, which a commit would count as one.
    std::string bytes;
    // Runs from the highest byte down: 0x0102 in four bytes becomes 00 00 01 02.
    for (size_t index = size; index--;) bytes += static_cast<char>(value >> (8 * index));
    // Compares bytes, so the same number in another width is written anew: 00 05 is not 00 00 00
    // 05.
    if (std::string stored; data.Get(key, stored) && stored == bytes) return {};
    return data.Put(key, BlobProxy(bytes.data(), bytes.size()));
}

Error DBCatalogCommon::DeleteMemberData(const HBAbstractKey& key) {
    HBPosition data = WriteData();
    return data ? data.Delete(key) : Error::kNoPrivilege;
}

UUniqueID DBCatalogCommon::GetUUID(bool own) const { return DBIdentity(ReadData()).GetUUID(own); }

void DBCatalogCommon::SetUUID(const UUniqueID& uuid, bool own) {
    NoteIdentityWrite(*this);
    DBIdentity(GetDataPos()).SetUUID(uuid, own);
}

bool DBCatalogCommon::SetUUID(const unistring& hex, bool own) {
    NoteIdentityWrite(*this);
    return DBIdentity(GetDataPos()).SetUUID(hex, own);
}

// The write is noted before it is known whether a UUID will be made, so an object that is not open
// reports a change even when it keeps the one it has.
bool DBCatalogCommon::GenerateUUID(bool regenerate) {
    NoteIdentityWrite(*this);
    return DBIdentity(GetDataPos()).GenerateUUID(regenerate);
}

unistring DBCatalogCommon::GetOwnerID() const { return DBIdentity(ReadData()).GetOwnerID(); }

void DBCatalogCommon::SetOwnerID(const unistring& owner) { DBIdentity(GetDataPos()).SetOwnerID(owner); }

bool DBCatalogCommon::HasTag(const unistring& tag) const { return DBIdentity(ReadData()).HasTag(tag); }

void DBCatalogCommon::AddTag(const unistring& tag) { DBIdentity(GetDataPos()).AddTag(tag); }

void DBCatalogCommon::RemoveTag(const unistring& tag) { DBIdentity(GetDataPos()).RemoveTag(tag); }

unistring DBCatalogCommon::GetTagListString() const { return DBIdentity(ReadData()).GetTags(); }

void DBCatalogCommon::SetTagListString(const unistring& tags) { DBIdentity(GetDataPos()).SetTags(tags); }

HBAbstractKey DBCatalogCommon::GetModCount() const {
    // Stays KBegin when no commit was ever counted.
    HBAbstractKey count = KBegin;
    ReadData().Get(KModCount, count);
    return count;
}

DBModInfo DBCatalogCommon::GetModInfo() const {
    DBModInfo info;
    // The three texts are read in the order in which ModInfoBytes and KeepModification write them.
    // All three places must change together.
    HBCharIStream(ReadData(), KModInfo) >> info.userName >> info.accountName >> info.timestamp;
    return info;
}

void DBCatalogCommon::KeepModification(uint64_t count, const DBModInfo& info) {
    HBPosition data = GetDataPos();
    if (!data) return;
    NoteIdentityWrite(*this);
    // Sets the count instead of raising it. The next stamp goes on from there: after 41 is kept,
    // the next counted commit stores 42.
    data.Put(KModCount, HBAbstractKey::FromSerial(count));
    SwapOStream stored;
    stored << info.userName << info.accountName << info.timestamp;
    data.Put(KModInfo, stored.TakeBytes());
}

// `data` receives the stamp and `committed` supplies the old count. They differ for a member,
// whose handle may have been opened before others committed, and are the same node for a catalog.
// A null `committed`, as for a new member, leaves the count at its empty start before it is
// raised.
void DBCatalogCommon::StampModification(HBPosition data, const HBPosition& committed) const {
    HBAbstractKey count;
    committed.Get(KModCount, count);
    count.IncrementSerialKey();
    data.Put(KModCount, count);
    // Put receives the thread's cached bytes directly, before another stamp can replace them.
    data.Put(KModInfo, ModInfoBytes(mFileUser->GetUserName(), mFileUser->GetAccountName()));
}

bool DBCatalogCommon::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer) {
    return transfer && transfer->CallSerializeToXML(xml, element, transfer);
}

bool DBCatalogCommon::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer) {
    return transfer && transfer->CallDeserializeFromXML(xml, element, transfer);
}

}  // namespace Zelto
