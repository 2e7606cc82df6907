/*
 * Puts 18 object types on one layout, decorates the objects with formulas, triggers and
 * conditional formats, and checks that a copy pasted into a second file matches the original. Each
 * object is turned into text in several ways: its stored record, what is kept beside the record,
 * its resolved CSS and, for texts and buttons, its data. Keys are stripped from the text forms
 * because each file numbers its own objects; links are then checked separately within the pasted
 * layout. At the end the pasted layout is copied again and the two documents are compared. A
 * second test probes how deep nesting may go.
 */
#include <regex>
#include <set>
#include <sstream>

#include "LayoutClipboardFixture.h"
#include "datacore/library/DBBinaryData.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/objects/LayoutObjCalcIndexIter.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/script/StepId.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"

namespace Zelto::Test {
namespace {

// Holds the two files and the helpers that make objects from different files comparable as
// strings.
struct EveryKindTest : LayoutClipboardFixture {
    /// Keys differ between two files that hold the same objects.
    static std::string WithoutKeys(const std::string& document) {
        // The leading space makes a name match only as a whole attribute, so "key" does not hit
        // the tail of a longer name. For example, type="Rect" key="12" becomes type="Rect". The
        // expression is static, so it is compiled once.
        static const std::regex keys(" (key|LabelKey|fontId|visPanelKey|defaultVisPanelKey|segmentKey|id)=\"[0-9]*\"");
        return std::regex_replace(document, keys, "");
    }

    // Clears the step's value and flags but leaves its other fields in the record, so those are
    // still compared.
    static void ForgetStepData(TFLayoutPB::ScriptStep& step) {
        step.clear_value();
        step.clear_flags();
    }

    /// The object's stored record without the keys that each store numbers for itself.
    static std::string Record(const LayoutObject& object) {
        TFLayoutPB::LayoutObject message;
        // A failed expectation is reported but does not stop the helper, so the comparison still
        // runs on whatever was written.
        EXPECT_TRUE(object.Serialize(message));
        // Neither travels: the context of a portal is the layout it is pasted on, and a pasted step keeps its data
        // under a key of its own (Beside compares the step).
        if (message.has_portalobj()) message.mutable_portalobj()->clear_tablecontextkey();
        // The test for presence comes first because a mutable accessor creates the submessage when
        // it is absent, which would change the record of the other kinds.
        if (message.has_groupobj()) ForgetStepData(*message.mutable_groupobj()->mutable_scriptstep());
        if (message.has_buttonobj()) ForgetStepData(*message.mutable_buttonobj()->mutable_scriptstep());
        // A field is matched from the line break before it, so a name counts only at the start of
        // a line and the whole line goes, as with "key: 12". Fields with values that are not plain
        // digits stay.
        static const std::regex keys(
            "\n *(key|childkey|labelKey|popoverKey|buttonKey|defaultPanelKey|activeSegmentKey|libraryKey): [0-9]+");
        // The line break put in front lets the expression match a field on the very first line
        // too.
        return std::regex_replace("\n" + message.DebugString(), keys, "");
    }

