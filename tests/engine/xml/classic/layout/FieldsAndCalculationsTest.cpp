/*
 * Follows field objects and object calculations through the layout clipboard document, from the
 * source solution into a second one. Some tests build a layout, copy it and compare the pasted
 * object with the original; others paste handwritten snippets through PasteOne and look at the
 * result. Names, not keys, tie the two files together, so a test adds the fields and value lists
 * it needs to the second file before it pastes.
 */
#include "LayoutClipboardFixture.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {
namespace {

struct FieldsAndCalculationsTest : LayoutClipboardFixture {
    // Turns a failing getter into a marker text, so that one comparison covers both outcomes. Two
    // failing getters would compare as equal, so a caller that compares two objects must also rule
    // out the marker.
    static unistring Formula(const std::function<Error(Text&)>& get) {
        Text text;
        if (get(text)) return u"(error)";
        return text.GetString();
    }

    /// The one object that a document pastes, on a layout that stays open with the fixture.
    LayoutObject& PasteOne(const std::string& document) {
        uint32_t count = 0;
        const HBAbstractKey key = Paste(second.File(), second.customers.occurrence, document, &count);
        EXPECT_EQ(count, 1u) << document;
        // This closes the layout of the previous call, so a reference returned earlier is no
        // longer valid. Finish the checks on one object before pasting the next.
        pasted = std::make_unique<TFLayout>(second->GetLayoutCatalog(), key);
        // The count check above reports a mismatch but does not stop, and begin() is dereferenced
        // here, so a document passed in must paste at least one object.
        auto it = pasted->GetObjectStore().GetRoot().begin();
        return **it;
    }

    SmallSolution source;
    SmallSolution second;
    // Declared after the solutions, so that it is destroyed before the file whose catalog it was
    // opened from.
    std::unique_ptr<TFLayout> pasted;
};

TEST_F(FieldsAndCalculationsTest, AFieldComesBackInASecondFileWithItsCalculationsAndValueList) {
    AddValueList(source.File(), u"Sizes", u"S\rM\rL");
    // Another list first, so that the pasted one must be found by its name, not its id.
    AddValueList(second.File(), u"Colours", u"Red");
    AddValueList(second.File(), u"Sizes", u"S\rM\rL");
    const DBFieldSpec rated = AddField(source.File(), source.customers.occurrence, u"Rated", DBDataType::kText,
                                       [](DBField& field) { field.SetMaxRepetitions(3); });
    AddField(second.File(), second.customers.occurrence, u"Rated", DBDataType::kText,
             [](DBField& field) { field.SetMaxRepetitions(3); });

    LayoutBuilder builder(source.File(), u"Fields", source.customers.occurrence);
    FieldLayoutObject& field = builder.AddField(rated);
    field.SetObjectName(u"rated");
    // Two of the three repetitions, with the minus sign standing for horizontal. Starting at the
    // first repetition they fit, as 1 + 2 is not above 4, so the paste has no cause to clamp them
    // and lose the sign.
    field.SetNumOfReps(-2);
    field.SetDisplayType(FieldDisplayType::kPopUpMenu);
    field.SetKeyboardType(4);
    field.SetPictFormat(0x21);
    HBAbstractKey sizes = KNull;
    ASSERT_TRUE(source->GetValueListCatalog().GetKeyByName(u"Sizes", sizes));
    // This key belongs to the source file. The second file has its own list of that name, and the
    // check after the paste expects that list's key instead.
    field.SetValueListKey(sizes);
    // The formula holds markup characters and the sequence that would end a CDATA section, so it
    // comes back whole only if the writer escapes or splits it properly.
    Must(field.SetTooltipCalcText(Text(u"Customers::Name & \"<&>\" & \"]]>\"")));
    Must(field.SetAccTitleCalcText(Text(u"\"Rating\"")));
    Must(field.SetAccHelpCalcText(Text(u"\"Pick one\"\r& Customers::City")));
    Must(field.SetHideConditionCalcText(Text(u"IsEmpty ( Customers::Name )")));
    // The findMode attribute expected in the document below comes from this flag, not from the
    // condition's formula.
    field.SetFlag(ObjectFlag::kHideInFindMode, true);
    Must(field.SetFieldEntryCalcText(Text(u"Customers::ID > 3")));
    Must(field.SetPlaceholderTextCalcText(Text(u"\"Rate me\"")));
    field.SetPlaceholderTextInFindMode(false);
    const HBAbstractKey layoutKey = builder.Commit();

    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    EXPECT_NE(document.find("<HideCondition findMode=\"True\">"), std::string::npos) << document;
    EXPECT_NE(document.find("<Field name=\"Rated\""), std::string::npos) << document;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document);

