/*
 * Writes database fields as classic XML "Field" elements, with formula, summary, auto-enter,
 * validation, storage and other parts as children. Catalog walks and WriteNode share one functor,
 * which calls GetNode and then the part writers in the order in which their elements appear.
 * GetNode, asked for fewer attributes, also writes the short references to other fields inside
 * summaries, lookups and furigana. Calculations go through GetCalcNode, which passes the text to
 * XMLCalc and obeys the static switch mShowDisplayCalc for the display form. The Get...Val
 * functions turn stored values into words of the grammar, and XMLField_GetType reads a field type
 * back.
 */
#include "engine/xml/classic/XMLField.h"

#include "basekit/locale/Locale.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/XMLFieldWords.h"
#include "engine/xml/classic/XMLTableAlias.h"
#include "engine/xml/classic/XMLValueList.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

using namespace FieldWords;

namespace {

using SummaryDef = DBField::SummaryDef;

// Writes one field in full, both for the catalog walks and for WriteNode. The part writers test
// for themselves whether they apply to the field and add nothing when they do not, so no case is
// chosen here.
class XMLFieldFunctor : public CatalogMemberXMLFunctor<DBField> {
public:
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const DBField& field) const override {
        const XMLField writer(results, field);
        // Asks for field type, data type and id, but for neither the base table nor a repetition,
        // so the 1 passed here has no effect. The node is stored before the test, which leaves
        // null behind when the field gets no element.
        mLastNode = writer.GetNode(parent, false, true, true, false, 1, true);
        if (!mLastNode) return false;
        writer.GetFieldCalcNode(mLastNode, false);
        writer.GetFieldCalcNode(mLastNode, true);
        writer.GetSummaryNode(mLastNode);
        writer.GetCommentNode(mLastNode);
        writer.GetAutoEnterNode(mLastNode);
        writer.GetValidationNode(mLastNode);
        writer.GetStorageNode(mLastNode);
        writer.GetFuriganaNode(mLastNode);
        writer.GetAnnotationNode(mLastNode);
        writer.GetDisplayNamesNode(mLastNode);
        return true;
    }
};

using CustomOrder = DBCustomOrderIterator<DBFieldCatalog, DBField>;

unistring MemberText(const DBField& field, const HBAbstractKey& key) {
    unistring text;
    field.GetMemberData(key, text);
    return text;
}

}  // namespace

TF_XML_Result* XMLField::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                        DBFieldCatalog& catalog) {
    // Appended before the walk, so the element is present even for a table without fields.
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sFieldCatalogElem, {});
    CustomOrder fields(catalog);
    ForEachCatalogElement(element, results, fields, XMLFieldFunctor());
    return element;
}

TF_XML_Result* XMLField::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                          DBFieldCatalog& catalog, const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sFieldCatalogElem, {});
    CustomOrder fields(catalog);
    ForEachCatalogElementIf(element, results, fields, XMLFieldFunctor(), condition);
    return element;
}

TF_XML_Result* XMLField::WriteNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                   const DBField& field) {
    // The switch is static and shared by the field writers, so it is turned off for this one field
    // and then set back to the value it had, which may already have been false. While it is off
    // GetCalcNode gives null for the display form, and the element holds plain calculations alone.
    const bool showDisplay = mShowDisplayCalc;
    mShowDisplayCalc = false;
    const XMLFieldFunctor functor;
    // The returned bool can be ignored, because a field that gets no element leaves a null last
    // node for the caller.
    functor(results, parent, field);
    mShowDisplayCalc = showDisplay;
    return functor.GetLastNode();
}

bool XMLField::IsValid(const DBTableAlias& occurrence, const DBField& field) {
    if (!occurrence.Exists() || !field.Exists()) return false;
    // The table key is compared together with the file, since an occurrence can be based on a
    // table of another file, where an equal key would mean a different table.
    return occurrence.GetBaseTableKey() == field.GetTableKey() && occurrence.GetBaseTableFile() == &field.GetFileUser();
}

