/*
 * Turns one parsed "Field" element into settings on an open field. The two type attributes are
 * stored first, because the readers of the children ask the field for its type; then each child is
 * offered to a chain of readers until one recognises its name. Option bits gather in a local copy
 * that is written back once the element has been read, while names of tables, fields and value
 * lists are resolved to keys against the field's own file. A problem is logged, often replaced by
 * a fallback value, and remembered as the result without stopping the read.
 */
#include "basekit/locale/Locale.h"
#include "basekit/text/DBObjectTags.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBNameRemap.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLFieldWords.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

using namespace FieldWords;

namespace {

using Definition = DBFieldDefinition;
using Selector = DBField::CalculationSelector;
using SummaryDef = DBField::SummaryDef;

/// Fills the open field from a "Field" element in full form. Each problem is logged and the read goes on; the result
/// is the last distinct problem.
class XMLFieldReader {
public:
    // The reader keeps references and plain pointers and owns none of them, so the results, the
    // field, the remap and the log must outlive it. Both remap and log may be null: names are then
    // looked up as written, and errors only reach the returned result. The file is taken from the
    // field, so names are resolved where the field lives, whatever document the element came from.
    XMLFieldReader(RefCountedObjPtr<TF_XML_Results>& results, DBField& field, const DBTableFieldNameRemap* remap,
                   ItemImportEventLogger* log)
        : mResults(results), mField(field), mRemap(remap), mLog(log), mFile(field.GetFileUser()) {}

    // The order matters. The type must be on the field before ReadOptions runs, since the
    // calculation, auto-enter, validation, storage and summary readers choose their branch by it.
    // A null element is no error and leaves the field untouched.
    DBError Read(const TF_XML_Result* element) {
        if (!element) return {};
        ReadFieldType(element);
        ReadDataType(element);
        ReadOptions(element);
        return mError;
    }

private:
    // Attributes

    /// False, logging error 10 when `required`, for a missing or empty attribute.
    bool Attribute(const TF_XML_Result* node, XMLWord name, unistring& value, bool required) {
        // With `required` false the caller hears of the absence only through the result, which
        // lets it pick another error or a default. A null node counts as a missing attribute and
        // is logged under an empty name.
        if (node && XMLGetNodeAttribute(mResults, node, name, value, false)) return true;
        if (required) LogError(node ? node->name : unistring(), Error::kDataMissing, unistring(name));
        return false;
    }
    /// A flag: true exactly for "True". Missing changes nothing and, when required, is error 10.
    void ReadFlag(const TF_XML_Result* node, XMLWord name, uint32_t bit, uint32_t& flags, bool required) {
        unistring value;
        if (!Attribute(node, name, value, required)) return;
        // A value other than "True" clears the bit, so a flag already set on the field can be
        // switched off by the document. With flags 0b0110 and bit 0b0010, "True" gives 0b0110 and
        // "False" gives 0b0100; without the attribute the flags stay as they were.
        flags = value == kTFXML_True ? flags | bit : flags & ~bit;
    }

    // Errors

    void SetError(const DBError& error) {
        // A success never wipes out an earlier failure. If errors 10, 408 and 10 arrive in that
        // order, the result is 10 again, since each differs from the one held before it.
        if (error && error != mError) mError = error;
    }
    // The three logging functions differ in what the log entry shows; all end in SetError, so the
    // result is the same with or without a log.
    void LogError(const unistring& what, const DBError& error, const unistring& name) {
        if (error.IsOK()) return;
        if (mLog) mLog->LogError(what, error, name);
        SetError(error);
    }
    /// For a word of an attribute that is none of `words`, whose first stands for an invalid value and is not offered.
    void LogWordNotTaken(XMLWord attribute, const DBError& error, const unistring& word,
                         std::span<const XMLWord> words) {
        // The table's first row is cut off before the words reach the log as the possible choices,
        // so every table passed here needs at least one row and must keep its invalid word in
        // front.
        if (mLog) mLog->LogWordNotTaken(unistring(attribute), error, word, words.subspan(1));
        SetError(error);
    }
    /// `formula` for an entry that names a formula as written rather than the name of what is missing.
    void LogError(const DBError& error, const unistring& name, bool formula = false) {
        if (error.IsOK()) return;
        if (mLog) mLog->LogError(error, name, formula);
        SetError(error);
    }

    // Types