    /// What the object keeps beside its record: its formulas, triggers and conditional formats, each as text.
    static std::string Beside(const DBFileUser& file, const LayoutObject& object) {
        std::ostringstream out;
        // A getter that reports an error, or yields an empty text, adds no line. An object without
        // a formula and one with an empty formula therefore look the same here.
        const auto formula = [&](const char* what, const std::function<Error(Text&)>& get) {
            Text text;
            if (!get(text) && text.GetSize() != 0) out << what << ": " << text.GetString().ToUTF8() << "\n";
        };
        formula("tooltip", [&](Text& text) { return object.GetTooltipCalcText(text); });
        formula("hide", [&](Text& text) { return object.GetHideConditionCalcText(text); });
        // The cast gives null for other kinds, so each of these sections applies only to objects
        // that have such a formula.
        if (const auto* button = object.As<ButtonLayoutObject>()) {
            formula("label", [&](Text& text) { return button->GetLabelCalcText(text); });
        }
        if (const auto* popover = object.As<PopoverLayoutObject>()) {
            formula("title", [&](Text& text) { return popover->GetTitleCalcText(text); });
        }
        if (const auto* bar = object.As<SegmentedBarLayoutObject>()) {
            formula("active", [&](Text& text) { return bar->GetActiveSegmentCalcText(text); });
        }
        // Prints the serial number of the key that the step refers to. Equal output for two files
        // thus relies on both solutions numbering their script alike.
        if (const auto* scripted = object.As<IScriptedLayoutObj>()) {
            const ScriptStep& step = scripted->GetScriptStep();
            out << "step " << step.GetSignedID() << " " << step.GetReferenceKey().GetSerialKeyValue() << "\n";
        }
        // An object may have no store, and then the calculations are skipped.
        if (const LayoutObjectStore* store = object.GetLayoutObjectStore()) {
            LayoutObjCalcIndexIter indexes(*store, object);
            // Walks the indexes of the calculations kept for the object. The index itself is not
            // printed, so the output shows the formulas and their order, not their numbers.
            for (int16_t index = 0; indexes.GetNextCalcIndex(index);) {
                formula("calculation", [&](Text& text) { return object.GetCalculationText(text, index); });
            }
        }
        std::vector<uint16_t> ids;
        object.GetScriptTriggerIDs(ids);
        for (const uint16_t id : ids) {
            // An id without a trigger to go with it is skipped rather than dereferenced.
            const ScriptTrigger* trigger = object.GetScriptTrigger(id, true);
            if (!trigger) continue;
            out << "trigger " << id << " flags " << trigger->GetFlags() << " script "
                << trigger->GetScriptKey().GetSerialKeyValue() << " parameter "
                << (trigger->GetParamText() ? trigger->GetParamText()->GetString().ToUTF8() : "") << "\n";
        }
        std::vector<CFCondition> conditions;
        object.GetCFConditions(conditions);
        for (const CFCondition& condition : conditions) {
            // The style is written as CSS with the file it belongs to, so styles from two files
            // can be compared as text.
            out << "condition " << condition.flags << " " << condition.predefinedType << " "
                << condition.calculation.ToUTF8() << " " << condition.rangeBegin.ToUTF8() << " "
                << condition.style.SerializeToCSS(&file, nullptr, {}, false, &condition.flags) << "\n";
        }
        return out.str();
    }

    /// A tooltip, a hide condition, a conditional format and a trigger, for the kinds whose elements carry them.
    void Decorate(LayoutObject& object) {
        const LayoutObjectType type = object.GetType();
        // Groups, tab controls and slide controls get no tooltip; their panels do.
        const bool control =
            type == LayoutObjectType::kGroup || type == LayoutObjectType::kTab || type == LayoutObjectType::kDot;
        // Panels get a tooltip but no hide condition, the opposite of the controls. The remaining
        // kinds get both.
        const bool panel = type == LayoutObjectType::kTabPanel || type == LayoutObjectType::kDotPanel;
        if (!control) Must(object.SetTooltipCalcText(Text(u"\"Tip for \" & Customers::Name")));
        if (!panel) Must(object.SetHideConditionCalcText(Text(u"IsEmpty ( Customers::City )")));
        std::vector<CFCondition> conditions(1);
        conditions[0].calculation = u"Customers::ID > 2";
        // The angle brackets and the ampersand have to be escaped in XML, so the comparison fails
        // if they are not restored exactly.
        conditions[0].rangeBegin = u"<1 & 2>";
        // The text colour flag goes with the colour set in the style on the next line.
        conditions[0].flags = CFCondition::kEnabled | CFCondition::kTextColor;
        conditions[0].style.SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kColor, TFStyle::Color(1, 0, 0, 1));
        object.SetCFConditions(conditions);
        // The trigger names the script of the source file, so the paste has to find the one to use
        // in the second file. Its parameter contains quotes as well as a field reference.
        object.SetScriptTrigger(MakeTrigger(1, source.script, u"Customers::City & \"!\""), true);
    }