TF_XML_Result* XMLField::GetNode(TF_XML_Result* parent, bool baseTable, bool fieldType, bool dataType,
                                 bool withRepetition, int16_t repetition, bool id) const {
    TF_XML_Result* node = AppendNamedNode(sFieldElem, parent);
    if (!node) return nullptr;
    const auto set = [&](XMLWord name, XMLWord value) { mResults.SetAttribute(name, value, node); };
    // At most one of the two words is written, and shadow wins if both tests hold. An ordinary
    // field gets no such attribute.
    if (mMember.IsShadow()) {
        set(sFieldShadowTypeAttr, sFieldShadow);
    } else if (mMember.IsSupplemental()) {
        set(sFieldShadowTypeAttr, sFieldSupplemental);
    }
    // The field knows its table by key, so the name is looked up in the table catalog of the
    // field's file.
    if (baseTable) set(sBaseTableAttr, mMember.GetFileUser().GetTableCatalog().GetMemberName(mMember.GetTableKey()));
    if (fieldType) set(sFieldTypeAttr, GetTypeVal(mMember));
    if (dataType) set(sFieldDataTypeAttr, GetDataTypeVal(mMember));
    // Repetition 1 is the default and is left out: with withRepetition set, 3 gives the attribute
    // "3" and 1 gives none. Without withRepetition the number is ignored.
    if (withRepetition && repetition != 1) set(sRepetitionAttr, unistring::NumToString(repetition));
    if (id) SetIdAttribute(node);
    return node;
}

TF_XML_Result* XMLField::GetNode(TF_XML_Result* parent, const DBTableAlias& occurrence, bool withRepetition,
                                 int16_t repetition, bool id, bool tableId) const {
    // A reference by occurrence leaves out base table, field type and data type; the occurrence's
    // name, and its id when tableId is set, say where the field belongs.
    TF_XML_Result* node = GetNode(parent, false, false, false, withRepetition, repetition, id);
    if (!node) return nullptr;
    mResults.SetAttribute(sTableAliasAttr, occurrence.GetName(), node);
    if (tableId) {
        mResults.SetAttribute(sTableAliasIdAttr, unistring::NumToString(occurrence.GetKey().GetSerialKeyValue()), node);
    }
    return node;
}

TF_XML_Result* XMLField::GetCalcNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                     const DBField& field, Selector selector, bool display) {
    // Starts as unknown and is filled in together with the text. It later resolves names for the
    // display form and supplies the table attribute of the plain form.
    HBAbstractKey occurrenceKey = KUnknown;
    Text text;
    const Locale& locale = field.GetFileUser().GetLocale();
    // An error and an empty text both end here, so neither form is written. For the display form
    // this test is needed because GetChunkNodes would append its element for an empty text as
    // well.
    if (field.GetCalculationText(selector, occurrenceKey, text, &locale) || text.size() == 0) return nullptr;
    if (display && !mShowDisplayCalc) return nullptr;
    const XMLCalc calc(field.GetFileUser(), results);
    if (display) return calc.GetChunkNodes(text, occurrenceKey, parent);
    TF_XML_Result* node = calc.GetNode(text, parent, false);
    if (node) {
        // The occurrence is stated on the plain element so that a reader knows the context of
        // field names in the text. The display form gets no such attribute, as its names are
        // already resolved from the occurrence.
        const DBTableAlias occurrence(field.GetFileUser().GetTableAliasCatalog(), occurrenceKey);
        TF_XML_Translation::SetAttribute(results, node, sTableAliasAttr, occurrence.GetName());
    }
    return node;
}

namespace {

/// The plain form of a calculation and, when that was written, the display form.
TF_XML_Result* WriteCalculation(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results, const DBField& field,
                                XMLField::Selector selector) {
    TF_XML_Result* node = XMLField::GetCalcNode(parent, results, field, selector, false);
    // The second call reads the text again and tests the switch itself. The plain node is returned
    // either way, so the result does not tell whether a display form followed.
    if (node) XMLField::GetCalcNode(parent, results, field, selector, true);
    return node;
}

}  // namespace

TF_XML_Result* XMLField::GetFieldCalcNode(TF_XML_Result* parent, bool display) const {
    if (mMember.GetFieldType() != DBField::FieldType::kCalculated) return nullptr;
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    return GetCalcNode(parent, results, mMember, Selector::kFormula, display);
}