    void ReadFieldType(const TF_XML_Result* element) {
        unistring text;
        Definition::FieldType type = Definition::FieldType::kNormal;
        // There are three outcomes: a known word gives its type, a missing attribute is logged and
        // leaves Normal, and an unknown word gives Invalid. The word that the table itself holds
        // for Invalid is refused like an unknown one, so a document cannot ask for that type
        // without an error.
        if (!Attribute(element, sFieldTypeAttr, text, false)) {
            LogError(element->name, Error::kDataMissing, unistring(sFieldTypeAttr));
        } else if (!NumberOf(kFieldTypes, text, type) || type == Definition::FieldType::kInvalid) {
            type = Definition::FieldType::kInvalid;
            LogWordNotTaken(sFieldTypeAttr, Error::kWrongFieldType, text, kFieldTypes);
        }
        // The type is stored even after an error, so that the later readers find a definite type
        // on the field instead of the one it had before.
        mField.SetFieldType(type);
    }

    // Works like ReadFieldType but with other fallbacks: a missing attribute leaves text, an
    // unknown word gives the type None. Both are logged, and the field receives a data type in
    // either case.
    void ReadDataType(const TF_XML_Result* element) {
        unistring text;
        DBDataType type = DBDataType::kText;
        if (!Attribute(element, sFieldDataTypeAttr, text, false)) {
            LogError(element->name, Error::kDataMissing, unistring(sFieldDataTypeAttr));
        } else if (!NumberOf(kDataTypes, text, type)) {
            type = DBDataType::kNone;
            LogWordNotTaken(sFieldDataTypeAttr, Error::kWrongDataType, text, kDataTypes);
        }
        mField.SetDataType(type);
    }

    // Children

    void ReadOptions(const TF_XML_Result* element) {
        // The cast is there because the helper takes a pointer to a non-const element, while this
        // reader holds the tree as const. Tags and the source GUID are taken from the element as a
        // whole, before the walk over its children.
        ObjectTransferUtility::ExtractAndSetTagList(nullptr, *mResults, const_cast<TF_XML_Result*>(element), &mField);
        CopyPaste_ExtractZeltoSourceGUID(mField, element, mResults);
        const bool calculated = mField.GetFieldType() == Definition::FieldType::kCalculated;
        for (const TF_XML_Result* child = element->FirstChild(); child; child = child->next) {
            // Only a calculated field may have a formula directly under "Field". For other types a
            // calculation child falls through the whole chain and is logged as an invalid name.
            if (calculated && ReadCalcFieldOptionsIfPresent(child)) continue;
            // Each reader returns true when the element's name is its own, even if the content had
            // errors or does not apply to this field type. The || chain therefore stops at the
            // first match, and false has to mean "not mine", or a known child would also be logged
            // as unknown.
            if (ReadAutoEnterOptionsIfPresent(child) || ReadValidationOptionsIfPresent(child) ||
                ReadStorageOptionsIfPresent(child) || ReadSummaryFieldOptionsIfPresent(child) ||
                ReadCommentIfPresent(child) || ReadFuriganaOptionsIfPresent(child) || ReadTagListIfPresent(child) ||
                ReadAnnotationIfPresent(child) || ReadDiplayNamesIfPresent(child)) {
                continue;
            }
            LogError(element->name, Error::kInvalidName, child->name);
        }
    }

    /// The first occurrence of the field's own table, which gives the field's calculations their context.
    HBAbstractKey OwnOccurrence() const {
        // Looked up anew at each call, so it follows the catalog as it is at that moment.
        return mFile.GetTableAliasCatalog().GetFirstTableAliasKey(mField.GetTableKey());
    }

    /// A calculated field's formula.
    bool ReadCalcFieldOptionsIfPresent(const TF_XML_Result* child) {
        return ReadCalcIfPresent(child, Selector::kFormula);
    }

    bool ReadCommentIfPresent(const TF_XML_Result* child) {
        if (!IsNamed(child, sCommentElem)) return false;
        static_cast<void>(mField.SetMemberData(KDescription, child->value));
        return true;
    }

    // Shared by every calculation the field can have; the selector decides which slot is filled.
    // The formula is read in the context of the field's own table, with names changed by the remap
    // when there is one.
    bool ReadCalcIfPresent(const TF_XML_Result* child, Selector selector) {
        if (!IsNamed(child, sCalculationElem)) return false;
        const HBAbstractKey occurrence = OwnOccurrence();
        unistring formula = child->value;
        unistring asWritten;
        // `asWritten` is filled by the inner call and passed to LogError by reference, so the
        // entry shows the formula text even though both stand in one statement. Passing a copy
        // would make the text depend on the order in which arguments are evaluated.
        LogError(XMLReadDocumentCalc(formula, mFile.GetTableAliasCatalog(), occurrence, mRemap, true, asWritten),
                 asWritten, true);
        // An empty formula is not stored, so the field keeps the calculation it had in this slot.
        // A formula that comes back with an error but is not empty is still stored, and a failure
        // to store it is logged as an error of its own.
        if (!formula.empty()) LogError(mField.SetCalculation(selector, occurrence, Text(formula)), {});
        return true;
    }

