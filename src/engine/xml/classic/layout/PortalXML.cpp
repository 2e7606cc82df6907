// Portals with their sort, filter and members, and the clipboard grammar of a sort specification.

#include "basekit/locale/Locale.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLMergeField.h"
#include "engine/xml/classic/XMLSortSpec.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

// Writes portals to XML and rebuilds them, with their sort, filter, style and member objects.
// SavePortalInfo emits the attributes, table occurrence, sort, filter, style and members in that
// order; in DDR mode, field and sort trees take the place of the plain sort list. SetPortalObject
// reads the child elements first, then the attributes, and finally resets portals that show the
// layout's own table occurrence. Sort entries travel by name and are resolved against the current
// file through SetSortSpec, so a name unknown there does not stop the read. The filter passes
// through the scratch text mText shared with the other formulas.
constexpr const char* kPortalObjTag = "PortalObj";
constexpr const char* kPortalFlagsAttr = " portalFlags=\"";
constexpr const char* kNumOfRowsAttr = " numOfRows=\"";
constexpr const char* kInitialRowAttr = " initialRow=\"";
constexpr const char* kTableAliasKeyTag = "TableAliasKey";
constexpr const char* kSortListTag = "SortList";
constexpr const char* kSortOpen = "<Sort type=\"";
constexpr const char* kSortTag = "Sort";
constexpr const char* kNameTag = "Name";
constexpr const char* kSummaryFieldTag = "SummaryField";
constexpr const char* kValueListTag = "ValueList";
constexpr const char* kOverrideLanguageTag = "OverrideLanguage";
constexpr XMLWord kFilterCalcWord = u"FilterCalc";
constexpr XMLWord kFieldListWord = u"FieldList";
constexpr XMLWord kEnableWord = u"enable";
constexpr const char* kAscending = "Ascending";
constexpr const char* kDescending = "Descending";
constexpr const char* kCustom = "Custom";

/// The filter bit that the display form reports as "enable".
constexpr uint16_t kPortalFlagFilterEnabled = 0x8000;
/// The locale of portal filter formulas.
constexpr auto kFilterLocale = static_cast<Locale::Type>(1);
/// The merge-symbol flag of a text.
constexpr uint16_t kMergeSymbolFlag = ITextFlags::kTextFlagHasSymbols;

/// A field reference from its name in the file, as far as the name resolves.
DBFieldSpec FieldFromName(const DBFileUser& file, const unistring& name) {
    // The unknown keys are set first, so the field has a defined state before the lookup. The
    // lookup's error is ignored and the caller receives a field either way.
    DBFieldSpec field;
    field.Set(KUnknown, KUnknown, 1);
    (void)field.Set(file, name, KUnknown);
    return field;
}

}  // namespace

// Writing

const char* XMLOStreamLayout::GetSortType(const DBSortSpec::Entry& entry) {
    // A value list takes precedence over the direction. Otherwise only the lowest bit of the order
    // counts: a stored 3 gives Descending, a stored 2 gives Ascending.
    if (entry.valueList != KNull) return kCustom;
    return (static_cast<uint8_t>(entry.order) & 0x1) ? kDescending : kAscending;
}

