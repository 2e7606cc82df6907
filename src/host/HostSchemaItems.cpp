#include "host/HostSchemaItems.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "basekit/text/Text.h"
#include "basekit/thread/Task.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/script/ScanScript.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/classic/FunctionItemEx.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/ScriptItemEx.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/TableItemEx.h"
#include "engine/xml/classic/ThemeItemEx.h"
#include "engine/xml/classic/Vocabulary.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLFunction.h"
#include "engine/xml/classic/XMLValueList.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"
#include "host/HostError.h"
#include "strings/logs.h"

namespace Zelto {
namespace {

using Results = RefCountedObjPtr<TF_XML_Results>;

/// What a pasted item names and the file lacks.
constexpr Error::Code kMissingReferences[] = {
    Error::kFieldMissing,        Error::kRelationshipMissing, Error::kScriptMissing,
    Error::kLayoutMissing,       Error::kTableMissing,        Error::kValueListMissing,
    Error::kPrivilegeSetMissing, Error::kFunctionMissing,     Error::kFileReferenceMissing,
    Error::kMenuSetMissing,      Error::kCalcOperandExpected, Error::kCalcFunctionNotFound,
};

/// What the formula parser answers for a formula that does not read, which a pasted item keeps as a comment: also one
/// that no file could keep as written, nested too deep or binding too many names.
constexpr Error::Code kUnreadFormulas[] = {
    Error::kCalcError,
    Error::kCalcTooFewParameters,
    Error::kCalcTooManyParameters,
    Error::kCalcUnexpectedEnd,
    Error::kCalcUnterminatedComment,
    Error::kCalcUnterminatedText,
    Error::kCalcUnbalancedParenthesis,
    Error::kCalcNameInUse,
    Error::kCalcListNotAllowed,
    Error::kCalcOperatorExpected,
    Error::kCalcVariableRedefined,
    Error::kCalcFieldExpected,
    Error::kCalcInvalidGetParameter,
    Error::kCalcSummaryFieldExpected,
    Error::kCalcInvalidBreakField,
    Error::kCalcInvalidToken,
    Error::kCalcNestedTooDeep,
    Error::kCalcTableNotFound,
};

/// Keeps the first error that fails the paste: a reference to what the file lacks, and a formula that does not read,
/// have been logged, and the item keeps the one as a missing reference and the other as a comment.
void KeepFailure(Error& result, const Error& error) {
    if (!HostSchemaItems::IsMissingReference(error) && !HostSchemaItems::IsUnreadFormula(error))
        result.KeepFirst(error);
}

/// The fields of a table, which come along with it and keep their keys where they can.
class HostTableEx : public DBTableExBase {
public:
    using DBTableExBase::DBTableExBase;

private:
    DBError CreateTableContent(const TableEx& source) override {
        DBFieldCatalog& fields = mCatalog.GetFileUser().GetFieldCatalog(mKey);
        DBError result;
        for (std::unique_ptr<FieldEx>& field : CollectSourceFields(source)) {
            auto& destination =
                mFields.emplace_back(std::make_unique<DBFieldEx>(fields, mRemap, mLogger), std::move(field));
            result.KeepFirst(destination.first->Create(*destination.second));
        }
        return result;
    }

    DBError ReadTableContent(const TableEx&) override {
        DBError result;
        for (auto& [destination, source] : mFields) {
            if (destination->GetKey() != KUnknown) KeepFailure(result, destination->Read(*source));
        }
        return result;
    }