    // Auto-enter

    bool ReadAutoEnterOptionsIfPresent(const TF_XML_Result* element) {
        if (!IsNamed(element, sAutoEnterElem)) return false;
        // The bits are changed in this copy and reach the field only through SetOptions. A helper
        // that sets bits must therefore be handed the copy; bits that it wrote to the field itself
        // would be overwritten at the end.
        uint32_t options = mField.GetOptions();
        // For a calculated field only the always-evaluate flag has a meaning here. The other
        // attributes are not asked for, so their absence is no error, and the children are not
        // visited.
        if (mField.GetFieldType() == Definition::FieldType::kCalculated) {
            ReadFlag(element, sAlwaysEvalAttr, Definition::kAlwaysEvaluate, options, false);
            mField.SetOptions(options);
            return true;
        }
        // Must run before the flags. The value word may switch on constant entry, but the constant
        // flag that follows has the last say: a constant-data word together with a flag of "False"
        // leaves the bit clear, while a missing flag leaves it set and logs the absence.
        ReadAutoEnterType(element, options);
        ReadFlag(element, sAutoEnterConstantAttr, Definition::kEnterConstant, options, true);
        ReadFlag(element, sAutoEnterCalculationAttr, Definition::kEnterCalculation, options, true);
        ReadFlag(element, sAlwaysEvalAttr, Definition::kAlwaysEvaluate, options, false);
        ReadFlag(element, sOverwriteExistingAttr, Definition::kOverwriteExisting, options, false);
        ReadFlag(element, sAutoEnterLookupAttr, Definition::kEnterLookup, options, true);
        unistring allowEditing;
        // The attribute says the opposite of the bit: "True" clears kProhibitModification and any
        // other value sets it. ReadFlag cannot be used because it would set the bit for "True".
        if (Attribute(element, sAllowEditingAttr, allowEditing, true)) {
            options = allowEditing == kTFXML_True ? options & ~uint32_t{Definition::kProhibitModification}
                                                  : options | Definition::kProhibitModification;
        }
        ReadFlag(element, sAutoEnterFuriganaAttr, Definition::kEnterFurigana, options, true);
        for (const TF_XML_Result* child = element->FirstChild(); child; child = child->next) {
            if (IsNamed(child, sSerialElem)) {
                ReadAutoEnterSerialNumber(child, options);
            } else if (IsNamed(child, sConstDataElem)) {
                static_cast<void>(mField.SetMemberData(KAutoValue, child->value));
            } else if (ReadCalcIfPresent(child, Selector::kAutoEnter)) {
            } else if (IsNamed(child, sLookupElem)) {
                ReadAutoEnterLookup(child);
            } else {
                LogError(element->name, Error::kInvalidName, child->name);
            }
        }
        mField.SetOptions(options);
        return true;
    }

    // One attribute covers three kinds of entry: a variable from the table, whose choice is stored
    // on the field beside its bit, the value of the previous record, or constant data. Bits are
    // only added, so a kind set earlier on the field remains. The attribute is optional, as a
    // field may have none of these.
    void ReadAutoEnterType(const TF_XML_Result* element, uint32_t& options) {
        unistring kind;
        if (!Attribute(element, sValueAttr, kind, false)) return;
        Definition::EntryVariable variable;
        if (NumberOf(kEntryVariables, kind, variable)) {
            mField.SetEntryVariable(variable);
            options |= Definition::kEnterVariable;
        } else if (kind == sPreviousRecVal) {
            options |= Definition::kEnterLastVisited;
        } else if (kind == sConstantDataVal) {
            options |= Definition::kEnterConstant;
        } else {
            LogError(unistring(sValueAttr), Error::kInvalidName, kind);
        }
    }

    // The generate word adds one of two separate bits, for a number given on creation or on
    // commit, and neither is cleared here. The three attributes are read independently, so an
    // unknown word does not keep the next value and the increment from being stored.
    void ReadAutoEnterSerialNumber(const TF_XML_Result* serial, uint32_t& options) {
        unistring text;
        if (Attribute(serial, sGenerateAttr, text, true)) {
            if (text == sOnChangeVal) {
                options |= Definition::kEnterSerial;
            } else if (text == sOnCommitVal) {
                options |= Definition::kSerialOnCommit;
            } else {
                LogError(unistring(sGenerateAttr), Error::kInvalidName, text);
            }
        }
        // The next value is passed on as text, not as a number, and the field decides whether it
        // accepts it; its refusal is logged without a name. The increment, in contrast, is
        // converted to a 32-bit integer first.
        if (Attribute(serial, sNextValueAttr, text, true)) LogError(mField.SetNextSerialValue(text), {});
        if (Attribute(serial, sIncrementAttr, text, true)) {
            mField.SetSerialIncrement(static_cast<int32_t>(text.StringToNum()));
        }
    }

