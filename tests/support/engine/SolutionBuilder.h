#pragma once

// Short ways to give a test's file layouts and scripts, on top of those for its schema, and a small solution that is
// made with them. What fails throws, which fails the test.

#include <functional>
#include <initializer_list>

#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/script/ScriptStepList.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {

/// Makes or edits a layout. Objects are put one below the other, from the top of the body or of the part that was last
/// added, which grows as needed. References to them last until Commit; their keys, for good.
///
///     LayoutBuilder form(file, u"Customers", customers);
///     form.AddField(name).SetObjectName(u"name");
///     form.AddPortal(invoices, {date, amount});
///     const HBAbstractKey layout = form.Commit();
class LayoutBuilder {
public:
    static constexpr Coord kMargin = 10;
    static constexpr CoordSize kObjectSize{150, 20};

    /// A new layout with the file's theme, and a body as its only part.
    LayoutBuilder(TFFileUser& file, const unistring& name, const HBAbstractKey& occurrence);
    /// Opens a layout, to go on below the objects of its body.
    LayoutBuilder(TFFileUser& file, const HBAbstractKey& layout);

    TFLayout& Layout() { return mLayout; }
    TFLayout* operator->() { return &mLayout; }

    /// The next objects go into this part. `breakField` is for sub-summaries.
    LayoutPart& AddPart(PartType type, const DBFieldSpec& breakField = {});

    /// Any kind of object: `Add<TabLayoutObject>({300, 200})`. In a container, it goes below that one's members.
    template <class Object, class... Arguments>
    Object& Add(CoordSize size = kObjectSize, ContainerLayoutObject* container = nullptr, Arguments... arguments) {
        return static_cast<Object&>(Place(std::make_unique<Object>(arguments...), size, container));
    }
    /// It shows `repetitions` from the field's own on.
    FieldLayoutObject& AddField(const DBFieldSpec& field, ContainerLayoutObject* container = nullptr,
                                int16_t repetitions = 1);
    /// The text may hold symbols by name: "<<Name>> on {{CurrentDate}}".
    TextLayoutObject& AddText(const unistring& text, ContainerLayoutObject* container = nullptr);
    /// Its members are the fields, side by side.
    PortalLayoutObject& AddPortal(const HBAbstractKey& occurrence, std::initializer_list<DBFieldSpec> fields,
                                  int16_t rows = 3);
    ScriptStepButtonLayoutObject& AddButton(const unistring& label, const HBAbstractKey& script);

    /// Gives the layout's key.
    HBAbstractKey Commit();

private:
    LayoutObject& Place(std::unique_ptr<LayoutObject> object, CoordSize size, ContainerLayoutObject* container);
    CoordPoint MakeRoom(Coord height);
    template <class Object>
    void SetText(Object& object, const unistring& text);

    TFLayout mLayout;
    int16_t mPart = 0;
    /// How much of that part's height its objects take.
    Coord mUsed;
};

/// A layout that shows just these fields.
HBAbstractKey AddLayout(TFFileUser& file, const unistring& name, const HBAbstractKey& occurrence,
                        std::initializer_list<DBFieldSpec> fields = {});

/// For SetScriptTrigger of a layout or an object. `parameter` is a formula.
ScriptTrigger MakeTrigger(uint16_t event, const HBAbstractKey& script, const unistring& parameter = {});

/// `fill` adds the steps.
HBAbstractKey AddScript(TFFileUser& file, const unistring& name, const std::function<void(ScriptStepList&)>& fill = {});

/// A summary field over `field`, in its table.
DBFieldSpec AddSummaryField(DBFileUser& file, const unistring& name, const DBFieldSpec& field,
                            DBField::SummaryDef::Operation operation = DBField::SummaryDef::Operation::kTotal);

/// A new file with customers and their invoices, and no records. Tables and fields have the names of their members
/// here.
class SmallSolution : public EngineDatabase {
public:
    struct Customers {
        HBAbstractKey occurrence;
        DBFieldSpec id;  ///< "ID": a number, entered as a serial.
        DBFieldSpec name;
        DBFieldSpec city;
        /// "Customers": the three fields, and a portal to the invoices with their item and amount. The objects are
        /// named "id", "name", "city", "invoices", "item" and "amount".
        HBAbstractKey layout;
    };
    struct Invoices {
        HBAbstractKey occurrence;
        DBFieldSpec customerID;  ///< "CustomerID". The relationship creates and deletes invoices.
        DBFieldSpec item;
        DBFieldSpec amount;
        DBFieldSpec total;  ///< The summary of the amounts.
        /// "Invoices": the first three fields, and the total in a trailing grand summary.
        HBAbstractKey layout;
    };

    explicit SmallSolution(const Locale& locale = Locale(), SessionFactory makeSession = {});

    TFLayoutCatalog& Layouts() const { return File().GetLayoutCatalog(); }

    Customers customers;
    Invoices invoices;
    HBAbstractKey relationship;
    /// "Greet": exits with the result "Hello".
    HBAbstractKey script;
};

}  // namespace Zelto::Test