TF_XML_Result* XMLField::GetSummaryNode(TF_XML_Result* parent) const {
    if (mMember.GetFieldType() != DBField::FieldType::kSummary) return nullptr;
    const SummaryDef summary = mMember.GetSummaryDef();
    TF_XML_Result* node = mResults.AppendChild(sSummaryInfoElem, {}, parent);
    mResults.SetAttribute(sOperationAttr, GetSummaryOperationVal(summary), node);
    mResults.SetAttribute(sSummarizeRepAttr, GetSummarizeRepetitionVal(summary), node);
    mResults.SetAttribute(sRestartForEachSortedGroupAttr, GetStateValue(summary.Has(SummaryDef::kRestartPerGroup)),
                          node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    const DBFileUser& file = mMember.GetFileUser();
    HBAbstractKey summarisedTable = summary.field.GetTableKey();
    // A summarised field stored without a table belongs to the summary field's own table. The
    // weight field of an average is looked up in this same table.
    if (summarisedTable == KUnknown) summarisedTable = mMember.GetTableKey();
    const DBField summarised(file.GetFieldCatalog(summarisedTable), summary.field.GetFieldKey());
    XMLField(results, summarised)
        .GetNode(mResults.AppendChild(sSummaryFieldElem, {}, node), false, false, false, false, 1, true);
    // A second field is written when the operation needs one or when the summary restarts for each
    // sorted group. A plain total without restart, if NeedsAuxField is false for it, ends here
    // with the summarised field alone.
    if (!summary.NeedsAuxField() && !summary.Has(SummaryDef::kRestartPerGroup)) return node;
    TF_XML_Result* additional = mResults.AppendChild(sAdditionalFieldElem, {}, node);
    // For an average the auxiliary field is the weight. It is found in the summarised table, so it
    // is written without an occurrence; for the other operations it is the field to sort by.
    if (summary.operation == SummaryDef::Operation::kAverage) {
        const DBField weight(file.GetFieldCatalog(summarisedTable), summary.auxField.GetFieldKey());
        XMLField(results, weight).GetNode(additional, false, false, false, false, 1, true);
        return node;
    }
    // The table key stored with the sort field is that of an occurrence. The one key opens both
    // the occurrence and the catalog of its fields.
    const HBAbstractKey occurrenceKey = summary.auxField.GetTableKey();
    const DBTableAlias occurrence(file.GetTableAliasCatalog(), occurrenceKey);
    const DBField sortField(file.GetFieldCatalog(occurrenceKey), summary.auxField.GetFieldKey());
    // True when the sort field is reached through the sole occurrence of the summary's own table
    // in this file. The occurrence then adds nothing and is left out. With a second occurrence of
    // the table the count is 2, and the sort field is written with the occurrence's name.
    const bool ownOnlyOccurrence =
        occurrence.Exists() && occurrence.GetBaseTableFile() == &file &&
        occurrence.GetBaseTableKey() == mMember.GetTableKey() &&
        file.GetTableAliasCatalog().GetAllLocalTableAliases(mMember.GetTableKey()).size() == 1;
    if (ownOnlyOccurrence) {
        XMLField(results, sortField).GetNode(additional, false, false, false, false, 1, true);
    } else {
        // The 0 is no repetition to be written: withRepetition is false, so GetNode ignores it.
        XMLField(results, sortField).GetNode(additional, occurrence, false, 0, true, false);
    }
    return node;
}

TF_XML_Result* XMLField::GetCommentNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    // Written for an empty comment as well, so an existing field has this element in any case.
    return mResults.AppendChild(sCommentElem, MemberText(mMember, KDescription), parent);
}

