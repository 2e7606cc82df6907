// The frame of the layout clipboard document, the writer's primitives and the dispatch over the kinds of object.

#include "engine/xml/classic/layout/XMLOStreamLayout.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <type_traits>

#include "basekit/core/ByteBuffer.h"
#include "basekit/text/ParagraphStyle.h"
#include "datacore/store/DBError.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectType.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;

/// The number buffer's size after construction.
constexpr size_t kInitialNumberBufferSize = 30;

/// The bits of the flag word that stay in the source layout, and the two anchoring bits that travel inverted.
constexpr uint32_t kTravellingFlags = ~ObjectFlag::InternalFlagSet;
constexpr uint32_t kInvertedAnchors = ObjectFlag::kAnchorLeft | ObjectFlag::kAnchorTop;

std::string UTF8(XMLWord word) { return unistring(word).ToUTF8(); }

}  // namespace

// The other append helpers of this class end here, so a refused append surfaces as one exception
// type. Bytes appended before the failure stay in the buffer, which leaves the document cut off in
// the middle.
void AppendTo(ByteBuffer& out, std::string_view bytes) {
    // An empty view may carry a null data pointer, so it returns before the buffer is asked to
    // append anything.
    if (bytes.empty()) return;
    if (const Error error = out.Append(bytes.data(), bytes.size())) throw DBError(error);
}

void open_inline_tag(const char* name, ByteBuffer& out) {
    AppendTo(out, beginTag);
    AppendTo(out, name);
    AppendTo(out, endTag);
}

void open_tag(const char* name, ByteBuffer& out) {
    open_inline_tag(name, out);
    AppendTo(out, lineFeed);
}

// Destructors are noexcept by default, so an exception that left this body would terminate the
// process even without another one in flight. The name is held as a bare pointer and read only
// here, so the text it points to must outlive this object.
autoclose_tag_t::~autoclose_tag_t() {
    try {
        AppendTo(mOut, bEndTag);
        AppendTo(mOut, mName);
        AppendTo(mOut, endTag);
        AppendTo(mOut, lineFeed);
    } catch (...) {
        // A close tag that cannot be written while another failure unwinds must not end the process.
    }
}