    /// The fields of an element's "FieldCatalog", or those of a table of a file.
    static std::vector<std::unique_ptr<FieldEx>> CollectSourceFields(const TableEx& source) {
        std::vector<std::unique_ptr<FieldEx>> fields;
        if (const Results* results = source.GetXMLResults()) {
            const TF_XML_Result* catalog = FindChildNamed(source.GetItemNode(), sFieldCatalogElem);
            for (TF_XML_Result* field = catalog ? catalog->FirstChild() : nullptr; field; field = field->next) {
                if (field->name == sFieldElem) fields.push_back(std::make_unique<XMLFieldEx>(*results, field));
            }
        } else if (const auto* table = dynamic_cast<const DBTableExBase*>(&source)) {
            DBFieldCatalog& catalog = table->GetParentCatalog().GetFileUser().GetFieldCatalog(table->GetStoredKey());
            for (DBKeyIterator<DBFieldCatalog, DBField> field(catalog); field.Next();) {
                fields.push_back(std::make_unique<DBFieldEx>(catalog, field.GetCurrentKey()));
            }
        }
        return fields;
    }

    std::vector<std::pair<std::unique_ptr<DBFieldEx>, std::unique_ptr<FieldEx>>> mFields;
};

/// A "BaseTable" element with its "FieldCatalog".
class HostXMLTableEx : public XMLTableExBase {
public:
    using XMLTableExBase::XMLTableExBase;

private:
    DBError WriteTableContent(TF_XML_Result* element, const TableEx& source) override {
        Results results = mXML.GetResults();
        if (source.GetXMLResults()) {
            if (const TF_XML_Result* catalog = FindChildNamed(source.GetItemNode(), sFieldCatalogElem)) {
                results->DuplicateNode(catalog, element);
            }
        } else if (const auto* table = dynamic_cast<const DBTableExBase*>(&source)) {
            XMLField::GetCatalogNode(element, results,
                                     table->GetParentCatalog().GetFileUser().GetFieldCatalog(table->GetStoredKey()));
        }
        return {};
    }
};

/// A script whose steps come from a "Script" element or from a script of a file.
class HostScriptEx : public TFScriptExBase {
public:
    using TFScriptExBase::TFScriptExBase;

    /// Whether the element had more steps than a script keeps, so that the script took none and is to go.
    bool IsLeftOut() const { return mLeftOut; }

private:
    DBError ReadScriptContent(TFScript& script, const ScriptEx& source) override;

    bool mLeftOut = false;
};

/// A "Script" element with its "Step" children, or a folder's "Group".
class HostXMLScriptEx : public XMLScriptExBase {
public:
    using XMLScriptExBase::XMLScriptExBase;