TF_XML_Result* XMLField::GetAutoEnterNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    const DBFieldDefinition definition = mMember.GetFieldDefinition();
    TF_XML_Result* node = mResults.AppendChild(sAutoEnterElem, {}, parent);
    const auto flag = [&](XMLWord name, DBFieldDefinition::Option option) {
        mResults.SetAttribute(name, GetStateValue(definition.Has(option)), node);
    };
    // A calculated field takes its value from its formula, so the evaluation flag is the one
    // auto-enter setting stated for it. None of the elements below are written.
    if (definition.IsCalculated()) {
        flag(sAlwaysEvalAttr, DBFieldDefinition::kAlwaysEvaluate);
        return node;
    }
    flag(sAutoEnterCalculationAttr, DBFieldDefinition::kEnterCalculation);
    flag(sAutoEnterLookupAttr, DBFieldDefinition::kEnterLookup);
    flag(sAutoEnterFuriganaAttr, DBFieldDefinition::kEnterFurigana);
    flag(sAutoEnterConstantAttr, DBFieldDefinition::kEnterConstant);
    // These two settings qualify an auto-enter calculation and are left out when there is none,
    // whereas the four flags above are written whether set or not.
    if (definition.Has(DBFieldDefinition::kEnterCalculation)) {
        flag(sAlwaysEvalAttr, DBFieldDefinition::kAlwaysEvaluate);
        flag(sOverwriteExistingAttr, DBFieldDefinition::kOverwriteExisting);
    }
    if (const unistring kind = GetAutoEnterEntryTypeVal(mMember); !kind.empty()) {
        mResults.SetAttribute(sValueAttr, kind, node);
    }
    // Stored as a prohibition but written as a permission, hence the negation: a field with
    // kProhibitModification set is written with editing off.
    mResults.SetAttribute(sAllowEditingAttr, GetStateValue(!definition.Has(DBFieldDefinition::kProhibitModification)),
                          node);
    GetAutoEnterSerialNode(node);
    GetAutoEnterConstDataNode(node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    // The display form follows the plain one, and each call decides for itself. A field without an
    // auto-enter calculation gets neither.
    GetCalcNode(node, results, mMember, Selector::kAutoEnter, false);
    GetCalcNode(node, results, mMember, Selector::kAutoEnter, true);
    GetAutoEnterLookupNode(node);
    return node;
}

TF_XML_Result* XMLField::GetAutoEnterSerialNode(TF_XML_Result* parent) const {
    const DBFieldDefinition definition = mMember.GetFieldDefinition();
    if (!definition.Has(DBFieldDefinition::kAnySerial)) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sSerialElem, {}, parent);
    mResults.SetAttribute(sGenerateAttr, GetSerialGenerateVal(mMember), node);
    mResults.SetAttribute(sNextValueAttr, mMember.GetNextSerialValue(), node);
    mResults.SetAttribute(sIncrementAttr, unistring::NumToString(definition.serialIncrement), node);
    return node;
}

TF_XML_Result* XMLField::GetAutoEnterConstDataNode(TF_XML_Result* parent) const {
    // Has no test of the constant flag, so the element is written for each field that gets this
    // far, empty when no constant is stored.
    return mResults.AppendChild(sConstDataElem, MemberText(mMember, KAutoValue), parent);
}

TF_XML_Result* XMLField::GetAutoEnterLookupNode(TF_XML_Result* parent) const {
    const std::optional<DBField::LookupDef> lookup = mMember.GetLookupDef();
    if (!lookup) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sLookupElem, {}, parent);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    const DBFileUser& file = mMember.GetFileUser();
    // KNull means that the lookup has no starting occurrence to name. The source field below
    // carries its own occurrence in any case.
    if (lookup->context != KNull) {
        XMLTableAlias(results, DBTableAlias(file.GetTableAliasCatalog(), lookup->context))
            .GetNode(node, false, false, true);
    }
    const HBAbstractKey& sourceTable = lookup->source.GetTableKey();
    const DBField source(file.GetFieldCatalog(sourceTable), lookup->source.GetFieldKey());
    // Here the repetition is asked for, as a lookup can copy from a certain one. A source in
    // repetition 2 gets the attribute "2", and one in repetition 1 gets none.
    XMLField(results, source)
        .GetNode(node, DBTableAlias(file.GetTableAliasCatalog(), sourceTable), true, lookup->source.GetRepetition(),
                 true, false);
    mResults.SetAttribute(sValueAttr, GetLookupCopyOptionVal(*lookup),
                          mResults.AppendChild(sNoMatchCopyOptElem, {}, node));
    // The constant is written just for the choice that uses it. With another choice a stored
    // constant does not appear in the output.
    if (lookup->noMatch == DBField::LookupDef::NoMatch::kConstant) {
        mResults.AppendChild(sCopyConstantValElem, MemberText(mMember, KLookupValue), node);
    }
    mResults.SetAttribute(sValueAttr, GetStateValue(lookup->copyEmpty),
                          mResults.AppendChild(sCopyEmptyContentElem, {}, node));
    return node;
}

