// Graphic objects and the pictures they show: each stream of a library item in hexadecimal, or its file name in the
// reference flavour; and the store of pasted button icons.

#include <memory>

#include "basekit/core/ByteBuffer.h"
#include "basekit/io/UniversalPathList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/XMLDataEncoder.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/theme/GlyphFileMgr.h"
#include "engine/xml/classic/layout/GraphicXML.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

constexpr const char* kGraphicObjOpen = "<GraphicObj pictFormat=\"";
constexpr const char* kMixColorAttr = " mixColor=\"";
constexpr const char* kGraphicObjTag = "GraphicObj";
constexpr const char* kStreamOpen = "<Stream size=\"";
constexpr const char* kStreamTag = "Stream";
constexpr const char* kTypeTag = "Type";
constexpr const char* kHexDataTag = "HexData";
constexpr const char* kReferenceTag = "Reference";
constexpr const char* kImageOpen = "<Image name=\"";

/// The type of a stream read without a "Type".
constexpr QuadChar kUnknownStreamType("????");

void CloseTag(XMLOStreamLayout& writer, const char* tag) {
    writer.AppendToBuffer(bEndTag);
    writer.AppendToBuffer(tag);
    writer.AppendToBuffer(endTag);
    writer.AppendToBuffer(lineFeed);
}

}  // namespace

unistring StreamTypeText(QuadChar type) {
    unistring text;
    for (size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(type[i]);
        if (byte != 0) text += static_cast<char16_t>(byte);
    }
    return text;
}