    DBError Read(const ItemEx& item) override {
        const auto* source = dynamic_cast<const TFScriptExBase*>(&item);
        if (!source) return {};
        Results results = mXML.GetResults();
        TFScript& script = source->GetScript();
        TF_XML_Result* element = nullptr;
        if (script.GetMemberFlags() & DBCatalogMember::kFolderStart) {
            element = XMLScriptUtils::GenerateScriptGroup(results, mXML.GetParent(), script);
        } else {
            element = XMLScriptUtils::GenerateScript(results, mXML.GetParent(), script, true, true, true);
            ScriptStepListIter steps = script.GetStepList();
            const XMLScriptStep::Items items(steps.GetList());
            for (const ScriptStep& step : *steps) {
                XMLScriptStep::GenerateScriptStep(results, element, items, step, false, false, false);
            }
        }
        mXML.Bind(element);
        return {};
    }
};

DBError HostScriptEx::ReadScriptContent(TFScript& script, const ScriptEx& source) {
    mSteps = script.GetStepList();
    DBError result;
    if (const auto* element = dynamic_cast<const XMLScriptExBase*>(&source)) {
        const TF_XML_Result* node = element->GetElement();
        // A script cut short would run other than written: one longer than a script keeps goes in nowhere.
        uint64_t listed = 0;
        for (const TF_XML_Result* step = node ? node->FirstChild() : nullptr; step; step = step->next) {
            listed += step->name == sScriptStep;
        }
        if (listed > static_cast<uint64_t>(ScriptStepList::kMaxSteps)) {
            mLeftOut = true;
            // The steps are passed over on purpose, and the script is named as left out.
            if (node) element->GetResults()->MarkReadWhole(node);
            if (ItemImportEventLogger* log = GetLogger()) {
                log->Log(StringId::kTransferScriptTooLong, Error(Error::kTakenInPart).GetNumber(), script.GetName(),
                         unistring::NumToString(ScriptStepList::kMaxSteps), unistring::NumToString(listed));
            }
            return result;
        }
        for (TF_XML_Result* step = node ? node->FirstChild() : nullptr; step; step = step->next) {
            if (step->name != sScriptStep) continue;
            KeepFailure(
                result,
                TFScriptStepEx(mSteps, -1, mRemappings, mLogger).Read(XMLScriptStepEx(element->GetResults(), step)));
        }
        // A script whose blocks do not nest would jump anywhere.
        if (const Error blocks = CheckScriptBlocks(mSteps)) {
            if (ItemImportEventLogger* log = GetLogger()) {
                log->LogString(blocks.GetExtendedError()->GetText(), blocks.GetNumber());
            }
            KeepFailure(result, blocks);
        } else if (const Error open = FindUnclosedBlock(mSteps)) {
            if (ItemImportEventLogger* log = GetLogger()) {
                log->LogString(open.GetExtendedError()->GetText(), open.GetNumber());
            }
        }
    } else if (const auto* file = dynamic_cast<const TFScriptExBase*>(&source)) {
        ScriptStepListIter steps = file->GetScript().GetStepList();
        for (int16_t index = 0; index < steps.GetCount(); ++index) {
            KeepFailure(
                result,
                TFScriptStepEx(mSteps, -1, mRemappings, mLogger).Read(TFScriptStepEx(steps, index, nullptr, nullptr)));
        }
    }
    return result;
}

/// One pasted item: the file-side item, the element it comes from and the item that reads that element.
struct PastedItem {
    std::unique_ptr<DBCatalogMemberEx> destination;
    TF_XML_Result* element;
    std::unique_ptr<CatalogMemberEx> source;
};

/// The items of a snippet, by kind in the order in which they are pasted.
struct Paste {
    Paste(TFFileUser& file, const Results& snippet, ItemImportEventLogger& log, HostSchemaItems::OnStop onStop)
        : mFile(file), mSnippet(snippet), mLog(log), mOnStop(onStop) {
        mTableRemap.SetFunctionRemap(&mFunctionRemap);
    }

    void Collect(TF_XML_Result* parent, bool functions) {
        parent->MarkRead();
        for (TF_XML_Result* element = parent->FirstChild(); element; element = element->next) {
            const unistring& name = element->name;
            if (name == sTableElem) {
                Add(mTables, std::make_unique<HostTableEx>(mFile.GetTableCatalog(), &mTableRemap, &mLog), element,
                    std::make_unique<HostXMLTableEx>(mSnippet, element));
            } else if (name == sValueListCatalogElem) {
                Collect(element, false);
            } else if (name == sValueListElem) {
                Add(mValueLists, std::make_unique<DBValueListEx>(mFile.GetValueListCatalog(), &mLog), element,
                    std::make_unique<XMLValueListEx>(mSnippet, element));
            } else if (name == sCustomFunctionCatalogElem) {
                Collect(element, true);
            } else if (name == sCustomFunctionElem || (functions && name == kTFXML_Group)) {
                Add(mFunctions, std::make_unique<DBFunctionEx>(mFile.GetFunctionCatalog(), &mFunctionRemap, &mLog),
                    element, std::make_unique<XMLFunctionEx>(mSnippet, element));
            } else if (name == sScript || name == kTFXML_Group) {
                Add(mScripts, std::make_unique<HostScriptEx>(mFile.GetScriptCatalog(), &mScriptRemap, &mLog), element,
                    std::make_unique<HostXMLScriptEx>(mSnippet, element));
            } else if (name == kTFXML_Theme) {
                Add(mThemes, std::make_unique<DBThemeEx>(mFile.GetThemeCatalog(), &mLog), element,
                    std::make_unique<XMLThemeEx>(mSnippet, element));
            } else {
                mLog.LogError(parent->name, Error::kInvalidName, name);
            }
        }
    }

