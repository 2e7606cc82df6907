// The names of the scripts, layouts, menu sets and privilege sets that a step refers to.

#include "datacore//catalog/DBCatalogItemList.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/session/TFFileUser.h"
#include "strings/common.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {

namespace {

unistring Quoted(const unistring& name) { return ParameterListFactory::WrapInLocalizedSmartQuotes(name); }

// A reference can be absent in three ways: an empty key, KNull or KUnknown.
bool IsNoKey(const HBAbstractKey& key) { return key.empty() || key == KNull || key == KUnknown; }

// Opening another file may show step lines again, which must not open a file in turn. One guard for each form.
thread_local bool tOpeningForScriptName = false;
// The flags are per thread, so an open on one thread does not hold back another. As each form has
// its own, a line of the other form shown during an open can still open its file; one level
// deeper, both flags are set and nothing more is opened.
thread_local bool tOpeningForStoredScriptName = false;

// A TFFileUser brings its own script catalog. For other files a temporary catalog is made for the
// one lookup.
unistring ScriptNameIn(DBFileUser& file, const HBAbstractKey& script) {
    if (auto* own = dynamic_cast<TFFileUser*>(&file)) return own->GetScriptCatalog().GetMemberName(script);
    return TFScriptCatalog(file).GetMemberName(script);
}

/// The script's name, then the file that holds it when that is another one.
void AppendScriptInFile(const DBCatalogItemList& list, unistring& line, const HBAbstractKey& script,
                        const HBAbstractKey& fileReference, bool nameOnly, bool& opening) {
    DBFileUser* target = &list.GetFileUser();
    // Owns the opened file until the script's name has been read, since target is a bare pointer.
    std::shared_ptr<DBFileUser> other;
    unistring filePart;
    if (!fileReference.empty()) {
        DBFileReference reference(list.GetFileUser().GetFileRefCatalog(), fileReference);
        filePart = Localized(StringId::kStepTextFromFile);
        filePart += Quoted(reference.GetName());
        bool ready = false;
        // A call that arrives while an open of the same form is running does not open again and
        // shows the file as unavailable. The flag is cleared right after the attempt, before its
        // result is looked at, so a returned error does not block later lines.
        if (!opening) {
            opening = true;
            const Error error = reference.GetReferencedFileUser(other, true);
            opening = false;
            ready = !error && other && other->IsOpen();
        }
        // Resetting other makes target null below. The script is then not looked up, and the line
        // shows the missing item followed by the file and the note.
        if (!ready) {
            filePart += u' ';
            filePart += Localized(StringId::kStepTextFileUnavailable);
            other.reset();
        }
        target = other.get();
    }
    unistring name;
    if (target && !IsNoKey(script)) name = ScriptNameIn(*target, script);
    // The catalog names a script that is gone by the placeholder.
    if (name == Localized(StringId::kMissingItem)) name.clear();
    // The bare name goes straight onto the line instead of through AppendString, without the file
    // part or the placeholder.
    if (nameOnly) {
        line += Quoted(name);
        return;
    }
    unistring piece = name.empty() ? Localized(StringId::kMissingItem) : Quoted(name);
    piece += filePart;
    ScriptStep::AppendString(line, piece);
}

}  // namespace

Error ScriptStep::AppendScriptName(const DBCatalogItemList& list, unistring& line, bool nameOnly, bool noCheck) const {
    const StepId id = Id();
    const bool performs = id == StepId::kPerformScript || id == StepId::kPerformScriptOnServer ||
                          id == StepId::kPerformScriptOnServerWithCallback || id == StepId::kValidateScript;
    // The four performing steps show a script even without the flag: KNull then gives the missing
    // item. Other steps without the flag add nothing.
    if (performs || Has(StepFlag::kScript)) {
        const HBAbstractKey script = Has(StepFlag::kScript) ? GetReferenceKey() : KNull;
        AppendScriptInFile(list, line, script, GetFileReferenceKey(list), nameOnly, tOpeningForScriptName);
    }
    // The check comes after the text, so its result does not alter the line.
    return noCheck ? Error() : CheckScriptReference(list);
}

Error ScriptStep::AppendScriptName(const DBCatalogItemList& list, unistring& line, StepFlags scriptFlag,
                                   int16_t scriptSlot, StepFlags fileFlag, int16_t fileSlot, bool nameOnly,
                                   bool noCheck) const {
    // Flags and slots come from the caller, which lets one step keep several scripts. Unlike the
    // form above, this one appends a text whatever the step is, and an unset flag reads as KNull.
    const HBAbstractKey script = Has(scriptFlag) ? GetScriptKeyWithStorePosition(list, scriptFlag, scriptSlot) : KNull;
    const HBAbstractKey file = Has(fileFlag) ? GetFileReferenceKeyWithStorePosition(list, fileFlag, fileSlot) : KNull;
    AppendScriptInFile(list, line, script, file, nameOnly, tOpeningForStoredScriptName);
    return noCheck ? Error() : CheckScriptReferenceWithStorePosition(list, scriptFlag, scriptSlot, fileFlag, fileSlot);
}