TF_XML_Result* XMLField::GetValidationNode(TF_XML_Result* parent) const {
    const DBFieldDefinition definition = mMember.GetFieldDefinition();
    // Validation concerns entered values, so calculated and summary fields have no such element.
    if (!mExists || definition.IsCalculated() || definition.IsSummary()) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sValidationElem, {}, parent);
    // The target element is a parameter because some rules are attributes of the validation
    // element itself, while others get a child element with a value attribute.
    const auto flag = [&](XMLWord name, DBFieldDefinition::Validation rule, TF_XML_Result* on) {
        mResults.SetAttribute(name, GetStateValue(definition.Has(rule)), on);
    };
    mResults.SetAttribute(sTypeAttr, GetValidationTypeVal(mMember), node);
    flag(sAlwaysValidateAttr, DBFieldDefinition::kValidateCalculationAlways, node);
    flag(sValidationCalcAttr, DBFieldDefinition::kValidateByCalculation, node);
    flag(sValidationValuelistAttr, DBFieldDefinition::kInValueList, node);
    flag(sValidationMaxLengthAttr, DBFieldDefinition::kMaxLength, node);
    flag(sValidateMessageAttr, DBFieldDefinition::kCustomMessage, node);
    flag(sValidateMessageCalcAttr, DBFieldDefinition::kCalculatedMessage, node);
    if (const unistring strict = GetValidationStrictDataTypeVal(mMember); !strict.empty()) {
        mResults.SetAttribute(sValueAttr, strict, mResults.AppendChild(sStrictDataTypeElem, {}, node));
    }
    flag(sValueAttr, DBFieldDefinition::kNotEmpty, mResults.AppendChild(sNotEmptyElem, {}, node));
    flag(sValueAttr, DBFieldDefinition::kUnique, mResults.AppendChild(sUniqueElem, {}, node));
    flag(sValueAttr, DBFieldDefinition::kExisting, mResults.AppendChild(sExistingElem, {}, node));
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    // Depends on the stored key and not on the kInValueList flag. The maximum length and the
    // calculation below likewise follow the stored data, so a reader has to take from the flags
    // above whether a rule is switched on.
    if (const HBAbstractKey list = mMember.GetValidValueListKey(); list != KUnknown) {
        XMLValueList(results, DBValueList(mMember.GetFileUser(), list)).GetNode(node, true);
    }
    GetValidationRangeNode(node);
    WriteCalculation(node, results, mMember, Selector::kValidation);
    GetValidationMaxLengthNode(node);
    flag(sValueAttr, DBFieldDefinition::kNoOverride, mResults.AppendChild(sStrictValidationElem, {}, node));
    if (const unistring message = MemberText(mMember, KMessage); !message.empty()) {
        mResults.AppendChild(sErrorMessageElem, message, node);
    }
    // The wrapper element follows the flag alone and stays empty if the calculation has no text.
    // The fixed message above is written whenever it is not empty, whatever the flags say.
    if (definition.Has(DBFieldDefinition::kCalculatedMessage)) {
        WriteCalculation(mResults.AppendChild(sErrorMessageCalcElem, {}, node), results, mMember,
                         Selector::kValidationMessage);
    }
    return node;
}

TF_XML_Result* XMLField::GetValidationRangeNode(TF_XML_Result* parent) const {
    // Unlike the maximum length, the range follows its flag: stored limits are not written while
    // the rule is off. With the rule on, both ends are written even if one is empty.
    if (!mMember.GetFieldDefinition().Has(DBFieldDefinition::kInRange)) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sRangeElem, {}, parent);
    mResults.SetAttribute(sFromAttr, MemberText(mMember, KMinValue), node);
    mResults.SetAttribute(sToAttr, MemberText(mMember, KMaxValue), node);
    return node;
}

TF_XML_Result* XMLField::GetValidationMaxLengthNode(TF_XML_Result* parent) const {
    const uint32_t length = mMember.GetFieldDefinition().maxDataLength;
    // Zero means that no limit is stored. A limit of 50 is written as "50", whether or not the
    // rule is on.
    if (length == 0) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sMaxDataLengthElem, {}, parent);
    mResults.SetAttribute(sValueAttr, unistring::NumToString(length), node);
    return node;
}