    TFFileUser& reopened = second.Reopen();
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    TFLayout copy(reopened.GetLayoutCatalog(), pastedKey);
    // The original is known to be a field because the builder made it one. The copy is only as
    // good as the paste, so it gets the checked cast and an ASSERT.
    auto* from = static_cast<FieldLayoutObject*>(Named(original, u"rated"));
    auto* to = dynamic_cast<FieldLayoutObject*>(Named(copy, u"rated"));
    ASSERT_TRUE(to);
    EXPECT_EQ(to->GetFieldSpec().GetName(reopened), u"Customers::Rated");
    EXPECT_EQ(to->GetNumOfReps(), -2);
    EXPECT_EQ(to->GetDisplayType(), FieldDisplayType::kPopUpMenu);
    EXPECT_EQ(to->GetKeyboardType(), 4);
    EXPECT_EQ(to->GetPictFormat(), from->GetPictFormat());
    EXPECT_EQ(to->GetFieldFlags(), from->GetFieldFlags());
    EXPECT_EQ(to->GetFlags(), from->GetFlags());
    EXPECT_EQ(to->GetValueListKey(), reopened.GetValueListCatalog().GetKeyByName(u"Sizes"));
    EXPECT_FALSE(to->HasPlaceholderTextInFindMode());
    // The generic lambdas are stored as one function type, which lets a single loop compare all
    // six calculations by the text they give in their own file.
    const std::pair<std::function<Error(const FieldLayoutObject&, Text&)>, const char*> calculations[] = {
        {[](auto& f, Text& t) { return f.GetTooltipCalcText(t); }, "tooltip"},
        {[](auto& f, Text& t) { return f.GetAccTitleCalcText(t); }, "title"},
        {[](auto& f, Text& t) { return f.GetAccHelpCalcText(t); }, "help"},
        {[](auto& f, Text& t) { return f.GetHideConditionCalcText(t); }, "hide"},
        {[](auto& f, Text& t) { return f.GetFieldEntryCalcText(t); }, "entry"},
        {[](auto& f, Text& t) { return f.GetPlaceholderTextCalcText(t); }, "placeholder"},
    };
    for (const auto& [get, what] : calculations) {
        SCOPED_TRACE(what);
        const unistring expected = Formula([&](Text& t) { return get(*from, t); });
        // Without this check a getter that fails on both objects would pass the comparison below.
        EXPECT_NE(expected, u"(error)");
        EXPECT_EQ(Formula([&](Text& t) { return get(*to, t); }), expected);
    }
    TLayoutObjectAttrs before(nullptr), after(nullptr);
    from->GetExtendedAttrs(before);
    to->GetExtendedAttrs(after);
    EXPECT_EQ(after.fontHeight, before.fontHeight);
    EXPECT_EQ(after.graphicFormat, before.graphicFormat);
    // The styles are compared as resolved CSS, each serialized with its own file, because the two
    // objects live in different files.
    EXPECT_EQ(ResolvedCSS(reopened, *to), ResolvedCSS(source.File(), *from));

    // A second copy of the pasted field writes the same document, but for keys.
    std::string again = Copy(reopened, pastedKey);
    // Only the length is compared, since the keys differ in value. This relies on the old and new
    // keys having the same number of digits.
    EXPECT_EQ(again.size(), document.size());
}

TEST_F(FieldsAndCalculationsTest, APastedCalculationIsCheckedInTheFileItLandsIn) {
    const std::string bounds = "<Bounds top=\"0\" left=\"0\" bottom=\"10\" right=\"10\"/>";
    // An empty tooltip means that the object must come out without a tooltip flag, not that it
    // holds an empty formula.
    struct Case {
        const char* what;
        std::string children;
        unistring tooltip;
    };
    const Case cases[] = {
        {"resolved", "<ToolTip><Calculation><![CDATA[Customers::City & \"x\"]]></Calculation></ToolTip>",
         u"Customers::City & \"x\""},
        {"missing field", "<ToolTip><Calculation>Customers::Nowhere</Calculation></ToolTip>",
         u"/*Customers::Nowhere*/"},
        {"the last one wins",
         "<ToolTip><Calculation>1</Calculation><DisplayCalculation/><Calculation>2</Calculation></ToolTip>", u"2"},
        {"no calculation", "<ToolTip/>", u""},
    };
    // A reference that cannot be resolved is kept as a formula comment, so the paste succeeds and
    // the text is not lost. With several calculations under one wrapper the later one replaces the
    // earlier: 1 and then 2 gives 2, and the empty DisplayCalculation between them changes
    // nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutObject& object =
            PasteOne(ClipboardDocument("<Object type=\"Rect\" key=\"1\">" + bounds + c.children + "</Object>"));
        EXPECT_EQ(object.HasFlag(ObjectFlag::kHasTooltip), !c.tooltip.empty());
        if (!c.tooltip.empty()) {
            EXPECT_EQ(Formula([&](Text& t) { return object.GetTooltipCalcText(t); }), c.tooltip);
        }
    }
    // "findMode" does not decide; the object's flags do.
    LayoutObject& hidden = PasteOne(
        ClipboardDocument("<Object type=\"Oval\" key=\"1\" flags=\"4\">" + bounds +
                          "<HideCondition findMode=\"True\"><Calculation>1</Calculation></HideCondition></Object>"));
    EXPECT_TRUE(hidden.HasHideCondition());
    EXPECT_FALSE(hidden.HasEvaluateHideConditionInFindMode());
}