// A null sort still writes an empty SortList element. An entry writes its Sort element even if
// none of its parts can be named, so the number and order of the entries are kept.
void XMLOStreamLayout::SaveDBSortSpec(const DBSortSpec* sort) {
    const DBFileUser& file = GetFileUser();
    WriteStartTag(kSortListTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    if (sort) {
        for (const DBSortSpec::Entry& entry : *sort) {
            AppendToBuffer(kSortOpen);
            AppendToBuffer(GetSortType(entry));
            AppendToBuffer(quoteWEndTag);
            AppendToBuffer(lineFeed);
            // An unknown key has no name to write, so the element is left out instead of being
            // written empty.
            if (entry.field.GetFieldKey() != KUnknown) {
                AppendTagAndValueToBuffer(kNameTag, entry.field.GetName(file, DBFieldSpec::NameForm::kQualified));
            }
            if (entry.summaryField.GetFieldKey() != KUnknown) {
                AppendTagAndValueToBuffer(kSummaryFieldTag,
                                          entry.summaryField.GetName(file, DBFieldSpec::NameForm::kQualified));
            }
            if (entry.valueList != KNull) {
                const DBValueList list(file, entry.valueList);
                // A list that is gone from the file loses its name element, although the type
                // above already says Custom.
                if (list.Exists()) AppendTagAndValueToBuffer(kValueListTag, list.GetName());
            }
            if (entry.language != LocaleType::kNone) {
                AppendTagAndValueToBuffer(kOverrideLanguageTag, Locale::GetNonLocalizedName(entry.language));
            }
            WriteEndTag(kSortTag);
        }
    }
    WriteEndTag(kSortListTag);
}

// The head opens the object element and EndObjectTag closes it, so the portal data and the hide
// condition must be written in between.
void XMLOStreamLayout::SavePortalObj(PortalLayoutObject& portal) {
    SaveObjectHead(portal, portalType);
    SavePortalInfo(portal);
    SaveHideCondition(portal);
    EndObjectTag();
}

// Renders the whole tree into a separate text first, so a failed rendering adds nothing to the
// output.
void XMLOStreamLayout::WriteTree(const RefCountedObjPtr<TF_XML_Results>& tree) {
    Text rendered;
    const TF_XML xml;
    // Uses the writer's own facade if there is one, else the local one, which is declared at
    // function level so that the reference stays valid.
    const TF_XML& facade = mXML ? *mXML : xml;
    if (!facade.WriteBuffer(tree, rendered, {})) WriteToBuffer(rendered);
}

void XMLOStreamLayout::SavePortalInfo(PortalLayoutObject& portal) {
    const DBFileUser& file = GetFileUser();
    WriteStartTag(kPortalObjTag);
    // The start tag is still open here, so the attributes must precede endTag. The flags go out as
    // unsigned: with just bit 0x8000 set the value is 32768, where a signed short would give
    // -32768.
    WriteAttribute(kPortalFlagsAttr, static_cast<unsigned short>(portal.GetPortalFlags()));
    WriteAttribute(kNumOfRowsAttr, short{portal.GetRowCount()});
    WriteAttribute(kInitialRowAttr, static_cast<short>(portal.GetInitialRow()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    AppendTagAndValueToBuffer(kTableAliasKeyTag, DBTableAlias(file, portal.GetTableAliasKey()).GetName());

    // Outside DDR mode the sort list is always written, empty if the portal has no sort. In DDR
    // mode the field list needs members and the sort needs a specification, otherwise the element
    // is omitted.
    if (!mDDRMode) {
        SaveDBSortSpec(portal.GetSortSpec(false));
    } else {
        if (portal.Size() != 0) {
            RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(0);
            Node* list = tree->AppendChild(kFieldListWord, {}, nullptr, nullptr, true);
            // Collects the fields that the members refer to: field objects contribute their own
            // field, and texts flagged as holding symbols contribute their merge fields.
            portal.TraversePreorder([&](LayoutObject& member) {
                if (const auto* field = member.As<FieldLayoutObject>()) {
                    const DBFieldSpec& spec = field->GetFieldSpec();
                    XMLField(tree, DBField(file, spec))
                        .GetNode(list, DBTableAlias(file, spec.GetTableKey()), false, 1, true, false);
                } else if (const auto* text = member.As<TextLayoutObject>();
                           text && text->HasTextFlag(kMergeSymbolFlag)) {
                    // The text is loaded into a local and scanned there, leaving the shared
                    // scratch text alone.
                    DBData data(file);
                    text->LoadData(data);
                    Text characters = data.GetAsText();
                    TFTextSymbolScanner symbols(characters);
                    XMLMergeField(file, mLayout.GetTableAliasKey(), symbols, tree).GetFieldList(list, false);
                }
            });
            WriteTree(tree);
        }
        if (const DBSortSpec* sort = portal.GetSortSpec(false)) {
            RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(0);
            XMLSortSpec::GenerateSort(tree, nullptr, file, *sort, true, false);
            WriteTree(tree);
        }
    }

    (void)mText.TextBuffer::Reset();
    // Clears what an earlier formula left in the scratch text; the size test below would otherwise
    // take leftovers for a filter.
    mText.ResetAllStyleBuffers();
    HBAbstractKey context = KUnknown;
    Locale locale(kFilterLocale);
    // A getter error and an empty formula both mean that no filter element is written. The getter
    // also fills in the context, which the chunk nodes need in DDR mode.
    if (!portal.GetFilterCalcText(context, mText, locale) && mText.GetSize() != 0) {
        RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(0);
        Node* filter = tree->AppendChild(kFilterCalcWord, {}, nullptr, nullptr, true);
        const XMLCalc calc(file, tree);
        calc.GetNode(mText, filter, false);
        if (mDDRMode) {
            calc.GetChunkNodes(mText, context, filter);
            tree->SetAttribute(kEnableWord, portal.HasPortalFlag(kPortalFlagFilterEnabled) ? kTFXML_True : kTFXML_False,
                               filter);
        }
        WriteTree(tree);
    }

    AppendToBuffer(lineFeed);
    SaveObjectIStyle(portal.GetStyle(), true, nullptr, true);
    // Members are nested inside the portal's own element, where SetPortalObject looks for them.
    SaveMembers(portal);
    WriteEndTag(kPortalObjTag);
}

// Reading

uint32_t XMLIStreamLayout::AppendPortalObject(ContainerLayoutObject& container, const Node* objectNode) {
    // The callback returns how many objects a child element added: the portal element reports its
    // members, and common children such as the hide condition report none.
    return AppendNew(container, objectNode, std::make_unique<PortalLayoutObject>(),
                     [this](PortalLayoutObject& portal, const Node* child) -> uint32_t {
                         if (child->name == kTFXML_LayObjPortalObjTag) return SetPortalObject(portal, child);
                         (void)ReadCommonChild(portal, child);
                         return 0;
                     });
}

// Returns the number of objects appended below the portal, including those nested in its members.
// The order of the three stages matters, because each may override what an earlier one set.
uint32_t XMLIStreamLayout::SetPortalObject(PortalLayoutObject& portal, const Node* portalNode) {
    const DBFileUser& file = GetFileUser();
    const Locale filterLocale(kFilterLocale);
    uint32_t count = 0;
    for (const Node* child = mTree->GetFirstChild(portalNode); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjTableAliasKeyTag) {
            HBAbstractKey occurrence = KNull;
            // A name without a match in the catalog leaves the portal's current table occurrence
            // in place.
            if (file.GetTableAliasCatalog().GetKeyByName(child->value, occurrence)) {
                portal.SetTableAliasKey(occurrence);
            }
        } else if (name == kTFXML_LayObjSortListTag) {
            DBSortSpec sort;
            // The list is built in a local and set as a whole, so an empty list element replaces
            // the portal's sort with an empty one.
            SetSortSpec(sort, child);
            portal.SetSortSpec(sort, true);
        } else if (name == kTFXML_LayObjFilterCalcTag) {
            // The formula is the first child, whatever its name.
            if (const Node* calculation = mTree->GetFirstChild(child)) {
                ReadCalculation(calculation, [&](const Text& text) {
                    return portal.SetFilterCalcText(KUnknown, text, filterLocale, true);
                });
            }
        } else if (name == kTFXML_StylesTag) {
            SetObjectIStyle(portal.GetStyle(), child);
        } else if (name == kTFXML_LayoutObjectTag) {
            // The call adds the member and reports its count, which is added before the task is
            // asked whether to go on. If the task stops, the remaining children are skipped, but
            // the attributes below are still applied and the count so far is returned.
            count += AppendLayoutObject(portal, child);
            if (mTask && !mTask->Continue()) break;
        }
    }
    // The attributes come last, so that the flags say what the copy said whatever the sort set.
    for (const Node* attribute = mTree->GetFirstAttribute(portalNode); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        if (name == kTFXML_LayObjAttribPortalFlagsTag) {
            portal.SetPortalFlags(static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribNumOfRowsTag) {
            portal.SetRawRowCount(static_cast<int16_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribInitialRowTag) {
            // Read as signed because the writer casts the row to a short. Row 40000 is written as
            // -25536, and the cast to 16 unsigned bits turns that back into 40000.
            portal.SetInitialRow(static_cast<uint16_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
        }
    }
    // A portal of the layout's own records shows them all, unsorted, from the first.
    const LayoutObjectStore* store = portal.GetLayoutObjectStore();
    // A portal without a store, or a store without a layout, has nothing to compare with and keeps
    // its settings.
    const TFLayout* layout = store ? store->GetLayout() : nullptr;
    // Must come after both loops, since the table occurrence comes from the children and the
    // initial row from the attributes. If the occurrence name was not found, the comparison uses
    // the key the portal already had.
    if (layout && layout->GetTableAliasKey() == portal.GetTableAliasKey()) {
        portal.SetSortSpec(DBSortSpec(), true);
        (void)portal.SetFilterCalcText(HBAbstractKey(), Text(), filterLocale, true);
        portal.SetInitialRow(1);
    }
    return count;
}

// Appends to the given specification without clearing it, so the caller passes a fresh one. Parts
// of an entry may come in any order, and a repeated part overwrites the earlier one if it
// resolves.
void XMLIStreamLayout::SetSortSpec(DBSortSpec& sort, const Node* listNode) {
    const DBFileUser& file = GetFileUser();
    for (const Node* child = mTree->GetFirstChild(listNode); child; child = child->next) {
        DBSortSpec::Entry entry;
        if (child->name == kTFXML_LayObjSortTag) {
            // The type sets only the direction. A missing type or another word, such as the
            // writer's Custom, leaves the default order, and the value list arrives through its
            // own child element.
            if (const Node* type = mTree->FindAttribute(kTFXML_LayoutObjectTYPETag, child)) {
                if (type->value == kTFXML_LayObjAscendingTag) {
                    entry.order = DBSortSpec::Entry::SortOrder::kAscending;
                } else if (type->value == kTFXML_LayObjDescendingTag) {
                    entry.order = DBSortSpec::Entry::SortOrder::kDescending;
                }
            }
            for (const Node* part = mTree->GetFirstChild(child); part; part = part->next) {
                const unistring& name = part->name;
                if (name == kTFXML_LayObjSummaryFieldTag) {
                    entry.summaryField = FieldFromName(file, part->value);
                } else if (name == kTFXML_LayObjValueListTag) {
                    HBAbstractKey list = KNull;
                    // A list name that is not in this file leaves the entry without that list, so
                    // GetSortType would then report a plain direction.
                    if (file.GetValueListCatalog().GetKeyByName(part->value, list) && list != KUnknown) {
                        entry.valueList = list;
                    }
                } else if (name == kTFXML_LayObjOverrideLanguageTag) {
                    const LocaleType language = Locale::GetTypeFromNonLocalizedName(part->value.view());
                    // An unrecognized language name keeps the entry's default instead of
                    // overwriting it with none.
                    if (language != LocaleType::kNone) entry.language = language;
                } else if (name.CaseInsensitiveEqual(kTFXML_LayObjAttribNameTag)) {
                    entry.SetFieldSpec(FieldFromName(file, part->value));
                }
            }
        }
        sort.AddEntry(std::move(entry));
    }
}

}  // namespace Zelto
