/*
 * Builds layouts, scripts, triggers and summary fields through the engine's own catalogs, then
 * uses them to make a solution of customers and invoices. A LayoutBuilder keeps one current part
 * and the height used in it. Top-level objects pass through Place, which asks MakeRoom for the
 * next free spot and lets the part grow. Objects given a container are stacked inside it and leave
 * the part's height alone. Engine calls wrapped in Must throw when they fail, and Commit has to
 * come last, as it stores the layout and gives its key.
 */
#include "support/engine/SolutionBuilder.h"

#include <algorithm>
#include <stdexcept>

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"

namespace Zelto::Test {
namespace {

constexpr Coord kFirstPartHeight = 40;

/// The file's formats, and nothing of a style but the theme's.
void SetDefaultFormats(LayoutObject& object) {
    TLayoutObjectAttrs attrs;
    // The file is reached through the object's store, so the object must already have been added
    // to a layout.
    attrs.Init(object.GetLayoutObjectStore()->GetFileUser(), 0, 0);
    object.SetBaseExtendedAttrs(attrs);
}

}  // namespace

LayoutBuilder::LayoutBuilder(TFFileUser& file, const unistring& name, const HBAbstractKey& occurrence)
    : mLayout(file.GetLayoutCatalog()) {
    Must(mLayout.Create(name, occurrence));
    mLayout.GetTheme();
    AddPart(PartType::kBody);
}

LayoutBuilder::LayoutBuilder(TFFileUser& file, const HBAbstractKey& layout) : mLayout(file.GetLayoutCatalog(), layout) {
    Must(mLayout.Open());
    mPart = mLayout.GetBodyIndex();
    if (const LayoutPart* body = mLayout.GetPartList().GetPart(mPart)) {
        for (const LayoutObject* object : body->GetObjects()) {
            mUsed = std::max(mUsed, object->GetGlobalBounds().Bottom() - body->GetOffset());
        }
    }
}

LayoutPart& LayoutBuilder::AddPart(PartType type, const DBFieldSpec& breakField) {
    LayoutPart part(type, 0);
    if (!breakField.IsEmpty()) part.GetDefinition().breakFieldKey = breakField.GetFieldSpecKey();
    const LayoutPartListIter parts = mLayout.GetPartList();
    // The list's AddPart replaces this with the index of the new part, which the lines below and
    // MakeRoom rely on. Starting again at a used height of 0 makes the next object go to the top
    // of that part.
    mPart = LayoutPartList::kNoPart;
    mUsed = 0;
    parts->AddPart(part, mPart);
    parts->ResizePart(mPart, kFirstPartHeight, true, true);
    return parts[mPart];
}

// Reserves a strip of the current part and gives its top left corner, in the layout's coordinates.
// In a new part 40 high, a first object of height 20 starts at 10 and leaves 30 used; with the
// margin below that makes 40, which still fits. A second one starts at 40 and leaves 60 used, so
// the part grows to 70.
CoordPoint LayoutBuilder::MakeRoom(Coord height) {
    const LayoutPartListIter parts = mLayout.GetPartList();
    const CoordPoint origin{kMargin, parts[mPart].GetOffset() + mUsed + kMargin};
    mUsed += kMargin + height;
    if (mUsed + kMargin > parts[mPart].GetSize()) parts->ResizePart(mPart, mUsed + kMargin, true, true);
    return origin;
}

LayoutObject& LayoutBuilder::Place(std::unique_ptr<LayoutObject> object, CoordSize size,
                                   ContainerLayoutObject* container) {
    CoordPoint origin;
    if (container) {
        // Inside a container the new object starts right at the lowest bottom edge of the members,
        // without a margin. Its position counts from the container's corner, not from the
        // layout's.
        for (const LayoutObject* member : *container) origin.y = std::max(origin.y, member->GetBounds().Bottom());
    } else {
        origin = MakeRoom(size.height);
        container = &mLayout.GetObjectStore().GetRoot();
    }
    // The container takes ownership, and gives null if it refuses the object. Bounds and formats
    // are set only afterwards, because SetDefaultFormats needs the store that the object gets
    // here.
    LayoutObject* placed = container->Add(std::move(object));
    if (!placed) throw std::runtime_error("The container does not take that kind of object");
    placed->SetBounds({origin, size});
    SetDefaultFormats(*placed);
    return *placed;
}

FieldLayoutObject& LayoutBuilder::AddField(const DBFieldSpec& field, ContainerLayoutObject* container,
                                           int16_t repetitions) {
    // Makes room for all repetitions one below the other: three of them take a height of 60.
    auto& object = Add<FieldLayoutObject>({kObjectSize.width, kObjectSize.height * repetitions}, container);
    object.SetFieldSpec(field);
    object.SetNumOfReps(repetitions);
    return object;
}

// Serves both text objects and buttons. As the template is defined here and not in the header, it
// can only be used within this source file.
template <class Object>
void LayoutBuilder::SetText(Object& object, const unistring& text) {
    Text stored(text);
    // Names of merge fields are looked up from the layout's table, so the layout must have its
    // occurrence by now.
    TFTextSymbolAlgorithm::ConvertMergeFieldNamesToKeys(mLayout.GetFileUser(), mLayout.GetTableAliasKey(), stored);
    TFTextSymbolAlgorithm::ConvertGetFuncNamesToIDs(stored);
    // The flag is taken from the converted text: it is set just when the scanner finds at least
    // one symbol there.
    object.SetTextFlag(ITextFlags::kTextFlagHasSymbols, TFTextSymbolScanner(stored).GetNextSymbol());
    SetDefaultFormats(object);
    DBData data;
    Must(data.SetAsText(stored, mLayout.GetFileUser()));
    object.SaveData(data);
}

TextLayoutObject& LayoutBuilder::AddText(const unistring& text, ContainerLayoutObject* container) {
    auto& object = Add<TextLayoutObject>(kObjectSize, container);
    SetText(object, text);
    return object;
}

PortalLayoutObject& LayoutBuilder::AddPortal(const HBAbstractKey& occurrence, std::initializer_list<DBFieldSpec> fields,
                                             int16_t rows) {
    // Two fields give a width of 2 * 150 + 2 * 10 = 320, and three rows a height of (20 + 10) * 3
    // = 90.
    const Coord width = kObjectSize.width * static_cast<double>(fields.size()) + 2 * kMargin;
    auto& portal = Add<PortalLayoutObject>({width, (kObjectSize.height + kMargin) * rows});
    portal.SetTableAliasKey(occurrence);
    portal.SetTableContextKey(mLayout.GetTableAliasKey());
    portal.SetRawRowCount(rows);
    CoordRect bounds({0, 0}, kObjectSize);
    for (const DBFieldSpec& field : fields) {
        // AddField would stack the fields, so their bounds are replaced to put them in one row:
        // the first at 0, the second at 150. The members keep the order of the list, which At()
        // relies on later.
        AddField(field, &portal).SetBounds(bounds);
        bounds.left += bounds.width;
    }
    return portal;
}

ScriptStepButtonLayoutObject& LayoutBuilder::AddButton(const unistring& label, const HBAbstractKey& script) {
    auto& button = Add<ScriptStepButtonLayoutObject>();
    SetText(button, label);
    // The button holds a script step of its own, so no script has to be written just to call the
    // given one.
    button.GetScriptStep().SetId(StepId::kPerformScript);
    button.GetScriptStep().SetScriptKey(script);
    return button;
}

HBAbstractKey LayoutBuilder::Commit() {
    // Marks the layout as changed before it is committed, whatever was done to it through the
    // builder.
    mLayout.SetChanged();
    Must(mLayout.Commit());
    return mLayout.GetKey();
}

HBAbstractKey AddLayout(TFFileUser& file, const unistring& name, const HBAbstractKey& occurrence,
                        std::initializer_list<DBFieldSpec> fields) {
    LayoutBuilder layout(file, name, occurrence);
    for (const DBFieldSpec& field : fields) layout.AddField(field);
    return layout.Commit();
}

ScriptTrigger MakeTrigger(uint16_t event, const HBAbstractKey& script, const unistring& parameter) {
    ScriptTrigger trigger(event);
    trigger.SetScriptKey(script);
    if (!parameter.empty()) trigger.SetParamText(Text(parameter));
    return trigger;
}

HBAbstractKey AddScript(TFFileUser& file, const unistring& name, const std::function<void(ScriptStepList&)>& fill) {
    TFScript script(file.GetScriptCatalog());
    Must(script.Create());
    Must(script.SetName(name));
    // The steps go in before the commit, so that they are stored together with the script. An
    // empty function leaves a script without steps.
    if (fill) fill(*script.GetStepList());
    Must(script.Commit());
    return script.GetKey();
}

DBFieldSpec AddSummaryField(DBFileUser& file, const unistring& name, const DBFieldSpec& field,
                            DBField::SummaryDef::Operation operation) {
    return AddField(file, field.GetTableKey(), name, DBDataType::kNumber, [&](DBField& summary) {
        summary.SetFieldType(DBField::FieldType::kSummary);
        DBField::SummaryDef definition;
        definition.operation = operation;
        // Only the key of the field is kept, with no table. The summary is created in that same
        // table, so it needs no occurrence to find the field.
        definition.field = DBFieldSpec(KUnknown, field.GetFieldKey());
        summary.SetSummaryDef(definition);
    });
}

// The order matters: fields need their tables, the relationship needs both key fields, and the
// layouts and the portal need all of these. Each key is stored in its member as soon as it exists,
// for the steps after it.
SmallSolution::SmallSolution(const Locale& locale, SessionFactory makeSession)
    : EngineDatabase(locale, std::move(makeSession)) {
    TFFileUser& file = File();
    customers.occurrence = AddTable(file, u"Customers");
    customers.id = AddField(file, customers.occurrence, u"ID", DBDataType::kNumber,
                            [](DBField& id) { id.SetOption(DBField::kEnterSerial); });
    customers.name = AddField(file, customers.occurrence, u"Name");
    customers.city = AddField(file, customers.occurrence, u"City");

    invoices.occurrence = AddTable(file, u"Invoices");
    invoices.customerID = AddField(file, invoices.occurrence, u"CustomerID", DBDataType::kNumber);
    invoices.item = AddField(file, invoices.occurrence, u"Item");
    invoices.amount = AddField(file, invoices.occurrence, u"Amount", DBDataType::kNumber);
    invoices.total = AddSummaryField(file, u"Total", invoices.amount);
    // Customers are the left side and invoices the right, so creating and deleting through the
    // relationship acts on invoices.
    relationship = Relate(file, customers.id, invoices.customerID, DBJoinPred::Type::kEqual, [](DBRelation& relation) {
        relation.SetOption(DBRelation::kCreateRight);
        relation.SetOption(DBRelation::kDeleteRight);
    });

    script = AddScript(file, u"Greet", [](ScriptStepList& steps) {
        ScriptStep& exit = steps[steps.Add(StepId::kExitScript)];
        // The value is a formula, so the text carries its own quotation marks. The calculation
        // flag is set on the step as well.
        Must(exit.SetCalculation(steps, KUnknown, Text(u"\"Hello\""), DBDataType::kText, 0));
        exit.SetFlag(StepFlag::kCalculation, true);
    });

    LayoutBuilder form(file, u"Customers", customers.occurrence);
    form.AddField(customers.id).SetObjectName(u"id");
    form.AddField(customers.name).SetObjectName(u"name");
    form.AddField(customers.city).SetObjectName(u"city");
    PortalLayoutObject& portal = form.AddPortal(invoices.occurrence, {invoices.item, invoices.amount});
    portal.SetObjectName(u"invoices");
    // Members count from 0 in the order given to AddPortal: item, then amount.
    portal.At(0)->SetObjectName(u"item");
    portal.At(1)->SetObjectName(u"amount");
    customers.layout = form.Commit();

    LayoutBuilder list(file, u"Invoices", invoices.occurrence);
    for (const DBFieldSpec& field : {invoices.customerID, invoices.item, invoices.amount}) list.AddField(field);
    // From here on objects go into the new part, so the total lands in the summary and not below
    // the amount in the body.
    list.AddPart(PartType::kTrailingGrandSummary);
    list.AddField(invoices.total);
    invoices.layout = list.Commit();
}

}  // namespace Zelto::Test