    void ReadAutoEnterLookup(const TF_XML_Result* element) {
        // Starts from a fresh definition, not from the field's present lookup, so whatever the
        // element leaves out takes the default of LookupDef. The finished definition replaces the
        // old one in a single call.
        DBField::LookupDef lookup;
        for (const TF_XML_Result* child = element->FirstChild(); child; child = child->next) {
            unistring text;
            if (ReadFieldSpec(child, lookup.source, true)) {
            } else if (IsNamed(child, sTableAliasElem)) {
                ReadContextTable(child, lookup.context);
            } else if (IsNamed(child, sNoMatchCopyOptElem)) {
                if (Attribute(child, sValueAttr, text, true) && !NumberOf(kLookupCopyOptions, text, lookup.noMatch)) {
                    lookup.noMatch = DBField::LookupDef::NoMatch::kDoNotCopy;
                    LogError(unistring(sValueAttr), Error::kInvalidName, text);
                }
            } else if (IsNamed(child, sCopyConstantValElem)) {
                // Children are handled in document order, so the constant is kept only if the
                // no-match option stood before it and chose the constant. Otherwise the element is
                // accepted without an error and its text is ignored.
                if (lookup.noMatch == DBField::LookupDef::NoMatch::kConstant) {
                    static_cast<void>(mField.SetMemberData(KLookupValue, child->value));
                }
            } else if (IsNamed(child, sCopyEmptyContentElem)) {
                if (Attribute(child, sValueAttr, text, true)) lookup.copyEmpty = text == kTFXML_True;
            } else {
                LogError(element->name, Error::kInvalidName, child->name);
            }
        }
        mField.SetLookupDef(lookup);
    }

    /// The occurrence that a lookup starts from: one of the field's own table in its own file, else the first one.
    void ReadContextTable(const TF_XML_Result* element, HBAbstractKey& key) {
        unistring name;
        if (Attribute(element, sNameAttr, name, false)) {
            // The remap comes before the lookup, because the catalog knows only the names used in
            // this file.
            if (mRemap) mRemap->RemapTableName(name);
            const M_DBNameList* occurrences = mFile.GetTableAliasCatalog().GetNameList();
            if (occurrences && occurrences->GetKeyByName(name, key)) {
                const DBTableAlias occurrence(mFile.GetTableAliasCatalog(), key);
                // A name that exists but belongs to another table or file cannot be the start of
                // this field's lookup. It is replaced without a log entry, unlike a name that is
                // not found, which is logged before the same fallback applies.
                if (occurrence.GetBaseTableFile() != &mFile || occurrence.GetBaseTableKey() != mField.GetTableKey()) {
                    key = KUnknown;
                }
            } else {
                key = KUnknown;
                LogError(Error::kTableMissing, name);
            }
        }
        if (key == KUnknown) key = OwnOccurrence();
    }

    /// A "Field" child: the field that it names, through its "table" when `withTable`, else in the field's own table.
    bool ReadFieldSpec(const TF_XML_Result* element, DBFieldSpec& spec, bool withTable) {
        if (!IsNamed(element, sFieldElem)) return false;
        // Without a table the occurrence stays unknown in the finished spec, and the name is
        // sought in the catalog that holds this field. This form serves summary and furigana
        // sources, which lie in the field's own table.
        HBAbstractKey occurrence = KUnknown;
        const DBFieldCatalog* fields = &mField.GetCatalog();
        if (withTable) {
            unistring table;
            if (Attribute(element, sTableAliasAttr, table, false)) {
                if (mRemap) mRemap->RemapTableName(table);
                const M_DBNameList* occurrences = mFile.GetTableAliasCatalog().GetNameList();
                if (!occurrences || !occurrences->GetKeyByName(table, occurrence)) {
                    occurrence = KUnknown;
                    LogError(Error::kTableMissing, table);
                }
                // The field name must be sought in the table that the occurrence shows, not in the
                // field's own. When "table" is missing, the own occurrence and the own catalog go
                // together.
                fields = &mFile.GetFieldCatalog(occurrence);
            } else {
                occurrence = OwnOccurrence();
            }
        }
        unistring name;
        // Still true without a name: the child was a "Field" and has been dealt with. The spec
        // then keeps what the caller put in it.
        if (!Attribute(element, sNameAttr, name, true)) return true;
        // The occurrence has to be known by now, as the remap receives it together with the field
        // name.
        if (mRemap) mRemap->RemapFieldName(occurrence, name);
        HBAbstractKey field;
        const M_DBNameList* names = fields->GetNameList();
        if (!names || !names->GetKeyByName(name, field)) {
            field = KUnknown;
            LogError(Error::kFieldMissing, name);
        }
        // The repetition already in the spec is the default when the attribute is missing. A field
        // that was not found still produces a spec, with an unknown key, so the repetition and the
        // occurrence are kept.
        int16_t repetition = spec.GetRepetition();
        unistring text;
        if (Attribute(element, sRepetitionAttr, text, false)) repetition = static_cast<int16_t>(text.StringToNum());
        spec = DBFieldSpec(occurrence, field, repetition);
        return true;
    }