    Error Run() {
        // The paste shows its progress, a step for each item in each of its two passes, and a cancelled one ends after
        // the item in hand, taking back what it created unless the caller drops the file whole.
        int64_t items = 0;
        for (std::vector<PastedItem>* kind : Kinds()) items += static_cast<int64_t>(kind->size());
        Task task(0, Task::kCancellable, 0, 2 * items);
        task.Begin();
        std::vector<PastedItem*> created;
        for (std::vector<PastedItem>* kind : Kinds()) {
            for (PastedItem& item : *kind) {
                if (!task.Step()) return Stopped(created);
                if (const DBError error = item.destination->Create(*item.source);
                    error && error != Error::kNameAwkwardInFormulas) {
                    static_cast<void>(item.destination->Delete());
                    TakeBack(created);
                    return error;
                }
                created.push_back(&item);
            }
            if (kind == &mTables) AddOccurrences();
        }
        // Functions read first, so that the formulas of fields and steps find them with their parameters.
        Error result;
        for (std::vector<PastedItem>* kind : {&mFunctions, &mTables, &mValueLists, &mScripts, &mThemes}) {
            for (PastedItem& item : *kind) {
                if (!task.Step()) return Stopped(created);
                KeepFailure(result, item.destination->Read(*item.source));
                if (const auto* script = dynamic_cast<const HostScriptEx*>(item.destination.get());
                    script && script->IsLeftOut()) {
                    static_cast<void>(item.destination->Delete());
                }
                // Each item is read once: what it made of its element goes back to its packing.
                mSnippet->Fold(item.element);
            }
        }
        return result;
    }

private:
    static void Add(std::vector<PastedItem>& kind, std::unique_ptr<DBCatalogMemberEx> destination,
                    TF_XML_Result* element, std::unique_ptr<CatalogMemberEx> source) {
        element->MarkRead();
        kind.push_back({std::move(destination), element, std::move(source)});
    }

    /// The order of the create pass.
    std::vector<std::vector<PastedItem>*> Kinds() { return {&mTables, &mValueLists, &mFunctions, &mScripts, &mThemes}; }

    /// A new table is not shown until it has an occurrence, which gives its fields' formulas their context. Its name
    /// is free among the occurrences already.
    void AddOccurrences() {
        for (PastedItem& item : mTables) {
            const HBAbstractKey table = item.destination->GetStoredKey();
            if (table == KUnknown || mFile.GetTableAliasCatalog().GetFirstTableAliasKey(table) != KUnknown) continue;
            DBTableAlias occurrence(mFile.GetTableAliasCatalog());
            if (occurrence.Create()) continue;
            static_cast<void>(occurrence.SetName(item.destination->GetName()));
            occurrence.SetBaseTableFile(KLocalToFile);
            occurrence.SetBaseTableKey(table);
            if (occurrence.Commit()) occurrence.Abort();
        }
    }

    Error Stopped(std::vector<PastedItem*>& created) const {
        if (mOnStop == HostSchemaItems::OnStop::kTakeBack) TakeBack(created);
        return Error::kUserCanceled;
    }

    /// Deletes what was created, newest first.
    static void TakeBack(std::vector<PastedItem*>& created) {
        for (auto item = created.rbegin(); item != created.rend(); ++item) {
            static_cast<void>((*item)->destination->Delete());
        }
    }

    TFFileUser& mFile;
    Results mSnippet;
    ItemImportEventLogger& mLog;
    HostSchemaItems::OnStop mOnStop;
    TFTableNameRemap mTableRemap;
    DBFunctionNameRemap mFunctionRemap;
    TFScriptExBase::Remappings mScriptRemap;
    std::vector<PastedItem> mTables, mValueLists, mFunctions, mScripts, mThemes;
};

/// The catalog's element with the chosen members in full, in the catalog's order; nothing when none is chosen.
template <class Writer, class Member, class Catalog, class Takes>
void WriteChosen(Results& snippet, TF_XML_Result* root, Catalog& catalog, XMLWord element, const Takes& takes) {
    TF_XML_Result* parent = nullptr;
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        if (!takes(key)) continue;
        if (!parent) parent = TF_XML_Translation::AppendChild(snippet, root, element, {});
        Writer::WriteNode(parent, snippet, Member(catalog, key));
    }
}

}  // namespace

