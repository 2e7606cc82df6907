/*
 * Imports and exports themes between a file and classic XML. Create settles which theme of the
 * catalog an item stands for and leaves its key in mKey; Read then has the source write itself as
 * XML and parses that into the theme, so Create must come first. Create also reports back to the
 * source through SetRenamed, and a file-side source passes that flag on when it writes.
 */
#include "engine/xml/classic/ThemeItemEx.h"

#include <set>

#include "datacore/catalog/DBUniqueName.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/classic/XMLTheme.h"
#include "strings/transfer.h"

namespace Zelto {

DBThemeEx::DBThemeEx(TFThemeCatalog& catalog, const HBSerialKey<5>& key, ImportOperation operation)
    : DBCatalogMemberEx(key), mCatalog(catalog), mOperation(operation) {}

DBThemeEx::DBThemeEx(TFThemeCatalog& catalog, ItemImportEventLogger* logger)
    : DBCatalogMemberEx(logger), mCatalog(catalog) {}

DBError DBThemeEx::Create(const ItemEx& item) {
    const auto* source = dynamic_cast<const ThemeEx*>(&item);
    if (!source) return {};
    // No theme is added: the later Read writes into the existing one, found by the replace key.
    // The flag goes to the source, not to this item, because it is the source that writes the XML.
    if (source->ShouldReplace()) {
        mKey = source->GetReplaceKey();
        source->SetRenamed(true);
        SetLogItemName(source->GetName(), true);
        PopLogItemName();
        return {};
    }
    TFTheme theme(mCatalog, KUnknown);
    DBError result = theme.Create();
    if (result) {
        LogError(result, {});
        return result;
    }
    if (source->ShouldKeep()) {
        if ((result = theme.MakeCustom())) {
            LogError(result, {});
            // The theme exists but isn't committed yet, so it is given up before the error is
            // returned.
            theme.Abort();
            return result;
        }
    }
    const unistring sourceName = source->GetDisplayName();
    unistring name = sourceName;
    std::set<unistring> displayNames;
    mCatalog.GetDisplayNames(displayNames);
    // Uniqueness is judged against display names, which are kept apart from the member names that
    // GetName returns.
    DBCatalogUniqueDisplayName(displayNames, DBUniqueName::kDefaultMaxLength).MakeName(name, false);
    theme.SetDisplayName(name);
    if (name != sourceName) {
        LogItemImportedAs(StringId::kImportThemeRenamed, sourceName, name);
        source->SetRenamed(true);
    }
    SetLogItemName(name, true);
    if (const DBError committed = CommitMember(theme)) {
        result = committed;
    } else {
        mKey = theme.GetKey();
    }
    PopLogItemName();
    return result;
}

DBError DBThemeEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const ThemeEx*>(&item);
    if (!source) return {};
    TFTheme theme(mCatalog, mKey);
    return ReadDefinition(
        theme, *source, 0, false,
        [&](RefCountedObjPtr<TF_XML_Results>& tree, TF_XML_Result* root) { return source->Write(tree, root); },
        [&](RefCountedObjPtr<TF_XML_Results>& tree, const TF_XML_Result* element) {
            // An XML source answers true here, so the unique display name that Create gave the
            // theme isn't overwritten by the one in the element. A file-side source answers false.
            return XMLTheme(tree, theme).Read(element, mLogger, source->IgnoreThemeAttributes());
        });
}

DBError DBThemeEx::Delete() {
    TFTheme theme(mCatalog, mKey);
    return DBCatalogMemberEx::Delete(theme);
}

unistring DBThemeEx::GetName() const { return mCatalog.GetMemberName(mKey); }

unistring DBThemeEx::GetDisplayName() const { return TFTheme(mCatalog, mKey).GetDisplayName(); }

TF_XML_Result* DBThemeEx::Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const {
    const TFTheme theme(mCatalog, mKey);
    // The third argument is true for kNone (0) and kReplace (1) and false for kKeep (2).
    return XMLTheme(results, theme).Write(parent, false, !ShouldKeep(), mRenamed);
}

DBCatalog& DBThemeEx::GetParentCatalog() const { return mCatalog; }

XMLThemeEx::XMLThemeEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element)
    : mXML(results, element) {
    mXML.UseSnippetRootAsParent();
}

// The bool is there only to tell a parent from an element; its value isn't used.
XMLThemeEx::XMLThemeEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool)
    : mXML(results, parent, true) {
    mXML.UseSnippetRootAsParent();
}

XMLThemeEx::XMLThemeEx(const RefCountedObjPtr<TF_XML_Results>& results) : mXML(results) {
    mXML.UseSnippetRootAsParent();
}

DBError XMLThemeEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const ThemeEx*>(&item);
    return source ? mXML.ReadFrom(*source) : DBError();
}

}  // namespace Zelto
