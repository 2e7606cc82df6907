// Binary data (pictures, icons, container values) in transfer documents: a reference to the file's library by key and
// digest, or the streams themselves as hexadecimal or Base64 text. A reader sizes every stream from its decoded text,
// never from the "size" that the document states.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/QuadChar.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/TF_XML_DataEncoder.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// Streams up to this many bytes are written in hexadecimal, longer ones in Base64.
constexpr size_t kLongestHexStream = 128;
/// The size of the marker that names the master type.
constexpr size_t kTypeMarkerSize = 4;
/// What the document calls a stream's type, and how many of its characters make one.
constexpr size_t kQuadLength = 4;

ByteBuffer QuadBytes(QuadChar type) {
    ByteBuffer bytes;
    for (size_t i = 0; i < kQuadLength; ++i) bytes.push_back(static_cast<uint8_t>(type[i]));
    return bytes;
}

DBBinaryData LoadFromLibrary(const DBFileUser& file, const HBAbstractKey& key) {
    DBBinaryData data;
    (void)data.Reset(file, KUnknown, key);
    return data;
}

/// The data given, or else that of the library member.
const DBBinaryData* GivenOrLoaded(const DBBinaryData* given, DBBinaryData& loaded, const DBFileUser& file,
                                  const HBAbstractKey& secondKey, const HBAbstractKey& libraryKey) {
    if (given) return given;
    (void)loaded.Reset(file, secondKey, libraryKey);
    return &loaded;
}

bool HasDigest(const DBBinaryData& data, const unistring& digest) {
    const unistring md5 = data.GetMasterMD5();
    return !md5.empty() && md5.CaseInsensitiveEqual(digest);
}

void AddStream(TF_XML_Results& xml, Node* list, QuadChar type, std::u16string_view encoding, const unistring& text,
               size_t size) {
    Node* stream = xml.AddChild(kXMLEngine_Stream_Tag, text, list);
    xml.SetAttribute(kXMLEngine_size_Attribute, unistring::NumToString(static_cast<int64_t>(size)), stream);
    xml.SetAttribute(kXMLEngine_type_Attribute, encoding, stream);
    xml.SetAttribute(kXMLEngine_name_Attribute, type.GetQuadAsText(), stream);
}

void EmbedStreams(TF_XML_Results& xml, Node* binaryData, const DBBinaryData& data) {
    Node* list = xml.AddChild(kXMLEngine_StreamList_Tag, {}, binaryData);
    bool hasMainStream = false;
    for (int index = 0; index < data.GetCount(); ++index) {
        const QuadChar type = data.GetType(index);
        ObjectTransferUtility::EmbedStream(xml, list, type, ByteBuffer(data.GetData(index)));
        hasMainStream = hasMainStream || type == QuadChar::kType_MAIN;
    }
    if (!hasMainStream) {
        const unistring master = data.GetMasterType().GetQuadAsText();
        AddStream(xml, list, data.GetMasterType(), kXMLEngine_id_Attribute, master, kTypeMarkerSize);
    }
}

/// The stream list of the document's library catalog section whose "LibraryReference" has the id.
const Node* FindLibraryCatalogStreams(TF_XML_Results& xml, const unistring& id) {
    const Node* root = ObjectTransferUtility::GetXML2HeaderNode(xml, 0);
    const Node* structure = root ? xml.GetNextChildByName(kXMLEngine_Structure_Tag, root) : nullptr;
    const Node* first = xml.GetFirstChild(structure);
    const Node* catalog = first ? xml.GetNextChildByName(kXMLEngine_LibraryCatalog_Tag, first) : nullptr;
    if (!catalog) return nullptr;
    for (const Node* entry = xml.GetNextChildByName(kXMLEngine_BinaryData_Tag, catalog); entry;
         entry = xml.GetNextChildByName(kXMLEngine_BinaryData_Tag, catalog, entry)) {
        const Node* reference = xml.GetNextChildByName(kXMLEngine_LibraryReference_Tag, entry);
        if (reference && xml.GetAttribute(kXMLEngine_id_Attribute, reference) == id) {
            return xml.GetNextChildByName(kXMLEngine_StreamList_Tag, entry);
        }
    }
    return nullptr;
}

/// Reads the streams in document order, each put first, which restores the order in which they were written. A stream
/// whose stated size is not that of its data makes the whole list an error and leaves `data` empty.
Error ExtractStreams(const TF_XML_Results& xml, const Node* list, DBBinaryData& data) {
    data.RemoveAll();
    bool hasGlyph = false;
    for (const Node* stream = xml.GetFirstChild(list);
         stream && stream->name.CaseInsensitiveEqual(kXMLEngine_Stream_Tag); stream = stream->next) {
        const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, stream);
        const QuadChar type = name.empty() ? QuadChar() : ObjectTransferUtility::StreamTypeFromName(name);
        hasGlyph = hasGlyph || name == u"GLPH";
        const ByteBuffer bytes = ObjectTransferUtility::ExtractStreamBytes(xml, stream);
        const unistring size = xml.GetAttribute(kXMLEngine_size_Attribute, stream);
        if (!size.empty() && (!size.IsAnInteger() || size.StringToNum() != static_cast<int64_t>(bytes.size()))) {
            data.RemoveAll();
            return Error::kXMLParseFailed;
        }
        if (Error error = data.InsertStream(type, BlobProxy(bytes.data(), bytes.size()), 0)) {
            data.RemoveAll();
            return error;
        }
    }
    if (hasGlyph) data.Remove(QuadChar::kType_MAIN);
    return {};
}

}  // namespace

