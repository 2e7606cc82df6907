/*
 * Checks that layout objects keep their settings through saving and reopening, cloning into
 * another layout, deletion, abort and streaming. The fixture tests place objects under the root of
 * an open layout, change them through their setters and read them back, either at once or after
 * CommitAndReopen. AddEveryKind and ExpectEveryKind are a pair: the first builds one large tree,
 * the second checks it, and both the reopening test and the cloning test rely on them. The last
 * two tests work on field objects that were never put into a layout.
 */
#include <set>

#include "ObjectFixture.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/IndexList.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/conditions/RuntimeCFCondition.h"
#include "engine/layout/objects/LayoutObjCalcIndexIter.h"
#include "engine/layout/objects/LayoutObjDescriptor.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"
#include "engine/layout/triggers/ScriptTrigger.h"

namespace Zelto::Test {
namespace {

using TFStyle::kNormal;
using TFStyle::kSelf;

// This is the tree that AddEveryKind builds, in the notation of Outline. It has 20 objects of 18
// kinds, since TabPanel and DotPanel occur twice. Adding a kind or changing the order of placement
// there means changing this text and the count in EveryKindSurvivesReopening.
constexpr char kEveryKind[] =
    "Tab(TabPanel(Portal(Field Group(Text Line))) TabPanel(Dot(DotPanel(External) DotPanel(Graphic)))) "
    "SegmentedBar(Button PopoverButton) Popover(Rect RRect Oval)";

// Turns a getter that fills a Text and returns an error into one that yields a string. The check
// is an EXPECT because a fatal assertion cannot be used in a function that returns a value, so
// after an error the caller still gets whatever the text holds.
template <class T>
unistring Read(const T& object, Error (T::*getter)(Text&) const) {
    Text text;
    EXPECT_EQ((object.*getter)(text), Error::kNone);
    return text.GetString();
}

class LayoutObjectTest : public OpenLayoutTest {
protected:
    template <class T>
    T& Find(Type type) const {
        // The first match in preorder wins, so with several objects of a type this finds the one
        // nearest the start of the tree. The caller has to name a T that fits the type, because
        // the result of As is dereferenced unchecked.
        for (LayoutObject* object : Root().GetPreorderList()) {
            if (object->GetType() == type) return *object->As<T>();
        }
        // Throwing ends the test as a failure, where returning would need a reference to nothing.
        throw std::logic_error("no such object");
    }

    // The values are picked to be easy to lose: fractions, negative numbers, repetitions, and keys
    // by which one object refers to another. Each of those objects is placed before its key is
    // taken. A value changed here must be changed in ExpectEveryKind too.
    void AddEveryKind() {
        auto& tab = Place<TabLayoutObject>(Root(), {10, 100, 400, 200});
        auto& portal = Place<PortalLayoutObject>(*tab.CreatePanel(), {5, 30, 300, 100});
        portal.SetTableAliasKey(kFirstOccurrence);
        portal.SetRawRowCount(2.5);
        portal.SetSortSpec({DBSortSpec::Entry(name)});
        Must(portal.SetFilterCalcText(kFirstOccurrence, Text(u"1 < 2"), db->GetLocale()));
        auto& field = Place<FieldLayoutObject>(portal, {0.1, 0.2, 80.3, 20});
        field.SetFieldSpec(name.WithRepetition(2));
        field.SetNumOfReps(-3);
        field.SetRotation(2700);
        field.SetObjectName(u"Who");
        SetBorder(field, 7);
        auto& group = Place<GroupLayoutObject>(portal);
        group.GetScriptStep().SetId(StepId::kIf);
        Must(group.GetScriptStep().SetCalculation(Store(), KUnknown, Text(u"2 + 3"), DBDataType::kNumber, 0));
        auto& text = Place<TextLayoutObject>(group);
        // The two tabs and the line end are there for the display name, which ExpectEveryKind
        // wants as "Full name " with each run of white space shown as one space.
        text.SaveData(DBData::FromText(u"Full\t\tname\n"));
        // The label is a text inside the sibling group, so the key has to lead to an object
        // outside the field's own branch.
        field.SetLabelKey(text.GetKey());
        AddObject(group, Type::kLine);

        // The second panel, not the first, becomes default and active, so a lost key cannot be
        // mistaken for a fallback to the first panel.
        TabLayoutObject::Panel& second = *tab.CreatePanel();
        second.MakePanelDefault();
        second.MakePanelActive();
        Must(second.SetPanelCalcText(Text(u"\"Sales\"")));
        auto& slides = Place<DotLayoutObject>(second);
        auto& chart = Place<ExternalLayoutObject>(*slides.CreatePanel());
        chart.SetExternalTypeID(QuadChar::kObjType_Chart);
        chart.SetExternalDependentFieldSpecList({name, name.WithRepetition(3)});
        Place<GraphicLayoutObject>(*slides.CreatePanel()).SetMixColor(-2);

        auto& bar = Place<SegmentedBarLayoutObject>(Root());
        auto& button = Place<ScriptStepButtonLayoutObject>(bar);
        button.GetScriptStep().SetId(StepId::kIf);
        button.GetScriptStep().SetFieldSpec(name);
        button.SetIconSize(24);
        auto& opener = Place<PopoverButtonLayoutObject>(bar);
        bar.SetActiveSegmentKey(opener.GetKey());
        auto& popover = Place<PopoverLayoutObject>(Root());
        // The popover lies directly under the root, not inside its button. Only this link joins
        // the two, and it is checked in both directions later.
        opener.LinkPopover(popover);
        Must(popover.SetTitleCalcText(Text(u"1 + 1")));
        for (const Type shape : {Type::kRect, Type::kRoundedRect, Type::kOval}) AddObject(popover, shape);
    }