    // Validation

    bool ReadValidationOptionsIfPresent(const TF_XML_Result* element) {
        if (!IsNamed(element, sValidationElem)) return false;
        const Definition definition = mField.GetFieldDefinition();
        // Calculated and summary fields take no validation; the element counts as recognised but
        // nothing in it is read or logged.
        if (definition.IsCalculated() || definition.IsSummary()) return true;
        uint32_t rules = definition.validation;
        unistring text;
        if (Attribute(element, sTypeAttr, text, true)) {
            // Clearing the bit first makes data entry the result for both the data-entry word and
            // an unknown one; only the unknown one is logged. If the attribute is missing, the
            // rule stays as the field had it.
            rules &= ~uint32_t{Definition::kValidateAlways};
            if (text == sAlwaysVal) {
                rules |= Definition::kValidateAlways;
            } else if (text != sUponDataEntryVal) {
                LogError(unistring(sTypeAttr), Error::kInvalidName, text);
            }
        }
        ReadFlag(element, sAlwaysValidateAttr, Definition::kValidateCalculationAlways, rules, true);
        ReadFlag(element, sValidationValuelistAttr, Definition::kInValueList, rules, true);
        ReadFlag(element, sValidationCalcAttr, Definition::kValidateByCalculation, rules, true);
        ReadFlag(element, sValidationMaxLengthAttr, Definition::kMaxLength, rules, true);
        ReadFlag(element, sValidateMessageAttr, Definition::kCustomMessage, rules, true);
        ReadFlag(element, sValidateMessageCalcAttr, Definition::kCalculatedMessage, rules, true);
        for (const TF_XML_Result* child = element->FirstChild(); child; child = child->next) {
            if (IsNamed(child, sStrictValidationElem)) {
                ReadValidationOption(child, Definition::kNoOverride, rules);
            } else if (IsNamed(child, sStrictDataTypeElem)) {
                ReadStrictDataType(child, rules);
            } else if (IsNamed(child, sNotEmptyElem)) {
                ReadValidationOption(child, Definition::kNotEmpty, rules);
            } else if (IsNamed(child, sUniqueElem)) {
                ReadValidationOption(child, Definition::kUnique, rules);
            } else if (IsNamed(child, sExistingElem)) {
                ReadValidationOption(child, Definition::kExisting, rules);
            } else if (IsNamed(child, sValueListElem)) {
                ReadValueList(child);
            } else if (IsNamed(child, sRangeElem)) {
                ReadRange(child, rules);
            } else if (ReadCalcIfPresent(child, Selector::kValidation)) {
            } else if (IsNamed(child, sMaxDataLengthElem)) {
                if (Attribute(child, sValueAttr, text, true)) {
                    mField.SetValidMaxDataLength(static_cast<uint32_t>(text.StringToNum()));
                }
            } else if (IsNamed(child, sErrorMessageElem)) {
                static_cast<void>(mField.SetMemberData(KMessage, child->value));
            } else if (child->FirstChild()) {
                // Whatever holds a formula is taken as the calculated message's.
                child->MarkRead();
                ReadCalcIfPresent(child->FirstChild(), Selector::kValidationMessage);
            } else if (!IsNamed(child, sErrorMessageCalcElem)) {
                LogError(element->name, Error::kInvalidName, child->name);
            }
        }
        mField.SetValidationOptions(rules);
        return true;
    }

    /// "value" "True" sets the rule, anything else clears it; a missing one is error 408.
    void ReadValidationOption(const TF_XML_Result* element, uint32_t rule, uint32_t& rules) {
        unistring value;
        if (!Attribute(element, sValueAttr, value, false)) {
            LogError(element->name, Error::kWrongDataType, unistring(sValueAttr));
            return;
        }
        rules = value == kTFXML_True ? rules | rule : rules & ~rule;
    }