    // The file in which the layout with all the kinds is built.
    SmallSolution source;
    // The file pasted into, by both tests. The first also copies the pasted layout out of it
    // again.
    SmallSolution second;
};

// Every object gets a name of its own, because the comparison finds the pasted counterpart by name
// alone.
TEST_F(EveryKindTest, EveryKindComesBackInASecondFileAndCopiesAgainTheSame) {
    LayoutBuilder builder(source.File(), u"Kinds", source.customers.occurrence);
    // Returns the object by reference with its concrete type, so naming can wrap a call that
    // creates an object and setters of the derived class can still follow.
    const auto named = [](auto& object, const char16_t* name) -> auto& {
        object.SetObjectName(name);
        return object;
    };
    auto& field = named(builder.AddField(source.customers.name), u"field");
    TLayoutObjectAttrs formats(nullptr);
    // The formats are read first and written back after the changes, so the values not touched
    // here remain as the field had them.
    field.GetExtendedAttrs(formats);
    formats.numberFormat.decimalDigits = 3;
    formats.numberFormat.currencySymbol = u"EUR";
    formats.timeFormat.amString = u"am";
    field.SetExtendedAttrs(formats);

    auto& text = named(builder.Add<TextLayoutObject>({200, 40}), u"text");
    Text styled;
    // The font id belongs to the source file's catalog, which is why fontId is among the
    // attributes stripped when documents are compared.
    const FontID font = source->GetFontCatalog().FontInfoToFontId({kNoFont, u"Helvetica", {}, u"Helvetica-Bold"});
    Must(styled.Append(CharacterStyle(font, 14, CharacterStyle::kBold, CharacterStyle::Color::FromRGB(200, 0, 0)),
                       u"Dear "));
    Must(styled.Append(CharacterStyle(font, 9, CharacterStyle::kItalic, CharacterStyle::Color::FromRGB(0, 0, 90)),
                       u"<<Customers::Name>>\rwelcome"));
    ParagraphStyle centered;
    centered.SetJustification(ParagraphStyle::Justification::kCenter);
    // The range takes in "Dear " and one character of the next run, all of it before the line
    // break, so "welcome" lies outside it.
    styled.SetStyle(centered, Text::StyleOption::kApply, 0, 6);
    // Turns the field name between the double angle brackets into a key, resolved from the
    // layout's table occurrence. It has to happen before the text is put into the data object,
    // which would otherwise be saved with the name.
    TFTextSymbolAlgorithm::ConvertMergeFieldNamesToKeys(source.File(), builder->GetTableAliasKey(), styled);
    text.SetTextFlag(ITextFlags::kTextFlagHasSymbols, true);
    DBData data;
    Must(data.SetAsText(styled, source.File()));
    text.SaveData(data);

    DBBinaryData picture;
    // The length is given because the data has a zero byte at position nine; a view made from the
    // literal alone would end there and hold eight bytes instead of ten.
    Must(picture.InsertStream(QuadChar::kType_PNG, std::string_view("\x89PNG\r\n\x1a\n\0\xff", 10)));
    Must(picture.Save(source.File()));
    auto& graphic = named(builder.Add<GraphicLayoutObject>({64, 64}), u"graphic");
    // The picture is saved first, and the graphic then refers to it by library key instead of
    // holding the bytes.
    graphic.SetLibraryKey(picture.GetLibraryKey());
    graphic.SetPictFormat(5);
    named(builder.Add<ShapeLayoutObject>({40, 1}, nullptr, LayoutObjectType::kLine), u"line");
    named(builder.Add<ShapeLayoutObject>({40, 40}, nullptr, LayoutObjectType::kRoundedRect), u"rrect")
        .SetRenderFormat(3);
    named(builder.Add<ShapeLayoutObject>({20, 20}, nullptr, LayoutObjectType::kOval), u"oval");

    auto& group = named(builder.Add<GroupLayoutObject>({100, 40}), u"group");
    group.GetScriptStep().SetId(StepId::kPerformScript);
    group.GetScriptStep().SetScriptKey(source.script);
    named(builder.Add<ShapeLayoutObject>({20, 20}, &group, LayoutObjectType::kRect), u"in group");
    auto& portal = named(builder.AddPortal(source.invoices.occurrence, {source.invoices.item}), u"portal");
    // The iterator yields a pointer to the object, so it takes two dereferences to reach the field
    // that AddPortal created.
    named(**portal.begin(), u"field in portal");
    named(builder.AddButton(u"Greet", source.script), u"button");

    auto& tabs = named(builder.Add<TabLayoutObject>({300, 200}), u"tabs");
    TabLayoutObject::Panel& tab = named(*tabs.CreatePanel(), u"tab");
    TabLayoutObject::Panel& otherTab = named(*tabs.CreatePanel(), u"other tab");
    // The second tab is made the default, so a paste that simply fell back to the first panel
    // would be caught below.
    tabs.SetDefaultPanel(otherTab);
    auto& inTab = named(builder.Add<GroupLayoutObject>({80, 40}, &tab), u"group in tab");
    named(builder.AddText(u"Deep", &inTab), u"text in group in tab");
    auto& slides = named(builder.Add<DotLayoutObject>({300, 200}), u"slides");
    // The slide panel is created and named inside the argument, then serves as the parent of the
    // oval.
    named(builder.Add<ShapeLayoutObject>({20, 20}, &named(*slides.CreatePanel(), u"slide"), LayoutObjectType::kOval),
          u"oval in slide");

    auto& opener = named(builder.Add<PopoverButtonLayoutObject>(), u"opener");
    auto& popover = named(builder.Add<PopoverLayoutObject>({200, 100}), u"popover");
    Must(popover.SetTitleCalcText(Text(u"\"About \" & Customers::Name")));
    // The popover is created without a parent; the link alone ties it to its opener.
    opener.LinkPopover(popover);
    named(builder.AddField(source.customers.city, &popover), u"field in popover");
    auto& bar = named(builder.Add<SegmentedBarLayoutObject>({200, 30}), u"bar");
    auto& segment = named(builder.Add<ScriptStepButtonLayoutObject>({100, 30}, &bar), u"segment");
    segment.GetScriptStep().SetId(StepId::kPerformScript);
    segment.GetScriptStep().SetScriptKey(source.script);
    // Stored as a key, so the segment has to exist first. After the paste it must equal the key of
    // the pasted segment.
    bar.SetActiveSegmentKey(segment.GetKey());

    auto& viewer = named(builder.Add<ExternalLayoutObject>({100, 100}), u"viewer");
    viewer.SetExternalTypeID(QuadChar::kObjType_Webviewer);
    // Stored under index 3, not as a named formula, so it is the index loop in Beside that brings
    // it into the comparison.
    Must(viewer.SetCalculation(Text(u"\"https://example.com/\" & Customers::ID"), DBDataType::kText, 3));
    // The chart is an external object like the viewer but gets no calculation, so both the filled
    // and the empty form are covered.
    auto& chart = named(builder.Add<ExternalLayoutObject>({100, 100}), u"chart");
    chart.SetExternalTypeID(QuadChar::kObjType_Chart);

    std::vector<LayoutObject*> everything;
    // The objects are collected before any is decorated, so the tree is not changed while it is
    // being walked. The list takes in nested objects too, and its size is the count expected from
    // the paste.
    builder->GetObjectStore().GetRoot().TraversePreorder([&](LayoutObject& object) { everything.push_back(&object); });
    for (LayoutObject* object : everything) Decorate(*object);
    const HBAbstractKey layoutKey = builder.Commit();

    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    uint32_t count = 0;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document, &count);
    EXPECT_EQ(count, everything.size());

