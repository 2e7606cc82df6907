// Changes the sample solution of the end-to-end tests as a developer would in the application, in the catalog that its
// word names: change_shop FILE WORD. Each change is one that the command line cannot make itself.

#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBAuthFile.h"
#include "datacore/security/DBPrivilegeExtensions.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/CustomMenuItem.h"
#include "engine/script/menus/CustomMenuItemListIter.h"
#include "engine/script/menus/MenuCommandId.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/style/properties/PropertyTable.h"
#include "host/HostSession.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

using namespace Zelto;
using namespace Zelto::Test;

namespace {

HBAbstractKey KeyNamed(const DBCatalog& catalog, const unistring& name) {
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        if (catalog.GetMemberName(key) == name) return key;
    }
    throw std::runtime_error("no member " + name.ToUTF8());
}

/// Opens the member of that name, lets `change` change it and commits it.
template <class Member, class Catalog>
void Change(Catalog& catalog, const unistring& name, const std::function<void(Member&)>& change) {
    Member member(catalog, KeyNamed(catalog, name));
    Must(member.Open());
    change(member);
    Must(member.Commit());
}

template <class Member, class Catalog>
void Rename(Catalog& catalog, const unistring& name, const unistring& newName) {
    Change<Member>(catalog, name, [&](Member& member) { Must(member.SetName(newName)); });
}

HBAbstractKey Occurrence(TFFileUser& file, const unistring& name) {
    return KeyNamed(file.GetTableAliasCatalog(), name);
}

HBAbstractKey BaseTableOf(TFFileUser& file, const unistring& occurrence) {
    return file.GetTableAliasCatalog().GetBaseTableKey(Occurrence(file, occurrence));
}

void SetArchivePath(TFFileUser& file, const unistring& path) {
    Change<DBFileReference>(file.GetFileRefCatalog(), u"Archive",
                            [&](DBFileReference& source) { Must(source.SetUniversalPathListFromString(path)); });
}

using Changes = std::map<std::string, std::function<void(TFFileUser&)>>;

