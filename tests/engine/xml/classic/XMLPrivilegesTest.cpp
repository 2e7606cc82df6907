/*
 * Checks what the privilege sets, user accounts and authorisation list of a file look like as XML.
 * The tests add their sets and accounts to a small solution, write a whole catalog into a new tree
 * and compare parts of the text, or all of it where the catalog has nothing to list. Accounts
 * refer to their set by key, so the set is added before the accounts that use it.
 */
#include "engine/xml/classic/XMLPrivileges.h"

#include "ClassicFixture.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/Text.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLUserAccount.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

using RowLevel = DBAccess::RowLevel;

struct XMLPrivilegesTest : testing::Test, SmallSolution {
    // Writes the whole catalog and cuts out one set: it finds the first id attribute with the
    // set's key, goes back to the element start and takes the text up to the closing tag, which is
    // left out. This relies on no other element with that id coming earlier in the document.
    std::string Written(const HBAbstractKey& set) {
        auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
        TF_XML_Result* root = SetupDestinationXMLDocument(tree);
        XMLPrivileges::GetCatalogNode(root, tree, File().GetPrivilegesCatalog(), Layouts());
        const std::string written = WriteDocument(tree);
        EXPECT_TRUE(IsWellFormed(written));
        const std::string id = "id=\"" + std::to_string(set.GetSerialKeyValue()) + "\"";
        const size_t start = written.rfind("<PrivilegeSet ", written.find(id));
        return written.substr(start, written.find("</PrivilegeSet>", start) - start);
    }
};

TEST_F(XMLPrivilegesTest, ASetWritesItsOptionsAndItsDefaults) {
    const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [](DBPrivileges& set) {
        // Some flags come out inverted or as a word: kNoIdleDisconnect gives idleDisconnect False,
        // and kEditingCommands gives EditOnly for menu.
        Must(set.SetFileOptions(Privilege::kPrint | Privilege::kChangePassword | Privilege::kEditingCommands |
                                Privilege::kNoIdleDisconnect | Privilege::kCreateScripts));
        Must(set.SetPasswordExpiration(30));
        // Three levels are open and the fourth is kNone, which the Records element sums up as
        // CreateEdit.
        Must(set.SetDefaultTableAccess(
            {RowLevel::kAll, RowLevel::kAll, RowLevel::kAll, RowLevel::kNone, DBAccessLevel::kReadWrite}));
        Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
    });
    const std::string written = Written(clerks);
    // Takes the text through the first closing bracket, so the opening tag is compared in full and
    // options not granted, such as exporting, must read False.
    EXPECT_EQ(written.substr(0, written.find('>') + 1),
              "<PrivilegeSet comment=\"\" id=\"" + std::to_string(clerks.GetSerialKeyValue()) +
                  "\" passwordExpiry=\"30\" allowModifyPassword=\"True\" manageAccounts=\"False\" "
                  "managedExtended=\"False\" menu=\"EditOnly\" idleDisconnect=\"False\" "
                  "overrideValidationWarning=\"False\" exporting=\"False\" printing=\"True\" name=\"Clerks\">");
    EXPECT_NE(written.find("<Records value=\"CreateEdit\"></Records>"), std::string::npos) << written;
    EXPECT_NE(written.find("<Scripts value=\"ExecutableOnly\" allowCreation=\"True\"></Scripts>"), std::string::npos)
        << written;
}

TEST_F(XMLPrivilegesTest, LimitedRecordsCarryTheirCalculation) {
    // Access is set per base table, while the formula is given an occurrence as its context, so
    // both keys are needed.
    const HBAbstractKey invoicesTable = DBTableAlias(File(), invoices.occurrence).GetBaseTableKey();
    const HBAbstractKey limited = AddPrivilegeSet(File(), u"Limited", [&](DBPrivileges& set) {
        Must(set.SetTableAccess(invoicesTable, {RowLevel::kNone, RowLevel::kLimited, RowLevel::kNone, RowLevel::kNone,
                                                DBAccessLevel::kReadOnly}));
        Must(set.SetCalculation(invoicesTable, DBAccess::Selector::kView, invoices.occurrence, Text(u"Amount < 10"),
                                Locale(LocaleType::kSystem)));
    });
    const std::string written = Written(limited);
    // One table with access of its own turns Records into Custom with a list of tables. Inside
    // CDATA the comparison sign stays unescaped.
    EXPECT_NE(written.find("<Records value=\"Custom\"><TableList>"), std::string::npos) << written;
    EXPECT_NE(written.find("<View value=\"Limited\"><Calculation table=\"Invoices\"><![CDATA[Amount < 10]]>"
                           "</Calculation><DisplayCalculation>"),
              std::string::npos)
        << written;
    EXPECT_NE(
        written.find("<FieldAccess value=\"Limited\"></FieldAccess></BaseTable><BaseTable name=\"[New tables]\">"),
        std::string::npos)
        << written;
}

TEST_F(XMLPrivilegesTest, AnAccountSaysWhetherItsPasswordIsEmptyAndNothingMore) {
    const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks");
    AddAccount(File(), u"Ann", clerks);
    AddAccount(File(), u"Bob", clerks, u"secret");
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    XMLUserAccount::GetCatalogNode(SetupDestinationXMLDocument(tree), tree, File().GetUserAccountCatalog());
    const std::string written = WriteDocument(tree);
    EXPECT_NE(written.find("privilegeSet=\"Clerks\" emptyPassword=\"True\" changePasswordOnNextLogin=\"False\" "
                           "managedBy=\"Tessaform\" status=\"Active\" name=\"Ann\"><Description></Description>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("emptyPassword=\"False\" changePasswordOnNextLogin=\"False\" managedBy=\"Tessaform\" "
                           "status=\"Active\" name=\"Bob\""),
              std::string::npos)
        << written;
    // Searched in the whole document, so the password must not turn up in any element or
    // attribute.
    EXPECT_EQ(written.find("secret"), std::string::npos);
    EXPECT_TRUE(IsWellFormed(written));

    // Letter case is ignored: three spellings of one name give 26, and a name that is not known
    // gives 0.
    const std::pair<const char16_t*, uint8_t> kinds[] = {
        {u"google", 26}, {u"GOOGLE", 26}, {u"Google", 26}, {u"Apple ID", 74}, {u"Nobody", 0}};
    for (const auto& [name, type] : kinds) EXPECT_EQ(XMLUserAccount::ConvertToUserType(name), type) << unistring(name);
}

TEST_F(XMLPrivilegesTest, AFileWithoutAuthorisationsWritesNoLists) {
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    XMLAuthFile::GetCatalogNode(SetupDestinationXMLDocument(tree), tree, File().GetAuthFileCatalog());
    // The catalog element is written with its attribute even when it has nothing to list.
    EXPECT_EQ(WriteDocument(tree),
              "<tfxmlsnippet type=\"TFObjectList\"><AuthFileCatalog "
              "requireAuthorization=\"False\"></AuthFileCatalog></tfxmlsnippet>");
}

}  // namespace
}  // namespace Zelto::Test
