/*
 * Holds a value as a list of typed byte streams, one of whose content streams acts as master, and
 * moves it between memory, the key tree and a flat byte stream. The bytes are held by shared
 * pointers, so AppendToStream must find out whether it may change them in place. Changes to the
 * streams or the master type go through LoadAllAndDisconnect, which drops the value's library key,
 * table key and file name.
 */
#include "datacore/library/DBBinaryData.h"

#include <algorithm>

#include "basekit/crypto/CRCContext.h"
#include "basekit/crypto/HashDigest.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {
namespace {

/// The streams that tell of the content and are not part of it.
constexpr QuadChar kDescriptiveTypes[] = {QuadChar::kType_FNAM, QuadChar::kType_SIZE, QuadChar::kType_DPI,
                                          QuadChar::kType_SIGN, QuadChar::kType_GLYPH};

/// The types that may stand in for other content, the likeliest stand-in first.
constexpr QuadChar kStandInTypes[] = {QuadChar::kType_JPEG, QuadChar::kType_PNG,  QuadChar::kType_GIFf,
                                      QuadChar::kType_BMP,  QuadChar::kType_TIFF, QuadChar::kType_SVG,
                                      QuadChar::kType_PDF};

bool IsContent(QuadChar type) { return std::ranges::count(kDescriptiveTypes, type) == 0; }

/// The higher, the likelier to be the master.
auto MasterRank(QuadChar type) { return std::pair(std::ranges::find(kStandInTypes, type) - kStandInTypes, type); }

/// Under a stored value, KList holds the master type and the types in order, and each stream lies under its type.
HBAbstractKey StreamKey(QuadChar type) { return KBlob + HBInt32Key(type.AsUInt32()); }

}  // namespace

// Only the two keys and the file name are cleared; the streams and the master type stay as they
// are.
void DBBinaryData::LoadAllAndDisconnect() {
    mLibraryKey = KUnknown;
    mTableKey = KUnknown;
    mFileName.clear();
}

Error DBBinaryData::SaveToPosition(HBPosition& position, const HBAbstractKey& key) const {
    HBTempPosition staged;
    HBCharOStream list(staged, KValue + KList);
    // The type is written as it was set, not as GetMasterType resolves it, so a choice whose
    // stream is absent survives saving and loading.
    list << mMasterType;
    for (const Stream& stream : mStreams) {
        list << stream.type;
        if (Error error = staged.Put(KValue + StreamKey(stream.type), *stream.bytes)) return error;
    }
    // Closed before the copy, so that a list that could not be written stops the save while
    // `position` is still untouched.
    if (Error error = list.Close()) return error;
    // One copy is one write, so that the node is never left with some of its streams.
    return position.CopyFrom(key, staged, KValue);
}

Error DBBinaryData::LoadFromPosition(const HBPosition& position, const HBAbstractKey& key) {
    const HBPosition node = position.At(key);
    RemoveAll();
    HBCharIStream list(node, KList);
    if (!list) return Error::kDataMissing;
    list >> mMasterType;
    while (!list.AtEnd()) {
        const auto type = list.Read<QuadChar>();
        auto bytes = node.GetShared(StreamKey(type));
        // A listed type without its stream, or one listed twice, makes the whole value damaged:
        // the caller gets kFileDamaged and an empty object, not the streams read so far.
        if (!bytes || HasStream(type)) list.SetFailed();
        if (list) mStreams.push_back({type, std::move(bytes)});
    }
    if (list) return {};
    RemoveAll();
    return Error::kFileDamaged;
}

void DBBinaryData::Write(SwapOStream& out) const {
    out << mMasterType;
    out.WriteVarInt(mStreams.size());
    for (const Stream& stream : mStreams) (out << stream.type).WriteBlock(*stream.bytes);
}

void DBBinaryData::Read(SwapIStream& in) {
    RemoveAll();
    in >> mMasterType;
    // The state of `in` is tested on each round, so a damaged, huge count ends at the first failed
    // read.
    for (uint64_t count = in.ReadVarInt(); in && count > 0; --count) {
        const auto type = in.Read<QuadChar>();
        // A type that InsertStream refuses fails the whole read. One that comes twice does not:
        // the later stream replaces the earlier.
        if (InsertStream(type, in.ReadBlock())) in.SetFailed();
    }
    if (!in) RemoveAll();
}

int DBBinaryData::GetIndex(QuadChar type) const {
    // A master marker stands for whichever stream is the master now, so its index may change as
    // streams come and go.
    const auto found = std::ranges::find(mStreams, IsMasterMarker(type) ? GetMasterType() : type, &Stream::type);
    return found == mStreams.end() ? kNoStream : static_cast<int>(found - mStreams.begin());
}

QuadChar DBBinaryData::GetType(int index) const {
    return index >= 0 && index < GetCount() ? mStreams[index].type : QuadChar::kType_None;
}

BlobProxy DBBinaryData::GetData(int index) const {
    return index >= 0 && index < GetCount() ? BlobProxy(*mStreams[index].bytes) : BlobProxy();
}