const Changes kChanges = {
    {"sources",
     [](TFFileUser& file) {
         DBFileReference source(file.GetFileRefCatalog());
         Must(source.Create());
         Must(source.SetName(u"Archive"));
         Must(source.SetUniversalPathListFromString(u"file:Archive.tfp12"));
         Must(source.Commit());
     }},
    {"source-path", [](TFFileUser& file) { SetArchivePath(file, u"file:Archive 2024.tfp12\rfile:Archive.tfp12"); }},
    {"tables", [](TFFileUser& file) { Rename<DBTable>(file.GetTableCatalog(), u"Invoices", u"Bills"); }},
    {"occurrences",
     [](TFFileUser& file) { Rename<DBTableAlias>(file.GetTableAliasCatalog(), u"Customers", u"Clients"); }},
    {"relationships",
     [](TFFileUser& file) {
         const HBAbstractKey relation = file.GetRelationCatalog().GetMemberKeys().front();
         DBRelation member(file.GetRelationCatalog(), relation);
         Must(member.Open());
         member.SetOption(DBRelation::kDeleteRight, !member.GetOption(DBRelation::kDeleteRight));
         Must(member.Commit());
     }},
    {"functions",
     [](TFFileUser& file) {
         DBFunction function(file.GetFunctionCatalog());
         Must(function.Create());
         Must(function.Set(u"Twice", u"x", Text(u"x * 2")));
         Must(function.Commit());
     }},
    {"value-lists",
     [](TFFileUser& file) {
         // The first time a new list, the next time a change of it.
         if (file.GetValueListCatalog().GetMemberKeys().empty()) {
             AddValueList(file, u"Sizes", u"S\rM\rL");
             return;
         }
         Change<DBValueList>(file.GetValueListCatalog(), u"Sizes",
                             [](DBValueList& list) { Must(list.SetCustomListData(Text(u"S\rM\rL\rXL"))); });
     }},
    {"fields",
     [](TFFileUser& file) {
         AddField(file, Occurrence(file, u"Clients"), u"Phone");
         Rename<DBField>(file.GetFieldCatalog(Occurrence(file, u"Invoices")), u"Item", u"Article");
     }},
    {"marked",
     [](TFFileUser& file) {
         // A table and a field whose names mark them as left out of documents saved as XML, each with values.
         const HBAbstractKey drafts = AddTable(file, u"Drafts_^XML\u23ED_");
         AddRecord(file, {{AddField(file, drafts, u"Text"), "draft"}});
         AddCalculatedField(file, Occurrence(file, u"Customers"), u"Note_^XML\u23ED_", DBDataType::kText,
                            u"\"marked\"");
     }},
    {"scripts",
     [](TFFileUser& file) {
         AddScript(file, u"Hello", [](ScriptStepList& steps) { steps.Add(StepId::kExitScript); });
         Change<TFScript>(file.GetScriptCatalog(), u"Omit",
                          [](TFScript& script) { script.GetStepList()->Add(StepId::kShowAllRecords); });
     }},
    {"layouts",
     [](TFFileUser& file) {
         Rename<TFLayout>(file.GetLayoutCatalog(), u"Board", u"Dashboard");
         LayoutBuilder form(file, KeyNamed(file.GetLayoutCatalog(), u"Customers"));
         form.AddText(u"Thank you").SetObjectName(u"thanks");
         form.Commit();
     }},
    {"themes",
     [](TFFileUser& file) {
         // The first time a named style of the layouts' theme, made on a text of the greeting layout; the next time
         // another name for it.
         LayoutBuilder board(file, KeyNamed(file.GetLayoutCatalog(), u"Dashboard"));
         if (const unistring made = board->GetKeyForNamedStyle(u"Highlight"); !made.empty()) {
             Must(board->RenameStyle(made, u"Spotlight"));
             board.Commit();
             return;
         }
         LayoutObject* greeting = board->GetObjectStore().FindObjectByName(u"greeting");
         if (!greeting) throw std::runtime_error("no greeting");
         using namespace TFStyle;
         greeting->GetStyle().SetValue(kSelf, kNormal, kBackgroundColor, Color(1, 1, 0, 1));
         unistring key;
         Must(board->CreateNewStyle(u"Highlight", greeting->GetStyle(), key));
         board.Commit();
     }},
    {"library",
     [](TFFileUser& file) {
         // Pictures on the greeting layout, kept in the file's library: a logo, then a banner beside it, then the
         // logo goes, and with its last use the library's item.
         LayoutBuilder board(file, KeyNamed(file.GetLayoutCatalog(), u"Dashboard"));
         LayoutObjectStore& objects = board->GetObjectStore();
         LayoutObject* logo = objects.FindObjectByName(u"logo");
         const unistring name = logo ? u"banner" : u"logo";
         if (logo && objects.FindObjectByName(name)) {
             objects.Remove(logo->GetKey(), true);
             board.Commit();
             return;
         }
         DBBinaryData picture;
         const std::string bytes(200, logo ? 'b' : 'p');
         Must(picture.InsertStream(QuadChar::kType_PNG, BlobProxy(bytes.data(), bytes.size())));
         Must(picture.Save(file));
         auto& graphic = board.Add<GraphicLayoutObject>({40, 40});
         graphic.SetObjectName(name);
         graphic.SetLibraryKey(picture.GetLibraryKey());
         board.Commit();
     }},
    {"file-access",
     [](TFFileUser& file) {
         // The first time an archive may use the file, the next times by another name as well.
         DBAuthFileCatalog& entries = file.GetAuthFileCatalog();
         if (entries.GetMemberKeys().empty()) {
             DBAuthFile entry(entries);
             Must(entry.Create());
             Must(entry.SetType(DBAuthFile::AuthType::kExternal));
             Must(entry.SetFilenames(u"Archive"));
             Must(entry.SetAuthUser(u"Admin"));
             Must(entry.SetAuthUUID(UUniqueID::Generate()));
             Must(entry.SetAuthHash(DBAuthFileToken::Generate().GetDigest()));
             Must(entry.Commit());
             return;
         }
         DBAuthFile entry(entries, entries.GetMemberKeys().front());
         Must(entry.Open());
         const bool earlier = entry.GetFilenames() == u"Archive\nArchive 2024";
         Must(entry.SetFilenames(earlier ? u"Archive\nArchive 2025" : u"Archive\nArchive 2024"));
         Must(entry.Commit());
     }},
    {"persistent-stores",
     [](TFFileUser& file) {
         // The first time a new value, the next times another value.
         DBData value;
         const bool hello = !DBPStoreCatalog::GetPStore(file, u"Greeting", value) && value.GetAsUnistring() == u"Hello";
         Must(DBPStoreCatalog::SetPStore(file, u"Greeting", DBData::FromText(hello ? u"Welcome" : u"Hello")));
     }},
    {"privileges",
     [](TFFileUser& file) {
         // Readers no longer see the invoices, and a new set may see and change them.
         const HBAbstractKey invoices = BaseTableOf(file, u"Invoices");
         Change<DBPrivileges>(file.GetPrivilegesCatalog(), u"Readers",
                              [&](DBPrivileges& set) { Must(set.SetTableAccess(invoices, DBAccess())); });
         AddPrivilegeSet(file, u"Clerks", [&](DBPrivileges& set) {
             Must(set.SetDescription(u"Keeps the invoices"));
             Must(set.SetTableAccess(invoices, DBAccess::Full()));
         });
     }},
    {"extended-privileges",
     [](TFFileUser& file) {
         // Readers may use the data API, and a privilege of the solution's own lets them see the reports. A
         // built-in one is described in the reader's language, so its description is not changed.
         const HBAbstractKey readers = KeyNamed(file.GetPrivilegesCatalog(), u"Readers");
         Change<DBPrivilegeExtensions>(
             file.GetPrivilegeExtensionsCatalog(), unistring(DBPrivilegeExtensions::kDataAPI),
             [&](DBPrivilegeExtensions& extension) { Must(extension.AddPrivilegeSet(readers)); });
         DBPrivilegeExtensions reports(file.GetPrivilegeExtensionsCatalog());
         Must(reports.Create());
         Must(reports.SetName(u"shopreports"));
         Must(reports.SetDescription(u"Sees the reports"));
         Must(reports.AddPrivilegeSet(readers));
         Must(reports.Commit());
     }},
    {"menus",
     [](TFFileUser& file) {
         // The first time a new menu with one item, the next time another title.
         if (file.GetMenuCatalog().GetMemberKeys().empty()) {
             TFCustomMenu menu(file.GetMenuCatalog());
             Must(menu.Create());
             Must(menu.SetName(u"Shop"));
             const CustomMenuItemListIter items = menu.GetMenuItemList();
             (*items)[items->Add()].SetCommandID(ID_NONE);
             Must(menu.Commit());
             return;
         }
         Change<TFCustomMenu>(file.GetMenuCatalog(), u"Shop",
                              [](TFCustomMenu& menu) { Must(menu.SetTitleCalculation(Text(u"\"Store\""), Locale())); });
     }},
    {"performers",
     [](TFFileUser& file) {
         // A script and an item of a new menu that perform Shout.
         const HBAbstractKey shout = KeyNamed(file.GetScriptCatalog(), u"Shout");
         AddScript(file, u"Caller", [&](ScriptStepList& steps) {
             ScriptStep& step = steps[steps.Add(StepId::kPerformScript)];
             step.SetScriptKey(shout);
         });
         TFCustomMenu menu(file.GetMenuCatalog());
         Must(menu.Create());
         Must(menu.SetName(u"Tools"));
         const CustomMenuItemListIter items = menu.GetMenuItemList();
         CustomMenuItem& item = (*items)[items->Add()];
         item.SetCommandID(ID_NONE);
         item.SetFlag(CustomMenuItem::kOverrideAction, true);
         item.GetStep().SetId(StepId::kPerformScript);
         item.GetStep().SetScriptKey(shout);
         Must(menu.Commit());
     }},
    {"accounts",
     [](TFFileUser& file) {
         // The reader's account is switched off, and a clerk's comes.
         Change<DBUserAccount>(file.GetUserAccountCatalog(), u"Reader",
                               [](DBUserAccount& account) { Must(account.SetEnabled(false)); });
         AddAccount(file, u"Clerk", KeyNamed(file.GetPrivilegesCatalog(), u"Clerks"));
     }},
};

}  // namespace

int main(int count, char** words) {
    const auto change = count == 3 ? kChanges.find(words[2]) : kChanges.end();
    if (change == kChanges.end()) {
        std::fputs("usage: change_shop FILE WORD\n", stderr);
        return 2;
    }
    try {
        HostSession session;
        std::shared_ptr<TFFileUser> file;
        Must(session.Open(UniversalPath::FromPosixPath(words[1]), file));
        change->second(*file);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "change_shop %s: %s\n", words[2], error.what());
        return 1;
    }
    return 0;
}
