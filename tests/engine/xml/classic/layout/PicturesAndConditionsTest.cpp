/*
 * Checks how pictures, button icons and conditional formats pass through the layout clipboard.
 * Some tests copy from a source file and paste into a second one; others paste a handwritten
 * document to pin down how odd input is read. Both ways end in a paste that reopens the second
 * file and hands back the single object of the new layout. The icon test works on the second
 * file's library directly, without a document.
 */
#include <stdexcept>
#include <vector>

#include "LayoutClipboardFixture.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"
#include "engine/xml/classic/layout/GraphicXML.h"

namespace Zelto::Test {
namespace {

/// A document of the given objects, framed as the writer frames them.
std::string Document(const std::string& objects) {
    return "<tfxmlsnippet type=\"LayoutObjectList\"><Layout>" + objects + "</Layout></tfxmlsnippet>";
}

// Equality takes in both the type and the bytes, so comparing two vectors of these also checks the
// number and order of the streams. GoogleTest finds PrintTo through the type's namespace and
// prints the size instead of raw bytes when a comparison fails.
struct Stream {
    QuadChar type;
    std::string bytes;
    bool operator==(const Stream&) const = default;
    friend void PrintTo(const Stream& stream, std::ostream* out) {
        *out << '"' << stream.type.ToString() << "\" " << stream.bytes.size() << " bytes";
    }
};

// The bytes are copied into strings, so the list stays valid when the picture it was read from is
// gone. The order is that of the picture's own index.
std::vector<Stream> Streams(const DBBinaryData& data) {
    std::vector<Stream> streams;
    for (int index = 0; index < data.GetCount(); ++index) {
        streams.push_back({data.GetType(index), std::string(data.GetData(index).AsStringView())});
    }
    return streams;
}

struct PicturesAndConditionsTest : LayoutClipboardFixture {
    /// A layout of the source with one object made by `make`; gives the layout's key.
    template <class Make>
    HBAbstractKey LayoutWith(Make make) {
        // The callable must add its object before it returns, because the layout is committed
        // straight afterwards. The key outlives the builder, and tests use it to copy the layout.
        LayoutBuilder builder(source.File(), u"Source", source.customers.occurrence);
        make(builder);
        return builder.Commit();
    }
    /// The one object of a layout pasted into the second file, after reopening it.
    LayoutObject& PastedOnly(const std::string& document) {
        const HBAbstractKey key = Paste(second.File(), second.customers.occurrence, document);
        TFFileUser& reopened = second.Reopen();
        // The fixture owns the layout, which keeps the returned reference alive. The next call
        // replaces the layout, so a reference from an earlier call must not be used after it.
        pasted = std::make_unique<TFLayout>(reopened.GetLayoutCatalog(), key);
        auto& root = pasted->GetObjectStore().GetRoot();
        // This expectation records a failure but lets the function go on; an assertion macro
        // cannot be used in a function that returns a value. The exception below covers the empty
        // layout.
        EXPECT_EQ(root.Size(), 1u);
        // The test stops here, failed, rather than reading an object that is not there.
        if (root.Size() == 0) throw std::runtime_error("the pasted layout holds no object");
        return **root.begin();
    }

