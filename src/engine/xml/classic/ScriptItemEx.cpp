/*
 * Moves scripts and script steps between a file's catalog and their XML form. On import,
 * TFScriptExBase::Create adds an empty script and settles its name and key; Read then opens that
 * script, sets its flags and has the subclass fill in the steps. Steps normally pass through
 * TFScriptStepEx::Read, which has the source write itself into a scratch tree and reads that tree
 * into the step list. Renames and new keys gather in the shared remappings that the step readers
 * are given, so scripts have to be created before steps that refer to them are read.
 */
#include "engine/xml/classic/ScriptItemEx.h"

#include "datacore/file/DBFileUser.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "strings/transfer.h"

namespace Zelto {

TFScriptExBase::TFScriptExBase(TFScriptCatalog& catalog, const HBSerialKey<5>& key)
    : DBCatalogMemberEx(key), mCatalog(catalog) {}

TFScriptExBase::TFScriptExBase(TFScriptCatalog& catalog, Remappings* remappings, ItemImportEventLogger* logger)
    : DBCatalogMemberEx(logger), mCatalog(catalog), mRemappings(remappings) {}

// Defined here because the header only declares TFScript, and destroying the unique_ptr needs the
// complete type.
TFScriptExBase::~TFScriptExBase() = default;

TFScript& TFScriptExBase::GetScript() const {
    // The object is bound to the key held at this moment, so whoever changes mKey must drop
    // mScript as well.
    if (!mScript) mScript = std::make_unique<TFScript>(mCatalog, mKey);
    return *mScript;
}

DBError TFScriptExBase::Create(const ItemEx& item) {
    const auto* source = dynamic_cast<const ScriptEx*>(&item);
    if (!source) return {};
    // The new script is built in a local object, so mKey and mScript stay untouched unless the
    // commit succeeds.
    TFScript script(mCatalog, KUnknown);
    DBError result = script.Create();
    if (result) {
        LogError(result, {});
        return result;
    }
    const unistring sourceName = source->GetName();
    unistring name = sourceName;
    // Separators and folder ends may share a name with others, so they skip the search for a
    // unique one.
    if (name != u"-" && (source->GetMemberFlags() & DBCatalogMember::kFolderEnd) == 0) {
        MakeUniqueName(name, mCatalog.GetNameList(), KNull, nullptr, KNull);
    }
    result = SetMemberName(
        script, name, [&](const unistring& text) { return script.SetName(text); }, source);
    if (name != sourceName) LogItemImportedAs(StringId::kImportScriptRenamed, sourceName, name);
    SetLogItemName(name, true);
    // An error from setting the name does not stop the commit. It is still returned if the commit
    // succeeds; a failed commit replaces it.
    if (const DBError committed = CommitMember(script)) {
        result = committed;
    } else {
        mKey = script.GetKey();
        // A script object made earlier stands for the old key; the next GetScript makes one for
        // the new key.
        mScript.reset();
        // Steps find a script by its name and id, so a script of no id takes no record.
        const bool moved = name != sourceName || mKey != source->GetKey();
        if (mRemappings && moved && source->GetKey().IsRealSerialKey()) {
            // A script "Print" with id 12 that is stored with id 40 is recorded under {"Print",
            // 12} with its new key; one that keeps both name and id adds nothing. try_emplace
            // keeps the first record when the same name and id come again.
            mRemappings->try_emplace({sourceName, source->GetKey().GetSerialKeyValue()},
                                     XMLIScriptStep::ScriptRemapping{sourceName, source->GetKey(), mKey});
        }
    }
    PopLogItemName();
    return result;
}

DBError TFScriptExBase::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const ScriptEx*>(&item);
    if (!source) return {};
    TFScript& script = GetScript();
    SetLogItemName(script.GetName(), true);
    DBError result = script.Open(false);
    if (result) {
        LogError(result, {});
        PopLogItemName();
        return result;
    }
    uint64_t scriptFlags = source->GetScriptFlags();
    // The constant is widened before it is inverted, so the upper flag bits survive the mask. With
    // the bits as ScriptEx gives them, flags 3 become 2 for a user without global access.
    if (!mCatalog.GetFileUser().HasGlobalAccess()) scriptFlags &= ~uint64_t{TFScript::kRunWithFullAccess};
    script.SetPrivateMemberFlags(scriptFlags);
    script.SetMemberFlags(source->GetMemberFlags());
    result = ReadScriptContent(script, *source);
    // Steps that were read are committed even when ReadScriptContent reports an error, and a
    // commit error takes precedence over that one.
    if (const DBError committed = CommitMember(script)) result = committed;
    // The steps are stored with the script: a paste of many keeps none of them in memory once each is read.
    mSteps = ScriptStepListIter();
    script.UnloadScript();
    PopLogItemName();
    return result;
}