    // The kinds are separate bits and are only added: a known word sets its own and leaves the
    // other two as they were.
    void ReadStrictDataType(const TF_XML_Result* element, uint32_t& rules) {
        unistring value;
        if (!Attribute(element, sValueAttr, value, false)) {
            LogError(element->name, Error::kWrongDataType, unistring(sValueAttr));
        } else if (value == sNumericVal) {
            rules |= Definition::kStrictNumber;
        } else if (value == sFourDigitYearVal) {
            rules |= Definition::kStrictFourDigitYear;
        } else if (value == sTimeOfDayVal) {
            rules |= Definition::kStrictTimeOfDay;
        } else {
            LogError(unistring(sValueAttr), Error::kInvalidName, value);
        }
    }

    void ReadValueList(const TF_XML_Result* element) {
        unistring name;
        if (!Attribute(element, sNameAttr, name, true)) return;
        HBAbstractKey list;
        const M_DBNameList* lists = mFile.GetValueListCatalog().GetNameList();
        if (!lists || !lists->GetKeyByName(name, list)) {
            // An unknown list is logged and the unknown key is stored, so the field does not go on
            // pointing to a list it had before.
            list = KUnknown;
            LogError(Error::kValueListMissing, name);
        }
        mField.SetValidValueListKey(list);
    }

    // The limits are stored only as a pair. The parent carries no flag for this rule, so it is the
    // presence of the element that switches it on.
    void ReadRange(const TF_XML_Result* element, uint32_t& rules) {
        unistring from;
        unistring to;
        if (Attribute(element, sFromAttr, from, false) && Attribute(element, sToAttr, to, false)) {
            mField.SetValidRangeValues(from, to);
        } else {
            LogError(element->name, Error::kDataMissing, unistring(sFromAttr));
        }
        rules |= Definition::kInRange;
    }

    // Storage

    bool ReadStorageOptionsIfPresent(const TF_XML_Result* element) {
        if (!IsNamed(element, sStorageElem)) return false;
        // A summary field has no storage options of its own, so its element is accepted and
        // skipped.
        if (mField.GetFieldType() == Definition::FieldType::kSummary) return true;
        unistring text;
        if (Attribute(element, sRepetitionsAttr, text, false)) {
            mField.SetMaxRepetitions(static_cast<uint16_t>(text.StringToNum()));
        }
        uint32_t options = mField.GetOptions();
        ReadFlag(element, sGlobalAttr, Definition::kGlobal, options, true);
        if (Attribute(element, sStoreCalcResultsAttr, text, false)) {
            // Two bits state a negative, "unstored" and "no automatic indexing", while the
            // attributes state the positive. "True" therefore clears the bit and any other value
            // sets it; a missing attribute leaves it alone.
            options =
                text == kTFXML_True ? options & ~uint32_t{Definition::kUnstored} : options | Definition::kUnstored;
        }
        if (Attribute(element, sAutoIndexAttr, text, false)) {
            options = text == kTFXML_True ? options & ~uint32_t{Definition::kNoAutoIndex}
                                          : options | Definition::kNoAutoIndex;
        }
        ReadRemoteStorage(FindChildNamed(element, kTFXML_Remote), options);
        // The options must be on the field before the definition is fetched, because the test
        // below has to see the global and unstored bits just read. For an element that makes the
        // field global, for instance, the index attribute is then not consulted.
        mField.SetOptions(options);
        const Definition definition = mField.GetFieldDefinition();
        if (!definition.IsGlobal() && !definition.Has(Definition::kUnstored) && !definition.IsContainer() &&
            Attribute(element, sIndexAttr, text, false)) {
            Definition::IndexChoice choice = Definition::IndexChoice::kNone;
            if (!NumberOf(kIndexChoices, text, choice)) {
                choice = Definition::IndexChoice::kNone;
                LogError(unistring(sIndexAttr), Error::kInvalidName, text);
            }
            mField.SetIndexingChoice(choice);
        }
        if (Attribute(element, sLanguageAttr, text, false)) {
            mField.SetIndexLanguage(Locale::GetTypeFromNonLocalizedName(text));
        }
        return true;
    }