    SmallSolution source;
    SmallSolution second;
    std::unique_ptr<TFLayout> pasted;
};

TEST_F(PicturesAndConditionsTest, PicturesComeBackByteForByte) {
    std::string png;
    // The cast keeps the low eight bits, so each of the 256 byte values occurs twice, zero
    // included. The string carries its length, so the zeros do not cut it short.
    for (int i = 0; i < 512; ++i) png += static_cast<char>(i);
    DBBinaryData picture;
    Must(picture.InsertStream(QuadChar::kType_PNG, png));
    Must(picture.GenerateFNAM(UniversalPath::FromPosixPath("/pictures/logo & co.png")));
    // A type that XML reserves, a byte above 0x7F and a zero byte.
    Must(picture.InsertStream(QuadChar('<', '&', static_cast<char>(0xE9), 0), std::string_view("odd type")));
    // The picture goes into the source file's library before the layout is built, because the
    // graphic object refers to it by library key alone.
    Must(picture.Save(source.File()));
    const std::vector<Stream> streams = Streams(picture);

    const HBAbstractKey key = LayoutWith([&](LayoutBuilder& builder) {
        auto& graphic = builder.Add<GraphicLayoutObject>({64, 64});
        graphic.SetLibraryKey(picture.GetLibraryKey());
        graphic.SetPictFormat(5);
        graphic.SetMixColor(0x80FF00);
    });
    const std::string document = Copy(source.File(), key);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    EXPECT_NE(document.find("<GraphicObj pictFormat=\"5\" mixColor=\"#80FF00\">"), std::string::npos);
    // The four type bytes are '<', '&', 0xE9 and 0. The first two are escaped, 0xE9 is written as
    // the character U+00E9, which is C3 A9 in UTF-8, and the closing zero is left out.
    EXPECT_NE(document.find("<Type>&lt;&amp;\xC3\xA9</Type>"), std::string::npos) << document;

    auto& graphic = static_cast<GraphicLayoutObject&>(PastedOnly(document));
    EXPECT_EQ(graphic.GetPictFormat(), 5);
    EXPECT_EQ(graphic.GetMixColor(), 0x80FF00);
    // The picture is loaded through the pasted object's library key from the second file, so the
    // bytes compared are those that the paste stored there.
    const DBBinaryData copy(second.File(), KUnknown, graphic.GetLibraryKey());
    EXPECT_EQ(Streams(copy), streams);

    // The reference flavour names the file and carries no bytes.
    const std::string reference = Copy(
        source.File(), key, [](XMLOStreamLayout& writer) { writer.SetOutputFlavour(LayoutXMLFlavour::kReference); });
    EXPECT_NE(reference.find("<Image name=\"logo &amp; co.png\"/>"), std::string::npos) << reference;
    EXPECT_EQ(reference.find("<Stream"), std::string::npos);
    EXPECT_EQ(reference.find("<FullCSS>"), std::string::npos);
}

TEST_F(PicturesAndConditionsTest, StreamsAreSizedByTheirDataAndDamagedOnesSkipped) {
    // Six streams go in and four come out, in document order. The second one also shows that
    // "Size" and "type" are accepted in a different letter case.
    const std::string document = Document(
        "<Object type=\"Graphic\" key=\"1\"><GraphicObj pictFormat=\"1\" mixColor=\"#0\">"
        // A declared size far beyond the data sizes nothing.
        "<Stream size=\"2000000000\"><Type>PNGf</Type><HexData>41424344</HexData></Stream>"
        // An odd length decodes to nothing; lower-case digits count as zero.
        "<Stream Size=\"3\"><type>TEXT</type><HexData>414</HexData></Stream>"
        "<Stream size=\"1\"><Type>JSON</Type><HexData>ff41</HexData></Stream>"
        // Without a leading size, or with a size below 1, the stream is left out.
        "<Stream type=\"x\" size=\"3\"><Type>JPEG</Type><HexData>41</HexData></Stream>"
        "<Stream size=\"0\"><Type>GIFf</Type><HexData>41</HexData></Stream>"
        // A short type is filled with zeros.
        "<Stream size=\"1\"><Type>ab</Type><HexData>42</HexData></Stream>"
        "</GraphicObj></Object>");
    auto& graphic = static_cast<GraphicLayoutObject&>(PastedOnly(document));
    const DBBinaryData copy(second.File(), KUnknown, graphic.GetLibraryKey());
    // "41424344" gives the bytes of "ABCD". In "ff41" both lower-case digits count as zero, which
    // gives the bytes 0 and 0x41. That string needs its length of 2 spelled out, because a plain
    // literal would end at the zero.
    const std::vector<Stream> expected = {{QuadChar::kType_PNG, "ABCD"},
                                          {QuadChar::kType_TEXT, ""},
                                          {QuadChar::kType_JSON, std::string("\0A", 2)},
                                          {QuadChar('a', 'b', 0, 0), "B"}};
    EXPECT_EQ(Streams(copy), expected);
}

TEST_F(PicturesAndConditionsTest, AGraphicWithoutAStoredPictureKeepsItsReference) {
    const std::string document = Document(
        "<Object type=\"Graphic\" key=\"1\"><GraphicObj pictFormat=\"2\" mixColor=\"#FF\"><Stream size=\"0\"/>"
        "<Reference>image:/pictures/a.png</Reference></GraphicObj></Object>");
    auto& graphic = static_cast<GraphicLayoutObject&>(PastedOnly(document));
    // The one stream has size 0 and is left out, so there is no picture to store and the library
    // key is null. The reference text becomes the object's own data instead.
    EXPECT_EQ(graphic.GetLibraryKey(), KNull);
    EXPECT_EQ(graphic.GetMixColor(), 0xFF);
    DBData value(second.File());
    graphic.LoadData(value);
    EXPECT_EQ(value.GetAsText().GetString(), u"image:/pictures/a.png");
}

TEST_F(PicturesAndConditionsTest, AnIconIsStoredOnceAndMarkedAsOne) {
    // Each call gives a fresh, unsaved icon with the same two streams, so two separate objects can
    // be offered to the library.
    const auto icon = [] {
        DBBinaryData data;
        Must(data.InsertStream(QuadChar::kType_SVG, std::string_view("<svg xmlns='http://www.w3.org/2000/svg'/>")));
        Must(data.InsertStream(QuadChar::kType_GLYPH, std::string_view("old")));
        return data;
    };
    DBBinaryData first = icon();
    // The call changes its argument: afterwards the icon has a library key, and its glyph stream
    // holds the single byte 1 in place of "old".
    SaveButtonIconToFile(first, second.File());
    ASSERT_NE(first.GetLibraryKey(), KUnknown);
    EXPECT_EQ(first.GetData(QuadChar::kType_GLYPH).AsStringView(), std::string_view("\x01"));
    const DBLibrary& library = second->GetLibraryCatalog();
    // The count after the first save is the baseline, so the later check depends only on the
    // difference of one and not on how many references a first save makes.
    const int64_t count = library.GetReferenceCount(first.GetLibraryKey());
    EXPECT_GT(count, 0);

    // The same icon again is the library's item, counted for its new user but not as a new icon.
    DBBinaryData again = icon();
    // The glyph stream is given the marker that the first save wrote, so this icon's content
    // equals the item already in the library.
    Must(again.InsertStream(QuadChar::kType_GLYPH, std::string_view("\x01")));
    SaveButtonIconToFile(again, second.File());
    EXPECT_EQ(again.GetLibraryKey(), first.GetLibraryKey());
    EXPECT_EQ(library.GetReferenceCount(first.GetLibraryKey()), count + 1);

    // Without a glyph stream nothing is stored.
    DBBinaryData bare;
    Must(bare.InsertStream(QuadChar::kType_SVG, std::string_view("<svg/>")));
    SaveButtonIconToFile(bare, second.File());
    // An icon that was not stored keeps the unknown key it started with, which is how a caller can
    // tell the two outcomes apart.
    EXPECT_EQ(bare.GetLibraryKey(), KUnknown);
}

TEST_F(PicturesAndConditionsTest, ConditionalFormatsComeBackWithTheirStyles) {
    // The two conditions complement each other: the first has a formula and a text colour, the
    // second a predefined type with a range and a fill colour. Mixing up the items or their styles
    // would therefore fail the comparison.
    std::vector<CFCondition> conditions(2);
    conditions[0].calculation = u"Customers::ID > 1";
    conditions[0].flags = CFCondition::kEnabled | CFCondition::kTextColor;
    conditions[0].style.SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kColor, TFStyle::Color(1, 0, 0, 1));
    conditions[1].predefinedType = 7;
    // The text holds characters that markup reserves and a carriage return. An XML parser turns a
    // bare return into a line feed, so the return takes special care on the way through.
    conditions[1].rangeBegin = u"<5 & \"2\"\rthen";
    conditions[1].rangeEnd = u"9";
    conditions[1].flags = CFCondition::kEnabled | CFCondition::kFillColor;
    conditions[1].style.SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kBackgroundColor,
                                 TFStyle::Color(0, 1, 0, 1));
    const HBAbstractKey key = LayoutWith([&](LayoutBuilder& builder) {
        auto& box = builder.Add<ShapeLayoutObject>({20, 20}, nullptr, LayoutObjectType::kRect);
        box.SetCFConditions(conditions);
    });
    const std::string document = Copy(source.File(), key);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    // The flags are written as a decimal number. Enabled is the bit that both conditions share, 1;
    // text colour adds 2 to make 3, and fill colour adds 4 to make the 5 of the next item. Ids
    // count from zero.
    EXPECT_NE(document.find("<Item id=\"0\" flags=\"3\">\n<Condition op=\"0\">\n<Calculation>"), std::string::npos)
        << document;
    EXPECT_NE(document.find("<Item id=\"1\" flags=\"5\">"), std::string::npos);
    const size_t formats = document.find("<Format>");
    ASSERT_NE(formats, std::string::npos);
    // Conditions carry only the properties that their flags select, never the resolved style.
    EXPECT_EQ(document.find("<FullCSS>"), document.find("<FullCSS>", document.find("</ConditionalFormatting>")));