RefCountedObjPtr<TF_XML_Results> HostSchemaItems::Copy(TFFileUser& file, const Choice& choice) {
    if (HostError::NotOpen(file)) return nullptr;
    const auto takes = [&choice](Kind kind, const HBAbstractKey& key) { return !choice || choice(kind, key); };
    auto snippet = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* root = SetupDestinationXMLDocument(snippet);
    // A paste reads no display forms.
    const bool showDisplay = XMLField::mShowDisplayCalc;
    XMLField::mShowDisplayCalc = false;
    for (DBKeyIterator<DBTableCatalog, DBTable> table(file.GetTableCatalog()); table.Next();) {
        if (!takes(Kind::kTable, table.GetCurrentKey())) continue;
        HostXMLTableEx(snippet, root, true).Read(HostTableEx(file.GetTableCatalog(), table.GetCurrentKey()));
    }
    if (!choice) {
        XMLValueList::GetCatalogNode(root, snippet, file.GetValueListCatalog());
        XMLFunction::GetCatalogNode(root, snippet, file.GetFunctionCatalog());
    } else {
        WriteChosen<XMLValueList, DBValueList>(snippet, root, file.GetValueListCatalog(), sValueListCatalogElem,
                                               [&](const HBAbstractKey& key) { return takes(Kind::kValueList, key); });
        WriteChosen<XMLFunction, DBFunction>(snippet, root, file.GetFunctionCatalog(), sCustomFunctionCatalogElem,
                                             [&](const HBAbstractKey& key) { return takes(Kind::kFunction, key); });
    }
    for (DBCustomOrderIterator<TFScriptCatalog, TFScript> script(file.GetScriptCatalog()); script.Next();) {
        if (!takes(Kind::kScript, script.GetCurrentKey())) continue;
        HostXMLScriptEx(snippet, root, true).Read(HostScriptEx(file.GetScriptCatalog(), script.GetCurrentKey()));
    }
    XMLField::mShowDisplayCalc = showDisplay;
    return snippet;
}

bool HostSchemaItems::IsMissingReference(const Error& error) {
    return std::ranges::find(kMissingReferences, error.GetCode()) != std::end(kMissingReferences);
}

bool HostSchemaItems::IsUnreadFormula(const Error& error) {
    return std::ranges::find(kUnreadFormulas, error.GetCode()) != std::end(kUnreadFormulas);
}

Error HostSchemaItems::Paste(TFFileUser& file, const RefCountedObjPtr<TF_XML_Results>& snippet,
                             ItemImportEventLogger& log, OnStop onStop) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    TF_XML_Result* root = snippet ? snippet->GetNextPeer(nullptr) : nullptr;
    if (!root || root->name != kTFXML_SnippetParent ||
        snippet->GetAttribute(kTFXML_Type, root) != kTFXML_TFObjectList) {
        return Error::kWrongFileType;
    }
    struct Paste paste(file, snippet, log, onStop);
    paste.Collect(root, false);
    return paste.Run();
}

Error HostSchemaItems::Paste(TFFileUser& file, const Text& snippet, ItemImportEventLogger& log) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    TF_XML xml;
    const auto parser = xml.GetParser(TF_XML_Parser::kDOM);
    const auto settings = parser->GetSettings();
    settings->SetOption(TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks, true);
    if (Error error = parser->Initialize(settings)) return error;
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    const unistring& text = snippet.GetString();
    if (parser->GetResults(parser->GetInputSource(text, false), tree)) return Error::kXMLParseFailed;
    return Paste(file, tree, log);
}

}  // namespace Zelto