    TFFileUser& reopened = second.Reopen();
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    TFLayout pasted(reopened.GetLayoutCatalog(), pastedKey);
    std::set<LayoutObjectType> kinds;
    // Walks the original and looks for each object in the copy, so an object missing from the copy
    // is reported under its name.
    original.GetObjectStore().GetRoot().TraversePreorder([&](LayoutObject& from) {
        const unistring name = from.GetObjectName();
        SCOPED_TRACE(name.ToUTF8());
        kinds.insert(from.GetType());
        LayoutObject* to = Named(pasted, name);
        // Inside the lambda a failed assertion returns from the lambda only: the remaining checks
        // for this object are skipped and the walk goes on to the next.
        ASSERT_TRUE(to);
        EXPECT_EQ(Record(*to), Record(from));
        EXPECT_EQ(Beside(reopened, *to), Beside(source.File(), from));
        // Each side is resolved with its own file, so it is the resulting styles that are
        // compared, not references to them.
        EXPECT_EQ(ResolvedCSS(reopened, *to), ResolvedCSS(source.File(), from));
        // An object directly under the root gives an empty name: its parent is the root, which has
        // no parent itself.
        const auto parentName = [](const LayoutObject& object) {
            return object.GetParent() && object.GetParent()->GetParent() ? object.GetParent()->GetObjectName()
                                                                         : unistring();
        };
        EXPECT_EQ(parentName(*to), parentName(from));
        if (const auto* attributes = from.As<IExtendedAttrs>()) {
            TLayoutObjectAttrs expected(nullptr);
            TLayoutObjectAttrs got(nullptr);
            // Portals and popovers carry no display formats, so only what they show by default can be compared.
            attributes->GetExtendedAttrs(expected);
            to->As<IExtendedAttrs>()->GetExtendedAttrs(got);
            EXPECT_EQ(got.numberFormat, expected.numberFormat);
            EXPECT_EQ(got.dateFormat, expected.dateFormat);
            EXPECT_EQ(got.timeFormat, expected.timeFormat);
            EXPECT_EQ(got.fontHeight, expected.fontHeight);
            EXPECT_EQ(got.graphicFormat, expected.graphicFormat);
        }
        // The data is compared for texts and buttons only; other kinds that offer this interface
        // are passed over.
        if (const auto* texts = from.As<IExtendedData>();
            texts && (from.As<TextLayoutObject>() || from.As<ButtonLayoutObject>())) {
            EXPECT_EQ(Comparable(reopened, *to->As<IExtendedData>()), Comparable(source.File(), *texts));
        }
    });
    // There are more objects than types, as the viewer and the chart share one type, and so do the
    // button and the segment. The number guards against a kind dropping out of the layout
    // unnoticed.
    EXPECT_EQ(kinds.size(), 18u);
    // These links were stripped from the records as keys, so they are checked here by following
    // them to the named object.
    EXPECT_EQ(Named(pasted, u"tabs")->As<TabLayoutObject>()->GetDefaultPanelKey(),
              Named(pasted, u"other tab")->GetKey());
    EXPECT_EQ(Named(pasted, u"bar")->As<SegmentedBarLayoutObject>()->GetActiveSegmentKey(),
              Named(pasted, u"segment")->GetKey());
    EXPECT_EQ(Named(pasted, u"opener")->As<PopoverButtonLayoutObject>()->GetPopoverObject(), Named(pasted, u"popover"));
    // The pasted graphic has a library key in the second file, so the picture is loaded from there
    // and must hold the same single stream, byte for byte.
    const DBBinaryData copy(reopened, KUnknown, Named(pasted, u"graphic")->As<GraphicLayoutObject>()->GetLibraryKey());
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetData(0).AsStringView(), picture.GetData(0).AsStringView());

    // Copying the pasted layout must give the same document again apart from keys, which also
    // covers the order of elements and any attribute not compared above.
    EXPECT_EQ(WithoutKeys(Copy(reopened, pastedKey)), WithoutKeys(document));
}