    LayoutObject& box = PastedOnly(document);
    EXPECT_TRUE(box.HasConditionalFormatting());
    std::vector<CFCondition> read;
    ASSERT_TRUE(box.GetCFConditions(read));
    // The size is asserted before the loop, which indexes the list directly.
    ASSERT_EQ(read.size(), 2u);
    const DBFileUser& sourceFile = source.File();
    const DBFileUser& secondFile = second.File();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].flags, conditions[i].flags);
        EXPECT_EQ(read[i].predefinedType, conditions[i].predefinedType);
        EXPECT_EQ(read[i].calculation, conditions[i].calculation);
        EXPECT_EQ(read[i].rangeBegin, conditions[i].rangeBegin);
        EXPECT_EQ(read[i].rangeEnd, conditions[i].rangeEnd);
        // The styles are compared as CSS text, each written with its own file and limited to the
        // properties its flags select.
        EXPECT_EQ(read[i].style.SerializeToCSS(&secondFile, nullptr, {}, false, &read[i].flags),
                  conditions[i].style.SerializeToCSS(&sourceFile, nullptr, {}, false, &conditions[i].flags));
    }
}

TEST_F(PicturesAndConditionsTest, AnEmptyListClearsTheConditions) {
    // The flags value is 0x30000001. Whatever it says, an object with an empty list reports no
    // conditional formatting.
    const std::string document =
        Document("<Object type=\"Oval\" key=\"1\" flags=\"805306369\"><ConditionalFormatting/></Object>");
    LayoutObject& oval = PastedOnly(document);
    EXPECT_FALSE(oval.HasConditionalFormatting());

    const std::string items = Document(
        "<Object type=\"Oval\" key=\"1\"><ConditionalFormatting>"
        "<Item id=\"7\" flags=\"65537\"><condition op=\"4\"/><FORMAT/></Item>"
        "<Item id=\"3\"><Condition op=\"5\"><RangeBegin>a\nb</RangeBegin>"
        "<Calculation>Nowhere::Nothing + </Calculation></Condition></Item>"
        "</ConditionalFormatting></Object>");
    std::vector<CFCondition> read;
    // This second paste replaces the layout that held the oval, so the oval reference is dead from
    // here on.
    ASSERT_TRUE(PastedOnly(items).GetCFConditions(read));
    ASSERT_EQ(read.size(), 2u);
    // 65537 is 0x10001, and only the lowest bit comes back. The items keep their document order;
    // the ids 7 and 3 play no part in it.
    EXPECT_EQ(read[0].flags, 1);
    EXPECT_EQ(read[0].predefinedType, 0);  // "condition" is no "Condition"
    EXPECT_EQ(read[1].predefinedType, 5);
    // The line feed of the document is read as a carriage return, the line end used in the text.
    EXPECT_EQ(read[1].rangeBegin, u"a\rb");
    // A formula that the destination cannot read comes back commented out.
    EXPECT_EQ(read[1].calculation, u"/*Nowhere::Nothing + */");
}

}  // namespace
}  // namespace Zelto::Test
