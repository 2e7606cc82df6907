/*
 * Turns embedding vectors into container files, and reads them back from such files or from JSON
 * text. The type of the value picks the way it is read, and both ways append to the caller's
 * vector. Writing puts the header before the raw doubles and gives the file its extension; reading
 * asks for both again, so the two sides must change together.
 */
#include "datacore/records/find/DBEmbeddingConverter.h"

#include <json/value.h>

#include <cstring>

#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"

namespace Zelto {
namespace {

/// A mark, and the format code of doubles.
constexpr std::string_view kHeader{"TFVE\0\0\0\2", 8};

}  // namespace

Error DBEmbeddingConverter::GetEmbeddings(const DBData& value, std::vector<double>& vector) {
    if (value.GetDataType() == DBDataType::kText) return JsonToEmbeddingVector(value, vector);
    return value.GetDataType() == DBDataType::kContainer ? BinaryToEmbeddingVector(value, vector) : Error();
}

Error DBEmbeddingConverter::JsonToEmbeddingVector(const DBData& value, std::vector<double>& vector) {
    const Json::Value* json = value.GetAsConstJsonValue();
    if (!json || !json->isArray()) return Error::kCommandInvalid;
    for (const Json::Value& element : *json) {
        // Null, truth values and numbers pass. A string, an array or an object must be stopped
        // here, because asDouble fails hard on it.
        if (!element.isConvertibleTo(Json::realValue)) return Error::kCommandInvalid;
        vector.push_back(element.asDouble());
    }
    return vector.empty() ? Error::kCommandInvalid : Error::kNone;
}

Error DBEmbeddingConverter::BinaryToEmbeddingVector(const DBData& value, std::vector<double>& vector) {
    if (value.IsEmpty()) return Error::kDataMissing;
    const DBBinaryData& binary = value.GetBinaryData();
    const int stream = binary.GetIndex(QuadChar::kType_FILE);
    const BlobProxy numbers = binary.GetData(stream).Slice(kHeader.size());
    // Three doubles make 24 bytes after the header. With 20 bytes the last number would be cut
    // short, so a remainder is refused, as is a header with nothing after it.
    if (!binary.GetExtensionFromFNAM().CaseInsensitiveEqual(kEmbeddingExtension) ||
        !VerifyEmbeddingsFile(binary, stream) || numbers.empty() || numbers.size() % sizeof(double) != 0) {
        return Error::kWrongDataType;
    }
    // What the vector holds already stays in front: with 2 numbers held and 24 bytes read, it
    // grows to 5 and the copy starts at index 2.
    const size_t start = vector.size();
    vector.resize(start + numbers.size() / sizeof(double));
    std::memcpy(vector.data() + start, numbers.data(), numbers.size());
    return {};
}

bool DBEmbeddingConverter::VerifyEmbeddingsFile(const DBBinaryData& binary, int stream) {
    // The format code is compared along with the mark, so numbers kept under another code are not
    // taken for doubles.
    return binary.GetData(stream).AsStringView().starts_with(kHeader);
}

Error DBEmbeddingConverter::ConvertEmbeddingToBinary(std::span<const double> vector, DBData& container,
                                                     std::u16string_view name) {
    if (vector.empty()) return Error::kCommandInvalid;
    // The view carries its length, so the zero bytes inside the header are kept.
    std::string bytes(kHeader);
    bytes += BlobProxy(vector.data(), vector.size_bytes()).AsStringView();
    DBBinaryData binary;
    const UniversalPath fileName = UniversalPath::FromPosixPath(
        unistring(name.empty() ? u"embedding" : name).append(kEmbeddingExtension).ToUTF8());
    // The stream type is the one that BinaryToEmbeddingVector asks for. The container is set only
    // after this succeeds, so a failure leaves it as it was.
    if (Error error = binary.LoadFromBytes(fileName, QuadChar::kType_FILE, bytes)) return error;
    container.SetBinaryData(binary);
    return {};
}

Error DBEmbeddingConverter::ConvertTextEmbeddingToBinary(const DBData& json, DBData& container,
                                                         std::u16string_view name) {
    std::vector<double> vector;
    if (Error error = JsonToEmbeddingVector(json, vector)) return error;
    return ConvertEmbeddingToBinary(vector, container, name);
}

}  // namespace Zelto