DBError TFScriptExBase::Delete() { return DBCatalogMemberEx::Delete(GetScript()); }

unistring TFScriptExBase::GetName() const { return GetScript().GetName(); }

uint64_t TFScriptExBase::GetMemberFlags() const { return GetScript().GetMemberFlags(); }

uint64_t TFScriptExBase::GetScriptFlags() const { return GetScript().GetPrivateMemberFlags(); }

DBCatalog& TFScriptExBase::GetParentCatalog() const { return mCatalog; }

uint64_t XMLScriptExBase::GetScriptFlags() const {
    uint64_t flags = 0;
    // Only the exact true word sets a flag; any other text leaves it clear.
    if (mXML.GetAttribute(sRunFullAccess) == kTFXML_True) flags |= TFScript::kRunWithFullAccess;
    if (mXML.GetAttribute(sSiriShortcutVisible) == kTFXML_True) flags |= TFScript::kShownAsShortcut;
    return flags;
}

TFScriptStepEx::TFScriptStepEx(ScriptStepListIter& steps, int16_t index, const TFScriptExBase::Remappings* remappings,
                               ItemImportEventLogger* logger)
    : mSteps(steps), mIndex(index), mRemappings(remappings), mLogger(logger) {}

DBError TFScriptStepEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const ScriptStepEx*>(&item);
    ScriptStepList* list = mSteps.GetList();
    if (!source || !list) return {};
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
    // This flag is static state shared with other writers. It is on for the source's Write alone,
    // and a return between the two assignments would leave it on for later ones.
    XMLCalc::sDDR1Processing = true;
    TF_XML_Result* element = source->Write(tree, root);
    XMLCalc::sDDR1Processing = false;
    const int16_t added = list->Add(0, true);
    // Leaving here is still balanced, since no item name has been pushed yet.
    if (added < 0) return {};
    if (mIndex >= 0) {
        // The new step is moved from where Add put it: with `added` 5 and an index of 2, one step
        // goes from 5 to 2.
        list->Reorder(added, 1, mIndex);
    } else {
        // From here on the item has an index, so a second Read would insert at that place instead
        // of appending.
        mIndex = added;
    }
    // Steps are numbered from 1 in the log, so index 0 appears as "1".
    if (mLogger) mLogger->SetItemName(unistring::NumToString(mIndex + 1), true);
    const XMLIScriptStep::Items items(list);
    XMLIScriptStep reader(tree, element, items, (*list)[mIndex], mRemappings, mLogger);
    const DBError result = reader.Import();
    // The reader read a copy: what it took of the copy is what it took of the element.
    if (const TF_XML_Result* original = source->GetDocumentElement()) TF_XML_Results::TakeReadMarks(element, original);
    if (mLogger) mLogger->PopItemName();
    return result;
}

TF_XML_Result* TFScriptStepEx::Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const {
    const ScriptStepList* list = mSteps.GetList();
    const ScriptStep* step = list ? list->GetStepPtr(mIndex) : nullptr;
    if (!step) return nullptr;
    // Items wants a list it could change, hence the cast; the step itself is passed on as const.
    const XMLScriptStep::Items items(const_cast<ScriptStepList*>(list));
    return XMLScriptStep::GenerateScriptStep(results, parent, items, *step, false, false, false);
}

XMLScriptStepEx::XMLScriptStepEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element)
    : mXML(results, element) {
    mXML.UseSnippetRootAsParent();
}

// The unnamed bool only tells this overload from the previous one: the pointer is the parent to
// write under, not an existing element.
XMLScriptStepEx::XMLScriptStepEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool)
    : mXML(results, parent, true) {
    mXML.UseSnippetRootAsParent();
}

XMLScriptStepEx::XMLScriptStepEx(const RefCountedObjPtr<TF_XML_Results>& results) : mXML(results) {
    mXML.UseSnippetRootAsParent();
}

DBError XMLScriptStepEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const ScriptStepEx*>(&item);
    return source ? mXML.ReadFrom(*source) : DBError();
}

}  // namespace Zelto