    // No remote element means the data stays inside the file, so the external bit is cleared.
    // Otherwise the base directory is handled first, then the storage is settled as secure or
    // open.
    void ReadRemoteStorage(const TF_XML_Result* remote, uint32_t& options) {
        if (!remote) {
            options &= ~uint32_t{Definition::kExternalStorage};
            return;
        }
        unistring text;
        if (Attribute(remote, kTFXML_RelativeTo, text, true))
            ReadBaseDirectory(remote, static_cast<uint32_t>(text.StringToNum()));
        // The kind of storage says again what the child element tells, and tells it alone where the child is missing.
        unistring type;
        const bool secure = Attribute(remote, sTypeAttr, type, false) && type == kTFXML_Secure;
        // The child elements outrank the type attribute. A secure child decides at once; the
        // attribute decides only when there is no location child. So type "Secure" beside a
        // location still ends as open storage.
        if (FindChildNamed(remote, kTFXML_Secure) || (secure && !FindChildNamed(remote, kTFXML_Location))) {
            options |= Definition::kExternalStorage;
            options &= ~uint32_t{Definition::kOpenStorage};
            ReadFlag(remote, kTFXML_WithLessFolder, Definition::kFewerFolders, options, false);
            return;
        }
        // A field stored openly without a formula for its place has an empty location, as the writer writes it.
        const TF_XML_Result* location = FindChildNamed(remote, kTFXML_Location);
        // The formula is optional, the location element is not. An element without a formula
        // passes quietly, and only a missing location is logged; the field is stored openly in
        // both cases.
        if (!ReadCalcIfPresent(FindChildNamed(location, sCalculationElem), Selector::kStorageLocation) && !location) {
            LogError(remote->name, Error::kDataMissing, unistring(kTFXML_Location));
        }
        options |= Definition::kExternalStorage | Definition::kOpenStorage;
    }

    /// The field keeps the id. An id that the file has no folder for gets one, with the path when one is given; the
    /// catalog chooses the id of a new folder, which the field then keeps.
    void ReadBaseDirectory(const TF_XML_Result* remote, uint32_t id) {
        DBBaseDirectoryCatalog& directories = mFile.GetBaseDirectoryCatalog();
        // The folder's path and whether it is absolute, which a folder that the file has under the id says again.
        unistring path;
        const bool named = Attribute(remote, kTFXML_RelativeToPath, path, false);
        unistring absolute;
        // Only "True" makes the path absolute; a missing attribute counts as relative.
        const bool relative =
            !(Attribute(remote, kTFXML_RelativeToAbsolute, absolute, false) && absolute == kTFXML_True);
        // A folder that exists under the id is used as it is, and the path in the document is not
        // compared with it. For example, id 7 that is absent here may lead to a new folder 3, and
        // the field gets 3. If creation fails, the field gets 7.
        if (id != DBBaseDirectoryEntry::kNoEntry && !directories.MemberExists(HBInt32Key(id))) {
            uint32_t created = DBBaseDirectoryEntry::kNoEntry;
            const Error error =
                named ? directories.CreateNewEntry(path, relative, created) : directories.CreateDefaultEntry(created);
            if (!error) id = created;
        }
        mField.SetBaseDirectory(id);
    }

    // Summary

    bool ReadSummaryFieldOptionsIfPresent(const TF_XML_Result* element) {
        if (!IsNamed(element, sSummaryInfoElem)) return false;
        if (mField.GetFieldType() != Definition::FieldType::kSummary) return true;
        // Starts from the field's present definition, so an attribute or child that is missing
        // leaves that part unchanged.
        SummaryDef summary = mField.GetSummaryDef();
        unistring text;
        // The operation is needed before the additional field, since it decides below whether that
        // field is read through a table occurrence.
        if (Attribute(element, sOperationAttr, text, true)) ReadSummaryFieldOperation(text, summary);
        if (Attribute(element, sSummarizeRepAttr, text, true)) {
            summary.flags &= ~SummaryDef::kIndividualRepetitions;
            if (text == sIndividuallyVal) {
                summary.flags |= SummaryDef::kIndividualRepetitions;
            } else if (text != sTogetherVal) {
                LogError(unistring(sSummarizeRepAttr), Error::kInvalidName, text);
            }
        }
        // ReadFlag works on 32 bits while the summary keeps its flags in 8, so they are widened
        // for the call and narrowed afterwards. Only kRestartPerGroup can change in between.
        uint32_t flags = summary.flags;
        ReadFlag(element, sRestartForEachSortedGroupAttr, SummaryDef::kRestartPerGroup, flags, true);
        summary.flags = static_cast<uint8_t>(flags);
        DBFieldSpec spec;
        if (const TF_XML_Result* field = FindChildNamed(element, sSummaryFieldElem);
            field && ReadFieldSpec(field->FirstChild(), spec, false)) {
            summary.field = spec;
        }
        if (const TF_XML_Result* field = FindChildNamed(element, sAdditionalFieldElem);
            field && ReadFieldSpec(field->FirstChild(), spec, summary.operation != SummaryDef::Operation::kAverage)) {
            summary.auxField = spec;
        }
        mField.SetSummaryDef(summary);
        return true;
    }