// Nesting that goes too deep must yield no objects at all, not the outer levels up to some limit.
TEST_F(EveryKindTest, NestingIsPastedWithinWhatTheParserTakes) {
    // Opens all groups first and closes them afterwards. Each level adds two elements, so a depth
    // of 100 puts elements 202 deep, counting the two around them, and 2000 puts them 4002 deep.
    const auto nested = [](int depth) {
        std::string document = "<tfxmlsnippet type=\"LayoutObjectList\"><Layout>";
        for (int level = 0; level < depth; ++level) {
            document += "<Object type=\"GroupButton\" key=\"" + std::to_string(level + 1) + "\"><GroupButtonObj>";
        }
        for (int level = 0; level < depth; ++level) document += "</GroupButtonObj></Object>";
        return document + "</Layout></tfxmlsnippet>";
    };
    const std::pair<int, uint32_t> cases[] = {{100, 100}, {2000, 0}};
    for (const auto& [depth, expected] : cases) {
        SCOPED_TRACE(depth);
        // 99 is neither of the expected results, so a paste that left the count untouched would
        // fail in both cases.
        uint32_t count = 99;
        Paste(second.File(), second.customers.occurrence, nested(depth), &count);
        EXPECT_EQ(count, expected);
    }
}

}  // namespace
}  // namespace Zelto::Test