QuadChar StreamTypeFromText(const unistring& text) {
    char bytes[4] = {};
    for (size_t i = 0; i < 4 && i < text.size(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
    return QuadChar(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Writing

void XMLOStreamLayout::SaveGraphicObj(GraphicLayoutObject& graphic) {
    SaveObjectHead(graphic, graphicType);
    SaveGraphicInfo(graphic);
    SaveHideCondition(graphic);
    EndObjectTag();
}

void XMLOStreamLayout::SaveGraphicInfo(GraphicLayoutObject& graphic) {
    AppendToBuffer(kGraphicObjOpen);
    WriteValue<unsigned short>(graphic.GetPictFormat());
    AppendToBuffer(quote);
    AppendToBuffer(kMixColorAttr);
    char color[12];
    std::snprintf(color, sizeof color, "#%X", static_cast<unsigned>(graphic.GetMixColor()));
    AppendToBuffer(color);
    AppendToBuffer(quoteWEndTag);
    AppendToBuffer(lineFeed);
    SaveGraphicData(graphic, graphic.GetLibraryKey(), false);
    SaveObjectIStyle(graphic.GetStyle(), true, nullptr, true);
    CloseTag(*this, kGraphicObjTag);
}

void XMLOStreamLayout::SaveGraphicData(const IExtendedData& data, const HBAbstractKey& libraryKey, bool skipNull) {
    if (skipNull && libraryKey == KNull) return;
    DBBinaryData item(GetFileUser(), KUnknown, libraryKey);

    if (mOutputFlavour == LayoutXMLFlavour::kReference) {
        QuadChar nameType = QuadChar::kType_FNAM;
        if (nameType == QuadChar::kType_main || nameType == QuadChar::kType_MAIN) nameType = item.GetMasterType();
        const BlobProxy names = item.GetData(nameType);
        if (names.size() == 0) return;
        UniversalPathList paths;
        if (ByteBufferToUniversalPathList(ByteBuffer(names), paths) || paths.empty()) return;
        const unistring& name = paths.front().GetName();
        if (name.empty()) return;
        AppendToBuffer(kImageOpen);
        AppendAttributeWithEscapes(name);
        AppendToBuffer(quote);
        AppendToBuffer(endTagWLineFeed);
        return;
    }

    if (item.IsEmpty()) {
        SaveGraphicReference(data);
        return;
    }
    for (int index = 0; index < item.GetCount(); ++index) {
        const BlobProxy bytes = item.GetData(index);
        AppendToBuffer(kStreamOpen);
        WriteValue<unsigned long long>(bytes.size());
        AppendToBuffer(quoteWEndTag);
        AppendToBuffer(lineFeed);
        open_inline_tag(kTypeTag, mOut);
        AppendToBufferWithEscapes(StreamTypeText(item.GetType(index)));
        CloseTag(*this, kTypeTag);
        uint32_t length = 0;
        const std::unique_ptr<unsigned char[]> hex(
            XMLDataEncoder::BytesToHex(bytes.data(), static_cast<uint32_t>(bytes.size()), length, nullptr));
        if (hex && length != 0) {
            open_inline_tag(kHexDataTag, mOut);
            AppendToBuffer(std::string_view(reinterpret_cast<const char*>(hex.get()), length));
            CloseTag(*this, kHexDataTag);
        }
        CloseTag(*this, kStreamTag);
    }
}

void XMLOStreamLayout::SaveGraphicReference(const IExtendedData& data) {
    AppendToBuffer(kStreamOpen);
    AppendToBuffer("0");
    AppendToBuffer(quote);
    AppendToBuffer(endTagWLineFeed);
    DBData value(GetFileUser());
    data.LoadData(value);
    AppendTagAndValueToBuffer(kReferenceTag, value.GetAsText().GetString());
}

// Reading

uint32_t XMLIStreamLayout::AppendGraphicObject(ContainerLayoutObject& container, const Node* objectNode) {
    return AppendNew(container, objectNode, std::make_unique<GraphicLayoutObject>(),
                     [this](GraphicLayoutObject& graphic, const Node* child) -> uint32_t {
                         if (child->name == kTFXML_LayObjGraphicObjTag) {
                             SetGraphicObject(graphic, child);
                         } else {
                             (void)ReadCommonChild(graphic, child);
                         }
                         return 0;
                     });
}

void XMLIStreamLayout::SetGraphicObject(GraphicLayoutObject& graphic, const Node* graphicObjNode) {
    for (const Node* attribute = mTree->GetFirstAttribute(graphicObjNode); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_LayObjAttribPictFormatTag) {
            graphic.SetPictFormat(static_cast<uint16_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
        } else if (attribute->name == kTFXML_LayObjAttribMixColorTag) {
            graphic.SetMixColor(static_cast<int32_t>(mTree->GetNodeHexValueAsUnsignedNumber(attribute)));
        }
    }
    DBBinaryData picture;
    QuadChar type;
    bool hasData = false;
    for (const Node* child = mTree->GetFirstChild(graphicObjNode); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjStreamTag) {
            SetGraphicData(child, hasData, picture, type);
        } else if (name == kTFXML_LayObjReferenceTag) {
            EmptyScratchText();
            (void)mText.TextBuffer::Set(child->value.view());
            graphic.SaveData(mData);
        } else if (name == kTFXML_StylesTag) {
            SetObjectIStyle(graphic.GetStyle(), child);
        }
    }
    if (hasData) {
        // A picture that cannot be stored leaves the object with whatever key the value then has.
        (void)picture.Save(GetFileUser(), KUnknown);
        graphic.SetLibraryKey(picture.GetLibraryKey());
    }
}

void XMLIStreamLayout::SetGraphicData(const Node* streamNode, bool& hasData, DBBinaryData& data, QuadChar& type) {
    type = kUnknownStreamType;
    const Node* size = GetFirstAttributeInDocument(streamNode);
    if (!size || !size->name.CaseInsensitiveEqual(kTFXML_LayObjSizeTag)) return;
    if (mTree->GetNodeValueAsSignedNumber(size) < 1) return;
    for (const Node* child = mTree->GetFirstChild(streamNode); child; child = child->next) {
        if (child->name.CaseInsensitiveEqual(kTFXML_LayObjStreamTypeTag)) {
            type = StreamTypeFromText(child->value);
        } else if (child->name == kTFXML_LayObjHexDataTag) {
            // The buffer takes its size from the decoded bytes, never from the declared size.
            ByteBuffer bytes;
            XMLDataEncoder::HexUnistringToBytes(child->value.view(), bytes);
            if (!data.InsertStream(type, bytes)) hasData = true;
        }
    }
}

void SaveButtonIconToFile(DBBinaryData& icon, const DBFileUser& file) {
    const DBLibrary& library = file.GetLibraryCatalog();
    const bool known = library.Lookup(icon) != KUnknown;
    if (!known) {
        if (!icon.HasStream(QuadChar::kType_GLYPH)) return;
        const uint8_t marker = 1;
        if (icon.InsertStream(QuadChar::kType_GLYPH, BlobProxy(&marker, 1), icon.GetIndex(QuadChar::kType_GLYPH))) {
            return;
        }
    }
    const Error saved = icon.Save(file, KUnknown);
    std::int32_t index = 0;
    if (!saved && !known && !GlyphFileMgr::sharedInstance().IsDefaultGlyph(icon, index)) {
        file.GetLibraryCatalog().AdjustReferenceCount(icon.GetLibraryKey(), 1);
    }
}

}  // namespace Zelto