Node* ObjectTransferUtility::EmbedStream(TF_XML_Results& xml, Node* list, QuadChar type, const ByteBuffer& bytes) {
    if (bytes.size() <= kLongestHexStream) {
        AddStream(xml, list, type, kXMLEngine_Hex_Value, TF_XML_DataEncoder::ByteBufferToHexString(bytes),
                  bytes.size());
    } else {
        AddStream(xml, list, type, kXMLEngine_Base64_Value, TF_XML_DataEncoder::ByteBufferToBase64String(bytes),
                  bytes.size());
    }
    return xml.GetFirstChild(list);
}

ByteBuffer ObjectTransferUtility::ExtractStreamBytes(const TF_XML_Results& xml, const Node* stream) {
    const unistring encoding = xml.GetAttribute(kXMLEngine_type_Attribute, stream);
    const unistring text = xml.GetNodeValueWithoutCDATAIfPresent(stream);
    ByteBuffer bytes;
    if (encoding.CaseInsensitiveEqual(kXMLEngine_Base64_Value)) {
        TF_XML_DataEncoder::Base64StringToByteBuffer(text, bytes);
    } else if (encoding.CaseInsensitiveEqual(kXMLEngine_id_Attribute) && text.size() >= kQuadLength) {
        bytes = QuadBytes(StreamTypeFromName(text));
    } else {
        TF_XML_DataEncoder::HexStringToByteBuffer(text, bytes);
    }
    return bytes;
}

QuadChar ObjectTransferUtility::StreamTypeFromName(const unistring& name) {
    uint32_t code = 0;
    for (size_t i = 0; i < kQuadLength; ++i) {
        code = code << 8 | (i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
    return QuadChar(code);
}

HBAbstractKey ObjectTransferUtility::FindLibraryMemberByDigest(const DBFileUser& file, const HBAbstractKey& candidate,
                                                               const unistring& digest) {
    if (HasDigest(LoadFromLibrary(file, candidate), digest)) return candidate;
    for (const HBAbstractKey& key : file.GetLibraryCatalog().GetMemberKeys()) {
        if (HasDigest(LoadFromLibrary(file, key), digest)) return key;
    }
    return KNull;
}

Node* ObjectTransferUtility::EmbedLibraryBinaryData(IObjectTransfer*, TF_XML_Results& xml, Node* parent,
                                                    const DBFileUser& file, const HBAbstractKey& libraryKey,
                                                    const HBAbstractKey& secondKey, const DBBinaryData* data) {
    if (!parent || libraryKey == KNull) return nullptr;
    DBBinaryData loaded;
    data = GivenOrLoaded(data, loaded, file, secondKey, libraryKey);
    if (data->IsEmpty()) return nullptr;
    Node* binaryData = xml.AddChild(kXMLEngine_BinaryData_Tag, {}, parent);
    if (xml.GetStandaloneBinary()) {
        EmbedStreams(xml, binaryData, *data);
        return binaryData;
    }
    Node* reference = xml.AddChild(kXMLEngine_LibraryReference_Tag, {}, binaryData);
    xml.SetAttribute(kXMLEngine_key_Attribute, data->GetMasterMD5(), reference);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(libraryKey.GetSerialKeyValue()), reference);
    return binaryData;
}

Node* ObjectTransferUtility::EmbedLibraryBinaryDataForContainerAndFileIcon(IObjectTransfer*, TF_XML_Results& xml,
                                                                           Node* parent, const DBFileUser& file,
                                                                           const HBAbstractKey& libraryKey,
                                                                           const HBAbstractKey& secondKey,
                                                                           const DBBinaryData* data) {
    if (!parent || libraryKey == KNull) return nullptr;
    DBBinaryData loaded;
    data = GivenOrLoaded(data, loaded, file, secondKey, libraryKey);
    if (data->IsEmpty()) return nullptr;
    Node* binaryData = xml.AddChild(kXMLEngine_BinaryData_Tag, {}, parent);
    EmbedStreams(xml, binaryData, *data);
    return binaryData;
}

HBAbstractKey ObjectTransferUtility::ExtractLibraryKeyOrBinaryData(IObjectTransfer*, TF_XML_Results& xml, Node* parent,
                                                                   const DBFileUser& file, DBBinaryData* data,
                                                                   Error* error) {
    if (error) *error = {};
    if (!parent) return KNull;
    const Node* binaryData = xml.GetNextChildByName(kXMLEngine_BinaryData_Tag, parent);
    if (!binaryData) return KNull;

    HBAbstractKey result = KNull;
    unistring id;
    if (const Node* reference = xml.GetNextChildByName(kXMLEngine_LibraryReference_Tag, binaryData)) {
        id = xml.GetAttribute(kXMLEngine_id_Attribute, reference);
        const uint64_t serial = id.empty() ? 0 : static_cast<uint64_t>(id.StringToNum());
        if (serial != 0) {
            result = ObjectTransferUtility::FindLibraryMemberByDigest(
                file, HBAbstractKey::FromSerial(serial), xml.GetAttribute(kXMLEngine_key_Attribute, reference));
        }
    }
    if (result != KNull || !data) return result;

    const Node* streams = xml.GetNextChildByName(kXMLEngine_StreamList_Tag, binaryData);
    if (!streams) streams = FindLibraryCatalogStreams(xml, id);
    if (!streams) return result;
    const Error read = ExtractStreams(xml, streams, *data);
    if (error) *error = read;
    return result;
}

}  // namespace Zelto