    // Reads everything through the current layout, so it serves both for a tree just cloned and
    // for one loaded from the file. The outline is asserted first because Find throws for a kind
    // that is absent.
    void ExpectEveryKind() const {
        ASSERT_EQ(Outline(Root()), kEveryKind);
        const auto& portal = Find<PortalLayoutObject>(Type::kPortal);
        EXPECT_EQ(portal.GetRawRowCount(), 2.5);
        // Portal and layout are both based on kFirstOccurrence, and in that case the portal is
        // expected to use the current found set.
        EXPECT_TRUE(portal.UseCurrentFoundSet());
        ASSERT_TRUE(portal.GetSortSpec());
        EXPECT_TRUE(portal.GetSortSpec()->HasField(name));
        EXPECT_TRUE(portal.GetFilterCalc());

        const auto& field = Find<FieldLayoutObject>(Type::kField);
        EXPECT_EQ(field.GetBounds(), CoordRect(0.1, 0.2, 80.3, 20));
        EXPECT_EQ(field.GetFieldSpec(), name.WithRepetition(2));
        EXPECT_EQ(field.GetNumOfReps(), -3);
        EXPECT_EQ(field.GetRotation(), 2700);
        EXPECT_EQ(field.GetObjectName(), u"Who");
        EXPECT_EQ(field.GetStyle().GetLineWidth(kSelf, kNormal), 7);
        // The rotation of 2700 is kept by the object itself and must not turn up as a local style
        // property.
        EXPECT_FALSE(field.GetStyle().IsSet(kSelf, kNormal, TFStyle::kRotation));
        // After cloning, the style has to point to the layout that now holds the object, not to
        // the one it was copied from.
        EXPECT_EQ(field.GetStyle().GetLayout(), layout.get());
        EXPECT_EQ(Find<TextLayoutObject>(Type::kText).GetObjectDisplayName(), u"\"Full name \"");

        unistring formula;
        Find<GroupLayoutObject>(Type::kGroup).GetScriptStep().GetCalculationString(Store(), formula, 0);
        EXPECT_EQ(formula, u"2 + 3");
        const auto& tab = Find<TabLayoutObject>(Type::kTab);
        // Both the visible and the default panel must be the one at index 1, matching the two Make
        // calls on the second panel.
        EXPECT_EQ(tab.GetVisiblePanelKey(), tab.At(1)->GetKey());
        ASSERT_EQ(tab.GetDefaultPanel(), tab.At(1));
        EXPECT_EQ(tab.At(1)->GetObjectDisplayName(), u"\"Sales\"");

        const auto& chart = Find<ExternalLayoutObject>(Type::kExternal);
        std::vector<DBFieldSpec> fields;
        EXPECT_TRUE(chart.GetExternalDependentFieldSpecList(fields));
        EXPECT_EQ(fields, (std::vector{name, name.WithRepetition(3)}));
        EXPECT_EQ(chart.GetTypeName(), u"Chart");
        EXPECT_EQ(Find<GraphicLayoutObject>(Type::kGraphic).GetMixColor(), -2);

        const auto& button = Find<ScriptStepButtonLayoutObject>(Type::kButton);
        EXPECT_EQ(button.GetScriptStep().GetFieldSpec(), name);
        EXPECT_EQ(button.GetIconSize(), 24u);
        const auto& opener = Find<PopoverButtonLayoutObject>(Type::kPopoverButton);
        EXPECT_EQ(Find<SegmentedBarLayoutObject>(Type::kSegmentedBar).GetActiveSegmentKey(), opener.GetKey());
        ASSERT_TRUE(opener.GetPopoverObject());
        // Following the link to the popover and back must end at the very same button object.
        EXPECT_EQ(opener.GetPopoverObject()->GetButtonObject(), &opener);
        // The title formula 1 + 1 is no plain string, so the name is a general marker. The panel's
        // literal "Sales" above is shown as it is, in quotes.
        EXPECT_EQ(opener.GetPopoverObject()->GetObjectDisplayName(), u"<calculation>");
    }