TF_XML_Result* XMLField::GetStorageNode(TF_XML_Result* parent) const {
    const DBFieldDefinition definition = mMember.GetFieldDefinition();
    // Summary fields have no storage settings to write; calculated fields do and pass on.
    if (!mExists || definition.IsSummary()) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sStorageElem, {}, parent);
    const auto flag = [&](XMLWord name, bool on, TF_XML_Result* element) {
        mResults.SetAttribute(name, GetStateValue(on), element);
    };
    mResults.SetAttribute(sRepetitionsAttr, unistring::NumToString(definition.repetitions), node);
    flag(sGlobalAttr, definition.IsGlobal(), node);
    if (!definition.IsContainer()) {
        mResults.SetAttribute(sLanguageAttr, Locale::GetNonLocalizedName(definition.indexLanguage), node);
        if (!definition.Has(DBFieldDefinition::kGlobal) && !definition.Has(DBFieldDefinition::kUnstored)) {
            mResults.SetAttribute(sIndexAttr, GetIndexVal(definition.indexChoice), node);
            // Automatic indexing is a matter only while the index is not complete, so kAll leaves
            // the attribute out. The flag is stored as a negative and turned round: kNoAutoIndex
            // set gives the state off.
            if (definition.indexChoice != DBFieldDefinition::IndexChoice::kAll) {
                flag(sAutoIndexAttr, !definition.Has(DBFieldDefinition::kNoAutoIndex), node);
            }
        }
    } else if (definition.Has(DBFieldDefinition::kExternalStorage)) {
        const bool open = definition.Has(DBFieldDefinition::kOpenStorage);
        TF_XML_Result* remote = mResults.AppendChild(kTFXML_Remote, {}, node);
        // The id is written as stored, even if no such base directory exists. In that case the
        // absolute state below is off, because it needs an entry that exists and is not relative.
        const uint32_t id = mMember.GetBaseDirectory();
        DBBaseDirectoryCatalog& directories = mMember.GetFileUser().GetBaseDirectoryCatalog();
        const DBBaseDirectoryEntry entry(directories, HBInt32Key(id));
        mResults.SetAttribute(kTFXML_RelativeTo, unistring::NumToString(id), remote);
        mResults.SetAttribute(kTFXML_RelativeToPath, entry.GetName(), remote);
        flag(kTFXML_RelativeToAbsolute, entry.Exists() && !entry.GetRelative(), remote);
        if (!open) flag(kTFXML_WithLessFolder, definition.Has(DBFieldDefinition::kFewerFolders), remote);
        mResults.SetAttribute(sTypeAttr, open ? kTFXML_Open : kTFXML_Secure, remote);
        // Open storage has a location calculation, written in its plain form alone. Secure storage
        // has none and gets an empty marker element, and the folder flag above is stated for it
        // alone.
        if (open) {
            RefCountedObjPtr<TF_XML_Results> results(&mResults);
            GetCalcNode(mResults.AppendChild(kTFXML_Location, {}, remote), results, mMember, Selector::kStorageLocation,
                        false);
        } else {
            mResults.AppendChild(kTFXML_Secure, {}, remote);
        }
    }
    // A global field is left out because the choice between stored and unstored results is not
    // stated for it. The stored flag is negative and is written turned round.
    if (definition.IsCalculated() && !definition.IsGlobal()) {
        flag(sStoreCalcResultsAttr, !definition.Has(DBFieldDefinition::kUnstored), node);
    }
    return node;
}

TF_XML_Result* XMLField::GetFuriganaNode(TF_XML_Result* parent) const {
    const std::optional<DBField::YomiganaDef> furigana = mMember.GetYomiganaInput();
    // The default setting, text as entered with no target field, counts as no furigana. Either
    // another mode or a known field is enough to get the element.
    if (!furigana || (furigana->mode == DBField::YomiganaInput::kAsEntered && furigana->field == KUnknown)) {
        return nullptr;
    }
    TF_XML_Result* node = mResults.AppendChild(sFuriganaElem, {}, parent);
    mResults.SetAttribute(sInputModeAttr, GetFuriganaInputVal(furigana->mode), node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    // The field is opened in the catalog of mMember, so it belongs to the same table. The base
    // table is asked for here, unlike in the other short references.
    XMLField(results, DBField(mMember.GetCatalog(), furigana->field)).GetNode(node, true, false, false, false, 1, true);
    return node;
}

TF_XML_Result* XMLField::GetAnnotationNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(kXMLEngine_Annotation_Tag, {}, parent);
    // The text element is written for an empty annotation too.
    mResults.AppendChild(kXMLEngine_Text_Tag, MemberText(mMember, KAIAnnotation), node);
    return node;
}

TF_XML_Result* XMLField::GetDisplayNamesNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(kXMLEngine_DisplayNames_Tag, {}, parent);
    mResults.SetAttribute(kXMLEngine_enable_Attribute, GetStateValue(mMember.HasDisplayNames()), node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    // Written whenever a calculation is stored, even if the enable state above is off, so a
    // disabled calculation is kept in the output.
    WriteCalculation(node, results, mMember, Selector::kDisplayName);
    return node;
}