    void ReadSummaryFieldOperation(const unistring& text, SummaryDef& summary) {
        for (const SummaryWord& word : kSummaryOperations) {
            // A row holds two words for the same operation, one without and one with its flag. The
            // plain word clears that flag and the other sets it, so a flag left from an earlier
            // definition does not survive; rows without a flag leave the flags alone.
            const bool plain = text == word.plain;
            if (!plain && text != word.withFlag) continue;
            summary.operation = static_cast<SummaryDef::Operation>(word.operation);
            if (word.flag) summary.flags = plain ? summary.flags & ~word.flag : summary.flags | word.flag;
            return;
        }
        // An unknown word falls back to a total, so the summary still has a definite operation;
        // the flags are not changed.
        summary.operation = SummaryDef::Operation::kTotal;
        LogError(unistring(sOperationAttr), Error::kInvalidName, text);
    }

    // The rest

    bool ReadFuriganaOptionsIfPresent(const TF_XML_Result* element) {
        if (!IsNamed(element, sFuriganaElem)) return false;
        DBField::YomiganaInput mode = DBField::YomiganaInput::kAsEntered;
        unistring text;
        if (Attribute(element, sInputModeAttr, text, true) && !NumberOf(kFuriganaModes, text, mode)) {
            mode = DBField::YomiganaInput::kAsEntered;
            LogError(unistring(sInputModeAttr), Error::kInvalidName, text);
        }
        DBFieldSpec source;
        // The mode is stored only together with a source, so it is dropped when the first child is
        // not a "Field". The source is a field of the same table, hence the key alone is enough.
        if (ReadFieldSpec(element->FirstChild(), source, false)) mField.SetYomiganaInput(mode, source.GetFieldKey());
        return true;
    }

    bool ReadTagListIfPresent(const TF_XML_Result* element) {
        // The name is compared here without regard to case, not through IsNamed, so the element is
        // marked as read by hand. The annotation and display name readers do the same.
        if (!element->name.CaseInsensitiveEqual(kXMLEngine_TagList_Tag)) return false;
        element->MarkRead();
        const DBObjectTags tags(element->value);
        for (const unistring& tag : tags.GetValues()) {
            // A primary tag is not copied as such: the field receives the possible-secondary tag
            // in its place. The default object tag is left out, and all other tags are added
            // unchanged.
            if (tag.CaseInsensitiveEqual(DBObjectTags::kPrimaryTag)) {
                mField.AddTag(unistring(DBObjectTags::kPossibleSecondaryTag));
            } else if (tag != DBObjectTags::kDefaultObjectTag) {
                mField.AddTag(tag);
            }
        }
        return true;
    }

    bool ReadAnnotationIfPresent(const TF_XML_Result* element) {
        if (!element->name.CaseInsensitiveEqual(kXMLEngine_Annotation_Tag)) return false;
        element->MarkRead();
        const TF_XML_Result* text = element->FirstChild();
        // Only the first child is considered as the text. The annotation is recognised even
        // without one, and then the field's present annotation stays.
        if (text && IsNamed(text, kXMLEngine_Text_Tag))
            static_cast<void>(mField.SetMemberData(KAIAnnotation, text->value));
        return true;
    }

    bool ReadDiplayNamesIfPresent(const TF_XML_Result* element) {
        if (!element->name.CaseInsensitiveEqual(kXMLEngine_DisplayNames_Tag)) return false;
        element->MarkRead();
        unistring enable;
        // The setting is only ever switched on here; a missing attribute or another value leaves
        // it as it was. The calculation is read in either case, so a formula can be stored while
        // display names are not enabled.
        if (Attribute(element, kXMLEngine_enable_Attribute, enable, false) &&
            enable.CaseInsensitiveEqual(kTFXML_True)) {
            mField.SetHasDisplayNames(true);
        }
        ReadCalcIfPresent(FindChildNamed(element, sCalculationElem), Selector::kDisplayName);
        return true;
    }

    RefCountedObjPtr<TF_XML_Results>& mResults;
    DBField& mField;
    const DBTableFieldNameRemap* mRemap;
    ItemImportEventLogger* mLog;
    const DBFileUser& mFile;
    DBError mError;
};

}  // namespace

DBError XMLField_Read(RefCountedObjPtr<TF_XML_Results>& results, DBField& field, const TF_XML_Result* element,
                      const DBTableFieldNameRemap* remap, ItemImportEventLogger* log) {
    // The reader is a temporary for this one element, so no error or state carries over from one
    // field to the next.
    return XMLFieldReader(results, field, remap, log).Read(element);
}

}  // namespace Zelto