// The body lives in this source file, so other files can use only the types instantiated below;
// another type needs its own line there or it fails to link.
template <class T>
std::string to_string(const T& value) {
    std::ostringstream text;
    // A new stream takes the global locale, which may group digits; the classic locale keeps
    // 1234567 from turning into something like 1,234,567.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}
template std::string to_string<unsigned long>(const unsigned long&);
template std::string to_string<unsigned short>(const unsigned short&);
template std::string to_string<unsigned int>(const unsigned int&);
template std::string to_string<const char*>(const char* const&);

// Looks for the node in two ways: below the snippet header when that header declares a layout
// object list, otherwise by name through the tree. A null tree gives null.
TF_XML_Result* GetLayoutClipboardMainNode(RefCountedObjPtr<TF_XML_Results>& tree) {
    if (!tree) return nullptr;
    TF_XML_Result* header = ObjectTransferUtility::GetXML2HeaderNode(*tree, ObjectTransferProcessingMode::kSnippet);
    if (header) {
        const TF_XML_Result* type = tree->FindAttribute(kTFXML_Type, header);
        if (type && type->value == kTFXML_LayoutObjectList) {
            // With a matching header the result of the child search is final; the search by name
            // below is not tried after it.
            return tree->GetNextChildByName(kTFXML_LayoutHeaderTag, header);
        }
    }
    // Reached when there is no header, when it has no type attribute, or when the type names
    // another kind of content.
    return tree->GetNextByName(kTFXML_LayoutHeaderTag);
}

// Layout, fonts and output buffer are kept as references and must outlive the writer. Members are
// initialised in the order of their declaration, so mText exists before mData is given it;
// swapping the two in the class would hand over a text that is not yet constructed.
XMLOStreamLayout::XMLOStreamLayout(TF_XML* xml, TFLayout& layout, DBFontCatalog& fonts, ByteBuffer& out,
                                   bool stepFileFlag, bool ddrMode)
    : mLayout(layout),
      mFonts(fonts),
      mOut(out),
      mStepFileFlag(stepFileFlag),
      mDDRMode(ddrMode),
      mData(&layout.GetFileUser(), mText),
      mNumberBuffer(kInitialNumberBufferSize),
      mXML(xml) {}

// Only the pointer is dropped; the facade is not deleted here and stays with the caller.
XMLOStreamLayout::~XMLOStreamLayout() { mXML = nullptr; }

const DBFileUser& XMLOStreamLayout::GetFileUser() const { return mLayout.GetFileUser(); }

// The mask goes first, then the exclusive or flips the two anchors. With both anchors outside the
// internal set, a word holding just those two bits becomes 0, and a word of 0 comes out with both
// set.
void XMLOStreamLayout::RemoveInternalFlagSet(uint32_t& flags) { flags = (flags & kTravellingFlags) ^ kInvertedAnchors; }

// Primitives

void XMLOStreamLayout::AppendToBuffer(const char* text) {
    // Building a string_view from a null pointer is undefined, so null is caught here and writes
    // nothing.
    if (text) AppendTo(mOut, text);
}

void XMLOStreamLayout::AppendToBuffer(std::string_view bytes) { AppendTo(mOut, bytes); }

void XMLOStreamLayout::AppendToBuffer(const unistring& text) { AppendTo(mOut, text.ToUTF8()); }

void XMLOStreamLayout::AppendToBufferWithEscapes(const unistring& text) {
    AppendTo(mOut, unistring::ConvertToXMLEntities(text).ToUTF8());
}

void XMLOStreamLayout::AppendAttributeWithEscapes(const unistring& text) {
    AppendTo(mOut, unistring::EscapeXML(text).ToUTF8());
}

void XMLOStreamLayout::WriteToBuffer(const Text& text) { AppendTo(mOut, text.GetString().ToUTF8()); }

// Only the value is escaped; the tag goes out as given and must already be a valid element name.
// An empty value still writes the open and close tags.
void XMLOStreamLayout::AppendTagAndValueToBuffer(const char* tag, const unistring& value) {
    AppendToBuffer(beginTag);
    AppendToBuffer(tag);
    AppendToBuffer(endTag);
    AppendToBufferWithEscapes(value);
    AppendToBuffer(bEndTag);
    AppendToBuffer(tag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

void XMLOStreamLayout::AppendTagAndValueToBuffer(const char* tag, const char* value) {
    // Null becomes the empty text, so the element is written empty rather than left out.
    AppendTagAndValueToBuffer(tag, unistring::FromUTF8(value ? value : ""));
}

// Tries the current buffer and doubles it until the text fits. The largest float has 39 digits
// before the point, 47 characters with the point and seven decimals, so it fails at 30 bytes and
// fits at 60. The buffer never shrinks again, and growing it invalidates a pointer taken earlier
// from GetNumberText.
template <class T>
size_t XMLOStreamLayout::Print(const char* format, T value) {
    for (;;) {
        int length;
        if constexpr (std::is_floating_point_v<T>) {
            // Fixed notation with seven decimals, the same in every locale.
            constexpr int kDecimals = 7;
            // The format is not used for floating point. to_chars writes no terminator, so the
            // last byte is held back for the one set below.
            const auto result = std::to_chars(mNumberBuffer.data(), mNumberBuffer.data() + mNumberBuffer.size() - 1,
                                              static_cast<double>(value), std::chars_format::fixed, kDecimals);
            length = result.ec == std::errc() ? static_cast<int>(result.ptr - mNumberBuffer.data()) : -1;
            if (length >= 0) mNumberBuffer[length] = '\0';
        } else {
            length = std::snprintf(mNumberBuffer.data(), mNumberBuffer.size(), format, value);
        }
        // snprintf returns the length without the terminator, so a length equal to the buffer size
        // already means a cut text; the comparison has to be strict.
        if (length >= 0 && static_cast<size_t>(length) < mNumberBuffer.size()) return static_cast<size_t>(length);
        mNumberBuffer.assign(mNumberBuffer.size() * 2, '\0');
    }
}

// Prints into a larger local text first and then keeps what fits the number buffer, at 30 bytes
// the first 29 characters. The limit rises if Print has grown the buffer before. The format is
// ignored: the notation is fixed with seven decimals.
void XMLOStreamLayout::PrintCut(const char* format, double value) {
    std::string text(mNumberBuffer.size() + 64, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 7);
    (void)format;
    // A value too long even for the local text gives an empty result. One that came from a float
    // needs at most 48 characters with its sign and so fits.
    const size_t length = result.ec == std::errc() ? static_cast<size_t>(result.ptr - text.data()) : 0;
    const size_t kept = std::min(length, mNumberBuffer.size() - 1);
    std::copy_n(text.data(), kept, mNumberBuffer.data());
    mNumberBuffer[kept] = '\0';
}

template <class T>
void XMLOStreamLayout::WriteValue(T value) {
    size_t length;
    if constexpr (std::is_same_v<T, bool>) {
        length = Print("%ld", static_cast<long>(value ? 1 : 0));
    } else if constexpr (std::is_enum_v<T>) {
        length = Print("%ld", static_cast<long>(static_cast<int32_t>(value)));
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        // A double is narrowed to float first, so both types carry float precision: 16777217.0 is
        // written as 16777216.0000000.
        length = Print("%.7f", static_cast<float>(value));
    } else if constexpr (std::is_same_v<T, unsigned long long> || std::is_same_v<T, unsigned long>) {
        length = Print("%llu", static_cast<unsigned long long>(value));
    } else if constexpr (std::is_same_v<T, unsigned int>) {
        length = Print("%lu", static_cast<unsigned long>(value));
    } else {
        // Reached by the integers of at most 32 bits not handled above, which fit a long on every
        // platform. An unsigned char is written as a number, 65 and not the letter A. Signed
        // 64-bit types are refused at compile time.
        static_assert(std::is_integral_v<T> && sizeof(T) <= sizeof(int32_t), "no number form for this type");
        length = Print("%ld", static_cast<long>(value));
    }
    AppendTo(mOut, std::string_view(mNumberBuffer.data(), length));
}

// These are the types that other files can write, also through WriteAttribute, which calls
// WriteValue with its own type. A new enum or number type needs a line here.
template void XMLOStreamLayout::WriteValue<bool>(bool);
template void XMLOStreamLayout::WriteValue<unsigned char>(unsigned char);
template void XMLOStreamLayout::WriteValue<short>(short);
template void XMLOStreamLayout::WriteValue<unsigned short>(unsigned short);
template void XMLOStreamLayout::WriteValue<int>(int);
template void XMLOStreamLayout::WriteValue<unsigned int>(unsigned int);
template void XMLOStreamLayout::WriteValue<unsigned long long>(unsigned long long);
template void XMLOStreamLayout::WriteValue<float>(float);
template void XMLOStreamLayout::WriteValue<ParagraphStyle::SpaceUnits>(ParagraphStyle::SpaceUnits);
template void XMLOStreamLayout::WriteValue<ParagraphStyle::Justification>(ParagraphStyle::Justification);
template void XMLOStreamLayout::WriteValue<ParagraphStyle::TabType>(ParagraphStyle::TabType);

// The integer forms do not grow the buffer and need not: the longest 64-bit value takes 20
// characters, and the buffer starts at 30 bytes.
int XMLOStreamLayout::PrintString(int value) {
    return std::snprintf(mNumberBuffer.data(), mNumberBuffer.size(), "%ld", static_cast<long>(value));
}
int XMLOStreamLayout::PrintString(unsigned int value) {
    return std::snprintf(mNumberBuffer.data(), mNumberBuffer.size(), "%lu", static_cast<unsigned long>(value));
}
int XMLOStreamLayout::PrintString(long long value) {
    return std::snprintf(mNumberBuffer.data(), mNumberBuffer.size(), "%lld", value);
}
int XMLOStreamLayout::PrintString(unsigned long long value) {
    return std::snprintf(mNumberBuffer.data(), mNumberBuffer.size(), "%llu", value);
}
int XMLOStreamLayout::PrintString(float value) {
    const auto result = std::to_chars(mNumberBuffer.data(), mNumberBuffer.data() + mNumberBuffer.size() - 1,
                                      static_cast<double>(value), std::chars_format::fixed, 7);
    // Unlike Print, this does not retry with more room. On -1 no terminator has been set, so the
    // number text must not be read then.
    if (result.ec != std::errc()) return -1;
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - mNumberBuffer.data());
}

// The document

void XMLOStreamLayout::BeginListForClipboardXML(const CoordRect& enclosing) {
    // The name text already holds the opening quote; open_tag adds the closing one. The single
    // attribute is passed as a range of one element.
    const attr_t type{" " + UTF8(kTFXML_Type) + "=\"", UTF8(kTFXML_LayoutObjectList)};
    const std::string root = UTF8(kTFXML_SnippetParent);
    open_tag(root.c_str(), &type, &type + 1, mOut);

    const struct {
        XMLWord name;
        double value;
    } edges[] = {
        {kTFXML_LayoutEnclosingRectTopAttr, enclosing.top.AsDouble()},
        {kTFXML_LayoutEnclosingRectLeftAttr, enclosing.left.AsDouble()},
        {kTFXML_LayoutEnclosingRectBottomAttr, enclosing.Bottom().AsDouble()},
        {kTFXML_LayoutEnclosingRectRightAttr, enclosing.Right().AsDouble()},
    };
    std::vector<attr_t> attributes;
    for (const auto& edge : edges) {
        PrintCut("%.7f", static_cast<float>(edge.value));
        // The number buffer is reused on the next pass, so the text is copied into the attribute
        // right away. XML allows the blank before the equals sign.
        attributes.push_back({" " + UTF8(edge.name) + " =\"", mNumberBuffer.data()});
    }
    const std::string layout = UTF8(kTFXML_LayoutHeaderTag);
    open_tag(layout.c_str(), attributes.begin(), attributes.end(), mOut);
}

// The inner element closes before the root. Nothing records that the list was begun, so the caller
// must pair the two calls.
void XMLOStreamLayout::EndListForClipboardXML() {
    AppendToBuffer(bEndTag);
    AppendToBuffer(UTF8(kTFXML_LayoutHeaderTag));
    AppendToBuffer(endTag);
    AppendToBuffer(bEndTag);
    AppendToBuffer(UTF8(kTFXML_SnippetParent));
    AppendToBuffer(endTag);
}

void XMLOStreamLayout::SaveLayoutObjects(LayoutObject& object, bool globalBounds, bool globalBoundsForMembers) {
    // Skipped objects return before the bounds switches are touched.
    if (object.IsDeleted() || object.IsUnknownType()) return;
    // Global bounds for members imply global bounds for the object itself. Both switches are
    // members of the writer that each written object sets anew, so code that writes members
    // through this method must read the values it still needs beforehand.
    mUseGlobalBounds = globalBounds || globalBoundsForMembers;
    mGlobalBoundsForMembers = globalBoundsForMembers;
    // Only fields and texts receive this value; -1 stands for no answer from the host.
    const int visibility = mTableViewVisibility ? mTableViewVisibility->GetTableViewVisibility(object) : -1;

    // The casts rely on the type code matching the object's real class. The four shape kinds share
    // one writer and differ only in the type text. There is no default case, so a compiler that
    // checks enum switches can report a kind that is not listed.
    switch (object.GetType()) {
        case LayoutObjectType::kField: SaveFieldObj(static_cast<FieldLayoutObject&>(object), visibility); break;
        case LayoutObjectType::kText: SaveTextObj(static_cast<TextLayoutObject&>(object), visibility); break;
        case LayoutObjectType::kGraphic: SaveGraphicObj(static_cast<GraphicLayoutObject&>(object)); break;
        case LayoutObjectType::kLine: SaveShapeObj(static_cast<ShapeLayoutObject&>(object), lineType); break;
        case LayoutObjectType::kRect: SaveShapeObj(static_cast<ShapeLayoutObject&>(object), rectType); break;
        case LayoutObjectType::kRoundedRect: SaveShapeObj(static_cast<ShapeLayoutObject&>(object), rrectType); break;
        case LayoutObjectType::kOval: SaveShapeObj(static_cast<ShapeLayoutObject&>(object), ovalType); break;
        case LayoutObjectType::kGroup: SaveGroupObj(static_cast<GroupLayoutObject&>(object)); break;
        case LayoutObjectType::kPortal: SavePortalObj(static_cast<PortalLayoutObject&>(object)); break;
        case LayoutObjectType::kButton: SaveButtonObj(static_cast<ScriptStepButtonLayoutObject&>(object)); break;
        case LayoutObjectType::kTab: SaveTabControlObj(static_cast<TabLayoutObject&>(object)); break;
        case LayoutObjectType::kTabPanel: SaveTabPanelObj(object); break;
        case LayoutObjectType::kExternal: SaveExternalObj(static_cast<ExternalLayoutObject&>(object)); break;
        case LayoutObjectType::kPopoverButton:
            SavePopoverButtonObj(static_cast<PopoverButtonLayoutObject&>(object));
            break;
        case LayoutObjectType::kDot: SaveDotControlObj(static_cast<DotLayoutObject&>(object)); break;
        case LayoutObjectType::kDotPanel: SaveDotPanelObj(object); break;
        case LayoutObjectType::kSegmentedBar:
            SaveSegmentedBarObj(static_cast<SegmentedBarLayoutObject&>(object));
            break;
        case LayoutObjectType::kPopover:  // written only by its popover button
        case LayoutObjectType::kNone: break;
    }
}

// The frame of an object

void XMLOStreamLayout::BeginObjectTag(const char* typeValue) {
    // Ends after the type value and its quote, with the tag still open. SaveObjectAttrs must come
    // next, since it adds the remaining attributes and closes the tag.
    AppendToBuffer(objectTag);
    AppendToBuffer(typeValue);
    AppendToBuffer(quote);
}

void XMLOStreamLayout::SaveObjectAttrs(LayoutObject& object) {
    AppendToBuffer(objectKeyAttr);
    WriteValue<unsigned long long>(object.GetKey().GetSerialKeyValue());
    AppendToBuffer(quote);
    AppendToBuffer(labelKeyAttr);
    WriteValue<unsigned long long>(object.GetLabelKey().GetSerialKeyValue());
    AppendToBuffer(quote);
    const unistring name = object.GetObjectName();
    // An object without a name gets no name attribute at all, while keys, flags and rotation are
    // written for every object.
    if (!name.empty()) {
        AppendToBuffer(nameAttr);
        AppendAttributeWithEscapes(name);
        AppendToBuffer(quote);
    }
    // Works on a copy, so the object's own flags stay as they are.
    uint32_t flags = object.GetFlags();
    RemoveInternalFlagSet(flags);
    AppendToBuffer(flagsAttr);
    // The word is written as a signed number: with the top bit set and no other, it reads
    // -2147483648. A reader has to turn it back into 32 unsigned bits.
    WriteValue<int>(static_cast<int>(flags));
    AppendToBuffer(quote);
    AppendToBuffer(rotationAttr);
    WriteValue<short>(object.GetRotation());
    AppendToBuffer(quote);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);

    // These write child elements, so they can only follow the end of the open tag above.
    if (object.HasFlag(ObjectFlag::kHasConditionalFormatting)) SaveCF(object);
    SaveObjectScriptTriggers(object);
}

void XMLOStreamLayout::SaveBounds(const LayoutObject& object) {
    // Follows the switch set by the latest SaveLayoutObjects call, so the same object can come out
    // in either coordinate system.
    const CoordRect bounds = mUseGlobalBounds ? object.GetGlobalBounds() : object.GetBounds();
    const struct {
        const char* piece;
        double value;
    } edges[] = {
        {bTop, bounds.top.AsDouble()},
        {left, bounds.left.AsDouble()},
        {bottom, bounds.top.AsDouble() + bounds.height.AsDouble()},
        {right, bounds.left.AsDouble() + bounds.width.AsDouble()},
    };
    for (const auto& edge : edges) {
        AppendToBuffer(edge.piece);
        WriteValue<float>(static_cast<float>(edge.value));
        AppendToBuffer(quote);
    }
    AppendToBuffer(endTagWLineFeed);
}

void XMLOStreamLayout::EndObjectTag() {
    AppendToBuffer(endObject);
    AppendToBuffer(lineFeed);
}

}  // namespace Zelto