size_t DBBinaryData::GetTotalSize() const {
    size_t size = 0;
    for (const Stream& stream : mStreams) {
        // Descriptive streams are left out: a JPEG stream of 5000 bytes with a FNAM stream of 12
        // counts as 5000.
        if (IsContent(stream.type)) size += stream.bytes->size();
    }
    return size;
}

QuadChar DBBinaryData::GetMasterType() const {
    QuadChar best;
    for (const Stream& stream : mStreams) {
        if (!IsContent(stream.type)) continue;
        // The type that was set wins only if a content stream of that type is present.
        if (stream.type == mMasterType) return mMasterType;
        // Otherwise the highest rank wins, whatever the order of the list. JPEG ranks 0 and PDF 6,
        // while a type outside kStandInTypes ranks 7 and so beats them all; two such types are
        // decided by the greater type value.
        if (best.IsEmpty() || MasterRank(stream.type) > MasterRank(best)) best = stream.type;
    }
    return best;
}

void DBBinaryData::SetMasterType(QuadChar type) {
    LoadAllAndDisconnect();
    mMasterType = type;
}

Error DBBinaryData::InsertStream(QuadChar type, BlobProxy bytes, int index) {
    if (IsMasterMarker(type)) {
        // For a master marker the bytes are themselves a type, which becomes the master type; no
        // stream is added.
        SetMasterType(SwapIStream(bytes).Read<QuadChar>());
        return {};
    }
    if (type.IsEmpty()) return Error::kWrongFileType;
    if (bytes.size() > kMaxStreamSize) return Error::kValueTooLarge;
    // The bytes may be those of the stream that they replace.
    Stream stream{type, std::make_shared<std::string>(bytes.AsStringView()), true};
    // Comes after the checks, so a refused insertion leaves the earlier stream of this type in
    // place.
    Remove(type);
    // Needed although Remove disconnects too, since that does so only when it has erased a stream.
    LoadAllAndDisconnect();
    // The index counts after the removal. With A, B, C in the list, inserting A at 1 gives B, A,
    // C, while 2 is then past the end and gives B, C, A.
    mStreams.insert(index >= 0 && index < GetCount() ? mStreams.begin() + index : mStreams.end(), std::move(stream));
    return {};
}

Error DBBinaryData::AppendToStream(QuadChar type, BlobProxy bytes) {
    const int index = GetIndex(type);
    if (index == kNoStream) return InsertStream(type, bytes);
    Stream& stream = mStreams[index];
    if (stream.bytes->size() + bytes.size() > kMaxStreamSize) return Error::kValueTooLarge;
    // This second reference keeps the old bytes alive while a copy takes their place. It also
    // counts in use_count: 2 means that only the stream and this variable hold them, and more that
    // another holder would see the change.
    const auto previous = stream.bytes;
    if (!stream.growable || previous.use_count() > 2)
        stream = {stream.type, std::make_shared<std::string>(*previous), true};
    // The string written to was allocated here as a non-const std::string, or has just been copied
    // into one.
    const_cast<std::string&>(*stream.bytes) += bytes.AsStringView();
    LoadAllAndDisconnect();
    return {};
}

void DBBinaryData::Remove(QuadChar type) {
    // The type is compared as it stands; a master marker is not resolved to the master as in
    // GetIndex.
    if (std::erase_if(mStreams, [&](const Stream& stream) { return stream.type == type; })) LoadAllAndDisconnect();
}

CRC DBBinaryData::GetCRC() const {
    const BlobProxy master = GetData(QuadChar::kType_MAIN);
    CRCContext context;
    context.Update(master.data(), master.size());
    return context.Finalize();
}

unistring DBBinaryData::GetMasterMD5() const {
    // The text is the checksum from GetCRC in base 16. Without a main stream it is empty, not the
    // checksum of no bytes.
    return HasStream(QuadChar::kType_MAIN) ? GetCRC().ConvertDataToBase16String() : unistring();
}

std::string DBBinaryData::GetContentDigest() const {
    std::vector<Stream> streams = mStreams;
    // Sorted by type, so values that differ only in the order of their streams get the same
    // digest. The copy shares the bytes.
    std::ranges::sort(streams, {}, &Stream::type);
    SwapOStream outline;
    outline << GetMasterType();
    // The sizes fix where each stream ends: "ab" then "c" and "a" then "bc" join to the same
    // bytes, but their outlines differ.
    for (const Stream& stream : streams) outline << stream.type << static_cast<uint64_t>(stream.bytes->size());

    HashDigest digest(HashDigest::Algorithm::kSHA256);
    digest.Update(outline.GetBytes().AsStringView());
    for (const Stream& stream : streams) digest.Update(*stream.bytes);
    return digest.Finalize();
}

bool DBBinaryData::operator==(const DBBinaryData& other) const {
    // With equal counts and no type twice in a list, finding each stream of this value in the
    // other is enough. Stream order, keys and file name play no part.
    return GetCount() == other.GetCount() && GetMasterType() == other.GetMasterType() &&
           std::ranges::all_of(mStreams, [&](const Stream& stream) {
               return other.HasStream(stream.type) && other.GetData(stream.type) == BlobProxy(*stream.bytes);
           });
}

}  // namespace Zelto
