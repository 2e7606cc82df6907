#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"

namespace Zelto {

class DBBinaryData;
class DBData;

/// Reads and writes embedding vectors. One is kept as a JSON array of numbers, or in a container as a file with a
/// header of eight bytes and then the numbers, as doubles in the machine's byte order.
class DBEmbeddingConverter {
public:
    static constexpr const char16_t* kEmbeddingExtension = u".tfve";

    /// Appends the vector of a text or a container. A value of any other type appends nothing, which is no error.
    static Error GetEmbeddings(const DBData& value, std::vector<double>& vector);
    /// kCommandInvalid for anything but an array of one number or more; null and truth values count as 0 and 1.
    static Error JsonToEmbeddingVector(const DBData& value, std::vector<double>& vector);
    /// kDataMissing for an empty value, kWrongDataType for one that is no such file.
    static Error BinaryToEmbeddingVector(const DBData& value, std::vector<double>& vector);
    /// Whether the stream starts with the header.
    static bool VerifyEmbeddingsFile(const DBBinaryData& binary, int stream);

    /// Each makes `container` such a file, named `name` with the extension, or "embedding" when the name is empty.
    static Error ConvertEmbeddingToBinary(std::span<const double> vector, DBData& container,
                                          std::u16string_view name = {});
    static Error ConvertTextEmbeddingToBinary(const DBData& json, DBData& container, std::u16string_view name = {});
};

}  // namespace Zelto