namespace {

// made must outlive the returned reference: a file that is not a TFFileUser gets a new catalog,
// which made owns.
TFLayoutCatalog& LayoutCatalogOf(DBFileUser& file, std::unique_ptr<TFLayoutCatalog>& made) {
    if (auto* own = dynamic_cast<TFFileUser*>(&file)) return own->GetLayoutCatalog();
    made = std::make_unique<TFLayoutCatalog>(file);
    return *made;
}

/// The layout that a step goes to, as the line shows it.
unistring DescribeLayout(const ScriptStep& step, const DBCatalogItemList& list, const TFLayout* currentLayout) {
    DBFileUser* file = &list.GetFileUser();
    // With external layouts the layout belongs to the file of the base table behind the table
    // occurrence, so the search moves there. If there is no such file, the placeholder is the
    // whole text.
    if (step.Id() == StepId::kGoToRelatedRecord && step.Has(StepFlag::GoToRelatedRecord::kUseExternalLayouts)) {
        DBTableAlias occurrence(*file, step.GetTableAliasKey(list, StepSlot::kMain));
        file = occurrence.GetBaseTableFile();
        if (!file) return Localized(StringId::kMissingItem);
    }
    std::unique_ptr<TFLayoutCatalog> made;
    TFLayoutCatalog& catalog = LayoutCatalogOf(*file, made);
    const HBAbstractKey key = step.GetReferenceKey();
    TFLayout layout(catalog, key);
    if (!layout.Exists()) return Localized(StringId::kMissingItem);
    // When the caller's layout has the same key, its name, access and table are shown instead of
    // those from the catalog. Existence has still been tested on the catalog's entry.
    const TFLayout& named = currentLayout && currentLayout->GetKey() == key ? *currentLayout : layout;
    // An access level of kNone replaces the name by the placeholder; the table occurrence below is
    // still added.
    unistring text =
        named.GetLayoutAccess() == DBAccessLevel::kNone ? Localized(StringId::kMissingItem) : Quoted(named.GetName());
    const DBTableAliasCatalog& occurrences = file->GetTableAliasCatalog();
    // With a single table occurrence there is nothing to tell apart. From two on, the line reads
    // like “Invoices” (Orders).
    if (occurrences.GetMemberCount() >= 2) {
        text += u" (";
        text += occurrences.GetMemberName(named.GetTableAliasKey());
        text += u')';
    }
    return text;
}

}  // namespace

Error ScriptStep::AppendLayoutName(const DBCatalogItemList& list, unistring& line,
                                   const TFLayout* currentLayout) const {
    const StepId id = Id();
    if (Has(StepFlag::kOption)) AppendString(line, Localized(StringId::kStepExternalLayout));
    unistring text;
    switch (GetExternalID()) {
        case StepChoice::Layout::kOriginal:
            text = Localized(id == StepId::kGoToLayout ? StringId::kStepOriginalLayout : StringId::kStepCurrentLayout);
            break;
        case StepChoice::Layout::kNameByCalculation:
        case StepChoice::Layout::kNumberByCalculation:
            AppendCalcString(list, text, {}, StepSlot::Layout::kCalculation, kMaxCalcLength, false);
            break;
        case StepChoice::Layout::kSelected: text = DescribeLayout(*this, list, currentLayout); break;
        default: break;
    }
    const bool labelled = id == StepId::kGoToRelatedRecord || id == StepId::kNewWindow || id == StepId::kGoToRecordList;
    AppendString(line, text, labelled ? ResourceId(StringId::kStepUsingLayout) : ResourceId{});
    return CheckLayoutReference(list);
}

void ScriptStep::AppendMenuSetName(const DBCatalogItemList& list, unistring& line) const {
    const HBAbstractKey key = GetReferenceKey();
    unistring name;
    // KUnknown is a choice here and not an error: it means no menu set.
    if (key == KUnknown) {
        name = Localized(StringId::kStepTextNoMenuSet);
    } else if (auto* file = dynamic_cast<TFFileUser*>(&list.GetFileUser());
               file && file->GetMenuSetCatalog().MemberExists(key)) {
        name = file->GetMenuSetCatalog().GetMemberName(key);
    } else {
        // Reached for a key that the catalog does not hold, and also for a file that is not a
        // TFFileUser, where there is no menu set catalog to ask.
        name = Localized(StringId::kStepTextMissingMenuSet);
    }
    AppendString(line, Quoted(name));
}

void ScriptStep::AppendPrivilegeName(const DBCatalogItemList& list, unistring& line) const {
    const HBAbstractKey key = GetReferenceKey();
    unistring name;
    // The three fixed keys take localized names and skip the catalog.
    if (key == DBPrivileges::kFullAccess) {
        name = Localized(StringId::kFullAccessSetName);
    } else if (key == DBPrivileges::kDataEntryOnly) {
        name = Localized(StringId::kDataEntrySetName);
    } else if (key == DBPrivileges::kReadOnlyAccess) {
        name = Localized(StringId::kReadOnlySetName);
    } else {
        name = list.GetFileUser().GetPrivilegesCatalog().GetMemberName(key);
        if (name.empty()) name = Localized(StringId::kMissingItem);
    }
    AppendString(line, Quoted(name), StringId::kStepTextPrivilegeSet);
}

}  // namespace Zelto