TEST_F(FieldsAndCalculationsTest, AnObjectCalculationIsWrittenAsItsWrapper) {
    LayoutBuilder builder(source.File(), u"Calcs", source.customers.occurrence);
    // The "<" in the formula below must appear unescaped, since the text is written inside a CDATA
    // section.
    auto& box = builder.Add<ShapeLayoutObject>({10, 10}, nullptr, LayoutObjectType::kRect);
    Must(box.SetTooltipCalcText(Text(u"\"a < b\"")));
    const std::string document = Copy(source.File(), builder.Commit());
    EXPECT_NE(document.find("<ToolTip>\n<Calculation><![CDATA[\"a < b\"]]></Calculation></ToolTip>\n"),
              std::string::npos)
        << document;
}

TEST_F(FieldsAndCalculationsTest, TheDesignReportAddsDisplayFormsThatAPasteIgnores) {
    LayoutBuilder builder(source.File(), u"Report", source.customers.occurrence);
    FieldLayoutObject& field = builder.AddField(source.customers.name);
    field.SetObjectName(u"name");
    Must(field.SetTooltipCalcText(Text(u"Customers::City")));
    Must(field.SetHideConditionCalcText(Text(u"IsEmpty ( Customers::ID )")));
    TFLayout layout(source->GetLayoutCatalog(), builder.Commit());
    ByteBuffer bytes;
    // These are the steps of Copy, except that the last constructor argument is true. That is what
    // adds a DisplayCalculation after a Calculation, and why Copy cannot be used here.
    XMLOStreamLayout writer(&xml, layout, source->GetFontCatalog(), bytes, false, true);
    writer.BeginListForClipboardXML({});
    for (LayoutObject* object : layout.GetObjectStore().GetRoot()) writer.SaveLayoutObjects(*object, false, false);
    writer.EndListForClipboardXML();
    const std::string document(bytes.AsStringView());
    EXPECT_TRUE(IsWellFormed(document)) << document;
    // Counts the places where a display form directly follows its calculation. Two are expected,
    // one for the tooltip and one for the hide condition.
    size_t displays = 0;
    for (size_t at = document.find("</Calculation><DisplayCalculation"); at != std::string::npos;
         at = document.find("</Calculation><DisplayCalculation", at + 1)) {
        ++displays;
    }
    EXPECT_EQ(displays, 2u) << document;
    LayoutObject& pasted = PasteOne(document);
    EXPECT_EQ(Formula([&](Text& t) { return pasted.GetTooltipCalcText(t); }), u"Customers::City");
    EXPECT_EQ(Formula([&](Text& t) { return pasted.GetHideConditionCalcText(t); }), u"IsEmpty ( Customers::ID )");
}

TEST_F(FieldsAndCalculationsTest, RepetitionsArePastedWithinTheField) {
    const DBFieldSpec three = AddField(second.File(), second.customers.occurrence, u"Three", DBDataType::kText,
                                       [](DBField& field) { field.SetMaxRepetitions(3); });
    (void)three;
    struct Case {
        const char* name;
        int reps;
        int expected;
    };
    // The number in brackets is the first repetition shown, and the field has three. What fits is
    // 3 - first + 1, but at least 1: from the second, 3 - 2 + 1 = 2; from the fifth, 3 - 5 + 1 =
    // -1, which becomes 1. A count within that limit keeps its sign, while a clamped one comes out
    // positive, so -3 from the second gives 2.
    const Case cases[] = {
        {"Customers::Three[2]", 3, 2},    // 2 + 3 > 4: what is left from the second
        {"Customers::Three[2]", -2, -2},  // fits, and stays horizontal
        {"Customers::Three[2]", -3, 2},   // clamped, and so vertical
        {"Customers::Three[3]", 2, 1},
        {"Customers::Three[5]", 2, 1},  // first repetition beyond the field: at least one is shown
        {"Customers::Three[5]", -4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.reps));
        LayoutObject& object = PasteOne(ClipboardDocument(
            "<Object type=\"Field\" key=\"1\"><Bounds top=\"0\" left=\"0\" bottom=\"10\" right=\"10\"/>"
            "<FieldObj numOfReps=\"" +
            std::to_string(c.reps) + "\"><NAME>" + c.name + "</NAME></FieldObj></Object>"));
        auto* field = dynamic_cast<FieldLayoutObject*>(&object);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->GetNumOfReps(), c.expected);
    }
}

}  // namespace
}  // namespace Zelto::Test