    // Initialized after the base class, so the database already exists and the layout is already
    // open when the field is added to the file.
    const DBFieldSpec name = AddField(db.File(), kFirstOccurrence, u"Name");
};

TEST_F(LayoutObjectTest, EveryKindSurvivesReopening) {
    AddEveryKind();
    CommitAndReopen();
    ExpectEveryKind();
    // The set drops repeated kinds, which brings the 20 objects down to 18.
    std::set<Type> kinds;
    Root().TraversePreorder([&](LayoutObject& object) { kinds.insert(object.GetType()); });
    EXPECT_EQ(kinds.size(), 18u);
    // The object was named "Who", so finding it as "WHO" shows that the lookup ignores case.
    ASSERT_TRUE(Store().FindObjectByName(u"WHO"));
    EXPECT_EQ(Store().FindObjectByName(u"WHO")->GetLabelObject(), &Find<LayoutObject>(Type::kText));
}

TEST_F(LayoutObjectTest, ClonesOutliveTheLayoutThatTheyCameFrom) {
    AddEveryKind();
    auto other = std::make_unique<TFLayout>(db->GetLayoutCatalog());
    Must(other->Create(u"Other", kFirstOccurrence));
    other->AddDefaultParts(600);
    // This makes the copies' keys differ from those of the originals.
    AddObject(other->GetObjectStore().GetRoot(), Type::kOval)->Delete();
    // With different keys in the copies, the active segment and the popover link only pass the
    // later checks if cloning translates them to the keys of the copied objects.
    for (const LayoutObject* object : Root().GetCanonicalList()) object->Clone(&other->GetObjectStore());
    // The source is aborted and then destroyed by the assignment below before anything is checked,
    // so a copy that still leaned on its original would show up. From here on the fixture works on
    // the other layout, and CommitAndReopen saves and reopens that one.
    layout->Abort();
    layout = std::move(other);
    ExpectEveryKind();
    CommitAndReopen();
    ExpectEveryKind();
}

TEST_F(LayoutObjectTest, FormulasKeepTheirFlagsInStep) {
    auto& tab = Place<TabLayoutObject>(Root());
    TabLayoutObject::Panel& panel = *tab.CreatePanel();
    // The condition is set on the panel, but the flag is looked for on the tab control that
    // contains it.
    Must(panel.SetHideConditionCalcText(Text(u"1 = 1")));
    EXPECT_TRUE(tab.HasFlag(ObjectFlag::kHasHideCondition));
    Must(tab.SetTooltipCalcText(Text(u"\"Tip\"")));
    // A formula that does not compile returns an error and leaves the previous tooltip in place.
    // Empty text, by contrast, is accepted below and clears the flag.
    EXPECT_NE(tab.SetTooltipCalcText(Text(u"1 +")), Error::kNone);
    EXPECT_EQ(Read<LayoutObject>(tab, &LayoutObject::GetTooltipCalcText), u"\"Tip\"");
    Must(tab.SetTooltipCalcText(Text()));
    EXPECT_FALSE(tab.HasFlag(ObjectFlag::kHasTooltip));

    Must(panel.SetPanelCalcText(Text(u"\"Sales\"")));
    // The refused formula must not disturb the label: LoadData still gives the evaluated text
    // Sales, without the quotes of the formula.
    EXPECT_NE(panel.SetPanelCalcText(Text(u"\"Sales\" &")), Error::kNone);
    DBData label;
    panel.LoadData(label);
    EXPECT_EQ(label.GetAsUnistring(), u"Sales");
    EXPECT_TRUE(tab.IsAllPanelTextConstant());
    // One panel whose label is computed is enough to make the answer for the whole control false.
    Must(panel.SetPanelCalcText(Text(u"Get ( CurrentDate )")));
    EXPECT_FALSE(tab.IsAllPanelTextConstant());

    auto& field = Place<FieldLayoutObject>(Root());
    Must(field.SetPlaceholderTextCalcText(Text(u"\"Type here\"")));
    EXPECT_TRUE(field.HasFieldFlag(FieldLayoutObject::kFieldFlagPlaceholderConstant));
    // As a checkbox set the field reports no placeholder, although the formula set above was never
    // removed by the test.
    field.SetDisplayType(FieldDisplayType::kCheckboxSet);
    EXPECT_FALSE(field.HasPlaceholderText());

    // Calculations are added in the order 9, 2, 5 and the middle one is deleted. The iterator must
    // return 2 and then 9, so it goes by ascending index, not by order of creation, and passes
    // over the gap.
    for (const int16_t index : {9, 2, 5}) Must(field.SetCalculation(Text(u"1"), DBDataType::kNumber, index));
    field.DeleteCalculation(5);
    std::vector<int16_t> indexes;
    LayoutObjCalcIndexIter iterator(Store(), field);
    for (int16_t index; iterator.GetNextCalcIndex(index);) indexes.push_back(index);
    EXPECT_EQ(indexes, (std::vector<int16_t>{2, 9}));
}

TEST_F(LayoutObjectTest, LayoutCalculationsAreCompiledFromTheText) {
    auto& text = Place<TextLayoutObject>(Root());
    // The first three symbols have the indexes 0 to 2, and the loop appends 3 to 12, each with its
    // own index as formula. That makes 13 symbols: index 11 still yields 11, while index 12
    // answers kCommandInvalid and has no formula.
    unistring symbols = u"<<\u0192:%n:\"4\" & 2>> <<\u0192:\"a\u2264\u2264b\">> <<\u0192:1 +>>";
    for (int index = 3; index < 13; ++index) symbols += u"<<\u0192:" + unistring::NumToString(index) + u">>";
    text.SaveData(DBData::FromText(symbols));
    EXPECT_TRUE(text.HasLayoutCalculation());

    const struct {
        int index;
        Error::Code error;
        const char16_t* result;
        DBDataType type;
        const char16_t* formula;
    } cases[] = {
        {0, Error::kNone, u"42", DBDataType::kNumber, u"%N:\"4\" & 2"},
        {1, Error::kNone, u"a<<b", DBDataType::kText, u"\"a\u2264\u2264b\""},
        {2, Error::kDataMissing, u"?", DBDataType::kText, u"1 +"},
        {11, Error::kNone, u"11", DBDataType::kNumber, u"11"},
        {12, Error::kCommandInvalid, u"", DBDataType::kNone, u""},
    };
    for (const auto& test : cases) {
        DBData result;
        EXPECT_EQ(text.GetLayoutCalculationResult(test.index, result, nullptr, nullptr, 1), test.error) << test.index;
        EXPECT_EQ(result.GetAsUnistring(), test.result);
        EXPECT_EQ(result.GetDataType(), test.type) << test.index;
        Text formula;
        text.GetLayoutCalculationFormulaText(test.index, formula);
        EXPECT_EQ(formula.GetString(), test.formula);
    }
    // A result type of another width converts the result without being named in the formula.
    Must(text.GetDataNode().At(KLayoutCalcs + HBAbstractKey(0)).PutSwapped(KType, uint16_t{2}));
    DBData converted;
    Must(text.GetLayoutCalculationResult(0, converted, nullptr, nullptr, 1));
    EXPECT_EQ(converted.GetDataType(), DBDataType::kNumber);
    Text unnamed;
    Must(text.GetLayoutCalculationFormulaText(0, unnamed));
    EXPECT_EQ(unnamed.GetString(), u"\"4\" & 2");

    // Saving new text replaces all the earlier symbols, so the only one left has index 0.
    text.SaveData(DBData::FromText(u"a<<\u0192:1>>b"));
    // Position 3 lies inside the symbol. The call widens the range to the whole symbol, from its
    // first < at 1 up to 8, the position just after its last >.
    size_t start = 3;
    size_t end = 3;
    EXPECT_EQ(LayoutObject::DetermineLayoutCalculationIndexByContext(u"a<<\u0192:1>>b", start, end), 0);
    EXPECT_EQ(std::pair(start, end), (std::pair<size_t, size_t>(1, 8)));
    Must(text.SetLayoutCalculationFormulaText(0, {}));
    EXPECT_EQ(text.GetObjectDisplayName(), u"\"ab\"");
    EXPECT_FALSE(text.HasLayoutCalculation());
}

TEST_F(LayoutObjectTest, ConditionsTriggersTabOrderAndFormatsSurviveReopening) {
    {
        // The inner block limits this reference, since CommitAndReopen destroys the layout and the
        // object with it. The field has to be looked up again afterwards.
        auto& field = Place<FieldLayoutObject>(Root(), {0, 100, 10, 10});
        field.SetFieldSpec(name);
        CFCondition condition;
        condition.flags = CFCondition::kEnabled;
        condition.style.SetValue(kSelf, kNormal, TFStyle::kBackgroundColor, TFStyle::kBlackColor);
        condition.rangeBegin = u"low";
        condition.calculation = u"Self > 1";
        field.SetCFConditions({condition, condition});
        // The second call replaces the list of two and does not add to it, which is why exactly
        // one condition is expected after reopening.
        field.SetCFConditions({condition});

        TLayoutObjectAttrs attrs;
        EXPECT_FALSE(field.GetExtendedAttrs(attrs));
        attrs.Init(db.File(), 0, 30);
        attrs.numberFormat.flags = TNumericStyle::kPercent;
        field.SetExtendedAttrs(attrs);
        // Pins the stored length of the format record, so a change to what is written there shows
        // up here.
        EXPECT_EQ(HBCharIStream(field.GetDataNode(), KFormat).GetSize(), 213u);

        field.SetNumOfReps(-3);
        // The list {0, -1} makes the field count as omitted from the tab order, and a list with
        // real positions takes that back.
        field.SaveTabOrderList({0, -1});
        EXPECT_TRUE(field.GetTabOrderOmitted());
        field.SaveTabOrderList({2, 1});
        EXPECT_FALSE(field.GetTabOrderOmitted());
        IndexList order;
        field.LoadTabOrderList(order);
        // The repetition count of -3 stands for three entries here: the two that were saved, and
        // -1 for the third, which was not given.
        EXPECT_EQ(order, (IndexList{2, 1, -1}));

        for (const uint16_t event : {1, 2}) {
            ScriptTrigger trigger(event);
            trigger.SetScriptKey(HBAbstractKey(7));
            trigger.SetParamText(Text(u"\"go\""));
            field.SetScriptTrigger(trigger);
        }
        field.Flush();
        EXPECT_TRUE(field.HasScriptTrigger());
        // The trigger is removed only after Flush, so the removal has to last through the
        // reopening even for a trigger that was already flushed.
        field.RemoveScriptTrigger(1);
    }
    CommitAndReopen();

    auto& field = Find<FieldLayoutObject>(Type::kField);
    std::vector<CFCondition> conditions;
    ASSERT_TRUE(field.GetCFConditions(conditions));
    ASSERT_EQ(conditions.size(), 1u);
    EXPECT_EQ(conditions[0].rangeBegin, u"low");
    EXPECT_EQ(conditions[0].calculation, u"Self > 1");
    EXPECT_TRUE(conditions[0].style.IsSet(kSelf, kNormal, TFStyle::kBackgroundColor));
    // The prepared form holds a formula in place of the text. The background color is absent from
    // its style, though the stored condition read above still has it.
    LayoutObject::RuntimeConditions prepared;
    ASSERT_TRUE(field.GetRuntimeCFConditions(prepared));
    EXPECT_TRUE(prepared.at(0)->formula);
    EXPECT_FALSE(prepared.at(0)->style.IsSet(kSelf, kNormal, TFStyle::kBackgroundColor));

    EXPECT_FALSE(field.GetScriptTrigger(1));
    ASSERT_TRUE(field.GetScriptTrigger(2, true));
    ASSERT_TRUE(field.GetScriptTrigger(2)->GetParamText());
    EXPECT_EQ(field.GetScriptTrigger(2)->GetParamText()->GetString(), u"\"go\"");

    LayoutObjDescriptor snapshot;
    ASSERT_TRUE(snapshot.Load(Store(), field.GetKey()));
    EXPECT_EQ(snapshot.GetAttrs().numberFormat.flags, TNumericStyle::kPercent);
    EXPECT_EQ(snapshot.GetAttrs().GetTextStyle(kNormal).size, 30);
    // Concealing the field makes the descriptor report kAsEntered in place of the percent format.
    // The descriptor is loaded again so that it picks up the new display type.
    field.SetDisplayType(FieldDisplayType::kConcealedEditBox);
    snapshot.Load(Store(), field.GetKey());
    EXPECT_EQ(snapshot.GetAttrs().numberFormat.flags, TNumericStyle::kAsEntered);
}

TEST_F(LayoutObjectTest, QuickFindTakesOnlySearchableRelatedFields) {
    DBFileUser& file = db.File();
    const DBFieldSpec related = AddField(file, AddTable(file, u"Lines"), u"Key");
    Relate(file, name, related);
    // A field qualifies if it can be reached from the layout's table occurrence and is not a
    // container. Of those that qualify, only the stored local field counts as fast: the related
    // field and the unstored calculation are allowed but slow.
    const struct {
        DBFieldSpec field;
        bool allowed;
        bool fast;
    } cases[] = {
        {name, true, true},
        {related, true, false},
        {AddField(file, AddTable(file, u"Apart"), u"Key"), false, false},
        {AddField(file, kFirstOccurrence, u"Photo", DBDataType::kContainer), false, false},
        {AddCalculatedField(file, kFirstOccurrence, u"Now", DBDataType::kText, u"1", DBField::kUnstored), true, false},
    };
    for (const auto& test : cases) {
        auto& field = Place<FieldLayoutObject>(Root());
        field.SetFieldSpec(test.field);
        auto& text = Place<TextLayoutObject>(Root());
        DBData merged = DBData::FromText(u"Dear <<" + test.field.GetName(file) + u">>");
        // Merge fields are stored by key, so the typed name is converted before the text is saved.
        TFTextSymbolAlgorithm::ConvertMergeFieldNamesToKeys(file, kFirstOccurrence, merged.GetWritableText());
        text.SetTextFlag(ITextFlags::kTextFlagHasSymbols, true);
        text.SaveData(merged);
        // A field object and a text that merges the same field must give the same answers. The
        // list type is spelled out because the two pointers have different types.
        for (IQuickFind* object : std::initializer_list<IQuickFind*>{&field, &text}) {
            EXPECT_EQ(object->IsEnabledForQuickFind(), test.allowed) << test.field.GetName(file);
            EXPECT_EQ(object->IsFastForQuickFind(), test.fast) << test.field.GetName(file);
            // Switching quick find off has to win even where the field itself would be allowed.
            object->EnableQuickFind(false);
            EXPECT_FALSE(object->IsEnabledForQuickFind());
        }
    }
}

TEST_F(LayoutObjectTest, PicturesAreCountedThroughCopiesDeletionAndAbort) {
    DBData data;
    data.GetWritableBinaryData().AppendToStream(QuadChar::kType_SVG, BlobProxy(FieldLayoutObject::kRadioSVG));
    auto& group = Place<GroupLayoutObject>(Root());
    auto& graphic = Place<GraphicLayoutObject>(group);
    graphic.SaveData(data);
    const HBAbstractKey picture = graphic.GetLibraryKey();
    // The catalog is fetched on each call because CommitAndReopen reopens the database in between.
    // The key is a copy and stays usable.
    const auto count = [&] { return DBLibraryMember(db->GetLibraryCatalog(), picture).GetReferenceCount(); };
    Place<ScriptStepButtonLayoutObject>(group).UpdateLibraryKey(picture);
    // The graphic and the button refer to the picture once each, and the cloned group doubles
    // that, so the count is 4.
    group.Clone(&Store());
    CommitAndReopen();
    EXPECT_EQ(count(), 4);

    // The layout is closed after CommitAndReopen and is opened for editing. The clone would add
    // two references and the deletion take two away; Abort discards both changes, so the count
    // stays at 4.
    Must(layout->Open());
    Root().At(0)->Clone(&Store());
    Root().At(1)->Delete();
    layout->Abort();
    EXPECT_EQ(count(), 4);

    Must(layout->Open());
    // Deleting the second group takes the count from 4 to 2, and removing the button, placed
    // second in the remaining group, takes it to 1. The picture must still load for that last
    // graphic.
    Root().At(1)->Delete();
    auto& remaining = Find<GroupLayoutObject>(Type::kGroup);
    remaining.Remove(remaining.At(1));
    CommitAndReopen();
    EXPECT_EQ(count(), 1);
    DBData loaded;
    Find<GraphicLayoutObject>(Type::kGraphic).LoadData(loaded);
    EXPECT_TRUE(loaded.HasBinaryData());
}

TEST(FieldLayoutObjectTest, ConcealmentOverridesFlagsWithoutLosingThem) {
    using Field = FieldLayoutObject;
    Field field;
    field.SetFieldFlags(Field::kFieldFlagAutoComplete);
    // While the field is concealed the getters answer for the concealed state, but the flags set
    // before and during it are kept underneath.
    field.SetDisplayType(FieldDisplayType::kConcealedEditBox);
    EXPECT_EQ(field.GetFieldFlags(), 0x20A002u);
    EXPECT_EQ(field.GetInputMode(), 130);
    field.SetFieldFlag(Field::kFieldFlagScrollBar, true);
    field.SetFieldEntryMode(Field::FieldEntryFlagValues::kByCalculation, false);
    field.SetDisplayType(FieldDisplayType::kCheckboxSet);
    // This value has no bit in common with the one read while concealed, so nothing of the
    // override is left once the display type changes.
    EXPECT_EQ(field.GetFieldFlags(), 0x2000910u);
}

TEST(FieldLayoutObjectTest, TravelsThroughAStream) {
    FieldLayoutObject field;
    field.SetNumOfReps(4);
    field.SetKeyboardType(6);
    SwapOStream out;
    // The reading side has to follow this order: Read first, then ReadExtended.
    ASSERT_TRUE(field.Write(out) && field.WriteExtended(out));
    // These two words form no valid field record. The later Read calls must both fail and leave
    // the values already read untouched.
    out << uint32_t{0} << uint32_t{0xFFFFFFFF};

    FieldLayoutObject copy;
    SwapIStream in(out.TakeBytes());
    EXPECT_TRUE(copy.Read(in));
    // The keyboard type travels in the extended part only, so it is still 0 after the first Read
    // and becomes 6 after ReadExtended.
    EXPECT_EQ(copy.GetKeyboardType(), 0);
    EXPECT_TRUE(copy.ReadExtended(in));
    EXPECT_FALSE(copy.Read(in));
    EXPECT_FALSE(copy.Read(in));
    EXPECT_EQ(copy.GetKeyboardType(), 6);
    EXPECT_EQ(copy.GetNumOfReps(), 4);
}

}  // namespace
}  // namespace Zelto::Test