unistring XMLField::GetTypeVal(const DBField& field) { return unistring(WordOf(kFieldTypes, field.GetFieldType())); }

unistring XMLField::GetDataTypeVal(const DBField& field) { return unistring(WordOf(kDataTypes, field.GetDataType())); }

unistring XMLField::GetSummaryOperationVal(const SummaryDef& summary) {
    // The first entry with the operation decides. An entry that has a flag offers two words, and
    // the second is taken when the summary has that flag set; an entry without a flag gives its
    // plain word. An operation not in the table gives an empty string.
    for (const SummaryWord& word : kSummaryOperations) {
        if (word.operation == static_cast<uint8_t>(summary.operation)) {
            return unistring(word.flag && (summary.flags & word.flag) ? word.withFlag : word.plain);
        }
    }
    return {};
}

unistring XMLField::GetSummarizeRepetitionVal(const SummaryDef& summary) {
    return unistring(summary.Has(SummaryDef::kIndividualRepetitions) ? sIndividuallyVal : sTogetherVal);
}

unistring XMLField::GetAutoEnterEntryTypeVal(const DBField& field) {
    const DBFieldDefinition definition = field.GetFieldDefinition();
    // The order of the tests settles which source is named when several flags are set: a variable
    // comes before the last visited record, and that before a constant. With none of them the
    // result is empty and the caller leaves the attribute out.
    if (definition.Has(DBFieldDefinition::kEnterVariable)) {
        return unistring(WordOf(kEntryVariables, definition.entryVariable));
    }
    if (definition.Has(DBFieldDefinition::kEnterLastVisited)) return unistring(sPreviousRecVal);
    if (definition.Has(DBFieldDefinition::kEnterConstant)) return unistring(sConstantDataVal);
    return {};
}

unistring XMLField::GetLookupCopyOptionVal(const DBField::LookupDef& lookup) {
    return unistring(WordOf(kLookupCopyOptions, lookup.noMatch));
}

unistring XMLField::GetValidationStrictDataTypeVal(const DBField& field) {
    const DBFieldDefinition definition = field.GetFieldDefinition();
    // One word at most is given, the first that applies. The empty result tells GetValidationNode
    // to leave the element out.
    if (definition.Has(DBFieldDefinition::kStrictNumber)) return unistring(sNumericVal);
    if (definition.Has(DBFieldDefinition::kStrictFourDigitYear)) return unistring(sFourDigitYearVal);
    if (definition.Has(DBFieldDefinition::kStrictTimeOfDay)) return unistring(sTimeOfDayVal);
    return {};
}

unistring XMLField::GetValidationTypeVal(const DBField& field) {
    return unistring(field.GetFieldDefinition().Has(DBFieldDefinition::kValidateAlways) ? sAlwaysVal
                                                                                        : sUponDataEntryVal);
}

unistring XMLField::GetSerialGenerateVal(const DBField& field) {
    const DBFieldDefinition definition = field.GetFieldDefinition();
    // Generation on creation or change is tested first and so wins over generation on commit.
    // Without either flag the word is empty.
    if (definition.Has(DBFieldDefinition::kEnterSerial)) return unistring(sOnChangeVal);
    if (definition.Has(DBFieldDefinition::kSerialOnCommit)) return unistring(sOnCommitVal);
    return {};
}

unistring XMLField::GetFuriganaInputVal(DBField::YomiganaInput mode) { return unistring(WordOf(kFuriganaModes, mode)); }

unistring XMLField::GetIndexVal(DBField::IndexChoice choice) { return unistring(WordOf(kIndexChoices, choice)); }

bool XMLField_GetType(const RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* element,
                      DBFieldDefinition::FieldType& type) {
    // Set first so that the caller has a usable type even when the attribute cannot be read and
    // false is returned. A word that is not in the table is no failure: the result is true with
    // kInvalid, so a caller has to look at the type as well as at the result.
    type = DBFieldDefinition::FieldType::kNormal;
    unistring text;
    if (!XMLGetNodeAttribute(results, element, sFieldTypeAttr, text, false)) return false;
    if (!NumberOf(kFieldTypes, text, type)) type = DBFieldDefinition::FieldType::kInvalid;
    return true;
}

}  // namespace Zelto
